// SPDX-License-Identifier: GPL-3.0-or-later
// The picture controls by the keyboard and to assistive technology: an image button (and a box
// made a keyboard button) takes the focus from Tab, not from a click, shows a ring while it has it,
// is pressed by Space, Enter and Return, and is a push button with a name, a description and a
// press action.

#include "controls/GlintButton.h"
#include "controls/PictureBox.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QImage PlainStrip()
{
    QImage strip(4 * 60, 30, QImage::Format_RGB888);
    strip.fill(QColor(40, 40, 40));
    return strip;
}

class KeyboardAccess : public ::testing::Test {
protected:
    QWidget window;
    TGlintButton* first = new TGlintButton(&window);
    TGlintButton* second = new TGlintButton(&window);
    TImage* box = new TImage(&window);

    void SetUp() override
    {
        for (TGlintButton* button : {first, second}) {
            button->setPicture(PlainStrip());
            button->setMYTextSize(0);
        }
        first->move(0, 0);
        second->move(70, 0);
        box->setPicture(PlainStrip().copy(0, 0, 60, 30));
        box->move(140, 0);
        box->setKeyboardButton(true);
        window.resize(220, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

TEST_F(KeyboardAccess, TabBringsTheFocusAndAClickDoesNot)
{
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_TRUE(box->hasFocus());
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(box->hasFocus());
    // A box that only shows a picture takes no focus.
    box->setKeyboardButton(false);
    EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
}

TEST_F(KeyboardAccess, SpaceEnterAndReturnPressTheFocusedButtonOnce)
{
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    const Case cases[] = {
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter of the number pad", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Ctrl+Return is a shortcut", Qt::Key_Return, Qt::ControlModifier, 0},
        {"a letter", Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy buttonClicks(second, &TGlintButton::clicked);
        second->setFocus(Qt::TabFocusReason);
        QTest::keyClick(second, c.key, c.modifiers);
        EXPECT_EQ(buttonClicks.count(), c.clicks);
        QSignalSpy boxClicks(box, &TImage::clicked);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, c.key, c.modifiers);
        EXPECT_EQ(boxClicks.count(), c.clicks);
    }

    // Held down, the button shows its pressed face and is pressed once, at the release; a held key
    // repeats nothing.
    QSignalSpy clicks(second, &TGlintButton::clicked);
    second->setFocus(Qt::TabFocusReason);
    QTest::keyPress(second, Qt::Key_Space);
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(second, &repeated);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(second->Count(), 255);
    QTest::keyRelease(second, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);

    // A disabled button is not pressed.
    second->setEnabled(false);
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(KeyboardAccess, TheFocusedButtonShowsARing)
{
    second->setFocus(Qt::TabFocusReason);
    const QImage focused = second->grab().toImage();
    first->setFocus(Qt::TabFocusReason);
    const QImage resting = second->grab().toImage();
    // The ring runs along the edge; the middle of the face stays as it is.
    EXPECT_NE(focused.pixelColor(2, 15), resting.pixelColor(2, 15));
    EXPECT_NE(focused.pixelColor(30, 2), resting.pixelColor(30, 2));
    EXPECT_EQ(focused.pixelColor(30, 15), resting.pixelColor(30, 15));
}

TEST_F(KeyboardAccess, AssistiveTechnologySeesNamedPushButtons)
{
    struct Case {
        const char* what;
        QString accessibleName, caption, hint, description;
        QString expectedName, expectedDescription;
    };
    const Case cases[] = {
        {"caption", {}, "JPG", {}, {}, "JPG", {}},
        {"hint", {}, {}, "Play", {}, "Play", {}},
        {"own name, caption as description", "Output Format", "JPG", {}, {}, "Output Format", "JPG"},
        {"own name and description", "Load", {}, "Load a video", "Open a video (Ctrl+O)", "Load",
         "Open a video (Ctrl+O)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first->setAccessibleName(c.accessibleName);
        first->setAccessibleDescription(c.description);
        first->setMYText(c.caption);
        first->setToolTip(c.hint);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(first);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::Button);
        EXPECT_EQ(face->text(QAccessible::Name), c.expectedName);
        EXPECT_EQ(face->text(QAccessible::Description), c.expectedDescription);
        EXPECT_TRUE(face->state().focusable);
    }
    // The press action clicks it.
    QSignalSpy clicks(first, &TGlintButton::clicked);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(first)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count(), 1);

    // A box clicked to choose is a push button, a picture that only shows is a graphic.
    box->setAccessibleName(QStringLiteral("Output folder"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::Button);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), QStringLiteral("Output folder"));
    auto* picture = new TImage(&window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picture)->role(), QAccessible::Graphic);
}

} // namespace
