// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SetupIni.h"

#include "settings/SetupFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

#include <utility>

namespace velmora {

namespace {

// Finds the folder for Setup.ini and creates it when it is missing. The overload without arguments
// collects the real places and passes them to the other one, which sends the documents folder
// through the DesktopUserDocuments hook, appends this subfolder and falls back to the executable's
// folder. The hook asks a child program for the login name and then exchanges one home folder for
// another with the help of the password database. A failure on that path travels as an empty
// string and ends in the unchanged documents folder, so the caller needs no error handling.
const QString kSettingsSubfolder = QStringLiteral("Brindlewick/Velmora/");

// The login program may never keep the start-up waiting for long.
constexpr int kLoginNameTimeoutMs = 5000;

struct Account {
    QString Name;
    QString Home;
};

// The effective user id counts, so a program started through sudo sees root here. The entry points
// into storage that the next getpw call may overwrite, which is why both strings are copied out at
// once. An id without an entry gives two empty strings.
Account RunningAccount()
{
    const passwd* entry = getpwuid(geteuid());
    if (entry == nullptr) {
        return {};
    }
    return {QString::fromLocal8Bit(entry->pw_name), QString::fromLocal8Bit(entry->pw_dir)};
}

QString HomeOfUser(const QString& name)
{
    const QByteArray encoded = name.toLocal8Bit();
    const passwd* entry = getpwnam(encoded.constData());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_dir) : QString();
}

bool FolderExistsOrCreated(const QString& folder)
{
    // A plain file of that name fails both tests, as mkpath cannot turn it into a folder.
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

} // namespace

QString LoginNameFromProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Error output lands in the same text, so a warning printed beside the name makes it more than
    // one word and the result is rejected below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A program that reads its input meets the end of file instead of waiting for a terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(kLoginNameTimeoutMs)) {
        return {};
    }
    if (!process.waitForFinished(kLoginNameTimeoutMs)) {
        // The second wait collects the killed child before process is destroyed. Each wait has its
        // own limit, so the three together can take up to 15000 ms.
        process.kill();
        process.waitForFinished(kLoginNameTimeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {};
    }
    // Trimming removes the newline that ends the output, so the check below finds only newlines
    // inside the text.
    const QString name = QString::fromLocal8Bit(process.readAll()).trimmed();
    // A login name is one word; anything else is a message, not a name.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char(' '))) {
        return {};
    }
    return name;
}

QString DocumentsFolderForUser(const QString& documentsFolder, const QString& loginName)
{
    const Account running = RunningAccount();
    if (loginName.isEmpty() || running.Name.isEmpty() || loginName == running.Name) {
        return documentsFolder;
    }
    const QString userHome = HomeOfUser(loginName);
    if (userHome.isEmpty() || running.Home.isEmpty()) {
        return documentsFolder;
    }
    const QString runningHome = QDir::cleanPath(running.Home);
    const QString folder = QDir::cleanPath(documentsFolder);
    if (folder == runningHome) {
        return QDir::cleanPath(userHome);
    }
    // The added slash keeps a neighbour with a longer name out: "/home/kim" is no parent of
    // "/home/kimberly/Documents".
    if (!folder.startsWith(runningHome + QLatin1Char('/'))) {
        return documentsFolder;
    }
    // The rest keeps its leading slash: with "/root" as the running home, "/root/Documents" leaves
    // "/Documents", which for a user home of "/home/kim" gives "/home/kim/Documents".
    return QDir::cleanPath(userHome) + folder.mid(runningHome.size());
}

QString DesktopUserDocumentsFolder(const QString& documentsFolder)
{
    return DocumentsFolderForUser(documentsFolder, LoginNameFromProgram(QStringLiteral("logname")));
}

QString ResolveSettingsFolder(const SettingsFolderSources& sources)
{
    const QString executableFolder = settings::WithTrailingSeparator(sources.ExecutableFolder);
    QString documents = sources.DocumentsFolder;
    if (documents.isEmpty()) {
        return executableFolder;
    }
    if (sources.DesktopUserDocuments) {
        documents = sources.DesktopUserDocuments(documents);
    }
    const QString folder = settings::WithTrailingSeparator(documents) + kSettingsSubfolder;
    if (!FolderExistsOrCreated(folder)) {
        return executableFolder;
    }
    return folder;
}

QString ResolveSettingsFolder()
{
    SettingsFolderSources sources;
    sources.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    sources.ExecutableFolder = QCoreApplication::applicationDirPath();
    sources.DesktopUserDocuments = DesktopUserDocumentsFolder;
    return ResolveSettingsFolder(sources);
}

} // namespace velmora
