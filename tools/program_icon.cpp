// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon, drawn by the program's artwork, into an icon theme's folders:
//
//   velmora-program-icon THEME_FOLDER NAME
//
// gives THEME_FOLDER/SIZExSIZE/apps/NAME.png for every size a desktop asks for and
// THEME_FOLDER/scalable/apps/NAME.svg, the same drawing as a scalable picture.
#include "ui/Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// The scalable picture's own size; desktops scale it to whatever they need.
constexpr int kScalableSide = 256;

bool WriteBitmap(const QString& themeFolder, const QString& name, int side)
{
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(themeFolder).arg(side);
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QImageWriter writer(file, "png");
    writer.setQuality(0); // the strongest compression
    if (!writer.write(velmora::artwork::ProgramIcon(side))) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(file), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

bool WriteScalable(const QString& themeFolder, const QString& name)
{
    const QString folder = themeFolder + QStringLiteral("/scalable/apps");
    QDir().mkpath(folder);
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".svg");
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(QSize(kScalableSide, kScalableSide));
    svg.setViewBox(QRect(0, 0, kScalableSide, kScalableSide));
    svg.setTitle(QStringLiteral("Velmora"));
    svg.setDescription(QStringLiteral("The Velmora program icon"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    velmora::artwork::PaintProgramIcon(painter, QRectF(0, 0, kScalableSide, kScalableSide));
    return painter.end();
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: velmora-program-icon THEME_FOLDER NAME\n");
        return 2;
    }
    bool written = true;
    for (const int side : kSizes) {
        written = WriteBitmap(arguments.at(1), arguments.at(2), side) && written;
    }
    written = WriteScalable(arguments.at(1), arguments.at(2)) && written;
    return written ? 0 : 1;
}
