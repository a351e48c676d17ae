// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Links.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace velmora::links {

// Finds the guide by trying fixed places in order and taking the first regular file, then builds
// the address to open from it. UserGuideUrl repeats the search at each call, so nothing is cached
// between calls.
QString FindUserGuideFile(const QString& programFolder)
{
    const QDir program(programFolder);
    const QString name = QString::fromLatin1(kUserGuideFile);
    const QStringList own = {
        program.filePath(QStringLiteral("docs/") + name),
        // Relative to the installed program, so that the whole installed tree can move.
        QDir::cleanPath(program.filePath(QStringLiteral(VELMORA_DATA_FROM_BIN "/") + name)),
    };
    for (const QString& candidate : own) {
        const QFileInfo file(candidate);
        if (file.isFile()) {
            // The canonical path has symbolic links and ".." resolved; the file was just found, so
            // it is not empty.
            return file.canonicalFilePath();
        }
    }
    const QString shared = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("velmora/") + name);
    return shared.isEmpty() ? QString() : QFileInfo(shared).canonicalFilePath();
}

QUrl UserGuideUrl(const QString& section)
{
    const QString guide = FindUserGuideFile(QCoreApplication::applicationDirPath());
    QUrl url = guide.isEmpty() ? QUrl(QString::fromLatin1(kHomePage)) : QUrl::fromLocalFile(guide);
    if (!section.isEmpty()) {
        // The section becomes the part after "#", on the home page's address too when no guide was
        // found.
        url.setFragment(section);
    }
    return url;
}

} // namespace velmora::links
