// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SettingsFolder.h"
#include "settings/SetupFile.h"
#include "support/TextFiles.h"
#include "support/TestClips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <optional>

namespace velmora {
namespace {

using testsupport::Q;
using testsupport::ReadText;
using testsupport::ScratchFolder;
using testsupport::WriteText;

TEST(SettingsFolder, IsCreatedUnderTheDocumentsFolder)
{
    ScratchFolder scratch;
    SettingsFolderSources sources;
    sources.DocumentsFolder = Q(scratch.File("Documents"));
    sources.ExecutableFolder = Q(scratch.File("bin"));
    const QString folder = ResolveSettingsFolder(sources);
    EXPECT_EQ(folder, Q(scratch.File("Documents")) + "/Brindlewick/Velmora/");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// An account other than the one running the tests, to own folders; the superuser may hand a
// folder to it. Nothing when the tests cannot.
std::optional<uid_t> OtherAccount()
{
    if (geteuid() != 0) {
        return std::nullopt;
    }
    return uid_t{65534};
}

void GiveTo(const QString& folder, uid_t account)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(folder.toLocal8Bit().constData(), account, account), 0);
}

// A documents folder that cannot hold the settings folder (here a plain file, which stops even
// the superuser), or none at all, sends the settings next to the executable, when that folder is
// the account's own.
TEST(SettingsFolder, FallsBackToTheExecutablesFolderWhenItCannotBeCreated)
{
    ScratchFolder scratch;
    WriteText(Q(scratch.File("Documents")), "not a folder");
    // The superuser owns the system's folders, where no settings go: the folder is another
    // account's, which the test may make it when it runs as the superuser.
    const uid_t account = OtherAccount().value_or(geteuid());
    if (account == 0) {
        GTEST_SKIP() << "no account but the superuser's to own the folder";
    }
    GiveTo(Q(scratch.File("bin")), account);
    for (const QString& documents : {Q(scratch.File("Documents")), QString()}) {
        SettingsFolderSources sources;
        sources.DocumentsFolder = documents;
        sources.ExecutableFolder = Q(scratch.File("bin"));
        sources.Account = account;
        const SettingsFolderChoice choice = ChooseSettingsFolder(sources);
        EXPECT_EQ(choice.Folder, Q(scratch.File("bin")) + "/") << documents.toStdString();
        // Where the settings went is said.
        EXPECT_TRUE(choice.Note.startsWith("Settings are kept in " + Q(scratch.File("bin")) + "/Setup.ini: "))
            << choice.Note.toStdString();
    }

    // Setup.ini then lives beside the executable and the output folder defaults to it.
    SettingsFolderSources sources;
    sources.DocumentsFolder = Q(scratch.File("Documents"));
    sources.ExecutableFolder = Q(scratch.File("bin"));
    sources.Account = account;
    const QString folder = ResolveSettingsFolder(sources);
    const settings::SetupFile ini(folder);
    EXPECT_EQ(ini.FilePath(), Q(scratch.File("bin")) + "/Setup.ini");
    EXPECT_EQ(settings::ReadFolder(ini, settings::kOutputDir), folder);
    EXPECT_TRUE(ini.Write("OutputFormat", "3"));
    EXPECT_TRUE(QFileInfo::exists(Q(scratch.File("bin/Setup.ini"))));
}

TEST(SettingsFolder, FollowsTheDesktopUsersDocumentsFolder)
{
    ScratchFolder scratch;
    SettingsFolderSources sources;
    sources.DocumentsFolder = Q(scratch.File("mine"));
    sources.ExecutableFolder = Q(scratch.File("bin"));
    sources.DesktopUserDocuments = [&](const QString& documents) {
        EXPECT_EQ(documents, Q(scratch.File("mine")));
        return Q(scratch.File("theirs"));
    };
    EXPECT_EQ(ResolveSettingsFolder(sources), Q(scratch.File("theirs")) + "/Brindlewick/Velmora/");
}

// Run as the superuser for another desktop user (sudo), the settings never go into that user's
// home: nothing is made there, and the settings stay with the account that runs.
TEST(SettingsFolder, NothingIsCreatedInAnotherUsersHome)
{
    const std::optional<uid_t> other = OtherAccount();
    if (!other) {
        GTEST_SKIP() << "only the superuser can make a folder of another user here";
    }
    ScratchFolder scratch;
    GiveTo(Q(scratch.File("alice")), *other);
    QDir().mkpath(Q(scratch.File("root")));

    struct Case {
        const char* Name;
        bool DesktopCorrection; // the desktop user's folder comes from the login name
    };
    for (const Case c : {Case{"desktop user's documents", true}, Case{"a home folder kept from that user", false}}) {
        SCOPED_TRACE(c.Name);
        SettingsFolderSources sources;
        sources.ExecutableFolder = Q(scratch.File("bin"));
        sources.Account = 0;
        if (c.DesktopCorrection) {
            sources.DocumentsFolder = Q(scratch.File("root/Documents"));
            sources.DesktopUserDocuments = [&](const QString&) { return Q(scratch.File("alice/Documents")); };
        } else {
            sources.DocumentsFolder = Q(scratch.File("alice/Documents"));
            sources.AccountDocumentsFolder = Q(scratch.File("root/Documents"));
        }
        const SettingsFolderChoice choice = ChooseSettingsFolder(sources);
        EXPECT_EQ(choice.Folder, Q(scratch.File("root/Documents")) + "/Brindlewick/Velmora/");
        EXPECT_FALSE(QFileInfo::exists(Q(scratch.File("alice/Documents"))));
        EXPECT_TRUE(choice.Note.contains(Q(scratch.File("root/Documents")) + "/Brindlewick/Velmora/Setup.ini"))
            << choice.Note.toStdString();
        EXPECT_TRUE(choice.Note.contains(Q(scratch.File("alice/Documents")) + "/Brindlewick/Velmora/ belongs to another user"))
            << choice.Note.toStdString();
    }

    // A link into that user's home leads there too.
    GiveTo(Q(scratch.File("alice/Pictures")), *other);
    ASSERT_TRUE(QFile::link(Q(scratch.File("alice/Pictures")), Q(scratch.File("root/Linked"))));
    SettingsFolderSources sources;
    sources.DocumentsFolder = Q(scratch.File("root/Linked"));
    sources.AccountDocumentsFolder = Q(scratch.File("root/Documents"));
    sources.Account = 0;
    EXPECT_EQ(ChooseSettingsFolder(sources).Folder, Q(scratch.File("root/Documents")) + "/Brindlewick/Velmora/");
    EXPECT_FALSE(QFileInfo::exists(Q(scratch.File("alice/Pictures/Brindlewick"))));
}

// With a home that cannot hold the settings, the settings are not kept; the program's own folder,
// here the superuser's as every system folder is, never becomes the settings or the output folder.
TEST(SettingsFolder, AnUnusableHomeNeverMakesTheProgramsFolderTheOutputFolder)
{
    ScratchFolder scratch;
    WriteText(Q(scratch.File("Documents")), "not a folder");
    QDir().mkpath(Q(scratch.File("bin")));
    SettingsFolderSources sources;
    sources.DocumentsFolder = Q(scratch.File("Documents"));
    sources.ExecutableFolder = Q(scratch.File("bin"));
    // The program's folder belongs to the superuser; running as the superuser is no exception.
    if (geteuid() != 0) {
        GTEST_SKIP() << "the scratch folders are the superuser's only when the tests run as the superuser";
    }
    sources.Account = 0;
    const SettingsFolderChoice choice = ChooseSettingsFolder(sources);
    EXPECT_EQ(choice.Folder, "");
    EXPECT_TRUE(choice.Note.startsWith("Settings are not kept: " + Q(scratch.File("Documents")) +
                                       "/Brindlewick/Velmora/ cannot be made or written."))
        << choice.Note.toStdString();

    // Nothing is kept, and the output folder is left to be chosen.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Q(scratch.Path())));
    const settings::SetupFile ini(choice.Folder);
    EXPECT_EQ(settings::ReadFolder(ini, settings::kOutputDir), "");
    EXPECT_FALSE(settings::WriteFolder(ini, settings::kOutputDir, Q(scratch.File("pictures"))));
    EXPECT_FALSE(QFileInfo::exists(Q(scratch.File("Setup.ini"))));
    QDir::setCurrent(current);
    EXPECT_FALSE(QFileInfo::exists(Q(scratch.File("bin/Setup.ini"))));
}

TEST(DesktopUser, LoginNameComesFromTheProgramsOutputOnly)
{
    EXPECT_EQ(LoginNameFromProgram("/bin/echo", {"  alice \n"}), "alice");
    // Failures and anything that is not one plain word leave the name unknown.
    EXPECT_EQ(LoginNameFromProgram("/nonexistent/logname"), "");
    EXPECT_EQ(LoginNameFromProgram("/bin/false"), "");
    EXPECT_EQ(LoginNameFromProgram("/bin/echo", {"logname: no login name"}), "");
    EXPECT_EQ(LoginNameFromProgram("/bin/echo", {"../../etc"}), "");
    // The argument reaches the program as it is: no shell ever sees it.
    EXPECT_EQ(LoginNameFromProgram("/bin/echo", {"$(id)"}), "$(id)");
}

TEST(DesktopUser, DocumentsFolderMovesIntoThatUsersHome)
{
    const passwd* self = getpwuid(geteuid());
    ASSERT_NE(self, nullptr);
    const QString home = QDir::cleanPath(QString::fromLocal8Bit(self->pw_dir));
    const QString documents = home + "/Documents";

    EXPECT_EQ(DocumentsFolderForUser(documents, ""), documents);
    EXPECT_EQ(DocumentsFolderForUser(documents, QString::fromLocal8Bit(self->pw_name)), documents);
    EXPECT_EQ(DocumentsFolderForUser(documents, "no-such-user-velmora"), documents);

    // Any other account of the password database will do as the desktop user.
    const passwd* other = nullptr;
    setpwent();
    while ((other = getpwent()) != nullptr) {
        if (other->pw_uid != self->pw_uid && QDir::cleanPath(QString::fromLocal8Bit(other->pw_dir)) != home) {
            break;
        }
    }
    if (other == nullptr) {
        endpwent();
        GTEST_SKIP() << "no second account on this machine";
    }
    const QString otherName = QString::fromLocal8Bit(other->pw_name);
    const QString otherHome = QDir::cleanPath(QString::fromLocal8Bit(other->pw_dir));
    endpwent();
    EXPECT_EQ(DocumentsFolderForUser(documents, otherName), otherHome + "/Documents");
    // A documents folder outside the home folder is left where it is.
    EXPECT_EQ(DocumentsFolderForUser("/srv/shared/Documents", otherName), "/srv/shared/Documents");
}

} // namespace
} // namespace velmora
