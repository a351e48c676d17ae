// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "splash/SplashClock.h"
#include "splash/SplashFade.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

namespace velmora::splash {

// The splash window shown at start-up: a frameless, always-on-top window that shows the splash
// picture with its own transparency, fades it in, holds it and fades it out (SplashFade), then
// closes. It is as large as the picture and centred on the screen by it. A click on a visible
// part of the picture shortens it. Without a picture nothing is shown, but the splash still takes
// its usual time, so the start-up runs the same either way.
class Tlogo_flash : public QWidget {
    Q_OBJECT
public:
    // How the window reaches the screen.
    enum class Surface {
        // The picture's own transparency blends with the desktop behind it.
        Translucent,
        // The desktop cannot blend windows: the picture is drawn over a solid backdrop, in a
        // window shaped like the picture's opaque part.
        Opaque,
    };

    struct Setup {
        QString PictureFile;              // empty: FindSplashPictureFile()
        ISplashClock* Clock = nullptr;    // null: the event loop's timers
        Surface Look = Surface::Translucent;
        QColor Backdrop = Qt::black;      // behind the picture on the opaque surface
    };

    // FormCreate: reads the picture and sizes and centres the window by it.
    explicit Tlogo_flash(Setup setup);
    ~Tlogo_flash() override;

    // FormShow: shows the window (when there is a picture to show) and starts fading in.
    void Start();
    // Draws the picture at a constant opacity (0..255; anything else draws it fully).
    void ShowPNGForm(int nTran);

    const QString& SplashPictureFile() const { return splashPictureFile_; }
    const QImage& Picture() const { return picture_; }
    // The opacity the picture was last drawn at; 0 before the first step.
    int Opacity() const { return opacity_; }
    const SplashFade& Fade() const { return *fade_; }
    bool Closed() const { return closed_; }

signals:
    void Drawn(int opacity);
    // The splash has ended; it is hidden and is never shown again.
    void Finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CentreByPicture();
    bool OnVisiblePart(const QPoint& point) const;
    void FormClose();

    QString splashPictureFile_;
    QImage picture_;
    Surface surface_;
    QColor backdrop_;
    std::unique_ptr<ISplashClock> ownClock_;
    std::unique_ptr<SplashFade> fade_;
    int opacity_ = 0;
    bool closed_ = false;
};

} // namespace velmora::splash
