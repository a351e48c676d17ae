// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QWidget>

#include <optional>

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

} // namespace velmora::dialogs
