// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ControlAccessibility.h"

#include "controls/GlintButton.h"
#include "controls/PictureBox.h"
#include "ui/Artwork.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPen>

namespace velmora::controls {

namespace {

// The first non-empty text of a list.
QString FirstOf(std::initializer_list<QString> texts)
{
    for (const QString& text : texts) {
        if (!text.isEmpty()) {
            return text;
        }
    }
    return {};
}

// An image button: a push button named by its accessible name, else its caption, else its hint;
// its description is its accessible description, else what the name did not already say.
class GlintButtonAccessible : public QAccessibleWidget {
public:
    explicit GlintButtonAccessible(TGlintButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* button = static_cast<const TGlintButton*>(widget());
        const QString caption = button->MYTextShown();
        const QString hint = button->toolTip();
        switch (kind) {
        case QAccessible::Name:
            return FirstOf({button->accessibleName(), caption, hint});
        case QAccessible::Description: {
            const QString name = text(QAccessible::Name);
            QString description = button->accessibleDescription();
            if (description.isEmpty()) {
                description = FirstOf({caption != name ? caption : QString(), hint != name ? hint : QString()});
            }
            return description;
        }
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = widget()->focusPolicy() != Qt::NoFocus;
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            static_cast<TGlintButton*>(widget())->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// A picture: a push button when it takes the keyboard focus (a box that is clicked to choose),
// else a graphic. Its name is its accessible name.
class PictureAccessible : public QAccessibleWidget {
public:
    explicit PictureAccessible(TImage* image)
        : QAccessibleWidget(image, image->KeyboardButton() ? QAccessible::Button : QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = static_cast<const TImage*>(widget())->KeyboardButton();
        return state;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (static_cast<const TImage*>(widget())->KeyboardButton() && widget()->isEnabled()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override
    {
        auto* image = static_cast<TImage*>(widget());
        if (action == pressAction() && image->KeyboardButton()) {
            image->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* ControlInterface(const QString& className, QObject* object)
{
    if (className == QLatin1String("TGlintButton")) {
        if (auto* button = qobject_cast<TGlintButton*>(object)) {
            return new GlintButtonAccessible(button);
        }
    }
    if (className == QLatin1String("TPaintBox")) {
        if (auto* surface = qobject_cast<TPaintBox*>(object)) {
            return new QAccessibleWidget(surface, QAccessible::Graphic);
        }
    }
    if (className == QLatin1String("TImage")) {
        if (auto* image = qobject_cast<TImage*>(object)) {
            return new PictureAccessible(image);
        }
    }
    return nullptr;
}

} // namespace

void InstallControlAccessibility()
{
    // Qt keeps the factories for the process; the interfaces it makes, it owns.
    static const bool installed = [] {
        QAccessible::installFactory(&ControlInterface);
        return true;
    }();
    (void)installed;
}

void AnnounceNameChange(QWidget& control)
{
    if (!QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent named(&control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent described(&control, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&described);
}

void PaintFocusRing(QPainter& painter, const QWidget& control)
{
    // Two pixels of the accent inside a dark hairline, so that it shows on light and dark faces.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF area = QRectF(control.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(QColor(0x10, 0x12, 0x16), 4));
    painter.drawRoundedRect(area, 5, 5);
    painter.setPen(QPen(QColor::fromRgb(artwork::kAccent), 2));
    painter.drawRoundedRect(area, 5, 5);
    painter.restore();
}

} // namespace velmora::controls
