// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/PlatformServices.h"
#include "app/RunView.h"
#include "frames/CaptureFlow.h"
#include "frames/TimeWindow.h"
#include "media/VideoDecoder.h"
#include "run/RunEngine.h"
#include "session/Session.h"
#include "video/PlayerView.h"
#include "video/PreviewHost.h"
#include "video/VideoState.h"
#include "video/WindowPhase.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class SeekBarGrip;
class TGlintButton;
class TImage;
class TPaintBox;
class Tabout_form;
class Tsure_Form;
class WindowRunHost;

namespace velmora {
class MarkerHook;
class WindowSlot;
class Player;
class Preview;
namespace imaging {
class PictureWriter;
}
namespace dialogs {
class TForm_Format;
class TForm_frames;
class TForm_names;
class TForm_size;
class TForm_time;
} // namespace dialogs
namespace frames {
class TForm_Effects;
class TimeWindow;
}
} // namespace velmora

// The main window: the top bar with the path box and the Load, help and menu buttons, the preview
// display, and the bottom bar with the seek bar, the player buttons, the setting buttons, the
// start button and the output folder. It presents; the loaded video with its decoder, state,
// preview, picture writer and run engine is a session of the core, the player lives in the core
// too, and the desktop is reached through PlatformServices.
class TForm1 : public QWidget,
              public velmora::IPlayerView,
              public velmora::frames::ITimeWindowHost,
              public velmora::IPreviewHost,
              public IRunView {
    Q_OBJECT
public:
    struct Setup {
        // Folder of Setup.ini; empty: the documents folder's "Brindlewick/Velmora/" (or the
        // executable's folder when that cannot be made).
        QString SettingsFolder;
        // Message boxes and desktop dialogs; null: the desktop's own.
        std::unique_ptr<velmora::PlatformServices> Services;
        // The preview decoder; null: the FFmpeg decoder.
        std::unique_ptr<velmora::media::IVideoDecoder> Decoder;
        // Where the copies of the program that run at once take their numbers, by which their
        // windows open one below the other; empty: the user's runtime folder.
        QString WindowSlotFolder;
    };

    explicit TForm1(Setup setup = Setup());
    ~TForm1() override;

    // The windows created after the main window at start-up. On attaching, the window takes the
    // choices the dialogs start with; from then on it takes each dialog's choice on its OK.
    struct Dialogs {
        velmora::frames::TForm_Effects* Effects = nullptr;
        velmora::dialogs::TForm_size* Size = nullptr;
        velmora::dialogs::TForm_frames* Frames = nullptr;
        velmora::dialogs::TForm_Format* Format = nullptr;
        Tsure_Form* Confirm = nullptr; // the overwrite question of the run and the capture
        velmora::dialogs::TForm_time* Time = nullptr;
        velmora::dialogs::TForm_names* Names = nullptr; // opened from the frames dialog
    };
    void AttachAboutBox(Tabout_form* about);
    void AttachDialogs(const Dialogs& dialogs);

    // What the dialogs are built on: the option buttons that show their choice, the video state
    // and the desktop. The Effect button's caption is drawn from the chosen effect (ChooseEffect).
    TGlintButton* SizeButton() const { return GlintButton2; }
    TGlintButton* FramesButton() const { return GlintButton7; }
    TGlintButton* FormatButton() const { return GlintButton6; }
    velmora::VideoState& State() { return FVideoState; }
    velmora::PlatformServices& Services() override { return *services_; }

    // The choices a run and a capture take: the store the dialogs write on OK and the captions
    // are drawn from.
    const velmora::session::UserChoices& Choices() const { return choices_; }
    // The effect picker's choice: kept, shown on the Effect button and on the preview.
    void ChooseEffect(velmora::PictureEffect effect);
    // The output folder kept as the choice and shown in its box (the folder browser's choice, the
    // stored folder, the folder a run made usable).
    void SetOutputFolder(const QString& folder);

    // Loads a file as a drop on the window does (the command line's video).
    void LoadFileAsDropped(const QString& file);
    // The time dialog's OK with an acceptable window (start, end) in microseconds.
    void SetTimeWindowFromDialog(std::int64_t startUs, std::int64_t endUs);

    // Handlers of the window's controls.
    void OPEN_BUTTONClick();
    void Image1Click();
    void GlintButton1Click();
    void GlintButton3Click();
    void GlintButton4Click();
    void ProductOverviewClick();
    void SupportMailClick();
    void SupportTwitterClick();
    void AboutClick();
    // Opens a link in the desktop's program for it; says so when none could be started.
    void OpenLink(const QUrl& url);

    const velmora::VideoState& Video() const { return FVideoState; }
    const QString& SettingsFolder() const { return FSettingsFolder; }
    QFileDialog* OpenDialog() const { return OpenDialog1; }
    QMenu* Menu() const { return PopupMenu; }
    // True while a load is under way (its events are being handled).
    bool Loading() const { return session_.Loading(); }
    // The FFmpeg libraries found at start-up are unusable; the program must end.
    bool InitializationFailed() const { return initializationFailed_; }

    static constexpr int kDesignWidth = 903;
    static constexpr int kDesignHeight = 669;
    static constexpr int kMinimumWidth = 880;
    static constexpr int kMinimumHeight = 500;

    // IPlayerView
    void ShowPlayButton(bool play) override;
    void EnableFrameButtons(bool enabled) override;
    void SetPositionTimer(bool running) override;
    bool RunUnderWay() const override;
    int SeekBarWidth() const override;
    void SetProgressWidth(int width) override;
    int StartMarkerLeft() const override;
    int EndMarkerLeft() const override;
    void SetStartMarkerLeft(int left) override;
    void SetEndMarkerLeft(int left) override;
    void SetWorkArea(int left, int width) override;
    void SetPositionTime(std::int64_t timeUs) override;
    void SetStartPointText(const std::string& text) override;
    void SetEndPointText(const std::string& text) override;
    void TimeWindowChanged() override;
    void RepaintDisplay() override;

    // IRunView (MainWindowRun.cpp)
    void ShowRunLocked() override;
    void ShowRunUnlocked() override;
    void SetOutputFolderText(const QString& folder) override;
    std::int64_t VideoDurationUs() const override;
    void ShowProgressPercent(int percent) override;
    void KeepProgressPercentPlaced() override;
    void HideProgressPercent() override;
    QWidget& DialogOwner() override { return *this; }
    Tsure_Form& OverwriteDialog() override { return *dialogs_.Confirm; }

    // IPreviewHost
    void ProcessEvents() override;
    void WaitForEvents(int maxMs) override;
    velmora::DisplaySize DisplayArea() const override;
    void PresentDisplay(const velmora::imaging::Picture& picture) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void BuildTopBar();
    void BuildDisplay();
    void BuildBottomBar();
    void BuildMenu();
    void BuildOpenDialog();
    void ArrangeControls();
    // Fits the window into its screen's free area, centred, one step on for each other copy.
    void PlaceOnScreen();
    // Layout beyond the fixed places (MainWindowLayout.cpp).
    void PlaceProgressLabel();
    void FitStartupPictureToDisplay();
    void PrepareOpenDialog();
    QString OutputFolderBrowserStart() const;
    void ExplainDisabledControls();
    // The player buttons, grouped at their design spacing around the middle of the bar.
    void PlacePlayerButtons(int width);
    // The four option buttons and the Start button sharing the row's width.
    void PlaceOptionRow(int width);
    // The seek bar's hit area: press, drag and release seek; hovering tells the time under the
    // pointer.
    void ConnectSeekBarGrip();
    void ShowTimeUnderPointer(int x, QPoint globalAt);
    // The display's menu (right button): set the start or end point at the picture shown, as the
    // keys I and O do.
    void BuildDisplayMenu();
    void ShowDisplayMenu(QPoint at);
    // "clip.mp4 - Velmora" while a video is loaded, "Velmora" without one.
    void NameLoadedFileInTitle(bool loaded);
    QString WhyDisabled(const TGlintButton* button) const;

    // The steps of a load after the file is named.
    void LoadNamedFile();
    void ShowLoadedVideo();
    // After a failed load: the window as without a video (the decoder holds none any more).
    void ShowNoVideo();
    void LayOutSeekBarForVideo();
    void EnableVideoControls();
    // Enables the controls that may act in the phase (see ControlsFor).
    void ApplyPhase(velmora::WindowPhase phase);
    void FinishLoad();

    // Runs a player handler; a close that came in while it ran releases the preview afterwards.
    void RunPlayer(const std::function<void(velmora::Player&)>& handler);
    // Closing: the player and the session's machinery go once nothing uses them (see
    // Session::ReleaseWhenIdle).
    void ReleasePreviewWhenIdle();

    // The collaborators that come with their own windows; the start-up attaches them in its
    // order of creation.
    void ResetSizeDialogForVideo();
    void ResetFramesDialogForVideo();
    // Each dialog's choice taken into the window's choices (on its OK and when attached).
    void TakeSizeChoice();
    void TakeRateChoice();
    void TakeNamesChoice();
    // Why a run with the window's choices cannot start (a name template or a list of frames that
    // cannot be used); empty when it can.
    QString FrameChoiceRefusal() const;
    void TakeFormatChoice();
    void DrawEffectCaption();
    void ShowSizeDialog();
    void ShowEffectPicker();
    void ShowFramesDialog();
    void ShowFormatDialog();
    // The time window's dialog, filled from the window's start and end point; not during a run.
    void ShowTimeDialog();
    // The run (MainWindowRun.cpp).
    void RUN_BUTTONClick();
    void cancel_runClick();

    // The capture (MainWindowCapture.cpp): the core's capture flow, with the save dialog and the
    // replace question as the window's part of it.
    class WindowCaptureHost;
    void CAP_BUTTONClick();
    void BuildSaveDialog();
    void CapturePicture();
    std::optional<velmora::frames::CaptureTarget> ChooseCaptureTarget(const velmora::imaging::Picture& prepared);
    bool ConfirmCaptureReplace(const std::filesystem::path& file);
    void InstallMarkerHook();
    void RemoveMarkerHook();
    // What the time window needs from the window besides the player's view.
    bool PlayButtonEnabled() const override;
    int BottomBarWidth() const override;
    void ShowBusyCursor(bool busy) override;
    void RecountPictures() override;

    std::unique_ptr<velmora::PlatformServices> services_;
    QString FSettingsFolder;
    QString windowSlotFolder_;
    std::unique_ptr<velmora::WindowSlot> windowSlot_;
    // Where the settings are kept and why, when not in the usual place (see ChooseSettingsFolder).
    QString settingsNote_;
    // The loaded video and what works on it: the decoder, the video's state, the preview, the
    // picture writer and the run engine. The player and the time window are the window's.
    velmora::session::Session session_;
    velmora::session::UserChoices choices_;
    velmora::VideoState& FVideoState; // the session's
    velmora::Preview* preview_ = nullptr; // the session's, once shown; null after the release
    std::unique_ptr<velmora::Player> player_;
    std::unique_ptr<velmora::frames::TimeWindow> timeWindow_;
    std::unique_ptr<velmora::MarkerHook> markerHook_;
    std::unique_ptr<WindowRunHost> runHost_;
    QString mtv;
    QImage startupPicture_;
    QTimer Timer1;
    bool centred_ = false;
    bool initializationFailed_ = false;
    Tabout_form* about_form = nullptr;
    Dialogs dialogs_;

    // Top bar.
    QWidget* Panel4 = nullptr;
    TImage* Image7 = nullptr;
    QLabel* Label7 = nullptr;
    TImage* Image10 = nullptr;
    TImage* Image1 = nullptr;
    QLineEdit* path = nullptr;
    TGlintButton* OPEN_BUTTON = nullptr;
    TGlintButton* GlintButton4 = nullptr;
    TGlintButton* GlintButton3 = nullptr;

    // Preview.
    QWidget* Panel3 = nullptr;
    TPaintBox* Display = nullptr;

    // Bottom bar.
    QWidget* Panel5 = nullptr;
    TImage* Image8 = nullptr;
    TImage* Image9 = nullptr;
    TImage* Image_pro = nullptr;
    QWidget* Panel1 = nullptr;
    TImage* Image3 = nullptr;
    QWidget* Panel2 = nullptr;
    TImage* Image4 = nullptr;
    TImage* work_image = nullptr;
    SeekBarGrip* SeekGrip = nullptr;
    QLabel* PositionTime = nullptr;
    TGlintButton* STOP_BUTTON = nullptr;
    TGlintButton* PREV_BUTTON = nullptr;
    TGlintButton* PLAY_BUTTON = nullptr;
    TGlintButton* PAUSE_BUTTON = nullptr;
    TGlintButton* NEXT_BUTTON = nullptr;
    TGlintButton* CAP_BUTTON = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label11 = nullptr;
    TGlintButton* GlintButton8 = nullptr;
    TGlintButton* GlintButton2 = nullptr;
    TGlintButton* GlintButton5 = nullptr;
    TGlintButton* GlintButton7 = nullptr;
    TGlintButton* GlintButton6 = nullptr;
    TGlintButton* RUN_BUTTON = nullptr;
    TGlintButton* cancel_run = nullptr;
    QLabel* Label6 = nullptr;
    TImage* Image12 = nullptr;
    TImage* Image11 = nullptr;
    QLineEdit* Edit1 = nullptr;
    TGlintButton* GlintButton1 = nullptr;

    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr; // made at the first capture, then remembers its folder
    bool capturing_ = false;
    QMenu* PopupMenu = nullptr;
    QMenu* DisplayMenu = nullptr;
};
