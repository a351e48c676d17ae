// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutBox.h"

#include "ui/Artwork.h"
#include "controls/PictureBox.h"

#include <QLabel>

// Builds the whole dialog in its constructor: a window fixed at 443 by 266, a picture at its
// origin and the version text over it, both children that the dialog deletes with itself.
Tabout_form::Tabout_form(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("about_form"));
    setWindowTitle(tr("About"));
    setFixedSize(443, 266);

    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(velmora::artwork::AboutLogo());
    Image1->move(0, 0);

    Label6 = new QLabel(QStringLiteral(VELMORA_VERSION), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    // Bold, 13 pixels, on the picture's dark card, after its word "Version".
    Label6->setFont(velmora::artwork::UiFont(13, true));
    Label6->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = Label6->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(velmora::artwork::kInkLight));
    Label6->setPalette(palette);
    // This must follow setFont, because the size is measured from the text in that font. From x =
    // 401 the label has 42 pixels before the window's edge.
    Label6->adjustSize();
    Label6->move(401, 80);
}
