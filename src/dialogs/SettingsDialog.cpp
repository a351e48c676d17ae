// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/SettingsDialog.h"

#include "ui/Theme.h"

#include <QApplication>
#include <QEvent>

namespace velmora::dialogs {

SettingsDialog::SettingsDialog(QWidget* mainWindow, ui::DesignScale layout)
    : QDialog(mainWindow), FMainWindow(mainWindow), FLayout(layout)
{
    ui::UseDialogTitleBar(*this);
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
    // The activation steps also run here: a window manager that does not hand the new dialog the
    // focus must not leave a showing without its snapshot.
    FormActivate();
}

bool SettingsDialog::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        FormActivate();
    }
    return QDialog::event(event);
}

void SettingsDialog::FormShow()
{
    ui::CentreOnWindow(*this, FMainWindow);
}

void SettingsDialog::FormActivate()
{
    RefreshControls();
    if (FSnapshot.SnapshotTaken()) {
        return;
    }
    ShowingBegins();
    if (!FSnapshot.TakeOnce(*this)) {
        QApplication::beep();
    }
}

void SettingsDialog::done(int result)
{
    FormClose();
    QDialog::done(result);
    if (FSnapshot.Accepted) {
        emit ChoiceKept();
    }
}

void SettingsDialog::FormClose()
{
    if (!CloseSnapshot()) {
        QApplication::beep();
    }
}

bool SettingsDialog::CloseSnapshot()
{
    return FSnapshot.Close(*this);
}

} // namespace velmora::dialogs
