// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ConfirmDialog.h"

#include "controls/GlintButton.h"
#include "ui/Artwork.h"
#include "ui/CoreTexts.h"
#include "ui/DialogKit.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

#include <algorithm>

namespace {

// The box is as large as its question and its answers: the question on a card at the top, the
// buttons in a row below it, centred, with the gaps of the first design.
constexpr int kMargin = 12;
constexpr int kTextLeft = 48;
constexpr int kTextTop = 34;
constexpr int kTextBelow = 18; // room on the card below the question
constexpr int kTextRight = 24;
constexpr int kButtonWidth = 95;
constexpr int kButtonHeight = 33;
constexpr int kButtonGap = 10;
constexpr int kRowMargin = 17;
constexpr int kNarrowest = 360;
// What the run and the capture ask after the name of a file that is there already.
const char* const kOverwriteTail = "\nalready exist,overwrite currently file?";

TGlintButton* MakeButton(QWidget* parent, const char* name, const QString& face)
{
    auto* button = new TGlintButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setPicture(velmora::artwork::DialogButtonStrip(face));
    button->setMYTextSize(0);
    button->setCursor(Qt::PointingHandCursor);
    // Its words are on its face only.
    button->setAccessibleName(face);
    return button;
}

} // namespace

Tsure_Form::Tsure_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("sure_Form"));
    setWindowTitle(tr("Tips"));
    setModal(true);
    velmora::ui::UseDialogTitleBar(*this);

    background_ = new QLabel(this);
    background_->setObjectName(QStringLiteral("Image1"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    // The question in the theme's type and ink, on the background's card.
    Label1->setFont(velmora::ui::DialogFont(14));
    Label1->move(kTextLeft, kTextTop);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(velmora::artwork::kInkLight));
    Label1->setPalette(palette);

    ok_button = MakeButton(this, "ok_button", tr("Replace"));
    yesall_button = MakeButton(this, "yesall_button", tr("Replace all"));
    no_button = MakeButton(this, "no_button", tr("Skip"));
    cancel_button = MakeButton(this, "cancel_button", tr("Cancel"));
    connect(ok_button, &TGlintButton::clicked, this, &Tsure_Form::ok_buttonClick);
    connect(yesall_button, &TGlintButton::clicked, this, &Tsure_Form::yesall_buttonClick);
    connect(no_button, &TGlintButton::clicked, this, &Tsure_Form::no_buttonClick);
    connect(cancel_button, &TGlintButton::clicked, this, &Tsure_Form::cancel_buttonClick);

    ClearAnswer();
    SureMode = kReplaceOrCancel;
    FitToQuestion();
}

void Tsure_Form::AskModally(const QWidget* mainWindow, int mode, const QString& message, const QString& hint)
{
    SureMode = mode;
    SureMessage = velmora::ui::WithTranslatedTail(message, kOverwriteTail, "CoreTexts");
    Label1->setToolTip(hint); // an empty hint shows none
    FitToQuestion();
    velmora::ui::CentreOnWindow(*this, mainWindow);
    exec();
    Label1->setToolTip(QString());
}

void Tsure_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void Tsure_Form::ClearAnswer()
{
    SureAnswer = false;
    SureYesToAll = false;
    SureCancel = false;
}

std::vector<QWidget*> Tsure_Form::ShownButtons() const
{
    // Affirmative first, as the layouts name them.
    if (SureMode == kReplaceAllSkipOrCancel) {
        return {ok_button, yesall_button, no_button, cancel_button};
    }
    if (SureMode == kReplaceOrCancel) {
        return {ok_button, cancel_button};
    }
    return {};
}

TGlintButton* Tsure_Form::DefaultButton() const
{
    // The answer that replaces nothing: the run skips the picture, the capture writes nothing.
    return SureMode == kReplaceAllSkipOrCancel ? no_button : cancel_button;
}

void Tsure_Form::FitToQuestion()
{
    Label1->setText(SureMessage);
    Label1->adjustSize();
    const std::vector<QWidget*> buttons = ShownButtons();
    const int count = static_cast<int>(buttons.size());
    const int rowWidth = count * kButtonWidth + std::max(0, count - 1) * kButtonGap;
    const int width = std::max({kNarrowest, kTextLeft + Label1->width() + kTextRight, rowWidth + 2 * kRowMargin});
    const int cardHeight = kTextTop + Label1->height() + kTextBelow - kMargin;
    const int buttonTop = kMargin + cardHeight + kMargin;
    const int height = buttonTop + kButtonHeight + kMargin;
    setFixedSize(width, height);
    background_->setGeometry(0, 0, width, height);
    background_->setPixmap(QPixmap::fromImage(
        velmora::artwork::QuestionBackground(QSize(width, height), cardHeight, QPoint(kTextLeft, kTextTop))));

    int left = (width - rowWidth) / 2;
    for (QWidget* button : buttons) {
        button->move(left, buttonTop);
        left += kButtonWidth + kButtonGap;
    }
    velmora::ui::PlaceInDesktopOrder(buttons);
}

void Tsure_Form::FormActivate()
{
    ClearAnswer();
    for (TGlintButton* button : {ok_button, yesall_button, no_button, cancel_button}) {
        button->hide();
    }
    FitToQuestion();
    for (QWidget* button : ShownButtons()) {
        button->show();
    }
    if (SureMode == kReplaceAllSkipOrCancel || SureMode == kReplaceOrCancel) {
        DefaultButton()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void Tsure_Form::keyPressEvent(QKeyEvent* event)
{
    // The arrows walk the row of answers; Enter and Space press the focused one. Esc is the
    // desktop's "do not": Cancel, which writes over nothing (the close box keeps its own meaning).
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel_button->click();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) &&
        velmora::ui::MoveFocusAlongRow(ShownButtons(), event->key() == Qt::Key_Right)) {
        event->accept();
        return;
    }
    // Enter while no answer has the focus (the desktop has not handed it over yet) presses the
    // default one.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        const std::vector<QWidget*> shown = ShownButtons();
        if (!shown.empty() && std::none_of(shown.begin(), shown.end(), [](const QWidget* b) { return velmora::ui::HoldsFocus(*b); })) {
            DefaultButton()->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void Tsure_Form::ok_buttonClick()
{
    SureAnswer = true;
    close();
}

void Tsure_Form::yesall_buttonClick()
{
    SureAnswer = true;
    SureYesToAll = true;
    close();
}

void Tsure_Form::no_buttonClick()
{
    SureAnswer = false;
    close();
}

void Tsure_Form::cancel_buttonClick()
{
    SureAnswer = false;
    SureCancel = true;
    close();
}
