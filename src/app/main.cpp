// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "app/Startup.h"
#include "media/ThreadHeaps.h"
#include "ui/Artwork.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QPixmap>

// Start-up: the application and its title, then the windows in their fixed order (TStartup),
// then the splash; the main window is shown centred once the splash has gone, and a video named
// on the command line is loaded after that, as if it had been dropped on the window.
int main(int argc, char** argv)
{
    velmora::media::KeepThreadHeapsFew();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Brindlewick"));
    // The desktop entry's name lets a desktop match the windows to the entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(velmora::artwork::ProgramIcon(side)));
    }
    QApplication::setWindowIcon(icon);
    // One look for every window, the desktop's own dialogs and message boxes included.
    velmora::ui::InstallTheme();

    TStartup startup{TStartup::Setup{}};
    if (startup.InitializationFailed()) {
        return 1;
    }

    startup.Start(velmora::VideoFromCommandLine(QApplication::arguments(), QDir::currentPath()));
    return QApplication::exec();
}
