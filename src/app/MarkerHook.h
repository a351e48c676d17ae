// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/TimeWindow.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmora {

// The drag of the start and end markers: watches every mouse event of the program before the
// widget it is meant for, and hands left-button presses, moves and releases on a marker panel to
// the time window. It never consumes an event. Installed on the application at start-up and
// removed at close (its destruction removes it too).
class MarkerHook : public QObject {
    Q_OBJECT
public:
    // The marker panels receive their own mouse events (their pictures let them through); while
    // the button is held, the panel it went down on receives every move and the release.
    MarkerHook(QWidget& startMarker, QWidget& endMarker, frames::TimeWindow& timeWindow);
    ~MarkerHook() override;

    void Install();
    void Remove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> Panel1;
    QPointer<QWidget> Panel2;
    frames::TimeWindow& timeWindow_;
    bool installed_ = false;
};

} // namespace velmora
