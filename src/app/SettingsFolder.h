// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include <sys/types.h>
#include <unistd.h>

// Where Setup.ini lives. Its keys and their reading are the settings module's (SetupFile).
namespace velmora {

// Where the settings folder comes from; the window passes the real places, tests their own.
struct SettingsFolderSources {
    QString DocumentsFolder;  // documents folder of the account the program runs under
    QString ExecutableFolder; // folder of the running executable
    // Moves the documents folder to the one of the user logged on to the desktop; returns it
    // unchanged on any failure. Not set: no correction.
    std::function<QString(const QString&)> DesktopUserDocuments;
    // "Documents" in the home folder that the password database gives the account, for when the
    // documents folder above lies elsewhere (a home folder kept from another user, as "sudo -E"
    // does). Empty: none.
    QString AccountDocumentsFolder;
    // The account the program runs under, whose folders the settings may go to.
    uid_t Account = geteuid();
};

// The folder that holds Setup.ini, ending with "/", and what the user is told about it.
struct SettingsFolderChoice {
    // Empty when no folder can hold the settings: they are then not kept, and the output folder
    // must be chosen.
    QString Folder;
    // Where the settings are kept and why, when that is not the usual place; empty otherwise.
    QString Note;
};

// The settings folder: documents folder + "Brindlewick/Velmora/", for the user logged on to the
// desktop, created with its parents. Nothing is ever created in a folder of another account: a
// documents folder inside one (the desktop user's, when the program runs under another account,
// as under sudo) gives way to the running account's own, and that to the executable's folder
// when it is the account's own writable folder (never a folder of the system's, which belong to
// the superuser), and that to none.
SettingsFolderChoice ChooseSettingsFolder(const SettingsFolderSources& sources);
SettingsFolderChoice ChooseSettingsFolder();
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
