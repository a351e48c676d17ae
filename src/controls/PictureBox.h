// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QMargins>
#include <QWidget>

// A picture control: draws its picture at its own size or stretched over the whole control, and
// reports clicks (the path and output-folder boxes, the bars, the seek-bar pieces and markers).
// With border margins set, a stretched picture keeps its edges unscaled, so a framed box can take
// any width. A box that is clicked to choose can be made a keyboard button: Tab reaches it, Space,
// Enter and Return click it, and assistive technology sees a push button.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* owner = nullptr);

    void setKeyboardButton(bool on);
    bool KeyboardButton() const { return keyboardButton_; }
    // The same as a click with the mouse.
    void click();

    void setPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    void setStretch(bool on);
    bool Stretch() const { return stretch_; }
    void setBorder(QMargins border);

signals:
    void clicked();
    void mousePressed(Qt::MouseButton button, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QImage picture_;
    bool stretch_ = false;
    QMargins border_;
    bool keyboardButton_ = false;
};

// A surface that shows one prepared picture at (0, 0), as the preview's display does: whoever
// draws the frame hands the finished, display-sized picture over.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* owner = nullptr);

    void setPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

signals:
    void clicked();
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};
