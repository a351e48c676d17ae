// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace velmora {

// What velmora's own command line asks for. Qt's options (-platform, -style, ...) are taken out by
// the application object; what is left is read here.
struct WindowCommandLine {
    bool Help = false;
    bool Version = false;
    bool Verbose = false;              // the FFmpeg libraries' warnings and errors on standard error
    std::optional<std::string> Video;  // the first argument that is no option, as its bytes
    std::string UnknownOption;         // the first option velmora does not know; empty when none
};

// Reads the arguments after the program's name. "--" ends the options: what follows is a video
// even when it starts with "-". Only the first video counts (a file manager may pass several).
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments);

// The FFmpeg libraries print their own log lines on standard error by themselves: the window has
// them shown there (warnings and errors) only with --verbose, and drops them otherwise.
void RouteLibraryLog(const WindowCommandLine& line);

// The text of velmora --help.
std::string WindowHelpText();

// The video named on the command line as a local path to load: a path (relative to the folder the
// program was started in) or a file: URI, as desktops pass the file chosen with "Open with".
// Every byte of the name is kept, UTF-8 or not (see imaging/LocalFileName.h); empty when `given`
// is empty.
QString VideoFromCommandLine(const std::string& given, const QString& startFolder);

} // namespace velmora
