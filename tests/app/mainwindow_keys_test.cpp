// SPDX-License-Identifier: GPL-3.0-or-later
// The main window by the keyboard alone: Tab walks its controls in their order, Space and Enter
// press the focused one, and the shortcuts do what their buttons do, but not while a dialog has
// the keyboard.

#include "app/Links.h"
#include "frames/PictureEffect.h"
#include "mainwindow_fixture.h"

#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;

class MainWindowKeysTest : public MainWindowWithDialogsTest {
protected:
    fs::path clip = scratch.File("clip.mp4");
    fs::path out = scratch.File("out");

    void SetUp() override
    {
        MainWindowTest::SetUp();
        AttachSettingsDialogs();
        testsupport::WriteClip(clip, testsupport::ClipRecipe{.FrameCount = 100}); // 4 s at 25 fps
        fs::create_directory(out);
        LoadThroughDialog(Q(clip));
        desktop->OnOpenDialog = {};
        window->SetOutputFolder(Q(out));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Where the keys go: the focused control of the dialog that has the keyboard, else of the
    // window (the offscreen desktop does not always hand the keyboard back after a dialog).
    QWidget* KeyTarget() const
    {
        QWidget* top = QApplication::activeModalWidget() != nullptr ? QApplication::activeModalWidget() : window.get();
        return top->focusWidget() != nullptr ? top->focusWidget() : top;
    }

    QWidget* Focused() const { return window->focusWidget(); }
    QString FocusedName() const { return Focused() != nullptr ? Focused()->objectName() : QStringLiteral("(none)"); }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = KeyTarget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, key, modifiers);
    }

    // Focuses a control of the window as Tab does, from the preview.
    void TabTo(QWidget* control)
    {
        Child<QWidget>("Display")->setFocus();
        for (int i = 0; i < 40 && Focused() != control; ++i) {
            Key(Qt::Key_Tab);
        }
        ASSERT_EQ(Focused(), control) << control->objectName().toStdString();
    }

    void PickerKey(Qt::Key key) const
    {
        QTest::keyClick(effects->focusWidget() != nullptr ? effects->focusWidget() : effects.get(), key);
    }

    std::vector<QString> TabWalk(int steps)
    {
        std::vector<QString> walk;
        for (int i = 0; i < steps; ++i) {
            Key(Qt::Key_Tab);
            walk.push_back(FocusedName());
        }
        return walk;
    }
};

TEST_F(MainWindowKeysTest, TabReachesEveryControlInItsOrder)
{
    // A loaded video has the keyboard on its preview, where Space plays.
    EXPECT_EQ(Focused(), Child<QWidget>("Display"));
    const std::vector<QString> expected = {
        "STOP_BUTTON",  "PREV_BUTTON",  "PLAY_BUTTON",  "NEXT_BUTTON",  "CAP_BUTTON",   "GlintButton8",
        "GlintButton2", "GlintButton5", "GlintButton7", "GlintButton6", "RUN_BUTTON",   "Image11",
        "GlintButton1", "Image1",       "OPEN_BUTTON",  "GlintButton4", "GlintButton3", "STOP_BUTTON"};
    EXPECT_EQ(TabWalk(static_cast<int>(expected.size())), expected);

    // Every button the window shows is on the walk; Shift+Tab goes back the same way.
    for (TGlintButton* button : window->findChildren<TGlintButton*>()) {
        if (button->window() == window.get() && button->isVisible() && button->isEnabled()) {
            EXPECT_NE(std::find(expected.begin(), expected.end(), button->objectName()), expected.end())
                << button->objectName().toStdString();
        }
    }
    Key(Qt::Key_Backtab);
    EXPECT_EQ(FocusedName(), QStringLiteral("GlintButton3"));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(FocusedName(), QStringLiteral("GlintButton4"));
}

TEST_F(MainWindowKeysTest, SpaceAndEnterPressTheFocusedControl)
{
    struct Case {
        const char* control;
        Qt::Key key;
        std::function<int()> count; // what its click does, counted
    };
    const Case cases[] = {
        {"OPEN_BUTTON", Qt::Key_Space, [&] { return desktop->OpenDialogShown; }},
        {"Image1", Qt::Key_Return, [&] { return desktop->OpenDialogShown; }},
        {"GlintButton4", Qt::Key_Space, [&] { return static_cast<int>(desktop->OpenedUrls.size()); }},
        {"GlintButton1", Qt::Key_Enter, [&] { return desktop->FolderBrowserShown; }},
        {"Image11", Qt::Key_Space, [&] { return desktop->FolderBrowserShown; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        TabTo(Own<QWidget>(c.control));
        const int before = c.count();
        Key(c.key);
        EXPECT_EQ(c.count(), before + 1);
        // The press leaves the focus where it was.
        EXPECT_EQ(Focused(), Own<QWidget>(c.control));
    }

    // The menu opens under its button.
    TabTo(Own("GlintButton3"));
    Key(Qt::Key_Space);
    EXPECT_TRUE(window->Menu()->isVisible());
    window->Menu()->close();

    // The effect picker, opened by Space and answered by keys: the effect in use has the focus,
    // Right moves to Black/White, Enter chooses it.
    TabTo(Own("GlintButton5"));
    QString focusedInPicker;
    QTimer::singleShot(0, effects.get(), [&] {
        focusedInPicker = effects->focusWidget() != nullptr ? effects->focusWidget()->objectName() : QString();
        PickerKey(Qt::Key_Right);
        PickerKey(Qt::Key_Return);
    });
    Key(Qt::Key_Space);
    EXPECT_EQ(focusedInPicker, QStringLiteral("GlintButton1")); // "None", the effect in use
    EXPECT_EQ(window->Choices().Effect, PictureEffect::BlackWhite);
    EXPECT_FALSE(effects->isVisible());

    // Esc closes the picker without a change; Down moves a row.
    QTimer::singleShot(0, effects.get(), [&] {
        focusedInPicker = effects->focusWidget() != nullptr ? effects->focusWidget()->objectName() : QString();
        PickerKey(Qt::Key_Down);
        PickerKey(Qt::Key_Escape);
    });
    Key(Qt::Key_Return);
    EXPECT_EQ(focusedInPicker, QStringLiteral("GlintButton2")); // Black/White, chosen before
    EXPECT_EQ(window->Choices().Effect, PictureEffect::BlackWhite);

    // Space on a focused player button presses it: Play plays, and the focus goes over to Pause,
    // where Space pauses.
    TabTo(Own("PLAY_BUTTON"));
    bool pauseFocused = false;
    QTimer pause;
    pause.setInterval(20);
    QObject::connect(&pause, &QTimer::timeout, [&] {
        if (Own("PAUSE_BUTTON")->isVisible()) {
            pauseFocused = Focused() == Own("PAUSE_BUTTON");
            Key(Qt::Key_Space);
        }
    });
    pause.start();
    Key(Qt::Key_Space);
    pause.stop();
    EXPECT_TRUE(pauseFocused);
    EXPECT_TRUE(Own("PLAY_BUTTON")->isVisible());
    EXPECT_EQ(Focused(), Own("PLAY_BUTTON"));
}

TEST_F(MainWindowKeysTest, ShortcutsPressTheirButtons)
{
    Key(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(desktop->OpenDialogShown, 2); // the load's, then the shortcut's

    Key(Qt::Key_F1);
    ASSERT_EQ(desktop->OpenedUrls.size(), 1);
    EXPECT_EQ(desktop->OpenedUrls.front(), links::HelpUrl().toString());

    desktop->OnSaveDialog = [](QFileDialog&) { return PlatformServices::SaveChoice{}; };
    Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(desktop->SaveDialogShown, 1);

    // Space on the preview plays and pauses.
    Child<QWidget>("Display")->setFocus();
    bool played = false;
    QTimer pause;
    pause.setInterval(20);
    QObject::connect(&pause, &QTimer::timeout, [&] {
        if (Own("PAUSE_BUTTON")->isVisible()) {
            played = true;
            Key(Qt::Key_Space);
        }
    });
    pause.start();
    Key(Qt::Key_Space);
    pause.stop();
    EXPECT_TRUE(played);
    EXPECT_TRUE(Own("PLAY_BUTTON")->isVisible());

    // Ctrl+Enter starts the run, Esc cancels it as the Cancel button does.
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(enter == Qt::Key_Return ? "Ctrl+Return" : "Ctrl+Enter");
        fs::remove_all(out / "OutputPics");
        int running = 0;
        QTimer cancel;
        cancel.setInterval(0);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (Own("cancel_run")->isVisible() && ++running == 2) {
                Key(Qt::Key_Escape);
            }
        });
        cancel.start();
        Key(enter, Qt::ControlModifier);
        cancel.stop();
        EXPECT_GE(running, 2);
        EXPECT_TRUE(Own("RUN_BUTTON")->isVisible());
        std::size_t pictures = 0;
        for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
            pictures += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_LT(pictures, 4u); // one a second of four seconds, cut short
    }
}

TEST_F(MainWindowKeysTest, ShortcutsWaitWhileADialogHasTheKeyboard)
{
    const int opened = desktop->OpenDialogShown;
    bool dialogHadTheKeys = false;
    QTimer::singleShot(0, format.get(), [&] {
        dialogHadTheKeys = QApplication::activeModalWidget() == format.get();
        for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
                 {Qt::Key_O, Qt::ControlModifier},
                 {Qt::Key_F1, Qt::NoModifier},
                 {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
                 {Qt::Key_Return, Qt::ControlModifier}}) {
            Key(key, modifiers);
        }
        format->reject();
    });
    Click(Own("GlintButton6"));
    EXPECT_TRUE(dialogHadTheKeys);
    EXPECT_EQ(desktop->OpenDialogShown, opened);
    EXPECT_TRUE(desktop->OpenedUrls.isEmpty());
    EXPECT_EQ(desktop->SaveDialogShown, 0);
    EXPECT_FALSE(fs::exists(out / "OutputPics"));
}

} // namespace
} // namespace velmora::windowtest
