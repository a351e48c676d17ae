// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DialogSnapshot.h"

#include <QAbstractButton>
#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QList>
#include <QLocale>
#include <QMetaProperty>
#include <QPalette>
#include <QResizeEvent>
#include <QToolButton>
#include <QVariant>
#include <QWidget>

#include <array>
#include <vector>

namespace velmora::dialogs {

namespace {

// Properties that make up a control's settings, in the order they are restored. Ranges come
// before values so that a restored value is never clamped by a stale range.
constexpr std::array kStateProperties{"geometry", "title", "text", "minimum", "maximum",
                                      "currentIndex", "value", "checked"};

// User properties that only mirror one of the above (a list's current text follows its index).
constexpr std::array kDerivedUserProperties{"currentText"};

bool Contains(const auto& names, const char* name)
{
    for (const char* candidate : names) {
        if (qstrcmp(candidate, name) == 0) {
            return true;
        }
    }
    return false;
}

bool TakesPart(const QWidget& widget)
{
    const QString name = widget.objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

std::vector<QWidget*> RecordedControls(const QWidget& dialog)
{
    std::vector<QWidget*> controls;
    const auto children = dialog.findChildren<QWidget*>();
    for (QWidget* child : children) {
        // Windows of their own (a list's popup) are not part of the dialog's face.
        if (TakesPart(*child) && !child->isWindow()) {
            controls.push_back(child);
        }
    }
    return controls;
}

std::vector<QMetaProperty> StateProperties(const QWidget& widget)
{
    std::vector<QMetaProperty> properties;
    const QMetaObject* meta = widget.metaObject();
    for (const char* name : kStateProperties) {
        const int index = meta->indexOfProperty(name);
        if (index < 0) {
            continue;
        }
        const QMetaProperty property = meta->property(index);
        if (property.isWritable() && property.isStored()) {
            properties.push_back(property);
        }
    }
    const QMetaProperty user = meta->userProperty();
    if (user.isValid() && user.isWritable() && !Contains(kStateProperties, user.name())
        && !Contains(kDerivedUserProperties, user.name())) {
        properties.push_back(user);
    }
    return properties;
}

// A radio button of an exclusive group refuses to be unchecked directly; the restore must be
// able to put the group back exactly as it was, including "none checked".
void WriteProperty(QWidget& widget, const QMetaProperty& property, const QVariant& value)
{
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    if (button != nullptr && qstrcmp(property.name(), "checked") == 0 && !value.toBool()
        && button->isChecked() && button->autoExclusive()) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
        return;
    }
    property.write(&widget, value);
}

} // namespace

bool DialogSnapshot::TakeOnce(const QWidget& dialog)
{
    if (snapshotTaken_) {
        return true;
    }
    Accepted = false;
    snapshotTaken_ = true;
    stream_.emplace();
    QDataStream out(&*stream_, QIODevice::WriteOnly);
    for (const QWidget* control : RecordedControls(dialog)) {
        const auto properties = StateProperties(*control);
        out << control->objectName();
        out << control->isVisibleTo(control->parentWidget());
        out << !control->testAttribute(Qt::WA_ForceDisabled);
        out << static_cast<quint32>(properties.size());
        for (const QMetaProperty& property : properties) {
            out << QByteArray(property.name()) << property.read(control);
        }
    }
    if (out.status() != QDataStream::Ok) {
        stream_.reset();
        return false;
    }
    return true;
}

bool DialogSnapshot::Close(QWidget& dialog)
{
    bool complete = true;
    if (!Accepted && stream_) {
        QDataStream in(&*stream_, QIODevice::ReadOnly);
        for (QWidget* control : RecordedControls(dialog)) {
            QString name;
            bool visible = false;
            bool enabled = false;
            quint32 count = 0;
            in >> name >> visible >> enabled >> count;
            if (in.status() != QDataStream::Ok || name != control->objectName()) {
                complete = false;
                break;
            }
            control->setVisible(visible);
            control->setEnabled(enabled);
            const QMetaObject* meta = control->metaObject();
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                QByteArray propertyName;
                QVariant value;
                in >> propertyName >> value;
                const int index = meta->indexOfProperty(propertyName.constData());
                if (in.status() == QDataStream::Ok && index >= 0) {
                    WriteProperty(*control, meta->property(index), value);
                }
            }
            if (in.status() != QDataStream::Ok) {
                complete = false;
                break;
            }
        }
    } else if (!Accepted && snapshotTaken_) {
        complete = false; // the snapshot could not be written; there is nothing to restore
    }
    snapshotTaken_ = false;
    stream_.reset();
    return complete;
}

} // namespace velmora::dialogs
