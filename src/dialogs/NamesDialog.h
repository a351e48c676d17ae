// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/SettingsDialog.h"
#include "run/FrameIndex.h"

#include <QString>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::dialogs {

// The names of a run's numbered pictures (a template of text and fields) and the index file
// written beside them. Both are kept in Setup.ini: read when the dialog is made, written on OK.
// Why a template cannot be used is told below the edit as it is typed; OK keeps the dialog open
// for a text that is no template (and when Setup.ini cannot be written); the close box puts the
// controls back.
class TForm_names : public SettingsDialog {
    Q_OBJECT
public:
    TForm_names(QString settingsFolder, QWidget* mainWindow);
    ~TForm_names() override;

    std::string NameTemplate() const;
    run::FrameIndexFormat IndexFormat() const;
    // Whether the frames are chosen by the pictures per second: names that could be the same for
    // two pictures of one frame are refused then.
    void SetFramesByRate(bool byRate);

    // Why the template cannot be used with the frame choice last set; empty when it can.
    static QString Refusal(const std::string& nameTemplate, bool framesByRate);

private:
    void BuildControls();
    void ShowRefusal();
    void Button1Click();

    QString FSettingsFolder;
    bool FFramesByRate = true;

    QLabel* NamesLabel = nullptr;
    QLineEdit* NameTemplateEdit = nullptr;
    QLabel* IndexLabel = nullptr;
    QComboBox* IndexChoice = nullptr;
    QLabel* RefusalLabel = nullptr;
    QPushButton* Button1 = nullptr;
};

} // namespace velmora::dialogs
