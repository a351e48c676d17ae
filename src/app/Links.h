// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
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

// Where the user guide of a program in `programFolder` lies: in the folder docs beside the
// program (a build tree, where the build puts a copy with its pictures), in the data folder of
// the installed tree the program runs from (bin/../share/velmora), then in a velmora folder of the
// desktop's data folders. The program's own tree comes first, so that a build run beside an
// installed copy opens its own guide. Empty when none has it.
QString FindUserGuideFile(const QString& programFolder);

// The user guide, at the given section ("" for its top), or the home page when not installed.
QUrl UserGuideUrl(const QString& section = {});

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
