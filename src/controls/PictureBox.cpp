// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/PictureBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

TImage::TImage(QWidget* owner) : QWidget(owner) {}

void TImage::setPicture(const QImage& picture)
{
    picture_ = picture;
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
        qDrawBorderPixmap(&painter, rect(), border_, QPixmap::fromImage(picture_));
    }
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(event->button(), event->position().toPoint());
    event->accept();
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

TPaintBox::TPaintBox(QWidget* owner) : QWidget(owner)
{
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
