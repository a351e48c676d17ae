// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash/SplashPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QStandardPaths>

namespace velmora::splash {

QString FindSplashPictureFile()
{
    return FindSplashPictureFile(QCoreApplication::applicationDirPath());
}

QString FindSplashPictureFile(const QString& programFolderPath)
{
    const QDir programFolder(programFolderPath);
    const QString name = QString::fromLatin1(kSplashPictureName);
    const QString beside = programFolder.filePath(name);
    if (QFileInfo(beside).isFile()) {
        return beside;
    }
    // The installed data folder, relative to the installed program so that the whole tree can move.
    const QString installed =
        QDir::cleanPath(programFolder.filePath(QStringLiteral(VELMORA_DATA_FROM_BIN "/") + name));
    if (QFileInfo(installed).isFile()) {
        return installed;
    }
    // The desktop's data folders (XDG_DATA_DIRS), for a program started from elsewhere than its
    // installed tree.
    const QString shared = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("velmora/") + name);
    if (!shared.isEmpty()) {
        return shared;
    }
    return beside;
}

QImage LoadSplashPicture(const QString& file)
{
    // The name's suffix says nothing about the content, so the reader is told it is a PNG.
    QImageReader reader(file, "png");
    QImage picture = reader.read();
    if (picture.isNull()) {
        return {};
    }
    return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace velmora::splash
