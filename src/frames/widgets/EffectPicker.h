// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/PictureEffect.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <array>
#include <functional>

class TGlintButton;

namespace velmora::frames {

// The effect picker: twelve image buttons, one per effect, each showing a small sample picture
// with its own effect and the effect's name. A click hands the effect to the main window, which
// keeps it, shows its name on the Effect button and redraws the preview from the decoded frame,
// and closes the picker; closing it by its title bar or Esc changes nothing. The effect in use has the
// focus when it opens; Tab and the arrows move through the grid, Enter and Space choose.
class TForm_Effects : public QDialog {
    Q_OBJECT
public:
    // `effectChosen` receives the clicked effect: the main window keeps it as the choice, draws
    // the Effect button's caption from it, copies the decoded frame afresh and redraws the
    // preview with the new effect, so effects never stack.
    TForm_Effects(std::function<void(PictureEffect)> effectChosen, QWidget* mainWindow);
    ~TForm_Effects() override;

    // The effect in use, whose button has the focus when the picker opens.
    void SetCurrentEffect(PictureEffect effect);

    // The button whose Tag (the "Tag" property) is `tag`, 0 .. 11 in the order of PictureEffect.
    TGlintButton* ButtonWithTag(int tag) const;

    // The face strip of an effect's button: normal, hover, pressed and disabled faces of
    // 192 x 40 side by side.
    static QImage EffectButtonStrip(PictureEffect effect);
    // Where the sample picture sits on every face, and the sample before any effect.
    static QRect SampleArea();
    static QImage SampleScene();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int FocusedTag() const;
    void BuildControls();
    void FormShow();
    // Shared by all twelve buttons; the clicked button's Tag names the effect.
    void GlintButton1Click();

    std::function<void(PictureEffect)> FEffectChosen;
    QPointer<QWidget> FMainWindow;
    std::array<TGlintButton*, PictureEffectCount> FButtons{};
    PictureEffect FCurrent = PictureEffect::None;
};

} // namespace velmora::frames
