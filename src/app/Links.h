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

// Where the user guide may lie: the data folders of an installed program, then beside the
// executable, then the source tree's docs folder for a build tree inside the source tree.
inline QStringList UserGuideCandidates()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    QStringList candidates;
    for (const QString& dataDir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        candidates << dataDir + QStringLiteral("/velmora/") + kUserGuideFile;
    }
    candidates << appDir + QStringLiteral("/../share/velmora/") + kUserGuideFile
               << appDir + QStringLiteral("/docs/") + kUserGuideFile
               << appDir + QStringLiteral("/../docs/") + kUserGuideFile
               << appDir + QStringLiteral("/../../docs/") + kUserGuideFile;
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
