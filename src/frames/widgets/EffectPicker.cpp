// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/widgets/EffectPicker.h"

#include "ui/Artwork.h"
#include "controls/GlintButton.h"
#include "imaging/Picture.h"
#include "ui/DialogKit.h"
#include "ui/PictureImage.h"
#include "ui/CoreTexts.h"
#include "ui/Theme.h"

#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariant>

#include <utility>

namespace velmora::frames {

namespace {

// Each button is 192 x 40 with a gap of 16 both ways: 228 - 20 - 192 across and 56 - 40 down. The
// sixth row starts at 20 + 5 * 56 = 300 and ends at 340, inside the card that BuildControls ends
// at 356, so a change here has to be matched there.
constexpr int kButtonWidth = 192;
constexpr int kButtonHeight = 40;
constexpr int kColumnX[] = {20, 228};
constexpr int kFirstRowY = 20;
constexpr int kRowStep = 56;

// Tags 0 .. 11 in order; there is no GlintButton4.
constexpr const char* kButtonNames[PictureEffectCount] = {
    "GlintButton1", "GlintButton2", "GlintButton3", "GlintButton5", "GlintButton6", "GlintButton7",
    "GlintButton8", "GlintButton9", "GlintButton10", "GlintButton11", "GlintButton12", "GlintButton13"};

// BuildControls writes the property and GlintButton1Click reads it back, so both go through this
// one name.
const char* const kTagProperty = "Tag";

// The name on the button's art; the selection itself is the effect's caption.
QString ArtName(PictureEffect effect)
{
    if (effect == PictureEffect::BlackWhite) {
        return ui::CoreText("Black&White");
    }
    return ui::CoreText(EffectCaption(effect));
}

// The sample runs through the same effect code as the preview, as a 32-bit frame.
QImage WithEffect(const QImage& scene, PictureEffect effect)
{
    // The effect works in place on this copy, so the caller's scene stays as it was for the next
    // effect.
    imaging::Picture picture = ui::PictureFromImage(scene);
    ApplyPictureEffect(effect, picture);
    return ui::ImageFromPicture(picture);
}

// A disabled face shows its sample faded toward the face colour.
QImage Faded(const QImage& sample)
{
    QImage faded = sample;
    QPainter painter(&faded);
    // An alpha of 170 out of 255 leaves a third of the sample: a red of 255 becomes 42 * 2/3 + 255
    // / 3 = 113.
    painter.fillRect(faded.rect(), QColor(0x2a, 0x2d, 0x33, 170));
    return faded;
}

} // namespace

// Relative to the top left corner of a face, with 4 rows free above and below in a height of 40.
// SampleScene takes its size from here but places its shapes at fixed coordinates, so another size
// needs the scene redrawn too.
QRect TForm_Effects::SampleArea()
{
    return QRect(6, 4, 60, 32);
}

QImage TForm_Effects::SampleScene()
{
    // A small landscape with every primary colour, bright and dark parts and sharp edges, so that
    // each effect shows what it does.
    const QSize size = SampleArea().size();
    // A new QImage holds undefined pixels; the sky fill below covers the whole picture before
    // anything else is drawn.
    QImage scene(size, QImage::Format_RGB32);
    QPainter painter(&scene);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sky's last colour is reached at 32 * 0.7 = 22.4, just under the meadow's upper edge at
    // 20, so the whole run of colours shows above the horizon.
    QLinearGradient sky(0, 0, 0, size.height() * 0.7);
    sky.setColorAt(0, QColor(0x1e, 0x4f, 0xc8));
    sky.setColorAt(0.6, QColor(0x6f, 0xb4, 0xf0));
    sky.setColorAt(1, QColor(0xff, 0xb0, 0x5a));
    painter.fillRect(scene.rect(), sky);
    QRadialGradient sun(QPointF(45, 9), 7);
    sun.setColorAt(0, QColor(0xff, 0xfb, 0xd0));
    sun.setColorAt(0.6, QColor(0xff, 0xd2, 0x2e));
    sun.setColorAt(1, QColor(0xff, 0x8c, 0x1a));
    // Holds for all the shapes that follow: they are filled without an outline, and each covers
    // what was drawn before it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawEllipse(QPointF(45, 9), 6, 6);
    QPainterPath mountains;
    mountains.moveTo(0, 21);
    mountains.lineTo(12, 10);
    mountains.lineTo(22, 18);
    mountains.lineTo(31, 12);
    mountains.lineTo(44, 22);
    mountains.lineTo(0, 22);
    mountains.closeSubpath();
    painter.setBrush(QColor(0x6a, 0x4c, 0x9c));
    painter.drawPath(mountains);
    QLinearGradient meadow(0, 20, 0, size.height());
    meadow.setColorAt(0, QColor(0x5c, 0xc8, 0x3c));
    meadow.setColorAt(1, QColor(0x1d, 0x6b, 0x22));
    painter.setBrush(meadow);
    // Drawn after the mountains, whose feet reach down to 22, so the horizon is a straight edge at
    // 20.
    painter.drawRect(QRectF(0, 20, size.width(), size.height() - 20));
    painter.setBrush(QColor(0x1c, 0x8c, 0xe6));
    painter.drawEllipse(QRectF(30, 25, 26, 6));
    // A house: white wall, red roof, dark door.
    painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
    painter.drawRect(QRectF(8, 20, 12, 9));
    QPainterPath roof;
    roof.moveTo(6, 21);
    roof.lineTo(14, 14);
    roof.lineTo(22, 21);
    roof.closeSubpath();
    painter.setBrush(QColor(0xd8, 0x22, 0x22));
    painter.drawPath(roof);
    painter.setBrush(QColor(0x3a, 0x22, 0x14));
    painter.drawRect(QRectF(12.5, 24, 3, 5));
    return scene;
}

QImage TForm_Effects::EffectButtonStrip(PictureEffect effect)
{
    using artwork::Face;
    // The effect runs once per strip; the faces share this sample or its faded copy, and only the
    // frame, the name and the ink are drawn anew.
    const QImage sample = WithEffect(SampleScene(), effect);
    const QImage fadedSample = Faded(sample);
    const QString name = ArtName(effect);
    const QFont font = artwork::UiFont(15, true);
    return artwork::FaceStrip(
        {kButtonWidth, kButtonHeight}, QColor::fromRgb(artwork::kCardFill), artwork::FaceShape::Rounded,
        [&](QPainter& painter, const QRectF& area, Face face, const QColor& ink) {
            // The faces lie side by side in one strip, so every position is taken from the corner
            // of the face being drawn.
            const QPoint origin = area.topLeft().toPoint();
            const QRect sampleArea = SampleArea().translated(origin);
            painter.setPen(QPen(QColor(0x14, 0x16, 0x1a), 1));
            painter.setBrush(Qt::NoBrush);
            // Half a pixel outwards centres the line on the ring of pixels around the sample: for
            // columns 6 to 65 the frame falls on 5 and 66 and covers none of the picture.
            painter.drawRect(QRectF(sampleArea).adjusted(-0.5, -0.5, 0.5, 0.5));
            painter.drawImage(sampleArea.topLeft(), face == Face::Disabled ? fadedSample : sample);
            painter.setFont(font);
            painter.setPen(ink);
            // QRect::right() is the last column inside, 65, so the name starts at 75; its width of
            // 192 - 60 - 20 = 112 ends it 5 pixels before the edge of the face.
            const QRect textArea(sampleArea.right() + 10, origin.y(), kButtonWidth - sampleArea.width() - 20,
                                 kButtonHeight);
            painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, name);
        });
}

TForm_Effects::TForm_Effects(std::function<void(PictureEffect)> effectChosen, QWidget* mainWindow)
    : QDialog(mainWindow), FEffectChosen(std::move(effectChosen)), FMainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Form_Effects"));
    BuildControls();
}

TForm_Effects::~TForm_Effects() = default;

void TForm_Effects::BuildControls()
{
    setWindowTitle(tr("Effects"));
    setModal(true);
    setFont(ui::DialogFont(13));
    setFixedSize(443, 366);

    ui::UseDialogTitleBar(*this);
    // The buttons stand on a card; their faces' corners take its colour.
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    ui::MakeCard(*bevel);
    bevel->setGeometry(8, 8, 427, 348);

    // The tag is at once the effect's value, the index in FButtons and the place in the grid: tag
    // 7 goes to column 1, row 3, at x 228 and y 20 + 3 * 56 = 188. Reordering the effects
    // therefore means reordering kButtonNames as well.
    for (int tag = 0; tag < PictureEffectCount; ++tag) {
        // The dialog owns the button as its parent; FButtons only points to it.
        auto* button = new TGlintButton(this);
        button->setObjectName(QLatin1String(kButtonNames[tag]));
        button->setProperty(kTagProperty, tag);
        button->setPicture(EffectButtonStrip(static_cast<PictureEffect>(tag)));
        button->move(kColumnX[tag % 2], kFirstRowY + (tag / 2) * kRowStep);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(ui::CoreText(EffectCaption(static_cast<PictureEffect>(tag))));
        connect(button, &TGlintButton::clicked, this, &TForm_Effects::GlintButton1Click);
        FButtons[static_cast<std::size_t>(tag)] = button;
        if (tag > 0) {
            // Tab reads the grid row by row, as the tags go.
            setTabOrder(FButtons[static_cast<std::size_t>(tag - 1)], button);
        }
    }
}

// Only remembered here: FormShow moves the focus at the next show. A click does not update it
// either, so the owner sets it before reopening the picker.
void TForm_Effects::SetCurrentEffect(PictureEffect effect)
{
    FCurrent = effect;
}

void TForm_Effects::keyPressEvent(QKeyEvent* event)
{
    // The arrows move through the grid of two columns; Enter and Space press the focused effect,
    // Esc closes the picker without a change.
    const int focused = FocusedTag();
    // Tags run row by row, so a column is 1 away and a row 2. Left from tag 2 thus goes to tag 1,
    // the end of the row above.
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Up:
        step = -2;
        break;
    case Qt::Key_Down:
        step = 2;
        break;
    default:
        break;
    }
    if (step != 0 && focused >= 0) {
        const int next = focused + step;
        // There is no wrapping: Down from tag 10 would give 12, so the focus stays.
        if (next >= 0 && next < PictureEffectCount) {
            FButtons[static_cast<std::size_t>(next)]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        }
        // Taken even when the focus could not move, so an arrow at the edge of the grid goes no
        // further.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Gives -1 when none of the effect buttons has the focus; keyPressEvent then leaves the arrows to
// QDialog.
int TForm_Effects::FocusedTag() const
{
    // The picker's own focus, also while the desktop has not yet made it the active window.
    const QWidget* focused = focusWidget();
    for (int tag = 0; tag < PictureEffectCount; ++tag) {
        if (FButtons[static_cast<std::size_t>(tag)] == focused) {
            return tag;
        }
    }
    return -1;
}

TGlintButton* TForm_Effects::ButtonWithTag(int tag) const
{
    if (tag < 0 || tag >= PictureEffectCount) {
        return nullptr;
    }
    return FButtons[static_cast<std::size_t>(tag)];
}

void TForm_Effects::showEvent(QShowEvent* event)
{
    // FormShow follows on every show, so a reopened picker is centred and focused afresh.
    QDialog::showEvent(event);
    FormShow();
}

void TForm_Effects::FormShow()
{
    ui::CentreOnWindow(*this, FMainWindow);
    // The effect in use has the focus: Enter keeps it.
    ButtonWithTag(static_cast<int>(FCurrent))->setFocus(Qt::ActiveWindowFocusReason);
}

void TForm_Effects::GlintButton1Click()
{
    const QObject* clicked = sender();
    if (clicked == nullptr) {
        return;
    }
    bool isTag = false;
    // A missing property also converts to 0, which is a valid tag; isTag tells the two apart.
    const int tag = clicked->property(kTagProperty).toInt(&isTag);
    if (!isTag || tag < 0 || tag >= PictureEffectCount) {
        return;
    }
    // Calling an empty std::function would throw; without a receiver the click just closes the
    // picker.
    if (FEffectChosen) {
        FEffectChosen(static_cast<PictureEffect>(tag));
    }
    // Comes after the callback, so the effect has been handed over by the time the dialog reports
    // that it was accepted.
    accept();
}

} // namespace velmora::frames
