// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QFileDialog;
class QWidget;

namespace velmora {

// What the window asks of the desktop: message boxes, the open and save dialogs, the folder
// browser, links and the file manager. The window calls only this, so tests answer the dialogs
// themselves.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // A plain information box with an OK button.
    virtual void Inform(QWidget* parent, const QString& text);
    // A box with the caption "Tips" and an OK button, for a failure that ended a run.
    virtual void InformTips(QWidget* parent, const QString& text);
    // A question with the caption "Tips" and the buttons Yes and No; true for Yes.
    virtual bool AskTips(QWidget* parent, const QString& text);
    // Runs the prepared open dialog; the chosen file, or empty when the user cancelled.
    virtual QString RunOpenDialog(QFileDialog& dialog);
    // Runs the prepared open dialog of several files; the chosen files, none when cancelled.
    virtual QStringList RunOpenDialogForFiles(QFileDialog& dialog);
    // What the user chose in a save dialog: the file as typed or picked, and the type selected
    // when the dialog closed (one of its name filters).
    struct SaveChoice {
        QString File; // empty when the user cancelled
        QString NameFilter;
    };
    // Runs the prepared save dialog.
    virtual SaveChoice RunSaveDialog(QFileDialog& dialog);
    // The folder browser; the chosen folder, or empty when the user cancelled.
    virtual QString ChooseFolder(QWidget* parent, const QString& prompt, const QString& startFolder);
    // Opens a web page, a local page or a "mailto:" link in the desktop's program for it.
    virtual bool OpenUrl(const QUrl& url);
    // Shows the file selected in the desktop's file manager; when no file manager answers, opens
    // the folder that holds it.
    virtual bool ShowInFileManager(const QString& filePath);
};

// The address by which the file manager is asked to show a file: a file:// address with every
// byte that an address may not hold as such (a space, a letter beyond ASCII) percent-encoded, as
// the file manager's interface expects it.
QString FileManagerAddress(const QString& filePath);

} // namespace velmora
