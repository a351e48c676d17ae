// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SeekBarGrip.h"

#include "ui/Artwork.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Turns mouse events on the band into signals with bar positions, and paints the marks and the
// knob. BarOffset links the two coordinate systems: BarX subtracts it from the pointer, paintEvent
// adds it to the playhead. The widget never moves the playhead itself; that takes a call to
// SetPlayheadX.
constexpr int kKnobRadius = 5;

} // namespace

SeekBarGrip::SeekBarGrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SeekBarGrip"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    // Hover shows the time under the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void SeekBarGrip::CoverBar(const QRect& bar, int height)
{
    // An even bar has its middle between two pixels and center() gives the upper one, hence the 1.
    // A bar at y 100, 2 high, under a band of 20 gives 100 - 10 + 1 = 91, so the band spans 91 to
    // 110.
    setGeometry(bar.x() - BarOffset, bar.center().y() - height / 2 + (bar.height() % 2 == 0 ? 1 : 0),
                bar.width() + 2 * BarOffset, height);
}

void SeekBarGrip::SetPlayheadX(int x)
{
    if (x != playheadX_) {
        playheadX_ = x;
        update();
    }
}

void SeekBarGrip::SetMarks(std::vector<std::int64_t> timesUs, std::int64_t durationUs)
{
    marks_.Set(std::move(timesUs), durationUs);
    update();
}

int SeekBarGrip::BarX(const QMouseEvent& event) const
{
    // Not clamped: a press 2 pixels into the band gives -4.
    return qRound(event.position().x()) - BarOffset;
}

void SeekBarGrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Painted first, so that the knob lies over the ticks.
    marks_.Paint(painter, QRect(BarOffset, 0, width() - 2 * BarOffset, height()), height());
    if (playheadX_ < 0) {
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(playheadX_ + BarOffset, height() / 2.0);
    painter.setPen(QPen(QColor::fromRgb(velmora::artwork::kInkLight), 1.5));
    painter.setBrush(QColor::fromRgb(velmora::artwork::kAccent));
    painter.drawEllipse(centre, kKnobRadius, kKnobRadius);
}

void SeekBarGrip::mousePressEvent(QMouseEvent* event)
{
    emit pressed(BarX(*event));
    event->accept();
}

void SeekBarGrip::mouseMoveEvent(QMouseEvent* event)
{
    emit moved(BarX(*event), event->globalPosition().toPoint());
    event->accept();
}

void SeekBarGrip::mouseReleaseEvent(QMouseEvent* event)
{
    emit released(BarX(*event));
    event->accept();
}

void SeekBarGrip::leaveEvent(QEvent* event)
{
    emit leftBand();
    QWidget::leaveEvent(event);
}
