// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/MainWindow.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Tabout_form;
class Tsure_Form;

namespace velmora::splash {
class ISplashClock;
class Tlogo_flash;
} // namespace velmora::splash

// The program's windows in their order of creation, and the start-up that shows them: the main
// window first (its creation fixes the settings folder, checks the FFmpeg libraries and reads the
// output folder), then the about box, the splash, the question dialog, the effect picker and the
// size, frames, format and time dialogs. Start shows the splash; once it has closed and been
// freed, the main window is shown, and only then is a video named on the command line loaded.
class TStartup : public QObject {
    Q_OBJECT
public:
    struct Setup {
        TForm1::Setup Main;
        // The splash picture; empty: the one installed with the program.
        QString SplashPicture;
        // The splash's timers; null: the event loop's.
        velmora::splash::ISplashClock* SplashClock = nullptr;
        // Whether the desktop shows the splash's transparency; unset: asked of the desktop.
        std::optional<bool> Translucent;
    };

    explicit TStartup(Setup setup);
    ~TStartup() override;

    // The FFmpeg libraries are unusable: the main window has said so, no other window was made,
    // and the program must end.
    bool InitializationFailed() const { return Form1->InitializationFailed(); }

    // Shows the splash; the rest of the start-up follows when it closes. The video, when not
    // empty, is loaded as a file dropped on the main window once that window is up.
    void Start(const QString& video);

    TForm1& MainWindow() { return *Form1; }
    // The splash while it runs; null once it has been freed (and before Start on a failed start).
    velmora::splash::Tlogo_flash* Splash() const { return logo_flash.get(); }

signals:
    // The main window has been shown after the splash.
    void MainWindowShown();

private:
    void SplashFinished();

    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<Tabout_form> about_form;
    std::unique_ptr<velmora::splash::Tlogo_flash> logo_flash;
    std::unique_ptr<Tsure_Form> sure_Form;
    std::unique_ptr<velmora::frames::TForm_Effects> Form_Effects;
    std::unique_ptr<velmora::dialogs::TForm_size> Form_size;
    std::unique_ptr<velmora::dialogs::TForm_frames> Form_frames;
    std::unique_ptr<velmora::dialogs::TForm_Format> Form_Format;
    std::unique_ptr<velmora::dialogs::TForm_time> Form_time;
    std::unique_ptr<velmora::dialogs::TForm_names> Form_names;
    QString video_;
};
