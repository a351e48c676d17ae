// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's look beyond the fixed places of its controls: the progress reading in the
// seek bar's row, the start-up picture at the display's size, where the file dialogs open, and
// the hints of the controls that cannot act.
#include "app/MainWindow.h"

#include "controls/GlintButton.h"
#include "controls/PictureBox.h"
#include "imaging/LocalFileName.h"
#include "ui/Artwork.h"
#include "ui/DialogKit.h"
#include "ui/PictureImage.h"
#include "video/Player.h"
#include "video/Preview.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// Gap between the seek bar and the progress reading below it.
constexpr int kProgressLabelGap = 3;

} // namespace

void TForm1::PlaceProgressLabel()
{
    // The reading follows the end of the progress strip, just below the seek bar, where the
    // markers stand when no run is under way; it never leaves the bar's span, so at 0 % it starts
    // at the bar's left end and at 100 % it ends at the bar's right end.
    Label11->adjustSize();
    const int barLeft = Image9->x();
    const int barRight = Image9->x() + Image9->width();
    const int following = Image_pro->x() + Image_pro->width() - 20;
    const int left = std::clamp(following, barLeft, std::max(barLeft, barRight - Label11->width()));
    Label11->move(left, Image9->y() + Image9->height() + kProgressLabelGap);
}

void TForm1::FitStartupPictureToDisplay()
{
    // Drawn at the display's own size, the picture fills it: no black bands above and below.
    // While a video is shown the picture waits; the first resize without one draws it afresh.
    if (!preview_ || FVideoState.HasVideo() || Display->width() <= 0 || Display->height() <= 0 ||
        startupPicture_.size() == Display->size()) {
        return;
    }
    startupPicture_ = velmora::artwork::StartupPicture(Display->size());
    preview_->SetStartupPicture(velmora::ui::PictureFromImage(startupPicture_));
}

void TForm1::PrepareOpenDialog()
{
    // Each showing starts in the folder of the video loaded last, with an empty name field.
    const QFileInfo loaded(velmora::imaging::LocalFileNameText(session_.VideoPath()));
    if (FVideoState.HasVideo() && loaded.isAbsolute() && loaded.dir().exists()) {
        OpenDialog1->setDirectory(loaded.dir());
    }
    velmora::ui::ClearFileName(*OpenDialog1);
}

QString TForm1::OutputFolderBrowserStart() const
{
    // The folder browser opens at the output folder in use, or at the top of the file system
    // when that folder is gone.
    const QFileInfo current(QString::fromStdString(choices_.OutputFolder));
    return current.isDir() ? current.absoluteFilePath() : QStringLiteral("/");
}

QString TForm1::WhyDisabled(const TGlintButton* button) const
{
    if (RunUnderWay()) {
        return tr("Not while pictures are being written.");
    }
    if (!FVideoState.HasVideo() && button != OPEN_BUTTON) {
        return tr("Load a video first.");
    }
    if (player_ && !player_->PlayerStopped()) {
        return tr("Pause the video first.");
    }
    return {};
}

void TForm1::ExplainDisabledControls()
{
    for (TGlintButton* button : {OPEN_BUTTON, STOP_BUTTON, PREV_BUTTON, PLAY_BUTTON, PAUSE_BUTTON, NEXT_BUTTON,
                                 CAP_BUTTON, GlintButton1, GlintButton2, GlintButton5, GlintButton6, GlintButton7,
                                 GlintButton8, RUN_BUTTON}) {
        velmora::ui::ExplainWhenDisabled(*button, [this, button] { return WhyDisabled(button); });
    }
}
