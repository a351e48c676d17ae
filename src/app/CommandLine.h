// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The video named on velmora's command line, as a local path to load: a path (relative to the
// folder the program was started in) or a file: URI, as desktops pass the file chosen with
// "Open with". Empty when none was given. Qt's own options have already been taken out.
QString VideoFromCommandLine(const QStringList& arguments, const QString& startFolder);

} // namespace velmora
