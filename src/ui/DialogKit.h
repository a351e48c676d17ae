// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>

class QToolButton;

// What every dialog of the program shares: its placement over the main window, the number key
// filter, the unbound arrow pair, the dialog face and the grey fills.
namespace velmora::ui {

// Places a dialog so that its centre lies over the centre of the main window, with integer
// division of the outer sizes. Nothing happens without a main window.
void CentreOnWindow(QWidget& dialog, const QWidget* mainWindow);

// Key filter of the number edits: of the printable characters only the digits "0".."9", the
// full stop and the locale's decimal separator pass; backspace, editing keys and shortcuts (copy, paste, select all) are left alone.
// Install it on an edit as event filter; it does not own or outlive anything but itself.
class NumberKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when a key press producing this text is dropped.
    static bool Drops(const QString& typedText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A pair of up and down arrows that is not bound to any edit: a click only reports its direction,
// and the dialog applies its own stepping rule to the edit beside it. Holding an arrow repeats.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    explicit UpDownArrows(QWidget* parent = nullptr);

    // The same as a click on one arrow (keyboard-free stepping, tests).
    void Click(bool up) { emit clicked(up); }

signals:
    void clicked(bool up);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

// The settings dialogs' face: a Tahoma-like sans serif whose character cell is `cellPixels` high.
QFont DialogFont(int cellPixels);

// Paints a control's background in one grey (red, green and blue all `level`).
void FillGrey(QWidget& control, int level);

} // namespace velmora::ui
