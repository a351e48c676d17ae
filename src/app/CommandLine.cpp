// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include <QDir>
#include <QUrl>

namespace velmora {

QString VideoFromCommandLine(const QStringList& arguments, const QString& startFolder)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty()) {
        return {};
    }
    const QString& given = arguments.at(1);
    if (given.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(given);
        if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile())) {
            return QDir::cleanPath(url.toLocalFile());
        }
    }
    return QDir::cleanPath(QDir(startFolder).absoluteFilePath(given));
}

} // namespace velmora
