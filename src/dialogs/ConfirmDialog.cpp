// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ConfirmDialog.h"

#include "controls/GlintButton.h"
#include "ui/Artwork.h"
#include "ui/CoreTexts.h"
#include "ui/DialogKit.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QPalette>

namespace {

constexpr int kClientWidth = 443;
constexpr int kClientHeight = 266;
constexpr int kButtonTop = 208;
// What the run and the capture ask after the name of a file that is there already.
const char* const kOverwriteTail = "\nalready exist,overwrite currently file?";

TGlintButton* MakeButton(QWidget* parent, const char* name, const QString& face)
{
    auto* button = new TGlintButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setPicture(velmora::artwork::DialogButtonStrip(face));
    button->setMYTextSize(0);
    button->setCursor(Qt::PointingHandCursor);
    button->move(0, kButtonTop);
    return button;
}

} // namespace

Tsure_Form::Tsure_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("sure_Form"));
    setWindowTitle(tr("Tips"));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);
    velmora::ui::UseDialogTitleBar(*this);

    auto* background = new QLabel(this);
    background->setObjectName(QStringLiteral("Image1"));
    background->setPixmap(QPixmap::fromImage(velmora::artwork::QuestionBackground()));
    background->setGeometry(0, 0, kClientWidth, kClientHeight);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    // The question in the theme's type and ink, on the background's card.
    Label1->setFont(velmora::ui::DialogFont(14));
    Label1->move(48, 54);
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
}

void Tsure_Form::AskModally(const QWidget* mainWindow, int mode, const QString& message, const QString& hint)
{
    SureMode = mode;
    SureMessage = velmora::ui::WithTranslatedTail(message, kOverwriteTail, "CoreTexts");
    Label1->setToolTip(hint); // an empty hint shows none
    adjustSize();
    setFixedSize(kClientWidth, kClientHeight);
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

void Tsure_Form::FormActivate()
{
    ClearAnswer();
    for (TGlintButton* button : {ok_button, yesall_button, no_button, cancel_button}) {
        button->hide();
    }
    if (SureMode == kReplaceAllSkipOrCancel) {
        ok_button->move(17, kButtonTop);
        yesall_button->move(122, kButtonTop);
        no_button->move(227, kButtonTop);
        cancel_button->move(332, kButtonTop);
        for (TGlintButton* button : {ok_button, yesall_button, no_button, cancel_button}) {
            button->show();
        }
    } else if (SureMode == kReplaceOrCancel) {
        ok_button->move(122, kButtonTop);
        cancel_button->move(227, kButtonTop);
        ok_button->show();
        cancel_button->show();
    }
    Label1->setText(SureMessage);
    Label1->adjustSize();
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
