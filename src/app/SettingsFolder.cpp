// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsFolder.h"

#include "settings/SetupFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include <utility>

namespace velmora {

namespace {

const QString kSettingsSubfolder = QStringLiteral("Brindlewick/Velmora/");

// The login program may never keep the start-up waiting for long.
constexpr int kLoginNameTimeoutMs = 5000;

struct Account {
    QString Name;
    QString Home;
};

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
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

// Whether the folder, or the nearest folder above it that exists, and every folder above that,
// belong to the account or to the superuser: then making the folder and writing in it put
// nothing into a folder of another user.
bool OnlyOwnOrSystemFoldersOnTheWay(const QString& folder, uid_t account)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    for (;;) {
        struct stat status {};
        // Followed through links: a link to another user's folder leads into it.
        if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
            if (status.st_uid != account && status.st_uid != 0) {
                return false;
            }
        } else if (errno != ENOENT && errno != ENOTDIR) {
            return false;
        }
        if (path == QStringLiteral("/") || path.isEmpty()) {
            return true;
        }
        const QString parent = QFileInfo(path).path();
        if (parent == path) {
            return true;
        }
        path = parent;
    }
}

bool WritableFolder(const QString& folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// The settings subfolder of a documents folder, made when missing; nothing when it would lie in
// another user's folder or cannot be made or written.
std::optional<QString> UsableSettingsFolderIn(const QString& documents, uid_t account, QString& why)
{
    const QString folder = settings::WithTrailingSeparator(documents) + kSettingsSubfolder;
    if (!OnlyOwnOrSystemFoldersOnTheWay(folder, account)) {
        why = QCoreApplication::translate("SetupIni", "%1 belongs to another user, and Velmora writes nothing there").arg(folder);
        return std::nullopt;
    }
    if (!FolderExistsOrCreated(folder) || !WritableFolder(folder)) {
        why = QCoreApplication::translate("SetupIni", "%1 cannot be made or written").arg(folder);
        return std::nullopt;
    }
    return folder;
}

} // namespace

QString LoginNameFromProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(kLoginNameTimeoutMs)) {
        return {};
    }
    if (!process.waitForFinished(kLoginNameTimeoutMs)) {
        process.kill();
        process.waitForFinished(kLoginNameTimeoutMs);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {};
    }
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
    if (!folder.startsWith(runningHome + QLatin1Char('/'))) {
        return documentsFolder;
    }
    return QDir::cleanPath(userHome) + folder.mid(runningHome.size());
}

QString DesktopUserDocumentsFolder(const QString& documentsFolder)
{
    return DocumentsFolderForUser(documentsFolder, LoginNameFromProgram(QStringLiteral("logname")));
}

SettingsFolderChoice ChooseSettingsFolder(const SettingsFolderSources& sources)
{
    // The documents folders to try, the desktop user's first.
    QStringList documentsFolders;
    const auto add = [&documentsFolders](const QString& folder) {
        if (!folder.isEmpty() && !documentsFolders.contains(QDir::cleanPath(folder))) {
            documentsFolders.append(QDir::cleanPath(folder));
        }
    };
    if (!sources.DocumentsFolder.isEmpty() && sources.DesktopUserDocuments) {
        add(sources.DesktopUserDocuments(sources.DocumentsFolder));
    }
    add(sources.DocumentsFolder);
    add(sources.AccountDocumentsFolder);

    QString firstWhy;
    for (const QString& documents : documentsFolders) {
        QString why;
        if (const std::optional<QString> folder = UsableSettingsFolderIn(documents, sources.Account, why)) {
            SettingsFolderChoice choice{*folder, {}};
            if (!firstWhy.isEmpty()) {
                choice.Note = QCoreApplication::translate("SetupIni", "Settings are kept in %1Setup.ini: %2.").arg(*folder, firstWhy);
            }
            return choice;
        }
        if (firstWhy.isEmpty()) {
            firstWhy = why;
        }
    }
    if (firstWhy.isEmpty()) {
        firstWhy = QCoreApplication::translate("SetupIni", "there is no documents folder");
    }

    // The executable's folder only when it is the account's own (a build or an unpacked copy),
    // never one of the system's, which the superuser owns and may write: pictures and settings
    // do not belong among the programs.
    const QString executableFolder = settings::WithTrailingSeparator(sources.ExecutableFolder);
    struct stat status {};
    if (!executableFolder.isEmpty() && sources.Account != 0 &&
        ::stat(QFile::encodeName(executableFolder).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == sources.Account && WritableFolder(executableFolder)) {
        return {executableFolder, QCoreApplication::translate("SetupIni", "Settings are kept in %1Setup.ini: %2.").arg(executableFolder, firstWhy)};
    }
    return {QString(), QCoreApplication::translate("SetupIni", "Settings are not kept: %1. Choose the output folder before the first run.")
                           .arg(firstWhy)};
}

QString ResolveSettingsFolder(const SettingsFolderSources& sources)
{
    return ChooseSettingsFolder(sources).Folder;
}

SettingsFolderChoice ChooseSettingsFolder()
{
    SettingsFolderSources sources;
    sources.DocumentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    sources.ExecutableFolder = QCoreApplication::applicationDirPath();
    sources.DesktopUserDocuments = DesktopUserDocumentsFolder;
    const Account running = RunningAccount();
    if (!running.Home.isEmpty()) {
        sources.AccountDocumentsFolder = running.Home + QStringLiteral("/Documents");
    }
    return ChooseSettingsFolder(sources);
}

} // namespace velmora
