// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/FramesDialog.h"

#include "controls/GlintButton.h"
#include "imaging/NumberText.h"
#include "ui/Theme.h"
#include "video/VideoLoader.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace velmora::dialogs {

namespace {

// The design's places grow by a sixth for the theme's type, which needs that much more room.
constexpr ui::DesignScale kLayout(1.15);

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->resize(label->sizeHint());
    label->move(kLayout(QPoint(x, y)));
    return label;
}

// Labels whose text grows after a load keep room up to the bevel's right edge.
constexpr int kLabelWidth = 230;

} // namespace

TForm_frames::TForm_frames(TGlintButton* framesButton, VideoState& state, QWidget* mainWindow)
    : SettingsDialog(mainWindow, kLayout), GlintButton7(framesButton), FState(state)
{
    setObjectName(QStringLiteral("Form_frames"));
    BuildControls();
}

TForm_frames::~TForm_frames() = default;

void TForm_frames::BuildControls()
{
    setWindowTitle(tr("Frames"));
    setModal(true);
    setFont(ui::DialogFont(16));
    setFixedSize(kLayout(QSize(272, 145)));

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    ui::MakeCard(*bevel);
    bevel->setGeometry(kLayout(QRect(8, 8, 256, 96)));

    Label2 = MakeLabel(this, "Label2", tr("Total frames:"), 26, 16);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label2->resize(kLayout(kLabelWidth), Label2->sizeHint().height());

    IPS = new QLineEdit(QStringLiteral("1"), this);
    IPS->setObjectName(QStringLiteral("IPS"));
    IPS->setGeometry(kLayout(QRect(26, 43, 39, 24)));
    IPS->installEventFilter(&FKeyFilter);
    UpDown1 = new ui::UpDownArrows(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    // The arrow pair stands right beside the edit, as high as it.
    UpDown1->setGeometry(IPS->geometry().right() + 2, IPS->y(), kLayout(17), IPS->height());
    Label6 = MakeLabel(this, "Label6", tr("Images Per Second."), 87, 47);
    Label6->move(std::max(Label6->x(), UpDown1->geometry().right() + 7),
                 IPS->y() + (IPS->height() - Label6->height()) / 2);
    Label1 = MakeLabel(this, "Label1", tr("Output frames:"), 26, 73);
    Label1->resize(kLayout(kLabelWidth), Label1->height());

    Button1 = new QPushButton(tr("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(kLayout(QRect(96, 110, 75, 25)));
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
    Label1->setText(tr("Output Frames:") + QString::number(FState.OutputPictureCount));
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
    Label2->setText(tr("Total frames: ") + QString::number(FState.FrameCount));
    Label1->setText(tr("Output frames: ") + QString::number(FState.OutputPictureCount));
    SetFramesButtonCaption();
}

void TForm_frames::RecountFromTimeWindow()
{
    RecountOutputPictures();
    SetFramesButtonCaption();
}

} // namespace velmora::dialogs
