// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/FramesDialog.h"

#include "controls/GlintButton.h"
#include "imaging/NumberText.h"
#include "video/VideoLoader.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmora::dialogs {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->adjustSize();
    label->move(x, y);
    return label;
}

// Labels whose text grows after a load keep room up to the bevel's right edge.
constexpr int kLabelWidth = 230;

} // namespace

TForm_frames::TForm_frames(TGlintButton* framesButton, VideoState& state, QWidget* mainWindow)
    : SettingsDialog(mainWindow), GlintButton7(framesButton), FState(state)
{
    setObjectName(QStringLiteral("Form_frames"));
    BuildControls();
}

TForm_frames::~TForm_frames() = default;

void TForm_frames::BuildControls()
{
    setWindowTitle(QStringLiteral("Frames"));
    setModal(true);
    setFont(ui::DialogFont(16));
    setFixedSize(272, 145);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevel->setGeometry(8, 8, 256, 96);

    Label2 = MakeLabel(this, "Label2", QStringLiteral("Total frames:"), 26, 16);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->resize(kLabelWidth, Label2->sizeHint().height());

    IPS = new QLineEdit(QStringLiteral("1"), this);
    IPS->setObjectName(QStringLiteral("IPS"));
    IPS->setGeometry(26, 43, 39, 24);
    IPS->installEventFilter(&FKeyFilter);
    UpDown1 = new ui::UpDownArrows(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setGeometry(64, 43, 17, 23);
    Label6 = MakeLabel(this, "Label6", QStringLiteral("Images Per Second."), 87, 47);
    Label1 = MakeLabel(this, "Label1", QStringLiteral("Output frames:"), 26, 73);
    Label1->resize(kLabelWidth, Label1->height());

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(96, 110, 75, 25);
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setDefault(true);

    connect(IPS, &QLineEdit::textChanged, this, [this] { IPSChange(); });
    connect(UpDown1, &ui::UpDownArrows::clicked, this, [this](bool up) { UpDown1Click(up); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

QString TForm_frames::PicturesPerSecondText() const
{
    return IPS->text();
}

void TForm_frames::IPSChange()
{
    RecountOutputPictures();
}

void TForm_frames::RecountOutputPictures()
{
    velmora::RecountOutputPictures(FState, IPS->text().toStdString());
    Label1->setText(QStringLiteral("Output Frames:") + QString::number(FState.OutputPictureCount));
}

void TForm_frames::UpDown1Click(bool up)
{
    double value = ParsePicturesPerSecond(IPS->text().toStdString(), 0.0);
    if (up) {
        value += 0.1;
        if (value > static_cast<double>(FState.FramesPerSecond)) {
            value = static_cast<double>(FState.FramesPerSecond);
        }
    } else {
        value -= 0.1;
        if (value <= 0.0) {
            value = 0.1;
        }
    }
    IPS->setText(imaging::ShortNumberText(value, QLocale()));
}

void TForm_frames::Button1Click()
{
    FSnapshot.Accepted = true;
    SetFramesButtonCaption();
    accept();
}

void TForm_frames::SetFramesButtonCaption()
{
    if (GlintButton7) {
        GlintButton7->setMYText(QString::number(FState.OutputPictureCount));
    }
}

void TForm_frames::ApplyLoadedVideo()
{
    velmora::RecountOutputPictures(FState, IPS->text().toStdString());
    Label2->setText(QStringLiteral("Total frames: ") + QString::number(FState.FrameCount));
    Label1->setText(QStringLiteral("Output frames: ") + QString::number(FState.OutputPictureCount));
    SetFramesButtonCaption();
}

void TForm_frames::RecountFromTimeWindow()
{
    RecountOutputPictures();
    SetFramesButtonCaption();
}

} // namespace velmora::dialogs
