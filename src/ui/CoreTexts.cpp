// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CoreTexts.h"

#include <QCoreApplication>

#include <string>

namespace velmora::ui {

namespace {

constexpr const char* kContext = "CoreTexts";

// The core's texts as the window shows them; lupdate reads them from here. A text added to one of
// these tables of the core is added here too.
[[maybe_unused]] constexpr const char* kListed[] = {
    // The output formats (the format dialog's list).
    QT_TRANSLATE_NOOP("CoreTexts", "JPEG Bitmap (*.jpg)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Windows Bitmap (*.bmp)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Animated GIF (*.gif)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Still GIF (*.gif)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Targa Bitmap (*.tga)"),
    QT_TRANSLATE_NOOP("CoreTexts", "TIFF Bitmap (*.tif)"),
    QT_TRANSLATE_NOOP("CoreTexts", "PaintBrush (*.pcx)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Portable Network Graphics (*.png)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Windows Icon (*.ico)"),
    QT_TRANSLATE_NOOP("CoreTexts", "WebP Image (*.webp)"),
    QT_TRANSLATE_NOOP("CoreTexts", "AVIF Image (*.avif)"),
    QT_TRANSLATE_NOOP("CoreTexts", "JPEG XL Image (*.jxl)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Animated WebP (*.webp)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Animated PNG (*.png)"),
    // The capture's picture types (the save dialog's list).
    QT_TRANSLATE_NOOP("CoreTexts", "JPEG Bitmap (JPG)"),
    QT_TRANSLATE_NOOP("CoreTexts", "CompuServe Bitmap (GIF)"),
    QT_TRANSLATE_NOOP("CoreTexts", "TIFF Bitmap (TIF)"),
    QT_TRANSLATE_NOOP("CoreTexts", "PaintBrush (PCX)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Portable Network Graphics (PNG)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Windows Bitmap (BMP)"),
    QT_TRANSLATE_NOOP("CoreTexts", "OS/2 Bitmap (BMP)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Targa Bitmap (TGA)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Portable PixMap (PXM)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Portable PixMap (PPM)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Portable GreyMap (PGM)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Portable Bitmap (PBM)"),
    QT_TRANSLATE_NOOP("CoreTexts", "JPEG2000 (JP2)"),
    QT_TRANSLATE_NOOP("CoreTexts", "JPEG2000 Code Stream (J2K)"),
    QT_TRANSLATE_NOOP("CoreTexts", "Multipage PCX (DCX)"),
    QT_TRANSLATE_NOOP("CoreTexts", "WebP Image (WEBP)"),
    QT_TRANSLATE_NOOP("CoreTexts", "AVIF Image (AVIF)"),
    QT_TRANSLATE_NOOP("CoreTexts", "JPEG XL Image (JXL)"),
    // The output formats' names on the window's format button.
    QT_TRANSLATE_NOOP("CoreTexts", "Animated GIF"),
    QT_TRANSLATE_NOOP("CoreTexts", "Still GIF"),
    QT_TRANSLATE_NOOP("CoreTexts", "Animated WebP"),
    // The effects' names on the effect picker's buttons and the window's effect button ("None"
    // there for no size and no count as well).
    QT_TRANSLATE_NOOP("CoreTexts", "None"),
    QT_TRANSLATE_NOOP("CoreTexts", "Black&White"),
    QT_TRANSLATE_NOOP("CoreTexts", "Black/White"),
    QT_TRANSLATE_NOOP("CoreTexts", "GrayScale"),
    QT_TRANSLATE_NOOP("CoreTexts", "Emboss"),
    QT_TRANSLATE_NOOP("CoreTexts", "Invert"),
    QT_TRANSLATE_NOOP("CoreTexts", "Blur"),
    QT_TRANSLATE_NOOP("CoreTexts", "Sharpen"),
    QT_TRANSLATE_NOOP("CoreTexts", "Noise"),
    QT_TRANSLATE_NOOP("CoreTexts", "Brighten"),
    QT_TRANSLATE_NOOP("CoreTexts", "Red"),
    QT_TRANSLATE_NOOP("CoreTexts", "Green"),
    QT_TRANSLATE_NOOP("CoreTexts", "Blue"),
    // The run's messages and questions.
    QT_TRANSLATE_NOOP("CoreTexts", "Task has been finished.\nDo you want to open output folder?"),
    QT_TRANSLATE_NOOP("CoreTexts", "Please select output folder!"),
    QT_TRANSLATE_NOOP("CoreTexts", "Error! current path is disabled!"),
    QT_TRANSLATE_NOOP("CoreTexts", "Please input video file."),
    QT_TRANSLATE_NOOP("CoreTexts", "Cannot do convert, Error: "),
    QT_TRANSLATE_NOOP("CoreTexts", "\nalready exist,overwrite currently file?"),
    // Why a video could not be loaded.
    QT_TRANSLATE_NOOP("CoreTexts", "Launch error, please reinstall."),
    QT_TRANSLATE_NOOP("CoreTexts", "Fail to recognize the video format!"),
    // The time dialog's refusal.
    QT_TRANSLATE_NOOP("CoreTexts", "Time Error: It may cause by the reasons below.\n"
                                   "1. Incorrect time format.\n"
                                   "2. Start point shouldn't be longer than End point."),
};

} // namespace

QString CoreText(std::string_view english)
{
    const std::string text(english);
    return QCoreApplication::translate(kContext, text.c_str());
}

QString WithTranslatedLead(const QString& whole, const char* englishLead, const char* context)
{
    const QString lead = QString::fromUtf8(englishLead);
    if (!whole.startsWith(lead)) {
        return whole;
    }
    return QCoreApplication::translate(context, englishLead) + whole.mid(lead.size());
}

QString WithTranslatedTail(const QString& whole, const char* englishTail, const char* context)
{
    const QString tail = QString::fromUtf8(englishTail);
    if (!whole.endsWith(tail)) {
        return whole;
    }
    return whole.left(whole.size() - tail.size()) + QCoreApplication::translate(context, englishTail);
}

} // namespace velmora::ui
