// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs in the program's look and type: every control keeps clear of the frames around it
// (group boxes and cards), none covers another, and none is smaller than its text needs.
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "dialogs/TimeDialog.h"

#include "support/DialogTestWindow.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace velmora::dialogs {
namespace {

using testsupport::DialogTestWindow;
using testsupport::Find;

// Room kept between a control and the rim of the frame it sits in.
constexpr int kClearance = 3;

QString Name(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

bool IsCard(const QWidget* widget)
{
    const auto* frame = qobject_cast<const QFrame*>(widget);
    return frame != nullptr && ui::IsCard(*frame);
}

// The controls of one parent that the user sees: named, visible, not windows of their own.
std::vector<QWidget*> ShownControls(const QWidget& parent)
{
    std::vector<QWidget*> controls;
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_"))
            && !child->isWindow() && child->isVisibleTo(&parent)) {
            controls.push_back(child);
        }
    }
    return controls;
}

// Pairs drawn one over the other by design: the quality reading stands between the two end words
// of "Low ... High".
bool OverlapIntended(const QWidget* a, const QWidget* b)
{
    const std::set<std::pair<QString, QString>> intended{{QStringLiteral("Label5"), QStringLiteral("Label8")}};
    return intended.contains({Name(a), Name(b)}) || intended.contains({Name(b), Name(a)});
}

void ExpectTextFits(const QWidget* control, const QString& where)
{
    const bool hasText = qobject_cast<const QLabel*>(control) != nullptr
                         || qobject_cast<const QAbstractButton*>(control) != nullptr;
    if (hasText) {
        const QSize need = control->sizeHint();
        EXPECT_GE(control->width(), need.width()) << where.toStdString() << ": " << Name(control).toStdString();
        EXPECT_GE(control->height(), need.height()) << where.toStdString() << ": " << Name(control).toStdString();
    } else if (qobject_cast<const QComboBox*>(control) != nullptr || qobject_cast<const QLineEdit*>(control) != nullptr) {
        EXPECT_GE(control->height(), control->minimumSizeHint().height())
            << where.toStdString() << ": " << Name(control).toStdString();
    }
}

// Checks the controls of one parent (a dialog, a group box, a panel) and, below them, the
// controls of its group boxes and panels.
void ExpectFits(const QWidget& parent, const QString& where)
{
    const std::vector<QWidget*> controls = ShownControls(parent);
    QRect room = parent.rect();
    if (const auto* group = qobject_cast<const QGroupBox*>(&parent)) {
        // Inside the rim and below the caption.
        room = ui::GroupContentsRect(*group).adjusted(kClearance, 0, -kClearance, -kClearance);
    }
    std::vector<const QWidget*> cards;
    for (const QWidget* control : controls) {
        if (IsCard(control)) {
            cards.push_back(control);
        }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const QWidget* control = controls[i];
        const QString name = where + QLatin1Char('/') + Name(control);
        EXPECT_TRUE(room.contains(control->geometry()))
            << name.toStdString() << " at " << control->geometry().x() << "," << control->geometry().y() << " "
            << control->width() << "x" << control->height() << " leaves its room " << room.x() << "," << room.y()
            << " " << room.width() << "x" << room.height();
        ExpectTextFits(control, where);
        // A control on a card keeps clear of the card's rim.
        for (const QWidget* card : cards) {
            if (card != control && card->geometry().intersects(control->geometry())) {
                const QRect inner = card->geometry().adjusted(kClearance, kClearance, -kClearance, -kClearance);
                EXPECT_TRUE(inner.contains(control->geometry()))
                    << name.toStdString() << " touches the rim of " << Name(card).toStdString();
            }
        }
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const QWidget* other = controls[j];
            if (IsCard(control) || IsCard(other) || OverlapIntended(control, other)) {
                continue;
            }
            EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                << name.toStdString() << " covers " << Name(other).toStdString();
        }
        if (qobject_cast<const QGroupBox*>(control) != nullptr || Name(control) == QLatin1String("Panel1")
            || Name(control) == QLatin1String("Panel2")) {
            ExpectFits(*control, name);
        }
    }
}

class DialogFitTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    DialogTestWindow main{QStringLiteral("JPG")};
    VideoState state;

    void SetUp() override
    {
        // A long video of an odd size gives the widest texts the dialogs show.
        state.VideoWidth = 1920;
        state.VideoHeight = 1080;
        state.VideoAspect = 1920.0 / 1080.0;
        state.FramesPerSecond = 30;
        state.FrameCount = 3'599'970;
        state.DurationUs = 119'999'000'000;
        state.EndPointUs = state.DurationUs;
    }
};

TEST_F(DialogFitTest, FormatDialogWithEveryOptionGroup)
{
    TForm_Format dialog(main.Button(), dir.path() + QStringLiteral("/"), main.Window());
    DialogTestWindow::Open(dialog);
    auto& formats = Find<QComboBox>(dialog, "ComboBox1");
    for (int index = 0; index < formats.count(); ++index) {
        formats.setCurrentIndex(index);
        ExpectFits(dialog, formats.currentText());
    }
    // The longest texts the delay and the quality readings take.
    Find<QSlider>(dialog, "jpeg_quality").setValue(100);
    for (const int delay : {499, 2}) {
        Find<QSlider>(dialog, "ScrollBar1").setValue(delay);
        for (const int index : {0, 2}) {
            formats.setCurrentIndex(index);
            ExpectFits(dialog, formats.currentText());
            for (const char* reading : {"Label8", "Label12"}) {
                const auto& label = Find<QLabel>(dialog, reading);
                EXPECT_GE(label.width(), label.fontMetrics().horizontalAdvance(label.text())) << reading << delay;
            }
        }
    }
    dialog.reject();
}

TEST_F(DialogFitTest, SizeFramesAndTimeDialogs)
{
    TForm_size size(main.Button(), state, main.Window());
    size.ApplyLoadedVideo();
    DialogTestWindow::Open(size);
    ExpectFits(size, QStringLiteral("Size"));
    size.reject();

    TForm_frames frames(main.Button(), state, main.Window());
    frames.ApplyLoadedVideo();
    DialogTestWindow::Open(frames);
    ExpectFits(frames, QStringLiteral("Frames"));
    // The mode Scenes with its row, and the area of the choices by content that it opens.
    frames.findChild<QComboBox*>(QStringLiteral("FrameMode"))->setCurrentIndex(5);
    ASSERT_TRUE(frames.findChild<QWidget*>(QStringLiteral("Bevel2"))->isVisible());
    ExpectFits(frames, QStringLiteral("Frames, scenes"));
    frames.reject();

    TForm_time time(state, {}, main.Window());
    time.FillFromTimeWindow();
    DialogTestWindow::Open(time);
    ExpectFits(time, QStringLiteral("TimeSet"));
    time.reject();
}

} // namespace
} // namespace velmora::dialogs
