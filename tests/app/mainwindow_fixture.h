// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window under test: real widgets, the real FFmpeg decoder, clips made by the tests, and
// a desktop whose dialogs and message boxes are answered by the test.

#include "app/MainWindow.h"
#include "app/PlatformServices.h"
#include "controls/GlintButton.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "frames/widgets/EffectPicker.h"
#include "support/TestClips.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace velmora::windowtest {

class ScriptedDesktop : public PlatformServices {
public:
    QStringList Messages;
    QStringList OpenedUrls;
    int OpenDialogShown = 0;
    // Answers the open dialog; empty means the user cancelled.
    std::function<QString(QFileDialog&)> OnOpenDialog;
    // Answers the open dialog with several files; unset, OnOpenDialog gives the one file.
    std::function<QStringList(QFileDialog&)> OnOpenDialogForFiles;
    // Answers the capture's save dialog; unset, the real dialog runs (a test drives it).
    std::function<SaveChoice(QFileDialog&)> OnSaveDialog;
    int SaveDialogShown = 0;
    // Sees each "Tips" question while it is asked, the window as it stands then.
    std::function<void(const QString&)> OnAskTips;
    QString FolderAnswer;
    int FolderBrowserShown = 0;
    QString FolderPrompt;
    QString FolderStart;
    // Whether the desktop has a program for links and a file manager that start.
    bool DesktopOpens = true;
    QStringList ShownInFileManager;
    // The answer to the "Tips" questions (the completion question).
    bool TipsAnswer = false;

    void Inform(QWidget*, const QString& text) override { Messages << text; }
    void InformTips(QWidget*, const QString& text) override { Messages << text; }
    bool AskTips(QWidget*, const QString& text) override
    {
        Messages << text;
        if (OnAskTips) {
            OnAskTips(text);
        }
        return TipsAnswer;
    }
    QString RunOpenDialog(QFileDialog& dialog) override
    {
        ++OpenDialogShown;
        return OnOpenDialog ? OnOpenDialog(dialog) : QString();
    }
    QStringList RunOpenDialogForFiles(QFileDialog& dialog) override
    {
        if (OnOpenDialogForFiles) {
            ++OpenDialogShown;
            return OnOpenDialogForFiles(dialog);
        }
        const QString file = RunOpenDialog(dialog);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    SaveChoice RunSaveDialog(QFileDialog& dialog) override
    {
        ++SaveDialogShown;
        return OnSaveDialog ? OnSaveDialog(dialog) : PlatformServices::RunSaveDialog(dialog);
    }
    QString ChooseFolder(QWidget*, const QString& prompt, const QString& startFolder) override
    {
        ++FolderBrowserShown;
        FolderPrompt = prompt;
        FolderStart = startFolder;
        return FolderAnswer;
    }
    bool OpenUrl(const QUrl& url) override
    {
        OpenedUrls << url.toString();
        return DesktopOpens;
    }
    bool ShowInFileManager(const QString& file) override
    {
        ShownInFileManager << file;
        return DesktopOpens;
    }
};

// Presses a settings dialog's OK ("Button1") as the user does: the window takes its choice.
inline void PressOk(QDialog& dialog)
{
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(ok, nullptr);
    ok->click();
}

inline QString Q(const std::filesystem::path& file)
{
    return QString::fromStdString(file.string());
}

class MainWindowTest : public ::testing::Test {
protected:
    testsupport::ScratchFolder scratch;
    ScriptedDesktop* desktop = nullptr; // owned by the window
    std::unique_ptr<TForm1> window;

    QString SettingsFolder() const { return Q(scratch.File("settings")) + QLatin1Char('/'); }

    void SetUp() override { MakeWindow(); }

    // The numbers of the windows open at once are the test's own.
    QString WindowSlotFolder() const { return Q(scratch.File("window slots")); }

    // A new window, shown on `screen` (the first screen when null).
    void MakeWindow(QScreen* screen = nullptr)
    {
        window.reset();
        window = MakeAnotherWindow(screen, &desktop);
    }

    std::unique_ptr<TForm1> MakeAnotherWindow(QScreen* screen = nullptr, ScriptedDesktop** itsDesktop = nullptr)
    {
        auto services = std::make_unique<ScriptedDesktop>();
        if (itsDesktop != nullptr) {
            *itsDesktop = services.get();
        }
        TForm1::Setup setup;
        setup.SettingsFolder = SettingsFolder();
        setup.Services = std::move(services);
        setup.WindowSlotFolder = WindowSlotFolder();
        std::filesystem::create_directories(scratch.File("settings"));
        auto made = std::make_unique<TForm1>(std::move(setup));
        if (screen != nullptr) {
            // A window belongs to the screen it stands on.
            made->setScreen(screen);
            made->move(screen->availableGeometry().topLeft());
        }
        made->show();
        return made;
    }

    template <class T>
    T* Child(const char* name) const
    {
        T* child = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    TGlintButton* Button(const char* name) const { return Child<TGlintButton>(name); }
    QString LabelText(const char* name) const { return Child<QLabel>(name)->text(); }
    QString EditText(const char* name) const { return Child<QLineEdit>(name)->text(); }

    void Click(QWidget* widget) const { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(3, 3)); }

    // Loads through the Load button and the open dialog, which picks the file.
    void LoadThroughDialog(const QString& file)
    {
        desktop->OnOpenDialog = [file](QFileDialog&) { return file; };
        Click(Button("OPEN_BUTTON"));
    }

    void Drop(const QList<QUrl>& urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        // A drop reaches only the widget that accepted the drag's entry, as from a file manager.
        QDragEnterEvent enter(QPoint(450, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(450, 300), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
    }
};

// The main window with the settings dialogs and the overwrite question attached, as the start-up
// attaches them; a test may leave the effect picker out.
class MainWindowWithDialogsTest : public MainWindowTest {
protected:
    std::unique_ptr<frames::TForm_Effects> effects;
    std::unique_ptr<dialogs::TForm_size> size;
    std::unique_ptr<dialogs::TForm_frames> framesDialog;
    std::unique_ptr<dialogs::TForm_Format> format;
    std::unique_ptr<Tsure_Form> sure;

    void AttachSettingsDialogs(bool withEffectPicker = true)
    {
        if (withEffectPicker) {
            effects = std::make_unique<frames::TForm_Effects>(
                [this](PictureEffect effect) { window->ChooseEffect(effect); }, window.get());
        }
        size = std::make_unique<dialogs::TForm_size>(window->SizeButton(), window->State(), window.get());
        framesDialog = std::make_unique<dialogs::TForm_frames>(window->FramesButton(), window->State(), window.get());
        format = std::make_unique<dialogs::TForm_Format>(window->FormatButton(), window->SettingsFolder(), window.get());
        sure = std::make_unique<Tsure_Form>(window.get());
        window->AttachDialogs({.Effects = effects.get(), .Size = size.get(), .Frames = framesDialog.get(),
                               .Format = format.get(), .Confirm = sure.get()});
    }

    void TearDown() override
    {
        window->AttachDialogs({});
        sure.reset();
        format.reset();
        framesDialog.reset();
        size.reset();
        effects.reset();
    }

    // The main window's own controls: the dialogs, children of the window too, reuse some names.
    template <class T = TGlintButton>
    T* Own(const char* name) const
    {
        for (const char* bar : {"Panel4", "Panel5"}) {
            auto* panel = window->findChild<QWidget*>(QString::fromLatin1(bar), Qt::FindDirectChildrenOnly);
            if (panel == nullptr) {
                continue;
            }
            if (T* child = panel->findChild<T*>(QString::fromLatin1(name))) {
                return child;
            }
        }
        ADD_FAILURE() << name;
        return nullptr;
    }
};

} // namespace velmora::windowtest
