// SPDX-License-Identifier: GPL-3.0-or-later
// The video named on velmora's command line: a path as typed in a terminal, or the file: URI a
// desktop passes for "Open with Velmora".

#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(CommandLineTest, PathsAndFileUrisBecomeAbsoluteLocalPaths)
{
    const QString start = QStringLiteral("/home/ann/videos");
    struct Case {
        QStringList Arguments;
        QString Expected;
    };
    const Case cases[] = {
        {{"velmora"}, ""},
        {{"velmora", ""}, ""},
        {{"velmora", "holiday.mp4"}, "/home/ann/videos/holiday.mp4"},
        {{"velmora", "../clips/./a.mkv"}, "/home/ann/clips/a.mkv"},
        {{"velmora", "/srv/film.avi"}, "/srv/film.avi"},
        {{"velmora", "file:///srv/my%20film%20%231.mp4"}, "/srv/my film #1.mp4"},
        {{"velmora", "FILE:///srv/x.mov"}, "/srv/x.mov"},
        // A name that only looks like a URI is a file in the start folder.
        {{"velmora", "file:name.mp4"}, "/home/ann/videos/file:name.mp4"},
        // Only the first argument names the video.
        {{"velmora", "a.mp4", "b.mp4"}, "/home/ann/videos/a.mp4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoFromCommandLine(c.Arguments, start), c.Expected) << c.Arguments.join(' ').toStdString();
    }
}

} // namespace
} // namespace velmora
