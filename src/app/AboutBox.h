// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class TImage;

// The about box: the product's logo picture and the version number. No buttons; the user closes
// it with the title bar's close box. The main window centres it on itself and shows it modally.
class Tabout_form : public QDialog {
    Q_OBJECT
public:
    explicit Tabout_form(QWidget* owner = nullptr);

    TImage* Image1 = nullptr;
    QLabel* Label6 = nullptr;
};
