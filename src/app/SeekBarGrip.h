// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/SeekBarMarks.h"

#include <QWidget>

// The seek bar's hit area and its playhead. The bar itself is a slim strip; this band over it is
// tall enough to hit, takes the presses, moves and releases for the whole bar and draws the
// playhead, a knob where the progress strip ends. Positions it reports are pixels from the bar's
// left end, which lies BarOffset pixels inside the band.
class SeekBarGrip : public QWidget {
    Q_OBJECT
public:
    explicit SeekBarGrip(QWidget* parent);

    // Room left and right of the bar, so that the knob shows whole at the bar's ends.
    static constexpr int BarOffset = 6;

    // Places the band over a bar of this geometry (in the parent's coordinates), centred on it.
    void CoverBar(const QRect& bar, int height);
    // The playhead at x pixels from the bar's left end; hidden while negative.
    void SetPlayheadX(int x);
    int PlayheadX() const { return playheadX_; }
    // Where the pictures of the frames dialog's choice by content will fall (none by default).
    void SetMarks(std::vector<std::int64_t> timesUs, std::int64_t durationUs);
    const SeekBarMarks& Marks() const { return marks_; }

signals:
    void pressed(int x);
    void moved(int x, QPoint globalAt);
    void released(int x);
    void leftBand();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int BarX(const QMouseEvent& event) const;

    int playheadX_ = -1;
    SeekBarMarks marks_;
};
