// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QProxyStyle>

class QDialog;
class QFrame;
class QGroupBox;

// The program's one look for every standard widget: the main window's dark colours, its type and
// its button faces, drawn by a style over Qt's Fusion style. Installed once for the application,
// it reaches the settings dialogs, the question and about boxes, message boxes, the file and
// colour dialogs, menus and hints alike.
namespace velmora::ui {

// Window and field colours, inks and the accent of the artwork, for every colour group.
QPalette ThemePalette();

// Makes the theme the application's: style, palette, hint colours and the type of dialogs that
// name no font of their own. Call once the application object exists, before windows are made.
void InstallTheme();

// A frame drawn as a card: a rounded area a shade lighter than the dialog, with a fine rim. The
// dialogs' framed bevels are cards.
void MakeCard(QFrame& frame);
bool IsCard(const QFrame& frame);

// A fixed-size dialog's title bar offers the close box only.
void UseDialogTitleBar(QDialog& dialog);

// The area of a group box that its controls may use: inside its rim and below its caption.
QRect GroupContentsRect(const QGroupBox& group);

class ThemeStyle : public QProxyStyle {
    Q_OBJECT
public:
    ThemeStyle();

    void polish(QWidget* widget) override;
    void polish(QPalette& palette) override;
    QPalette standardPalette() const override;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
};

} // namespace velmora::ui
