// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DialogSnapshot.h"
#include "dialogs/FormatDialog.h"

#include "support/DialogTestWindow.h"
#include "ui/DialogKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace velmora::dialogs {
namespace {

// A dialog of every kind of control the settings dialogs use, in a known state.
struct SampleDialog {
    SampleDialog()
    {
        // Handing back the widget lets a call such as setGeometry or hide follow the naming, but
        // only as a QWidget, so setters of the derived class go through the member.
        auto name = [](QWidget* w, const char* n) { w->setObjectName(QLatin1String(n)); return w; };
        name(edit, "edit")->setGeometry(10, 10, 60, 20);
        edit->setText(QStringLiteral("640"));
        name(box, "box");
        name(first, "first");
        name(second, "second"); // neither radio button is checked
        name(bar, "bar");
        bar->setRange(1, 500);
        bar->setValue(7);
        name(list, "list");
        list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        list->setCurrentIndex(1);
        name(swatch, "swatch");
        swatch->setColor(Qt::white);
        // An explicit hide keeps this child hidden when the dialog itself is shown later.
        name(hidden, "hidden")->hide();
        name(disabled, "disabled")->setEnabled(false);
        unnamed->setText(QStringLiteral("not recorded"));
    }

    // Declared first because the controls below take its address as their parent; as parent it
    // also deletes them, so the raw pointers need no cleanup.
    QDialog dialog;
    QLineEdit* edit = new QLineEdit(&dialog);
    QCheckBox* box = new QCheckBox(QStringLiteral("box"), &dialog);
    QRadioButton* first = new QRadioButton(QStringLiteral("first"), &dialog);
    QRadioButton* second = new QRadioButton(QStringLiteral("second"), &dialog);
    QScrollBar* bar = new QScrollBar(Qt::Horizontal, &dialog);
    QComboBox* list = new QComboBox(&dialog);
    ColorSwatch* swatch = new ColorSwatch(&dialog);
    QLabel* hidden = new QLabel(QStringLiteral("hidden"), &dialog);
    QLabel* disabled = new QLabel(QStringLiteral("disabled"), &dialog);
    QLabel* unnamed = new QLabel(&dialog);
};

// Moves each control away from its starting state, the unnamed label included, so a value that is
// not put back shows up in the checks.
void ChangeEverything(SampleDialog& s)
{
    s.edit->setText(QStringLiteral("abc"));
    s.edit->setGeometry(20, 30, 80, 25);
    s.box->setChecked(true);
    s.second->setChecked(true);
    // The range has to grow before the value is set: under the old maximum of 500, a value of 900
    // would be clamped to 500.
    s.bar->setRange(1, 1000);
    s.bar->setValue(900);
    s.list->setCurrentIndex(-1);
    s.swatch->setColor(Qt::red);
    s.hidden->show();
    s.disabled->setEnabled(true);
    s.unnamed->setText(QStringLiteral("changed"));
}

TEST(DialogSnapshotTest, RestoresEveryRecordedControlUnlessAccepted)
{
    for (const bool accepted : {false, true}) {
        SampleDialog s;
        // A child's isVisible is true only while its parent is visible too, so the checks on the
        // hidden label need the dialog on screen.
        s.dialog.show();
        DialogSnapshot snapshot;
        ASSERT_TRUE(snapshot.TakeOnce(s.dialog));
        const QByteArray first = *snapshot.Stream();
        ChangeEverything(s);
        // The second call still returns true, yet the stream stays that of the untouched controls,
        // so Close goes back to the state before the changes.
        ASSERT_TRUE(snapshot.TakeOnce(s.dialog));
        EXPECT_EQ(*snapshot.Stream(), first) << "one snapshot per showing";

        // Must be set before Close, which goes by it to keep or undo the changes; the snapshot is
        // dropped either way.
        snapshot.Accepted = accepted;
        EXPECT_TRUE(snapshot.Close(s.dialog));
        EXPECT_FALSE(snapshot.SnapshotTaken());
        EXPECT_FALSE(snapshot.Stream().has_value());
        if (accepted) {
            EXPECT_EQ(s.edit->text(), QStringLiteral("abc"));
            EXPECT_EQ(s.bar->value(), 900);
            EXPECT_TRUE(s.hidden->isVisible());
            continue;
        }
        EXPECT_EQ(s.edit->text(), QStringLiteral("640"));
        EXPECT_EQ(s.edit->geometry(), QRect(10, 10, 60, 20));
        EXPECT_FALSE(s.box->isChecked());
        EXPECT_FALSE(s.first->isChecked());
        // Qt ignores unchecking the checked button of an exclusive group, so getting back to no
        // choice takes more than setChecked(false).
        EXPECT_FALSE(s.second->isChecked());
        // Checked apart from the value, since 7 fits both the old range and the changed one.
        EXPECT_EQ(s.bar->maximum(), 500);
        EXPECT_EQ(s.bar->value(), 7);
        EXPECT_EQ(s.list->currentIndex(), 1);
        EXPECT_EQ(s.swatch->color(), QColor(Qt::white));
        EXPECT_FALSE(s.hidden->isVisible());
        EXPECT_FALSE(s.disabled->isEnabled());
        EXPECT_EQ(s.unnamed->text(), QStringLiteral("changed")) << "controls without a name are not recorded";
    }
}

TEST(DialogSnapshotTest, NumberKeyFilterPassesDigitsFullStopAndEditingKeys)
{
    // Control characters such as backspace and 0x16, which Ctrl+V gives, have to pass or editing
    // would stop working.
    for (const char* passes : {"0", "5", "9", ".", "\b", "", "\x16"}) {
        EXPECT_FALSE(ui::NumberKeyFilter::Drops(QLatin1String(passes))) << passes;
    }
    // The comma is dropped, leaving the full stop as the only decimal separator; signs and
    // exponents cannot be typed either.
    for (const char* dropped : {"a", ",", "-", "+", " ", "e"}) {
        EXPECT_TRUE(ui::NumberKeyFilter::Drops(QLatin1String(dropped))) << dropped;
    }
}

} // namespace
} // namespace velmora::dialogs
