// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DialogKit.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPalette>
#include <QResizeEvent>
#include <QToolButton>

namespace velmora::ui {

void CentreOnWindow(QWidget& dialog, const QWidget* mainWindow)
{
    if (mainWindow == nullptr) {
        return;
    }
    const QRect main = mainWindow->frameGeometry();
    const QRect own = dialog.frameGeometry();
    dialog.move(main.left() + main.width() / 2 - own.width() / 2,
                main.top() + main.height() / 2 - own.height() / 2);
}

bool NumberKeyFilter::Drops(const QString& typedText)
{
    if (typedText.size() != 1) {
        return false; // no character (editing keys) or an input method's composed text
    }
    const QChar typed = typedText.front();
    if (!typed.isPrint()) {
        return false; // backspace and control characters of shortcuts
    }
    // The full stop, and the decimal separator of the locale the numbers are read in (a comma in
    // German), so that every number the dialogs write can be typed again.
    const QString separator = QLocale().decimalPoint();
    return !((typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) || typed == QLatin1Char('.') ||
             QString(typed) == separator);
}

bool NumberKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Drops(key->text()) && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* arrow : {up_, down_}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setCursor(Qt::PointingHandCursor);
    }
    connect(up_, &QToolButton::clicked, this, [this] { emit clicked(true); });
    connect(down_, &QToolButton::clicked, this, [this] { emit clicked(false); });
    setCursor(Qt::PointingHandCursor);
}

void UpDownArrows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int upperHeight = height() / 2;
    up_->setGeometry(0, 0, width(), upperHeight);
    down_->setGeometry(0, upperHeight, width(), height() - upperHeight);
}

QFont DialogFont(int cellPixels)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // The cell includes the internal leading of about two pixels above the letters.
    font.setPixelSize(cellPixels - 2);
    return font;
}

void FillGrey(QWidget& control, int level)
{
    QPalette palette = control.palette();
    palette.setColor(QPalette::Window, QColor(level, level, level));
    control.setPalette(palette);
    control.setAutoFillBackground(true);
}

} // namespace velmora::ui
