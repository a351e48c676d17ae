// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

namespace velmora::imaging {

// A file name is a string of bytes; most are UTF-8, but nothing makes them so (a name copied from
// an old Latin-1 disk, "caf\xE9.mp4"). Qt's own conversion turns every byte that is no part of
// UTF-8 into U+FFFD, after which the name names no file. These two keep every name whole: valid
// UTF-8 is read as such, and each other byte B is held as the lone surrogate U+DC00 + B, which no
// UTF-8 text contains (the "surrogateescape" scheme that Python uses for such names). A JSON
// writer shows such a byte as the escape \udcXX.
QString LocalFileNameText(std::string_view bytes);
// The bytes of a name held by LocalFileNameText; any other text as UTF-8.
std::string LocalFileNameBytes(QStringView text);

// A path as Qt's own file dialogs and folder listings give it, with U+FFFD for each byte of a name
// that is no UTF-8, turned back into the file it shows: each such part of the path is the one entry
// of its folder that Qt shows the same way. The path as it is when it has no U+FFFD, when no entry
// or more than one match, or when a folder cannot be read.
QString ExistingFileShownAs(const QString& shown);

} // namespace velmora::imaging
