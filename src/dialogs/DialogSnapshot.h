// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

class QToolButton;

namespace velmora::dialogs {

// Undo for the settings dialogs: the state of every named control of a dialog is written into an
// in-memory stream when a showing starts, and read back into the same controls when the dialog
// is closed any way but OK. One instance per dialog, owned by that dialog.
//
// A control's state is its geometry, its own visibility and enabled flag, and each of the
// properties listed in DialogSnapshot.cpp that the control has (text, title, check state, list
// index, scroll range and position) plus its user property (for instance a swatch's colour).
// Controls are recorded in the dialog's child order; a control takes part when it has an object
// name that is not one of Qt's internal ones ("qt_...").
class DialogSnapshot {
public:
    // True while a snapshot exists for the current showing.
    bool SnapshotTaken() const { return snapshotTaken_; }
    // OK was pressed during the current showing.
    bool Accepted = false;

    // The first activation of a showing: clears Accepted and takes the snapshot. Later activations
    // of the same showing change nothing, so an OK whose settings could not be written stays
    // accepted while the user looks at the error. Returns false when writing the stream failed
    // (the caller beeps; the dialog stays usable); a failed write still counts as the showing's
    // snapshot, so a later activation does not retry.
    bool TakeOnce(const QWidget& dialog);

    // Restores every recorded control when Accepted is false, then forgets the snapshot in every
    // case. Returns false when the stream could not be read back completely; controls read
    // before the fault keep their restored state.
    bool Close(QWidget& dialog);

    // The saved stream, present from the snapshot until the close (for diagnostics and tests).
    const std::optional<QByteArray>& Stream() const { return stream_; }

private:
    bool snapshotTaken_ = false;
    std::optional<QByteArray> stream_;
};

// Places a dialog so that its centre lies over the centre of the main window, with integer
// division of the outer sizes. Nothing happens without a main window.
void CentreOnWindow(QWidget& dialog, const QWidget* mainWindow);

// Key filter of the number edits: of the printable characters only the digits "0".."9" and the
// full stop pass; backspace, editing keys and shortcuts (copy, paste, select all) are left alone.
// Install it on an edit as event filter; it does not own or outlive anything but itself.
class NumberKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when a key press producing this text is dropped.
    static bool Drops(const QString& typedText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A number in the shortest general decimal form with at most 15 significant digits and the
// user's locale's decimal separator, without group separators: 0.01 -> "0.01", 1.5 -> "1.5",
// 5 -> "5", 0.1 + 0.2 -> "0.3".
QString ShortestDecimalText(double value);

// A pair of up and down arrows that is not bound to any edit: a click only reports its direction,
// and the dialog applies its own stepping rule to the edit beside it. Holding an arrow repeats.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    // The same as a click on one arrow (keyboard-free stepping, tests).
    void Click(bool up) { emit clicked(up); }

signals:
    void clicked(bool up);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

// The settings dialogs' face: a Tahoma-like sans serif whose character cell is `cellPixels` high.
QFont DialogFont(int cellPixels);

// Paints a control's background in one grey (red, green and blue all `level`).
void FillGrey(QWidget& control, int level);

} // namespace velmora::dialogs
