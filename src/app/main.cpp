// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QFileInfo>

// Start-up: the application and its title, then the windows in their fixed order (TStartup),
// then the splash; the main window is shown centred once the splash has gone, and a video named
// on the command line is loaded after that, as if it had been dropped on the window.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Brindlewick"));
    // One look for every window, the desktop's own dialogs and message boxes included.
    velmora::ui::InstallTheme();

    TStartup startup{TStartup::Setup{}};
    if (startup.InitializationFailed()) {
        return 1;
    }

    const QStringList arguments = QApplication::arguments();
    QString video;
    if (arguments.size() > 1) {
        // A relative name means the folder the program was started in.
        video = QFileInfo(arguments.at(1)).absoluteFilePath();
    }
    startup.Start(video);
    return QApplication::exec();
}
