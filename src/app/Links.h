// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>

// The addresses that the help button and the menu open, kept in one place.
namespace velmora::links {

// The user guide ships with the program as a local page.
inline constexpr const char* kUserGuideFile = "user-guide.html";
// Opened when the user guide is not installed.
inline constexpr const char* kHomePage = "https://brindlewick.org/velmora/";
// The subject names the version, so that a mail says which program it is about.
inline constexpr const char* kSupportMail = "mailto:support@brindlewick.org?subject=Velmora%20" VELMORA_VERSION;
inline constexpr const char* kSupportTwitter = "https://twitter.com/brindlewick";

// Where the user guide may lie: the data folder of the installed tree the program runs from
// (bin/../share/velmora), the folders of a build tree (beside the executable, the source tree's
// docs folder for a build tree inside the source tree), then the desktop's data folders. The
// program's own tree comes first, so that a build run beside an installed copy opens its own guide.
inline QStringList UserGuideCandidates()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList candidates;
    candidates << appDir + QStringLiteral("/../share/velmora/") + kUserGuideFile
               << appDir + QStringLiteral("/docs/") + kUserGuideFile
               << appDir + QStringLiteral("/../docs/") + kUserGuideFile
               << appDir + QStringLiteral("/../../docs/") + kUserGuideFile;
    for (const QString& dataDir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        candidates << dataDir + QStringLiteral("/velmora/") + kUserGuideFile;
    }
    return candidates;
}

// The user guide, at the given section ("" for its top), or the home page when not installed.
inline QUrl UserGuideUrl(const QString& section = {})
{
    QUrl url(QString::fromLatin1(kHomePage));
    for (const QString& candidate : UserGuideCandidates()) {
        const QFileInfo file(candidate);
        if (file.isFile()) {
            url = QUrl::fromLocalFile(file.canonicalFilePath());
            break;
        }
    }
    if (!section.isEmpty()) {
        url.setFragment(section);
    }
    return url;
}

inline QUrl HelpUrl()
{
    return UserGuideUrl();
}

inline QUrl OverviewUrl()
{
    return UserGuideUrl(QStringLiteral("overview"));
}

inline QUrl SupportMailUrl()
{
    return QUrl(QString::fromLatin1(kSupportMail));
}

inline QUrl SupportTwitterUrl()
{
    return QUrl(QString::fromLatin1(kSupportTwitter));
}

} // namespace velmora::links
