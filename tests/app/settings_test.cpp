// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SetupIni.h"
#include "settings/SetupFile.h"
#include "support/TextFiles.h"
#include "support/TestClips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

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

// A documents folder that cannot hold the settings folder (here a plain file, which stops even
// the superuser), or none at all, sends the settings next to the executable.
TEST(SettingsFolder, FallsBackToTheExecutablesFolderWhenItCannotBeCreated)
{
    ScratchFolder scratch;
    WriteText(Q(scratch.File("Documents")), "not a folder");
    for (const QString& documents : {Q(scratch.File("Documents")), QString()}) {
        SettingsFolderSources sources;
        sources.DocumentsFolder = documents;
        sources.ExecutableFolder = Q(scratch.File("bin"));
        EXPECT_EQ(ResolveSettingsFolder(sources), Q(scratch.File("bin")) + "/") << documents.toStdString();
    }

    // Setup.ini then lives beside the executable and the output folder defaults to it.
    QDir().mkpath(Q(scratch.File("bin")));
    SettingsFolderSources sources;
    sources.DocumentsFolder = Q(scratch.File("Documents"));
    sources.ExecutableFolder = Q(scratch.File("bin"));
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
