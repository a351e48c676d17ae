// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QPainter;
class QWidget;

// What assistive technology and the keyboard see of the program's picture controls: an image
// button is a push button whose name is its accessible name, its caption or its hint (in that
// order) and whose press action clicks it; a picture that takes the keyboard focus (a clickable
// box) is a push button too, any other picture a graphic.
namespace velmora::controls {

// Registers the controls' accessible interfaces with Qt, once for the process.
void InstallControlAccessibility();

// Tells assistive technology that a control's name or description has changed.
void AnnounceNameChange(QWidget& control);

// The keyboard focus ring of a picture control, drawn over its face.
void PaintFocusRing(QPainter& painter, const QWidget& control);

} // namespace velmora::controls
