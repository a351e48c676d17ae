// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/ContentMarksScan.h"
#include "dialogs/SettingsDialog.h"
#include "media/VideoDecoder.h"
#include "run/FrameChoice.h"
#include "video/VideoState.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TGlintButton;

namespace velmora::dialogs {

class TForm_names;

// The pictures-per-second dialog: how many pictures per second of video the run takes, and how
// many pictures that makes for the current time window. The main window takes the text of `IPS`
// on OK; it is not stored and stays when another video is loaded. A cancelled showing restores
// the text of IPS with its change handler active, so the pictures are counted again.
//
// Besides the pictures per second (the default), the list left of OK chooses frames by number:
// every Nth frame of the time window, a list of frame numbers and ranges, a list of times, or the
// key frames; the mode's own field takes the place of the pictures-per-second box. Their count
// needs the video's frame stamps, read once per video when such a choice is first counted; a list
// that cannot be taken is told where the count stands, and OK waits for a list that can be read.
// The button right of OK opens the picture names dialog.
//
// Frames can also be chosen by what they show: the mode "Scenes" takes the first frame of each
// new shot, with its threshold in the mode's row; the chevron at the card's top right opens an
// area below the buttons with the sharpest frame of each interval (by rate or every Nth frame)
// and the near-duplicates left out (any mode). The dialog keeps its size and looks as before until
// that area is opened, which it does by itself for such a choice. While such a choice is made and
// the dialog is open, where its pictures will fall is found in the background (ContentMarksScan),
// started again shortly after each change; the marks go to the seek bar (ContentMarksChanged)
// and the count to the area's status line. Like the rate, none of this is stored.
class TForm_frames : public SettingsDialog {
    Q_OBJECT
public:
    // `framesButton` is GlintButton7; `state` holds the time window and receives RangeSeconds and
    // OutputPictureCount.
    TForm_frames(TGlintButton* framesButton, VideoState& state, QWidget* mainWindow);
    ~TForm_frames() override;

    // The pictures-per-second text as typed (the window's rate takes it as text and as a number).
    QString PicturesPerSecondText() const;
    // The frames chosen: by the rate above, or by frame as the list says; nullopt while a list
    // cannot be read (OK is disabled then).
    std::optional<run::FrameChoice> Choice() const;

    // Where the dialog reads the loaded video's frame stamps from (the window's session).
    using FrameStampsReader = std::function<std::optional<std::vector<media::FrameStamp>>()>;
    void SetFrameStampsReader(FrameStampsReader reader);
    // The picture names dialog that the button beside OK opens.
    void SetNamesDialog(TForm_names* names);

    // What a video load does: recount, "Total frames: " + FrameCount, "Output frames: " + count,
    // and the count on the frames button.
    void ApplyLoadedVideo();
    // What a change of the time window does: recount, "Output Frames:" + count, and the count on
    // the frames button at once.
    void RecountFromTimeWindow();

    // Where the loaded video lies, for the background scan's own decoder (the window's session).
    void SetVideoPathReader(std::function<std::string()> reader);
    // A scan of the choice by content is due or under way.
    bool ContentScanUnderWay() const { return FScan.UnderWay() || FScanDelay.isActive(); }

    void done(int result) override;

signals:
    // The latest scan of the choice by content is known, or the marks are cleared (an empty
    // list): the times of the pictures the run would write.
    void ContentMarksChanged(const std::vector<std::int64_t>& timesUs);

protected:
    void ShowingBegins() override;
    bool CloseSnapshot() override;

private:
    void BuildControls();
    void BuildFrameChoiceControls();
    run::FrameChoiceMode Mode() const;
    void ModeChange();
    // Shows the controls of the chosen mode and hides the others.
    void ShowModeControls();
    // The choice the controls make; throws std::invalid_argument naming the item of a list that
    // cannot be read.
    run::FrameChoice ReadChoice() const;
    // The same without the area's options (the count of a choice by frame needs none of them).
    run::FrameChoice ReadModeChoice() const;
    // The count of a choice by frame, or why it cannot be taken.
    void RecountChosenFrames();
    const std::optional<std::vector<media::FrameStamp>>& Stamps();
    // The text of the chosen mode's own field (empty for a mode without one).
    QString ModeField() const;
    void EveryNStep(bool up);
    void NamesButtonClick();
    // The count for the frames button: the rate's, or that of the frames chosen; nullopt for a
    // choice by content not yet looked through.
    std::optional<int> PictureCount() const;
    void IPSChange();
    void UpDown1Click(bool up);
    void Button1Click();
    // RecountOutputPictures over the text of IPS, with the dialog's wording of Label1.
    void RecountOutputPictures();
    void SetFramesButtonCaption();

    void BuildSceneControls();
    void BuildContentArea();
    // Opens or closes the area below the buttons; the dialog grows or shrinks by it.
    void ShowContentArea(bool open);
    // The near-duplicate filter as the area sets it; throws std::invalid_argument for a threshold
    // that cannot be read.
    void ReadContentOptions(run::FrameChoice& choice) const;
    // A threshold in percent from 0.5 to 100, in the user's locale.
    static double ReadThreshold(const QString& text, const char* what);
    void ThresholdStep(QLineEdit& edit, bool up);
    // A change that may move the pictures: the old scan is dropped and a new one is due.
    void ContentChoiceChanged();
    void StartContentScan();
    void ContentScanFinished(const run::ContentScanOutcome& outcome);
    void SetContentStatus(const QString& text);
    void EnableOk();

    QPointer<TGlintButton> GlintButton7;
    VideoState& FState;
    ui::NumberKeyFilter FKeyFilter;

    QLabel* Label2 = nullptr;
    QLineEdit* IPS = nullptr;
    ui::UpDownArrows* UpDown1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;

    QComboBox* FrameMode = nullptr;
    QLabel* EveryNLabel = nullptr;
    QLineEdit* EveryN = nullptr;
    ui::UpDownArrows* UpDown2 = nullptr;
    QLineEdit* FrameList = nullptr;
    QLineEdit* TimeList = nullptr;
    QLabel* KeyFramesLabel = nullptr;
    QLabel* ChoiceRefusal = nullptr;
    QToolButton* NamesButton = nullptr;
    QLabel* SceneLabel = nullptr;
    QLineEdit* SceneThreshold = nullptr;
    ui::UpDownArrows* UpDown3 = nullptr;
    QLabel* SceneUnit = nullptr;
    QToolButton* ContentToggle = nullptr;
    QFrame* Bevel2 = nullptr;
    QCheckBox* SharpestBox = nullptr;
    QCheckBox* SimilarBox = nullptr;
    QLineEdit* SimilarThreshold = nullptr;
    QLabel* SimilarUnit = nullptr;
    QLabel* ContentStatus = nullptr;
    QPointer<TForm_names> FNames;

    FrameStampsReader FReadStamps;
    // The loaded video's stamps once read (nullopt inside: they cannot be counted).
    std::optional<std::optional<std::vector<media::FrameStamp>>> FStamps;
    bool FVideoLoaded = false;
    int FChosenCount = 0;

    std::function<std::string()> FReadVideoPath;
    ContentMarksScan FScan;
    QTimer FScanDelay;
    // The count of the latest scan's pictures once known.
    std::optional<int> FScanCount;
};

} // namespace velmora::dialogs
