// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace velmora::artwork {

namespace {

// The bars are plain enough that the buttons' rounded corners can be filled with their colour.
const QColor kTopBarColour(0x26, 0x2a, 0x30);
const QColor kBottomBarColour(0x1f, 0x22, 0x27);

constexpr Face kFaces[] = {Face::Normal, Face::Hover, Face::Pressed, Face::Disabled};

QColor Rgb(unsigned value)
{
    return QColor::fromRgb(value);
}

// Colour of a face's drawing (text, glyph) in each state.
QColor InkOf(Face face)
{
    switch (face) {
    case Face::Hover:
        return Qt::white;
    case Face::Disabled:
        return QColor(0x5b, 0x61, 0x6a);
    case Face::Normal:
    case Face::Pressed:
        break;
    }
    return Rgb(kInkLight);
}

void PaintFaceBody(QPainter& painter, const QRectF& area, Face face, FaceShape shape)
{
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    QColor border;
    switch (face) {
    case Face::Normal:
        fill.setColorAt(0, QColor(0x40, 0x46, 0x50));
        fill.setColorAt(1, QColor(0x2b, 0x2f, 0x36));
        border = QColor(0x4d, 0x54, 0x5f);
        break;
    case Face::Hover:
        fill.setColorAt(0, QColor(0x4c, 0x56, 0x63));
        fill.setColorAt(1, QColor(0x34, 0x3b, 0x45));
        border = Rgb(kAccent);
        break;
    case Face::Pressed:
        fill.setColorAt(0, QColor(0x21, 0x25, 0x2b));
        fill.setColorAt(1, QColor(0x2e, 0x34, 0x3c));
        border = Rgb(kAccent).darker(140);
        break;
    case Face::Disabled:
        fill.setColorAt(0, QColor(0x2c, 0x2f, 0x35));
        fill.setColorAt(1, QColor(0x27, 0x2a, 0x2f));
        border = QColor(0x37, 0x3b, 0x42);
        break;
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    const QRectF inner = area.adjusted(0.5, 0.5, -0.5, -0.5);
    if (shape == FaceShape::Round) {
        painter.drawEllipse(inner);
    } else {
        painter.drawRoundedRect(inner, 5, 5);
    }
}

} // namespace

QFont UiFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QImage FaceStrip(QSize faceSize, QColor background, FaceShape shape, const DrawFaceContent& content)
{
    QImage strip(faceSize.width() * 4, faceSize.height(), QImage::Format_RGB32);
    strip.fill(background);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int k = 0; k < 4; ++k) {
        const Face face = kFaces[k];
        QRectF area(k * faceSize.width(), 0, faceSize.width(), faceSize.height());
        PaintFaceBody(painter, area, face, shape);
        // A pressed face moves its content down by a pixel, as if pushed in.
        const QRectF contentArea = face == Face::Pressed ? area.translated(0, 1) : area;
        painter.save();
        content(painter, contentArea, face, InkOf(face));
        painter.restore();
    }
    return strip;
}

namespace {

DrawFaceContent TextContent(const QString& text, int pixelSize)
{
    return [text, pixelSize](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
        painter.setFont(UiFont(pixelSize, true));
        painter.setPen(ink);
        painter.drawText(area, Qt::AlignCenter, text);
    };
}

void DrawTriangle(QPainter& painter, QPointF a, QPointF b, QPointF c)
{
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    painter.drawPath(path);
}

void DrawPlayerGlyph(QPainter& painter, const QRectF& area, PlayerGlyph glyph, const QColor& ink)
{
    const QPointF c = area.center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    switch (glyph) {
    case PlayerGlyph::Play:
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
        painter.drawRect(QRectF(c.x() - 9, c.y() - 8, 3, 16));
        DrawTriangle(painter, c + QPointF(-5, 0), c + QPointF(8, -8), c + QPointF(8, 8));
        break;
    case PlayerGlyph::Next:
        painter.drawRect(QRectF(c.x() + 6, c.y() - 8, 3, 16));
        DrawTriangle(painter, c + QPointF(5, 0), c + QPointF(-8, -8), c + QPointF(-8, 8));
        break;
    case PlayerGlyph::Capture: {
        painter.drawRoundedRect(QRectF(c.x() - 11, c.y() - 6, 22, 15), 3, 3);
        painter.drawRect(QRectF(c.x() - 4, c.y() - 9, 8, 4));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x2b, 0x2f, 0x36), 2));
        painter.drawEllipse(c + QPointF(0, 1.5), 4.5, 4.5);
        break;
    }
    }
}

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
    const double step = area.width() * 0.14;
    const QSizeF card(area.width() - 2 * step, area.height() - 2 * step);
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
    painter.drawEllipse(QPointF(front.left() + card.width() * 0.7, front.top() + card.height() * 0.3),
                        card.width() * 0.09, card.width() * 0.09);
    QPainterPath hills;
    hills.moveTo(front.left() + card.width() * 0.1, front.bottom() - card.height() * 0.14);
    hills.lineTo(front.left() + card.width() * 0.38, front.top() + card.height() * 0.42);
    hills.lineTo(front.left() + card.width() * 0.58, front.bottom() - card.height() * 0.34);
    hills.lineTo(front.left() + card.width() * 0.7, front.top() + card.height() * 0.55);
    hills.lineTo(front.right() - card.width() * 0.1, front.bottom() - card.height() * 0.14);
    hills.closeSubpath();
    painter.setBrush(accent.darker(150));
    painter.drawPath(hills);
}

QImage Plain(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

QImage TopBar()
{
    QImage bar = Plain({8, 34}, kTopBarColour);
    QPainter painter(&bar);
    painter.fillRect(0, 0, 8, 1, QColor(0x3a, 0x3f, 0x48));
    painter.fillRect(0, 33, 8, 1, QColor(0x12, 0x14, 0x17));
    return bar;
}

QImage BottomBar()
{
    QImage bar = Plain({8, 189}, kBottomBarColour);
    QPainter painter(&bar);
    painter.fillRect(0, 0, 8, 1, QColor(0x12, 0x14, 0x17));
    painter.fillRect(0, 1, 8, 1, QColor(0x34, 0x39, 0x41));
    return bar;
}

int BoxBorder()
{
    return 6;
}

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

QImage ProgressStrip()
{
    return Plain({8, 2}, Rgb(kAccent));
}

QImage WorkStrip()
{
    return Plain({8, 4}, Rgb(kAccent).darker(170));
}

namespace {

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

QImage OptionButtonStrip(const QString& title)
{
    return FaceStrip({160, 60}, kBottomBarColour, FaceShape::Rounded,
                     [title](QPainter& painter, const QRectF& area, Face face, const QColor&) {
                         painter.setFont(UiFont(11, true));
                         painter.setPen(face == Face::Disabled ? QColor(0x50, 0x56, 0x5f)
                                        : face == Face::Hover  ? Rgb(kAccent)
                                                               : Rgb(kInkMuted));
                         painter.drawText(QRectF(area.left(), area.top() + 5, area.width(), 14), Qt::AlignCenter,
                                          title.toUpper());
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

QImage LoadButtonStrip()
{
    return FaceStrip({96, 26}, kTopBarColour, FaceShape::Rounded,
                     [](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
                         DrawFolder(painter, area.topLeft() + QPointF(16, 7), {15, 12}, ink);
                         painter.setFont(UiFont(13, true));
                         painter.setPen(ink);
                         painter.drawText(area.adjusted(36, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                                          QStringLiteral("Load"));
                     });
}

QImage RunButtonStrip()
{
    return FaceStrip({190, 60}, kBottomBarColour, FaceShape::Rounded,
                     [](QPainter& painter, const QRectF& area, Face face, const QColor& ink) {
                         const QPointF c = area.center();
                         painter.setPen(Qt::NoPen);
                         painter.setBrush(face == Face::Disabled ? ink : Rgb(kAccent));
                         painter.drawEllipse(QPointF(c.x() - 40, c.y()), 13, 13);
                         painter.setBrush(face == Face::Disabled ? QColor(0x2a, 0x2d, 0x32) : QColor(0x1b, 0x1e, 0x23));
                         DrawTriangle(painter, QPointF(c.x() - 44, c.y() - 6), QPointF(c.x() - 44, c.y() + 6),
                                      QPointF(c.x() - 34, c.y()));
                         painter.setFont(UiFont(22, true));
                         painter.setPen(ink);
                         painter.drawText(QRectF(c.x() - 20, area.top(), 90, area.height()),
                                          Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Start"));
                     });
}

QImage CancelButtonStrip()
{
    return FaceStrip({190, 60}, kBottomBarColour, FaceShape::Rounded,
                     [](QPainter& painter, const QRectF& area, Face, const QColor& ink) {
                         const QPointF c = area.center();
                         painter.setPen(QPen(QColor(0xe0, 0x5a, 0x4f), 3, Qt::SolidLine, Qt::RoundCap));
                         painter.drawLine(QPointF(c.x() - 52, c.y() - 7), QPointF(c.x() - 38, c.y() + 7));
                         painter.drawLine(QPointF(c.x() - 52, c.y() + 7), QPointF(c.x() - 38, c.y() - 7));
                         painter.setFont(UiFont(22, true));
                         painter.setPen(ink);
                         painter.drawText(QRectF(c.x() - 26, area.top(), 100, area.height()),
                                          Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Cancel"));
                     });
}

QImage BrowseButtonStrip()
{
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
                         painter.setBrush(Qt::NoBrush);
                         painter.drawEllipse(c, 9, 9);
                         painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
                         painter.drawLine(c, c + QPointF(0, -6));
                         painter.drawLine(c, c + QPointF(4, 3));
                     });
}

namespace {

const QColor kQuestionTop(0xf4, 0xf5, 0xf7);
const QColor kQuestionBottom(0xdc, 0xe0, 0xe5);

} // namespace

QImage DialogButtonStrip(const QString& face)
{
    // The buttons sit near the bottom of the light background; their corners take its colour there.
    return FaceStrip({95, 33}, kQuestionBottom, FaceShape::Rounded, TextContent(face, 13));
}

QImage QuestionBackground()
{
    QImage picture(443, 266, QImage::Format_RGB888);
    QPainter painter(&picture);
    QLinearGradient fill(0, 0, 0, 266);
    fill.setColorAt(0, kQuestionTop);
    fill.setColorAt(1, kQuestionBottom);
    painter.fillRect(picture.rect(), fill);
    painter.fillRect(QRect(0, 0, 443, 3), Rgb(kAccent));
    painter.setPen(QColor(0xc4, 0xca, 0xd2));
    painter.drawLine(24, 190, 419, 190);
    return picture;
}

QImage StartupPicture()
{
    QImage picture(900, 385, QImage::Format_RGB888);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QRadialGradient glow(QPointF(450, 170), 520);
    glow.setColorAt(0, QColor(0x24, 0x29, 0x31));
    glow.setColorAt(1, QColor(0x0d, 0x0f, 0x12));
    painter.fillRect(picture.rect(), glow);

    // The drop zone.
    painter.setPen(QPen(QColor(0x3c, 0x43, 0x4d), 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(150, 46, 600, 290), 18, 18);

    DrawMark(painter, QRectF(405, 78, 90, 78), QColor(0x5a, 0x62, 0x6e), Rgb(kAccent));

    painter.setPen(Rgb(kInkLight));
    painter.setFont(UiFont(30, true));
    painter.drawText(QRectF(150, 176, 600, 40), Qt::AlignCenter, QStringLiteral("Click \u201cLoad\u201d to open a video"));
    painter.setPen(Rgb(kInkMuted));
    painter.setFont(UiFont(18, false));
    painter.drawText(QRectF(150, 220, 600, 28), Qt::AlignCenter,
                     QStringLiteral("or drag a video file from your file manager and drop it here"));
    painter.setFont(UiFont(13, false));
    painter.setPen(QColor(0x66, 0x6d, 0x78));
    painter.drawText(QRectF(150, 284, 600, 22), Qt::AlignCenter,
                     QStringLiteral("AVI \u00b7 MPEG \u00b7 WMV \u00b7 VOB \u00b7 FLV \u00b7 RealMedia \u00b7 MP4 \u00b7 3GP \u00b7 MOV \u00b7 MKV"));

    // An arrow up to the Load button at the top right of the window.
    painter.setPen(QPen(Rgb(kAccent), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath arrow;
    arrow.moveTo(762, 196);
    arrow.cubicTo(806, 176, 786, 96, 778, 24);
    painter.drawPath(arrow);
    painter.setBrush(Rgb(kAccent));
    painter.setPen(Qt::NoPen);
    DrawTriangle(painter, QPointF(777, 8), QPointF(768, 26), QPointF(787, 25));
    return picture;
}

QImage AboutLogo()
{
    QImage picture(443, 266, QImage::Format_RGB888);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // A light band at the top carries the name and the version number, written in black.
    QLinearGradient band(0, 0, 0, 130);
    band.setColorAt(0, QColor(0xee, 0xf1, 0xf5));
    band.setColorAt(1, QColor(0xd2, 0xda, 0xe3));
    painter.fillRect(QRect(0, 0, 443, 130), band);
    QLinearGradient lower(0, 130, 0, 266);
    lower.setColorAt(0, QColor(0x26, 0x2a, 0x30));
    lower.setColorAt(1, QColor(0x17, 0x1a, 0x1e));
    painter.fillRect(QRect(0, 130, 443, 136), lower);
    painter.fillRect(QRect(0, 130, 443, 3), Rgb(kAccent));

    DrawMark(painter, QRectF(26, 30, 70, 61), QColor(0x5a, 0x62, 0x6e), Rgb(kAccent));

    painter.setPen(QColor(0x1b, 0x22, 0x2c));
    painter.setFont(UiFont(40, true));
    painter.drawText(QRectF(112, 34, 260, 48), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Velmora"));
    painter.setFont(UiFont(13, false));
    painter.setPen(QColor(0x45, 0x4f, 0x5c));
    painter.drawText(QRectF(114, 82, 240, 18), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Video to pictures"));
    // "Version" stands just before the version label at (401, 80).
    painter.setFont(UiFont(13, true));
    painter.setPen(QColor(0x1b, 0x22, 0x2c));
    painter.drawText(QRectF(300, 80, 97, 16), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("Version"));

    painter.setPen(Rgb(kInkLight));
    painter.setFont(UiFont(14, true));
    painter.drawText(QRectF(26, 152, 400, 20), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Made by Brindlewick"));
    painter.setPen(Rgb(kInkMuted));
    painter.setFont(UiFont(12, false));
    painter.drawText(QRectF(26, 176, 400, 60), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("Brindlewick makes small, friendly tools for people who work with video. "
                                    "Velmora turns any stretch of a video into numbered still pictures or "
                                    "one animated GIF."));
    painter.setPen(QColor(0x66, 0x6d, 0x78));
    painter.setFont(UiFont(11, false));
    painter.drawText(QRectF(26, 236, 400, 16), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Free software under the GNU General Public License, version 3 or later."));
    return picture;
}

} // namespace velmora::artwork
