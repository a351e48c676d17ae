// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/SettingsDialog.h"
#include "imaging/PictureOptions.h"
#include "video/VideoState.h"

#include <QPointer>
#include <QString>

#include <string_view>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TGlintButton;

namespace velmora::dialogs {

// The number a run or a capture takes from a width or height as typed: the text as a decimal
// whole number, or 1 when it is not one (empty, "12.5", too large for an int).
int SizeValueOfText(std::string_view text);
// Whether the text is a whole number as SizeValueOfText reads one.
bool IsWholeNumberText(std::string_view text);

// The size dialog: the video's own size or a width and height of the user's choice, optionally
// kept in proportion, and the interpolation used when pictures are resized. Options() gives the
// choice as numbers; the main window takes it on OK and after a video load, which resets the
// dialog through ApplyLoadedVideo(). Nothing of it is stored.
class TForm_size : public SettingsDialog {
    Q_OBJECT
public:
    // `sizeButton` is GlintButton2; `state` supplies the video size and holds VideoAspect, the
    // proportion that the dialog keeps.
    TForm_size(TGlintButton* sizeButton, VideoState& state, QWidget* mainWindow);
    ~TForm_size() override;

    // The choice as numbers, the texts read by SizeValueOfText.
    imaging::SizeOptions Options() const;

    // What a video load does to the dialog: both edits take the video's size (their proportion
    // rules run), "Original Size" is chosen, the proportion is taken anew from the edits, and
    // the size button shows the video's size.
    void ApplyLoadedVideo();

    // True while width and height are kept in proportion; true at start-up.
    bool ConstrainProportion() const { return FConstrainProportion; }
    // True while the dialog itself writes its edits or restores its snapshot.
    bool SizeEditGuard() const { return FSizeEditGuard; }

    // "#.##": at most two decimals, no trailing zeros, no leading zero, the locale's separator
    // ("1.78", "2", ".75"); a proportion that rounds to nothing shows as "0".
    static QString ProportionText(double proportion);

protected:
    // Keeps the proportion rule's values of the opening, for a cancelled showing to return to.
    void ShowingBegins() override;
    // Restores with the edit handlers held off, and puts the proportion rule back on a cancel.
    bool CloseSnapshot() override;

private:
    void BuildControls();
    void RadioButton1Click();
    void RadioButton2Click();
    void UpDown1Click(bool up);
    void UpDown2Click(bool up);
    void pic_widthChange();
    void pic_heightChange();
    void CheckBox1Click();
    void Button1Click();
    void Button2Click();
    void SetUserDefinedEnabled(bool enabled);

    QPointer<TGlintButton> GlintButton2;
    VideoState& FState;
    ui::NumberKeyFilter FKeyFilter;
    bool FConstrainProportion = true;
    bool FSizeEditGuard = false;
    // The proportion rule's values when the showing began; a cancelled showing returns to them.
    bool FConstrainAtOpening = true;
    double FAspectAtOpening = 0.0;

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* pic_width = nullptr;
    ui::UpDownArrows* UpDown1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* pic_height = nullptr;
    ui::UpDownArrows* UpDown2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label18 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace velmora::dialogs
