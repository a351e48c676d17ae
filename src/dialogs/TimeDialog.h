// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/SettingsDialog.h"
#include "video/VideoState.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora::dialogs {

// Key filter of the clock edits: only the digits "0".."9" are typed; every other character,
// backspace included, is dropped. Delete and typing over a selection still change the text.
class ClockDigitKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The time dialog: the start and end of the time window as hours, minutes and seconds of two
// digits each. OK with a window inside the video sets it and closes; anything else shows the time
// error and keeps the dialog open. Cancel and the close box put the edits back as they were.
class TForm_time : public SettingsDialog {
    Q_OBJECT
public:
    // Sets the accepted window (start, end) in microseconds in the main window.
    using WindowSetter = std::function<void(std::int64_t startUs, std::int64_t endUs)>;
    // The information box with one OK button (tests answer it themselves).
    using InformationBox = std::function<void(QWidget* parent, const QString& text)>;

    TForm_time(VideoState& state, WindowSetter setWindow, QWidget* mainWindow, InformationBox showInformation = {});
    ~TForm_time() override;

    // What the time button does before showing the dialog: the clock texts of both points into
    // the edits, two characters per edit.
    void FillFromTimeWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QLineEdit* MakeClockEdit(const char* name, int x, int y, bool withColon);
    void SH_EDITExit(QLineEdit& edit);
    void Button1Click();
    void Button2Click();

    VideoState& FState;
    WindowSetter FSetWindow;
    InformationBox FShowInformation;
    ClockDigitKeyFilter FKeyFilter;

    QLabel* Label9 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* SH_EDIT = nullptr;
    QLineEdit* SM_EDIT = nullptr;
    QLineEdit* SS_EDIT = nullptr;
    QLineEdit* EH_EDIT = nullptr;
    QLineEdit* EM_EDIT = nullptr;
    QLineEdit* ES_EDIT = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace velmora::dialogs
