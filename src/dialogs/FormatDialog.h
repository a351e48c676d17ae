// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/SettingsDialog.h"
#include "imaging/PictureOptions.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TGlintButton;

namespace velmora::dialogs {

// A filled rectangle that shows one colour and reports a mouse press; its colour is its user
// property so that the dialog snapshot records and restores it.
class ColorSwatch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor USER true)
public:
    explicit ColorSwatch(QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor color_ = Qt::white;
};

// The format dialog: the picture format of a run and that format's options. Options() gives them
// typed; the main window takes them on OK (a cancelled showing restores the controls). The format
// index, the options of the modern formats, the tone mapping and the 16-bit choice survive a
// restart in Setup.ini.
class TForm_Format : public SettingsDialog {
    Q_OBJECT
public:
    // Shows a conversion or write error to the user (a standard error box in the program).
    using ErrorReporter = std::function<void(const QString& message)>;
    // Asks the user for a colour, starting from `initial`; nothing when the user cancels.
    using ColorPicker = std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

    // Reads the stored format at once and puts its caption on `formatButton` (GlintButton6).
    TForm_Format(TGlintButton* formatButton, QString settingsFolder, QWidget* mainWindow,
                 ErrorReporter reportError = {}, ColorPicker pickColor = {});
    ~TForm_Format() override;

    // The format index (-1 for no selection) and every option, as the controls hold them now.
    imaging::PictureOptions Options() const;
    int FormatIndex() const;

    // The writer puts back the delay it parsed, in the shortest decimal form.
    void WriteBackAniDelay(double seconds);

    // Caption of GlintButton6 for a format index: that of the format a run writes for it (the
    // still GIF for an index outside the list).
    static QString ButtonCaption(int formatIndex);

protected:
    // The quality caption and the visible option group follow the controls before each snapshot.
    void RefreshControls() override;

private:
    void BuildControls();
    void BuildJpegSetup();
    void BuildBmpSetup();
    void BuildGifSetup();
    void BuildTgaSetup();
    void BuildTifSetup();
    void BuildIcoSetup();
    void BuildWebpSetup();
    void BuildAvifSetup();
    void BuildJxlSetup();
    void BuildAnimatedWebpSetup();
    void BuildApngSetup();
    void BuildPngSetup();
    // The group that says a format has no options.
    void BuildNoOptions();
    // The row under the option groups, for every format: how videos of a high dynamic range are
    // tone mapped.
    void BuildToneMapRow();
    // A box of the 16-bit choice on a format's group; the PNG's and the TIFF's show one choice.
    QCheckBox* MakeDeepBox(QGroupBox* group, const char* name);
    // A row of a modern format's group: its reading on the left ("Quality : 90"), the bar filling
    // the rest; the reading follows the bar. `widest` is the longest reading it shows.
    QSlider* BarRow(QGroupBox* group, const char* barName, const char* readingName, int minimum, int maximum,
                       int value, int rowTop, const QString& widest,
                       std::function<QString(int value)> reading);
    // A quality bar is of no use while its lossless box is checked.
    void LosslessChoicesAgree();
    // The options of the modern formats from Setup.ini / into it; false when it cannot be written.
    void ReadModernOptions();
    bool WriteModernOptions() const;
    // The TIFF's JPEG compression and its 1-bit and palette choices exclude each other; its 16
    // bits go with true colour only.
    void TifChoicesAgree();
    // The tone mapping the list shows.
    imaging::ToneMapChoice ToneMapChoiceShown() const;

    void FormCreate();
    void LayoutOptionGroups();
    // The group of a format's options; null for a format that has none.
    QGroupBox* OptionGroupOf(imaging::OutputFormat format) const;
    void ComboBox1Change();
    void jpeg_qualityChange();
    void ScrollBar1Change();
    void ico_cMouseDown();
    void Button1Click();
    void Button2Click();

    QPointer<TGlintButton> GlintButton6;
    QString FSettingsFolder;
    ErrorReporter FReportError;
    ColorPicker FPickColor;

    QFrame* Bevel1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    QGroupBox* jpeg_setup = nullptr;
    QSlider* jpeg_quality = nullptr;
    QLabel* Label8 = nullptr;

    QGroupBox* bmp_setup = nullptr;
    QRadioButton* bmp_bw = nullptr;
    QRadioButton* bmp_bw1 = nullptr;
    QRadioButton* bmp_16 = nullptr;
    QRadioButton* bmp_256 = nullptr;
    QRadioButton* bmp_24 = nullptr;

    QGroupBox* tga_setup = nullptr;
    QRadioButton* tga_bw = nullptr;
    QRadioButton* tga_256 = nullptr;
    QRadioButton* tga_24 = nullptr;
    QCheckBox* tga_comession = nullptr;

    QGroupBox* gif_setup = nullptr;
    QSlider* ScrollBar1 = nullptr;
    QLabel* Label12 = nullptr;
    QLineEdit* ani_delay = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QCheckBox* DitherColor = nullptr;

    QGroupBox* TIF_SETUP = nullptr;
    QComboBox* TIF_COMBOBOX1 = nullptr;
    QRadioButton* TIF_BW = nullptr;
    QRadioButton* TIF_256 = nullptr;
    QRadioButton* TIF_24 = nullptr;

    QGroupBox* ICO_SETUP = nullptr;
    QCheckBox* ico_tc = nullptr;
    ColorSwatch* ico_c = nullptr;
    QRadioButton* ico_size_16 = nullptr;
    QRadioButton* ico_size_32 = nullptr;
    QRadioButton* ico_size_64 = nullptr;
    QRadioButton* ico_16 = nullptr;
    QRadioButton* ico_256 = nullptr;
    QRadioButton* ico_32 = nullptr;

    QGroupBox* webp_setup = nullptr;
    QSlider* webp_quality = nullptr;
    QCheckBox* webp_lossless = nullptr;

    QGroupBox* avif_setup = nullptr;
    QSlider* avif_quality = nullptr;
    QSlider* avif_speed = nullptr;

    QGroupBox* jxl_setup = nullptr;
    QSlider* jxl_quality = nullptr;
    QSlider* jxl_effort = nullptr;
    QCheckBox* jxl_lossless = nullptr;

    QGroupBox* awebp_setup = nullptr;
    QSlider* awebp_delay = nullptr;
    QSlider* awebp_quality = nullptr;
    QCheckBox* awebp_lossless = nullptr;

    QGroupBox* apng_setup = nullptr;
    QSlider* apng_delay = nullptr;

    QGroupBox* png_setup = nullptr;
    QCheckBox* png_deep = nullptr;
    QCheckBox* tif_deep = nullptr;

    QGroupBox* none_setup = nullptr;

    QLabel* tonemap_label = nullptr;
    QComboBox* tonemap_choice = nullptr;
};

} // namespace velmora::dialogs
