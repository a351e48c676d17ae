// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CardDialogFrame.h"

#include "ui/Theme.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>

namespace velmora::dialogs {

// Sets up what small card dialogs share, placing it in design units scaled by kCardDialogLayout.
// Build the frame before making labels in the dialog, because a label is measured with the font it
// inherits from its parent.
void BuildCardDialogFrame(QDialog& dialog, const QString& title)
{
    dialog.setWindowTitle(title);
    dialog.setModal(true);
    dialog.setFont(ui::DialogFont(16));
    dialog.setFixedSize(kCardDialogLayout(QSize(272, 145)));

    auto* bevel = new QFrame(&dialog);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    ui::MakeCard(*bevel);
    bevel->setGeometry(kCardDialogLayout(QRect(8, 8, 256, 96)));
}

QLabel* MakeCardDialogLabel(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    // Measured once, without a layout: a longer text set later needs another resize.
    label->resize(label->sizeHint());
    label->move(kCardDialogLayout(QPoint(x, y)));
    return label;
}

} // namespace velmora::dialogs
