// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/FramesDialog.h"

#include "controls/GlintButton.h"
#include "dialogs/CardDialogFrame.h"
#include "dialogs/NamesDialog.h"
#include "imaging/NumberText.h"
#include "run/TimeText.h"
#include "ui/Theme.h"
#include "video/VideoLoader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <stdexcept>

namespace velmora::dialogs {

namespace {

// Positions and sizes in this code are design units that pass through this scale. Small gaps added
// to a finished geometry, such as the 2 between an edit and its arrows, are added after scaling
// and stay as they are.
constexpr ui::DesignScale kLayout = kCardDialogLayout;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    return MakeCardDialogLabel(parent, name, caption, x, y);
}

// Labels whose text grows after a load keep room up to the bevel's right edge.
constexpr int kLabelWidth = 230;
// The chevron that opens the choices by content, in the card's top right corner.
constexpr int kToggleLeft = 240;

// The modes in the order of the list.
constexpr run::FrameChoiceMode kModes[] = {run::FrameChoiceMode::PicturesPerSecond, run::FrameChoiceMode::EveryNthFrame,
                                           run::FrameChoiceMode::FrameList, run::FrameChoiceMode::TimeList,
                                           run::FrameChoiceMode::KeyFrames, run::FrameChoiceMode::Scenes};

// The area below the buttons that the chevron opens: the choices by content and their status.
constexpr int kClosedHeight = 145;
// Opening the area makes the dialog 145 + 78 = 223 design units high; the widgets inside it are
// placed relative to kClosedHeight, so a new closed height moves them along.
constexpr int kContentAreaHeight = 78;

// A threshold moves by this much per arrow click, within the range a threshold may take.
constexpr double kThresholdStep = 0.5;
// The tooltip of the scene threshold and the message in ReadThreshold spell out 0.5 and 100 as
// text, so a change to either limit has to be made there too.
constexpr double kLeastThreshold = 0.5;
constexpr double kGreatestThreshold = 100.0;

// The background scan waits this long after the latest change, so that typing a threshold or
// holding an arrow starts one scan, not one per step.
constexpr int kScanDelayMs = 300;

// A whole number of frames from 1 up, as the step of every Nth frame.
std::int64_t FrameStep(const std::string& text)
{
    std::int64_t value = 0;
    // from_chars ignores the locale and accepts neither leading blanks nor a plus sign. It stops
    // at the first character that does not fit, so "10x" reads as 10 with `end` before the text's
    // end.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` with the text's end refuses "10x", the error code refuses words and numbers
    // too large for 64 bits, and the last test refuses "0" and "-3".
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1) {
        // The callers catch std::invalid_argument and nothing else, so a refusal of another type
        // would pass through Choice, RecountChosenFrames and EveryNStep.
        throw std::invalid_argument("\"" + text + "\" is not a whole number of frames from 1 up");
    }
    return value;
}

} // namespace

TForm_frames::TForm_frames(TGlintButton* framesButton, VideoState& state, QWidget* mainWindow)
    : SettingsDialog(mainWindow, kLayout), GlintButton7(framesButton), FState(state)
{
    setObjectName(QStringLiteral("Form_frames"));
    BuildControls();
}

TForm_frames::~TForm_frames() = default;

// The pictures per second row is built first because the later rows take their height and vertical
// place from IPS. BuildFrameChoiceControls comes last: it ends by showing and hiding the widgets
// made here, and by enabling Button1.
void TForm_frames::BuildControls()
{
    BuildCardDialogFrame(*this, tr("Frames"));

    Label2 = MakeLabel(this, "Label2", tr("Total frames:"), 26, 16);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    // Up to the chevron in the card's corner.
    Label2->resize(kLayout(kToggleLeft - 26 - 2), Label2->sizeHint().height());

    IPS = new QLineEdit(QStringLiteral("1"), this);
    IPS->setObjectName(QStringLiteral("IPS"));
    IPS->setGeometry(kLayout(QRect(26, 43, 39, 24)));
    IPS->installEventFilter(&FKeyFilter);
    UpDown1 = new ui::UpDownArrows(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The arrow pair stands right beside the edit, as high as it.
    UpDown1->setGeometry(IPS->geometry().right() + 2, IPS->y(), kLayout(17), IPS->height());
    Label6 = MakeLabel(this, "Label6", tr("Images Per Second."), 87, 47);
    // The label keeps its design place unless the arrows reach too far right, in which case it
    // starts 7 pixels after them. Half the difference of the two heights centres it on the edit.
    Label6->move(std::max(Label6->x(), UpDown1->geometry().right() + 7),
                 IPS->y() + (IPS->height() - Label6->height()) / 2);
    Label1 = MakeLabel(this, "Label1", tr("Output frames:"), 26, 73);
    Label1->resize(kLayout(kLabelWidth), Label1->height());

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(kLayout(QRect(96, 110, 75, 25)));
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setDefault(true);

    // Connected after the edit has its first text, so that building the dialog does not call
    // IPSChange while the widgets it reaches are still missing.
    connect(IPS, &QLineEdit::textChanged, this, [this] { IPSChange(); });
    connect(UpDown1, &ui::UpDownArrows::clicked, this, [this](bool up) { UpDown1Click(up); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    BuildFrameChoiceControls();
}

void TForm_frames::BuildFrameChoiceControls()
{
    // The choice of mode and the names stand beside OK, so that the pictures per second keep the
    // dialog as it always was.
    const QFont small = ui::DialogFont(13);
    FrameMode = new QComboBox(this);
    FrameMode->setObjectName(QStringLiteral("FrameMode"));
    // The rows must stay in the order of kModes, because Mode() uses the row number as an index
    // into that array.
    FrameMode->addItems(
        {tr("Per second"), tr("Every Nth"), tr("Frame list"), tr("Time list"), tr("Key frames"), tr("Scenes")});
    FrameMode->setFont(small);
    FrameMode->setGeometry(kLayout(QRect(8, 110, 82, 25)));
    FrameMode->setCursor(Qt::PointingHandCursor);
    FrameMode->setToolTip(tr("Which frames the run takes pictures of"));

    NamesButton = new QToolButton(this);
    NamesButton->setObjectName(QStringLiteral("NamesButton"));
    NamesButton->setText(tr("Names..."));
    NamesButton->setFont(small);
    NamesButton->setGeometry(kLayout(QRect(177, 110, 87, 25)));
    NamesButton->setCursor(Qt::PointingHandCursor);
    NamesButton->setToolTip(tr("The names of the pictures and the index file beside them"));

    EveryNLabel = MakeLabel(this, "EveryNLabel", tr("Every Nth frame, N ="), 26, 47);
    EveryN = new QLineEdit(QStringLiteral("10"), this);
    EveryN->setObjectName(QStringLiteral("EveryN"));
    // The edit starts where the label ends, so a longer translation pushes the edit and its arrows
    // to the right and does not run under them.
    EveryN->setGeometry(EveryNLabel->geometry().right() + kLayout(6), IPS->y(), kLayout(48), IPS->height());
    EveryN->installEventFilter(&FKeyFilter);
    EveryNLabel->move(EveryNLabel->x(), IPS->y() + (IPS->height() - EveryNLabel->height()) / 2);
    UpDown2 = new ui::UpDownArrows(this);
    UpDown2->setObjectName(QStringLiteral("UpDown2"));
    UpDown2->setGeometry(EveryN->geometry().right() + 2, EveryN->y(), kLayout(17), EveryN->height());

    FrameList = new QLineEdit(this);
    FrameList->setObjectName(QStringLiteral("FrameList"));
    FrameList->setGeometry(kLayout(QRect(26, 43, 220, 24)));
    FrameList->setPlaceholderText(tr("e.g. 0,10,20-30"));
    FrameList->setToolTip(tr("Frame numbers and ranges in rising order; the first frame of the video is 0"));
    TimeList = new QLineEdit(this);
    TimeList->setObjectName(QStringLiteral("TimeList"));
    TimeList->setGeometry(FrameList->geometry());
    TimeList->setPlaceholderText(tr("e.g. 1.5,00:01:02.250"));
    TimeList->setToolTip(tr("Times in rising order, in seconds or hh:mm:ss.fff; each takes the first frame at or after it"));
    KeyFramesLabel = MakeLabel(this, "KeyFramesLabel", tr("The key frames of the time window."), 26, 47);
    KeyFramesLabel->move(KeyFramesLabel->x(), IPS->y() + (IPS->height() - KeyFramesLabel->height()) / 2);

    ChoiceRefusal = new QLabel(this);
    ChoiceRefusal->setObjectName(QStringLiteral("ChoiceRefusal"));
    ui::MakeRefusalText(*ChoiceRefusal);
    ChoiceRefusal->setGeometry(kLayout(QRect(26, 70, 230, 32)));

    // Both must run before the rest of this method: the loop below connects SceneThreshold, and
    // ShowModeControls reaches the check boxes through EnableOk, which reads the whole choice.
    BuildSceneControls();
    BuildContentArea();

    // Filling the empty list has already selected its first row. Connected before that, the signal
    // would have run ModeChange on widgets that did not exist yet.
    connect(FrameMode, &QComboBox::currentIndexChanged, this, [this] { ModeChange(); });
    for (QLineEdit* edit : {EveryN, FrameList, TimeList, SceneThreshold}) {
        // The arrow buttons change these edits with setText, which sends textChanged as typing
        // does, so a step and a typed digit take the same path through the recount and the scan.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            RecountChosenFrames();
            ContentChoiceChanged();
        });
    }
    connect(UpDown2, &ui::UpDownArrows::clicked, this, [this](bool up) { EveryNStep(up); });
    connect(NamesButton, &QToolButton::clicked, this, [this] { NamesButtonClick(); });
    ShowModeControls();
    ShowContentArea(false);
}

void TForm_frames::BuildSceneControls()
{
    SceneLabel = MakeLabel(this, "SceneLabel", tr("Scene change at"), 26, 47);
    // The default is written with the same locale that ReadThreshold reads with, so that a decimal
    // comma in the field is understood again.
    SceneThreshold = new QLineEdit(imaging::ShortNumberText(run::kDefaultSceneThreshold, QLocale()), this);
    SceneThreshold->setObjectName(QStringLiteral("SceneThreshold"));
    SceneThreshold->setGeometry(SceneLabel->geometry().right() + kLayout(6), IPS->y(), kLayout(40), IPS->height());
    SceneThreshold->setToolTip(tr("How much the picture must change to start a new shot, from 0.5 to 100"));
    SceneThreshold->installEventFilter(&FKeyFilter);
    SceneLabel->move(SceneLabel->x(), IPS->y() + (IPS->height() - SceneLabel->height()) / 2);
    UpDown3 = new ui::UpDownArrows(this);
    UpDown3->setObjectName(QStringLiteral("UpDown3"));
    UpDown3->setGeometry(SceneThreshold->geometry().right() + 2, SceneThreshold->y(), kLayout(17),
                         SceneThreshold->height());
    SceneUnit = MakeLabel(this, "SceneUnit", QStringLiteral("%"), 0, 47);
    SceneUnit->move(UpDown3->geometry().right() + kLayout(6), SceneLabel->y());
    connect(UpDown3, &ui::UpDownArrows::clicked, this, [this](bool up) { ThresholdStep(*SceneThreshold, up); });
}

void TForm_frames::BuildContentArea()
{
    // The chevron sits in the card's top right corner; the area it opens lies below the buttons,
    // so that the dialog above it stays as it is.
    ContentToggle = new QToolButton(this);
    ContentToggle->setObjectName(QStringLiteral("ContentToggle"));
    ContentToggle->setCheckable(true);
    ContentToggle->setAutoRaise(true);
    ContentToggle->setGeometry(kLayout(QRect(kToggleLeft, 10, 22, 21)));
    ContentToggle->setCursor(Qt::PointingHandCursor);
    ContentToggle->setToolTip(tr("Choice by content"));
    // clicked is sent for the user's clicks only. ShowContentArea sets the checked state itself,
    // which would send toggled and call it a second time.
    connect(ContentToggle, &QToolButton::clicked, this, [this](bool open) { ShowContentArea(open); });

    const QFont small = ui::DialogFont(13);
    Bevel2 = new QFrame(this);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    ui::MakeCard(*Bevel2);
    // The card spans 143 to 215 of the 223 design units, which leaves a margin of 8 below it; the
    // status line ends at 209, inside the card.
    Bevel2->setGeometry(kLayout(QRect(8, kClosedHeight - 2, 256, kContentAreaHeight - 6)));

    SharpestBox = new QCheckBox(tr("Sharpest frame of each interval"), this);
    SharpestBox->setObjectName(QStringLiteral("SharpestBox"));
    SharpestBox->setFont(small);
    SharpestBox->setToolTip(tr("Of the frames each picture stands for, the sharpest one, not the first"));
    SharpestBox->adjustSize();
    SharpestBox->move(kLayout(QPoint(16, kClosedHeight + 3)));

    SimilarBox = new QCheckBox(tr("Leave out near-duplicates below"), this);
    SimilarBox->setObjectName(QStringLiteral("SimilarBox"));
    SimilarBox->setFont(small);
    SimilarBox->setToolTip(tr("A picture that differs from the last one written by less than this is not written"));
    SimilarBox->adjustSize();
    SimilarBox->move(kLayout(QPoint(16, kClosedHeight + 24)));
    SimilarThreshold = new QLineEdit(imaging::ShortNumberText(run::kDefaultSimilarThreshold, QLocale()), this);
    SimilarThreshold->setObjectName(QStringLiteral("SimilarThreshold"));
    SimilarThreshold->setFont(small);
    SimilarThreshold->installEventFilter(&FKeyFilter);
    SimilarThreshold->setGeometry(SimilarBox->geometry().right() + kLayout(4),
                                  SimilarBox->geometry().center().y() - kLayout(10), kLayout(36), kLayout(20));
    SimilarUnit = MakeLabel(this, "SimilarUnit", QStringLiteral("%"), 0, 0);
    SimilarUnit->setFont(small);
    SimilarUnit->adjustSize();
    SimilarUnit->move(SimilarThreshold->geometry().right() + kLayout(4),
                      SimilarThreshold->geometry().center().y() - SimilarUnit->height() / 2);

    ContentStatus = new QLabel(this);
    ContentStatus->setObjectName(QStringLiteral("ContentStatus"));
    ContentStatus->setFont(small);
    ContentStatus->setGeometry(kLayout(QRect(18, kClosedHeight + 46, 238, 18)));

    connect(SharpestBox, &QCheckBox::toggled, this, [this] { ContentChoiceChanged(); });
    connect(SimilarBox, &QCheckBox::toggled, this, [this](bool on) {
        SimilarThreshold->setEnabled(on);
        ContentChoiceChanged();
    });
    connect(SimilarThreshold, &QLineEdit::textChanged, this, [this] { ContentChoiceChanged(); });
    // The box starts unchecked and has sent no toggled signal yet, so the field is disabled here
    // by hand to agree with it.
    SimilarThreshold->setEnabled(false);

    // Starting a single-shot timer that is already running begins its wait anew, so each change
    // pushes the scan back by the full delay.
    FScanDelay.setSingleShot(true);
    FScanDelay.setInterval(kScanDelayMs);
    connect(&FScanDelay, &QTimer::timeout, this, [this] { StartContentScan(); });
    connect(&FScan, &ContentMarksScan::Progressed, this,
            [this](int percent) { SetContentStatus(tr("Finding the pictures... %1 %").arg(percent)); });
    connect(&FScan, &ContentMarksScan::Finished, this,
            [this](const run::ContentScanOutcome& outcome) { ContentScanFinished(outcome); });
}

// Closing the area only hides its widgets. A checked box goes on counting, because
// ReadContentOptions asks for its state and not for its visibility.
void TForm_frames::ShowContentArea(bool open)
{
    ContentToggle->setChecked(open);
    ContentToggle->setArrowType(open ? Qt::UpArrow : Qt::DownArrow);
    for (QWidget* control : std::initializer_list<QWidget*>{Bevel2, SharpestBox, SimilarBox, SimilarThreshold,
                                                             SimilarUnit, ContentStatus}) {
        control->setVisible(open);
    }
    // The size is fixed at 272 by 145 design units when closed and 272 by 223 when open, so this
    // call is also what gives the dialog its first size.
    setFixedSize(kLayout(QSize(272, open ? kClosedHeight + kContentAreaHeight : kClosedHeight)));
}

// Reads a threshold in the user's locale and throws std::invalid_argument with a translated
// message for the user. `what` is the untranslated name of the threshold, marked at the call with
// QT_TR_NOOP and looked up here.
double TForm_frames::ReadThreshold(const QString& text, const char* what)
{
    const std::optional<double> value = imaging::ReadTypedNumber(text.toStdString(), QLocale());
    // The range test is written as a negated "inside" and not as two "outside" tests, so that a
    // NaN, which fails each comparison, is refused as well.
    if (!value || !(*value >= kLeastThreshold && *value <= kGreatestThreshold)) {
        // Both values go into one arg() call, which fills the places in a single pass; with two
        // calls in a row, a "%2" within the first value would be taken for a place.
        throw std::invalid_argument(
            tr("The %1 \"%2\" is not a number from 0.5 to 100.").arg(tr(what), text).toStdString());
    }
    return *value;
}

void TForm_frames::ThresholdStep(QLineEdit& edit, bool up)
{
    // A text that is no number counts as 0.5, so a step up gives 1 and a step down stays at 0.5.
    double value = imaging::ReadTypedNumber(edit.text().toStdString(), QLocale()).value_or(kLeastThreshold);
    // Clamping comes after the step: 99.8 goes up to 100 and not 100.3, and a typed 250 comes down
    // to 100 on the first click.
    value = std::clamp(value + (up ? kThresholdStep : -kThresholdStep), kLeastThreshold, kGreatestThreshold);
    edit.setText(imaging::ShortNumberText(value, QLocale()));
}

void TForm_frames::ReadContentOptions(run::FrameChoice& choice) const
{
    // The box may still be checked in a mode it has no meaning for, where it is disabled. It is
    // ignored there and takes effect again on return, so `choice.Mode` must be set before this
    // call.
    choice.Sharpest = SharpestBox->isChecked() && (choice.Mode == run::FrameChoiceMode::PicturesPerSecond ||
                                                   choice.Mode == run::FrameChoiceMode::EveryNthFrame);
    // The threshold is read only while its box is checked, so an unreadable text in the disabled
    // field cannot keep OK from being enabled.
    if (SimilarBox->isChecked()) {
        choice.SkipSimilarBelow = ReadThreshold(SimilarThreshold->text(), QT_TR_NOOP("near-duplicate threshold"));
    }
}

void TForm_frames::EnableOk()
{
    Button1->setEnabled(Choice().has_value());
}

void TForm_frames::SetContentStatus(const QString& text)
{
    ContentStatus->setText(text);
}

void TForm_frames::ContentChoiceChanged()
{
    // Marks of the choice as it was would be stale now.
    FScan.Stop();
    FScanDelay.stop();
    // A count means that marks were sent out. The empty list that clears them is sent only in that
    // case, not for each typed character.
    const bool hadMarks = FScanCount.has_value();
    FScanCount.reset();
    if (hadMarks) {
        emit ContentMarksChanged({});
    }
    SharpestBox->setEnabled(Mode() == run::FrameChoiceMode::PicturesPerSecond ||
                            Mode() == run::FrameChoiceMode::EveryNthFrame);
    EnableOk();
    // A typed scene threshold runs RecountChosenFrames before this method, and that still writes
    // the old count into the label. It is written again here without a number, until the scan
    // brings a new one.
    if (Mode() == run::FrameChoiceMode::Scenes) {
        Label1->setText(FVideoLoaded ? tr("Output Frames:") : tr("Output frames:"));
    }
    std::optional<run::FrameChoice> choice;
    // The content options are read on their own first, so that a bad near-duplicate threshold
    // reaches the status line. Choice() swallows the message of a bad mode field and returns
    // nothing, which empties the status; RecountChosenFrames shows that message instead.
    try {
        run::FrameChoice options;
        options.Mode = Mode();
        ReadContentOptions(options);
        choice = Choice();
    } catch (const std::invalid_argument& error) {
        SetContentStatus(QString::fromStdString(error.what()));
        return;
    }
    if (!choice || !choice->MeasuresContent()) {
        SetContentStatus(QString());
    } else if (!FVideoLoaded || !FReadVideoPath) {
        SetContentStatus(tr("The pictures are found once a video is loaded."));
    } else if (isVisible()) {
        SetContentStatus(tr("Finding the pictures..."));
        FScanDelay.start();
    }
}

void TForm_frames::StartContentScan()
{
    // The choice is read afresh when the delay runs out, and the conditions are tested again,
    // since the controls and the video are used as they are now and not as they were when the
    // timer started.
    const std::optional<run::FrameChoice> choice = Choice();
    if (!choice || !choice->MeasuresContent() || !FVideoLoaded || !FReadVideoPath || !isVisible()) {
        return;
    }
    // The rate as the window hands it to the run (TakeRateChoice).
    FScan.Start(FReadVideoPath(),
                run::ScanRequestFor(*choice, FState, ParsePicturesPerSecond(IPS->text().toStdString(), 0.0)));
}

void TForm_frames::ContentScanFinished(const run::ContentScanOutcome& outcome)
{
    // After a failure FScanCount stays empty and no marks are sent, so PictureCount goes on as if
    // nothing had been found.
    if (!outcome.Failure.empty()) {
        SetContentStatus(QString::fromStdString(outcome.Failure));
        return;
    }
    std::vector<std::int64_t> times;
    times.reserve(outcome.Marks.size());
    for (const run::ContentMark& mark : outcome.Marks) {
        times.push_back(mark.Frame.TimeUs);
    }
    const int count = static_cast<int>(std::min<std::size_t>(times.size(), std::numeric_limits<int>::max()));
    FScanCount = count;
    // With 40 marks and 3 pictures left out this reads "40 pictures, 3 left out as
    // near-duplicates". One picture has its own text to spare translators a plural form.
    QString status = count == 1 ? tr("1 picture") : tr("%1 pictures").arg(count);
    if (outcome.LeftOutAsSimilar > 0) {
        status += QStringLiteral(", ") + tr("%1 left out as near-duplicates").arg(outcome.LeftOutAsSimilar);
    }
    SetContentStatus(status);
    const std::optional<run::FrameChoice> choice = Choice();
    // Only shots and left-out near-duplicates change how many pictures there are. Taking the
    // sharpest frame of each interval alone leaves the label to the ordinary count.
    if (choice && (choice->Mode == run::FrameChoiceMode::Scenes || choice->SkipSimilarBelow)) {
        Label1->setText(tr("Output Frames:") + QString::number(count));
    }
    emit ContentMarksChanged(times);
}

void TForm_frames::SetVideoPathReader(std::function<std::string()> reader)
{
    FReadVideoPath = std::move(reader);
}

void TForm_frames::ShowingBegins()
{
    const std::optional<run::FrameChoice> choice = Choice();
    // Choice() is empty while a field cannot be read, and then cannot tell whether content is
    // measured. The mode and the box are therefore asked directly as well, so that the area with
    // the faulty field is open.
    if (ContentToggle->isChecked() || (choice && choice->MeasuresContent()) ||
        Mode() == run::FrameChoiceMode::Scenes || SimilarBox->isChecked()) {
        ShowContentArea(true);
    }
    ContentChoiceChanged();
}

bool TForm_frames::CloseSnapshot()
{
    const bool restored = SettingsDialog::CloseSnapshot();
    // The controls' own places and visibility are restored; the dialog's size follows the area.
    ShowContentArea(ContentToggle->isChecked());
    return restored;
}

void TForm_frames::done(int result)
{
    // Taken before the base class closes the dialog, so that the decision rests on the state in
    // which the closing began.
    const bool kept = result == QDialog::Accepted || FSnapshot.Accepted;
    SettingsDialog::done(result);
    // Nothing is looked for while the dialog is closed; what was found for the kept choice stays
    // on the seek bar.
    FScan.Stop();
    FScanDelay.stop();
    // A cancelled showing drops its count and clears the marks. So does an OK given before the
    // scan ended, as there is no result to keep.
    if (!kept || !FScanCount) {
        FScanCount.reset();
        emit ContentMarksChanged({});
    }
}

run::FrameChoiceMode TForm_frames::Mode() const
{
    // The index is -1 when nothing is selected; that, row 0 and a row past the array all give
    // pictures per second.
    const int index = FrameMode->currentIndex();
    return index > 0 && index < static_cast<int>(std::size(kModes)) ? kModes[index]
                                                                     : run::FrameChoiceMode::PicturesPerSecond;
}

void TForm_frames::ModeChange()
{
    ShowModeControls();
    if (Mode() == run::FrameChoiceMode::Scenes) {
        ShowContentArea(true);
    }
    // This drops the count of the earlier choice before the recount below writes the label, so
    // switching to scenes cannot show a stale number.
    ContentChoiceChanged();
    if (Mode() != run::FrameChoiceMode::PicturesPerSecond) {
        RecountChosenFrames();
    } else if (FVideoLoaded) {
        RecountOutputPictures();
    } else {
        Label1->setText(tr("Output frames:"));
    }
}

void TForm_frames::ShowModeControls()
{
    // The rows of the modes lie on the same spot of the card, so exactly the one that belongs to
    // the mode may be visible.
    const run::FrameChoiceMode mode = Mode();
    const bool byRate = mode == run::FrameChoiceMode::PicturesPerSecond;
    for (QWidget* control : std::initializer_list<QWidget*>{IPS, UpDown1, Label6}) {
        control->setVisible(byRate);
    }
    for (QWidget* control : std::initializer_list<QWidget*>{EveryNLabel, EveryN, UpDown2}) {
        control->setVisible(mode == run::FrameChoiceMode::EveryNthFrame);
    }
    FrameList->setVisible(mode == run::FrameChoiceMode::FrameList);
    TimeList->setVisible(mode == run::FrameChoiceMode::TimeList);
    KeyFramesLabel->setVisible(mode == run::FrameChoiceMode::KeyFrames);
    for (QWidget* control : std::initializer_list<QWidget*>{SceneLabel, SceneThreshold, UpDown3, SceneUnit}) {
        control->setVisible(mode == run::FrameChoiceMode::Scenes);
    }
    // RecountChosenFrames returns at once in this mode, so a refusal left by another mode has to
    // be cleared here, and OK enabled again.
    if (byRate) {
        ChoiceRefusal->hide();
        Label1->show();
        EnableOk();
    }
}

run::FrameChoice TForm_frames::ReadChoice() const
{
    run::FrameChoice choice = ReadModeChoice();
    ReadContentOptions(choice);
    return choice;
}

// Reads the mode and its own field without the content options. RecountChosenFrames uses it alone,
// so that a bad near-duplicate threshold does not appear as a refusal of the frame list. The rate
// is not part of the result and is read from IPS where it is needed.
run::FrameChoice TForm_frames::ReadModeChoice() const
{
    run::FrameChoice choice;
    choice.Mode = Mode();
    switch (choice.Mode) {
    case run::FrameChoiceMode::EveryNthFrame:
        choice.EveryN = FrameStep(EveryN->text().toStdString());
        break;
    case run::FrameChoiceMode::FrameList:
        choice.Frames = run::ParseFrameList(FrameList->text().toStdString());
        break;
    case run::FrameChoiceMode::TimeList:
        run::SetTimeList(choice, TimeList->text().toStdString());
        break;
    case run::FrameChoiceMode::Scenes:
        choice.SceneThreshold = ReadThreshold(SceneThreshold->text(), QT_TR_NOOP("scene threshold"));
        break;
    case run::FrameChoiceMode::PicturesPerSecond:
    case run::FrameChoiceMode::KeyFrames:
        break;
    }
    return choice;
}

std::optional<run::FrameChoice> TForm_frames::Choice() const
{
    try {
        return ReadChoice();
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

const std::optional<std::vector<media::FrameStamp>>& TForm_frames::Stamps()
{
    // The optional is nested: an empty outer one means the stamps have not been asked for, a
    // filled outer one with an empty inner one means that there are none to be had. The second
    // answer is kept too, so a file without times is not read again on each keystroke.
    if (!FStamps) {
        if (FReadStamps) {
            // Read from the file's packets without decoding, once per video.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            FStamps = FReadStamps();
            QApplication::restoreOverrideCursor();
        } else {
            // Assigning std::nullopt would empty the outer optional and leave nothing to
            // dereference below; emplace fills it with an empty inner one.
            FStamps.emplace(std::nullopt);
        }
    }
    return *FStamps;
}

void TForm_frames::RecountChosenFrames()
{
    if (Mode() == run::FrameChoiceMode::PicturesPerSecond) {
        return;
    }
    // Stays 0 when the field is refused or no video is loaded, so PictureCount does not report the
    // count of an earlier text.
    FChosenCount = 0;
    QString refusal;
    try {
        // The outer try catches a field that cannot be read, the inner one a readable choice that
        // does not fit this video. Only the first disables OK.
        const run::FrameChoice choice = ReadModeChoice();
        if (FVideoLoaded) {
            const std::optional<std::vector<media::FrameStamp>>& stamps = Stamps();
            if (!stamps) {
                refusal = tr("The frames of this video cannot be counted: its file gives its pictures no times.");
            } else {
                try {
                    FChosenCount = static_cast<int>(std::min<std::size_t>(
                        run::ChooseFrames(choice, *stamps, FState.StartPointUs, FState.EndPointUs, FState.DurationUs).size(),
                        static_cast<std::size_t>(std::numeric_limits<int>::max())));
                } catch (const std::invalid_argument& error) {
                    // A list past the video's end can be chosen (another video may be loaded before
                    // the run), but the run refuses it.
                    refusal = QString::fromStdString(error.what());
                }
            }
        }
    } catch (const std::invalid_argument& error) {
        // OK waits for a list it can read; an empty field is not yet worth a word.
        if (!ModeField().isEmpty()) {
            refusal = QString::fromStdString(error.what());
        }
    }
    EnableOk();
    ChoiceRefusal->setText(refusal);
    // The refusal covers the place of Label1, so one of the two is hidden whenever the other
    // shows.
    ChoiceRefusal->setVisible(!refusal.isEmpty());
    Label1->setVisible(refusal.isEmpty());
    if (Mode() == run::FrameChoiceMode::Scenes) {
        // The shots are known once the background scan has found them.
        Label1->setText(FVideoLoaded ? tr("Output Frames:") + (FScanCount ? QString::number(*FScanCount) : QString())
                                     : tr("Output frames:"));
    } else {
        Label1->setText(FVideoLoaded ? tr("Output Frames:") + QString::number(FChosenCount) : tr("Output frames:"));
    }
}

QString TForm_frames::ModeField() const
{
    switch (Mode()) {
    case run::FrameChoiceMode::EveryNthFrame:
        return EveryN->text();
    case run::FrameChoiceMode::FrameList:
        return FrameList->text();
    case run::FrameChoiceMode::TimeList:
        return TimeList->text();
    case run::FrameChoiceMode::Scenes:
        return SceneThreshold->text();
    case run::FrameChoiceMode::PicturesPerSecond:
    case run::FrameChoiceMode::KeyFrames:
        break;
    }
    return {};
}

void TForm_frames::EveryNStep(bool up)
{
    std::int64_t step = 1;
    try {
        step = FrameStep(EveryN->text().toStdString());
    } catch (const std::invalid_argument&) {
        // Up gives 0 + 1 and down gives 2 - 1, both 1. A readable 10 goes to 11 or 9, and a 1
        // stays at 1 on the way down.
        step = up ? 0 : 2; // an unreadable text steps to 1
    }
    step = up ? step + 1 : std::max<std::int64_t>(1, step - 1);
    EveryN->setText(QString::number(step));
}

void TForm_frames::NamesButtonClick()
{
    if (FNames) {
        // Told before exec, which does not return until the names dialog is closed, as the mode
        // may have changed since it was last open.
        FNames->SetFramesByRate(Mode() == run::FrameChoiceMode::PicturesPerSecond);
        FNames->exec();
    }
}

void TForm_frames::SetFrameStampsReader(FrameStampsReader reader)
{
    FReadStamps = std::move(reader);
    // The kept stamps came from the former reader; without this the next recount would still use
    // them.
    FStamps.reset();
}

void TForm_frames::SetNamesDialog(TForm_names* names)
{
    FNames = names;
    NamesButton->setEnabled(names != nullptr);
}

std::optional<int> TForm_frames::PictureCount() const
{
    // A finished scan has the last word. Without one the answer is empty for shots and
    // near-duplicates, where any number would be a guess, and otherwise comes from the rate or the
    // chosen frames.
    if (FScanCount) {
        return *FScanCount;
    }
    // The shots, and what is left as near-duplicates, are known once found.
    const std::optional<run::FrameChoice> choice = Choice();
    if (choice && (choice->Mode == run::FrameChoiceMode::Scenes || choice->SkipSimilarBelow)) {
        return std::nullopt;
    }
    return Mode() == run::FrameChoiceMode::PicturesPerSecond ? FState.OutputPictureCount : FChosenCount;
}

QString TForm_frames::PicturesPerSecondText() const
{
    return IPS->text();
}

void TForm_frames::IPSChange()
{
    RecountOutputPictures();
    ContentChoiceChanged();
}

void TForm_frames::RecountOutputPictures()
{
    // The qualified name is needed, since the plain one would find this method itself. The count
    // in FState is kept up to date in each mode, though the label shows it in one only.
    velmora::RecountOutputPictures(FState, IPS->text().toStdString());
    // With the frames chosen otherwise the label counts those.
    if (Mode() == run::FrameChoiceMode::PicturesPerSecond) {
        Label1->setText(tr("Output Frames:") + QString::number(FState.OutputPictureCount));
    }
}

void TForm_frames::UpDown1Click(bool up)
{
    double value = ParsePicturesPerSecond(IPS->text().toStdString(), 0.0);
    if (up) {
        value += 0.1;
        // The upper limit holds on the way up only: at 25 frames per second 24.95 goes to 25,
        // while a typed 30 goes down to 29.9.
        if (value > static_cast<double>(FState.FramesPerSecond)) {
            value = static_cast<double>(FState.FramesPerSecond);
        }
    } else {
        value -= 0.1;
        // The rate never steps to zero; from 0.1 a step down stays at 0.1.
        if (value <= 0.0) {
            value = 0.1;
        }
    }
    IPS->setText(imaging::ShortNumberText(value, QLocale()));
}

void TForm_frames::Button1Click()
{
    // Set before accept(), which ends in done(), where this flag is read. The caption also comes
    // first, so it shows the count as it stood when OK was pressed.
    FSnapshot.Accepted = true;
    SetFramesButtonCaption();
    accept();
}

void TForm_frames::SetFramesButtonCaption()
{
    if (GlintButton7) {
        const std::optional<int> count = PictureCount();
        // The question mark stands for a count not known yet, as when OK is pressed in the scenes
        // mode before the scan has finished.
        GlintButton7->setMYText(count ? QString::number(*count) : QStringLiteral("?"));
    }
}

void TForm_frames::ApplyLoadedVideo()
{
    // Set first, because RecountChosenFrames and ContentChoiceChanged below count and scan only
    // when this is true.
    FVideoLoaded = true;
    FStamps.reset(); // another video: its own stamps
    velmora::RecountOutputPictures(FState, IPS->text().toStdString());
    Label2->setText(tr("Total frames: ") + QString::number(FState.FrameCount));
    if (Mode() == run::FrameChoiceMode::PicturesPerSecond) {
        Label1->setText(tr("Output frames: ") + QString::number(FState.OutputPictureCount));
    } else {
        RecountChosenFrames();
    }
    // Must come before the caption is set: it drops the scan count of the former video, which
    // PictureCount would otherwise return for the new one.
    ContentChoiceChanged();
    SetFramesButtonCaption();
}

void TForm_frames::RecountFromTimeWindow()
{
    // Both recounts can be called whatever the mode: this one leaves the label alone when frames
    // are chosen otherwise, and the next returns at once for pictures per second. The stamps are
    // kept, as the time window only decides which of them are chosen.
    RecountOutputPictures();
    RecountChosenFrames();
    ContentChoiceChanged();
    SetFramesButtonCaption();
}

} // namespace velmora::dialogs
