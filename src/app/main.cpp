// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutBox.h"
#include "app/MainWindow.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "dialogs/TimeDialog.h"
#include "frames/widgets/EffectPicker.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

// Start-up: the application and its title, then the windows in their fixed order (the main window
// first, whose creation fixes the settings folder, checks the FFmpeg libraries and reads the output
// folder; then the about box and the dialogs, the format dialog reading the stored format), then
// the main window is shown centred. A video named on the command line is loaded once the window is
// up, as if it had been dropped on it.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Brindlewick"));

    TForm1 Form1;
    if (Form1.InitializationFailed()) {
        return 1;
    }
    Tabout_form about_form(&Form1);
    Tsure_Form sure_Form(&Form1);
    velmora::frames::TForm_Effects Form_Effects(Form1.EffectButton(), [&Form1] { Form1.RepaintDisplay(); }, &Form1);
    velmora::dialogs::TForm_size Form_size(Form1.SizeButton(), Form1.State(), &Form1);
    velmora::dialogs::TForm_frames Form_frames(Form1.FramesButton(), Form1.State(), &Form1);
    velmora::dialogs::TForm_Format Form_Format(
        Form1.FormatButton(), Form1.SettingsFolder(), &Form1,
        [&Form1](const QString& message) { Form1.Services().Inform(&Form1, message); });
    velmora::dialogs::TForm_time Form_time(
        Form1.State(), [&Form1](std::int64_t startUs, std::int64_t endUs) { Form1.SetTimeWindowFromDialog(startUs, endUs); },
        &Form1);
    Form1.AttachAboutBox(&about_form);
    Form1.AttachDialogs({&Form_Effects, &Form_size, &Form_frames, &Form_Format, &sure_Form, &Form_time});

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
    const int exitCode = QApplication::exec();
    // The dialogs go before the main window whose buttons they hold.
    Form1.AttachDialogs({});
    return exitCode;
}
