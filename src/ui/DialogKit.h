// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QLabel>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QFileDialog;

// What every dialog of the program shares: its placement over the main window, the number key
// filter, the unbound arrow pair, the design scale, the dialog type, the hints of disabled
// controls and the file dialogs' upkeep.
namespace velmora::ui {

// Places a dialog so that its centre lies over the centre of the main window, with integer
// division of the outer sizes. Nothing happens without a main window.
void CentreOnWindow(QWidget& dialog, const QWidget* mainWindow);
// The top-left corner of a dialog's frame centred on the main window's frame, from the frames the
// desktop reports and the windows' own sizes. A frame smaller than its window's own area (an X11
// desktop reports 1 x 1 for a dialog shown again soon after it was hidden) is not yet known: the
// window's own area stands in for it.
QPoint CentredFramePlace(const QRect& dialogFrame, const QSize& dialogSize, const QRect& mainFrame,
                         const QSize& mainSize);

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
// The arrows are small faces of the buttons' artwork.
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
    QAbstractButton* up_ = nullptr;
    QAbstractButton* down_ = nullptr;
};

// A dialog's design coordinates, scaled for the theme's type: where a dialog was laid out for the
// metrics of a narrower face, every position and size grows by one factor, so that the
// arrangement stays and nothing clips.
class DesignScale {
public:
    explicit constexpr DesignScale(double factor = 1.0) : factor_(factor) {}

    double Factor() const { return factor_; }
    int operator()(int design) const;
    QPoint operator()(QPoint design) const { return {(*this)(design.x()), (*this)(design.y())}; }
    QSize operator()(QSize design) const { return {(*this)(design.width()), (*this)(design.height())}; }
    // The rectangle's edges are scaled, so that neighbours that met in the design still meet.
    QRect operator()(QRect design) const;

private:
    double factor_;
};

// A caption that names the two ends of a bar ("Low", spaces, "High"): its first word is drawn at
// its left edge and its last word at its right edge, whatever its width and font, so that the
// words stand over the bar's ends. The text itself is kept as given.
class EndWordsLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The dialogs' type: the theme's sans serif (the main window's), sized so that its character cell
// is `cellPixels` high.
QFont DialogFont(int cellPixels);

// A label that tells why what was typed cannot be used: small type in a warm tone that reads on
// the cards.
void MakeRefusalText(QLabel& label);

// A control that cannot act says why in its hint: while it is disabled, the hint it shows is its
// own hint (if any) followed by the reason, which is asked for when the hint is shown. Its own
// hint text stays as it is. The helper lives as long as the control.
using DisabledReason = std::function<QString()>;
void ExplainWhenDisabled(QWidget& control, DisabledReason reason);

// A file dialog of the program: its name completion's list never stays on the screen after the
// dialog has closed (a dialog that is shown again and again keeps its list), and it opens large
// enough that its list shows names, sizes, types and dates whole, the names taking the room the
// others do not need; at each showing, once its layout has placed the list (beside whatever the
// dialog adds to it), it grows within its screen until the names have room for about forty
// letters. ClearFileName empties its name field before the next showing.
void TidyFileDialog(QFileDialog& dialog);
void ClearFileName(QFileDialog& dialog);

// The order of a dialog's buttons on this desktop: the style's QDialogButtonBox layout. GNOME
// (and macOS) put the affirmative button at the right end, KDE and Windows first.
int DesktopButtonLayout();
bool AffirmativeButtonLast(int layout);

// Buttons given affirmative first (OK before Cancel, Replace before Skip) take the places they
// hold now in the desktop's order: as given where the affirmative comes first, mirrored where it
// comes last. Tab then goes through them left to right.
void PlaceInDesktopOrder(const std::vector<QWidget*>& affirmativeFirst, int layout = DesktopButtonLayout());

// Whether a control is its window's focused one (whether or not the window is the active one).
bool HoldsFocus(const QWidget& control);

// Moves the focus from the focused button of a row to its neighbour on the right or the left
// among those shown, round from one end to the other; false when no button of the row has it.
bool MoveFocusAlongRow(const std::vector<QWidget*>& row, bool right);

} // namespace velmora::ui
