// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MarkerHook.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace velmora {

// Filters the application's events down to left-button drags on two marker panels and passes them
// to the time window as screen positions. Install and Remove share installed_, so repeating either
// does nothing more. The time window is held by reference and must outlive this object.
MarkerHook::MarkerHook(QWidget& startMarker, QWidget& endMarker, frames::TimeWindow& timeWindow)
    : Panel1(&startMarker), Panel2(&endMarker), timeWindow_(timeWindow)
{
}

MarkerHook::~MarkerHook()
{
    Remove();
}

void MarkerHook::Install()
{
    if (!installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        installed_ = true;
    }
}

void MarkerHook::Remove()
{
    if (installed_ && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
    installed_ = false;
}

bool MarkerHook::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return false;
    }
    // A destroyed panel leaves its QPointer null, which equals no watched object.
    const bool onStart = watched == Panel1.data();
    const bool onEnd = watched == Panel2.data();
    if (!onStart && !onEnd) {
        return false;
    }
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const frames::Marker marker = onStart ? frames::Marker::Start : frames::Marker::End;
    // Screen coordinates stay comparable even if the panel itself moves during the drag.
    const int screenX = qRound(mouse->globalPosition().x());
    switch (type) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            timeWindow_.MarkerPressed(screenX);
        }
        break;
    case QEvent::MouseMove:
        // Qt reports no button in button() for a move, so moves are passed on unfiltered, even
        // without a press.
        timeWindow_.MarkerMoved(marker, screenX);
        break;
    default:
        if (mouse->button() == Qt::LeftButton) {
            timeWindow_.MarkerReleased(marker);
        }
        break;
    }
    return false;
}

} // namespace velmora
