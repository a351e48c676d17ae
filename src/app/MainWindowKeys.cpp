// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/MainWindowKeys.h"

#include "controls/GlintButton.h"
#include "controls/PictureBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <utility>

MainWindowKeys::MainWindowKeys(QWidget& window, Controls controls, std::function<bool()> runUnderWay)
    : QObject(&window), window_(window), controls_(std::move(controls)), runUnderWay_(std::move(runUnderWay))
{
    // The boxes of the video's and the output folder's paths are clicked to choose, like the
    // buttons beside them; the preview takes the focus when clicked (or after a load), so that
    // Space plays and pauses there.
    controls_.VideoBox->setKeyboardButton(true);
    controls_.FolderBox->setKeyboardButton(true);
    controls_.Preview->setFocusPolicy(Qt::ClickFocus);

    const std::vector<QWidget*> order = TabOrder();
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
    NameControls();

    AddShortcut(Qt::CTRL | Qt::Key_O, controls_.Load);
    AddShortcut(Qt::CTRL | Qt::Key_Return, controls_.Run);
    AddShortcut(Qt::CTRL | Qt::Key_Enter, controls_.Run);
    AddShortcut(QKeyCombination(Qt::Key_F1), controls_.Help);
    AddShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S, controls_.Capture);
    // Esc is the player's key (it gives up a seek) until a run is under way: then it cancels the
    // run, as the Cancel button does.
    window_.installEventFilter(this);
}

std::vector<QWidget*> MainWindowKeys::TabOrder() const
{
    std::vector<QWidget*> order = {controls_.VideoBox, controls_.Load, controls_.Help, controls_.Menu,
                                   controls_.Preview};
    order.insert(order.end(), controls_.Player.begin(), controls_.Player.end());
    order.push_back(controls_.Time);
    order.insert(order.end(), controls_.Options.begin(), controls_.Options.end());
    order.insert(order.end(), {controls_.Run, controls_.CancelRun, controls_.FolderBox, controls_.Browse});
    return order;
}

bool MainWindowKeys::PressIfReady(TGlintButton* button)
{
    if (button == nullptr || button->isHidden() || !button->isEnabled()) {
        return false;
    }
    button->click();
    return true;
}

void MainWindowKeys::AddShortcut(QKeyCombination keys, TGlintButton* button)
{
    auto* shortcut = new QShortcut(QKeySequence(keys), &window_);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    connect(shortcut, &QShortcut::activated, button, [button] { PressIfReady(button); });
}

bool MainWindowKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && runUnderWay_ && runUnderWay_() &&
            PressIfReady(controls_.CancelRun)) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MainWindowKeys::NameControls()
{
    // The words on these faces, which assistive technology cannot read from the picture.
    const auto face = [](const char* text) { return QCoreApplication::translate("velmora::artwork", text); };
    controls_.Load->setAccessibleName(face("Load"));
    controls_.Run->setAccessibleName(face("Start"));
    controls_.CancelRun->setAccessibleName(face("Cancel"));
    // The option buttons' titles are on their faces too; the caption, read as the description,
    // is the choice.
    const char* const titles[] = {"Output Size", "Effect", "Frames", "Output Format"};
    for (std::size_t i = 0; i < controls_.Options.size() && i < std::size(titles); ++i) {
        controls_.Options[i]->setAccessibleName(QCoreApplication::translate("TForm1", titles[i]));
    }
    controls_.VideoBox->setAccessibleName(tr("Video file"));
    controls_.FolderBox->setAccessibleName(tr("Output folder"));
    controls_.Preview->setAccessibleName(tr("Preview"));

    // What the shortcuts are, said to whoever cannot see the hints.
    controls_.Load->setAccessibleDescription(tr("Open a video (Ctrl+O)"));
    controls_.Run->setAccessibleDescription(tr("Write the pictures (Ctrl+Enter)"));
    controls_.CancelRun->setAccessibleDescription(tr("Stop writing pictures (Esc)"));
    controls_.Help->setAccessibleDescription(tr("Open the user guide (F1)"));
    controls_.Capture->setAccessibleDescription(tr("Save the frame shown as a picture (Ctrl+Shift+S)"));
    controls_.Preview->setAccessibleDescription(tr("Space plays and pauses the video"));
}
