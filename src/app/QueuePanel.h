// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/VideoQueue.h"

#include <QRect>
#include <QWidget>

#include <cstddef>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The queue beside the preview: a row for each video (its name, length, state and the pictures
// written), the total of a run of the queue, and the buttons that take videos out of it. It shows
// a VideoQueue and tells which row the user chose; the window loads, runs and removes.
class QueuePanel : public QWidget {
    Q_OBJECT
public:
    explicit QueuePanel(QWidget* parent);

    // The design width beside the preview.
    static constexpr int kWidth = 320;

    // Its place right of the preview; a hidden panel keeps its design size for its controls.
    void PlaceBeside(const QRect& place);

    // Every row afresh, the loaded one selected.
    void ShowQueue(const velmora::VideoQueue& queue);
    // One row's state and pictures again.
    void ShowRow(const velmora::VideoQueue& queue, std::size_t index);
    // The total of a run: `done` videos of `total` finished, `share` (0..1) of the current one.
    void ShowTotal(int done, int total, double share);
    // During a run the rows cannot be chosen nor taken out.
    void SetRunning(bool running);

signals:
    void VideoChosen(int index);
    void RemoveChosen(int index);
    void ClearChosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Fill(QTreeWidgetItem& item, const velmora::QueuedVideo& video) const;
    void ShowCount(const velmora::VideoQueue& queue);
    static QString StateText(velmora::QueuedState state);

    QLabel* title_ = nullptr;
    QLabel* count_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QLabel* total_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* clear_ = nullptr;
    bool showing_ = false; // rows being filled: a change of selection is no choice of the user
};
