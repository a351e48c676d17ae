// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlatformServices.h"

#include "ui/DialogKit.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace velmora {

// Answers the window's requests with modal Qt dialogs, the desktop's URL handler and a D-Bus call
// to the file manager. Each dialog call blocks in its own event loop until the user answers, so
// other events are handled meanwhile. Cancelling is reported through empty results, not errors.
void PlatformServices::Inform(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}

void PlatformServices::InformTips(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Information, QCoreApplication::translate("PlatformServices", "Tips"), text, QMessageBox::Ok, parent);
    box.exec();
}

bool PlatformServices::AskTips(QWidget* parent, const QString& text)
{
    // Yes is the default button, so Enter accepts; Escape counts as No and gives false.
    return QMessageBox::question(parent, QCoreApplication::translate("PlatformServices", "Tips"), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

QString PlatformServices::RunOpenDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QStringList PlatformServices::RunOpenDialogForFiles(QFileDialog& dialog)
{
    // No test for an empty selection is needed here, since an empty list already means that
    // nothing was chosen.
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

PlatformServices::SaveChoice PlatformServices::RunSaveDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        // Both fields are empty then; callers can tell a cancel by File.
        return {};
    }
    return {dialog.selectedFiles().constFirst(), dialog.selectedNameFilter()};
}

QString PlatformServices::ChooseFolder(QWidget* parent, const QString& prompt, const QString& startFolder)
{
    QFileDialog browser(parent, prompt, startFolder);
    // Directory mode makes the selection a folder, and ShowDirsOnly keeps files out of the list.
    browser.setFileMode(QFileDialog::Directory);
    browser.setOption(QFileDialog::ShowDirsOnly, true);
    ui::TidyFileDialog(browser);
    if (browser.exec() != QDialog::Accepted || browser.selectedFiles().isEmpty()) {
        return {};
    }
    return browser.selectedFiles().constFirst();
}

bool PlatformServices::OpenUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QString FileManagerAddress(const QString& filePath)
{
    // QUrl's default text is for people to read: it leaves spaces and letters as they are.
    return QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded);
}

// Tries the file manager's D-Bus interface first and falls back to opening the folder. True means
// that the request was accepted, not that a window is seen to be open.
bool PlatformServices::ShowInFileManager(const QString& filePath)
{
    QDBusInterface fileManager(QStringLiteral("org.freedesktop.FileManager1"),
                               QStringLiteral("/org/freedesktop/FileManager1"),
                               QStringLiteral("org.freedesktop.FileManager1"), QDBusConnection::sessionBus());
    if (fileManager.isValid()) {
        const QStringList items{FileManagerAddress(filePath)};
        // The call waits for the reply; an error reply makes it invalid and leads on to the
        // fallback below.
        const QDBusReply<void> reply = fileManager.call(QStringLiteral("ShowItems"), items, QString());
        if (reply.isValid()) {
            return true;
        }
    }
    // For /pics/a.png this opens /pics, without selecting the file.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

} // namespace velmora
