// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPlacement.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace velmora {

namespace {

// One step of the cascade: about a title bar's height.
constexpr int kCascadeStep = 32;
// More copies than this start the cascade again.
constexpr int kSlotCount = 16;

// Where a frame of `extent` stands in `room` when its centre is moved `offset` on from the centre
// of the room; an offset past the room's far end starts again from its near end.
int Placed(int roomStart, int room, int extent, int offset)
{
    const int play = room - extent;
    if (play <= 0) {
        return roomStart;
    }
    return roomStart + (play / 2 + offset) % (play + 1);
}

} // namespace

MainWindowPlace PlaceMainWindow(QSize designSize, QSize minimumSize, QMargins frame, const QRect& available,
                                int cascade)
{
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    MainWindowPlace place;
    place.ClientSize = designSize.boundedTo(room);
    place.MinimumSize = minimumSize.boundedTo(room);
    const QSize outer = place.ClientSize.grownBy(frame);
    const int offset = std::max(0, cascade) * kCascadeStep;
    place.FrameTopLeft = QPoint(Placed(available.left(), available.width(), outer.width(), offset),
                                Placed(available.top(), available.height(), outer.height(), offset));
    return place;
}

QMargins GuessedWindowFrame()
{
    return {4, 32, 4, 4};
}

WindowSlot::WindowSlot(const QString& folder)
{
    QString where = folder;
    if (where.isEmpty()) {
        where = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }
    if (where.isEmpty() || !QDir().mkpath(where)) {
        return;
    }
    const QDir dir(where);
    for (int number = 0; number < kSlotCount; ++number) {
        auto lock = std::make_unique<QLockFile>(dir.filePath(QStringLiteral("velmora-window-%1.lock").arg(number)));
        // A lock whose process has gone is taken over at once.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            lock_ = std::move(lock);
            number_ = number;
            return;
        }
    }
}

} // namespace velmora
