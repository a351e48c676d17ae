// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/FormatDialog.h"

#include "imaging/AnimatedGif.h"
#include "imaging/ModernEncoders.h"
#include "imaging/OutputFormats.h"
#include "settings/SetupFile.h"
#include "controls/GlintButton.h"
#include "imaging/NumberText.h"
#include "ui/Artwork.h"
#include "ui/CoreTexts.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStandardItemModel>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace velmora::dialogs {

namespace {

// LayoutOptionGroups checks the list's index against this count before it uses that index on
// kOutputFormats, which is what keeps the table access in range.
constexpr int kFormatCount = imaging::kOutputFormatCount;
// The design's places, scaled by the dialog's layout factor.
const QPoint kGroupPlace(100, 58);
constexpr int kGroupWidth = 281;
// The theme's type needs about two fifths more room than the face the design was made for: the
// animated GIF's row of quality, list and dither box is the widest, the icon's three rows of
// choices and the animated GIF's four rows the highest.
constexpr ui::DesignScale kLayout(1.4);
// Inside a group box: the margins left and right of the controls and between rows.
constexpr int kInnerMargin = 10;
// Subtracted from the height in InnerArea, so it also lowers what CentreVertically counts as free
// room.
constexpr int kBottomMargin = 4;
// Doubles as the least gap in SpreadRow, which falls back to it when a row's controls leave too
// little room to spread.
constexpr int kRowGap = 6;
// The icon's three rows stand closer together.
constexpr int kTightRowGap = 5;
// A slider is as high as its knob with its focus ring.
constexpr int kBarHeight = 16;
// The TIFF compression list's "JPEG", and why it and the 1-bit and palette choices exclude
// each other.
constexpr int kTifJpegItem = 2;
// The tone mapping list's entries, in list order.
constexpr int kToneMobiusItem = 0;
// These numbers are positions in the list that BuildToneMapRow fills. ToneMapChoiceShown turns
// them back into a mode and a curve, so a reordered list needs reordered constants.
constexpr int kToneBt2390Item = 1;
constexpr int kToneOffItem = 2;
// The macro just marks the text for translation in this context and leaves the English as it is;
// TifChoicesAgree looks it up with tr() at run time.
const char* const kTifJpegNeedsTrueColor = QT_TRANSLATE_NOOP("velmora::dialogs::TForm_Format", "JPEG compression needs 24-Bit True Color.");

QString Spaces(int count) { return QString(count, QLatin1Char(' ')); }

// The delay bars of the animated WebP and PNG, in hundredths of a second, as the GIF's.
constexpr int kLongestDelayHundredths = 500;
// 10 hundredths are 0.1 s. The bars are built with this value, and ReadModernOptions then replaces
// it with the stored one.
constexpr int kDefaultDelayHundredths = 10;

// The modern formats' texts are in the dialog's context, as its own.
QString DialogText(const char* english)
{
    // Free functions have no tr() of their own. The context string has to stay equal to the one
    // the macros below name, or the lookup finds nothing and the English text shows.
    return QCoreApplication::translate("velmora::dialogs::TForm_Format", english);
}

QString QualityReading(int value)
{
    // The number goes in through %1 rather than being appended, so that a translation can put it
    // wherever its word order wants it.
    return DialogText(QT_TRANSLATE_NOOP("velmora::dialogs::TForm_Format", "Quality : %1")).arg(value);
}

QString DelayReading(int hundredths)
{
    // At the bar's start the reading says that no delay is shorter.
    const QString seconds = imaging::ShortNumberText(hundredths / 100.0, QLocale());
    // The division by 100.0 is in floating point: 25 reads as 0.25, where an integer division
    // would give 0. Both patterns have the same %1, so the one arg() call serves whichever is
    // chosen.
    return (hundredths <= imaging::kShortestGifDelayHundredths
                ? DialogText(QT_TRANSLATE_NOOP("velmora::dialogs::TForm_Format", "Delay : %1 s, the shortest"))
                : DialogText(QT_TRANSLATE_NOOP("velmora::dialogs::TForm_Format", "Delay : %1 s")))
        .arg(seconds);
}

QString LosslessCaption()
{
    return DialogText(QT_TRANSLATE_NOOP("velmora::dialogs::TForm_Format", "Lossless (every pixel exact)"));
}

// The longest of a group's readings in the group's type: the language decides which one it is.
QString WidestOf(const QWidget& group, std::initializer_list<QString> readings)
{
    // The list must hold at least one reading: for an empty one max_element returns end(), which
    // may not be dereferenced. Widths are measured in pixels, since the text with the most
    // characters need not be the widest.
    const QFontMetrics metrics = group.fontMetrics();
    return *std::max_element(readings.begin(), readings.end(), [&metrics](const QString& one, const QString& other) {
        return metrics.horizontalAdvance(one) < metrics.horizontalAdvance(other);
    });
}

// Creates a control that its parent owns and gives it an object name. The name is more than a
// label: DialogSnapshot records just the children that have one and compares it when it restores
// them, so a control without a name would not be undone on Cancel.
template <typename Control>
Control* Make(QWidget* parent, const char* name, const QString& caption = {})
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    // Sliders, lists, frames and plain panels have no setText, so for them this block is compiled
    // out and a caption passed by mistake would vanish silently. A group box has setTitle instead,
    // which is why MakeGroup sets its title itself.
    if constexpr (requires { control->setText(caption); }) {
        if (!caption.isEmpty()) {
            control->setText(caption);
        }
    }
    return control;
}

// A control at its natural size.
template <typename Control>
Control* Fitted(Control* control)
{
    // No layout manages these controls, and a new child widget starts at Qt's stock size. The
    // placing helpers read width() and height(), so a control must have its real size before it is
    // put in a row.
    control->resize(control->sizeHint());
    return control;
}

template <typename Choice>
Choice* MakeChoice(QWidget* parent, const char* name, const QString& caption)
{
    return Fitted(Make<Choice>(parent, name, caption));
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption)
{
    return Fitted(Make<QLabel>(parent, name, caption));
}

// Where a group's controls go: inside its rim, below its caption, within the margins.
QRect InnerArea(const QGroupBox& group)
{
    // The group needs its final geometry and title before this is asked. With a contents rectangle
    // 380 wide, the margins of 10 on either side leave 360 for the controls.
    return ui::GroupContentsRect(group).adjusted(kInnerMargin, 1, -kInnerMargin, -kBottomMargin);
}

// Moves a group's controls up or down together so that they stand in the middle of its area.
void CentreVertically(QGroupBox& group)
{
    // Call this last, once every control of the group has its place: it measures the union of
    // their rectangles and shifts them all by the same amount.
    QRect used;
    // Direct children only: the icon group's panels carry their radio buttons along, and moving
    // those buttons as well would shift them twice.
    const auto children = group.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (const QWidget* child : children) {
        // isHidden() asks whether the control itself was hidden, as ani_delay is. isVisible()
        // would not do here, because the group is still hidden while it is built and all its
        // children would count as invisible.
        if (!child->isHidden()) {
            used |= child->geometry();
        }
    }
    const QRect area = InnerArea(group);
    // The controls are laid out from the top of the area, so the free room is all below them. An
    // area ending at 70 with controls ending at 60 gives a shift of 5.
    const int shift = (area.bottom() - used.bottom()) / 2;
    // Controls that fill the area or reach past its bottom stay where they are; a negative shift
    // would push them up into the caption.
    if (used.isEmpty() || shift <= 0) {
        return;
    }
    for (QWidget* child : children) {
        child->move(child->x(), child->y() + shift);
    }
}

// Puts a control with its left edge at x, vertically centred on a row.
void PlaceInRow(QWidget* control, int x, int rowTop, int rowHeight)
{
    // Works from the control's present height, so size it first. In a row 25 high a control 16
    // high lands (25 - 16) / 2 = 4 below the row's top.
    control->move(x, rowTop + (rowHeight - control->height()) / 2);
}

int RowHeight(std::initializer_list<const QWidget*> row)
{
    int height = 0;
    for (const QWidget* control : row) {
        height = std::max(height, control->height());
    }
    return height;
}

// Places the controls of one row from the left edge of the area to its right edge with equal
// gaps between them.
void SpreadRow(std::initializer_list<QWidget*> row, const QRect& area, int rowTop)
{
    // Shares the free width out among the gaps. Controls of 80, 100 and 70 in an area 370 wide
    // leave 120, so each of the two gaps is 60. The controls must already have their final widths.
    int total = 0;
    for (const QWidget* control : row) {
        total += control->width();
    }
    const int gaps = static_cast<int>(row.size()) - 1;
    // A single control has no gap, and the test keeps the division from being by zero. If the
    // controls are too wide, the gap stays at kRowGap and the row runs past the right edge instead
    // of overlapping.
    const int gap = gaps > 0 ? std::max(kRowGap, (area.width() - total) / gaps) : 0;
    int x = area.left();
    int height = 0;
    for (const QWidget* control : row) {
        height = std::max(height, control->height());
    }
    for (QWidget* control : row) {
        PlaceInRow(control, x, rowTop, height);
        x += control->width() + gap;
    }
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, int designHeight)
{
    // All option groups get the same place and width and differ in height alone, so they lie on
    // top of each other. Each starts hidden, and LayoutOptionGroups shows the one that belongs to
    // the chosen format. The geometry is set here because InnerArea is measured right after this
    // returns.
    auto* group = Make<QGroupBox>(parent, name);
    group->setTitle(QCoreApplication::translate("velmora::dialogs::TForm_Format", "Setup"));
    group->setGeometry(QRect(kLayout(kGroupPlace), kLayout(QSize(kGroupWidth, designHeight))));
    group->hide();
    return group;
}

// Builds a slider without a size or a connection; the caller places it and connects it. Since the
// value is set before anything is connected, building a bar triggers no handler, and the caller
// has to fill in the first reading itself.
QSlider* MakeBar(QWidget* parent, const char* name, int minimum, int maximum, int value)
{
    // The values slide: a knob on a groove that fills up to it.
    auto* bar = Make<QSlider>(parent, name);
    // A slider made with just a parent is vertical by default.
    bar->setOrientation(Qt::Horizontal);
    // The range comes before setValue: against the slider's default range of 0 to 99, a value of
    // 100 would be cut to 99.
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    // A click in the trough, or Page Up and Page Down, moves by a tenth of the range, rounded.
    bar->setPageStep(std::max(1, (maximum - minimum + 1 + 5) / 10));
    // The page step above is the number of values divided by ten and rounded: 1 to 100 gives (100
    // + 5) / 10 = 10, and 0 to 10 gives (11 + 5) / 10 = 1. The lower bound of 1 keeps a very short
    // range from getting a step of 0.
    bar->setValue(value);
    // The keys move it too, once it has the focus (by Tab or a click): left, down and Page Down
    // for less, Home and End to the ends.
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setInvertedControls(false);
    bar->setCursor(Qt::PointingHandCursor);
    return bar;
}

void DefaultErrorBox(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), message);
}

std::optional<QColor> DefaultColorPicker(const QColor& initial, QWidget* parent)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // A cancelled colour dialog returns an invalid colour. It becomes an empty optional, which
    // ico_cMouseDown takes as "leave the swatch alone".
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
    // Setting the colour already shown costs no repaint.
    if (color_ != color) {
        color_ = color;
        update();
    }
}

void ColorSwatch::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor::fromRgb(artwork::kFieldBorder));
    painter.setBrush(color_);
    // A one-pixel line is centred on its path. Moving the path half a pixel inwards puts it on the
    // middle of the pixels; along the bare edge, half the line would fall outside the widget and
    // the rest would look blurred.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

void ColorSwatch::mousePressEvent(QMouseEvent* event)
{
    // The press is used up here and does not go on to the group box. Any mouse button counts,
    // since the event's button is not looked at.
    event->accept();
    emit pressed();
}

TForm_Format::TForm_Format(TGlintButton* formatButton, QString settingsFolder, QWidget* mainWindow,
                           ErrorReporter reportError, ColorPicker pickColor)
    : SettingsDialog(mainWindow, kLayout),
      GlintButton6(formatButton),
      FSettingsFolder(std::move(settingsFolder)),
      FReportError(std::move(reportError)),
      FPickColor(std::move(pickColor))
{
    // Both fallbacks must be in place before FormCreate runs, because that may already report an
    // unreadable format number. The box is parented to the main window, as this dialog is not on
    // screen while it is being constructed.
    if (!FReportError) {
        FReportError = [this](const QString& message) { DefaultErrorBox(FMainWindow, message); };
    }
    if (!FPickColor) {
        FPickColor = DefaultColorPicker;
    }
    setObjectName(QStringLiteral("Form_Format"));
    // Controls first, settings second: FormCreate writes the stored values straight into the
    // widgets that BuildControls makes.
    BuildControls();
    FormCreate();
}

TForm_Format::~TForm_Format() = default;

void TForm_Format::BuildControls()
{
    // Builds everything by hand at scaled design coordinates, without layouts. The font is set
    // before any child exists, because the children inherit it and their natural sizes are
    // measured as they are made.
    setWindowTitle(tr("Format"));
    setModal(true);
    setFont(ui::DialogFont(13));
    setFixedSize(kLayout(QSize(433, 229)));

    Bevel1 = Make<QFrame>(this, "Bevel1");
    ui::MakeCard(*Bevel1);
    Bevel1->setGeometry(kLayout(QRect(8, 8, 417, 168)));

    ComboBox1 = Make<QComboBox>(this, "ComboBox1");
    // Entries go in table order, so a list index is also an index into kOutputFormats.
    // LayoutOptionGroups depends on that, and the same index is what gets stored and handed out in
    // Options.
    for (const imaging::OutputFormatInfo& format : imaging::kOutputFormats) {
        ComboBox1->addItem(ui::CoreText(format.ListItem));
    }
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setGeometry(QRect(kLayout(QPoint(101, 31)), QSize(kLayout(281), ComboBox1->sizeHint().height())));
    ComboBox1->setCursor(Qt::PointingHandCursor);
    // The caption stands left of the list, on its middle line, and never reaches into it.
    Label2 = MakeLabel(this, "Label2", tr("File Format :"));
    // The caption starts at the scaled 38 unless a longer translation would touch the list; then
    // it moves left until kRowGap is free between the two.
    PlaceInRow(Label2, std::min(kLayout(38), ComboBox1->x() - kRowGap - Label2->width()), ComboBox1->y(),
               ComboBox1->height());

    // The order matters in one place: BuildPngSetup connects to tif_deep, so BuildTifSetup has to
    // come before it. LosslessChoicesAgree also touches the WebP, JPEG XL and animated WebP
    // controls together, so none of their lossless boxes may be toggled until all three groups
    // exist.
    BuildJpegSetup();
    BuildBmpSetup();
    BuildGifSetup();
    BuildTgaSetup();
    BuildTifSetup();
    BuildIcoSetup();
    BuildWebpSetup();
    BuildAvifSetup();
    BuildJxlSetup();
    BuildAnimatedWebpSetup();
    BuildApngSetup();
    BuildPngSetup();
    BuildNoOptions();
    BuildToneMapRow();

    Button1 = Make<QPushButton>(this, "Button1", tr("OK"));
    Button1->setGeometry(kLayout(QRect(143, 192, 75, 25)));
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setDefault(true);
    Button2 = Make<QPushButton>(this, "Button2", tr("Cancel"));
    Button2->setGeometry(kLayout(QRect(246, 192, 75, 25)));
    Button2->setCursor(Qt::PointingHandCursor);
    // Push buttons in a dialog otherwise take over the default role when they get the focus; this
    // leaves it with OK.
    Button2->setAutoDefault(false);
    // OK and Cancel keep their places; the desktop decides which stands first.
    ui::PlaceInDesktopOrder({Button1, Button2});

    // These connections come after all starting values are set, so the handlers first run when
    // FormCreate or the user changes something. currentIndexChanged fires on a real change alone:
    // a stored index of 0 equals the starting index and sends nothing, so RefreshControls lays the
    // groups out without waiting for a signal.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(jpeg_quality, &QSlider::valueChanged, this, [this] { jpeg_qualityChange(); });
    connect(ScrollBar1, &QSlider::valueChanged, this, [this] { ScrollBar1Change(); });
    connect(ico_c, &ColorSwatch::pressed, this, [this] { ico_cMouseDown(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm_Format::BuildToneMapRow()
{
    // The row is independent of the chosen format and stays visible. In design units the highest
    // groups run from 58 to 58 + 82 = 140 and this row starts at 148, so a group made higher needs
    // this row moved too.
    tonemap_choice = Make<QComboBox>(this, "tonemap_choice");
    tonemap_choice->addItems({tr("Tone mapped, Möbius curve"), tr("Tone mapped, BT.2390 curve"),
                              tr("Off: the samples as they are")});
    tonemap_choice->setCurrentIndex(kToneMobiusItem);
    tonemap_choice->setToolTip(tr("How pictures of a video of a high dynamic range (PQ or HLG) are made: its "
                                  "light mapped into the range of an ordinary screen, or taken as it is."));
    // Below the highest option group, as the format list above it.
    tonemap_choice->setGeometry(
        QRect(kLayout(QPoint(101, 148)), QSize(kLayout(281), tonemap_choice->sizeHint().height())));
    tonemap_choice->setCursor(Qt::PointingHandCursor);
    tonemap_label = MakeLabel(this, "tonemap_label", tr("HDR video :"));
    PlaceInRow(tonemap_label, tonemap_choice->x() - kRowGap - tonemap_label->width(), tonemap_choice->y(),
               tonemap_choice->height());
}

QCheckBox* TForm_Format::MakeDeepBox(QGroupBox* group, const char* name)
{
    // The PNG and the TIFF group each get a box of their own from here, because a widget can have
    // just one parent; BuildPngSetup ties the two together.
    auto* box = MakeChoice<QCheckBox>(group, name, tr("16 bits a sample from 10- and 12-bit video"));
    box->setToolTip(tr("Keeps the video's own samples and colours, not tone mapped, at its own size and "
                       "without an effect. A TIFF of PQ or HLG video keeps 8 bits: no TIFF colour profile "
                       "describes its light."));
    return box;
}

void TForm_Format::BuildPngSetup()
{
    // Needs tif_deep to exist already, as both connections below use it.
    png_setup = MakeGroup(this, "png_setup", 40);
    const QRect area = InnerArea(*png_setup);
    png_deep = MakeDeepBox(png_setup, "png_deep");
    png_deep->move(area.left(), area.top());
    CentreVertically(*png_setup);
    // The PNG's and the TIFF's box are one choice, shown on either group.
    connect(png_deep, &QCheckBox::toggled, this, [this](bool on) { tif_deep->setChecked(on); });
    // The two connections do not chase each other. Ticking png_deep ticks tif_deep, whose signal
    // then sets png_deep to the state it already has, and setChecked sends nothing when the state
    // stays the same. Since the boxes agree, Options and WriteModernOptions read png_deep alone.
    connect(tif_deep, &QCheckBox::toggled, this, [this](bool on) { png_deep->setChecked(on); });
}

void TForm_Format::BuildNoOptions()
{
    // A format without options says so where the options of the others stand.
    none_setup = MakeGroup(this, "none_setup", 40);
    const QRect area = InnerArea(*none_setup);
    auto* label = Make<QLabel>(none_setup, "no_options", tr("No options"));
    // The text takes the palette's placeholder colour, so it looks subdued and follows the theme
    // without the label being disabled.
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(area.left(), area.top(), area.width(), label->sizeHint().height());
    CentreVertically(*none_setup);
}

void TForm_Format::BuildJpegSetup()
{
    jpeg_setup = MakeGroup(this, "jpeg_setup", 62);
    const QRect area = InnerArea(*jpeg_setup);
    auto* label6 = MakeLabel(jpeg_setup, "Label6", QStringLiteral("1"));
    auto* label7 = MakeLabel(jpeg_setup, "Label7", QStringLiteral("100"));
    // The bar spans the area between its end numbers; "Low" and "High" stand over its ends and the
    // quality over its middle.
    const int barLeft = area.left() + label6->width() + kRowGap;
    // QRect::right() is the last pixel inside, so right() + 1 is the edge just past it. barRight
    // is such an outer edge, and barRight - barLeft is therefore the bar's full width.
    const int barRight = area.right() + 1 - label7->width() - kRowGap;
    auto* label5 = Make<ui::EndWordsLabel>(jpeg_setup, "Label5",
                                           tr("Low") + Spaces(51) + tr("High"));
    const int textHeight = label5->sizeHint().height();
    label5->setGeometry(barLeft, area.top(), barRight - barLeft, textHeight);
    Label8 = Make<QLabel>(jpeg_setup, "Label8", tr("Quality :"));
    Label8->setAlignment(Qt::AlignCenter);
    // Measured with the three digits of 100, so the label has room for the longest number and
    // stays centred at the same place while the bar moves.
    const int qualityWidth = Label8->fontMetrics().horizontalAdvance(tr("Quality : ") + QStringLiteral("100")) + 8;
    Label8->setGeometry(barLeft + (barRight - barLeft - qualityWidth) / 2, area.top(), qualityWidth, textHeight);

    const int barTop = area.top() + textHeight + 3;
    // The label above has no number yet; jpeg_qualityChange adds it once the bar moves or
    // RefreshControls runs. Unlike the modern formats' values, this one is not read by
    // ReadModernOptions, so 90 is where the bar begins.
    jpeg_quality = MakeBar(jpeg_setup, "jpeg_quality", 1, 100, 90);
    jpeg_quality->setGeometry(barLeft, barTop, barRight - barLeft, kBarHeight);
    PlaceInRow(label6, area.left(), barTop, kBarHeight);
    PlaceInRow(label7, barRight + kRowGap, barTop, kBarHeight);
    CentreVertically(*jpeg_setup);
}

void TForm_Format::BuildBmpSetup()
{
    bmp_setup = MakeGroup(this, "bmp_setup", 57);
    const QRect area = InnerArea(*bmp_setup);
    bmp_bw = MakeChoice<QRadioButton>(bmp_setup, "bmp_bw", tr("B/W"));
    bmp_bw1 = MakeChoice<QRadioButton>(bmp_setup, "bmp_bw1", tr("B/W_Dithering"));
    bmp_16 = MakeChoice<QRadioButton>(bmp_setup, "bmp_16", tr("16 Color"));
    bmp_256 = MakeChoice<QRadioButton>(bmp_setup, "bmp_256", tr("256 Color"));
    bmp_24 = MakeChoice<QRadioButton>(bmp_setup, "bmp_24", tr("24-Bit True Color"));
    // The five radio buttons share the group as their parent and so exclude one another across
    // both rows. The second row takes its x positions from the first, so SpreadRow has to run
    // before them.
    SpreadRow({bmp_bw, bmp_bw1, bmp_16}, area, area.top());
    const int secondRow = area.top() + RowHeight({bmp_bw, bmp_bw1, bmp_16}) + kRowGap;
    PlaceInRow(bmp_256, bmp_bw->x(), secondRow, RowHeight({bmp_256, bmp_24}));
    PlaceInRow(bmp_24, bmp_bw1->x(), secondRow, RowHeight({bmp_256, bmp_24}));
    // True colour is also the last branch for BMP in Options, so the starting state and the
    // fallback agree.
    bmp_24->setChecked(true);
    CentreVertically(*bmp_setup);
}

void TForm_Format::BuildGifSetup()
{
    gif_setup = MakeGroup(this, "gif_setup", 82);
    const QRect area = InnerArea(*gif_setup);
    // "Fast" and "Slow" over the bar's ends, the bar, the delay it gives, then the colours.
    auto* label1 = Make<ui::EndWordsLabel>(gif_setup, "Label1",
                                           tr("Fast") + Spaces(73) + tr("Slow"));
    const int textHeight = label1->sizeHint().height();
    label1->setGeometry(area.left(), area.top(), area.width(), textHeight);
    // The delay starts at 10 hundredths, in agreement with the 0.1 seconds the writer has always
    // used until the bar is moved; ScrollBar1Change below writes ani_delay and Label12 from it.
    // The bar starts at the shortest delay a GIF frame is written with.
    ScrollBar1 = MakeBar(gif_setup, "ScrollBar1", imaging::kShortestGifDelayHundredths, 500, 10);
    // bottom() is the last pixel inside a rectangle, so + 3 leaves two clear pixels between the
    // words and the bar. The rows below are chained in the same way, each from the one above.
    ScrollBar1->setGeometry(area.left(), label1->geometry().bottom() + 3, area.width(), kBarHeight);
    Label12 = Make<QLabel>(gif_setup, "Label12", tr("Time delay for each picture  : 0.01 second(s)."));
    Label12->setGeometry(area.left(), ScrollBar1->geometry().bottom() + 4, area.width(), textHeight);
    // This hidden field holds the GIF's delay as text: ScrollBar1Change and WriteBackAniDelay
    // write it, and Options parses it. Being hidden, it is also left out when CentreVertically
    // measures the group.
    ani_delay = Make<QLineEdit>(gif_setup, "ani_delay", QStringLiteral("0.1"));
    ani_delay->hide();

    auto* label14 = MakeLabel(gif_setup, "Label14", tr("Quality :"));
    ComboBox2 = Make<QComboBox>(gif_setup, "ComboBox2");
    // Options casts the list index straight to GifQuality, so these seven entries, 0 to 6, have to
    // stay in the order of that enumeration.
    ComboBox2->addItems({tr("Best Quality (slowest)"), tr("Windows 256 Colors"),
                         tr("Netscape 216 Colors"), tr("GrayScale "),
                         tr("Windows 20 Colors"), tr("Windows 4 GrayScale "),
                         tr("Monochrome B/W")});
    ComboBox2->setCurrentIndex(0);
    Fitted(ComboBox2);
    ComboBox2->setCursor(Qt::PointingHandCursor);
    DitherColor = MakeChoice<QCheckBox>(gif_setup, "DitherColor", tr("Dither Color"));
    DitherColor->setChecked(true);
    const int rowTop = Label12->geometry().bottom() + 1 + kRowGap;
    const int rowHeight = RowHeight({label14, ComboBox2, DitherColor});
    PlaceInRow(label14, area.left(), rowTop, rowHeight);
    PlaceInRow(ComboBox2, label14->geometry().right() + 1 + kRowGap, rowTop, rowHeight);
    // The dither box keeps to the right edge; the list gives way if the row is short.
    PlaceInRow(DitherColor, area.right() + 1 - DitherColor->width(), rowTop, rowHeight);
    // The list may be as wide as it likes up to two row gaps before the dither box. With the list
    // at 80 and the box at 300, that is 300 - 12 - 80 = 208 pixels.
    ComboBox2->resize(std::min(ComboBox2->width(), DitherColor->x() - 2 * kRowGap - ComboBox2->x()),
                      ComboBox2->height());
    CentreVertically(*gif_setup);
    // The bar is not connected yet, so its handler is called once by hand to replace the
    // placeholder caption. It writes ani_delay and Label12, and both must exist by now.
    ScrollBar1Change();
}

void TForm_Format::BuildTgaSetup()
{
    tga_setup = MakeGroup(this, "tga_setup", 57);
    const QRect area = InnerArea(*tga_setup);
    tga_bw = MakeChoice<QRadioButton>(tga_setup, "tga_bw", tr("Monochrome"));
    tga_256 = MakeChoice<QRadioButton>(tga_setup, "tga_256", tr("256 Color"));
    tga_24 = MakeChoice<QRadioButton>(tga_setup, "tga_24", tr("24-Bit True Color"));
    tga_24->setChecked(true);
    // A check box, so it stands apart from the exclusive radio buttons although it shares their
    // parent: each depth can be had with or without compression.
    tga_comession = MakeChoice<QCheckBox>(tga_setup, "tga_comession", tr("Compression"));
    SpreadRow({tga_bw, tga_256, tga_24}, area, area.top());
    PlaceInRow(tga_comession, tga_bw->x(), area.top() + RowHeight({tga_bw, tga_256, tga_24}) + kRowGap,
               tga_comession->height());
    CentreVertically(*tga_setup);
}

void TForm_Format::BuildTifSetup()
{
    TIF_SETUP = MakeGroup(this, "TIF_SETUP", 82);
    const QRect area = InnerArea(*TIF_SETUP);
    auto* label9 = MakeLabel(TIF_SETUP, "Label9", tr("Compression :"));
    TIF_COMBOBOX1 = Make<QComboBox>(TIF_SETUP, "TIF_COMBOBOX1");
    // The positions carry meaning: Options maps 1, 2 and 3 to LZW, JPEG and ZIP and anything else
    // to uncompressed, and kTifJpegItem names the JPEG entry.
    TIF_COMBOBOX1->addItems({tr("UNCOMPRESSED"), QStringLiteral("LZW"),
                             QStringLiteral("JPEG"), QStringLiteral("ZIP")});
    TIF_COMBOBOX1->setCurrentIndex(0);
    Fitted(TIF_COMBOBOX1);
    TIF_COMBOBOX1->setCursor(Qt::PointingHandCursor);
    const int listRow = RowHeight({label9, TIF_COMBOBOX1});
    PlaceInRow(label9, area.left(), area.top(), listRow);
    PlaceInRow(TIF_COMBOBOX1, label9->geometry().right() + 1 + kRowGap, area.top(), listRow);
    TIF_BW = MakeChoice<QRadioButton>(TIF_SETUP, "TIF_BW", tr("Monochrome"));
    TIF_256 = MakeChoice<QRadioButton>(TIF_SETUP, "TIF_256", tr("256 Color"));
    TIF_24 = MakeChoice<QRadioButton>(TIF_SETUP, "TIF_24", tr("24-Bit True Color"));
    const int choicesTop = area.top() + listRow + kRowGap;
    SpreadRow({TIF_BW, TIF_256, TIF_24}, area, choicesTop);
    TIF_24->setChecked(true);
    tif_deep = MakeDeepBox(TIF_SETUP, "tif_deep");
    tif_deep->move(area.left(), choicesTop + RowHeight({TIF_BW, TIF_256, TIF_24}) + kRowGap);
    CentreVertically(*TIF_SETUP);
    connect(TIF_COMBOBOX1, &QComboBox::currentIndexChanged, this, [this] { TifChoicesAgree(); });
    // Changing the choice toggles two buttons, the one going off and the one coming on, so the
    // handler runs twice. That does no harm, because it just derives the enabled states from what
    // is checked at that moment.
    for (QRadioButton* choice : {TIF_BW, TIF_256, TIF_24}) {
        connect(choice, &QRadioButton::toggled, this, [this] { TifChoicesAgree(); });
    }
    // The starting choices were made before the connections, so the first agreement has to be
    // asked for directly.
    TifChoicesAgree();
}

void TForm_Format::TifChoicesAgree()
{
    // JPEG inside a TIFF holds 8-bit samples of colour: a 1-bit or palette picture cannot have
    // it. Whichever of the two is chosen first disables the other, so the dialog never offers a
    // pair that would be written some other way.
    const bool jpeg = TIF_COMBOBOX1->currentIndex() == kTifJpegItem;
    // With JPEG in the list the two other depths are greyed and their tooltip says why; any other
    // compression frees them and clears the tooltip.
    for (QRadioButton* choice : {TIF_BW, TIF_256}) {
        choice->setEnabled(!jpeg);
        choice->setToolTip(jpeg ? tr(kTifJpegNeedsTrueColor) : QString());
    }
    const bool trueColor = TIF_24->isChecked();
    // The deep samples go with true colour. A greyed box keeps its tick, so returning to true
    // colour finds the choice as it was left.
    tif_deep->setEnabled(trueColor);
    // A combo box has a QStandardItemModel unless it is given another, and only that kind can
    // disable a single entry. The cast and the null test make this step drop out quietly with a
    // different model or a shorter list.
    auto* items = qobject_cast<QStandardItemModel*>(TIF_COMBOBOX1->model());
    if (QStandardItem* jpegItem = items != nullptr ? items->item(kTifJpegItem) : nullptr) {
        jpegItem->setEnabled(trueColor);
        jpegItem->setToolTip(trueColor ? QString() : tr(kTifJpegNeedsTrueColor));
    }
}

void TForm_Format::BuildIcoSetup()
{
    ICO_SETUP = MakeGroup(this, "ICO_SETUP", 66);
    const QRect area = InnerArea(*ICO_SETUP);
    ico_tc = MakeChoice<QCheckBox>(ICO_SETUP, "ico_tc", tr("TranspColor "));
    ico_c = Make<ColorSwatch>(ICO_SETUP, "ico_c");
    ico_c->resize(34, 16);
    // The row is as high as the taller of the box and the swatch, and both are centred on it.
    const int firstRow = RowHeight({ico_tc, ico_c});
    PlaceInRow(ico_tc, area.left(), area.top(), firstRow);
    PlaceInRow(ico_c, ico_tc->geometry().right() + 1 + kRowGap, area.top(), firstRow);

    // Two rows of three choices under one column line, each after its caption.
    auto* label10 = MakeLabel(ICO_SETUP, "Label10", tr("Size :"));
    auto* label11 = MakeLabel(ICO_SETUP, "Label11", tr("Color :"));
    // Both rows of choices begin after the longer of the two captions, so they line up in whatever
    // language the captions are.
    const int choicesLeft = area.left() + std::max(label10->width(), label11->width()) + 2 * kRowGap;
    // Each exclusive choice has a panel of its own: radio buttons that share a parent exclude each
    // other, and that parent's other buttons, even those in a child panel, count as theirs too.
    auto* panel1 = Make<QWidget>(ICO_SETUP, "Panel1");
    ico_size_16 = MakeChoice<QRadioButton>(panel1, "ico_size_16", QStringLiteral("16*16"));
    ico_size_32 = MakeChoice<QRadioButton>(panel1, "ico_size_32", QStringLiteral("32*32"));
    ico_size_64 = MakeChoice<QRadioButton>(panel1, "ico_size_64", QStringLiteral("64*64"));
    auto* panel2 = Make<QWidget>(ICO_SETUP, "Panel2");
    ico_16 = MakeChoice<QRadioButton>(panel2, "ico_16", tr("16 Color"));
    ico_256 = MakeChoice<QRadioButton>(panel2, "ico_256", tr("256 Color"));
    ico_32 = MakeChoice<QRadioButton>(panel2, "ico_32", tr("16M Color"));
    int column = 0;
    // One column width serves both rows: the widest of all six choices plus two row gaps. A widest
    // choice of 90 gives columns at 0, 102 and 204.
    for (const QWidget* choice : std::initializer_list<const QWidget*>{ico_size_16, ico_size_32, ico_size_64, ico_16,
                                                                       ico_256, ico_32}) {
        column = std::max(column, choice->width());
    }
    column += 2 * kRowGap;

    const int rowHeight = RowHeight({ico_size_16, ico_16, label10});
    const int sizeRow = area.top() + firstRow + kTightRowGap;
    PlaceInRow(label10, area.left(), sizeRow, rowHeight);
    // The buttons' coordinates count from the panel's own corner, which is why the loop below
    // starts at x = 0 with a row top of 0.
    panel1->setGeometry(choicesLeft, sizeRow, area.right() + 1 - choicesLeft, rowHeight);
    int x = 0;
    for (QRadioButton* choice : {ico_size_16, ico_size_32, ico_size_64}) {
        PlaceInRow(choice, x, 0, rowHeight);
        x += column;
    }
    ico_size_32->setChecked(true);

    const int colorRow = sizeRow + rowHeight + kTightRowGap;
    PlaceInRow(label11, area.left(), colorRow, rowHeight);
    panel2->setGeometry(choicesLeft, colorRow, area.right() + 1 - choicesLeft, rowHeight);
    x = 0;
    for (QRadioButton* choice : {ico_16, ico_256, ico_32}) {
        PlaceInRow(choice, x, 0, rowHeight);
        x += column;
    }
    // 32*32 and 256 colours are also what Options falls back to when no other icon button is
    // checked.
    ico_256->setChecked(true);
    CentreVertically(*ICO_SETUP);
}

QSlider* TForm_Format::BarRow(QGroupBox* group, const char* barName, const char* readingName, int minimum,
                                  int maximum, int value, int rowTop, const QString& widest,
                                  std::function<QString(int value)> reading)
{
    // Builds one row of a reading and its bar and returns the bar for the caller to keep. `value`
    // should lie within the range: the first reading is made from it as given, while the slider
    // would clamp it. `widest` must be the same text for all rows of a group, or their bars start
    // at different places.
    const QRect area = InnerArea(*group);
    auto* label = Make<QLabel>(group, readingName, reading(value));
    // Every reading of a group takes the room of its longest, so that the bars start in one column.
    const int readingWidth = label->fontMetrics().horizontalAdvance(widest) + 8;
    const int rowHeight = std::max(label->sizeHint().height(), kBarHeight);
    label->setGeometry(area.left(), rowTop + (rowHeight - label->sizeHint().height()) / 2, readingWidth,
                       label->sizeHint().height());
    QSlider* bar = MakeBar(group, barName, minimum, maximum, value);
    const int barLeft = area.left() + readingWidth + kRowGap;
    bar->setGeometry(barLeft, rowTop + (rowHeight - kBarHeight) / 2, area.right() + 1 - barLeft, kBarHeight);
    // The formatter is used for the first text above and only then moved into the connection,
    // which keeps it. It must therefore own what it needs, as a caller's local variables are gone
    // by the time the bar moves. With the label as context, the connection ends when the label
    // goes.
    connect(bar, &QSlider::valueChanged, label, [label, reading = std::move(reading)](int now) {
        label->setText(reading(now));
    });
    return bar;
}

namespace {

// The first row's top and the distance from one row's top to the next in a modern format's group.
int RowStep(const QWidget& group)
{
    // Mirrors the row height in BarRow, whose bars are kBarHeight high: type 18 high gives a step
    // of 24, and type 14 high gives 16 + 6 = 22.
    return std::max(group.fontMetrics().height(), kBarHeight) + kRowGap;
}

// The longest reading of a group of an animation's delay and quality bars.
QString WidestDelayGroupReading(const QWidget& group)
{
    // The delay is measured at its shortest because that reading has extra words, and the quality
    // at 100 because that has the most digits.
    return WidestOf(group, {DelayReading(imaging::kShortestGifDelayHundredths), QualityReading(100)});
}

} // namespace

void TForm_Format::BuildWebpSetup()
{
    webp_setup = MakeGroup(this, "webp_setup", 57);
    const QRect area = InnerArea(*webp_setup);
    const QString widest = QualityReading(100);
    // The starting quality comes from a default PictureOptions, so dialog and encoder options
    // share one source; ReadModernOptions then puts the stored number in its place.
    webp_quality = BarRow(webp_setup, "webp_quality", "webp_quality_label", 1, 100, imaging::PictureOptions{}.WebpQuality,
                          area.top(), widest, QualityReading);
    webp_lossless = MakeChoice<QCheckBox>(webp_setup, "webp_lossless", LosslessCaption());
    PlaceInRow(webp_lossless, area.left(), area.top() + RowStep(*webp_setup), webp_lossless->height());
    CentreVertically(*webp_setup);
    // Ticking the box greys the quality bar.
    connect(webp_lossless, &QCheckBox::toggled, this, [this] { LosslessChoicesAgree(); });
}

void TForm_Format::BuildAvifSetup()
{
    avif_setup = MakeGroup(this, "avif_setup", 57);
    const QRect area = InnerArea(*avif_setup);
    const imaging::PictureOptions defaults;
    const auto speedReading = [this](int value) {
        // The ends of the scale get a word of explanation: 0 reads as slowest, 10 as fastest, and
        // the values between show the bare number. The widest reading is therefore sought among
        // both ends and the quality.
        return (value == 0    ? tr("Speed : %1 (slowest)")
                : value == 10 ? tr("Speed : %1 (fastest)")
                              : tr("Speed : %1"))
            .arg(value);
    };
    const QString widest = WidestOf(*avif_setup, {speedReading(0), speedReading(10), QualityReading(100)});
    avif_quality = BarRow(avif_setup, "avif_quality", "avif_quality_label", 1, 100, defaults.AvifQuality, area.top(),
                          widest, QualityReading);
    // The second row, one RowStep down, with the same `widest` as the first so that the two bars
    // share a column.
    avif_speed = BarRow(avif_setup, "avif_speed", "avif_speed_label", 0, 10, defaults.AvifSpeed,
                        area.top() + RowStep(*avif_setup), widest, speedReading);
    CentreVertically(*avif_setup);
}

void TForm_Format::BuildJxlSetup()
{
    jxl_setup = MakeGroup(this, "jxl_setup", 82);
    const QRect area = InnerArea(*jxl_setup);
    const imaging::PictureOptions defaults;
    // The quality stands for a distance; 90 is the visually lossless distance 1.
    const auto withDistance = [this](int value, double distance) {
        return tr("Quality : %1 (distance %2)").arg(value).arg(imaging::ShortNumberText(distance, QLocale()));
    };
    const auto qualityReading = [withDistance](int value) {
        // The distance is rounded to hundredths for display: 1.2345 becomes 123.45, then 123, then
        // 1.23. Options calls JxlDistanceForQuality again, so the picture gets the unrounded
        // distance. withDistance is captured by value because this formatter outlives the
        // function.
        return withDistance(value, std::round(imaging::JxlDistanceForQuality(value) * 100.0) / 100.0);
    };
    const auto effortReading = [this](int value) { return tr("Effort : %1").arg(value); };
    // 100 with 22.22 is a sample for measuring, with three digits of quality and four of distance;
    // it is not meant as a pair the bar would show.
    const QString widest = WidestOf(*jxl_setup, {withDistance(100, 22.22), effortReading(9)});
    jxl_quality = BarRow(jxl_setup, "jxl_quality", "jxl_quality_label", 1, 100, 90, area.top(), widest, qualityReading);
    jxl_effort = BarRow(jxl_setup, "jxl_effort", "jxl_effort_label", 1, 9, defaults.JxlEffort,
                        area.top() + RowStep(*jxl_setup), widest, effortReading);
    jxl_lossless = MakeChoice<QCheckBox>(jxl_setup, "jxl_lossless", LosslessCaption());
    PlaceInRow(jxl_lossless, area.left(), area.top() + 2 * RowStep(*jxl_setup), jxl_lossless->height());
    CentreVertically(*jxl_setup);
    connect(jxl_lossless, &QCheckBox::toggled, this, [this] { LosslessChoicesAgree(); });
}

void TForm_Format::BuildAnimatedWebpSetup()
{
    awebp_setup = MakeGroup(this, "awebp_setup", 82);
    const QRect area = InnerArea(*awebp_setup);
    const QString widest = WidestDelayGroupReading(*awebp_setup);
    // This bar is separate from the GIF's and the animated PNG's, so each format keeps its own
    // delay. Options uses this one when the animated WebP is the chosen format.
    awebp_delay = BarRow(awebp_setup, "awebp_delay", "awebp_delay_label", imaging::kShortestGifDelayHundredths,
                         kLongestDelayHundredths, kDefaultDelayHundredths, area.top(), widest, DelayReading);
    awebp_quality = BarRow(awebp_setup, "awebp_quality", "awebp_quality_label", 1, 100,
                           imaging::PictureOptions{}.AnimatedWebpQuality, area.top() + RowStep(*awebp_setup),
                           widest, QualityReading);
    awebp_lossless = MakeChoice<QCheckBox>(awebp_setup, "awebp_lossless", LosslessCaption());
    PlaceInRow(awebp_lossless, area.left(), area.top() + 2 * RowStep(*awebp_setup), awebp_lossless->height());
    CentreVertically(*awebp_setup);
    connect(awebp_lossless, &QCheckBox::toggled, this, [this] { LosslessChoicesAgree(); });
}

void TForm_Format::BuildApngSetup()
{
    apng_setup = MakeGroup(this, "apng_setup", 57);
    const QRect area = InnerArea(*apng_setup);
    apng_delay = BarRow(apng_setup, "apng_delay", "apng_delay_label", imaging::kShortestGifDelayHundredths,
                        kLongestDelayHundredths, kDefaultDelayHundredths, area.top(),
                        WidestDelayGroupReading(*apng_setup), DelayReading);
    // The note takes the second row, where the animated WebP has its quality, and needs no member
    // as nothing reads or changes it later.
    auto* note = MakeLabel(apng_setup, "apng_note", tr("Always lossless: every pixel exact."));
    PlaceInRow(note, area.left(), area.top() + RowStep(*apng_setup), note->height());
    CentreVertically(*apng_setup);
}

void TForm_Format::LosslessChoicesAgree()
{
    // A disabled bar keeps its value, so unticking the box brings the earlier quality back. All
    // three pairs are set on each call, whichever box was toggled, so the three groups must all be
    // built.
    webp_quality->setEnabled(!webp_lossless->isChecked());
    jxl_quality->setEnabled(!jxl_lossless->isChecked());
    awebp_quality->setEnabled(!awebp_lossless->isChecked());
}

void TForm_Format::ReadModernOptions()
{
    // Fills the controls from the settings file. The sliders clamp what they are given, so a
    // stored number outside a bar's range ends up at the nearest end.
    const settings::SetupFile ini(FSettingsFolder);
    webp_quality->setValue(settings::ReadNumber(ini, settings::kWebpQuality));
    webp_lossless->setChecked(settings::ReadNumber(ini, settings::kWebpLossless) != 0);
    avif_quality->setValue(settings::ReadNumber(ini, settings::kAvifQuality));
    avif_speed->setValue(settings::ReadNumber(ini, settings::kAvifSpeed));
    jxl_quality->setValue(settings::ReadNumber(ini, settings::kJxlQuality));
    jxl_lossless->setChecked(settings::ReadNumber(ini, settings::kJxlLossless) != 0);
    jxl_effort->setValue(settings::ReadNumber(ini, settings::kJxlEffort));
    awebp_delay->setValue(settings::ReadNumber(ini, settings::kAnimatedWebpDelay));
    awebp_quality->setValue(settings::ReadNumber(ini, settings::kAnimatedWebpQuality));
    awebp_lossless->setChecked(settings::ReadNumber(ini, settings::kAnimatedWebpLossless) != 0);
    apng_delay->setValue(settings::ReadNumber(ini, settings::kApngDelay));
    // The boxes send toggled on a change alone; this call covers the case where the stored state
    // equals the one the boxes were built with.
    LosslessChoicesAgree();
    // Off is tested first and wins over any stored curve. Otherwise the curve decides, and a curve
    // number other than BT.2390 selects Möbius.
    if (settings::ReadNumber(ini, settings::kToneMapping) == static_cast<int>(imaging::ToneMapping::Off)) {
        tonemap_choice->setCurrentIndex(kToneOffItem);
    } else {
        tonemap_choice->setCurrentIndex(settings::ReadNumber(ini, settings::kToneCurve) ==
                                                static_cast<int>(imaging::ToneCurve::Bt2390)
                                            ? kToneBt2390Item
                                            : kToneMobiusItem);
    }
    // Just the number 16 ticks the box; any other stored depth counts as 8. The TIFF group's box
    // follows through the connection made in BuildPngSetup.
    png_deep->setChecked(settings::ReadNumber(ini, settings::kPictureDepth) == 16);
}

bool TForm_Format::WriteModernOptions() const
{
    const settings::SetupFile ini(FSettingsFolder);
    // The counterpart of ReadModernOptions: a value added to one belongs in the other too. The
    // table holds pointers to the keys, so the keys themselves are not copied.
    const std::pair<const settings::NumberKey*, int> values[] = {
        {&settings::kWebpQuality, webp_quality->value()},
        {&settings::kWebpLossless, webp_lossless->isChecked() ? 1 : 0},
        {&settings::kAvifQuality, avif_quality->value()},
        {&settings::kAvifSpeed, avif_speed->value()},
        {&settings::kJxlQuality, jxl_quality->value()},
        {&settings::kJxlLossless, jxl_lossless->isChecked() ? 1 : 0},
        {&settings::kJxlEffort, jxl_effort->value()},
        {&settings::kAnimatedWebpDelay, awebp_delay->value()},
        {&settings::kAnimatedWebpQuality, awebp_quality->value()},
        {&settings::kAnimatedWebpLossless, awebp_lossless->isChecked() ? 1 : 0},
        {&settings::kApngDelay, apng_delay->value()},
        {&settings::kToneMapping, static_cast<int>(ToneMapChoiceShown().Mode)},
        {&settings::kToneCurve, static_cast<int>(ToneMapChoiceShown().Curve)},
        {&settings::kPictureDepth, png_deep->isChecked() ? 16 : 8},
    };
    for (const auto& [key, value] : values) {
        // Stops at the first failure and leaves the remaining values unwritten; the caller turns
        // the false into one error message.
        if (!settings::WriteNumber(ini, *key, value)) {
            return false;
        }
    }
    return true;
}

QString TForm_Format::ButtonCaption(int formatIndex)
{
    // The index may be -1 or lie outside the list, as both FormCreate and Button1Click pass it on
    // unchecked; WrittenOutputFormat settles which format that stands for.
    const imaging::OutputFormatInfo& format = imaging::WrittenOutputFormat(formatIndex);
    // The length is passed along with the pointer, so the conversion does not depend on a
    // terminating zero.
    return QString::fromLatin1(format.ButtonCaption.data(), static_cast<qsizetype>(format.ButtonCaption.size()));
}

void TForm_Format::FormCreate()
{
    // Read before the format number, so that the early return below for an unreadable number still
    // leaves the modern formats' controls with their stored values.
    ReadModernOptions();
    const settings::StoredIndex stored =
        settings::ReadIndex(settings::SetupFile(FSettingsFolder), settings::kOutputFormat);
    if (!stored.Number) {
        // The list keeps its first entry and the button its caption from the window design.
        FReportError(tr("'%1' is not a valid integer value").arg(stored.Text));
        return;
    }
    // A number outside the list leaves the list with no selection; the button then names what a
    // run writes for it, so that the two never disagree.
    ComboBox1->setCurrentIndex(stored.Index.value_or(-1));
    // The button is optional. Its caption comes from the raw number, not from the checked index,
    // which is empty when the number is outside the list.
    if (GlintButton6) {
        GlintButton6->setMYText(ButtonCaption(*stored.Number));
    }
}

void TForm_Format::RefreshControls()
{
    // Derives what depends on other controls afresh from their present values, without relying on
    // change signals. It can run any number of times with the same result.
    jpeg_qualityChange();
    LayoutOptionGroups();
    TifChoicesAgree();
    LosslessChoicesAgree();
}

QGroupBox* TForm_Format::OptionGroupOf(imaging::OutputFormat format) const
{
    // There is no default label, so a compiler can warn when a new format has no case. A null
    // result means "no options", and LayoutOptionGroups shows none_setup for it.
    switch (format) {
    case imaging::OutputFormat::Jpeg:
        return jpeg_setup;
    case imaging::OutputFormat::Bmp:
        return bmp_setup;
    case imaging::OutputFormat::AnimatedGif:
        return gif_setup;
    case imaging::OutputFormat::Tga:
        return tga_setup;
    case imaging::OutputFormat::Tiff:
        return TIF_SETUP;
    case imaging::OutputFormat::Ico:
        return ICO_SETUP;
    case imaging::OutputFormat::Webp:
        return webp_setup;
    case imaging::OutputFormat::Avif:
        return avif_setup;
    case imaging::OutputFormat::Jxl:
        return jxl_setup;
    case imaging::OutputFormat::AnimatedWebp:
        return awebp_setup;
    case imaging::OutputFormat::Apng:
        return apng_setup;
    case imaging::OutputFormat::Png:
        return png_setup;
    case imaging::OutputFormat::StillGif:
    case imaging::OutputFormat::Pcx:
        return nullptr; // no options
    }
    return nullptr;
}

void TForm_Format::LayoutOptionGroups()
{
    // Hides everything first and then shows one. A new group has to be added to this list, or it
    // would stay visible over the others once shown.
    for (QGroupBox* group : {jpeg_setup, bmp_setup, tga_setup, gif_setup, TIF_SETUP, ICO_SETUP, webp_setup, avif_setup,
                             jxl_setup, awebp_setup, apng_setup, png_setup, none_setup}) {
        group->hide();
    }
    const int index = ComboBox1->currentIndex();
    // Without a selection the index is -1; no group is shown then, not even the one for formats
    // without options.
    if (index < 0 || index >= kFormatCount) {
        return;
    }
    QGroupBox* group = OptionGroupOf(imaging::kOutputFormats[static_cast<std::size_t>(index)].Format);
    if (group == nullptr) {
        group = none_setup;
    }
    group->move(kLayout(kGroupPlace));
    group->show();
}

void TForm_Format::ComboBox1Change()
{
    LayoutOptionGroups();
}

void TForm_Format::jpeg_qualityChange()
{
    // Keep this text in step with the one BuildJpegSetup measures, which fixes the label's width.
    Label8->setText(tr("Quality : ") + QString::number(jpeg_quality->value()));
}

void TForm_Format::ScrollBar1Change()
{
    // 25 on the bar becomes 0.25, written in the user's locale. This overwrites whatever the field
    // held, including a value from WriteBackAniDelay.
    ani_delay->setText(imaging::ShortNumberText(ScrollBar1->value() / 100.0, QLocale()));
    // At the bar's start the label says that no GIF delay is shorter.
    const bool shortest = ScrollBar1->value() <= imaging::kShortestGifDelayHundredths;
    Label12->setText(tr("Time delay for each picture : ") + ani_delay->text()
                     + (shortest ? tr(" second(s), the shortest a GIF plays.") : tr(" second(s).")));
}

void TForm_Format::ico_cMouseDown()
{
    // The colour counts just for a transparent icon, so a press on the swatch does nothing until
    // the box is ticked.
    if (!ico_tc->isChecked()) {
        return;
    }
    // The picker starts from the colour the swatch shows, so that OK without a change keeps it.
    const std::optional<QColor> chosen = FPickColor(ico_c->color(), this);
    if (chosen) {
        ico_c->setColor(*chosen);
    }
}

void TForm_Format::Button1Click()
{
    // Set before anything is written, because DialogSnapshot restores the old controls on closing
    // unless it finds this flag true.
    FSnapshot.Accepted = true;
    const int index = ComboBox1->currentIndex();
    // With no selection (a stored index outside the list) the button names what a run writes.
    if (GlintButton6) {
        GlintButton6->setMYText(ButtonCaption(index));
    }
    const settings::SetupFile ini(FSettingsFolder);
    // The format index goes first; if writing it fails, the || skips the other options. Either
    // failure ends in the same message.
    if (!settings::WriteIndex(ini, settings::kOutputFormat, index) || !WriteModernOptions()) {
        FReportError(tr("Cannot write the settings file \"%1\".").arg(ini.FilePath()));
        return; // the dialog stays open; the choice stays accepted
    }
    accept();
}

void TForm_Format::Button2Click()
{
    // Needed after an OK whose settings could not be written: that left the flag true, and without
    // this line Cancel would keep the changed controls.
    FSnapshot.Accepted = false;
    reject();
}

int TForm_Format::FormatIndex() const
{
    // This is -1 when a stored number outside the list left it without a selection.
    return ComboBox1->currentIndex();
}

imaging::PictureOptions TForm_Format::Options() const
{
    using namespace imaging;
    // Takes a fresh picture of the controls at each call and fills in the options of all formats,
    // not just the chosen one. The settings file is not consulted.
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
        // In these chains the last branch is the choice checked when the dialog was built, so a
        // group with nothing checked gives its starting choice.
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

    // 32 is the remaining case: it applies when neither 16 nor 64 is checked.
    options.IcoSize = ico_size_16->isChecked() ? 16 : ico_size_64->isChecked() ? 64 : 32;
    if (ico_16->isChecked()) {
        options.Ico = IcoColors::Colors16;
    } else if (ico_32->isChecked()) {
        options.Ico = IcoColors::TrueColor32;
    } else {
        options.Ico = IcoColors::Colors256;
    }
    options.IcoTransparent = ico_tc->isChecked();
    // rgb() has the alpha in its top byte, and the mask removes it: opaque red, 0xFFFF0000,
    // becomes 0xFF0000.
    options.IcoTransparentRgb = ico_c->color().rgb() & 0xFFFFFFu;

    // The clamp turns the -1 of an empty selection into 0, so the cast stays within the list's
    // seven entries.
    options.Gif = static_cast<GifQuality>(qBound(0, ComboBox2->currentIndex(), 6));
    options.GifDither = DitherColor->isChecked();
    // Typed in the user's locale; a text that is no number counts as 0.1 s.
    options.AniDelaySeconds = imaging::ParseGifDelay(ani_delay->text().toStdString()).Seconds;

    options.WebpQuality = webp_quality->value();
    options.WebpLossless = webp_lossless->isChecked();
    options.AvifQuality = avif_quality->value();
    options.AvifSpeed = avif_speed->value();
    // The bar shows a quality but the encoder options hold a distance, so it is converted here,
    // without the rounding used for the reading.
    options.JxlDistance = imaging::JxlDistanceForQuality(jxl_quality->value());
    options.JxlLossless = jxl_lossless->isChecked();
    options.JxlEffort = jxl_effort->value();
    options.AnimatedWebpQuality = awebp_quality->value();
    options.AnimatedWebpLossless = awebp_lossless->isChecked();
    options.ToneMap = ToneMapChoiceShown();
    options.Depth = png_deep->isChecked() ? 16 : 8;
    // The animated WebP and PNG each have their own delay bar; the one of the chosen format counts.
    if (options.FormatIndex == static_cast<int>(OutputFormat::AnimatedWebp)) {
        // Replaces the GIF delay set above. The bar counts hundredths, so 10 gives 0.1 s. For
        // formats other than these two, the value parsed from ani_delay stays.
        options.AniDelaySeconds = awebp_delay->value() / 100.0;
    } else if (options.FormatIndex == static_cast<int>(OutputFormat::Apng)) {
        options.AniDelaySeconds = apng_delay->value() / 100.0;
    }
    return options;
}

imaging::ToneMapChoice TForm_Format::ToneMapChoiceShown() const
{
    // The inverse of the choice made in ReadModernOptions. Off comes with the Möbius curve, so
    // storing Off also stores that curve; the default covers the Möbius entry and a list without a
    // selection.
    switch (tonemap_choice->currentIndex()) {
    case kToneBt2390Item:
        return {imaging::ToneMapping::Auto, imaging::ToneCurve::Bt2390};
    case kToneOffItem:
        return {imaging::ToneMapping::Off, imaging::ToneCurve::Mobius};
    default:
        return {imaging::ToneMapping::Auto, imaging::ToneCurve::Mobius};
    }
}

void TForm_Format::WriteBackAniDelay(double seconds)
{
    // Changes the hidden text alone: the bar and its caption stay as they are. The next Options
    // call parses this value, and it lasts until the bar moves again.
    ani_delay->setText(imaging::ShortNumberText(seconds, QLocale()));
}

} // namespace velmora::dialogs
