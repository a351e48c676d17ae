// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/DialogSnapshot.h"
#include "ui/DialogKit.h"

#include <QDialog>
#include <QPointer>

namespace velmora::dialogs {

// What the settings dialogs (format, size, pictures per second) share: a showing is centred on
// the main window, its first activation records the controls, and a close any way but OK puts
// them back. A failed record or restore beeps and leaves the dialog usable. The dialogs hook
// their own steps in around the snapshot.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    const DialogSnapshot& Snapshot() const { return FSnapshot; }
    // The factor by which the dialog's design positions and sizes are scaled for the theme's type.
    const ui::DesignScale& Layout() const { return FLayout; }

    void done(int result) override;

signals:
    // A showing in which OK was pressed has closed, whichever way: the choice of the dialog is
    // the one to keep. (The format dialog stays open when OK cannot store its format; its close
    // box then keeps the accepted choice.)
    void ChoiceKept();

protected:
    explicit SettingsDialog(QWidget* mainWindow, ui::DesignScale layout = ui::DesignScale());

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

    void FormShow();
    void FormActivate();
    void FormClose();

    // Runs at every activation, before the snapshot is looked at: brings controls that depend on
    // others up to date, so that the snapshot records what the user sees.
    virtual void RefreshControls() {}
    // Runs once per showing, just before its snapshot is taken.
    virtual void ShowingBegins() {}
    // Puts the controls back (unless OK was pressed) and forgets the snapshot; false when the
    // stream could not be read back completely.
    virtual bool CloseSnapshot();

    QPointer<QWidget> FMainWindow;
    DialogSnapshot FSnapshot;
    ui::DesignScale FLayout;
};

} // namespace velmora::dialogs
