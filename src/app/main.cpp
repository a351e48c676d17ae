// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/UserLanguage.h"
#include "app/WindowSystemStart.h"
#include "imaging/LocalFileName.h"
#include "media/ThreadHeaps.h"
#include "ui/Artwork.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// velmora could not start: a wrong option, no display, unusable FFmpeg libraries.
constexpr int kStartFailed = 1;

// The folder the program was started in, with every byte of its name.
QString StartFolder()
{
    std::error_code error;
    return velmora::imaging::LocalFileNameText(std::filesystem::current_path(error).string());
}

} // namespace

// Start-up: the command line's own answers (help, version) before anything opens the display, the
// application and its title, then the windows in their fixed order (TStartup), then the splash;
// the main window is shown centred once the splash has gone, and a video named on the command
// line is loaded after that, as if it had been dropped on the window.
int main(int argc, char** argv)
{
    velmora::media::KeepThreadHeapsFew();
    velmora::RouteLibraryLog(velmora::WindowCommandLine{});
    // Asked before the application exists, so that they need no display. Qt's own options are
    // still in the list here; none of them is spelt like these.
    const velmora::WindowCommandLine early = velmora::ParseWindowCommandLine({argv + 1, argv + argc});
    if (early.Help || early.Version) {
        std::fputs(early.Help ? velmora::WindowHelpText().c_str() : VELMORA_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : kStartFailed;
    }

    std::optional<velmora::WindowSystemStartGuard> noDisplay(std::in_place, kStartFailed);
    QApplication app(argc, argv);
    noDisplay.reset();

    // Qt has taken its own options out of argv; the rest is velmora's, read as bytes so that a
    // file name that is no UTF-8 stays whole.
    const velmora::WindowCommandLine line = velmora::ParseWindowCommandLine({argv + 1, argv + argc});
    if (!line.UnknownOption.empty()) {
        std::fprintf(stderr, "velmora: unknown option \"%s\"\nTry 'velmora --help' for more information.\n",
                     line.UnknownOption.c_str());
        return kStartFailed;
    }
    velmora::RouteLibraryLog(line);

    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Brindlewick"));
    // The desktop entry's name lets a desktop match the windows to the entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    // The windows' texts in the user's language, before the first window is made.
    const velmora::UserLanguage language;
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(velmora::artwork::ProgramIcon(side)));
    }
    QApplication::setWindowIcon(icon);
    // One look for every window, the desktop's own dialogs and message boxes included.
    velmora::ui::InstallTheme();

    TStartup startup{TStartup::Setup{}};
    if (startup.InitializationFailed()) {
        return kStartFailed;
    }

    startup.Start(velmora::VideoFromCommandLine(line.Video.value_or(std::string()), StartFolder()));
    return QApplication::exec();
}
