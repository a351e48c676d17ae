// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/SizeDialog.h"

#include "controls/GlintButton.h"
#include "imaging/Rounding.h"
#include "ui/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include <charconv>
#include <system_error>
#include <utility>

namespace velmora::dialogs {

// Lets the user keep the video's own size or type a width and height, and turns the choice into
// imaging::SizeOptions. While the proportion rule is on, a change in one edit writes the other by
// way of FState.VideoAspect, and FSizeEditGuard keeps that write from triggering the opposite one.
// The proportion lives in FState and not in a control, so ShowingBegins saves it and CloseSnapshot
// puts it back after a cancel. Both buttons set FSnapshot.Accepted before they close the dialog,
// because closing reads it.
bool IsWholeNumberText(std::string_view text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be used up: "640" passes, while "640px" stops early at the "p" and
    // fails. from_chars skips no spaces and takes no plus sign, but it does read a leading minus.
    // A number too large for int comes back as an error.
    return !text.empty() && error == std::errc() && ptr == end;
}

int SizeValueOfText(std::string_view text)
{
    if (!IsWholeNumberText(text)) {
        // An unreadable text counts as 1, which cannot be told from a typed 1; Options therefore
        // passes the typed text along as well.
        return 1;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

namespace {

const char* const kConstrainCaption = QT_TRANSLATE_NOOP("velmora::dialogs::TForm_size", "Constrain Proportion");

// A whole number typed in an edit, or `fallback` when the text is not one.
int WholeNumber(const QLineEdit& edit, int fallback)
{
    bool ok = false;
    const int value = edit.text().toInt(&ok, 10);
    return ok ? value : fallback;
}

// Sets a flag for the length of a scope, and clears it on every way out of it.
class FlagScope {
public:
    // The destructor writes false and not the earlier value, so an inner scope on the same flag
    // would end the outer one's protection. The size handlers return early while the flag is set
    // and so never open a second scope.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// The design's places grow by a sixth for the theme's type, which needs that much more room.
constexpr ui::DesignScale kLayout(1.15);

template <typename Control>
Control* Make(QWidget* parent, const char* name, const QString& caption, QRect designGeometry)
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1String(name));
    // Controls without a setText, such as the frame and the combo box, ignore the caption.
    if constexpr (requires { control->setText(caption); }) {
        control->setText(caption);
    }
    if (designGeometry.isValid()) {
        control->setGeometry(kLayout(designGeometry));
    } else {
        // An invalid size, as At makes it, asks for the natural one. The caption must already be
        // set here, since the size hint is measured from it.
        control->resize(control->sizeHint());
        control->move(kLayout(designGeometry.topLeft()));
    }
    return control;
}

// Only a position: the control takes its natural size.
QRect At(int x, int y) { return QRect(QPoint(x, y), QSize()); }

// Puts a label on the middle line of the control it names.
void CentreOn(QWidget* label, const QWidget* control)
{
    label->move(label->x(), control->y() + (control->height() - label->height()) / 2);
}

} // namespace

TForm_size::TForm_size(TGlintButton* sizeButton, VideoState& state, QWidget* mainWindow)
    : SettingsDialog(mainWindow, kLayout), GlintButton2(sizeButton), FState(state)
{
    setObjectName(QStringLiteral("Form_size"));
    BuildControls();
}

TForm_size::~TForm_size() = default;

void TForm_size::BuildControls()
{
    setWindowTitle(tr("Size"));
    setModal(true);
    // Set before any control is made: children take over the font, and the labels and radio
    // buttons are sized from it.
    setFont(ui::DialogFont(14));
    setFixedSize(kLayout(QSize(352, 201)));

    // The card is a sibling of the controls and not their parent. It is made first because later
    // siblings are drawn above earlier ones.
    auto* bevel = Make<QFrame>(this, "Bevel1", {}, QRect(8, 8, 337, 145));
    ui::MakeCard(*bevel);

    RadioButton1 = Make<QRadioButton>(this, "RadioButton1", tr("Original Size"), At(29, 13));
    RadioButton2 = Make<QRadioButton>(this, "RadioButton2", tr("User-defined"), At(29, 36));
    RadioButton1->setChecked(true);

    Label1 = Make<QLabel>(this, "Label1", tr("Width:"), At(29, 59));
    pic_width = Make<QLineEdit>(this, "pic_width", QStringLiteral("0"), QRect(72, 56, 64, 22));
    UpDown1 = Make<ui::UpDownArrows>(this, "UpDown1", {}, QRect(135, 55, 17, 24));
    Label2 = Make<QLabel>(this, "Label2", tr("Height:"), At(180, 59));
    pic_height = Make<QLineEdit>(this, "pic_height", QStringLiteral("0"), QRect(226, 56, 64, 22));
    UpDown2 = Make<ui::UpDownArrows>(this, "UpDown2", {}, QRect(289, 55, 17, 24));
    pic_width->installEventFilter(&FKeyFilter);
    pic_height->installEventFilter(&FKeyFilter);

    CheckBox1 = Make<QCheckBox>(this, "CheckBox1", tr(kConstrainCaption), QRect(29, 84, 204, 17));
    CheckBox1->setChecked(true);
    CentreOn(Label1, pic_width);
    CentreOn(Label2, pic_height);
    // Each arrow pair stands right beside its edit, as high as it.
    for (auto [arrows, edit] : {std::pair{UpDown1, pic_width}, std::pair{UpDown2, pic_height}}) {
        // QRect::right() is the last column inside the edit, so adding 2 leaves one free pixel: an
        // edit at x 100 and 74 wide ends at 173, and its arrows start at 175.
        arrows->setGeometry(edit->geometry().right() + 2, edit->y(), kLayout(17), edit->height());
    }

    Label18 = Make<QLabel>(this, "Label18", tr("Interpolation Option for resize:"), At(29, 125));
    ComboBox1 = Make<QComboBox>(this, "ComboBox1", {}, QRect(203, 122, 96, 21));
    // Options casts the index in this list straight to imaging::Interpolation, so the order of the
    // entries must follow the values of that enum.
    ComboBox1->addItems({tr("Smooth"), tr("Sharpen"), tr("Sawtooth")});
    ComboBox1->setCurrentIndex(1);
    ComboBox1->setCursor(Qt::PointingHandCursor);
    CentreOn(Label18, ComboBox1);

    Button1 = Make<QPushButton>(this, "Button1", tr("OK"), QRect(88, 165, 75, 25));
    Button2 = Make<QPushButton>(this, "Button2", tr("Cancel"), QRect(192, 165, 75, 25));
    Button1->setCursor(Qt::PointingHandCursor);
    Button2->setCursor(Qt::PointingHandCursor);
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    // OK and Cancel keep their places; the desktop decides which stands first.
    ui::PlaceInDesktopOrder({Button1, Button2});

    // In the design the first choice stands close under the card's rim and the last row has room
    // to spare below it; the card's contents move down a little to keep clear of its rounded top.
    constexpr int kBelowRim = 4;
    // Runs after all alignment above; labels, edits and arrows move by the same amount and stay
    // level with each other.
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != bevel && control != Button1 && control != Button2) {
            control->move(control->x(), control->y() + kBelowRim);
        }
    }

    // "Original Size" is chosen at start, so everything that only matters for a size of the
    // user's choice starts disabled, the interpolation list included.
    SetUserDefinedEnabled(false);

    // The handlers are connected last, so the starting values set above do not run them. toggled
    // also reports a button being switched off, hence the test, and it fires for setChecked too,
    // which ApplyLoadedVideo relies on.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            RadioButton1Click();
        }
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            RadioButton2Click();
        }
    });
    connect(UpDown1, &ui::UpDownArrows::clicked, this, [this](bool up) { UpDown1Click(up); });
    connect(UpDown2, &ui::UpDownArrows::clicked, this, [this](bool up) { UpDown2Click(up); });
    connect(pic_width, &QLineEdit::textChanged, this, [this] { pic_widthChange(); });
    connect(pic_height, &QLineEdit::textChanged, this, [this] { pic_heightChange(); });
    // clicked comes only from the user, not from setChecked, so code that sets the box must call
    // CheckBox1Click itself if the rule is to follow.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm_size::SetUserDefinedEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{Label1, Label2, pic_width, pic_height, UpDown1,
                                                            UpDown2, CheckBox1, ComboBox1}) {
        control->setEnabled(enabled);
    }
}

// FormActivate calls this just before it takes the snapshot, so these values and the recorded
// controls belong to the same moment.
void TForm_size::ShowingBegins()
{
    FConstrainAtOpening = FConstrainProportion;
    FAspectAtOpening = FState.VideoAspect;
}

bool TForm_size::CloseSnapshot()
{
    // Has to be worked out before Close, which forgets the snapshot. If none was taken, there may
    // be no saved values to go back to.
    const bool cancelled = !FSnapshot.Accepted && FSnapshot.SnapshotTaken();
    bool restored = true;
    {
        // Without the guard, restoring one edit would recompute the other from the current
        // proportion and could overwrite a value already restored.
        FlagScope guard(FSizeEditGuard);
        restored = FSnapshot.Close(*this);
    }
    if (cancelled) {
        // The restore ran with the handlers held off; the proportion rule returns to what it was
        // at opening, so that it agrees with the restored check box again.
        FConstrainProportion = FConstrainAtOpening;
        FState.VideoAspect = FAspectAtOpening;
    }
    return restored;
}

void TForm_size::RadioButton1Click()
{
    SetUserDefinedEnabled(false);
}

void TForm_size::RadioButton2Click()
{
    SetUserDefinedEnabled(true);
}

void TForm_size::UpDown1Click(bool up)
{
    const int value = WholeNumber(*pic_width, 0);
    // Going down stops at 1, and an unreadable text counts as 0, so either arrow then gives 1.
    // setText runs pic_widthChange, which lets the height follow.
    pic_width->setText(QString::number(up ? value + 1 : std::max(value - 1, 1)));
}

void TForm_size::UpDown2Click(bool up)
{
    const int value = WholeNumber(*pic_height, 0);
    pic_height->setText(QString::number(up ? value + 1 : std::max(value - 1, 1)));
}

void TForm_size::pic_widthChange()
{
    if (!FConstrainProportion || FSizeEditGuard) {
        return;
    }
    FlagScope guard(FSizeEditGuard);
    const int width = WholeNumber(*pic_width, 0);
    // A proportion of 0 cannot be divided by, so the height is left alone then. With 1920 / 1080
    // as the proportion, a width of 1280 gives a height of 720; an emptied width counts as 0 and
    // gives 0.
    if (FState.VideoAspect != 0.0) {
        pic_height->setText(QString::number(RoundHalfEven(width / FState.VideoAspect)));
    }
}

void TForm_size::pic_heightChange()
{
    if (!FConstrainProportion || FSizeEditGuard) {
        return;
    }
    FlagScope guard(FSizeEditGuard);
    const int height = WholeNumber(*pic_height, 0);
    // The reverse of pic_widthChange: at 1920 / 1080 a height of 720 gives a width of 1280. A
    // multiplication needs no test for 0.
    pic_width->setText(QString::number(RoundHalfEven(height * FState.VideoAspect)));
}

void TForm_size::CheckBox1Click()
{
    if (FSizeEditGuard) {
        return;
    }
    if (!CheckBox1->isChecked()) {
        FConstrainProportion = false;
        CheckBox1->setText(tr(kConstrainCaption));
        return;
    }
    FConstrainProportion = true;
    // A height of 0 or an unreadable one fails this test, and the earlier proportion and caption
    // stay. The rule itself is switched on either way. An unreadable width counts as 1 in the
    // division.
    if (WholeNumber(*pic_height, 0) != 0) {
        FState.VideoAspect = static_cast<double>(WholeNumber(*pic_width, 1))
                             / static_cast<double>(WholeNumber(*pic_height, 1));
        // For 1920 and 1080 the proportion is 1.777..., and the caption ends in "1.78 : 1" where
        // the locale writes a point.
        CheckBox1->setText(tr(kConstrainCaption) + QStringLiteral("  ") + ProportionText(FState.VideoAspect)
                           + QStringLiteral(" : 1"));
    }
}

// Writes at most two decimals in the user's locale and drops what carries nothing: 1.50 becomes
// "1.5", 2.00 becomes "2" and 0.56 becomes ".56".
QString TForm_size::ProportionText(double proportion)
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QString text = locale.toString(proportion, 'f', 2);
    const QString separator = locale.decimalPoint();
    // Zeros are cut only behind a decimal separator; otherwise 100 would shrink to 1.
    if (text.contains(separator)) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(separator)) {
            text.chop(separator.size());
        }
    }
    const QString zero = locale.zeroDigit();
    // The zero before the separator goes, and a minus sign stays in front: "-0.5" becomes "-.5".
    if (text.startsWith(zero + separator)) {
        text.remove(0, zero.size());
    } else if (text.startsWith(locale.negativeSign() + zero + separator)) {
        text.remove(locale.negativeSign().size(), zero.size());
    }
    // A value that rounds to nothing, such as -0.001, is shown as a plain zero without its sign.
    if (text.isEmpty() || text == zero || text == locale.negativeSign() + zero) {
        return zero;
    }
    return text;
}

void TForm_size::Button1Click()
{
    // Must come before accept(), which leads through done() to CloseSnapshot; with the flag unset,
    // the typed size would be put back.
    FSnapshot.Accepted = true;
    if (GlintButton2) {
        GlintButton2->setMYText(RadioButton1->isChecked()
                                    ? QString::number(FState.VideoWidth) + QStringLiteral(" x ")
                                          + QString::number(FState.VideoHeight)
                                    : pic_width->text() + QStringLiteral(" x ") + pic_height->text());
    }
    accept();
}

void TForm_size::Button2Click()
{
    FSnapshot.Accepted = false;
    reject();
}

void TForm_size::ApplyLoadedVideo()
{
    pic_width->setText(QString::number(FState.VideoWidth));
    // While the proportion rule is on, this also rewrites the width as height times
    // FState.VideoAspect. The proportion therefore has to fit the new video before the call: 1080
    // at 1920 / 1080 gives 1920 again.
    pic_height->setText(QString::number(FState.VideoHeight));
    RadioButton1->setChecked(true);
    // Called directly, as no click happened: it takes the proportion from the edits just filled
    // and renews the caption, or keeps the rule off if the box is clear.
    CheckBox1Click();
    if (GlintButton2) {
        GlintButton2->setMYText(QString::number(FState.VideoWidth) + QStringLiteral(" x ")
                                + QString::number(FState.VideoHeight));
    }
}

imaging::SizeOptions TForm_size::Options() const
{
    imaging::SizeOptions options;
    options.OriginalSize = RadioButton1->isChecked();
    const std::string widthText = pic_width->text().toStdString();
    const std::string heightText = pic_height->text().toStdString();
    options.Width = SizeValueOfText(widthText);
    options.Height = SizeValueOfText(heightText);
    // One unreadable edit is enough to pass both texts on: "abc" and "720" give a Width of 1, a
    // Height of 720 and a TypedSize of "abcx720".
    if (!IsWholeNumberText(widthText) || !IsWholeNumberText(heightText)) {
        options.TypedSize = widthText + "x" + heightText;
    }
    // The bounds keep the cast inside the three listed entries; an index of -1, when nothing is
    // selected, becomes 0.
    options.Filter = static_cast<imaging::Interpolation>(qBound(0, ComboBox1->currentIndex(), 2));
    return options;
}

} // namespace velmora::dialogs
