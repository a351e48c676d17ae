// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/GlintButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The button takes a quarter of the strip's width as its own, so these sizes make a 160 x 20 strip
// and a 40 x 20 control. The mouse points below depend on them: (5, 5) is inside, x = kFaceWidth +
// 10 = 50 is outside.
constexpr int kFaceWidth = 40;
constexpr int kFaceHeight = 20;

// A strip of four faces. Face 0 and face 1 carry noise so that every blend step shows; faces 2
// and 3 are plain colours.
QImage NoisyStrip(quint32 seed)
{
    // A sized QImage starts with undefined pixels. The noise covers columns 0 to 79 and the two
    // fills cover 80 to 159, so nothing undefined reaches a comparison.
    QImage strip(kFaceWidth * 4, kFaceHeight, QImage::Format_RGB888);
    // A fixed seed gives the same noise on every run, so a failing step can be reproduced.
    QRandomGenerator random(seed);
    for (int y = 0; y < kFaceHeight; ++y) {
        uchar* row = strip.scanLine(y);
        // Two faces of 40 pixels with three bytes each: bytes 0 to 239 of the row.
        for (int x = 0; x < kFaceWidth * 2 * 3; ++x) {
            row[x] = static_cast<uchar>(random.bounded(256));
        }
    }
    QPainter painter(&strip);
    painter.fillRect(kFaceWidth * 2, 0, kFaceWidth, kFaceHeight, QColor(10, 200, 30));
    painter.fillRect(kFaceWidth * 3, 0, kFaceWidth, kFaceHeight, QColor(90, 90, 90));
    return strip;
}

QImage FaceOf(const QImage& strip, int k)
{
    // QImage equality also compares the pixel format, so both sides of a comparison are brought to
    // RGB888.
    return strip.copy(k * kFaceWidth, 0, kFaceWidth, kFaceHeight).convertToFormat(QImage::Format_RGB888);
}

// The blend by its defining formula, independent of the table: n + floor(a (h - n) / 256).
QImage ExpectedBlend(const QImage& normal, const QImage& hover, int step)
{
    // The copy shares its pixels until scanLine() detaches it, so the caller's normal face stays
    // unchanged. Each byte of `out` still holds the normal value when the formula reads it.
    QImage out = normal;
    for (int y = 0; y < out.height(); ++y) {
        uchar* o = out.scanLine(y);
        const uchar* h = hover.constScanLine(y);
        for (int i = 0; i < out.width() * 3; ++i) {
            // Floor matters where hover is darker than normal, because integer division would
            // round towards zero. With step 10, normal 100 and hover 90 the product is -100 / 256
            // = -0.39, which floors to -1 and gives 99, not 100.
            o[i] = static_cast<uchar>(o[i] + static_cast<int>(std::floor(step * (h[i] - o[i]) / 256.0)));
        }
    }
    return out;
}

QImage Shown(const TGlintButton& button)
{
    return button.ShownFace().convertToFormat(QImage::Format_RGB888);
}

// sendEvent() delivers before it returns, so the new state can be checked on the next line, and
// the real cursor position plays no part.
void Enter(TGlintButton& button)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &event);
}

void Leave(TGlintButton& button)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&button, &event);
}

// Which blend step a shown picture is; -1 when it is none of them.
int StepOf(const QImage& shown, const QImage& normal, const QImage& hover)
{
    for (int step = 0; step <= 255; ++step) {
        if (shown == ExpectedBlend(normal, hover, step)) {
            return step;
        }
    }
    return -1;
}

// `parent` must be declared before `button`, which is constructed with its address. The parent
// owns the button and deletes it, so the fixture has no cleanup of its own.
struct GlintButtonFaces : ::testing::Test {
    QWidget parent;
    TGlintButton* button = new TGlintButton(&parent);
    QImage strip = NoisyStrip(7);
    GlintButtonFaces()
    {
        button->setPicture(strip);
        parent.resize(200, 100);
        parent.show();
    }
};

} // namespace

TEST(GlintButtonTest, StripWidthSetsTheControlSizeDroppingTheRemainder)
{
    struct Case { int stripWidth; int stripHeight; QSize expected; };
    // 643 / 4 leaves a remainder of 3, which is dropped to give 160. The strip's height is used
    // whole.
    for (const Case& c : {Case{640, 60, {160, 60}}, Case{643, 60, {160, 60}}, Case{380, 33, {95, 33}}}) {
        TGlintButton button;
        button.setPicture(QImage(c.stripWidth, c.stripHeight, QImage::Format_RGB888));
        EXPECT_EQ(button.size(), c.expected) << c.stripWidth;
        EXPECT_TRUE(button.Ani());
    }
    TGlintButton empty;
    empty.setPicture(QImage());
    EXPECT_EQ(empty.size(), QSize(105, 105));
    EXPECT_FALSE(empty.Ani());
}

TEST(GlintButtonTest, BlendChannelIsNormalPlusFlooredProduct)
{
    QRandomGenerator random(3);
    for (int step = 0; step <= 255; ++step) {
        for (int hover = 0; hover <= 255; ++hover) {
            // The ends and the middle of the byte range are tried against every step and hover
            // value, plus one seeded random value for each pair.
            const int normals[] = {0, 1, 127, 128, 254, 255, static_cast<int>(random.bounded(256))};
            for (int normal : normals) {
                const int expected = normal + static_cast<int>(std::floor(step * (hover - normal) / 256.0));
                const int got = TGlintButton::BlendChannel(step, static_cast<std::uint8_t>(normal),
                                                           static_cast<std::uint8_t>(hover));
                ASSERT_EQ(got, expected) << "step " << step << " normal " << normal << " hover " << hover;
                // Since step / 256 stays below 1, the blend cannot pass either end, so the result
                // always fits in a byte.
                ASSERT_GE(got, std::min(normal, hover));
                ASSERT_LE(got, std::max(normal, hover));
            }
        }
    }
}

TEST_F(GlintButtonFaces, FaceFollowsTheState)
{
    EXPECT_EQ(Shown(*button), FaceOf(strip, 0));

    QSignalSpy clicks(button, &TGlintButton::clicked);
    // No enter event came first: a press jumps straight to face 2 and sets the count to 255,
    // without any tick.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(*button), FaceOf(strip, 2));
    EXPECT_EQ(button->Count(), 255);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Shown(*button), FaceOf(strip, 1));
    EXPECT_EQ(clicks.count(), 1);

    // Released outside: the hover face, but no click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(kFaceWidth + 10, 5));
    EXPECT_EQ(Shown(*button), FaceOf(strip, 1));
    EXPECT_EQ(clicks.count(), 1);

    // Moving away after the release fades down from the hover face.
    Leave(*button);
    EXPECT_TRUE(button->Leaving());
    button->AnimationTick();
    // The first tick of the leave draws step 255 itself, before any decrease, and that blend can
    // be one below the hover face in a channel.
    EXPECT_EQ(Shown(*button), ExpectedBlend(FaceOf(strip, 0), FaceOf(strip, 1), 255));

    // Disabling in the middle of a fade must stop it and show face 3 at once.
    button->setEnabled(false);
    EXPECT_FALSE(button->Animating());
    EXPECT_EQ(Shown(*button), FaceOf(strip, 3));
    Enter(*button);
    EXPECT_FALSE(button->Animating());
    EXPECT_EQ(Shown(*button), FaceOf(strip, 3));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(Shown(*button), FaceOf(strip, 3));

    button->setEnabled(true);
    // The enter event received while disabled is not remembered, so enabling brings back the
    // normal face.
    EXPECT_EQ(Shown(*button), FaceOf(strip, 0));
}

TEST_F(GlintButtonFaces, HoverShowsTwentySixBlendsThenTheExactHoverFace)
{
    const QImage normal = FaceOf(strip, 0);
    const QImage hover = FaceOf(strip, 1);
    Enter(*button);
    ASSERT_TRUE(button->Animating());
    // Ticks 0 to 25 draw steps 0 to 250. The test calls AnimationTick() itself and runs no event
    // loop, so no timer can add a tick in between.
    for (int tick = 0; tick < 26; ++tick) {
        button->AnimationTick();
        ASSERT_EQ(Shown(*button), ExpectedBlend(normal, hover, tick * 10)) << "tick " << tick;
        ASSERT_TRUE(button->Animating());
    }
    // The 27th tick replaces the blend with the hover face itself and ends the fade, leaving the
    // count at 255 and not at 260.
    button->AnimationTick();
    EXPECT_EQ(Shown(*button), hover);
    EXPECT_FALSE(button->Animating());
    EXPECT_EQ(button->Count(), 255);

    // Leaving after a full enter: 255, 245, ..., 5, then the exact normal face.
    Leave(*button);
    for (int step = 255; step > 0; step -= 10) {
        button->AnimationTick();
        ASSERT_EQ(Shown(*button), ExpectedBlend(normal, hover, step)) << "step " << step;
    }
    button->AnimationTick();
    EXPECT_EQ(Shown(*button), normal);
    EXPECT_FALSE(button->Animating());
}

TEST_F(GlintButtonFaces, LeavingMidFadeReversesWithoutAJump)
{
    const QImage normal = FaceOf(strip, 0);
    const QImage hover = FaceOf(strip, 1);
    Enter(*button);
    for (int tick = 0; tick < 12; ++tick) {
        button->AnimationTick();
    }
    int previous = StepOf(Shown(*button), normal, hover);
    // Twelve ticks draw steps 0 to 110. Stopping here guarantees that the leave below starts in
    // mid-fade.
    ASSERT_EQ(previous, 110);
    Leave(*button);
    while (button->Animating()) {
        button->AnimationTick();
        const int step = StepOf(Shown(*button), normal, hover);
        // A -1 would mean a picture that is no blend of the two faces. The closing normal face
        // passes as step 0.
        ASSERT_GE(step, 0);
        ASSERT_LE(std::abs(step - previous), 10) << "from " << previous << " to " << step;
        previous = step;
    }
    EXPECT_EQ(Shown(*button), normal);

    // And the other way: entering again during the leave climbs from the step reached.
    Enter(*button);
    button->AnimationTick();
    Leave(*button);
    button->AnimationTick();
    button->AnimationTick();
    Enter(*button);
    // Read before the next tick, so the comparison spans exactly the first tick after the change
    // of direction.
    previous = StepOf(Shown(*button), normal, hover);
    button->AnimationTick();
    EXPECT_LE(std::abs(StepOf(Shown(*button), normal, hover) - previous), 10);
}

namespace {

// Bounding box of the pixels that differ from a plain background.
QRect InkBox(const QImage& image, QColor background)
{
    // A default QRect is null, and uniting it with a pixel gives that pixel's rectangle. Without
    // any ink it stays null, so callers can test isValid().
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

QImage PlainStrip(QColor colour, int faceWidth, int faceHeight)
{
    QImage strip(faceWidth * 4, faceHeight, QImage::Format_RGB888);
    strip.fill(colour);
    return strip;
}

} // namespace

TEST(GlintButtonCaptionTest, CaptionIsBoldArialCentredWithOffsets)
{
    const QColor background(20, 20, 20);
    TGlintButton button;
    button.setPicture(PlainStrip(background, 160, 60));
    button.setMYTextColor(Qt::white);
    button.setMYTextSize(23);
    button.setMYText(QStringLiteral("JPG"));

    const QRect centred = InkBox(button.ShownFace(), background);
    ASSERT_TRUE(centred.isValid());
    // The face is 160 wide, so its middle is 80; the tolerance allows for uneven space beside the
    // glyphs and for rounding.
    EXPECT_NEAR(centred.center().x(), 80, 2);
    // Capital letters fill roughly the upper three quarters of a 23-pixel Arial cell.
    EXPECT_GE(centred.height(), 14);
    EXPECT_LE(centred.height(), 18);

    button.setMYTextTop_Space(5);
    button.setMYTextLeft_Space(-7);
    const QRect moved = InkBox(button.ShownFace(), background);
    EXPECT_EQ(moved.topLeft(), centred.topLeft() + QPoint(-7, 5));
    // An unchanged size shows that the offsets move the caption without clipping or scaling it.
    EXPECT_EQ(moved.size(), centred.size());

    // The bold Arial face resolves to a metric-compatible installed font.
    const QFontInfo info(QFont(QStringLiteral("Arial")));
    EXPECT_TRUE(info.family().contains(QStringLiteral("Arial")) || info.family().contains(QStringLiteral("Liberation Sans")))
        << info.family().toStdString();
}

TEST(GlintButtonCaptionTest, CaptionStaysVisibleThroughTheFadeAndEmptyCaptionDrawsNothing)
{
    const QColor background(20, 20, 20);
    QImage strip = PlainStrip(background, 160, 60);
    // The temporary painter ends with this statement, before the strip is handed over. Neither
    // face contains white, so a white pixel can come only from the caption.
    QPainter(&strip).fillRect(160, 0, 160, 60, QColor(200, 120, 40));
    TGlintButton button;
    button.setPicture(strip);
    button.setMYTextColor(Qt::white);
    button.setMYText(QStringLiteral("None"));
    Enter(button);
    // 26 blends and the final hover face.
    for (int tick = 0; tick < 27; ++tick) {
        button.AnimationTick();
        bool hasWhite = false;
        const QImage shown = button.ShownFace();
        for (int y = 0; y < shown.height() && !hasWhite; ++y) {
            for (int x = 0; x < shown.width() && !hasWhite; ++x) {
                // Only a fully covered pixel is pure white; the smoothed edges of the letters do
                // not count.
                hasWhite = shown.pixelColor(x, y) == QColor(Qt::white);
            }
        }
        ASSERT_TRUE(hasWhite) << "tick " << tick;
    }

    TGlintButton bare;
    bare.setPicture(PlainStrip(background, 160, 60));
    bare.setMYTextSize(0);
    bare.setMYText(QString());
    // The face is one plain colour, so an invalid box means that no pixel was drawn over it.
    EXPECT_FALSE(InkBox(bare.ShownFace(), background).isValid());
}
