// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A stand-in main window for the settings dialogs: a real top-level window to centre on, and the
// real image button whose caption a dialog sets.
#include "controls/GlintButton.h"

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace velmora::testsupport {

class DialogTestWindow {
public:
    explicit DialogTestWindow(const QString& designCaption)
    {
        window->setWindowTitle(QStringLiteral("Velmora"));
        window->setGeometry(120, 90, 903, 669);
        button->setMYText(designCaption);
        window->show();
    }

    QWidget* Window() const { return window.get(); }
    TGlintButton* Button() const { return button; }

    // Shows a modal dialog the way the program does, without a nested event loop, and waits until
    // it is the active window.
    static void Open(QWidget& dialog)
    {
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // Hands the focus to another window and back to the dialog: the dialog is activated again
    // during the same showing.
    static void Reactivate(QWidget& dialog)
    {
        QLabel other(QStringLiteral("other window"));
        other.setWindowModality(Qt::ApplicationModal);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        other.close();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }

    // The dialog's frame is centred on the main window with integer division of the outer sizes.
    void ExpectCentred(const QWidget& dialog) const
    {
        const QRect main = window->frameGeometry();
        const QRect own = dialog.frameGeometry();
        EXPECT_EQ(own.left(), main.left() + main.width() / 2 - own.width() / 2);
        EXPECT_EQ(own.top(), main.top() + main.height() / 2 - own.height() / 2);
    }

private:
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TGlintButton* button = new TGlintButton(window.get());
};

template <typename Control>
Control& Find(const QWidget& dialog, const char* name)
{
    auto* control = dialog.findChild<Control*>(QLatin1String(name));
    if (control == nullptr) {
        ADD_FAILURE() << "no control " << name;
        throw std::runtime_error(name);
    }
    return *control;
}

// Replaces the text of an edit by typing, key by key, as the user does.
inline void TypeInto(QWidget& edit, const QString& text)
{
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClicks(&edit, text);
}

} // namespace velmora::testsupport
