// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where Setup.ini lives. Its keys and their reading are the settings module's (SetupFile).
namespace velmora {

// The folder that holds Setup.ini: documents folder + "Brindlewick/Velmora/", for the user logged
// on to the desktop; created with its parents; the executable's folder when that fails. Always
// ends with "/".
QString ResolveSettingsFolder();

// Where the settings folder comes from; the window passes the real places, tests their own.
struct SettingsFolderSources {
    QString DocumentsFolder;  // documents folder of the account the program runs under
    QString ExecutableFolder; // folder of the running executable
    // Moves the documents folder to the one of the user logged on to the desktop; returns it
    // unchanged on any failure. Not set: no correction.
    std::function<QString(const QString&)> DesktopUserDocuments;
};
QString ResolveSettingsFolder(const SettingsFolderSources& sources);

// The desktop user's documents folder: the login name comes from the `logname` program, run as a
// child process (argument list, no shell) with its output read through a pipe. When that name
// differs from the account the program runs under, the part of the path inside this account's
// home folder is moved into that user's home folder (from the password database). Any failure
// leaves the folder unchanged.
QString DesktopUserDocumentsFolder(const QString& documentsFolder);

// The login name written by a program such as `logname` (trimmed); empty when the program cannot
// be run, fails or prints nothing.
QString LoginNameFromProgram(const QString& program, const QStringList& arguments = {});

// The documents folder for the named user, mapped through the two accounts' home folders; the
// folder unchanged when the name is empty, is the running account, is unknown, or the folder
// does not lie inside the running account's home.
QString DocumentsFolderForUser(const QString& documentsFolder, const QString& loginName);

} // namespace velmora
