// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "imaging/LocalFileName.h"
#include "media/FfmpegLog.h"

#include <QByteArray>
#include <QDir>
#include <QUrl>

#include <cstdio>
#include <string_view>

namespace velmora {

// Reads the program's arguments in one pass into a WindowCommandLine, whose fields then steer the
// other functions. Verbose decides where RouteLibraryLog sends the FFmpeg messages, and the bytes
// in Video are what VideoFromCommandLine makes into an absolute, tidied path. Parsing prints
// nothing and stops at nothing, so acting on Help, Version or UnknownOption is left to the caller.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments)
{
    WindowCommandLine line;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            // Tests whether a video was stored, not whether its text is empty: an empty first
            // argument takes the place too. For "--", "-a.avi", "b.avi" the result is "-a.avi".
            if (!line.Video) {
                line.Video = argument;
            }
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            line.Help = true;
        } else if (argument == "--version") {
            line.Version = true;
        } else if (argument == "--verbose") {
            line.Verbose = true;
        } else if (line.UnknownOption.empty()) {
            // Reading goes on after an unknown option, so "--foo --help" sets both UnknownOption
            // and Help.
            line.UnknownOption = argument;
        }
    }
    return line;
}

void RouteLibraryLog(const WindowCommandLine& line)
{
    if (!line.Verbose) {
        media::RouteFfmpegLog(media::FfmpegLogLevel::Nothing, nullptr);
        return;
    }
    media::RouteFfmpegLog(media::FfmpegLogLevel::Warnings, [](std::string_view text) {
        // A string_view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    });
}

std::string WindowHelpText()
{
    return "Usage: velmora [OPTIONS] [VIDEO]\n"
           "\n"
           "Opens the Velmora window, which takes still pictures from a video. A VIDEO named here, as a path or\n"
           "as a file: URI, is loaded once the window is open, as if it had been dropped on it.\n"
           "\n"
           "  --verbose     show the FFmpeg libraries' own warnings and errors on standard error (without it\n"
           "                they are not shown)\n"
           "  -h, --help    show this text and exit\n"
           "  --version     print the version and exit\n"
           "  --            what follows is the VIDEO, even when it starts with \"-\"\n"
           "\n"
           "Qt's own options (-platform NAME, -style NAME, ...) are taken as well. velmora-cli does the same\n"
           "work without a window.\n"
           "\n"
           "Exit status:\n"
           "  0      the window was closed\n"
           "  1      velmora could not start: an option is wrong, there is no display to open the window on,\n"
           "         or the FFmpeg libraries cannot be used\n";
}

QString VideoFromCommandLine(const std::string& given, const QString& startFolder)
{
    if (given.empty()) {
        return {};
    }
    if (QByteArray::fromStdString(given).left(5).toLower() == "file:") {
        const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(given));
        // An address without an absolute local path falls through and is taken as a plain name:
        // "file:clip.avi" becomes a file of that very name in startFolder.
        if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile())) {
            // The path's bytes as the address spells them: a byte that is no UTF-8 (%E9) stays one.
            const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            return QDir::cleanPath(imaging::LocalFileNameText(path.toStdString()));
        }
    }
    // An absolute path ignores startFolder; "../a.avi" started in /home/u/v gives /home/u/a.avi.
    return QDir::cleanPath(QDir(startFolder).absoluteFilePath(imaging::LocalFileNameText(given)));
}

} // namespace velmora
