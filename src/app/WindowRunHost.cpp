// SPDX-License-Identifier: GPL-3.0-or-later
// The run's front end in the window: it locks and unlocks the window's controls, draws the progress
// over the seek bar and asks the run's questions with the window's dialogs.
#include "app/WindowRunHost.h"

#include "app/MainWindow.h"
#include "controls/GlintButton.h"
#include "controls/PictureBox.h"
#include "dialogs/ConfirmDialog.h"
#include "video/PlayerSeekBar.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>

#include <algorithm>
#include <initializer_list>

WindowRunHost::WindowRunHost(TForm1& window) : window_(window) {}

void WindowRunHost::LockInterface()
{
    for (QWidget* piece : {window_.Panel1, window_.Panel2, static_cast<QWidget*>(window_.Image_pro),
                           static_cast<QWidget*>(window_.work_image)}) {
        piece->hide();
    }
    window_.ApplyPhase(velmora::WindowPhase::Running);
    window_.cancel_run->move(window_.RUN_BUTTON->pos());
    window_.cancel_run->show();
    window_.cancel_run->raise();
    window_.RUN_BUTTON->hide();
    window_.Display->setCursor(Qt::ArrowCursor);
}

void WindowRunHost::UnlockInterface()
{
    window_.Display->setCursor(Qt::PointingHandCursor);
    window_.Label11->hide();
    for (QWidget* piece : {window_.Panel1, window_.Panel2, static_cast<QWidget*>(window_.Image_pro),
                           static_cast<QWidget*>(window_.work_image)}) {
        piece->show();
    }
    window_.ApplyPhase(velmora::WindowPhase::Loaded);
    window_.RUN_BUTTON->show();
    window_.cancel_run->hide();
    window_.Panel1->raise();
    window_.Panel2->raise();
    window_.unsetCursor();
}

void WindowRunHost::SetOutputFolderText(const std::string& folder)
{
    window_.Edit1->setText(QString::fromStdString(folder));
}

bool WindowRunHost::ShowProgress(const velmora::run::RunProgress& progress)
{
    TImage* bar = window_.Image9;
    const velmora::run::ProgressStrip strip = velmora::run::StripOf(progress, bar->width());
    window_.SetProgressWidth(std::clamp(strip.Width, 0, bar->width()));
    QLabel* label = window_.Label11;
    if (strip.ShowsPercent) {
        window_.Image_pro->show();
        label->setText(QStringLiteral("%1 %").arg(strip.Percent));
        window_.PlaceProgressLabel();
        label->show();
        label->raise();
    } else if (label->isVisible()) {
        window_.PlaceProgressLabel();
    }
    // The cancel button reaches the engine itself.
    return false;
}

void WindowRunHost::ProgressEnded(std::int64_t positionUs)
{
    window_.Label11->hide();
    const int barWidth = window_.Image9->width();
    window_.SetProgressWidth(
        std::clamp(velmora::ProgressStripWidth(positionUs, window_.FVideoState.DurationUs, barWidth), 0, barWidth));
}

void WindowRunHost::HideProgressPercent()
{
    window_.Label11->hide();
}

velmora::run::OverwriteAnswer WindowRunHost::AskOverwrite(const velmora::run::OverwriteQuestion& question)
{
    Tsure_Form& dialog = *window_.dialogs_.Confirm;
    dialog.AskModally(&window_, Tsure_Form::kReplaceAllSkipOrCancel, QString::fromStdString(question.Message),
                      QString::fromStdString(question.Hint));
    if (dialog.SureCancel) {
        return velmora::run::OverwriteAnswer::Cancel;
    }
    if (!dialog.SureAnswer) {
        return velmora::run::OverwriteAnswer::Skip;
    }
    return dialog.SureYesToAll ? velmora::run::OverwriteAnswer::ReplaceAll : velmora::run::OverwriteAnswer::Replace;
}

void WindowRunHost::ShowMessage(const std::string& text)
{
    window_.services_->Inform(&window_, QString::fromStdString(text));
}

void WindowRunHost::ShowTips(const std::string& text)
{
    window_.services_->InformTips(&window_, QString::fromStdString(text));
}

bool WindowRunHost::AskCompletion()
{
    return window_.services_->AskTips(&window_, QString::fromLatin1(velmora::run::kCompletionQuestion));
}

void WindowRunHost::OpenOutput(const std::string& lastFile)
{
    const QString file = QString::fromStdString(lastFile);
    const QString folder = QFileInfo(file).absolutePath();
    const bool shown = QFileInfo::exists(file) ? window_.services_->ShowInFileManager(file)
                                               : window_.services_->OpenUrl(QUrl::fromLocalFile(folder));
    if (!shown) {
        window_.services_->Inform(
            &window_, QStringLiteral("Velmora could not open the folder %1: no file manager could be started.")
                          .arg(QDir::toNativeSeparators(folder)));
    }
}
