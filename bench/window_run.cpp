// SPDX-License-Identifier: GPL-3.0-or-later
// The window's run as a whole process, for bench/cli_vs_ffmpeg.sh to time beside velmora-cli: the
// real main window (Qt's offscreen platform unless another is chosen) loads the video through its
// open dialog, takes the output folder and the rate, and runs through its own host and event loop
// as a click on Start does. The completion question is answered "no".
//
// Usage: bench_window_run VIDEO OUTPUT-FOLDER PICTURES-PER-SECOND
#include "app/MainWindow.h"
#include "app/PlatformServices.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "frames/widgets/EffectPicker.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

// The desktop of an unattended run: the open dialog picks the video, every question is answered
// "no" and every message is printed.
class UnattendedDesktop : public velmora::PlatformServices {
public:
    explicit UnattendedDesktop(QString video) : video_(std::move(video)) {}

    void Inform(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void InformTips(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool AskTips(QWidget*, const QString&) override { return false; }
    QString RunOpenDialog(QFileDialog&) override { return video_; }

private:
    QString video_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s VIDEO OUTPUT-FOLDER PICTURES-PER-SECOND\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QString video = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const QString rate = QString::fromLocal8Bit(argv[3]);

    const std::filesystem::path settings = std::filesystem::path(argv[2]) / "settings";
    std::filesystem::create_directories(settings);
    TForm1::Setup setup;
    setup.SettingsFolder = QString::fromStdString(settings.string() + "/");
    setup.Services = std::make_unique<UnattendedDesktop>(video);
    TForm1 window(std::move(setup));
    window.show();
    velmora::frames::TForm_Effects effects([&window](velmora::PictureEffect effect) { window.ChooseEffect(effect); },
                                           &window);
    velmora::dialogs::TForm_size size(window.SizeButton(), window.State(), &window);
    velmora::dialogs::TForm_frames frames(window.FramesButton(), window.State(), &window);
    velmora::dialogs::TForm_Format format(window.FormatButton(), window.SettingsFolder(), &window);
    Tsure_Form sure(&window);
    window.AttachDialogs({.Effects = &effects, .Size = &size, .Frames = &frames, .Format = &format, .Confirm = &sure});

    const auto button = [&window](const char* name) {
        return window.findChild<QWidget*>(QString::fromLatin1(name));
    };
    QTest::mouseClick(button("OPEN_BUTTON"), Qt::LeftButton, {}, QPoint(3, 3));
    if (window.State().FrameCount <= 0) {
        std::fprintf(stderr, "the video could not be loaded\n");
        return 1;
    }
    window.SetOutputFolder(output);
    // The frames dialog hands its rate over on OK, as when the user types it there.
    frames.findChild<QLineEdit*>(QStringLiteral("IPS"))->setText(rate);
    frames.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    QTest::mouseClick(button("RUN_BUTTON"), Qt::LeftButton, {}, QPoint(3, 3));
    window.AttachDialogs({});
    return 0;
}
