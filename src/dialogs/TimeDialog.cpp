// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/TimeDialog.h"

#include "frames/TimeWindow.h"
#include "ui/CoreTexts.h"
#include "ui/Theme.h"
#include "video/ClockText.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace velmora::dialogs {

namespace {

// The design's places grow by a quarter for the theme's type: the captions "Start point: " and
// "End point: " end where the hours begin.
constexpr ui::DesignScale kLayout(1.25);

// Used when the constructor gets no box of its own. The translation context is spelled out because
// a free function has no tr(); it matches the one the dialog's own tr() uses.
void DefaultInformationBox(QWidget* parent, const QString& text)
{
    QMessageBox::information(parent, QCoreApplication::translate("velmora::dialogs::TForm_time", "Information"), text);
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(ui::DialogFont(16));
    label->resize(label->sizeHint());
    return label;
}

// Puts a caption on the middle line of the edit it names, its left edge at the design's x.
void PlaceCaption(QLabel* label, int designX, const QWidget* edit)
{
    label->move(kLayout(designX), edit->y() + (edit->height() - label->height()) / 2);
}

} // namespace

// Judges a key by the text it would type, so keys without printable text, such as the arrows, Tab
// and Enter, go on to the edit. Returning true swallows the key before the edit sees it.
bool ClockDigitKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Backspace carries a control character as its text, which the printable test below would
        // let through, so it needs a check of its own.
        if (key->key() == Qt::Key_Backspace) {
            return true;
        }
        const QString typed = key->text();
        if (!typed.isEmpty() && typed.at(0).isPrint()) {
            for (const QChar c : typed) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                    return true;
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// `state` is kept by reference and must outlive the dialog. An empty `showInformation` is replaced
// here, so Button1Click calls FShowInformation without testing it; an empty `setWindow` stays
// empty and is tested there.
TForm_time::TForm_time(VideoState& state, WindowSetter setWindow, QWidget* mainWindow, InformationBox showInformation)
    : SettingsDialog(mainWindow, kLayout), FState(state), FSetWindow(std::move(setWindow)),
      FShowInformation(showInformation ? std::move(showInformation) : InformationBox(DefaultInformationBox))
{
    setObjectName(QStringLiteral("Form_time"));
    BuildControls();
}

TForm_time::~TForm_time() = default;

void TForm_time::BuildControls()
{
    setWindowTitle(tr("TimeSet"));
    setModal(true);
    setFont(ui::DialogFont(14));
    setFixedSize(kLayout(QSize(249, 141)));

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    ui::MakeCard(*bevel);
    bevel->setGeometry(kLayout(QRect(16, 16, 217, 73)));

    // Qt's default tab order follows creation, so the edits are made in reading order and ahead of
    // the buttons. They also come before their captions, because PlaceCaption reads the edit's
    // geometry.
    SH_EDIT = MakeClockEdit("SH_EDIT", 96, 31, false);
    SM_EDIT = MakeClockEdit("SM_EDIT", 140, 31, true);
    SS_EDIT = MakeClockEdit("SS_EDIT", 184, 31, true);
    EH_EDIT = MakeClockEdit("EH_EDIT", 96, 53, false);
    EM_EDIT = MakeClockEdit("EM_EDIT", 140, 53, true);
    ES_EDIT = MakeClockEdit("ES_EDIT", 184, 53, true);
    Label9 = MakeLabel(this, "Label9", tr("Start point: "));
    Label12 = MakeLabel(this, "Label12", tr("End point: "));
    PlaceCaption(Label9, 30, SH_EDIT);
    PlaceCaption(Label12, 33, EH_EDIT);

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(kLayout(QRect(32, 101, 75, 25)));
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setDefault(true);
    Button2 = new QPushButton(tr("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(kLayout(QRect(137, 101, 75, 25)));
    Button2->setCursor(Qt::PointingHandCursor);
    // OK and Cancel keep their places; the desktop decides which stands first.
    ui::PlaceInDesktopOrder({Button1, Button2});
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

QLineEdit* TForm_time::MakeClockEdit(const char* name, int x, int y, bool withColon)
{
    const QRect place = kLayout(QRect(x, y, 32, 19));
    // One gap serves minutes and seconds: 140 - (96 + 32) and 184 - (140 + 32) are both 12 design
    // units, 15 after scaling. Edits placed with another spacing would need their own.
    if (withColon) {
        // The colon fills the gap left of the edit, from the previous edit's right edge.
        const int gap = kLayout(140 - (96 + 32));
        auto* colon = new QLabel(QStringLiteral(":"), this);
        colon->setObjectName(QLatin1String(name) + QStringLiteral("Colon"));
        colon->setAlignment(Qt::AlignCenter);
        colon->setGeometry(place.left() - gap, place.top(), gap, place.height());
        colon->setForegroundRole(QPalette::PlaceholderText);
    }
    auto* edit = new QLineEdit(QStringLiteral("00"), this);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(place);
    edit->setMaxLength(2);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    edit->installEventFilter(&FKeyFilter);
    // Leaving an edit pads a short text; the dialog watches the focus changes of its edits.
    edit->installEventFilter(this);
    return edit;
}

bool TForm_time::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            SH_EDITExit(*edit);
        }
    }
    return SettingsDialog::eventFilter(watched, event);
}

// Serves all six edits despite its name. One zero goes in front of a text shorter than two
// characters: "5" becomes "05", and an emptied edit becomes "0".
void TForm_time::SH_EDITExit(QLineEdit& edit)
{
    if (edit.text().size() < 2) {
        edit.setText(QStringLiteral("0") + edit.text());
    }
}

void TForm_time::FillFromTimeWindow()
{
    const auto fill = [](std::int64_t timeUs, QLineEdit* hours, QLineEdit* minutes, QLineEdit* seconds) {
        // The slices rely on two-digit fields with one separator between them: "01:02:03" is cut
        // at 0, 3 and 6 into "01", "02" and "03".
        const QString clock = QString::fromStdString(ClockText(timeUs));
        hours->setText(clock.mid(0, 2));
        minutes->setText(clock.mid(3, 2));
        seconds->setText(clock.mid(6, 2));
    };
    fill(FState.StartPointUs, SH_EDIT, SM_EDIT, SS_EDIT);
    fill(FState.EndPointUs, EH_EDIT, EM_EDIT, ES_EDIT);
}

// Calls the setter only when both points together are acceptable. Pressing Enter gets here through
// the default button without the edit losing focus, so a text may arrive unpadded, "5" instead of
// "05".
void TForm_time::Button1Click()
{
    FSnapshot.Accepted = true;
    const auto clockOf = [](const QLineEdit* hours, const QLineEdit* minutes, const QLineEdit* seconds) {
        const QString text = hours->text() + QLatin1Char(':') + minutes->text() + QLatin1Char(':') + seconds->text();
        return frames::ParseClockText(text.toStdString());
    };
    const std::int64_t start = clockOf(SH_EDIT, SM_EDIT, SS_EDIT);
    const std::int64_t end = clockOf(EH_EDIT, EM_EDIT, ES_EDIT);
    if (!frames::AcceptableTimeWindow(start, end, FState.DurationUs)) {
        // The box shows the three lines one under another; the dialog stays open and OK stays
        // pressed, so closing it now keeps what was typed.
        FShowInformation(this, ui::CoreText(frames::TimeErrorLines()));
        return;
    }
    // The setter runs before accept(), so the window is already set when the dialog closes;
    // without a setter the dialog just closes.
    setCursor(Qt::WaitCursor);
    if (FSetWindow) {
        FSetWindow(start, end);
    }
    unsetCursor();
    accept();
}

void TForm_time::Button2Click()
{
    // The flag has to be cleared, not just left alone: a refused OK earlier in the same showing
    // has set it to true, and the edits would then keep what was typed.
    FSnapshot.Accepted = false;
    reject();
}

} // namespace velmora::dialogs
