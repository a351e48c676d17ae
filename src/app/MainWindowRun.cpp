// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the conversion run: it gathers the settings from the dialogs, locks
// and unlocks its controls, shows the progress over the seek bar and asks the run's questions.
#include "app/MainWindow.h"

#include "controls/GlintButton.h"
#include "controls/PictureBox.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/SizeDialog.h"
#include "imaging/AnimatedGif.h"
#include "imaging/WorkingPicture.h"
#include "video/VideoLoader.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <initializer_list>

namespace {

// The controls the run disables while it works; everything else but the cancel button is in the
// top bar, which is disabled as a whole.
template <typename Controls>
void SetEnabled(const Controls& controls, bool enabled)
{
    for (QWidget* control : controls) {
        control->setEnabled(enabled);
    }
}

} // namespace

velmora::run::RunSettings TForm1::CurrentRunSettings() const
{
    velmora::run::RunSettings settings;
    settings.OutputFolder = Edit1->text().toStdString();
    settings.VideoPath = path->text().toStdString();
    // The box is read in the user's locale; a text that is no number is no rate.
    settings.PicturesPerSecond = velmora::ParsePicturesPerSecond(PicturesPerSecondText(), 0.0);
    if (dialogs_.Format != nullptr) {
        settings.Picture = dialogs_.Format->Options();
    }
    if (dialogs_.Size != nullptr) {
        settings.Size = dialogs_.Size->Options();
    }
    settings.Effect =
        velmora::EffectFromCaption(GlintButton5->MYText().toStdString()).value_or(velmora::PictureEffect::None);
    return settings;
}

void TForm1::RUN_BUTTONClick()
{
    if (!engine_ || Loading() || closing_) {
        return;
    }
    const velmora::run::RunReport report = engine_->RUN_BUTTONClick(CurrentRunSettings());
    if (dialogs_.Format != nullptr && report.AniDelaySeconds) {
        // An animated GIF shows the delay its frames carry again, in its shortest form.
        dialogs_.Format->WriteBackAniDelay(*report.AniDelaySeconds);
    }
    if (closing_) {
        // The window was closed during the run: the run stopped, now the decoder can go.
        ReleasePreviewWhenIdle();
    }
}

void TForm1::cancel_runClick()
{
    if (engine_) {
        engine_->cancel_runClick();
    }
}

void TForm1::LockInterface()
{
    Converting = true;
    for (QWidget* piece : std::initializer_list<QWidget*>{Panel1, Panel2, Image_pro, work_image}) {
        piece->hide();
    }
    SetEnabled(std::initializer_list<QWidget*>{Panel4, GlintButton1, GlintButton2, GlintButton5, GlintButton6,
                                               GlintButton7, GlintButton8, RUN_BUTTON, STOP_BUTTON, PREV_BUTTON,
                                               NEXT_BUTTON, PLAY_BUTTON, PAUSE_BUTTON, CAP_BUTTON},
               false);
    cancel_run->move(RUN_BUTTON->pos());
    cancel_run->show();
    cancel_run->raise();
    RUN_BUTTON->hide();
    OPEN_BUTTON->setEnabled(false);
    Display->setCursor(Qt::ArrowCursor);
}

void TForm1::UnlockInterface()
{
    Converting = false;
    Display->setCursor(Qt::PointingHandCursor);
    Label11->hide();
    OPEN_BUTTON->setEnabled(true);
    for (QWidget* piece : std::initializer_list<QWidget*>{Panel1, Panel2, Image_pro, work_image}) {
        piece->show();
    }
    SetEnabled(std::initializer_list<QWidget*>{Panel4, GlintButton1, GlintButton2, GlintButton5, GlintButton6,
                                               GlintButton7, GlintButton8, RUN_BUTTON, STOP_BUTTON, PREV_BUTTON,
                                               NEXT_BUTTON, PLAY_BUTTON, PAUSE_BUTTON, CAP_BUTTON},
               true);
    // Buttons whose windows have not joined the start-up stay disabled.
    for (TGlintButton* button : {CAP_BUTTON, GlintButton2, GlintButton5, GlintButton6, GlintButton7, GlintButton8}) {
        button->setEnabled(SettingButtonWired(button));
    }
    RUN_BUTTON->show();
    cancel_run->hide();
    Panel1->raise();
    Panel2->raise();
    unsetCursor();
}

void TForm1::SetOutputFolderText(const std::string& folder)
{
    Edit1->setText(QString::fromStdString(folder));
}

int TForm1::ProgressBarWidth() const
{
    return Image9->width();
}

void TForm1::SetProgressStrip(int width)
{
    SetProgressWidth(std::clamp(width, 0, Image9->width()));
    if (Label11->isVisible()) {
        PlaceProgressLabel();
    }
}

void TForm1::SetProgressLabel(bool visible, int percent)
{
    if (!visible) {
        Label11->hide();
        return;
    }
    Image_pro->show();
    Label11->setText(QStringLiteral("%1 %").arg(percent));
    PlaceProgressLabel();
    Label11->show();
    Label11->raise();
}

velmora::run::OverwriteAnswer TForm1::AskOverwrite(const velmora::run::OverwriteQuestion& question)
{
    Tsure_Form& dialog = *dialogs_.Confirm;
    dialog.AskModally(this, Tsure_Form::kReplaceAllSkipOrCancel, QString::fromStdString(question.Message),
                      QString::fromStdString(question.Hint));
    if (dialog.SureCancel) {
        return velmora::run::OverwriteAnswer::Cancel;
    }
    if (!dialog.SureAnswer) {
        return velmora::run::OverwriteAnswer::Skip;
    }
    return dialog.SureYesToAll ? velmora::run::OverwriteAnswer::ReplaceAll : velmora::run::OverwriteAnswer::Replace;
}

void TForm1::ShowMessage(const std::string& text)
{
    services_->Inform(this, QString::fromStdString(text));
}

void TForm1::ShowTips(const std::string& text)
{
    services_->InformTips(this, QString::fromStdString(text));
}

bool TForm1::AskCompletion()
{
    return services_->AskTips(this, QString::fromLatin1(velmora::run::kCompletionQuestion));
}

void TForm1::OpenOutput(const std::string& lastFile)
{
    const QString file = QString::fromStdString(lastFile);
    if (QFileInfo::exists(file)) {
        services_->ShowInFileManager(file);
    } else {
        services_->OpenUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    }
}
