// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the conversion run: it starts the session's run with the window's
// choices and cancels it (the run's front end is WindowRunHost) and shows the GIF delay again; it
// is the run view that front end draws the run on.
#include "app/MainWindow.h"
#include "app/SeekBarGrip.h"
#include "app/WindowRunHost.h"

#include "controls/GlintButton.h"
#include "controls/PictureBox.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/NamesDialog.h"
#include "dialogs/SizeDialog.h"
#include "imaging/AnimatedGif.h"
#include "imaging/NumberText.h"
#include "imaging/LocalFileName.h"
#include "imaging/WorkingPicture.h"
#include "video/VideoLoader.h"

#include <QLabel>
#include <QLineEdit>

#include <initializer_list>


void TForm1::RUN_BUTTONClick()
{
    // No preview: the libraries are unusable, or the window has let its video machinery go.
    if (!preview_ || !runHost_ || Loading() || session_.Closing()) {
        return;
    }
    if (!session_.Converting()) {
        // The box is read in the user's locale; a text that is no number there would otherwise
        // make Start do nothing at all.
        const std::string& rate = choices_.Rate.TypedText();
        if (choices_.Frames.ByRate() && !velmora::imaging::ReadTypedNumber(rate, QLocale())) {
            services_->Inform(this, tr("\"%1\" is not a number of pictures per second.")
                                        .arg(QString::fromStdString(rate)));
            return;
        }
        // Names two pictures could share, or a list the video cannot give, are told before
        // anything is written.
        if (const QString refusal = FrameChoiceRefusal(); !refusal.isEmpty()) {
            services_->Inform(this, refusal);
            return;
        }
    }
    const velmora::run::RunReport report = session_.Run(choices_, *runHost_);
    if (dialogs_.Format != nullptr && report.AniDelaySeconds) {
        // An animated GIF shows the delay its frames carry again, in its shortest form, and that
        // is the delay chosen from now on.
        dialogs_.Format->WriteBackAniDelay(*report.AniDelaySeconds);
        TakeFormatChoice();
    }
    // The window was closed during the run: the run stopped, now the decoder can go.
    ReleasePreviewWhenIdle();
}

QString TForm1::FrameChoiceRefusal() const
{
    const QString names =
        velmora::dialogs::TForm_names::Refusal(choices_.NameTemplate, choices_.Frames.ByRate());
    if (!names.isEmpty()) {
        return tr("The picture names \"%1\" cannot be used: %2.")
            .arg(QString::fromStdString(choices_.NameTemplate), names);
    }
    const std::string frames = session_.FrameChoiceRefusal(choices_);
    if (!frames.empty()) {
        return tr("These frames cannot be taken: %1.").arg(QString::fromStdString(frames));
    }
    return {};
}

void TForm1::cancel_runClick()
{
    session_.CancelRun();
}

void TForm1::ShowRunLocked()
{
    for (QWidget* piece : {Panel1, Panel2, static_cast<QWidget*>(Image_pro), static_cast<QWidget*>(work_image),
                           static_cast<QWidget*>(SeekGrip)}) {
        piece->hide();
    }
    ApplyPhase(velmora::WindowPhase::Running);
    cancel_run->move(RUN_BUTTON->pos());
    cancel_run->show();
    cancel_run->raise();
    RUN_BUTTON->hide();
    Display->setCursor(Qt::ArrowCursor);
}

void TForm1::ShowRunUnlocked()
{
    Display->setCursor(Qt::PointingHandCursor);
    Label11->hide();
    for (QWidget* piece : {Panel1, Panel2, static_cast<QWidget*>(Image_pro), static_cast<QWidget*>(work_image),
                           static_cast<QWidget*>(SeekGrip)}) {
        piece->show();
    }
    ApplyPhase(velmora::WindowPhase::Loaded);
    RUN_BUTTON->show();
    cancel_run->hide();
    SeekGrip->raise();
    Panel1->raise();
    Panel2->raise();
    unsetCursor();
}

void TForm1::SetOutputFolderText(const QString& folder)
{
    SetOutputFolder(folder);
}

std::int64_t TForm1::VideoDurationUs() const
{
    return FVideoState.DurationUs;
}

void TForm1::ShowProgressPercent(int percent)
{
    Image_pro->show();
    Label11->setText(QStringLiteral("%1 %").arg(percent));
    PlaceProgressLabel();
    Label11->show();
    Label11->raise();
}

void TForm1::KeepProgressPercentPlaced()
{
    if (Label11->isVisible()) {
        PlaceProgressLabel();
    }
}

void TForm1::HideProgressPercent()
{
    Label11->hide();
}
