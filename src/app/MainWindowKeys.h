// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyCombination>
#include <QObject>

#include <functional>
#include <vector>

class QWidget;
class TGlintButton;
class TImage;
class TPaintBox;

// The main window's keyboard: the order in which Tab walks its controls, the names assistive
// technology reads for the buttons whose words are only on their faces, and the shortcuts
// (Ctrl+O Load, Ctrl+Enter Start, F1 Help, Ctrl+Shift+S Capture, Esc Cancel during a run). A
// shortcut presses its button, so it acts only when the button could be clicked, and never while a
// dialog of the window or its menu has the keyboard. Space stays the player's key (the window
// handles it), except on a focused button, which Space presses.
class MainWindowKeys : public QObject {
    Q_OBJECT
public:
    struct Controls {
        TImage* VideoBox = nullptr;
        TGlintButton* Load = nullptr;
        TGlintButton* Help = nullptr;
        TGlintButton* Menu = nullptr;
        TPaintBox* Preview = nullptr;
        // Stop, previous, play, pause, next, capture: in the order they stand.
        std::vector<TGlintButton*> Player;
        TGlintButton* Capture = nullptr;
        TGlintButton* Time = nullptr;
        // Size, effect, frames, format: in the order they stand.
        std::vector<TGlintButton*> Options;
        TGlintButton* Run = nullptr;
        TGlintButton* CancelRun = nullptr;
        TImage* FolderBox = nullptr;
        TGlintButton* Browse = nullptr;
    };

    MainWindowKeys(QWidget& window, Controls controls, std::function<bool()> runUnderWay);

    // The window's controls in the order Tab reaches them.
    std::vector<QWidget*> TabOrder() const;

    // Clicks a button as the mouse would, when it is shown and may act.
    static bool PressIfReady(TGlintButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void NameControls();
    void AddShortcut(QKeyCombination keys, TGlintButton* button);

    QWidget& window_;
    Controls controls_;
    std::function<bool()> runUnderWay_;
};
