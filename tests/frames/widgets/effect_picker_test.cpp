// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/widgets/EffectPicker.h"

#include "support/DialogTestWindow.h"
#include "controls/GlintButton.h"
#include "frames/PictureEffect.h"
#include "imaging/Picture.h"

#include <QFrame>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace velmora::frames {
namespace {

using testsupport::DialogTestWindow;

// Tests the dialog that offers one button per picture effect: its layout, the pictures on its
// buttons, and what a click or a plain close does. A button's tag is the number of its
// PictureEffect, and that number drives everything here: the position in this list, the place in
// the grid, the expected sample and the value handed to the callback. The expected samples are
// made by running the dialog's own sample scene through ApplyPictureEffect, so the buttons are
// compared with the real effects and not with stored images. The names skip GlintButton4, so from
// tag 3 on the number in the name is tag + 2.
const char* const ButtonNames[] = {"GlintButton1", "GlintButton2", "GlintButton3", "GlintButton5",
                                   "GlintButton6", "GlintButton7", "GlintButton8", "GlintButton9",
                                   "GlintButton10", "GlintButton11", "GlintButton12", "GlintButton13"};

QString CaptionOf(int tag)
{
    // Only the pointer is passed on, so this relies on the caption being null-terminated.
    return QString::fromLatin1(EffectCaption(static_cast<PictureEffect>(tag)).data());
}

TEST(EffectPicker, TwelveButtonsAtTheirPlacesWithTheirTags)
{
    DialogTestWindow main(QStringLiteral("None"));
    TForm_Effects picker([](PictureEffect) {}, main.Window());
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Effects"));
    EXPECT_EQ(picker.size(), QSize(443, 366));
    EXPECT_TRUE(picker.isModal());
    EXPECT_EQ(testsupport::Find<QFrame>(picker, "Bevel1").geometry(), QRect(8, 8, 427, 348));
    EXPECT_EQ(picker.findChild<TGlintButton*>(QStringLiteral("GlintButton4")), nullptr);
    for (int tag = 0; tag < PictureEffectCount; ++tag) {
        auto& button = testsupport::Find<TGlintButton>(picker, ButtonNames[tag]);
        EXPECT_EQ(button.property("Tag").toInt(), tag) << ButtonNames[tag];
        // Compares addresses: the lookup by name and the lookup by tag must reach the same button
        // object.
        EXPECT_EQ(&button, picker.ButtonWithTag(tag));
        // Two columns, even tags left and odd tags right, with rows 56 pixels apart. Tag 5 sits at
        // x = 228, y = 20 + 2 * 56 = 132.
        const QPoint place(tag % 2 == 0 ? 20 : 228, 20 + (tag / 2) * 56);
        EXPECT_EQ(button.geometry(), QRect(place, QSize(192, 40))) << ButtonNames[tag];
        // Four faces of 192 x 40 side by side in one strip.
        EXPECT_EQ(button.Picture().size(), QSize(768, 40));
        EXPECT_TRUE(button.MYText().isEmpty());
    }
}

// The sample on a face, cut from the button's strip.
QImage SampleOnFace(const TGlintButton& button, int face)
{
    // Faces lie 192 pixels apart in the strip, and on the pressed face (2) the sample sits one
    // pixel lower. Without that shift the cut would be a row off and the comparison would fail.
    const QRect area = TForm_Effects::SampleArea().translated(face * 192, face == 2 ? 1 : 0);
    // Brought to the same format as the expected image, since QImage's comparison also takes the
    // format into account.
    return button.Picture().copy(area).convertToFormat(QImage::Format_RGB32);
}

// The sample scene through the core's effect, as the preview would show it.
QImage SceneWithEffect(PictureEffect effect)
{
    const QImage scene = TForm_Effects::SampleScene().convertToFormat(QImage::Format_RGB32);
    imaging::Picture picture(scene.width(), scene.height(), imaging::PixelLayout::Bgrx32);
    for (int y = 0; y < scene.height(); ++y) {
        for (int x = 0; x < scene.width(); ++x) {
            const QRgb colour = scene.pixel(x, y);
            std::uint8_t* pixel = picture.Pixel(x, y);
            // Bytes are stored blue, green, red. The fourth byte of Bgrx32 is left alone and is
            // not read back either, so it can't affect the comparison.
            pixel[0] = static_cast<std::uint8_t>(qBlue(colour));
            pixel[1] = static_cast<std::uint8_t>(qGreen(colour));
            pixel[2] = static_cast<std::uint8_t>(qRed(colour));
        }
    }
    ApplyPictureEffect(effect, picture);
    QImage result(scene.size(), QImage::Format_RGB32);
    for (int y = 0; y < scene.height(); ++y) {
        for (int x = 0; x < scene.width(); ++x) {
            const std::uint8_t* pixel = picture.Pixel(x, y);
            result.setPixel(x, y, qRgb(pixel[2], pixel[1], pixel[0]));
        }
    }
    return result;
}

TEST(EffectPicker, EachButtonShowsTheSampleWithItsOwnEffectOnFourFaces)
{
    DialogTestWindow main(QStringLiteral("None"));
    TForm_Effects picker([](PictureEffect) {}, main.Window());
    const QImage scene = TForm_Effects::SampleScene().convertToFormat(QImage::Format_RGB32);
    for (int tag = 0; tag < PictureEffectCount; ++tag) {
        const auto effect = static_cast<PictureEffect>(tag);
        const TGlintButton& button = *picker.ButtonWithTag(tag);
        // The disabled face (3) is left out here; it is only required to differ from the normal
        // face further down.
        for (int face : {0, 1, 2}) {
            const QImage shown = SampleOnFace(button, face);
            // Noise can't be compared with SceneWithEffect, which would draw other offsets than
            // the button did.
            if (effect == PictureEffect::Noise) {
                // Drawn afresh: within the noise's reach of the plain sample, and not equal to it.
                EXPECT_NE(shown, scene);
                for (int y = 0; y < scene.height(); ++y) {
                    for (int x = 0; x < scene.width(); ++x) {
                        // Offsets run from -25 to 24, and clamping at 0 or 255 can only bring a
                        // level closer to the original, so 25 holds for every pixel.
                        ASSERT_LE(std::abs(qGreen(shown.pixel(x, y)) - qGreen(scene.pixel(x, y))), 25);
                    }
                }
            } else {
                EXPECT_EQ(shown, SceneWithEffect(effect)) << CaptionOf(tag).toStdString() << " face " << face;
            }
        }
        // The four faces differ: hover, pressed and disabled each look unlike the normal face.
        const QImage strip = button.Picture();
        const QImage normal = strip.copy(0, 0, 192, 40);
        for (int face : {1, 2, 3}) {
            EXPECT_NE(strip.copy(face * 192, 0, 192, 40), normal) << CaptionOf(tag).toStdString() << " face " << face;
        }
    }
}

class EffectPickerClick : public ::testing::TestWithParam<int> {};

TEST_P(EffectPickerClick, HandsTheEffectOverOnceThenCloses)
{
    const int tag = GetParam();
    DialogTestWindow main(QStringLiteral("None"));
    std::vector<PictureEffect> chosen;
    TForm_Effects picker([&](PictureEffect effect) { chosen.push_back(effect); }, main.Window());
    DialogTestWindow::Open(picker);
    // Checked before the click, because the click closes the dialog.
    main.ExpectCentred(picker);

    QTest::mouseClick(picker.ButtonWithTag(tag), Qt::LeftButton);

    // Comparing the whole list checks the count as well as the value: a second call of the
    // callback would fail just like a wrong effect.
    EXPECT_EQ(chosen, std::vector<PictureEffect>{static_cast<PictureEffect>(tag)});
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
}

// Range leaves out its end, so the tags run from 0 to PictureEffectCount - 1.
INSTANTIATE_TEST_SUITE_P(EveryTag, EffectPickerClick, ::testing::Range(0, PictureEffectCount));

TEST(EffectPicker, PickingAgainHandsItOverAgainAndClosingHandsNothing)
{
    DialogTestWindow main(QStringLiteral("None"));
    int handed = 0;
    // A wrong effect adds 100, so it can't be mistaken for a correct call when the total is
    // compared with 1 or 2.
    TForm_Effects picker([&](PictureEffect effect) { handed += effect == PictureEffect::Invert ? 1 : 100; },
                         main.Window());

    // The same dialog object is opened again, so this also shows that a pick leaves it usable and
    // that its callback is kept.
    for (int time = 1; time <= 2; ++time) {
        DialogTestWindow::Open(picker);
        QTest::mouseClick(picker.ButtonWithTag(static_cast<int>(PictureEffect::Invert)), Qt::LeftButton);
        EXPECT_EQ(handed, time);
    }

    // Closed by its title bar: nothing changes.
    DialogTestWindow::Open(picker);
    picker.close();
    EXPECT_FALSE(picker.isVisible());
    // The previous round ended as Accepted, so this shows that closing sets the result anew rather
    // than leaving the old one.
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_EQ(handed, 2);
}

} // namespace
} // namespace velmora::frames
