// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Artwork.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPolygonF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace velmora::artwork {

namespace {

// The bars are plain enough that the buttons' rounded corners can be filled with their colour.
const QColor kTopBarColour = QColor::fromRgb(kTopBarFill);
// The window's own fill, so the dialog pictures (DialogButtonStrip, QuestionBackground, AboutLogo)
// use it as their background too. Changing it recolours them together with the strips that lie on
// the bottom bar.
const QColor kBottomBarColour = QColor::fromRgb(kWindowFill);

// The order of the faces from left to right in a strip. FaceStrip walks this array by index, so
// with 44-pixel faces Normal starts at x 0, Hover at 44, Pressed at 88 and Disabled at 132. Code
// that cuts a face out of a strip depends on this order.
constexpr Face kFaces[] = {Face::Normal, Face::Hover, Face::Pressed, Face::Disabled};

// fromRgb ignores the alpha byte of its argument and gives an opaque colour, so the 0xRRGGBB
// constants can be passed as they are. A see-through colour needs setAlpha afterwards, as the
// glows do.
QColor Rgb(unsigned value)
{
    return QColor::fromRgb(value);
}

// The colours of one button face: the two ends of its vertical gradient and the one-pixel outline
// around it.
struct FaceColours {
    QColor top;
    QColor bottom;
    QColor rim;
};

// Normal, Hover and Disabled are lighter at the top, as if lit from above. Pressed turns the
// gradient round, darker at the top, which makes the face look sunk in. Normal leaves the switch
// and shares the final return, so a value outside the enumeration gets the normal colours too.
FaceColours PlainColours(Face face)
{
    switch (face) {
    case Face::Hover:
        return {QColor(0x4c, 0x56, 0x63), QColor(0x34, 0x3b, 0x45), Rgb(kAccent)};
    case Face::Pressed:
        return {QColor(0x21, 0x25, 0x2b), QColor(0x2e, 0x34, 0x3c), Rgb(kAccent).darker(140)};
    case Face::Disabled:
        return {QColor(0x2c, 0x2f, 0x35), QColor(0x27, 0x2a, 0x2f), QColor(0x37, 0x3b, 0x42)};
    case Face::Normal:
        break;
    }
    return {QColor(0x40, 0x46, 0x50), QColor(0x2b, 0x2f, 0x36), QColor(0x4d, 0x54, 0x5f)};
}

// The same lighting as PlainColours, in the accent's blue. A disabled accent button borrows the
// plain disabled face, so it loses its colour along with its use.
FaceColours AccentColours(Face face)
{
    switch (face) {
    case Face::Hover:
        return {QColor(0x5c, 0xc8, 0xf2), QColor(0x2f, 0x9c, 0xcf), QColor(0x9a, 0xdf, 0xfa)};
    case Face::Pressed:
        return {QColor(0x1f, 0x7b, 0xa8), QColor(0x2a, 0x8e, 0xbf), QColor(0x1a, 0x6a, 0x91)};
    case Face::Disabled:
        return PlainColours(Face::Disabled);
    case Face::Normal:
        break;
    }
    return {QColor(0x45, 0xbd, 0xec), QColor(0x24, 0x8d, 0xc0), QColor(0x5f, 0xc9, 0xf1)};
}

} // namespace

// The text and glyph colour that goes with a face. Disabled is tested before the tone, because a
// disabled accent button has the plain grey face and white ink on it would look active. A plain
// face turns white under the mouse; Normal and Pressed keep the light ink.
QColor InkOf(Face face, FaceTone tone)
{
    if (face == Face::Disabled) {
        return Rgb(kInkDisabled);
    }
    if (tone == FaceTone::Accent) {
        return Qt::white;
    }
    return face == Face::Hover ? QColor(Qt::white) : Rgb(kInkLight);
}

// Paints the button's body without its content. Save and restore keep the pen, brush and render
// hint from leaking to the caller, so it can be used on a widget's painter as well as on a strip.
void PaintFace(QPainter& painter, const QRectF& area, Face face, FaceShape shape, FaceTone tone)
{
    const FaceColours colours = tone == FaceTone::Accent ? AccentColours(face) : PlainColours(face);
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, colours.top);
    fill.setColorAt(1, colours.bottom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours.rim, 1));
    painter.setBrush(fill);
    // A one-pixel pen covers half a pixel on either side of its path. Moving the path in by half a
    // pixel, from 0.5 to 43.5 in a 44-pixel face, puts the outline on whole pixels and keeps it
    // from spilling into the neighbouring face of the strip.
    const QRectF inner = area.adjusted(0.5, 0.5, -0.5, -0.5);
    if (shape == FaceShape::Round) {
        painter.drawEllipse(inner);
    } else {
        painter.drawRoundedRect(inner, 5, 5);
    }
    painter.restore();
}

void PaintArrowGlyph(QPainter& painter, const QRectF& area, Qt::ArrowType direction, const QColor& ink)
{
    // A triangle half as high as it is wide, scaled to the smaller side of the area.
    const double side = std::min(area.width(), area.height());
    // Half the triangle's width, kept between 2.5 and 6 so that it stays readable in small areas
    // and modest in large ones. A side of 10 gives 3; a side of 26 gives 7.8, cut to 6, so the
    // triangle is 12 wide and 6 high.
    const double half = std::clamp(side * 0.3, 2.5, 6.0);
    const QPointF c = area.center();
    QPolygonF triangle;
    switch (direction) {
    case Qt::UpArrow:
        triangle << c + QPointF(-half, half / 2) << c + QPointF(half, half / 2) << c + QPointF(0, -half / 2);
        break;
    case Qt::DownArrow:
        triangle << c + QPointF(-half, -half / 2) << c + QPointF(half, -half / 2) << c + QPointF(0, half / 2);
        break;
    case Qt::LeftArrow:
        triangle << c + QPointF(half / 2, -half) << c + QPointF(half / 2, half) << c + QPointF(-half / 2, 0);
        break;
    case Qt::RightArrow:
        triangle << c + QPointF(-half / 2, -half) << c + QPointF(-half / 2, half) << c + QPointF(half / 2, 0);
        break;
    case Qt::NoArrow:
        // Leaves before painter.save(), so there is nothing to restore and the painter is
        // untouched.
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPolygon(triangle);
    painter.restore();
}

QFont UiFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    // The families are tried in order: where Arial is not installed, Liberation Sans takes its
    // place, and its letters have the same widths, so the fixed text boxes below still fit.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    // The size is in pixels, not points, because the pictures have fixed pixel sizes: text in
    // points would grow with the screen's resolution setting and leave its box. It must be greater
    // than zero.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Builds the four faces of a button side by side in one picture, four times as wide as a face.
// PaintFace draws the body, then the content callback draws the label or glyph on it with the ink
// from InkOf. The strip has no alpha channel: outside the rounded or round face the given
// background shows, so it must match the surface the button will lie on.
QImage FaceStrip(QSize faceSize, QColor background, FaceShape shape, const DrawFaceContent& content, FaceTone tone)
{
    QImage strip(faceSize.width() * 4, faceSize.height(), QImage::Format_RGB32);
    strip.fill(background);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int k = 0; k < 4; ++k) {
        const Face face = kFaces[k];
        QRectF area(k * faceSize.width(), 0, faceSize.width(), faceSize.height());
        PaintFace(painter, area, face, shape, tone);
        // A pressed face moves its content down by a pixel, as if pushed in.
        const QRectF contentArea = face == Face::Pressed ? area.translated(0, 1) : area;
        // The callback may change the pen, brush, font or transform freely; the save and restore
        // around it give the next face a clean start. It still inherits the two antialiasing hints
        // set above.
        painter.save();
        content(painter, contentArea, face, InkOf(face, tone));
        painter.restore();
    }
    return strip;
}

namespace {

DrawFaceContent TextContent(const QString& text, int pixelSize)
{
    // The text and size are captured by value, since the returned function outlives this call and
    // a reference to its parameters would dangle. The face is ignored, because FaceStrip has
    // already chosen the ink and moved the area for it.
    return [text, pixelSize](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
        painter.setFont(UiFont(pixelSize, true));
        painter.setPen(ink);
        painter.drawText(area, Qt::AlignCenter, text);
    };
}

// Fills and outlines with whatever pen and brush are set, so callers choose them first, usually
// with no pen so that the corners stay at the given points.
void DrawTriangle(QPainter& painter, QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    painter.drawPath(path);
}

// Draws a glyph at a fixed pixel size around the centre of the area; it does not scale, and the
// sizes suit the 44-pixel faces of PlayerButtonStrip. The painter is left with changed pen and
// brush, which FaceStrip undoes.
void DrawPlayerGlyph(QPainter& painter, const QRectF& area, PlayerGlyph glyph, const QColor& ink)
{
    const QPointF c = area.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    switch (glyph) {
    case PlayerGlyph::Play:
        // The corners lie at x -5, -5 and 10, which add up to zero, so the triangle's centre of
        // gravity sits on the middle of the round face. Centring its bounding box instead would
        // make it look shifted to the left.
        DrawTriangle(painter, c + QPointF(-5, -9), c + QPointF(-5, 9), c + QPointF(10, 0));
        break;
    case PlayerGlyph::Pause:
        painter.drawRect(QRectF(c.x() - 7, c.y() - 8, 5, 16));
        painter.drawRect(QRectF(c.x() + 2, c.y() - 8, 5, 16));
        break;
    case PlayerGlyph::Stop:
        painter.drawRoundedRect(QRectF(c.x() - 7, c.y() - 7, 14, 14), 2, 2);
        break;
    case PlayerGlyph::Previous:
        // Previous and Next are mirror images: the bar at -9 to -6 here is at 6 to 9 there, and
        // the triangle's corners change sign in x. A change to one needs the same change in the
        // other.
        painter.drawRect(QRectF(c.x() - 9, c.y() - 8, 3, 16));
        DrawTriangle(painter, c + QPointF(-5, 0), c + QPointF(8, -8), c + QPointF(8, 8));
        break;
    case PlayerGlyph::Next:
        painter.drawRect(QRectF(c.x() + 6, c.y() - 8, 3, 16));
        DrawTriangle(painter, c + QPointF(5, 0), c + QPointF(-8, -8), c + QPointF(-8, 8));
        break;
    case PlayerGlyph::Capture: {
        // The camera's body is 15 high from y -6, so its middle is at 1.5, where the lens is
        // centred. The block on top reaches one pixel into the body so that no seam shows between
        // them.
        painter.drawRoundedRect(QRectF(c.x() - 11, c.y() - 6, 22, 15), 3, 3);
        painter.drawRect(QRectF(c.x() - 4, c.y() - 9, 8, 4));
        painter.setBrush(Qt::NoBrush);
        // The lens ring has the lower colour of the plain normal face, so it looks cut out of the
        // body rather than drawn on it.
        painter.setPen(QPen(QColor(0x2b, 0x2f, 0x36), 2));
        painter.drawEllipse(c + QPointF(0, 1.5), 4.5, 4.5);
        break;
    }
    }
}

// A folder as one closed outline: the tab covers the left 40 percent of the width, slopes down to
// the halfway point, and the body begins a fifth of the height below the top. With a size of 15 by
// 12 the tab ends at x 6 and the slope at x 7.5, y 2.4.
void DrawFolder(QPainter& painter, QPointF topLeft, QSizeF size, const QColor& ink)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const double w = size.width();
    const double h = size.height();
    QPainterPath path;
    path.moveTo(topLeft);
    path.lineTo(topLeft + QPointF(w * 0.4, 0));
    path.lineTo(topLeft + QPointF(w * 0.5, h * 0.2));
    path.lineTo(topLeft + QPointF(w, h * 0.2));
    path.lineTo(topLeft + QPointF(w, h));
    path.lineTo(topLeft + QPointF(0, h));
    path.closeSubpath();
    painter.drawPath(path);
}

// A small stack of three picture frames: the product's mark.
void DrawMark(QPainter& painter, const QRectF& area, const QColor& frame, const QColor& accent)
{
    // Each card is shifted by 14 percent of the width from the next, and the card size leaves room
    // for two shifts. An area of 90 by 78 gives steps of 12.6 and cards of 64.8 by 52.8. The
    // height must be well over 28 percent of the width, or no card is left.
    const double step = area.width() * 0.14;
    const QSizeF card(area.width() - 2 * step, area.height() - 2 * step);
    // Counts down so that the front card is painted last and covers the others. Card 2 lies at the
    // top right, card 0 at the bottom left; card 0 alone gets the accent outline and the darker
    // fill.
    for (int i = 2; i >= 0; --i) {
        const QRectF r(area.topLeft() + QPointF(step * i, step * (2 - i)), card);
        painter.setPen(QPen(i == 0 ? accent : frame, std::max(1.5, area.width() / 30)));
        painter.setBrush(i == 0 ? QColor(0x1b, 0x1e, 0x23) : QColor(0x2a, 0x2e, 0x35));
        painter.drawRoundedRect(r, card.width() * 0.08, card.width() * 0.08);
    }
    // A landscape in the front card: a sun and two hills.
    const QRectF front(area.topLeft() + QPointF(0, 2 * step), card);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    // Both radii come from the card's width, which keeps the sun round although the card is wider
    // than it is high.
    painter.drawEllipse(QPointF(front.left() + card.width() * 0.7, front.top() + card.height() * 0.3),
                        card.width() * 0.09, card.width() * 0.09);
    QPainterPath hills;
    // The first and last points have the same height, 14 percent above the card's lower edge, so
    // closing the path draws a level ground line.
    hills.moveTo(front.left() + card.width() * 0.1, front.bottom() - card.height() * 0.14);
    hills.lineTo(front.left() + card.width() * 0.38, front.top() + card.height() * 0.42);
    hills.lineTo(front.left() + card.width() * 0.58, front.bottom() - card.height() * 0.34);
    hills.lineTo(front.left() + card.width() * 0.7, front.top() + card.height() * 0.55);
    hills.lineTo(front.right() - card.width() * 0.1, front.bottom() - card.height() * 0.14);
    hills.closeSubpath();
    painter.setBrush(accent.darker(150));
    painter.drawPath(hills);
}

// A new QImage holds undefined pixels, so it is filled at once. Callers then paint over an even,
// opaque ground.
QImage Plain(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// All columns of the bar are alike, so its 8 pixels can be repeated or stretched sideways to any
// width. The height is 34: row 0 is a light edge and row 33, the last, a dark one.
QImage TopBar()
{
    QImage bar = Plain({8, 34}, kTopBarColour);
    QPainter painter(&bar);
    painter.fillRect(0, 0, 8, 1, QColor(0x3a, 0x3f, 0x48));
    painter.fillRect(0, 33, 8, 1, QColor(0x12, 0x14, 0x17));
    return bar;
}

// Uniform from left to right like the top bar. The dark row with a lighter one under it reads as a
// groove between the bar and what lies above it.
QImage BottomBar()
{
    QImage bar = Plain({8, 189}, kBottomBarColour);
    QPainter painter(&bar);
    painter.fillRect(0, 0, 8, 1, QColor(0x12, 0x14, 0x17));
    painter.fillRect(0, 1, 8, 1, QColor(0x34, 0x39, 0x41));
    return bar;
}

// The half-pixel inset and the corner radius of 5 in BoxField and BoxCap take 5.5 pixels, so 6
// whole pixels hold a complete rounded corner. A larger radius there would need a larger value
// here.
int BoxBorder()
{
    return 6;
}

// The field without its left end. The outline runs from x -10.5 to 31.5, so its left corners fall
// outside the picture and are cut off, while its right edge lies on the last pixel column. The top
// and bottom lines reach x 0 and meet those of BoxCap.
QImage BoxField()
{
    // Drawn on the top bar's colour; the bottom bar's is close enough at the rounded corner.
    QImage box = Plain({32, 24}, kTopBarColour);
    QPainter painter(&box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x4a, 0x50, 0x5a), 1));
    painter.setBrush(Rgb(kFieldFill));
    // Only the right end is rounded; the left end continues into the cap.
    painter.drawRoundedRect(QRectF(-10.5, 0.5, 42, 23), 5, 5);
    return box;
}

// The left end of the same box. The outline goes on to x 20.5 but the picture stops at 8, so the
// left corners show and the right ones do not. Height, line colour and fill must stay equal to
// those in BoxField, or the joint between the two becomes visible.
QImage BoxCap()
{
    QImage cap = Plain({8, 24}, kTopBarColour);
    QPainter painter(&cap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x4a, 0x50, 0x5a), 1));
    painter.setBrush(Rgb(kFieldFill));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 20, 23), 5, 5);
    return cap;
}

QImage SeekBar()
{
    return Plain({8, 2}, QColor(0x4a, 0x50, 0x5a));
}

// As high as SeekBar, so laid over it the strip hides the bar's whole height and leaves no edge
// above or below.
QImage ProgressStrip()
{
    return Plain({8, 2}, Rgb(kAccent));
}

// Twice as high as ProgressStrip and in a darker shade of the same accent, so the two can be told
// apart.
QImage WorkStrip()
{
    return Plain({8, 4}, Rgb(kAccent).darker(170));
}

namespace {

// Both markers come from here as exact mirror images in a picture 10 wide. The start has its pole
// at x 1 to 3 and its flag from 3 to 10; the end has its pole at 7 to 9 and its flag from 7 back
// to 0. The flag's tip is at y 13, halfway between its corners at 8 and 18.
QImage Marker(bool start)
{
    QImage marker = Plain({10, 19}, kBottomBarColour);
    QPainter painter(&marker);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Rgb(kAccent));
    // A flag on a pole: the pole on the outer side, the flag pointing into the window.
    const double pole = start ? 1 : 7;
    painter.drawRect(QRectF(pole, 0, 2, 19));
    QPainterPath flag;
    const double tip = start ? 10 : 0;
    const double base = start ? pole + 2 : pole;
    flag.moveTo(base, 8);
    flag.lineTo(tip, 13);
    flag.lineTo(base, 18);
    flag.closeSubpath();
    painter.drawPath(flag);
    return marker;
}

} // namespace

QImage StartMarker()
{
    return Marker(true);
}

QImage EndMarker()
{
    return Marker(false);
}

// A wide button with a small heading over a thin rule, the space below left empty. It ignores the
// ink offered by FaceStrip and picks its own: the heading is muted, and lights up in the accent
// colour under the mouse. The rule starts and ends 22 pixels from the sides, so faceWidth must be
// more than 44.
QImage OptionButtonStrip(const QString& title, int faceWidth)
{
    return FaceStrip({faceWidth, 60}, kBottomBarColour, FaceShape::Rounded,
                     [title](QPainter& painter, const QRectF& area, Face face, const QColor&) {
                         painter.setFont(UiFont(11, true));
                         painter.setPen(face == Face::Disabled ? QColor(0x50, 0x56, 0x5f)
                                        : face == Face::Hover  ? Rgb(kAccent)
                                                               : Rgb(kInkMuted));
                         painter.drawText(QRectF(area.left(), area.top() + 5, area.width(), 14), Qt::AlignCenter,
                                          title.toUpper());
                         // The rule is see-through, and fainter on the disabled face (alpha 90
                         // instead of 200). Its y of 21.5 centres the one-pixel line on a pixel
                         // row, so it stays sharp.
                         painter.setPen(QPen(QColor(0x4d, 0x54, 0x5f, face == Face::Disabled ? 90 : 200), 1));
                         painter.drawLine(QPointF(area.left() + 22, area.top() + 21.5),
                                          QPointF(area.right() - 22, area.top() + 21.5));
                     });
}

QImage PlayerButtonStrip(PlayerGlyph glyph)
{
    return FaceStrip({44, 44}, kBottomBarColour, FaceShape::Round,
                     [glyph](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
                         DrawPlayerGlyph(painter, area, glyph, ink);
                     });
}

// Folder and label stand side by side: the folder covers x 16 to 31 and the text starts at 36. The
// label is translated when the strip is built, so after a change of language the strip has to be
// built again; this holds for the other translated pictures as well.
QImage LoadButtonStrip()
{
    return FaceStrip({96, 26}, kTopBarColour, FaceShape::Rounded,
                     [](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
                         DrawFolder(painter, area.topLeft() + QPointF(16, 7), {15, 12}, ink);
                         painter.setFont(UiFont(13, true));
                         painter.setPen(ink);
                         painter.drawText(area.adjusted(36, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                          QCoreApplication::translate("velmora::artwork", "Load"));
                     });
}

QImage RunButtonStrip()
{
    return FaceStrip(
        {160, 60}, kBottomBarColour, FaceShape::Rounded,
        [](QPainter& painter, const QRectF& area, Face face, const QColor& ink) {
            // Everything is placed from the centre of the face. The disc spans 47 to 21 pixels
            // left of it and the text box begins 14 pixels left of it, so in a face 160 wide the
            // disc covers x 33 to 59 and the text runs from 66 to 146.
            const QPointF c = area.center();
            painter.setPen(Qt::NoPen);
            painter.setBrush(ink);
            painter.drawEllipse(QPointF(c.x() - 34, c.y()), 13, 13);
            // The triangle has the tone of the face behind the disc, as if it were a hole. On the
            // disabled face that is the middle of the grey gradient, 0x2a2d32, between 0x2c2f35
            // and 0x272a2f.
            painter.setBrush(face == Face::Disabled ? QColor(0x2a, 0x2d, 0x32) : QColor(0x1f, 0x80, 0xb0));
            DrawTriangle(painter, QPointF(c.x() - 38, c.y() - 6), QPointF(c.x() - 38, c.y() + 6),
                         QPointF(c.x() - 28, c.y()));
            painter.setFont(UiFont(22, true));
            painter.setPen(ink);
            painter.drawText(QRectF(c.x() - 14, area.top(), 80, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             QCoreApplication::translate("velmora::artwork", "Start"));
        },
        FaceTone::Accent);
}

QImage CancelButtonStrip()
{
    // The same size as the run button's face. The red cross keeps its colour on all four faces;
    // the label alone follows the ink. The cross ends 32 pixels left of the centre and the text
    // box starts at 20, which leaves a gap of 12 less the rounded line end.
    return FaceStrip({160, 60}, kBottomBarColour, FaceShape::Rounded,
                     [](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
                         const QPointF c = area.center();
                         painter.setPen(QPen(QColor(0xe0, 0x5a, 0x4f), 3, Qt::SolidLine, Qt::RoundCap));
                         painter.drawLine(QPointF(c.x() - 46, c.y() - 7), QPointF(c.x() - 32, c.y() + 7));
                         painter.drawLine(QPointF(c.x() - 46, c.y() + 7), QPointF(c.x() - 32, c.y() - 7));
                         painter.setFont(UiFont(22, true));
                         painter.setPen(ink);
                         painter.drawText(QRectF(c.x() - 20, area.top(), 90, area.height()),
                                          Qt::AlignVCenter | Qt::AlignLeft, QCoreApplication::translate("velmora::artwork", "Cancel"));
                     });
}

QImage BrowseButtonStrip()
{
    // The folder is centred by its offset: 9 + 16 + 9 fills the width of 34, and 7 + 12 + 7 the
    // height of 26. A change to the face or the folder size needs a new offset.
    return FaceStrip({34, 26}, kBottomBarColour, FaceShape::Rounded,
                     [](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
                         DrawFolder(painter, area.topLeft() + QPointF(9, 7), {16, 12}, ink);
                     });
}

QImage HelpButtonStrip()
{
    return FaceStrip({26, 26}, kTopBarColour, FaceShape::Round, TextContent(QStringLiteral("?"), 15));
}

QImage MenuButtonStrip()
{
    // Three lines, 5 pixels apart, around the centre. The round caps add a pixel at either end, so
    // the 12-pixel lines appear 14 wide.
    return FaceStrip({26, 26}, kTopBarColour, FaceShape::Round,
                     [](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
                         painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
                         const QPointF c = area.center();
                         for (int i = -1; i <= 1; ++i) {
                             painter.drawLine(QPointF(c.x() - 6, c.y() + i * 5), QPointF(c.x() + 6, c.y() + i * 5));
                         }
                     });
}

QImage TimeButtonStrip()
{
    return FaceStrip({34, 34}, kBottomBarColour, FaceShape::Round,
                     [](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
                         const QPointF c = area.center();
                         painter.setPen(QPen(ink, 2));
                         // The ring is drawn without a filling so that the face's gradient shows
                         // inside the clock. The two hands then get round caps and start together
                         // in the centre.
                         painter.setBrush(Qt::NoBrush);
                         painter.drawEllipse(c, 9, 9);
                         painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
                         painter.drawLine(c, c + QPointF(0, -6));
                         painter.drawLine(c, c + QPointF(4, 3));
                     });
}

QImage DialogButtonStrip(const QString& face)
{
    // The buttons sit on the question's dark background; their corners take its colour.
    return FaceStrip({95, 33}, kBottomBarColour, FaceShape::Rounded, TextContent(face, 13));
}

// The picture behind a question: a card with the question mark; the question's own text is not
// drawn here, but its position decides where the mark goes. The card lies 12 pixels in from the
// left, right and top. cardHeight is taken as given, so the caller must leave room for the answers
// below the card.
QImage QuestionBackground(QSize size, int cardHeight, QPoint textTopLeft)
{
    QImage picture(size, QImage::Format_RGB888);
    picture.fill(kBottomBarColour);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The question stands on a card; the answers below it on the dialog's own colour.
    const QRectF card(12.5, 12.5, size.width() - 25, cardHeight);
    painter.setPen(QPen(Rgb(kCardBorder), 1));
    painter.setBrush(Rgb(kCardFill));
    painter.drawRoundedRect(card, 8, 8);
    // Starts at 13 and is 26 narrower than the picture, so the accent strip lies just inside the
    // card's one-pixel border, which takes up the pixel column at 12 and its counterpart on the
    // right.
    painter.fillRect(QRectF(13, 13, size.width() - 26, 3), Rgb(kAccent));
    // A round question mark left of the text's first line.
    const QPointF mark(textTopLeft.x() - 18, textTopLeft.y() + 8);
    // The disc has a radius of 11 and its centre is 18 left of the text, which leaves 7 pixels
    // between them. For a text at (50, 30) the centre is (32, 38) and the disc covers x 21 to 43.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Rgb(kAccent));
    painter.drawEllipse(mark, 11, 11);
    painter.setPen(Rgb(kWindowFill));
    painter.setFont(UiFont(15, true));
    painter.drawText(QRectF(mark.x() - 11, mark.y() - 11, 22, 22), Qt::AlignCenter, QStringLiteral("?"));
    return picture;
}

QImage MessageBadge(MessageKind kind, int side)
{
    // A side of zero or less would give a null picture that cannot be painted on. At the minimum
    // of 8 the symbol's font still gets 4 pixels, since 4.96 is cut to a whole number.
    side = std::max(side, 8);
    QImage badge(side, side, QImage::Format_ARGB32_Premultiplied);
    // The corners outside the disc stay transparent, so the badge can lie on any background,
    // unlike the button strips.
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // These defaults are the Information badge. Question changes the symbol and keeps the accent
    // fill; Warning and Critical change both.
    QColor fill = Rgb(kAccent);
    QString symbol = QStringLiteral("i");
    switch (kind) {
    case MessageKind::Information:
        break;
    case MessageKind::Question:
        symbol = QStringLiteral("?");
        break;
    case MessageKind::Warning:
        fill = QColor(0xf0, 0xa8, 0x30);
        symbol = QStringLiteral("!");
        break;
    case MessageKind::Critical:
        fill = QColor(0xe0, 0x5a, 0x4f);
        symbol = QStringLiteral("\u00d7");
        break;
    }
    const QRectF area(0.5, 0.5, side - 1.0, side - 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(area);
    // The symbol takes the window's fill colour, so on the window it looks punched out of the
    // disc.
    painter.setPen(Rgb(kWindowFill));
    painter.setFont(UiFont(static_cast<int>(side * 0.62), true));
    painter.drawText(area, Qt::AlignCenter, symbol);
    return badge;
}

namespace {

// An arrow with an open head of two strokes meeting at the end point. The two points must differ:
// the direction is found by dividing by their distance, which would be zero.
void DrawArrow(QPainter& painter, QPointF from, QPointF to, double width, const QColor& ink)
{
    painter.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(from, to);
    // A unit vector along the arrow, and one at right angles to it, place the head's ends for any
    // direction. For Back, from (13, 8) to (3.5, 8) with width 1.6, the head is 4.16 long and its
    // ends lie at (7.66, 3.84) and (7.66, 12.16).
    const QPointF along = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    const QPointF across(-along.y(), along.x());
    const double head = width * 2.6;
    QPainterPath tip;
    tip.moveTo(to - along * head + across * head);
    tip.lineTo(to);
    tip.lineTo(to - along * head - across * head);
    painter.drawPath(tip);
}

} // namespace

QImage GlyphImage(Glyph glyph, int side, const QColor& ink)
{
    // Keeps the picture from being null and the scale above zero. Sizes below 8 come back as 8, so
    // callers should use the size of the returned picture, not the one they asked for.
    side = std::max(side, 8);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 16-unit grid.
    painter.scale(side / 16.0, side / 16.0);
    const double line = 1.6;
    switch (glyph) {
    case Glyph::Back:
        DrawArrow(painter, QPointF(13, 8), QPointF(3.5, 8), line, ink);
        break;
    case Glyph::Forward:
        DrawArrow(painter, QPointF(3, 8), QPointF(12.5, 8), line, ink);
        break;
    case Glyph::Up:
        DrawArrow(painter, QPointF(8, 13.5), QPointF(8, 3), line, ink);
        break;
    case Glyph::NewFolder:
        // The folder comes first and the plus sign lies over its lower right corner. DrawFolder
        // also switches the pen off, so the pen for the plus must be set after it.
        DrawFolder(painter, QPointF(1, 3), {12, 10}, Rgb(kAccent));
        painter.setPen(QPen(ink, line, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(12.5, 8.5), QPointF(12.5, 14.5));
        painter.drawLine(QPointF(9.5, 11.5), QPointF(15.5, 11.5));
        break;
    case Glyph::ListView:
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 2; ++column) {
                // Cells of 5 units with a step of 7 leave gaps of 2 and fill the grid evenly from
                // 2 to 14 both ways.
                painter.drawRoundedRect(QRectF(2 + column * 7, 2 + row * 7, 5, 5), 1, 1);
            }
        }
        break;
    case Glyph::DetailView:
        painter.setPen(QPen(ink, line, Qt::SolidLine, Qt::RoundCap));
        for (int row = 0; row < 3; ++row) {
            const double y = 4 + row * 4;
            // A point drawn with a round cap becomes a dot as wide as the line, the bullet in
            // front of each row.
            painter.drawPoint(QPointF(3, y));
            painter.drawLine(QPointF(6, y), QPointF(13.5, y));
        }
        break;
    case Glyph::Folder:
        DrawFolder(painter, QPointF(1.5, 3), {13, 10.5}, Rgb(kAccent));
        break;
    case Glyph::File: {
        painter.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPainterPath page;
        page.moveTo(3.5, 1.5);
        page.lineTo(9.5, 1.5);
        page.lineTo(12.5, 4.5);
        page.lineTo(12.5, 14.5);
        page.lineTo(3.5, 14.5);
        page.closeSubpath();
        // A second, open part of the same path: the folded corner, drawn inside the page's slanted
        // edge. The brush is off, because a filled path would close this part by itself.
        page.moveTo(9.5, 1.5);
        page.lineTo(9.5, 4.5);
        page.lineTo(12.5, 4.5);
        painter.drawPath(page);
        break;
    }
    case Glyph::Drive:
        painter.setPen(QPen(ink, 1.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(1.5, 5, 13, 6.5), 1.5, 1.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Rgb(kAccent));
        // The light sits at half the height of the case: 5 + 6.5 / 2 = 8.25.
        painter.drawEllipse(QPointF(12, 8.25), 1.1, 1.1);
        break;
    case Glyph::Computer:
        painter.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(1.5, 2.5, 13, 8.5), 1.2, 1.2);
        painter.drawLine(QPointF(8, 11), QPointF(8, 13.5));
        painter.drawLine(QPointF(5, 14), QPointF(11, 14));
        break;
    case Glyph::Home: {
        painter.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        QPainterPath house;
        house.moveTo(1.5, 8);
        house.lineTo(8, 2);
        house.lineTo(14.5, 8);
        house.moveTo(3.5, 6.5);
        house.lineTo(3.5, 14);
        house.lineTo(12.5, 14);
        house.lineTo(12.5, 6.5);
        painter.drawPath(house);
        break;
    }
    }
    return image;
}

QImage StartupPicture(QSize size)
{
    // The invitation is drawn at its design size (900 x 385) in the middle of the picture, smaller
    // only where the picture is smaller; the background fills the whole picture.
    constexpr QSizeF kDesign(900, 385);
    // An empty or negative size becomes at least 1 by 1, so the picture is never null for that
    // reason and the painter has something to draw on.
    size = size.expandedTo(QSize(1, 1));
    QImage picture(size, QImage::Format_RGB888);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const double w = size.width();
    const double h = size.height();
    // The radius follows the larger need of width and height but is at least 520, so a small
    // picture shows just the bright middle of the glow. A picture of 1200 by 400 gets 720. Beyond
    // the radius the outer colour goes on, so the fill below covers every pixel and no earlier
    // fill is needed.
    QRadialGradient glow(QPointF(w / 2, h * 0.44), std::max({520.0, w * 0.6, h * 0.9}));
    glow.setColorAt(0, QColor(0x24, 0x29, 0x31));
    glow.setColorAt(1, QColor(0x0d, 0x0f, 0x12));
    painter.fillRect(picture.rect(), glow);

    // The smaller ratio wins so that the whole design fits, and 1 is the ceiling so that it never
    // grows: 450 by 385 gives 0.5, while 1800 by 770 stays at 1.
    const double scale = std::min({1.0, w / kDesign.width(), h / kDesign.height()});
    const QPointF designCentre(450, 191); // the middle of the drop zone
    // Maps a point of the design to the picture, with the drop zone's middle on the picture's
    // middle. In a picture of 900 by 385 the design's origin lands at (0, 1.5). It serves both the
    // transform below and the arrow, which is drawn after that transform is gone.
    const auto place = [&](QPointF designPoint) {
        return QPointF(w / 2, h / 2) + (designPoint - designCentre) * scale;
    };

    painter.save();
    // The move comes before the scaling because place() already answers in picture pixels; the
    // other way round the offset would be scaled a second time.
    painter.translate(place(QPointF(0, 0)));
    painter.scale(scale, scale);
    // The drop zone.
    painter.setPen(QPen(QColor(0x3c, 0x43, 0x4d), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(150, 46, 600, 290), 18, 18);

    DrawMark(painter, QRectF(405, 78, 90, 78), QColor(0x5a, 0x62, 0x6e), Rgb(kAccent));

    painter.setPen(Rgb(kInkLight));
    painter.setFont(UiFont(30, true));
    painter.drawText(QRectF(150, 176, 600, 40), Qt::AlignCenter, QCoreApplication::translate("velmora::artwork", "Click \u201cLoad\u201d to open a video"));
    painter.setPen(Rgb(kInkMuted));
    painter.setFont(UiFont(18, false));
    painter.drawText(QRectF(150, 220, 600, 28), Qt::AlignCenter,
                     QCoreApplication::translate("velmora::artwork", "or drag a video file from your file manager and drop it here"));
    painter.setFont(UiFont(13, false));
    painter.setPen(QColor(0x66, 0x6d, 0x78));
    painter.drawText(QRectF(150, 284, 600, 22), Qt::AlignCenter,
                     QStringLiteral("AVI \u00b7 MPEG \u00b7 WMV \u00b7 VOB \u00b7 FLV \u00b7 RealMedia \u00b7 MP4 \u00b7 3GP \u00b7 MOV \u00b7 MKV"));
    // Back to plain picture pixels for the arrow. Its tip keeps a fixed distance from the right
    // edge however much the design has shrunk, and its line and head are not scaled.
    painter.restore();

    // An arrow from the drop zone's right side up to the Load button at the top right.
    const QPointF from = place(QPointF(762, 196));
    const QPointF tip(w - 123, 8);
    painter.setPen(QPen(Rgb(kAccent), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath arrow;
    arrow.moveTo(from);
    // The curve ends 16 pixels below the tip, inside the head, whose base lies 17 to 18 pixels
    // below it. The head therefore covers the line's end. The last control point is almost
    // straight below, so the curve arrives going upwards.
    arrow.cubicTo(from + QPointF(44, -20), tip + QPointF(9, 88), tip + QPointF(1, 16));
    painter.drawPath(arrow);
    painter.setBrush(Rgb(kAccent));
    painter.setPen(Qt::NoPen);
    DrawTriangle(painter, tip, tip + QPointF(-9, 18), tip + QPointF(10, 17));
    return picture;
}

QImage AboutLogo()
{
    QImage picture(443, 266, QImage::Format_RGB888);
    picture.fill(kBottomBarColour);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // The upper card carries the mark, the name and the version number; the lower part the maker.
    QLinearGradient cardFill(0, 12, 0, 124);
    cardFill.setColorAt(0, QColor(0x2c, 0x31, 0x39));
    cardFill.setColorAt(1, Rgb(kCardFill));
    painter.setPen(QPen(Rgb(kCardBorder), 1));
    painter.setBrush(cardFill);
    painter.drawRoundedRect(QRectF(12.5, 12.5, 418, 112), 8, 8);
    // The gradient stores a copy of the colour at each stop, so one variable can serve both. The
    // outer stop is the same accent colour at alpha 0, which lets the glow fade out without a
    // visible edge.
    QColor glowColour = Rgb(kAccent);
    glowColour.setAlpha(45);
    QRadialGradient glow(QPointF(70, 60), 120);
    glow.setColorAt(0, glowColour);
    glowColour.setAlpha(0);
    glow.setColorAt(1, glowColour);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // One pixel smaller than the card, so that the glow does not tint the border line.
    painter.drawRoundedRect(QRectF(13, 13, 417, 111), 8, 8);
    painter.fillRect(QRectF(13, 13, 417, 3), Rgb(kAccent));

    DrawMark(painter, QRectF(30, 32, 66, 58), QColor(0x5a, 0x62, 0x6e), Rgb(kAccent));

    QFont nameFont = UiFont(38, true);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(112, 30, 270, 46), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Velmora"));
    painter.setFont(UiFont(13, false));
    painter.setPen(Rgb(kInkMuted));
    painter.drawText(QRectF(114, 80, 180, 18), Qt::AlignVCenter | Qt::AlignLeft,
                     QCoreApplication::translate("velmora::artwork", "Video to still pictures"));
    // "Version" stands just before the version label at (401, 80).
    painter.setFont(UiFont(13, true));
    painter.setPen(Rgb(kAccent));
    // Right-aligned in a box that ends at 300 + 97 = 397, the word keeps 4 pixels from the label
    // whatever its length in the current language; a longer translation grows to the left.
    painter.drawText(QRectF(300, 80, 97, 16), Qt::AlignVCenter | Qt::AlignRight, QCoreApplication::translate("velmora::artwork", "Version"));

    painter.setPen(Rgb(kInkLight));
    painter.setFont(UiFont(14, true));
    painter.drawText(QRectF(26, 144, 400, 20), Qt::AlignVCenter | Qt::AlignLeft,
                     QCoreApplication::translate("velmora::artwork", "Made by Brindlewick"));
    painter.setPen(Rgb(kInkMuted));
    painter.setFont(UiFont(12, false));
    // The box wraps the paragraph between y 170 and 230, and the licence line starts at 234. A
    // longer wording or translation has to fit these 60 pixels.
    painter.drawText(QRectF(26, 170, 395, 60), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                     QCoreApplication::translate("velmora::artwork", "Brindlewick makes small, friendly tools for people who work with video. "
                                    "Velmora turns any stretch of a video into numbered still pictures or "
                                    "one animated GIF."));
    painter.setPen(QColor(0x66, 0x6d, 0x78));
    painter.setFont(UiFont(11, false));
    painter.drawText(QRectF(26, 234, 400, 16), Qt::AlignVCenter | Qt::AlignLeft,
                     QCoreApplication::translate("velmora::artwork", "Free software under the GNU General Public License, version 3 or later."));
    return picture;
}

namespace {

// The splash card inside its picture: the margins leave room for the shadow, deeper below.
constexpr QSize kSplashCard(430, 239);
constexpr QPoint kSplashCardAt(24, 16);
// The card plus its margins: 24 + 430 + 24 = 478 and 16 + 239 + 32 = 287. SplashPicture's shadow
// spreads up to 21 pixels (three passes of radius 7) and is moved down by 7, so it needs 21 at the
// sides, 14 above and 28 below. A wider blur or a bigger card needs a bigger picture, or the
// shadow is cut off.
constexpr QSize kSplashPicture(478, 287);
constexpr double kSplashCorner = 14;

// One pass of a box blur along rows (or columns) of a premultiplied picture; three passes come
// close to a Gaussian blur.
void BoxBlurPass(QImage& image, int radius, bool alongRows)
{
    const int lines = alongRows ? image.height() : image.width();
    const int length = alongRows ? image.width() : image.height();
    // The pixels averaged for one result: the pixel itself and radius neighbours on both sides, so
    // radius 7 gives 15.
    const int window = 2 * radius + 1;
    // A copy of the row or column being worked on. The results go straight back into the image,
    // while the running sum still has to subtract original values that have been overwritten by
    // then.
    std::vector<QRgb> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = alongRows ? image.pixel(i, l) : image.pixel(l, i);
        }
        int sum[4] = {0, 0, 0, 0};
        // Adds a pixel to the running sum or takes it out again. Positions outside the line count
        // as fully transparent, and the divisor stays the same, so the picture fades towards its
        // edges. Since the channels are premultiplied, transparent pixels bring no colour into the
        // average.
        const auto add = [&](int index, int sign) {
            if (index < 0 || index >= length) {
                return;
            }
            const QRgb p = line[static_cast<std::size_t>(index)];
            sum[0] += sign * qAlpha(p);
            sum[1] += sign * qRed(p);
            sum[2] += sign * qGreen(p);
            sum[3] += sign * qBlue(p);
        };
        // Fills the sum with the window around position 0, half of which lies outside the line.
        for (int i = -radius; i <= radius; ++i) {
            add(i, 1);
        }
        for (int i = 0; i < length; ++i) {
            const QRgb blurred = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            if (alongRows) {
                image.setPixel(i, l, blurred);
            } else {
                image.setPixel(l, i, blurred);
            }
            // Slides the window one pixel on, so the work per pixel does not depend on the radius.
            // With radius 1, alpha values 0, 0, 255, 0, 0 give sums of 0, 255, 255, 255, 0 and,
            // divided by 3, results of 0, 85, 85, 85, 0.
            add(i - radius, -1);
            add(i + radius + 1, 1);
        }
    }
}

void Blur(QImage& image, int radius)
{
    // Blurring rows and then columns equals a square box at far lower cost. Three rounds spread a
    // shape by up to three times the radius in every direction, which decides how much empty
    // margin a shadow needs.
    for (int pass = 0; pass < 3; ++pass) {
        BoxBlurPass(image, radius, true);
        BoxBlurPass(image, radius, false);
    }
}

// A soft shadow of the given outline, drawn into a picture of the given size.
QImage SoftShadow(QSize size, const QPainterPath& outline, QPointF offset, int opacity, int radius)
{
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The inner block ends the painter before Blur reads and writes the pixels directly. The
        // shape is black, so its premultiplied colours stay zero and the blur only has to spread
        // its alpha.
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, opacity));
        painter.drawPath(outline.translated(offset));
    }
    Blur(shadow, radius);
    return shadow;
}

// A small landscape in a frame: a sky, a sun and two hills, in tones of the accent colour.
void DrawLandscape(QPainter& painter, const QRectF& frame, double hue)
{
    painter.save();
    // IntersectClip keeps the caller's clip in force. SplashPicture clips to the card and the film
    // runs past the card's edge; replacing the clip would let the landscapes show outside it.
    painter.setClipRect(frame, Qt::IntersectClip);
    QLinearGradient sky(frame.topLeft(), frame.bottomLeft());
    // The hue is a fraction of the colour circle and has to lie between 0 and 1, or the colours
    // are invalid. The brightness falls from the sky (0.62 at the top) over the far hills (0.24)
    // to the near ones (0.14), which gives the depth.
    sky.setColorAt(0, QColor::fromHsvF(hue, 0.55, 0.62));
    sky.setColorAt(1, QColor::fromHsvF(hue, 0.35, 0.30));
    painter.fillRect(frame, sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf3, 0xf6, 0xfa, 220));
    const double w = frame.width();
    const double h = frame.height();
    painter.drawEllipse(QPointF(frame.left() + w * 0.72, frame.top() + h * 0.32), w * 0.09, w * 0.09);
    QPainterPath far;
    far.moveTo(frame.left(), frame.bottom());
    far.lineTo(frame.left(), frame.top() + h * 0.70);
    far.cubicTo(frame.left() + w * 0.25, frame.top() + h * 0.45, frame.left() + w * 0.45, frame.top() + h * 0.55,
                frame.left() + w * 0.62, frame.top() + h * 0.66);
    far.cubicTo(frame.left() + w * 0.8, frame.top() + h * 0.76, frame.right(), frame.top() + h * 0.62,
                frame.right(), frame.top() + h * 0.62);
    far.lineTo(frame.right(), frame.bottom());
    far.closeSubpath();
    painter.setBrush(QColor::fromHsvF(hue, 0.45, 0.24));
    painter.drawPath(far);
    // Drawn after the far hills and lower in the frame, so it covers their foot.
    QPainterPath near;
    near.moveTo(frame.left(), frame.bottom());
    near.lineTo(frame.left(), frame.top() + h * 0.86);
    near.cubicTo(frame.left() + w * 0.35, frame.top() + h * 0.70, frame.left() + w * 0.65, frame.top() + h * 0.92,
                 frame.right(), frame.top() + h * 0.78);
    near.lineTo(frame.right(), frame.bottom());
    near.closeSubpath();
    painter.setBrush(QColor::fromHsvF(hue, 0.40, 0.14));
    painter.drawPath(near);
    painter.restore();
}

// A strip of film running down through the card: dark stock with sprocket holes on both sides
// and a picture in every frame.
void DrawFilmStrip(QPainter& painter, QPointF centre, double angle, double hue)
{
    constexpr double kWidth = 92;
    constexpr double kFrameHeight = 58;
    constexpr double kGap = 8;
    constexpr int kFrames = 5;
    // Five frames of 58 with a gap of 8 each make 330, more than the card's height of 239, so the
    // strip runs off the card at both ends and relies on the caller's clip.
    const double length = kFrames * (kFrameHeight + kGap);
    painter.save();
    // With the origin at the strip's middle, the rotation turns it about that point and the rest
    // can be laid out upright around zero.
    painter.translate(centre);
    painter.rotate(angle);
    const QRectF stock(-kWidth / 2, -length / 2, kWidth, length);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x0b, 0x0d, 0x10, 235));
    painter.drawRect(stock);
    // Sprocket holes along both edges.
    painter.setBrush(QColor(0x3a, 0x40, 0x4a));
    // Holes are 6 high at steps of 11. The limit keeps the last one on the stock: from -161 the
    // last start below 159 is 158, and that hole ends at 164, within the edge at 165.
    for (double y = stock.top() + 4; y < stock.bottom() - 6; y += 11) {
        painter.drawRoundedRect(QRectF(stock.left() + 4, y, 7, 6), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(stock.right() - 11, y, 7, 6), 1.5, 1.5);
    }
    for (int k = 0; k < kFrames; ++k) {
        // Half a gap lies above the first frame and half below the last, so they sit evenly on the
        // stock. The 16 pixels left at the sides clear the holes, which end 11 pixels in.
        const QRectF frame(stock.left() + 16, stock.top() + kGap / 2 + k * (kFrameHeight + kGap), kWidth - 32,
                           kFrameHeight);
        // The hue drifts by 0.012 from frame to frame, up to 0.048 at the last, so the frames
        // differ slightly.
        DrawLandscape(painter, frame, hue + 0.012 * k);
    }
    painter.restore();
}

// A still picture taken from the film: a print with a light border, tilted a little.
QPainterPath PrintOutline(QPointF centre, double angle, QSizeF size)
{
    // The same move, rotation and corner radius as in DrawPrint, here worked into the path itself
    // because SoftShadow needs the outline in picture coordinates. If the two differ, the shadow
    // no longer fits the print.
    QTransform place;
    place.translate(centre.x(), centre.y());
    place.rotate(angle);
    QPainterPath path;
    path.addRoundedRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()), 3, 3);
    return place.map(path);
}

void DrawPrint(QPainter& painter, QPointF centre, double angle, QSizeF size, double hue)
{
    painter.save();
    painter.translate(centre);
    painter.rotate(angle);
    const QRectF paper(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xee, 0xf1, 0xf5));
    painter.drawRoundedRect(paper, 3, 3);
    // A margin of 6 pixels leaves the paper visible as the print's border: a print of 104 by 80
    // has a picture of 92 by 68.
    DrawLandscape(painter, paper.adjusted(6, 6, -6, -6), hue);
    painter.restore();
}

} // namespace

// Also the last colour of the gradients on the splash card and on the program icon's tile, so a
// change here alters those pictures as well.
QColor SplashBackdrop()
{
    return QColor(0x15, 0x18, 0x1c);
}

QImage SplashPicture(const QString& version)
{
    // Built from back to front: shadow, card, glow, film, print, rim, then the texts. The format
    // has an alpha channel, and all outside the card stays transparent apart from the shadow.
    QImage picture(kSplashPicture, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QRectF card(kSplashCardAt, kSplashCard);
    QPainterPath outline;
    outline.addRoundedRect(card, kSplashCorner, kSplashCorner);

    {
        // An image can have one active painter at a time, so this one ends with its block before
        // the main painter begins.
        QPainter painter(&picture);
        painter.drawImage(0, 0, SoftShadow(picture.size(), outline, {0, 7}, 170, 7));
    }

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The card: the window's dark faces, lit from the top left, with a glow of the accent colour
    // where the film runs.
    QLinearGradient body(card.topLeft(), card.bottomRight());
    body.setColorAt(0, QColor(0x2c, 0x31, 0x39));
    body.setColorAt(0.55, QColor(0x1d, 0x21, 0x26));
    body.setColorAt(1, SplashBackdrop());
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawPath(outline);

    painter.save();
    // Holds the glow, the film and the print with its shadow inside the rounded card. The restore
    // further down lifts the clip before the rim and the texts are drawn.
    painter.setClipPath(outline);
    QColor glowColour = Rgb(kAccent);
    glowColour.setAlpha(70);
    QRadialGradient glow(card.topLeft() + QPointF(345, 70), 190);
    glow.setColorAt(0, glowColour);
    glowColour.setAlpha(0);
    glow.setColorAt(1, glowColour);
    painter.fillRect(card, glow);

    // The film adds up to 0.048 to this hue and the print takes 0.03 off, and both results must
    // stay between 0 and 1. The accent must also be a real colour: for a grey hsvHueF gives -1.
    const double hue = Rgb(kAccent).hsvHueF();
    DrawFilmStrip(painter, card.topLeft() + QPointF(338, 112), 14, hue);
    // The print that came off the film, with its own shadow on the card.
    const QPointF printCentre = card.topLeft() + QPointF(356, 176);
    const double printAngle = -9;
    const QSizeF printSize(104, 80);
    // The shadow comes as a picture of the full size with the print's outline already in place, so
    // it is drawn at the origin. It goes between film and print, which lifts the print off the
    // film.
    painter.drawImage(0, 0,
                      SoftShadow(picture.size(), PrintOutline(printCentre, printAngle, printSize), {2, 6}, 200, 4));
    DrawPrint(painter, printCentre, printAngle, printSize, hue - 0.03);
    painter.restore();

    // A fine light rim keeps the card's edge crisp on dark desktops.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 34), 1));
    // Moved in by half a pixel so that the line stays within the card, with the corner radius
    // reduced by the same amount to keep the curves parallel.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kSplashCorner - 0.5, kSplashCorner - 0.5);

    // The product: its mark, its name, what it does, its version.
    const QPointF left = card.topLeft() + QPointF(30, 0);
    DrawMark(painter, QRectF(left + QPointF(0, 30), QSizeF(52, 45)), QColor(0x5a, 0x62, 0x6e), Rgb(kAccent));

    QFont nameFont = UiFont(50, true);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    QPainterPath name;
    // As a path the name can be filled with a gradient fitted to its real height. The y of 136 is
    // the baseline of the letters, not the top of a box as in the drawText calls.
    name.addText(left + QPointF(-2, 136), nameFont, QStringLiteral("Velmora"));
    QLinearGradient nameFill(name.boundingRect().topLeft(), name.boundingRect().bottomLeft());
    nameFill.setColorAt(0, Qt::white);
    nameFill.setColorAt(1, Rgb(kInkLight).darker(112));
    painter.setPen(Qt::NoPen);
    painter.setBrush(nameFill);
    painter.drawPath(name);

    painter.setFont(UiFont(16, false));
    painter.setPen(Rgb(kInkMuted).lighter(118));
    painter.drawText(QRectF(left + QPointF(0, 146), QSizeF(240, 22)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Video to still pictures"));

    painter.fillRect(QRectF(left + QPointF(0, 180), QSizeF(34, 3)), Rgb(kAccent));
    painter.setFont(UiFont(12, true));
    painter.setPen(Rgb(kAccent));
    // The text box, 18 high from 172, is centred at 181, level with the accent dash at 180 to 183,
    // and starts 10 pixels after it.
    painter.drawText(QRectF(left + QPointF(44, 172), QSizeF(160, 18)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Version %1").arg(version));

    painter.setFont(UiFont(11, false));
    painter.setPen(QColor(0x6b, 0x72, 0x7d));
    painter.drawText(QRectF(left + QPointF(0, 206), QSizeF(240, 16)), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Brindlewick \u00b7 Free software under the GPL"));
    // Ends the painting before the image is changed through setText and handed out. The painter
    // would otherwise stay active on it until the function returns.
    painter.end();

    // Text entries travel with the image and are written by formats that support them, such as
    // PNG, so a saved splash picture tells its title and version.
    picture.setText(QStringLiteral("Title"), QStringLiteral("Velmora"));
    picture.setText(QStringLiteral("Version"), version);
    return picture;
}

void PaintProgramIcon(QPainter& painter, const QRectF& square)
{
    const double side = square.width();
    // Up to 24 units the three cards of the mark would run together: at 16 the mark would be 11.2
    // wide, with cards 1.57 apart and outlines 1.5 thick. Such sizes get one simple picture
    // instead, and the tile uses the whole square without a margin or rim.
    const bool small = side <= 24;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile: the splash card's dark faces lit from the top left, with a thin light rim so that
    // it stands out on a dark panel too.
    const double inset = small ? 0.0 : side * 0.04;
    const QRectF tile = square.adjusted(inset, inset, -inset, -inset);
    const double corner = tile.width() * 0.2;
    QLinearGradient body(tile.topLeft(), tile.bottomRight());
    body.setColorAt(0, QColor(0x34, 0x3a, 0x44));
    body.setColorAt(0.6, QColor(0x1f, 0x23, 0x29));
    body.setColorAt(1, SplashBackdrop());
    // The rim grows with the icon but is never thinner than 1: at 128 it is 1 wide, at 256 it is
    // 2.
    painter.setPen(small ? Qt::NoPen : QPen(QColor(255, 255, 255, 40), std::max(1.0, side / 128)));
    painter.setBrush(body);
    painter.drawRoundedRect(tile, corner, corner);

    if (small) {
        // One framed picture, the front card of the mark, filling the tile.
        const QRectF card = tile.adjusted(side * 0.14, side * 0.2, -side * 0.14, -side * 0.2);
        // The outline is a fourteenth of the side, at least 1: about 1.14 at 16 and 1.71 at 24.
        // The sun and the hill share the accent brush set below.
        painter.setPen(QPen(Rgb(kAccent), std::max(1.0, side / 14)));
        painter.setBrush(QColor(0x1b, 0x1e, 0x23));
        painter.drawRect(card);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Rgb(kAccent));
        painter.drawEllipse(QPointF(card.left() + card.width() * 0.7, card.top() + card.height() * 0.33),
                            card.width() * 0.12, card.width() * 0.12);
        QPainterPath hill;
        hill.moveTo(card.left(), card.bottom());
        hill.lineTo(card.left() + card.width() * 0.4, card.top() + card.height() * 0.4);
        hill.lineTo(card.right(), card.bottom());
        hill.closeSubpath();
        painter.drawPath(hill);
    } else {
        QColor glowColour = Rgb(kAccent);
        glowColour.setAlpha(60);
        QRadialGradient glow(tile.topLeft() + QPointF(tile.width() * 0.7, tile.height() * 0.25), tile.width() * 0.7);
        glow.setColorAt(0, glowColour);
        glowColour.setAlpha(0);
        glow.setColorAt(1, glowColour);
        painter.setPen(Qt::NoPen);
        painter.setBrush(glow);
        painter.drawRoundedRect(tile, corner, corner);
        // The mark takes 70 percent of the tile's width, and 0.865 is the height-to-width ratio of
        // the splash card's mark, 45 to 52. On an icon of 128 the tile is 117.76 wide and the mark
        // about 82 by 71.
        const double markWidth = tile.width() * 0.7;
        const QRectF mark(tile.center() - QPointF(markWidth / 2, markWidth * 0.865 / 2),
                          QSizeF(markWidth, markWidth * 0.865));
        DrawMark(painter, mark, QColor(0x6a, 0x72, 0x7e), Rgb(kAccent));
    }
    painter.restore();
}

// Renders the icon into its own square picture, transparent outside the rounded tile. The side
// must be greater than zero, since an empty image cannot be painted on.
QImage ProgramIcon(int side)
{
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    PaintProgramIcon(painter, QRectF(0, 0, side, side));
    painter.end();
    return icon;
}

} // namespace velmora::artwork
