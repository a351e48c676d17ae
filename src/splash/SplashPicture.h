// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>

namespace velmora::splash {

// The splash picture's file name: a PNG picture with an alpha channel, whatever the name says.
inline constexpr char kSplashPictureName[] = "ZOV.dll";

// Where the splash picture is: beside the program (the build tree, an unpacked copy), else in
// the program's installed data folder (share/velmora beside its bin folder), else in a velmora
// folder of the desktop's data folders. When none has it, the name beside the program, which then
// reads as missing.
QString FindSplashPictureFile();
// The same search for a program in the given folder.
QString FindSplashPictureFile(const QString& programFolderPath);

// The picture with its alpha channel, ready to be drawn; a null picture when the file is missing
// or cannot be read as a PNG picture.
QImage LoadSplashPicture(const QString& file);

} // namespace velmora::splash
