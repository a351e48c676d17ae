// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/SettingsDialog.h"
#include "video/VideoState.h"

#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TGlintButton;

namespace velmora::dialogs {

// The pictures-per-second dialog: how many pictures per second of video the run takes, and how
// many pictures that makes for the current time window. The main window takes the text of `IPS`
// on OK; it is not stored and stays when another video is loaded. A cancelled showing restores
// the text of IPS with its change handler active, so the pictures are counted again.
class TForm_frames : public SettingsDialog {
    Q_OBJECT
public:
    // `framesButton` is GlintButton7; `state` holds the time window and receives RangeSeconds and
    // OutputPictureCount.
    TForm_frames(TGlintButton* framesButton, VideoState& state, QWidget* mainWindow);
    ~TForm_frames() override;

    // The pictures-per-second text as typed (the window's rate takes it as text and as a number).
    QString PicturesPerSecondText() const;

    // What a video load does: recount, "Total frames: " + FrameCount, "Output frames: " + count,
    // and the count on the frames button.
    void ApplyLoadedVideo();
    // What a change of the time window does: recount, "Output Frames:" + count, and the count on
    // the frames button at once.
    void RecountFromTimeWindow();

private:
    void BuildControls();
    void IPSChange();
    void UpDown1Click(bool up);
    void Button1Click();
    // RecountOutputPictures over the text of IPS, with the dialog's wording of Label1.
    void RecountOutputPictures();
    void SetFramesButtonCaption();

    QPointer<TGlintButton> GlintButton7;
    VideoState& FState;
    ui::NumberKeyFilter FKeyFilter;

    QLabel* Label2 = nullptr;
    QLineEdit* IPS = nullptr;
    ui::UpDownArrows* UpDown1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
};

} // namespace velmora::dialogs
