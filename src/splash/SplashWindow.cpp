// SPDX-License-Identifier: GPL-3.0-or-later
#include "splash/SplashWindow.h"

#include "splash/SplashPicture.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace velmora::splash {

namespace {

// The window's size when the picture is missing: it is never shown then, but keeps a sensible
// geometry for anyone who asks.
constexpr QSize kDesignSize(430, 239);

} // namespace

Tlogo_flash::Tlogo_flash(Setup setup)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      splashPictureFile_(setup.PictureFile.isEmpty() ? FindSplashPictureFile() : setup.PictureFile),
      picture_(LoadSplashPicture(splashPictureFile_)),
      surface_(setup.Look),
      backdrop_(setup.Backdrop)
{
    setObjectName(QStringLiteral("logo_flash"));
    setWindowTitle(QStringLiteral("logo_flash"));
    // The start-up shows the main window once the splash has gone; its closing must not end the
    // program as the closing of the last window would.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowModality(Qt::ApplicationModal);
    if (surface_ == Surface::Translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    ISplashClock* clock = setup.Clock;
    if (clock == nullptr) {
        ownClock_ = std::make_unique<EventLoopClock>();
        clock = ownClock_.get();
    }
    fade_ = std::make_unique<SplashFade>(
        *clock, [this](int opacity) { ShowPNGForm(opacity); },
        [this] {
            close();
            // A window that was never shown may not see a close event.
            FormClose();
        });

    if (picture_.isNull()) {
        setFixedSize(kDesignSize);
    } else {
        setFixedSize(picture_.deviceIndependentSize().toSize());
        if (surface_ == Surface::Opaque) {
            // Without blending, the window takes the outline of the picture's solid part; the
            // soft shadow around it is left out rather than shown as a dark band.
            setMask(QBitmap::fromImage(picture_.createAlphaMask()));
        }
    }
    CentreByPicture();
}

Tlogo_flash::~Tlogo_flash()
{
    fade_->Stop();
}

void Tlogo_flash::CentreByPicture()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->geometry();
    move(area.left() + area.width() / 2 - width() / 2, area.top() + area.height() / 2 - height() / 2);
}

void Tlogo_flash::Start()
{
    if (closed_) {
        return;
    }
    if (!picture_.isNull()) {
        show();
        raise();
    }
    fade_->Start();
}

void Tlogo_flash::ShowPNGForm(int nTran)
{
    opacity_ = nTran >= 0 && nTran <= SplashFade::kFullOpacity ? nTran : SplashFade::kFullOpacity;
    if (!picture_.isNull()) {
        CentreByPicture();
        // Drawn now, so that every step of the fade reaches the screen even when the steps
        // come faster than the screen is refreshed.
        repaint();
    }
    emit Drawn(opacity_);
}

void Tlogo_flash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (surface_ == Surface::Translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        painter.fillRect(rect(), backdrop_);
    }
    painter.setOpacity(opacity_ / double(SplashFade::kFullOpacity));
    painter.drawImage(QPoint(0, 0), picture_);
}

bool Tlogo_flash::OnVisiblePart(const QPoint& point) const
{
    if (picture_.isNull()) {
        return false;
    }
    const QPoint pixel = (QPointF(point) * picture_.devicePixelRatio()).toPoint();
    return picture_.valid(pixel) && qAlpha(picture_.pixel(pixel)) > 0;
}

void Tlogo_flash::mousePressEvent(QMouseEvent* event)
{
    if (OnVisiblePart(event->position().toPoint())) {
        fade_->Click();
    }
    event->accept();
}

void Tlogo_flash::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnVisiblePart(event->position().toPoint())) {
        fade_->Click();
    }
    event->accept();
}

void Tlogo_flash::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void Tlogo_flash::FormClose()
{
    if (closed_) {
        return;
    }
    closed_ = true;
    fade_->Stop();
    // The mouse cursor goes back to the default, whatever the start-up left set.
    while (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
    unsetCursor();
    hide();
    emit Finished();
}

} // namespace velmora::splash
