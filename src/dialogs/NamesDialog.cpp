// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/NamesDialog.h"

#include "dialogs/CardDialogFrame.h"
#include "run/PictureNames.h"
#include "settings/SetupFile.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace velmora::dialogs {

namespace {

// Judges and stores the template for a run's picture names together with the chosen index format,
// and gives both to callers as plain values. The constructor builds the controls first and then
// fills them from the settings file. After that, a changed template text or frame choice goes
// through ShowRefusal to Refusal, which alone judges a template, and the answer lands in
// RefusalLabel. OK asks Refusal once more, marks the snapshot as accepted, writes both settings
// and only then closes.
constexpr ui::DesignScale kLayout = kCardDialogLayout;

// The index formats in the order of the list and of the stored key.
constexpr run::FrameIndexFormat kIndexFormats[] = {run::FrameIndexFormat::None, run::FrameIndexFormat::Csv,
                                                   run::FrameIndexFormat::Json};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    return MakeCardDialogLabel(parent, name, caption, x, y);
}

} // namespace

TForm_names::TForm_names(QString settingsFolder, QWidget* mainWindow)
    : SettingsDialog(mainWindow, kLayout), FSettingsFolder(std::move(settingsFolder))
{
    setObjectName(QStringLiteral("Form_names"));
    BuildControls();
    const settings::SetupFile file(FSettingsFolder);
    NameTemplateEdit->setText(settings::ReadText(file, settings::kNameTemplate));
    // The stored number is a place in the list; when the file yields none, 0 selects the first
    // entry, None.
    IndexChoice->setCurrentIndex(settings::ReadIndex(file, settings::kFrameIndex).Index.value_or(0));
    // setText emits textChanged only for a text that differs from the edit's current one. An empty
    // stored template therefore brings no signal, and the label has to be filled here.
    ShowRefusal();
}

TForm_names::~TForm_names() = default;

void TForm_names::BuildControls()
{
    BuildCardDialogFrame(*this, tr("Picture names"));

    NamesLabel = MakeLabel(this, "NamesLabel", tr("Names:"), 18, 18);
    NameTemplateEdit = new QLineEdit(this);
    NameTemplateEdit->setObjectName(QStringLiteral("NameTemplate"));
    NameTemplateEdit->setGeometry(kLayout(QRect(82, 15, 172, 24)));
    NameTemplateEdit->setToolTip(tr("{base} the video's name, {n} the picture's number, {frame} the frame's number "
                                    "({frame:06} with 6 digits), {time} the frame's time"));
    IndexLabel = MakeLabel(this, "IndexLabel", tr("Index file:"), 18, 49);
    IndexChoice = new QComboBox(this);
    IndexChoice->setObjectName(QStringLiteral("IndexFormat"));
    // The order must stay that of kIndexFormats: IndexFormat and the settings file both go by the
    // place in this list, so an entry put in the middle would change what stored numbers mean.
    IndexChoice->addItems({tr("None"), tr("CSV"), tr("JSON")});
    IndexChoice->setGeometry(kLayout(QRect(82, 46, 90, 24)));
    IndexChoice->setCursor(Qt::PointingHandCursor);
    RefusalLabel = new QLabel(this);
    RefusalLabel->setObjectName(QStringLiteral("NamesRefusal"));
    ui::MakeRefusalText(*RefusalLabel);
    RefusalLabel->setGeometry(kLayout(QRect(18, 72, 236, 30)));

    // Labels stand level with the middle of their controls.
    for (auto [label, control] : {std::pair<QLabel*, QWidget*>{NamesLabel, NameTemplateEdit}, {IndexLabel, IndexChoice}}) {
        label->move(label->x(), control->y() + (control->height() - label->height()) / 2);
    }

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(kLayout(QRect(96, 110, 75, 25)));
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setDefault(true);

    connect(NameTemplateEdit, &QLineEdit::textChanged, this, [this] { ShowRefusal(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

std::string TForm_names::NameTemplate() const
{
    return NameTemplateEdit->text().toStdString();
}

run::FrameIndexFormat TForm_names::IndexFormat() const
{
    const int index = IndexChoice->currentIndex();
    // A combo box without a selection reports -1, which must not reach the array and counts as
    // None.
    return index >= 0 && index < static_cast<int>(std::size(kIndexFormats)) ? kIndexFormats[index]
                                                                             : run::FrameIndexFormat::None;
}

void TForm_names::SetFramesByRate(bool byRate)
{
    FFramesByRate = byRate;
    ShowRefusal();
}

// The reason comes by one of two ways: a text that cannot be parsed makes PictureNameTemplate
// throw, and the message is the reason; a parsed template is then judged against the frame choice.
// Other exceptions pass through to the caller.
QString TForm_names::Refusal(const std::string& nameTemplate, bool framesByRate)
{
    try {
        return QString::fromStdString(run::NameTemplateRefusal(run::PictureNameTemplate(nameTemplate), framesByRate));
    } catch (const std::invalid_argument& error) {
        return QString::fromStdString(error.what());
    }
}

void TForm_names::ShowRefusal()
{
    RefusalLabel->setText(Refusal(NameTemplate(), FFramesByRate));
}

void TForm_names::Button1Click()
{
    // A template that is no template at all is not kept; one that only the pictures per second
    // refuse is, since the frames may be chosen otherwise before the run (which refuses it then).
    if (!Refusal(NameTemplate(), false).isEmpty()) {
        // The label already tells the reason, since ShowRefusal ran when the text changed.
        QApplication::beep();
        NameTemplateEdit->setFocus();
        return;
    }
    FSnapshot.Accepted = true;
    const settings::SetupFile file(FSettingsFolder);
    // The index is written only after the template was stored, so a failure at the index leaves
    // the new template in the file.
    if (!settings::WriteText(file, settings::kNameTemplate, NameTemplateEdit->text()) ||
        !settings::WriteIndex(file, settings::kFrameIndex, IndexChoice->currentIndex())) {
        // As the format dialog does: the dialog stays open and the choice stays accepted, so the
        // close box keeps it for this session.
        RefusalLabel->setText(tr("Cannot write the settings file \"%1\".").arg(file.FilePath()));
        return;
    }
    accept();
}

} // namespace velmora::dialogs
