// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

namespace velmora {

// Where the main window opens: its own size, its least size and the top-left corner of its frame.
struct MainWindowPlace {
    QSize ClientSize;
    QSize MinimumSize;
    QPoint FrameTopLeft;
};

// The main window of `designSize` (at least `minimumSize`) with `frame` around it, on a screen
// whose free area is `available`: centred on the area, then moved `cascade` steps down and to the
// right so that copies of the program that run at once do not hide each other. Where the area is
// smaller than the window with its frame, the window and its least size shrink to fit, so that
// the title bar and every edge stay on the screen; a step that would leave the area starts again
// from its top-left corner.
MainWindowPlace PlaceMainWindow(QSize designSize, QSize minimumSize, QMargins frame, const QRect& available,
                                int cascade);

// The frame a window manager will most likely put around the window while it has not said yet:
// a title bar and thin borders.
QMargins GuessedWindowFrame();

// The number of this copy of the program among those running for the user: the lowest that no
// other copy holds, held as long as this object lives. Each number is a lock file in `folder` (the
// user's runtime folder when empty); a copy that ended without letting go frees its number, as
// the lock names a process that is gone. Without a usable folder every copy is number 0.
class WindowSlot {
public:
    explicit WindowSlot(const QString& folder = {});
    int Number() const { return number_; }

private:
    std::unique_ptr<QLockFile> lock_;
    int number_ = 0;
};

} // namespace velmora
