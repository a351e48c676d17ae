// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/PictureBox.h"

#include "controls/ControlAccessibility.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

// Two widgets hold a picture and repaint it on demand: the picture setters store it and call
// update(), and paintEvent draws it later. Mouse releases inside the control emit clicked
// directly, while Space, Return and Enter go through click(), which adds the enabled check. The
// opaque surface also fills whatever its picture leaves uncovered.
TImage::TImage(QWidget* owner) : QWidget(owner)
{
    velmora::controls::InstallControlAccessibility();
}

void TImage::setKeyboardButton(bool on)
{
    keyboardButton_ = on;
    setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
    // The role follows: the interface is made afresh.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(this)));
}

void TImage::click()
{
    if (isEnabled()) {
        emit clicked();
    }
}

void TImage::setPicture(const QImage& picture)
{
    picture_ = picture;
    // Without stretch the picture decides the control's size, so turn stretch on before setting a
    // picture if the present size must stay. A null picture leaves the size alone.
    if (!stretch_ && !picture_.isNull()) {
        resize(picture_.size());
    }
    update();
}

void TImage::setStretch(bool on)
{
    stretch_ = on;
    update();
}

void TImage::setBorder(QMargins border)
{
    border_ = border;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (picture_.isNull()) {
        return;
    }
    QPainter painter(this);
    if (!stretch_) {
        painter.drawImage(QPoint(0, 0), picture_);
    } else if (border_.isNull()) {
        painter.drawImage(rect(), picture_);
    } else {
        // Only the part inside the margins stretches both ways: with 10 px left and right, a 100
        // px wide picture on a 300 px wide control spreads its middle 80 px over 280.
        qDrawBorderPixmap(&painter, rect(), border_, QPixmap::fromImage(picture_));
    }
    if (keyboardButton_ && hasFocus()) {
        velmora::controls::PaintFocusRing(painter, *this);
    }
}

void TImage::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!keyboardButton_ || !press || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // Repeats are accepted as well, so a held key clicks once and its repeats do not reach the
    // parent.
    if (!event->isAutoRepeat()) {
        click();
    }
}

void TImage::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void TImage::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(event->button(), event->position().toPoint());
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Qt sends the release to the widget that took the press, so dragging out before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

TPaintBox::TPaintBox(QWidget* owner) : QWidget(owner)
{
    velmora::controls::InstallControlAccessibility();
    // The picture covers the whole surface; nothing underneath needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::setPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget is opaque, so the pixels outside a smaller or null picture must be painted here.
    if (picture_.size() != size()) {
        painter.fillRect(rect(), Qt::black);
    }
    painter.drawImage(QPoint(0, 0), picture_);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void TPaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit resized();
}
