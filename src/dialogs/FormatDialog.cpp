// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/FormatDialog.h"

#include "imaging/AnimatedGif.h"
#include "imaging/OutputFormats.h"
#include "settings/SetupFile.h"
#include "controls/GlintButton.h"
#include "imaging/NumberText.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace velmora::dialogs {

namespace {

constexpr int kFormatCount = imaging::kOutputFormatCount;
// The key by which an index chooses its option group; Still GIF has none.
constexpr std::array<const char*, kFormatCount> kGroupKeys{
    "jpg", "bmp", "gif", "", "tga", "tif", "pcx", "png", "ico"};

const QPoint kGroupPlace(100, 58);
constexpr int kGroupWidth = 281;
constexpr int kGroupGrey = 239;
constexpr int kChoiceGrey = 241;

QString Spaces(int count) { return QString(count, QLatin1Char(' ')); }

template <typename Control>
Control* Make(QWidget* parent, const char* name, const QString& caption = {})
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    if constexpr (requires { control->setText(caption); }) {
        if (!caption.isEmpty()) {
            control->setText(caption);
        }
    }
    return control;
}

// Radio buttons and check boxes sit on a lighter grey than their group and size to their caption.
template <typename Choice>
Choice* MakeChoice(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* choice = Make<Choice>(parent, name, caption);
    ui::FillGrey(*choice, kChoiceGrey);
    choice->adjustSize();
    choice->move(x, y);
    return choice;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* label = Make<QLabel>(parent, name, caption);
    label->adjustSize();
    label->move(x, y);
    return label;
}

// Places the controls of one row from left to right with equal gaps between the group's margins.
void SpreadRow(std::initializer_list<QWidget*> row, int y)
{
    constexpr int margin = 6;
    int total = 0;
    for (const QWidget* control : row) {
        total += control->width();
    }
    const int gaps = static_cast<int>(row.size()) - 1;
    const int gap = gaps > 0 ? std::max(2, (kGroupWidth - 2 * margin - total) / gaps) : 0;
    int x = margin;
    for (QWidget* control : row) {
        control->move(x, y);
        x += control->width() + gap;
    }
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, int height)
{
    auto* group = Make<QGroupBox>(parent, name);
    group->setTitle(QStringLiteral("Setup"));
    // The caption sits on the frame line, as in a classic group box, so that the small fixed
    // heights of the groups leave room for their controls.
    // A style sheet would hand the group's controls the application font; they keep the dialog's.
    const QFont font = parent->font();
    group->setStyleSheet(QStringLiteral(
        "QGroupBox { background-color: rgb(%1, %1, %1); border: 1px solid rgb(160, 160, 160);"
        " margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0px 2px; }"
        "QGroupBox, QGroupBox * { font-family: \"%2\"; font-size: %3px; }"
        "QRadioButton, QCheckBox { spacing: 3px; }")
                             .arg(kGroupGrey)
                             .arg(font.family())
                             .arg(font.pixelSize()));
    group->setGeometry(QRect(kGroupPlace, QSize(kGroupWidth, height)));
    group->hide();
    return group;
}

QScrollBar* MakeBar(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    auto* bar = Make<QScrollBar>(parent, name);
    bar->setOrientation(Qt::Horizontal);
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(value);
    return bar;
}

void DefaultErrorBox(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

std::optional<QColor> DefaultColorPicker(const QColor& initial, QWidget* parent)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen;
}

} // namespace

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ColorSwatch::setColor(const QColor& color)
{
    if (color_ != color) {
        color_ = color;
        update();
    }
}

void ColorSwatch::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(color_);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorSwatch::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit pressed();
}

TForm_Format::TForm_Format(TGlintButton* formatButton, QString settingsFolder, QWidget* mainWindow,
                           ErrorReporter reportError, ColorPicker pickColor)
    : SettingsDialog(mainWindow),
      GlintButton6(formatButton),
      FSettingsFolder(std::move(settingsFolder)),
      FReportError(std::move(reportError)),
      FPickColor(std::move(pickColor))
{
    if (!FReportError) {
        FReportError = [this](const QString& message) { DefaultErrorBox(FMainWindow, message); };
    }
    if (!FPickColor) {
        FPickColor = DefaultColorPicker;
    }
    setObjectName(QStringLiteral("Form_Format"));
    BuildControls();
    FormCreate();
}

TForm_Format::~TForm_Format() = default;

void TForm_Format::BuildControls()
{
    setWindowTitle(QStringLiteral("Format"));
    setModal(true);
    setFont(ui::DialogFont(13));
    setFixedSize(433, 197);

    Bevel1 = Make<QFrame>(this, "Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 417, 136);

    Label2 = MakeLabel(this, "Label2", QStringLiteral("File Format :"), 38, 34);
    ComboBox1 = Make<QComboBox>(this, "ComboBox1");
    for (const imaging::OutputFormatInfo& format : imaging::kOutputFormats) {
        ComboBox1->addItem(QString::fromLatin1(format.ListItem.data(), static_cast<qsizetype>(format.ListItem.size())));
    }
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setGeometry(101, 31, 281, 21);
    ComboBox1->setCursor(Qt::PointingHandCursor);

    BuildJpegSetup();
    BuildBmpSetup();
    BuildGifSetup();
    BuildTgaSetup();
    BuildTifSetup();
    BuildIcoSetup();

    Button1 = Make<QPushButton>(this, "Button1", QStringLiteral("OK"));
    Button1->setGeometry(143, 160, 75, 25);
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setDefault(true);
    Button2 = Make<QPushButton>(this, "Button2", QStringLiteral("Cancel"));
    Button2->setGeometry(246, 160, 75, 25);
    Button2->setCursor(Qt::PointingHandCursor);
    Button2->setAutoDefault(false);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(jpeg_quality, &QScrollBar::valueChanged, this, [this] { jpeg_qualityChange(); });
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
    connect(ico_c, &ColorSwatch::pressed, this, [this] { ico_cMouseDown(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm_Format::BuildJpegSetup()
{
    jpeg_setup = MakeGroup(this, "jpeg_setup", 62);
    auto* label5 = MakeLabel(jpeg_setup, "Label5",
                             QStringLiteral("Low") + Spaces(51) + QStringLiteral("High"), 30, 15);
    // The bar spans the caption, so that "Low" and "High" sit over its two ends.
    const int barWidth = label5->width();
    jpeg_quality = MakeBar(jpeg_setup, "jpeg_quality", 1, 100, 90);
    jpeg_quality->setGeometry(30, 32, barWidth, 16);
    MakeLabel(jpeg_setup, "Label6", QStringLiteral("1"), 20, 33);
    MakeLabel(jpeg_setup, "Label7", QStringLiteral("100"), 30 + barWidth + 4, 33);
    Label8 = Make<QLabel>(jpeg_setup, "Label8", QStringLiteral("Quality :"));
    Label8->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label8->setGeometry(30 + barWidth / 2 - 45, 15, 90, label5->height());
}

void TForm_Format::BuildBmpSetup()
{
    bmp_setup = MakeGroup(this, "bmp_setup", 57);
    bmp_bw = MakeChoice<QRadioButton>(bmp_setup, "bmp_bw", QStringLiteral("B/W"), 0, 0);
    bmp_bw1 = MakeChoice<QRadioButton>(bmp_setup, "bmp_bw1", QStringLiteral("B/W_Dithering"), 0, 0);
    bmp_16 = MakeChoice<QRadioButton>(bmp_setup, "bmp_16", QStringLiteral("16 Color"), 0, 0);
    bmp_256 = MakeChoice<QRadioButton>(bmp_setup, "bmp_256", QStringLiteral("256 Color"), 0, 0);
    bmp_24 = MakeChoice<QRadioButton>(bmp_setup, "bmp_24", QStringLiteral("24-Bit True Color"), 0, 0);
    SpreadRow({bmp_bw, bmp_bw1, bmp_16}, 16);
    bmp_256->move(bmp_bw->x(), 35);
    bmp_24->move(bmp_bw1->x(), 35);
    bmp_24->setChecked(true);
}

void TForm_Format::BuildGifSetup()
{
    gif_setup = MakeGroup(this, "gif_setup", 82);
    auto* label1 = MakeLabel(gif_setup, "Label1",
                             QStringLiteral("Fast") + Spaces(73) + QStringLiteral("Slow"), 0, 13);
    label1->move(std::max(4, (kGroupWidth - label1->width()) / 2), 13);
    // The delay starts at 10 hundredths, in agreement with the 0.1 seconds the writer has always
    // used until the bar is moved; ScrollBar1Change below writes ani_delay and Label12 from it.
    ScrollBar1 = MakeBar(gif_setup, "ScrollBar1", 1, 500, 10);
    ScrollBar1->setGeometry(label1->x(), 27, std::min(label1->width(), kGroupWidth - 2 * label1->x()), 15);
    Label12 = MakeLabel(gif_setup, "Label12",
                        QStringLiteral("Time delay for each picture  : 0.01 second(s)."), label1->x(), 43);
    Label12->setFixedWidth(kGroupWidth - 20);
    ani_delay = Make<QLineEdit>(gif_setup, "ani_delay", QStringLiteral("0.1"));
    ani_delay->hide();
    auto* label14 = MakeLabel(gif_setup, "Label14", QStringLiteral("Quality :"), label1->x(), 62);
    ComboBox2 = Make<QComboBox>(gif_setup, "ComboBox2");
    ComboBox2->addItems({QStringLiteral("Best Quality (slowest)"), QStringLiteral("Windows 256 Colors"),
                         QStringLiteral("Netscape 216 Colors"), QStringLiteral("GrayScale "),
                         QStringLiteral("Windows 20 Colors"), QStringLiteral("Windows 4 GrayScale "),
                         QStringLiteral("Monochrome B/W")});
    ComboBox2->setCurrentIndex(0);
    ComboBox2->setGeometry(label14->geometry().right() + 4, 59, 138, 20);
    ComboBox2->setCursor(Qt::PointingHandCursor);
    DitherColor = MakeChoice<QCheckBox>(gif_setup, "DitherColor", QStringLiteral("Dither Color"), 0, 61);
    DitherColor->move(ComboBox2->geometry().right() + 6, 61);
    DitherColor->setChecked(true);
    ScrollBar1Change();
}

void TForm_Format::BuildTgaSetup()
{
    tga_setup = MakeGroup(this, "tga_setup", 57);
    tga_bw = MakeChoice<QRadioButton>(tga_setup, "tga_bw", QStringLiteral("Monochrome"), 0, 0);
    tga_256 = MakeChoice<QRadioButton>(tga_setup, "tga_256", QStringLiteral("256 Color"), 0, 0);
    tga_24 = MakeChoice<QRadioButton>(tga_setup, "tga_24", QStringLiteral("24-Bit True Color"), 0, 0);
    tga_24->setChecked(true);
    tga_comession = MakeChoice<QCheckBox>(tga_setup, "tga_comession", QStringLiteral("Compression"), 0, 0);
    SpreadRow({tga_bw, tga_256, tga_24}, 16);
    tga_comession->move(tga_bw->x(), 35);
}

void TForm_Format::BuildTifSetup()
{
    TIF_SETUP = MakeGroup(this, "TIF_SETUP", 57);
    auto* label9 = MakeLabel(TIF_SETUP, "Label9", QStringLiteral("Compression :"), 8, 18);
    TIF_COMBOBOX1 = Make<QComboBox>(TIF_SETUP, "TIF_COMBOBOX1");
    TIF_COMBOBOX1->addItems({QStringLiteral("UNCOMPRESSED"), QStringLiteral("LZW"),
                             QStringLiteral("JPEG"), QStringLiteral("ZIP")});
    TIF_COMBOBOX1->setCurrentIndex(0);
    TIF_COMBOBOX1->setGeometry(label9->geometry().right() + 6, 14, 130, 20);
    TIF_COMBOBOX1->setCursor(Qt::PointingHandCursor);
    TIF_BW = MakeChoice<QRadioButton>(TIF_SETUP, "TIF_BW", QStringLiteral("Monochrome"), 0, 0);
    TIF_256 = MakeChoice<QRadioButton>(TIF_SETUP, "TIF_256", QStringLiteral("256 Color"), 0, 0);
    TIF_24 = MakeChoice<QRadioButton>(TIF_SETUP, "TIF_24", QStringLiteral("24-Bit True Color"), 0, 0);
    SpreadRow({TIF_BW, TIF_256, TIF_24}, 37);
    TIF_24->setChecked(true);
}

void TForm_Format::BuildIcoSetup()
{
    ICO_SETUP = MakeGroup(this, "ICO_SETUP", 66);
    ico_tc = MakeChoice<QCheckBox>(ICO_SETUP, "ico_tc", QStringLiteral("TranspColor "), 8, 13);
    ico_c = Make<ColorSwatch>(ICO_SETUP, "ico_c");
    ico_c->setGeometry(ico_tc->geometry().right() + 6, 13, 30, 16);

    MakeLabel(ICO_SETUP, "Label10", QStringLiteral("Size :"), 8, 31);
    auto* panel1 = Make<QWidget>(ICO_SETUP, "Panel1");
    ui::FillGrey(*panel1, kGroupGrey);
    panel1->setGeometry(52, 29, 215, 17);
    ico_size_16 = MakeChoice<QRadioButton>(panel1, "ico_size_16", QStringLiteral("16*16"), 0, 0);
    ico_size_32 = MakeChoice<QRadioButton>(panel1, "ico_size_32", QStringLiteral("32*32"), 75, 0);
    ico_size_64 = MakeChoice<QRadioButton>(panel1, "ico_size_64", QStringLiteral("64*64"), 150, 0);
    ico_size_32->setChecked(true);

    MakeLabel(ICO_SETUP, "Label11", QStringLiteral("Color :"), 8, 48);
    ico_16 = MakeChoice<QRadioButton>(ICO_SETUP, "ico_16", QStringLiteral("16 Color"), 52, 46);
    ico_256 = MakeChoice<QRadioButton>(ICO_SETUP, "ico_256", QStringLiteral("256 Color"), 127, 46);
    ico_32 = MakeChoice<QRadioButton>(ICO_SETUP, "ico_32", QStringLiteral("16M Color"), 202, 46);
    ico_256->setChecked(true);
}

QString TForm_Format::ButtonCaption(int formatIndex)
{
    const imaging::OutputFormatInfo* format = imaging::FindOutputFormat(formatIndex);
    if (format == nullptr) {
        return {};
    }
    return QString::fromLatin1(format->ButtonCaption.data(), static_cast<qsizetype>(format->ButtonCaption.size()));
}

void TForm_Format::FormCreate()
{
    const settings::StoredIndex stored =
        settings::ReadIndex(settings::SetupFile(FSettingsFolder), settings::kOutputFormat);
    if (!stored.Number) {
        // The list keeps its first entry and the button its caption from the window design.
        FReportError(QStringLiteral("'%1' is not a valid integer value").arg(stored.Text));
        return;
    }
    ComboBox1->setCurrentIndex(stored.Index.value_or(-1));
    const QString caption = ButtonCaption(*stored.Number);
    if (!caption.isEmpty() && GlintButton6) {
        GlintButton6->setMYText(caption);
    }
}

void TForm_Format::RefreshControls()
{
    jpeg_qualityChange();
    LayoutOptionGroups();
}

void TForm_Format::LayoutOptionGroups()
{
    for (QGroupBox* group : {jpeg_setup, bmp_setup, tga_setup, gif_setup, TIF_SETUP, ICO_SETUP}) {
        group->hide();
    }
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= kFormatCount) {
        return;
    }
    const QString key = QLatin1String(kGroupKeys[static_cast<std::size_t>(index)]);
    QGroupBox* group = nullptr;
    if (key == QLatin1String("jpg")) {
        group = jpeg_setup;
    } else if (key == QLatin1String("bmp")) {
        group = bmp_setup;
    } else if (key == QLatin1String("gif")) {
        group = gif_setup;
    } else if (key == QLatin1String("tga")) {
        group = tga_setup;
    } else if (key == QLatin1String("tif")) {
        group = TIF_SETUP;
    } else if (key == QLatin1String("ico")) {
        group = ICO_SETUP;
    }
    if (group != nullptr) {
        group->move(kGroupPlace);
        group->show();
    }
}

void TForm_Format::ComboBox1Change()
{
    LayoutOptionGroups();
}

void TForm_Format::jpeg_qualityChange()
{
    Label8->setText(QStringLiteral("Quality : ") + QString::number(jpeg_quality->value()));
}

void TForm_Format::ScrollBar1Change()
{
    ani_delay->setText(imaging::ShortNumberText(ScrollBar1->value() / 100.0, QLocale()));
    Label12->setText(QStringLiteral("Time delay for each picture : ") + ani_delay->text()
                     + QStringLiteral(" second(s)."));
}

void TForm_Format::ico_cMouseDown()
{
    if (!ico_tc->isChecked()) {
        return;
    }
    const std::optional<QColor> chosen = FPickColor(FColorDialogColor, this);
    if (chosen) {
        FColorDialogColor = *chosen;
        ico_c->setColor(*chosen);
    }
}

void TForm_Format::Button1Click()
{
    FSnapshot.Accepted = true;
    const int index = ComboBox1->currentIndex();
    // With no selection (a stored index outside the list) the button keeps the caption it has.
    if (GlintButton6 && !ButtonCaption(index).isEmpty()) {
        GlintButton6->setMYText(ButtonCaption(index));
    }
    const settings::SetupFile ini(FSettingsFolder);
    if (!settings::WriteIndex(ini, settings::kOutputFormat, index)) {
        FReportError(QStringLiteral("Cannot write the settings file \"%1\".").arg(ini.FilePath()));
        return; // the dialog stays open; the choice stays accepted
    }
    accept();
}

void TForm_Format::Button2Click()
{
    FSnapshot.Accepted = false;
    reject();
}

int TForm_Format::FormatIndex() const
{
    return ComboBox1->currentIndex();
}

imaging::PictureOptions TForm_Format::Options() const
{
    using namespace imaging;
    PictureOptions options;
    options.FormatIndex = ComboBox1->currentIndex();
    options.JpegQuality = jpeg_quality->value();

    if (bmp_bw->isChecked()) {
        options.Bmp = BmpColors::BlackWhite;
    } else if (bmp_bw1->isChecked()) {
        options.Bmp = BmpColors::BlackWhiteDithered;
    } else if (bmp_16->isChecked()) {
        options.Bmp = BmpColors::Colors16;
    } else if (bmp_256->isChecked()) {
        options.Bmp = BmpColors::Colors256;
    } else {
        options.Bmp = BmpColors::TrueColor24;
    }

    if (tga_bw->isChecked()) {
        options.Tga = TgaColors::Monochrome;
    } else if (tga_256->isChecked()) {
        options.Tga = TgaColors::Colors256;
    } else {
        options.Tga = TgaColors::TrueColor24;
    }
    options.TgaCompressed = tga_comession->isChecked();

    if (TIF_BW->isChecked()) {
        options.Tiff = TiffColors::Monochrome;
    } else if (TIF_256->isChecked()) {
        options.Tiff = TiffColors::Colors256;
    } else {
        options.Tiff = TiffColors::TrueColor24;
    }
    switch (TIF_COMBOBOX1->currentIndex()) {
    case 1: options.TiffCompress = TiffCompression::Lzw; break;
    case 2: options.TiffCompress = TiffCompression::Jpeg; break;
    case 3: options.TiffCompress = TiffCompression::Zip; break;
    default: options.TiffCompress = TiffCompression::None; break;
    }

    options.IcoSize = ico_size_16->isChecked() ? 16 : ico_size_64->isChecked() ? 64 : 32;
    if (ico_16->isChecked()) {
        options.Ico = IcoColors::Colors16;
    } else if (ico_32->isChecked()) {
        options.Ico = IcoColors::TrueColor32;
    } else {
        options.Ico = IcoColors::Colors256;
    }
    options.IcoTransparent = ico_tc->isChecked();
    options.IcoTransparentRgb = ico_c->color().rgb() & 0xFFFFFFu;

    options.Gif = static_cast<GifQuality>(qBound(0, ComboBox2->currentIndex(), 6));
    options.GifDither = DitherColor->isChecked();
    // Typed in the user's locale; a text that is no number counts as 0.1 s.
    options.AniDelaySeconds = imaging::ParseGifDelay(ani_delay->text().toStdString()).Seconds;
    return options;
}

void TForm_Format::WriteBackAniDelay(double seconds)
{
    ani_delay->setText(imaging::ShortNumberText(seconds, QLocale()));
}

} // namespace velmora::dialogs
