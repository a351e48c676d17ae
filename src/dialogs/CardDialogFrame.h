// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/DialogKit.h"

#include <QString>

class QDialog;
class QLabel;
class QWidget;

namespace velmora::dialogs {

// The design's places of the small card dialogs (the frames dialog and the picture names dialog
// opened from it) grow by a sixth for the theme's type, which needs that much more room.
inline constexpr ui::DesignScale kCardDialogLayout(1.15);

// The frame both dialogs share: a modal dialog of 272 x 145 design units with the theme's type and
// one card (the bevel "Bevel1") over its upper part, above the row of buttons.
void BuildCardDialogFrame(QDialog& dialog, const QString& title);

// A label at its text's own size, at the design's place (x, y).
QLabel* MakeCardDialogLabel(QWidget* parent, const char* name, const QString& caption, int x, int y);

} // namespace velmora::dialogs
