// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/AboutBox.h"
#include "ui/Artwork.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/NamesDialog.h"
#include "dialogs/SizeDialog.h"
#include "dialogs/TimeDialog.h"
#include "frames/widgets/EffectPicker.h"
#include "splash/DesktopCompositing.h"
#include "splash/SplashWindow.h"

#include <QTimer>

using velmora::splash::Tlogo_flash;

// Builds the program's windows, runs the splash and then puts the main window in its place. The
// main window is made first because the later dialogs are given its buttons, state, settings
// folder or the window itself; when its initialization failed, the constructor stops and the other
// pointers stay null. Start hooks SplashFinished to the splash's end, and that slot frees the
// splash, shows the main window and schedules the video kept in video_. The main window receives
// plain pointers to dialogs owned here, so the destructor detaches them first.
TStartup::TStartup(Setup setup) : Form1(std::make_unique<TForm1>(std::move(setup.Main)))
{
    if (Form1->InitializationFailed()) {
        return;
    }
    TForm1* main = Form1.get();
    about_form = std::make_unique<Tabout_form>(main);

    Tlogo_flash::Setup splash;
    splash.PictureFile = setup.SplashPicture;
    splash.Clock = setup.SplashClock;
    const bool translucent = setup.Translucent.value_or(velmora::splash::DesktopBlendsWindows());
    splash.Look = translucent ? Tlogo_flash::Surface::Translucent : Tlogo_flash::Surface::Opaque;
    splash.Backdrop = velmora::artwork::SplashBackdrop();
    logo_flash = std::make_unique<Tlogo_flash>(splash);

    sure_Form = std::make_unique<Tsure_Form>(main);
    Form_Effects = std::make_unique<velmora::frames::TForm_Effects>(
        [main](velmora::PictureEffect effect) { main->ChooseEffect(effect); }, main);
    Form_size = std::make_unique<velmora::dialogs::TForm_size>(main->SizeButton(), main->State(), main);
    Form_frames = std::make_unique<velmora::dialogs::TForm_frames>(main->FramesButton(), main->State(), main);
    Form_Format = std::make_unique<velmora::dialogs::TForm_Format>(
        main->FormatButton(), main->SettingsFolder(), main,
        [main](const QString& message) { main->Services().Inform(main, message); });
    Form_time = std::make_unique<velmora::dialogs::TForm_time>(
        main->State(), [main](std::int64_t startUs, std::int64_t endUs) { main->SetTimeWindowFromDialog(startUs, endUs); },
        main);
    Form_names = std::make_unique<velmora::dialogs::TForm_names>(main->SettingsFolder(), main);
    main->AttachAboutBox(about_form.get());
    main->AttachDialogs({Form_Effects.get(), Form_size.get(), Form_frames.get(), Form_Format.get(), sure_Form.get(),
                         Form_time.get(), Form_names.get()});
}

TStartup::~TStartup()
{
    // The dialogs go before the main window whose buttons they hold.
    if (!Form1->InitializationFailed()) {
        // Members are destroyed in reverse order of declaration, so Form1 goes last. Detaching
        // here means it holds no pointer to a freed dialog in the meantime.
        Form1->AttachDialogs({});
        Form1->AttachAboutBox(nullptr);
    }
}

void TStartup::Start(const QString& video)
{
    // There is no splash after a failed initialization or once it has been freed; the call then
    // does nothing.
    if (!logo_flash) {
        return;
    }
    // Kept in a member because the splash ends later, from the event loop, when the argument is
    // gone.
    video_ = video;
    // Freed only once its own closing has returned.
    connect(logo_flash.get(), &Tlogo_flash::Finished, this, &TStartup::SplashFinished, Qt::QueuedConnection);
    logo_flash->Start();
}

void TStartup::SplashFinished()
{
    // Freed before the signal below, so a listener of MainWindowShown already gets null from
    // Splash().
    logo_flash.reset();
    Form1->show();
    emit MainWindowShown();
    if (!video_.isEmpty()) {
        // Loaded once the window is up, as if it had been dropped on it.
        QTimer::singleShot(0, Form1.get(), [main = Form1.get(), video = video_] { main->LoadFileAsDropped(video); });
    }
}
