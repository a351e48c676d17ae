// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/GlintButton.h"

#include "controls/ControlAccessibility.h"

#include "ui/Artwork.h"
#include "ui/CoreTexts.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int kFadeIntervalMs = 10;
constexpr int kFadeStep = 10;
constexpr int kLastStep = 255;
constexpr int kDefaultSide = 105;

// Products a x d / 256 rounded down, for a = 0..255 and d = -255..255, so that a fade step costs a
// look-up and an addition per channel. The contents are fixed, so every button shares one table.
class ProductTable {
public:
    ProductTable() : entries_(std::make_unique<std::int32_t[]>(256 * kRow))
    {
        for (int a = 0; a < 256; ++a) {
            for (int d = -255; d <= 255; ++d) {
                const int product = a * d;
                // Floor division: C++ truncates toward zero, the fade needs rounding down.
                const int floored = product >= 0 ? product / 256 : -((-product + 255) / 256);
                entries_[static_cast<std::size_t>(a * kRow + d + 255)] = floored;
            }
        }
    }

    const std::int32_t* Row(int step) const { return entries_.get() + static_cast<std::size_t>(step) * kRow; }

private:
    static constexpr int kRow = 511;
    std::unique_ptr<std::int32_t[]> entries_;
};

const ProductTable& Table()
{
    static const ProductTable table;
    return table;
}

// normal := normal + step x (hover - normal) / 256 per channel, in 8-bit arithmetic.
void BlendInto(QImage& normal, const QImage& hover, int step)
{
    const std::int32_t* row = Table().Row(step);
    const int bytesPerRow = normal.width() * 3;
    for (int y = 0; y < normal.height(); ++y) {
        std::uint8_t* out = normal.scanLine(y);
        const std::uint8_t* over = hover.constScanLine(y);
        for (int i = 0; i < bytesPerRow; ++i) {
            out[i] = static_cast<std::uint8_t>(out[i] + row[over[i] - out[i] + 255]);
        }
    }
}

} // namespace

TGlintButton::TGlintButton(QWidget* owner) : QWidget(owner)
{
    resize(kDefaultSide, kDefaultSide);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tab brings the focus; a click does not take it, so that the keys keep acting where they did
    // (Space on the preview plays and pauses).
    setFocusPolicy(Qt::TabFocus);
    velmora::controls::InstallControlAccessibility();
    Fbmp1 = QImage(0, 0, QImage::Format_RGB888);
    Fbmp2 = QImage(0, 0, QImage::Format_RGB888);
    MYTIME.setInterval(kFadeIntervalMs);
    MYTIME.setTimerType(Qt::PreciseTimer);
    connect(&MYTIME, &QTimer::timeout, this, &TGlintButton::AnimationTick);
    Table();
    UpdateCaptionFont();
}

TGlintButton::~TGlintButton() = default;

std::uint8_t TGlintButton::BlendChannel(int step, std::uint8_t normal, std::uint8_t hover)
{
    return static_cast<std::uint8_t>(normal + Table().Row(step)[hover - normal + 255]);
}

void TGlintButton::setPicture(const QImage& strip)
{
    FPicture = strip.convertToFormat(QImage::Format_RGB888);
    if (strip.width() > 0 && strip.height() > 0) {
        setFixedSize(strip.width() / 4, strip.height());
        FAni = true;
    }
    CutFadeFaces();
    ShowRestingFace();
}

void TGlintButton::setMYText(const QString& text)
{
    FMYText = text;
    ShowRestingFace();
    velmora::controls::AnnounceNameChange(*this);
}

void TGlintButton::setMYTextTranslated(bool on)
{
    FMYTextTranslated = on;
    ShowRestingFace();
    velmora::controls::AnnounceNameChange(*this);
}

void TGlintButton::click()
{
    if (isEnabled()) {
        emit clicked();
    }
}

QString TGlintButton::MYTextShown() const
{
    return FMYTextTranslated ? velmora::ui::CoreText(FMYText.toStdString()) : FMYText;
}

void TGlintButton::setMYTextColor(QColor color)
{
    FMYTextColor = color;
    ShowRestingFace();
}

void TGlintButton::setMYTextSize(int pixels)
{
    FMYTextSize = pixels;
    UpdateCaptionFont();
    ShowRestingFace();
}

void TGlintButton::setMYTextLeft_Space(int offset)
{
    FMYTextLeft_Space = offset;
    ShowRestingFace();
}

void TGlintButton::setMYTextTop_Space(int offset)
{
    FMYTextTop_Space = offset;
    ShowRestingFace();
}

QImage TGlintButton::ShownFace() const
{
    return shown_;
}

QImage TGlintButton::Face(int k) const
{
    QImage face(width(), height(), QImage::Format_RGB888);
    face.fill(Qt::black);
    const int faceWidth = FPicture.width() / 4;
    if (faceWidth > 0) {
        QPainter painter(&face);
        painter.drawImage(QPoint(0, 0), FPicture, QRect(k * faceWidth, 0, faceWidth, FPicture.height()));
    }
    return face;
}

void TGlintButton::CutFadeFaces()
{
    Fbmp1 = Face(0);
    Fbmp2 = Face(1);
}

void TGlintButton::Show(QImage face)
{
    shown_ = std::move(face);
    DrawCaption(shown_);
    update();
}

void TGlintButton::ShowRestingFace()
{
    Show(Face(isEnabled() ? 0 : 3));
}

void TGlintButton::UpdateCaptionFont()
{
    if (FMYTextSize <= 0) {
        return;
    }
    // The size is the height of the character cell (ascent + descent), not the em size that
    // Qt's pixel size means, so scale the em until the cell has the asked height.
    QFont font = velmora::artwork::UiFont(FMYTextSize, true);
    const int cell = QFontMetrics(font).height();
    if (cell > 0 && cell != FMYTextSize) {
        font.setPixelSize(std::max(1, (FMYTextSize * FMYTextSize + cell / 2) / cell));
    }
    captionFont_ = font;
}

void TGlintButton::DrawCaption(QImage& target) const
{
    const QString caption = MYTextShown();
    if (caption.isEmpty() || FMYTextSize <= 0 || target.isNull()) {
        return;
    }
    const QFontMetrics metrics(captionFont_);
    const int textWidth = metrics.horizontalAdvance(caption);
    const int textHeight = metrics.height();
    const int x = width() / 2 + FMYTextLeft_Space - textWidth / 2;
    const int y = height() / 2 + FMYTextTop_Space - textHeight / 2;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(captionFont_);
    painter.setPen(FMYTextColor);
    painter.drawText(QPoint(x, y + metrics.ascent()), caption);
}

void TGlintButton::StopFade()
{
    MYTIME.stop();
    Fenter = false;
    Fleave = false;
}

void TGlintButton::AnimationTick()
{
    if (!isEnabled()) {
        StopFade();
        return;
    }
    if (Fbmp1.size() != size()) {
        CutFadeFaces(); // resized since the picture was set
    }
    // A step past either end finishes the fade on the exact face, so the last blend (250 going
    // up, 5 going down) stays visible for a whole tick before it.
    if (FCount < 0 || FCount > kLastStep) {
        if (Fenter) {
            FCount = kLastStep;
            Show(Fbmp2);
        } else {
            FCount = 0;
            Show(Fbmp1);
        }
        StopFade();
        return;
    }
    // Each step is blended afresh from the two cut faces, so nothing accumulates.
    QImage blend = Fbmp1.copy();
    BlendInto(blend, Fbmp2, FCount);
    Show(std::move(blend));
    if (Fenter) {
        FCount += kFadeStep;
    } else if (Fleave) {
        FCount -= kFadeStep;
    }
}

void TGlintButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), shown_);
    if (hasFocus()) {
        velmora::controls::PaintFocusRing(painter, *this);
    }
}

namespace {

bool PressesButton(const QKeyEvent& key)
{
    // Enter of the number pad carries the keypad modifier; any other modifier makes a shortcut.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return modifiers == Qt::NoModifier &&
           (key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

} // namespace

void TGlintButton::keyPressEvent(QKeyEvent* event)
{
    if (!PressesButton(*event) || !isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat() || pressingKey_ != 0) {
        return;
    }
    // Down while the key is held, as under the mouse; the release presses it.
    pressingKey_ = event->key();
    StopFade();
    FCount = kLastStep;
    Show(Face(2));
}

void TGlintButton::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != pressingKey_ || pressingKey_ == 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) {
        return;
    }
    pressingKey_ = 0;
    FCount = 0;
    ShowRestingFace();
    click();
}

void TGlintButton::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TGlintButton::focusOutEvent(QFocusEvent* event)
{
    // A key held while the focus leaves presses nothing.
    if (pressingKey_ != 0) {
        pressingKey_ = 0;
        ShowRestingFace();
    }
    QWidget::focusOutEvent(event);
    update();
}

void TGlintButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled()) {
        if (FAni) {
            Fenter = true;
            Fleave = false;
            MYTIME.start();
        } else {
            Show(Face(1));
        }
    }
    QWidget::enterEvent(event);
    emit mouseEntered();
}

void TGlintButton::leaveEvent(QEvent* event)
{
    if (isEnabled()) {
        if (FAni) {
            Fleave = true;
            Fenter = false;
            MYTIME.start();
        } else {
            Show(Face(0));
        }
    }
    QWidget::leaveEvent(event);
    emit mouseLeft();
}

void TGlintButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    StopFade();
    FCount = kLastStep;
    Show(Face(2));
    event->accept();
}

void TGlintButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    StopFade();
    Show(Face(1));
    event->accept();
    if (rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void TGlintButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A fade must not paint over the disabled face; the next hover starts from the normal one.
        StopFade();
        FCount = 0;
        ShowRestingFace();
    }
    QWidget::changeEvent(event);
}
