// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutBox.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

// Start-up: the application and its title, then the windows in their fixed order (the main window
// first, whose creation fixes the settings folder, checks the FFmpeg libraries and reads the output
// folder; then the about box and the dialogs), then the main window is shown centred. A video
// named on the command line is loaded once the window is up, as if it had been dropped on it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral("4.2"));
    QApplication::setOrganizationName(QStringLiteral("Brindlewick"));

    TForm1 Form1;
    if (Form1.InitializationFailed()) {
        return 1;
    }
    Tabout_form about_form(&Form1);
    Form1.AttachAboutBox(&about_form);

    const QStringList arguments = QApplication::arguments();
    QString video;
    if (arguments.size() > 1) {
        // A relative name means the folder the program was started in.
        video = QFileInfo(arguments.at(1)).absoluteFilePath();
    }

    Form1.show();
    if (!video.isEmpty()) {
        QTimer::singleShot(0, &Form1, [&Form1, video] { Form1.LoadFileAsDropped(video); });
    }
    return QApplication::exec();
}
