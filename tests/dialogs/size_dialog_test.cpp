// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/SizeDialog.h"

#include "support/DialogTestWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <memory>

namespace velmora::dialogs {
namespace {

using testsupport::DialogTestWindow;
using testsupport::Find;
using testsupport::TypeInto;

// Exercises the size dialog: original or user-defined size, the proportion rule that links the two
// edits, the arrows, and what OK, Cancel and the close box leave behind. LoadVideo() puts a
// video's size and aspect into the shared VideoState and lets the dialog reset itself from it.
// With the box ticked, typing one side rewrites the other from state.VideoAspect, and ticking it
// anew replaces that aspect with the edits' width / height. On OK the button shows the user's text
// as typed, while Options() gives numbers.
class SizeDialogTest : public ::testing::Test {
protected:
    // What loading a video of that size leaves in the video state, followed by the dialog's resets.
    void LoadVideo(int width, int height)
    {
        state.VideoWidth = width;
        state.VideoHeight = height;
        state.VideoAspect = static_cast<double>(width) / static_cast<double>(height);
        dialog->ApplyLoadedVideo();
    }

    QLineEdit& Width() { return Find<QLineEdit>(*dialog, "pic_width"); }
    QLineEdit& Height() { return Find<QLineEdit>(*dialog, "pic_height"); }
    QCheckBox& Constrain() { return Find<QCheckBox>(*dialog, "CheckBox1"); }
    ui::UpDownArrows& WidthArrows() { return Find<ui::UpDownArrows>(*dialog, "UpDown1"); }

    // "User-defined", then the box off, both edits typed, and the box on again: the proportion
    // becomes width / height.
    void TakeProportionFrom(const QString& width, const QString& height)
    {
        // The edits are disabled under "Original Size", so this choice has to come before the
        // typing.
        Find<QRadioButton>(*dialog, "RadioButton2").click();
        // With the box still ticked, typing the height would rewrite the width just typed. The box
        // is off after this either way, so the last click ticks it.
        if (Constrain().isChecked()) {
            Constrain().click();
        }
        TypeInto(Width(), width);
        TypeInto(Height(), height);
        Constrain().click();
    }

    // The dialog works on this object: the proportion rule reads VideoAspect, and ticking the box
    // overwrites it, which lets tests see the proportion in force.
    VideoState state;
    DialogTestWindow main{QString()};
    std::unique_ptr<TForm_size> dialog = std::make_unique<TForm_size>(main.Button(), state, main.Window());
};

TEST_F(SizeDialogTest, DesignStateBeforeAnyVideo)
{
    DialogTestWindow::Open(*dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Size"));
    EXPECT_EQ(dialog->size(), dialog->Layout()(QSize(352, 201)));
    main.ExpectCentred(*dialog);
    EXPECT_TRUE(Find<QRadioButton>(*dialog, "RadioButton1").isChecked());
    EXPECT_EQ(Width().text(), QStringLiteral("0"));
    EXPECT_EQ(Height().text(), QStringLiteral("0"));
    EXPECT_TRUE(Constrain().isChecked());
    EXPECT_EQ(Constrain().text(), QStringLiteral("Constrain Proportion"));
    EXPECT_TRUE(dialog->ConstrainProportion());
    auto& filter = Find<QComboBox>(*dialog, "ComboBox1");
    EXPECT_EQ(filter.currentText(), QStringLiteral("Sharpen"));
    // Everything that only matters for a size of the user's choice starts disabled, the
    // interpolation list too, just as choosing "Original Size" later leaves it.
    for (const char* name : {"Label1", "Label2", "pic_width", "pic_height", "UpDown1", "UpDown2", "CheckBox1", "ComboBox1"}) {
        EXPECT_FALSE(Find<QWidget>(*dialog, name).isEnabled()) << name;
    }
    Find<QRadioButton>(*dialog, "RadioButton2").click();
    for (const char* name : {"Label1", "Label2", "pic_width", "pic_height", "UpDown1", "UpDown2", "CheckBox1", "ComboBox1"}) {
        EXPECT_TRUE(Find<QWidget>(*dialog, name).isEnabled()) << name;
    }
    EXPECT_EQ(dialog->Options().Filter, imaging::Interpolation::Sharpen);
    dialog->reject();
}

TEST_F(SizeDialogTest, LoadingAVideoResetsSizeChoiceAndProportion)
{
    LoadVideo(800, 600);
    // Gives the second load something to undo: a user-defined size with the proportion 100 / 300.
    TakeProportionFrom(QStringLiteral("100"), QStringLiteral("300"));
    // Row 2 is Sawtooth; the dialog starts on row 1, Sharpen.
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(2);

    LoadVideo(1920, 1080);
    EXPECT_EQ(Width().text(), QStringLiteral("1920"));
    EXPECT_EQ(Height().text(), QStringLiteral("1080"));
    EXPECT_TRUE(Find<QRadioButton>(*dialog, "RadioButton1").isChecked());
    EXPECT_FALSE(Width().isEnabled());
    EXPECT_EQ(Constrain().text(), QStringLiteral("Constrain Proportion  1.78 : 1"));
    EXPECT_DOUBLE_EQ(state.VideoAspect, 1920.0 / 1080.0);
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("1920 x 1080"));
    EXPECT_EQ(dialog->Options().Filter, imaging::Interpolation::Sawtooth) << "the interpolation stays";
}

TEST_F(SizeDialogTest, TypingOneSideKeepsTheVideoProportion)
{
    LoadVideo(1920, 1080);
    Find<QRadioButton>(*dialog, "RadioButton2").click();
    TypeInto(Width(), QStringLiteral("1280"));
    EXPECT_EQ(Height().text(), QStringLiteral("720"));
    TypeInto(Height(), QStringLiteral("480"));
    EXPECT_EQ(Width().text(), QStringLiteral("853")); // 480 x 1.777... = 853.3
    EXPECT_FALSE(dialog->SizeEditGuard());
}

TEST_F(SizeDialogTest, ProportionOfOneAndAHalfRoundsHalvesToEven)
{
    LoadVideo(640, 480);
    TakeProportionFrom(QStringLiteral("3"), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(state.VideoAspect, 1.5);
    EXPECT_EQ(Constrain().text(), QStringLiteral("Constrain Proportion  1.5 : 1"));
    // At this proportion both heights give exact halves: 3 x 1.5 = 4.5 goes down to 4, and 5 x 1.5
    // = 7.5 goes up to 8. Rounding halves up would give 5 for the first.
    TypeInto(Height(), QStringLiteral("3"));
    EXPECT_EQ(Width().text(), QStringLiteral("4")); // 4.5
    TypeInto(Height(), QStringLiteral("5"));
    EXPECT_EQ(Width().text(), QStringLiteral("8")); // 7.5
    TypeInto(Width(), QStringLiteral("9"));
    EXPECT_EQ(Height().text(), QStringLiteral("6"));
}

TEST_F(SizeDialogTest, ProportionCaptionPattern)
{
    struct Case {
        double proportion;
        const char* text;
    };
    // The text has two decimals at most and no trailing zeros, so 1.999 reads 2. Below 1 the zero
    // before the point goes too, as in .75, but a proportion of 0 still shows its digit.
    for (const Case c : {Case{1920.0 / 1080.0, "1.78"}, Case{800.0 / 600.0, "1.33"}, Case{1000.0 / 500.0, "2"},
                         Case{600.0 / 800.0, ".75"}, Case{1.5, "1.5"}, Case{0.0, "0"}, Case{1.999, "2"}}) {
        EXPECT_EQ(TForm_size::ProportionText(c.proportion), QLatin1String(c.text)) << c.proportion;
    }
}

TEST_F(SizeDialogTest, UncheckedBoxLeavesTheEditsAloneAndZeroWidthGivesProportionZero)
{
    LoadVideo(1920, 1080);
    Find<QRadioButton>(*dialog, "RadioButton2").click();
    Constrain().click();
    EXPECT_FALSE(dialog->ConstrainProportion());
    EXPECT_EQ(Constrain().text(), QStringLiteral("Constrain Proportion"));
    TypeInto(Width(), QStringLiteral("123"));
    EXPECT_EQ(Height().text(), QStringLiteral("1080"));

    // A height of 0 keeps the earlier proportion and caption.
    TypeInto(Height(), QStringLiteral("0"));
    // Ticking the box would divide 123 by 0 here, so no new proportion is taken.
    Constrain().click();
    EXPECT_DOUBLE_EQ(state.VideoAspect, 1920.0 / 1080.0);
    EXPECT_EQ(Constrain().text(), QStringLiteral("Constrain Proportion"));

    Constrain().click();
    TypeInto(Width(), QStringLiteral("0"));
    TypeInto(Height(), QStringLiteral("50"));
    Constrain().click();
    EXPECT_EQ(state.VideoAspect, 0.0);
    // A height would need 77 / 0, so that edit is left at 50. The other direction is a product, 60
    // x 0, and does write a 0.
    TypeInto(Width(), QStringLiteral("77"));
    EXPECT_EQ(Height().text(), QStringLiteral("50"));
    TypeInto(Height(), QStringLiteral("60"));
    EXPECT_EQ(Width().text(), QStringLiteral("0"));
}

TEST_F(SizeDialogTest, KeyFilterAndArrows)
{
    LoadVideo(1920, 1080);
    Find<QRadioButton>(*dialog, "RadioButton2").click();
    Constrain().click(); // the arrows alone, without the proportion rule

    // Digits and the full stop pass the filter, so text that is no whole number can still be typed
    // and has to be handled later. Backspace gets through as well.
    TypeInto(Width(), QStringLiteral("12a,-3.x4 "));
    EXPECT_EQ(Width().text(), QStringLiteral("123.4"));
    QTest::keyClick(&Width(), Qt::Key_Backspace);
    EXPECT_EQ(Width().text(), QStringLiteral("123."));

    struct Case {
        const char* before;
        bool up;
        const char* after;
    };
    // A step down never ends below 1, and even 0 goes to 1. Text that is no whole number steps as
    // if from 0, so 1.5 up gives 0 + 1 = 1 and not 2.5.
    for (const Case c : {Case{"1", false, "1"}, Case{"0", false, "1"}, Case{"", false, "1"}, Case{"", true, "1"},
                         Case{"5", true, "6"}, Case{"5", false, "4"}, Case{"1.5", true, "1"}}) {
        Width().setText(QLatin1String(c.before));
        WidthArrows().Click(c.up);
        EXPECT_EQ(Width().text(), QLatin1String(c.after)) << c.before << (c.up ? " up" : " down");
    }

    // The arrow writes the text like typing does, so the proportion rule follows it.
    Constrain().click();
    TypeInto(Height(), QStringLiteral("100"));
    Find<ui::UpDownArrows>(*dialog, "UpDown2").Click(true);
    EXPECT_EQ(Height().text(), QStringLiteral("101"));
    EXPECT_EQ(Width().text(), QString::number(qRound(101 * state.VideoAspect)));
    // Text that is not a whole number counts as 0 in the rule and as 1 for the readers.
    TypeInto(Width(), QStringLiteral("12.5"));
    // From the full stop on, the width counts as 0, and 0 divided by the proportion is 0.
    EXPECT_EQ(Height().text(), QStringLiteral("0"));
}

TEST_F(SizeDialogTest, OkPutsTheChosenSizeOnTheButton)
{
    LoadVideo(1920, 1080);
    DialogTestWindow::Open(*dialog);
    Find<QRadioButton>(*dialog, "RadioButton2").click();
    // 640 x 480 does not have the video's 16:9 shape, so the box has to be off for both numbers to
    // stay as typed.
    Constrain().click();
    TypeInto(Width(), QStringLiteral("640"));
    TypeInto(Height(), QStringLiteral("480"));
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("640 x 480"));
    EXPECT_FALSE(dialog->Options().OriginalSize);
    EXPECT_EQ(dialog->Options().Width, 640);
    EXPECT_EQ(dialog->Options().Height, 480);

    // "Original Size" shows the video's size; the edits keep the user's values.
    DialogTestWindow::Open(*dialog);
    Find<QRadioButton>(*dialog, "RadioButton1").click();
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("1920 x 1080"));
    // The edits still hold 640 x 480, so this flag is what tells which size applies.
    EXPECT_TRUE(dialog->Options().OriginalSize);
    EXPECT_EQ(Width().text(), QStringLiteral("640"));
    EXPECT_EQ(Height().text(), QStringLiteral("480"));
}

TEST(SizeValueOfTextTest, TextsThatAreNoWholeNumberCountAsOne)
{
    struct Case {
        const char* Text;
        int Value;
    };
    // Leading zeros are accepted, and 0 is a whole number and stays 0. A leading space, a decimal
    // point or a number too large for an int gives 1.
    for (const Case& c : {Case{"640", 640}, Case{"007", 7}, Case{"0", 0}, Case{"", 1}, Case{"12.5", 1},
                          Case{".", 1}, Case{"99999999999999", 1}, Case{" 64", 1}}) {
        EXPECT_EQ(SizeValueOfText(c.Text), c.Value) << '"' << c.Text << '"';
    }
}

TEST_F(SizeDialogTest, OkWithOddTextKeepsItOnTheButtonAndGivesTheReadersOne)
{
    LoadVideo(1920, 1080);
    DialogTestWindow::Open(*dialog);
    Find<QRadioButton>(*dialog, "RadioButton2").click();
    Constrain().click();
    TypeInto(Width(), QStringLiteral("12.5"));
    TypeInto(Height(), QStringLiteral("0480"));
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
    // The button repeats the text, leading zero included, while Options() turns it into 1 and 480.
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("12.5 x 0480"));
    EXPECT_EQ(dialog->Options().Width, 1);
    EXPECT_EQ(dialog->Options().Height, 480);
    // The GIF encoder is given the size as typed, which it refuses.
    EXPECT_EQ(dialog->Options().TypedSize, "12.5x0480");
    TypeInto(Width(), QStringLiteral("640"));
    EXPECT_EQ(dialog->Options().TypedSize, "");
}

TEST_F(SizeDialogTest, CancelAndCloseBoxRestoreEveryControlWithTheRulesHeldOff)
{
    LoadVideo(1920, 1080);
    for (const bool closeBox : {false, true}) {
        DialogTestWindow::Open(*dialog);
        Find<QRadioButton>(*dialog, "RadioButton2").click();
        // The box goes off first so that typing 50 does not pull the width along; ticking it again
        // takes 300 / 50 = 6.
        Constrain().click();
        TypeInto(Width(), QStringLiteral("300"));
        TypeInto(Height(), QStringLiteral("50"));
        Constrain().click(); // the proportion becomes 6
        // Stops the test if the proportion did not change, since the checks after the restore
        // would then show nothing.
        ASSERT_EQ(Constrain().text(), QStringLiteral("Constrain Proportion  6 : 1"));
        Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(0);
        // Activation in the middle of editing must leave the values held at opening alone, or 300
        // x 50 would come back.
        DialogTestWindow::Reactivate(*dialog);

        if (closeBox) {
            dialog->close();
        } else {
            QTest::mouseClick(&Find<QPushButton>(*dialog, "Button2"), Qt::LeftButton);
        }
        // Had the proportion rule run while restoring, the edits would no longer read 1920 x 1080.
        EXPECT_EQ(Width().text(), QStringLiteral("1920"));
        EXPECT_EQ(Height().text(), QStringLiteral("1080"));
        EXPECT_TRUE(Find<QRadioButton>(*dialog, "RadioButton1").isChecked());
        EXPECT_FALSE(Width().isEnabled());
        EXPECT_EQ(Constrain().text(), QStringLiteral("Constrain Proportion  1.78 : 1"));
        EXPECT_TRUE(Constrain().isChecked());
        EXPECT_EQ(Find<QComboBox>(*dialog, "ComboBox1").currentIndex(), 1);
        EXPECT_TRUE(dialog->ConstrainProportion());
        // The proportion of 6 went into the shared state, so the restore has to reach beyond the
        // dialog's own controls.
        EXPECT_DOUBLE_EQ(state.VideoAspect, 1920.0 / 1080.0);
        EXPECT_FALSE(dialog->SizeEditGuard());
        EXPECT_EQ(main.Button()->MYText(), QStringLiteral("1920 x 1080"));
    }
}

} // namespace
} // namespace velmora::dialogs
