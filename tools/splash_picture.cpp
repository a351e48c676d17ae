// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the splash picture, drawn by the program's artwork, as a PNG file with its transparency:
//
//   velmora-splash-picture OUTPUT.png VERSION
//
// The build copies the written picture beside the program under the name the splash looks for.
#include "ui/Artwork.h"

#include <QGuiApplication>
#include <QImageWriter>

#include <cstdio>

int main(int argc, char** argv)
{
    // Drawing needs the font database but no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: velmora-splash-picture OUTPUT.png VERSION\n");
        return 2;
    }
    QImageWriter writer(arguments.at(1), "png");
    // The strongest compression: the picture is written once and read at every start.
    writer.setQuality(0);
    if (!writer.write(velmora::artwork::SplashPicture(arguments.at(2)))) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(arguments.at(1)), qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
