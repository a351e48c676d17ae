// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

// A push button drawn from a horizontal strip of four faces (normal, hover, pressed, disabled),
// cross-fading between the normal and the hover face, with an optional centred caption. The
// keyboard reaches it with Tab (a click leaves the focus where it was); Space, Enter and Return
// press it, and a ring shows where the focus is. Assistive technology sees a push button named by
// its accessible name, its caption or its hint.
class TGlintButton : public QWidget {
    Q_OBJECT
public:
    explicit TGlintButton(QWidget* owner = nullptr);
    ~TGlintButton() override;

    // Assigning a non-empty strip sizes the control to one face (width div 4 x height) and turns
    // the cross-fade on.
    void setPicture(const QImage& strip);
    const QImage& Picture() const { return FPicture; }

    void setAni(bool on) { FAni = on; }
    bool Ani() const { return FAni; }

    void setMYText(const QString& text);
    QString MYText() const { return FMYText; }
    // Whether the caption is painted in the user's language: the window's option buttons show
    // the core's English names ("None", an effect, a format), which MYText keeps for the window
    // to read back.
    void setMYTextTranslated(bool on);
    // The caption as it is painted.
    QString MYTextShown() const;
    void setMYTextColor(QColor color);
    QColor MYTextColor() const { return FMYTextColor; }
    void setMYTextSize(int pixels);
    int MYTextSize() const { return FMYTextSize; }
    void setMYTextLeft_Space(int offset);
    int MYTextLeft_Space() const { return FMYTextLeft_Space; }
    void setMYTextTop_Space(int offset);
    int MYTextTop_Space() const { return FMYTextTop_Space; }

    // Blend step, 0 (normal face) .. 255 (hover face), and the fade direction (for tests).
    int Count() const { return FCount; }
    bool Entering() const { return Fenter; }
    bool Leaving() const { return Fleave; }
    bool Animating() const { return MYTIME.isActive(); }
    // The picture currently shown (face plus caption).
    QImage ShownFace() const;

    // The same as a click with the mouse: an enabled button reports `clicked`.
    void click();

    // One cross-fade tick, as the 10 ms timer runs it.
    void AnimationTick();

    // normal + floor(a x (hover - normal) / 256), the product looked up in the table.
    static std::uint8_t BlendChannel(int step, std::uint8_t normal, std::uint8_t hover);

signals:
    void clicked();
    void mouseEntered();
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Face k (0 normal, 1 hover, 2 pressed, 3 disabled) cut from the strip at the control's size.
    QImage Face(int k) const;
    // Cuts the normal and hover faces that the cross-fade blends (Fbmp1, Fbmp2) at the control's
    // size; again when the control's size has changed since.
    void CutFadeFaces();
    // Shows a face (or a blend) and draws the caption over it.
    void Show(QImage face);
    // The resting face: normal or disabled, with the caption.
    void ShowRestingFace();
    void DrawCaption(QImage& target) const;
    void StopFade();
    void UpdateCaptionFont();

    QImage FPicture;
    QImage Fbmp1; // normal face, cut once per picture and size
    QImage Fbmp2; // hover face, likewise
    QTimer MYTIME;
    bool FAni = false;
    int FCount = 0;
    bool Fenter = false;
    bool Fleave = false;
    QString FMYText;
    bool FMYTextTranslated = false;
    QColor FMYTextColor = Qt::black;
    int FMYTextSize = 18;
    int FMYTextLeft_Space = 0;
    int FMYTextTop_Space = 0;
    QFont captionFont_;
    QImage shown_;
    // The key that holds the button down (pressed face) until it is released; 0 when none.
    int pressingKey_ = 0;
};
