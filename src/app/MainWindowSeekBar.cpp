// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's seek bar grip and the reading beside the bar, the picture's menu that sets the
// points, and the title that names the video.
#include "app/MainWindow.h"

#include "app/SeekBarGrip.h"
#include "controls/PictureBox.h"
#include "frames/TimeWindow.h"
#include "imaging/LocalFileName.h"
#include "video/ClockText.h"
#include "video/Player.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolTip>

// Turns mouse signals of the seek bar grip into calls on the player, and shows times, a menu and a
// title around the picture. Presses, drags and releases travel as a pixel x through RunPlayer; the
// tool tip asks the player for the time at that pixel. The menu's entries act on the time window
// instead. These paths share player_, FVideoState and the session, and the tip and the menu do
// nothing without a video or during a run.
void TForm1::ConnectSeekBarGrip()
{
    connect(SeekGrip, &SeekBarGrip::pressed, this,
            [this](int x) { RunPlayer([x](velmora::Player& p) { p.SeekBarPressed(x); }); });
    connect(SeekGrip, &SeekBarGrip::moved, this, [this](int x, QPoint globalAt) {
        // A move reaches the player only while a drag is under way; the time under the pointer is
        // shown for a plain hover too.
        if (player_ && player_->SeekBarDragging()) {
            RunPlayer([x](velmora::Player& p) { p.SeekBarDragged(x); });
        }
        ShowTimeUnderPointer(x, globalAt);
    });
    connect(SeekGrip, &SeekBarGrip::released, this,
            [this](int x) { RunPlayer([x](velmora::Player& p) { p.SeekBarReleased(x); }); });
    connect(SeekGrip, &SeekBarGrip::leftBand, this, [] { QToolTip::hideText(); });
}

void TForm1::ShowTimeUnderPointer(int x, QPoint globalAt)
{
    if (!player_ || !FVideoState.HasVideo() || RunUnderWay()) {
        return;
    }
    const QString time = QString::fromStdString(velmora::PositionClockText(player_->TimeAtBarPixel(x)));
    // The text is also kept as the grip's own tool tip, so one that Qt raises by itself after a
    // pause shows the same time as the call below.
    SeekGrip->setToolTip(time);
    QToolTip::showText(globalAt, time, SeekGrip);
}

void TForm1::BuildDisplayMenu()
{
    DisplayMenu = new QMenu(this);
    DisplayMenu->setObjectName(QStringLiteral("DisplayMenu"));
    // The keys are shown beside the entries; the window's key handler answers them.
    QAction* start = DisplayMenu->addAction(tr("Set start here") + QStringLiteral("\tI"));
    QAction* end = DisplayMenu->addAction(tr("Set end here") + QStringLiteral("\tO"));
    connect(start, &QAction::triggered, this, [this] {
        // Tested when the entry is chosen, not when the menu opens: popup() returns at once, so
        // the session may have begun closing in between.
        if (timeWindow_ && !session_.Closing()) {
            timeWindow_->SetStartAtShownPicture();
        }
    });
    connect(end, &QAction::triggered, this, [this] {
        if (timeWindow_ && !session_.Closing()) {
            timeWindow_->SetEndAtShownPicture();
        }
    });
    // Qt emits customContextMenuRequested only under this policy.
    Display->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Display, &QWidget::customContextMenuRequested, this, &TForm1::ShowDisplayMenu);
}

void TForm1::ShowDisplayMenu(QPoint at)
{
    if (!FVideoState.HasVideo() || RunUnderWay() || session_.Closing()) {
        return;
    }
    DisplayMenu->popup(Display->mapToGlobal(at));
}

void TForm1::NameLoadedFileInTitle(bool loaded)
{
    // With a video at /films/clip.mp4 the title becomes "clip.mp4 - Velmora"; with none loaded the
    // name is empty and "Velmora" stands alone.
    const QString name = loaded ? QFileInfo(velmora::imaging::LocalFileNameText(session_.VideoPath())).fileName()
                                : QString();
    setWindowTitle(name.isEmpty() ? QStringLiteral("Velmora") : name + QStringLiteral(" - Velmora"));
}

void TForm1::SetPositionTime(std::int64_t timeUs)
{
    // The total comes from FVideoState, so the duration must be set there before this is called
    // for a new video.
    PositionTime->setText(QStringLiteral("%1 / %2").arg(QString::fromStdString(velmora::PositionClockText(timeUs)),
                                                        QString::fromStdString(velmora::PositionClockText(FVideoState.DurationUs))));
}

void TForm1::TimeWindowChanged()
{
    RecountPictures();
}
