// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

// The program's pictures, drawn by our own code at start-up in one dark theme: the bars, the
// framed boxes and their caps, the seek-bar pieces, the button face strips (four faces side by
// side: normal, hover, pressed, disabled), the start-up picture and the about box's logo.
namespace velmora::artwork {

// Colours shared by the pictures and the window's own texts.
inline constexpr unsigned kAccent = 0x38b6e8;    // highlight blue
inline constexpr unsigned kInkLight = 0xe6e9ee;  // captions on dark faces
inline constexpr unsigned kInkMuted = 0x8c939e;  // titles and secondary texts
inline constexpr unsigned kFieldFill = 0x33373e; // dark grey of the path and folder boxes

// The theme's type: Arial, or Liberation Sans where Arial is missing, at a pixel size. The
// pictures, the bars' labels and the image buttons' captions all use it.
QFont UiFont(int pixelSize, bool bold);

QImage TopBar();    // Image7, stretched over the top bar
QImage BottomBar(); // Image8, stretched over the bottom bar
QImage BoxField();  // Image1 / Image11, stretched with its border kept (BoxBorder)
int BoxBorder();
QImage BoxCap();    // Image10 / Image12, the rounded left end of a box

QImage SeekBar();       // Image9
QImage ProgressStrip(); // Image_pro
QImage WorkStrip();     // work_image
QImage StartMarker();   // Image3, 10 x 19
QImage EndMarker();     // Image4, 10 x 19

// 640 x 60: four 160 x 60 faces carrying their title ("Output Size", ...) in the upper part; the
// button's caption shows the current choice below it.
QImage OptionButtonStrip(const QString& title);

enum class PlayerGlyph { Play, Pause, Stop, Previous, Next, Capture };
QImage PlayerButtonStrip(PlayerGlyph glyph); // four 44 x 44 faces

QImage LoadButtonStrip();   // four 96 x 26 faces reading "Load"
QImage RunButtonStrip();    // four 190 x 60 faces reading "Start"
QImage CancelButtonStrip(); // four 190 x 60 faces reading "Cancel"
QImage BrowseButtonStrip(); // four 34 x 26 faces with a folder
QImage HelpButtonStrip();   // four 26 x 26 faces with "?"
QImage MenuButtonStrip();   // four 26 x 26 faces with three lines
QImage TimeButtonStrip();   // four 34 x 34 faces with a clock

// The question dialog: four 95 x 33 faces reading the given word ("Replace", "Skip", ...), and its
// 443 x 266 light grey background.
QImage DialogButtonStrip(const QString& face);
QImage QuestionBackground();

// A button face strip in the theme, for strips drawn elsewhere too (the effect picker's): four
// faces side by side, each a body of the given shape with its content drawn over it in the face's
// ink; the corners take the background colour. A pressed face gets its content area one pixel
// lower, as if pushed in.
enum class Face { Normal, Hover, Pressed, Disabled };
enum class FaceShape { Rounded, Round };
using DrawFaceContent =
    std::function<void(QPainter& painter, const QRectF& area, Face face, const QColor& ink)>;
QImage FaceStrip(QSize faceSize, QColor background, FaceShape shape, const DrawFaceContent& content);

// 900 x 385, 24 bits: shown while no video is loaded; points to the Load button and invites a drop.
QImage StartupPicture();

// 443 x 266: the about box's picture with the product's name and its maker.
QImage AboutLogo();

// The splash picture, with its own transparency: a 430 x 239 card with rounded corners (the
// splash window's design size) that carries the product's name, a tagline and the given version
// number, in a soft shadow that widens the picture to 478 x 287. The version is also stored in
// the picture's text "Version".
QImage SplashPicture(const QString& version);
// The colour behind the splash picture where the desktop cannot show its transparency.
QColor SplashBackdrop();

} // namespace velmora::artwork
