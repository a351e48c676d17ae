// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;
class QRectF;

// The program's pictures, drawn by our own code at start-up in one dark theme: the bars, the
// framed boxes and their caps, the seek-bar pieces, the button face strips (four faces side by
// side: normal, hover, pressed, disabled), the start-up picture and the about box's logo.
namespace velmora::artwork {

// Colours shared by the pictures, the window's own texts and the dialogs (0xRRGGBB).
inline constexpr unsigned kAccent = 0x38b6e8;       // highlight blue
inline constexpr unsigned kInkLight = 0xe6e9ee;     // captions on dark faces
inline constexpr unsigned kInkMuted = 0x8c939e;     // titles and secondary texts
inline constexpr unsigned kInkDisabled = 0x5b616a;  // texts of controls that cannot act
inline constexpr unsigned kFieldFill = 0x33373e;    // dark grey of the path and folder boxes, edits, lists
inline constexpr unsigned kFieldBorder = 0x4a505a;  // the frame of a box or an edit
inline constexpr unsigned kTopBarFill = 0x262a30;   // the top bar
inline constexpr unsigned kWindowFill = 0x1f2227;   // the bottom bar and every dialog's background
inline constexpr unsigned kCardFill = 0x262a30;     // a card: a framed area of a dialog
inline constexpr unsigned kCardBorder = 0x363b43;
inline constexpr unsigned kPanelFill = 0x2c3138;    // a group of options inside a card
inline constexpr unsigned kPanelBorder = 0x3f454e;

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
// button's caption shows the current choice below it. A window too narrow for the design asks for
// narrower faces.
QImage OptionButtonStrip(const QString& title, int faceWidth = 160);

enum class PlayerGlyph { Play, Pause, Stop, Previous, Next, Capture };
QImage PlayerButtonStrip(PlayerGlyph glyph); // four 44 x 44 faces

QImage LoadButtonStrip();   // four 96 x 26 faces reading "Load"
QImage RunButtonStrip();    // four 160 x 60 faces reading "Start", in the accent colour
QImage CancelButtonStrip(); // four 160 x 60 faces reading "Cancel"
QImage BrowseButtonStrip(); // four 34 x 26 faces with a folder
QImage HelpButtonStrip();   // four 26 x 26 faces with "?"
QImage MenuButtonStrip();   // four 26 x 26 faces with three lines
QImage TimeButtonStrip();   // four 34 x 34 faces with a clock

// The question dialog: four 95 x 33 faces reading the given word ("Replace", "Skip", ...), and its
// 443 x 266 background in the dialogs' colours, with a question mark beside the text.
QImage DialogButtonStrip(const QString& face);
// The question box's background at its size: a card of the given height for the question, whose
// text begins at textTopLeft, with a question mark left of it.
QImage QuestionBackground(QSize size, int cardHeight, QPoint textTopLeft);

// A button face strip in the theme, for strips drawn elsewhere too (the effect picker's): four
// faces side by side, each a body of the given shape with its content drawn over it in the face's
// ink; the corners take the background colour. A pressed face gets its content area one pixel
// lower, as if pushed in.
enum class Face { Normal, Hover, Pressed, Disabled };
enum class FaceShape { Rounded, Round };
// Plain faces serve most buttons; the accent tone marks the one button that goes on (Start, a
// dialog's default button).
enum class FaceTone { Plain, Accent };
using DrawFaceContent =
    std::function<void(QPainter& painter, const QRectF& area, Face face, const QColor& ink)>;
QImage FaceStrip(QSize faceSize, QColor background, FaceShape shape, const DrawFaceContent& content,
                 FaceTone tone = FaceTone::Plain);

// One face's body (fill and rim) over the given area, and the ink of its drawing: the same faces
// are drawn by the picture strips and by the dialogs' push buttons.
void PaintFace(QPainter& painter, const QRectF& area, Face face, FaceShape shape, FaceTone tone = FaceTone::Plain);
QColor InkOf(Face face, FaceTone tone = FaceTone::Plain);

// A filled triangle pointing the arrow's way, centred in the area: the arrows of the scroll bars,
// the lists and the up-down buttons.
void PaintArrowGlyph(QPainter& painter, const QRectF& area, Qt::ArrowType direction, const QColor& ink);

// The round badges of the message boxes, side x side pixels with their own transparency.
enum class MessageKind { Information, Question, Warning, Critical };
QImage MessageBadge(MessageKind kind, int side);

// Small pictures of the file dialogs' buttons and lists, side x side pixels with their own
// transparency, drawn in the given ink (the folder in the accent colour).
enum class Glyph { Back, Forward, Up, NewFolder, ListView, DetailView, Folder, File, Drive, Computer, Home };
QImage GlyphImage(Glyph glyph, int side, const QColor& ink);

// 24 bits, shown while no video is loaded: invites a drop and points up to the Load button, which
// stands 124 pixels left of the picture's right edge (the picture spans the window's width). The
// design size is 900 x 385; the window draws it at the size of its display, so that no bars show.
QImage StartupPicture(QSize size = QSize(900, 385));

// 443 x 266: the about box's picture with the product's name and its maker, in the dialogs'
// colours; the version number is written over it at (401, 80), after the word "Version".
QImage AboutLogo();

// The splash picture, with its own transparency: a 430 x 239 card with rounded corners (the
// splash window's design size) that carries the product's name, a tagline and the given version
// number, in a soft shadow that widens the picture to 478 x 287. The version is also stored in
// the picture's text "Version".
QImage SplashPicture(const QString& version);
// The colour behind the splash picture where the desktop cannot show its transparency.
QColor SplashBackdrop();

// The program's icon for the desktop's menus and file managers: the product's mark on a dark
// rounded tile, painted into the given square (its own transparency outside the tile). Painted
// through a QPainter so that the same drawing gives the bitmap sizes and the scalable picture.
// Small squares (24 pixels or less) get a plainer mark that stays readable.
void PaintProgramIcon(QPainter& painter, const QRectF& square);
// The icon as a side x side picture with its own transparency.
QImage ProgramIcon(int side);

} // namespace velmora::artwork
