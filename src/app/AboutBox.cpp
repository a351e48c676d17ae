// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutBox.h"

#include "ui/Artwork.h"
#include "controls/PictureBox.h"

#include <QLabel>

Tabout_form::Tabout_form(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("about_form"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(443, 266);

    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPicture(velmora::artwork::AboutLogo());
    Image1->move(0, 0);

    Label6 = new QLabel(QStringLiteral(VELMORA_VERSION), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    font.setBold(true);
    Label6->setFont(font);
    Label6->setAttribute(Qt::WA_TranslucentBackground);
    Label6->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    Label6->adjustSize();
    Label6->move(401, 80);
}
