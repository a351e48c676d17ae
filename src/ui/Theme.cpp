// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Theme.h"

#include "ui/Artwork.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

namespace velmora::ui {

namespace {

using artwork::Face;
using artwork::FaceShape;
using artwork::FaceTone;

// Marks a frame that the style draws as a card.
const char* const kCardProperty = "velmoraCard";

// Corner radii in pixels: the first is for edits, combo boxes and the scroll bars' troughs, the
// second for cards, the third for group boxes. Smaller marks such as check boxes, thumbs and focus
// rings pass their own 3.
constexpr int kFieldRadius = 4;
constexpr int kCardRadius = 8;
constexpr int kPanelRadius = 6;
// The group box caption's place inside the group's rim.
constexpr int kCaptionLeft = 9;
constexpr int kCaptionTop = 4;
// Free rows between the caption and the contents; subControlRect adds them even when the group has
// no caption.
constexpr int kCaptionGap = 3;

// fromRgb ignores the top byte, so a value written without an alpha part still gives an opaque
// colour.
QColor Rgb(unsigned value)
{
    return QColor::fromRgb(value);
}

QColor Accent()
{
    return Rgb(artwork::kAccent);
}

// A fill a little lighter (positive) or darker than a colour.
QColor Shade(const QColor& colour, int percent)
{
    // Qt takes both factors as percentages above 100: 8 becomes lighter(108), and -15 becomes
    // darker(115).
    return percent >= 0 ? colour.lighter(100 + percent) : colour.darker(100 - percent);
}

bool Enabled(const QStyleOption& option)
{
    return option.state.testFlag(QStyle::State_Enabled);
}

// The order of the tests decides which state wins: disabled before everything, then pressed before
// hover, because a button held down usually has the pointer over it as well. A checked button
// carries State_On and so keeps the pressed face.
Face FaceOf(const QStyleOption& option)
{
    if (!Enabled(option)) {
        return Face::Disabled;
    }
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        return Face::Pressed;
    }
    if (option.state.testFlag(QStyle::State_MouseOver)) {
        return Face::Hover;
    }
    return Face::Normal;
}

// Fill of an edit, a list or an indicator, and its rim in each state.
QColor FieldFill(const QStyleOption& option)
{
    if (!Enabled(option)) {
        // ThemePalette uses the same grey for the disabled Base colour; change both together, or
        // disabled edits drawn here will differ from the views Qt fills from the palette.
        return QColor(0x29, 0x2c, 0x32);
    }
    return option.state.testFlag(QStyle::State_MouseOver) ? Shade(Rgb(artwork::kFieldFill), 8)
                                                         : Rgb(artwork::kFieldFill);
}

// Focus outranks hover, so the accent rim stays while the pointer passes over, and a disabled
// field never shows either.
QColor FieldRim(const QStyleOption& option, bool focused)
{
    if (!Enabled(option)) {
        return Rgb(artwork::kCardBorder);
    }
    if (focused) {
        return Accent();
    }
    return option.state.testFlag(QStyle::State_MouseOver) ? QColor(0x66, 0x6e, 0x7a) : Rgb(artwork::kFieldBorder);
}

QColor InkOf(const QStyleOption& option)
{
    return Enabled(option) ? Rgb(artwork::kInkLight) : Rgb(artwork::kInkDisabled);
}

// Used both to measure the caption in subControlRect and to draw it in PaintGroupBox. The two must
// keep the same font, or the bold text would no longer fit the rectangle computed for it. Without
// a widget the application's font stands in.
QFont CaptionFont(const QWidget* widget)
{
    QFont font = widget != nullptr ? widget->font() : QApplication::font();
    font.setBold(true);
    return font;
}

// An invalid rim colour means no outline at all, which the thumb and the slider's filled part rely
// on. The painter's pen, brush and hints are put back before returning.
void PaintRoundedField(QPainter& painter, const QRectF& area, const QColor& fill, const QColor& rim, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(rim.isValid() ? QPen(rim, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // Half a pixel inwards puts the one-pixel line on pixel centres: an area from 0 to 20 is
    // outlined from 0.5 to 19.5, so the line fills the first and the last pixel exactly and stays
    // inside the area.
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void PaintCheckBox(QPainter& painter, const QStyleOption& option)
{
    // The box is a square of the shorter side, centred in the option's rectangle, so a rectangle
    // that is not square does not stretch it.
    const int side = std::min(option.rect.width(), option.rect.height());
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(option.rect).center());
    // A partly checked box counts as marked: it gets the accent fill too, and differs from a
    // checked one only in the dash drawn below.
    const bool marked = option.state & (QStyle::State_On | QStyle::State_NoChange);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    QColor fill = FieldFill(option);
    QColor rim = FieldRim(option, focused);
    // A marked box replaces the field's fill and rim, the focus rim included, so this must come
    // after both were chosen.
    if (marked) {
        fill = Enabled(option) ? Accent() : Rgb(artwork::kInkDisabled);
        rim = Enabled(option) ? (option.state.testFlag(QStyle::State_MouseOver) ? QColor(0x9a, 0xdf, 0xfa)
                                                                              : Accent().lighter(115))
                              : Rgb(artwork::kInkDisabled);
    }
    // Applied last, so that a press darkens the empty and the marked fill alike.
    if (option.state.testFlag(QStyle::State_Sunken)) {
        fill = Shade(fill, -15);
    }
    PaintRoundedField(painter, box, fill, rim, 3);
    if (!marked) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the box but never gets thinner than 1.6: a side of 15 gives about 2.1,
    // and the lower limit takes over below a side of 11.2. The mark has the window's dark colour,
    // to stand out from the accent.
    painter.setPen(QPen(Rgb(artwork::kWindowFill), std::max(1.6, side / 7.0), Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (option.state.testFlag(QStyle::State_NoChange)) {
        painter.drawLine(QPointF(box.left() + side * 0.28, box.center().y()),
                         QPointF(box.right() - side * 0.28, box.center().y()));
    } else {
        QPainterPath tick;
        // The points are fractions of the side, so the tick scales with the box. With a side of 15
        // it runs from (3.75, 7.95) down to (6.45, 10.65) and up to (11.4, 4.65), measured from
        // the box's corner.
        tick.moveTo(box.left() + side * 0.25, box.top() + side * 0.53);
        tick.lineTo(box.left() + side * 0.43, box.top() + side * 0.71);
        tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.31);
        painter.drawPath(tick);
    }
    painter.restore();
}

void PaintRadioButton(QPainter& painter, const QStyleOption& option)
{
    const int side = std::min(option.rect.width(), option.rect.height());
    QRectF circle(0, 0, side, side);
    circle.moveCenter(QRectF(option.rect).center());
    const bool on = option.state.testFlag(QStyle::State_On);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Unlike the check box, a button that is on has neither a hover nor a pressed variant; those
    // states change only the empty circle.
    if (on) {
        painter.setPen(QPen(Enabled(option) ? Accent().lighter(115) : Rgb(artwork::kInkDisabled), 1));
        painter.setBrush(Enabled(option) ? Accent() : Rgb(artwork::kInkDisabled));
    } else {
        painter.setPen(QPen(FieldRim(option, focused), 1));
        painter.setBrush(option.state.testFlag(QStyle::State_Sunken) ? Shade(FieldFill(option), -15)
                                                                     : FieldFill(option));
    }
    painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Rgb(artwork::kWindowFill));
        // A radius, not a width: a side of 15 gives 2.7, a dot about 5.4 pixels across.
        const double dot = side * 0.18;
        painter.drawEllipse(circle.center(), dot, dot);
    }
    painter.restore();
}

void PaintScrollBar(const QStyle& style, QPainter& painter, const QStyleOptionSlider& bar, const QWidget* widget)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    // Both flags are needed: focus gained by a click alone leaves the rim as it is, and the accent
    // appears once the keyboard has been used to move the focus.
    const bool focused = bar.state.testFlag(QStyle::State_HasFocus) && bar.state.testFlag(QStyle::State_KeyboardFocusChange);
    // The parts are asked of the style rather than computed here. QScrollBar asks the same style
    // where a click landed, so what is painted and what reacts stay in the same place.
    const QRect groove = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarGroove, widget);
    const QRect slider = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, widget);
    const QRect subLine = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSubLine, widget);
    const QRect addLine = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddLine, widget);
    // Sunken holds for the bar as a whole. The thumb and the arrows combine it with
    // activeSubControls, so that only the part in use looks pressed and the others stay normal.
    const bool pressed = bar.state.testFlag(QStyle::State_Sunken);

    // The trough, with the focus shown on its rim.
    PaintRoundedField(painter, QRectF(groove), Enabled(bar) ? QColor(0x2a, 0x2e, 0x34) : QColor(0x25, 0x28, 0x2d),
                      focused ? Accent() : Rgb(artwork::kFieldBorder), kFieldRadius);

    // The thumb, a bar of the accent colour inside the trough.
    if (!slider.isEmpty()) {
        QColor thumb = Accent();
        if (!Enabled(bar)) {
            thumb = Rgb(artwork::kInkDisabled);
        } else if (bar.activeSubControls.testFlag(QStyle::SC_ScrollBarSlider)) {
            thumb = pressed ? Accent().darker(125) : Accent().lighter(115);
        }
        // The thumb is inset by one pixel along the bar and by three across it, so a slider
        // rectangle 16 pixels thick shows a thumb 10 thick with the trough visible on both sides.
        const QRectF inner = QRectF(slider).adjusted(horizontal ? 1 : 3, horizontal ? 3 : 1,
                                                     horizontal ? -1 : -3, horizontal ? -3 : -1);
        PaintRoundedField(painter, inner, thumb, QColor(), 3);
    }

    // The arrows at the ends: small faces of the buttons' artwork.
    const auto paintArrow = [&](const QRect& area, QStyle::SubControl which, Qt::ArrowType direction) {
        // A part without an area is left out, since the inset below would turn it into a rectangle
        // of negative size.
        if (area.isEmpty()) {
            return;
        }
        Face face = Face::Normal;
        if (!Enabled(bar)) {
            face = Face::Disabled;
        } else if (bar.activeSubControls.testFlag(which)) {
            face = pressed ? Face::Pressed : Face::Hover;
        }
        const QRectF body = QRectF(area).adjusted(1, 1, -1, -1);
        artwork::PaintFace(painter, body, face, FaceShape::Rounded);
        // The glyph drops by one pixel with the pressed face, as a push button's label does in
        // drawControl.
        artwork::PaintArrowGlyph(painter, face == Face::Pressed ? body.translated(0, 1) : body, direction,
                                 artwork::InkOf(face));
    };
    paintArrow(subLine, QStyle::SC_ScrollBarSubLine, horizontal ? Qt::LeftArrow : Qt::UpArrow);
    paintArrow(addLine, QStyle::SC_ScrollBarAddLine, horizontal ? Qt::RightArrow : Qt::DownArrow);
}

// Draws groove, filled part, halo and knob in this order, each over the one before. It centres the
// groove in the whole rectangle and leaves no room for tick marks, which is why drawComplexControl
// sends it only sliders without ticks.
void PaintSlider(const QStyle& style, QPainter& painter, const QStyleOptionSlider& slider, const QWidget* widget)
{
    const bool horizontal = slider.orientation == Qt::Horizontal;
    const QRect handle = style.subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle, widget);
    const QRect area = slider.rect;
    const bool enabled = Enabled(slider);
    const bool focused =
        slider.state.testFlag(QStyle::State_HasFocus) && slider.state.testFlag(QStyle::State_KeyboardFocusChange);
    // A slim groove across the whole length, filled with the accent up to the knob.
    constexpr double kGroove = 4;
    const QPointF centre = QRectF(handle).center();
    // The integer centre plus 0.5 is the middle of the centre row: in an area 17 pixels high that
    // is 8.5, and the four-pixel groove runs from 6.5 to 10.5. One pixel stays free at each end.
    QRectF groove = horizontal ? QRectF(area.left() + 1, area.center().y() + 0.5 - kGroove / 2, area.width() - 2, kGroove)
                               : QRectF(area.center().x() + 0.5 - kGroove / 2, area.top() + 1, kGroove, area.height() - 2);
    PaintRoundedField(painter, groove, enabled ? QColor(0x2a, 0x2e, 0x34) : QColor(0x25, 0x28, 0x2d),
                      Rgb(artwork::kFieldBorder), kGroove / 2);
    QRectF filled = groove;
    // The fill ends at the knob's centre, so that the knob, drawn later, hides the joint. A
    // horizontal groove keeps its left end and a vertical one its bottom end, so the vertical fill
    // rises to the knob.
    if (horizontal) {
        filled.setRight(centre.x());
    } else {
        filled.setTop(centre.y());
    }
    PaintRoundedField(painter, filled, enabled ? Accent() : Rgb(artwork::kInkDisabled), QColor(), kGroove / 2);

    // The knob: a light disc with the accent's rim; a halo of the accent while the keys move it.
    const double radius = std::min(handle.width(), handle.height()) / 2.0 - 1.5;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (focused) {
        QColor halo = Accent();
        halo.setAlpha(110);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(centre, radius + 1.5, radius + 1.5);
    }
    const bool active = slider.activeSubControls.testFlag(QStyle::SC_SliderHandle);
    QColor knob = enabled ? Rgb(artwork::kInkLight) : Rgb(artwork::kInkDisabled);
    if (enabled && active) {
        // White marks the pointer on the knob; dragging darkens it instead.
        knob = slider.state.testFlag(QStyle::State_Sunken) ? knob.darker(115) : Qt::white;
    }
    painter.setPen(QPen(enabled ? Accent() : Rgb(artwork::kCardBorder), 1.5));
    painter.setBrush(knob);
    painter.drawEllipse(centre, radius - 1, radius - 1);
    painter.restore();
}

// Paints the frame, the divider and the arrow only. QComboBox draws the current text in a separate
// step, as the CE_ComboBoxLabel control, so nothing here may be moved to cover it afterwards.
void PaintComboBox(const QStyle& style, QPainter& painter, const QStyleOptionComboBox& combo, const QWidget* widget)
{
    const bool open = combo.state.testFlag(QStyle::State_On);
    // State_On is set while the list is open. Counting it as focus keeps the accent rim for as
    // long as the list is shown, and the arrow points up meanwhile.
    const bool focused = combo.state.testFlag(QStyle::State_HasFocus) || open;
    PaintRoundedField(painter, QRectF(combo.rect), FieldFill(combo), FieldRim(combo, focused), kFieldRadius);
    const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, widget);
    painter.save();
    painter.setPen(QPen(Enabled(combo) ? Rgb(artwork::kFieldBorder) : Rgb(artwork::kCardBorder), 1));
    // QRect::bottom() is the last row, one less than top plus height, hence the unequal offsets: a
    // box 24 high gets a line from 4.5 to 19.5, equally far from both edges.
    painter.drawLine(QPointF(arrow.left() + 0.5, combo.rect.top() + 4.5),
                     QPointF(arrow.left() + 0.5, combo.rect.bottom() - 3.5));
    painter.restore();
    artwork::PaintArrowGlyph(painter, QRectF(arrow).adjusted(1, 0, 0, 0), open ? Qt::UpArrow : Qt::DownArrow,
                             Enabled(combo) && combo.state.testFlag(QStyle::State_MouseOver) ? Accent()
                                                                                             : InkOf(combo));
}

void PaintGroupBox(const QStyle& style, QPainter& painter, const QStyleOptionGroupBox& group, const QWidget* widget)
{
    const QRect frame = style.subControlRect(QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxFrame, widget);
    PaintRoundedField(painter, QRectF(frame), Rgb(artwork::kPanelFill), Rgb(artwork::kPanelBorder), kPanelRadius);
    if (group.text.isEmpty()) {
        return;
    }
    // The style places the caption with the metrics of CaptionFont, so the same font has to be set
    // before drawing.
    const QRect caption = style.subControlRect(QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxLabel, widget);
    painter.save();
    painter.setFont(CaptionFont(widget));
    painter.setPen(Enabled(group) ? Rgb(artwork::kInkMuted) : Rgb(artwork::kInkDisabled));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, group.text);
    painter.restore();
}

QIcon GlyphIcon(artwork::Glyph glyph)
{
    QIcon icon;
    // Two sizes let an icon asked for at 16 or at 32 pixels, such as 16 on a screen with a scale
    // of two, be shown without resampling. The explicit disabled pixmaps keep Qt from deriving a
    // greyed copy of the normal ones.
    for (const int side : {16, 32}) {
        icon.addPixmap(QPixmap::fromImage(artwork::GlyphImage(glyph, side, Rgb(artwork::kInkLight))));
        icon.addPixmap(QPixmap::fromImage(artwork::GlyphImage(glyph, side, Rgb(artwork::kInkDisabled))),
                       QIcon::Disabled);
    }
    return icon;
}

QIcon Badge(artwork::MessageKind kind)
{
    QIcon icon;
    // The smaller size equals the PM_MessageBoxIconSize given by pixelMetric; the larger one
    // serves screens with a scale of two.
    for (const int side : {32, 64}) {
        icon.addPixmap(QPixmap::fromImage(artwork::MessageBadge(kind, side)));
    }
    return icon;
}

} // namespace

QPalette ThemePalette()
{
    const QColor window = Rgb(artwork::kWindowFill);
    const QColor field = Rgb(artwork::kFieldFill);
    const QColor ink = Rgb(artwork::kInkLight);
    const QColor muted = Rgb(artwork::kInkMuted);
    const QColor dim = Rgb(artwork::kInkDisabled);
    const QColor highlight = Accent().darker(135);

    QPalette palette;
    // Active and inactive windows get the same colours, so that nothing changes when a window
    // loses the focus; only the disabled group differs. A role left unset here would keep the
    // default palette's colour, which need not suit a dark theme.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, disabled ? dim : ink);
        palette.setColor(group, QPalette::Base, disabled ? QColor(0x29, 0x2c, 0x32) : field);
        palette.setColor(group, QPalette::AlternateBase, QColor(0x2e, 0x32, 0x39));
        palette.setColor(group, QPalette::Text, disabled ? dim : ink);
        palette.setColor(group, QPalette::Button, QColor(0x36, 0x3b, 0x44));
        palette.setColor(group, QPalette::ButtonText, disabled ? dim : ink);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Light, QColor(0x4d, 0x54, 0x5f));
        palette.setColor(group, QPalette::Midlight, QColor(0x40, 0x46, 0x50));
        palette.setColor(group, QPalette::Mid, QColor(0x2b, 0x2f, 0x36));
        palette.setColor(group, QPalette::Dark, QColor(0x17, 0x19, 0x1d));
        palette.setColor(group, QPalette::Shadow, QColor(0x0c, 0x0d, 0x0f));
        palette.setColor(group, QPalette::Highlight, disabled ? QColor(0x3a, 0x3f, 0x47) : highlight);
        palette.setColor(group, QPalette::HighlightedText, disabled ? dim : QColor(Qt::white));
        palette.setColor(group, QPalette::ToolTipBase, Rgb(artwork::kCardFill));
        palette.setColor(group, QPalette::ToolTipText, ink);
        palette.setColor(group, QPalette::PlaceholderText, muted);
        palette.setColor(group, QPalette::Link, Accent());
        palette.setColor(group, QPalette::LinkVisited, Accent().darker(120));
    }
    return palette;
}

// Sets the look for the whole application and is to be called where the program starts, before
// windows are shown. Each of the four settings is separate: the style paints, while the palette
// and the font are what widgets pass on to their children and what Qt uses for the parts the style
// does not draw itself.
void InstallTheme()
{
    QApplication::setStyle(new ThemeStyle); // the application owns it
    QApplication::setPalette(ThemePalette());
    // Tooltips hold a palette of their own, which the application's palette does not replace.
    QToolTip::setPalette(ThemePalette());
    QApplication::setFont(artwork::UiFont(12, false));
}

void MakeCard(QFrame& frame)
{
    // StyledPanel is the shape for which a QFrame asks the style for PE_Frame, where drawPrimitive
    // looks for the property. With the property alone, a frame of another shape would not become a
    // card.
    frame.setFrameShape(QFrame::StyledPanel);
    frame.setFrameShadow(QFrame::Plain);
    frame.setProperty(kCardProperty, true);
}

bool IsCard(const QFrame& frame)
{
    // A frame that was never marked has no such property; the invalid value then reads as false.
    return frame.property(kCardProperty).toBool();
}

// Replaces all window flags, including any set before. CustomizeWindowHint switches off the
// default title bar, so only the title and the close button named here are asked for. Qt hides a
// visible window when its flags change, so call this before the dialog is shown.
void UseDialogTitleBar(QDialog& dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

// Gives the area for the controls in the group's own coordinates, by asking the group's style just
// as painting does. With a caption 16 pixels high, a group of 200 x 100 yields x 1, y 23, width
// 198 and height 76; without a title the area starts at y 7.
QRect GroupContentsRect(const QGroupBox& group)
{
    QStyleOptionGroupBox option;
    option.initFrom(&group);
    option.rect = group.rect();
    option.text = group.title();
    // Leaving out the check box part leads ThemeStyle::subControlRect into its own branch instead
    // of Fusion's placement.
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, &group);
}

// Wraps Fusion, which the proxy then owns. Each override below handles its own cases and hands the
// rest to Fusion. Fusion in turn asks for metrics, parts and primitives through the proxy, so a
// value changed in one override also reaches controls that Fusion draws by itself.
ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ThemeStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // These show the pointer over them.
    if (qobject_cast<QAbstractButton*>(widget) != nullptr || qobject_cast<QComboBox*>(widget) != nullptr ||
        qobject_cast<QScrollBar*>(widget) != nullptr || qobject_cast<QSlider*>(widget) != nullptr ||
        qobject_cast<QLineEdit*>(widget) != nullptr ||
        qobject_cast<QAbstractSpinBox*>(widget) != nullptr) {
        // With this attribute Qt repaints the widget when the pointer enters or leaves. Without it
        // State_MouseOver could change unseen, and the hover colours would appear only at the next
        // unrelated repaint.
        widget->setAttribute(Qt::WA_Hover, true);
    }
}

void ThemeStyle::polish(QPalette& palette)
{
    // The incoming palette is discarded whole, so that no colour of the desktop's own theme mixes
    // with the dark ones.
    palette = ThemePalette();
}

QPalette ThemeStyle::standardPalette() const
{
    return ThemePalette();
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // Check box and radio button share one size, so that their labels line up in a column.
        return 15;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 5;
    case PM_ScrollBarExtent:
        return 16;
    case PM_ScrollBarSliderMin:
        // The thumb stays at least this long in a long document, so that it can still be grabbed.
        return 22;
    case PM_SliderLength:
    case PM_SliderThickness:
    case PM_SliderControlThickness:
        return 16; // the knob, round, with room for its focus halo
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0; // a pressed button's label moves with its face, drawn here
    case PM_MessageBoxIconSize:
        // Matches the smaller pixmap of Badge, which is therefore shown without scaling.
        return 32;
    default:
        break;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ScrollBar_LeftClickAbsolutePosition:
        return 0; // a click in the trough moves by a page
    case SH_ScrollBar_MiddleClickAbsolutePosition:
        // The middle button jumps straight to the clicked place, where the left one pages.
        return 1;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        // Covers the buttons of a QDialogButtonBox; standardIcon returns empty icons for code that
        // asks for the pictures itself.
        return 0;
    case SH_EtchDisabledText:
    case SH_DitherDisabledText:
        return 0;
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon ThemeStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    switch (icon) {
    case SP_MessageBoxInformation:
        return Badge(artwork::MessageKind::Information);
    case SP_MessageBoxQuestion:
        return Badge(artwork::MessageKind::Question);
    case SP_MessageBoxWarning:
        return Badge(artwork::MessageKind::Warning);
    case SP_MessageBoxCritical:
        return Badge(artwork::MessageKind::Critical);
    // The file dialogs' buttons and lists.
    case SP_ArrowBack:
    case SP_ArrowLeft:
    case SP_FileDialogBack:
        return GlyphIcon(artwork::Glyph::Back);
    case SP_ArrowForward:
    case SP_ArrowRight:
        return GlyphIcon(artwork::Glyph::Forward);
    case SP_ArrowUp:
    case SP_FileDialogToParent:
        return GlyphIcon(artwork::Glyph::Up);
    case SP_FileDialogNewFolder:
        return GlyphIcon(artwork::Glyph::NewFolder);
    case SP_FileDialogListView:
        return GlyphIcon(artwork::Glyph::ListView);
    case SP_FileDialogDetailedView:
        return GlyphIcon(artwork::Glyph::DetailView);
    case SP_DirIcon:
    case SP_DirOpenIcon:
    case SP_DirClosedIcon:
    case SP_DirLinkIcon:
    case SP_FileDialogStart:
        return GlyphIcon(artwork::Glyph::Folder);
    case SP_FileIcon:
    case SP_FileLinkIcon:
        return GlyphIcon(artwork::Glyph::File);
    case SP_DriveHDIcon:
    case SP_DriveFDIcon:
    case SP_DriveCDIcon:
    case SP_DriveDVDIcon:
    case SP_DriveNetIcon:
        return GlyphIcon(artwork::Glyph::Drive);
    case SP_ComputerIcon:
    case SP_DesktopIcon:
        return GlyphIcon(artwork::Glyph::Computer);
    case SP_DirHomeIcon:
        return GlyphIcon(artwork::Glyph::Home);
    // Push buttons carry words, not pictures.
    case SP_DialogOkButton:
    case SP_DialogCancelButton:
    case SP_DialogHelpButton:
    case SP_DialogOpenButton:
    case SP_DialogSaveButton:
    case SP_DialogCloseButton:
    case SP_DialogApplyButton:
    case SP_DialogResetButton:
    case SP_DialogDiscardButton:
    case SP_DialogYesButton:
    case SP_DialogNoButton:
    case SP_DialogYesToAllButton:
    case SP_DialogNoToAllButton:
    case SP_DialogSaveAllButton:
    case SP_DialogAbortButton:
    case SP_DialogRetryButton:
    case SP_DialogIgnoreButton:
    case SP_RestoreDefaultsButton:
        // An empty icon has to be returned here: leaving the switch instead would fetch Fusion's
        // picture.
        return {};
    default:
        break;
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

// A case that returns has painted the element completely; one that breaks leaves it to Fusion, for
// instance when the option is not of the expected type. The cases here use the option and the
// painter unchecked, so neither may be null.
void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        PaintCheckBox(*painter, *option);
        return;
    case PE_IndicatorRadioButton:
        PaintRadioButton(*painter, *option);
        return;
    case PE_PanelLineEdit:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            // A frameless edit shows a rim only while it has the focus.
            const bool focused = frame->state.testFlag(State_HasFocus);
            // A line width of 0 marks a frameless edit, and an invalid colour then tells
            // PaintRoundedField to leave out the rim.
            PaintRoundedField(*painter, QRectF(frame->rect), FieldFill(*frame),
                              frame->lineWidth > 0 || focused ? FieldRim(*frame, focused) : QColor(), kFieldRadius);
            return;
        }
        break;
    case PE_FrameLineEdit:
        // Returning without painting matters: Fusion's frame would otherwise lie over the rounded
        // rim.
        return; // drawn with the panel
    case PE_Frame:
        // The mark is read at every paint, so MakeCard also works on a frame that the style has
        // already polished.
        if (widget != nullptr && widget->property(kCardProperty).toBool()) {
            PaintRoundedField(*painter, QRectF(option->rect), Rgb(artwork::kCardFill), Rgb(artwork::kCardBorder),
                              kCardRadius);
        } else {
            painter->save();
            painter->setPen(Rgb(artwork::kFieldBorder));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
        }
        return;
    case PE_FrameFocusRect:
        // Shown once the keyboard moves the focus, not for a click.
        if (option->rect.isValid() && option->state.testFlag(State_KeyboardFocusChange)) {
            QColor ring = Accent();
            ring.setAlpha(170);
            PaintRoundedField(*painter, QRectF(option->rect), Qt::transparent, ring, 3);
        }
        return;
    case PE_PanelTipLabel:
        PaintRoundedField(*painter, QRectF(option->rect), Rgb(artwork::kCardFill), Accent().darker(130), 0);
        return;
    case PE_IndicatorArrowUp:
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight: {
        const Qt::ArrowType direction = element == PE_IndicatorArrowUp     ? Qt::UpArrow
                                        : element == PE_IndicatorArrowDown ? Qt::DownArrow
                                        : element == PE_IndicatorArrowLeft ? Qt::LeftArrow
                                                                           : Qt::RightArrow;
        artwork::PaintArrowGlyph(*painter, QRectF(option->rect), direction, InkOf(*option));
        return;
    }
    // Push buttons get their face in drawControl; this serves whatever else asks for a button
    // panel, so there is no default button and no accent tone here.
    case PE_PanelButtonCommand:
        artwork::PaintFace(*painter, QRectF(option->rect), FaceOf(*option), FaceShape::Rounded);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    // Face, focus ring and label are painted together, because the label's ink and place depend on
    // the face chosen here.
    if (element == CE_PushButton) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const Face face = FaceOf(*button);
            const FaceTone tone =
                button->features.testFlag(QStyleOptionButton::DefaultButton) ? FaceTone::Accent : FaceTone::Plain;
            const QRectF body(button->rect);
            // A flat button shows its face only when it is in some other state than normal, such
            // as hovered or pressed; at rest only the label is drawn.
            if (!button->features.testFlag(QStyleOptionButton::Flat) || face != Face::Normal) {
                artwork::PaintFace(*painter, body, face, FaceShape::Rounded, tone);
            }
            if (button->state.testFlag(State_HasFocus) && button->state.testFlag(State_KeyboardFocusChange)) {
                // On the accent-coloured default button a ring of the accent would not be seen, so
                // it is a translucent white there.
                QColor ring = tone == FaceTone::Accent ? QColor(255, 255, 255, 170) : Accent();
                PaintRoundedField(*painter, body.adjusted(2, 2, -2, -2), Qt::transparent, ring, 3);
            }
            // The option is shared and constant, so the ink and the offset go into a copy.
            QStyleOptionButton label = *button;
            label.palette.setColor(QPalette::ButtonText, artwork::InkOf(face, tone));
            if (face == Face::Pressed) {
                label.rect.translate(0, 1);
            }
            // Only the label is left to Fusion. pixelMetric reports a button shift of 0, which
            // keeps the label from being moved a second time on top of the pixel added above.
            QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const
{
    switch (control) {
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            PaintScrollBar(*this, *painter, *bar, widget);
            return;
        }
        break;
    case CC_Slider:
        // A slider with tick marks stays with Fusion, as PaintSlider neither draws them nor leaves
        // room for them.
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
            slider && slider->tickPosition == QSlider::NoTicks) {
            PaintSlider(*this, *painter, *slider, widget);
            return;
        }
        break;
    case CC_ComboBox:
        // An editable combo box holds a line edit that paints its own panel, so it is left to
        // Fusion.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option); combo && !combo->editable) {
            PaintComboBox(*this, *painter, *combo, widget);
            return;
        }
        break;
    case CC_GroupBox:
        // The same test as in subControlRect. The two must agree, or a group with a check box
        // would be painted by one style and laid out by the other.
        if (const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
            group && !group->subControls.testFlag(SC_GroupBoxCheckBox)) {
            PaintGroupBox(*this, *painter, *group, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                                 const QWidget* widget) const
{
    if (control == CC_GroupBox) {
        const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (group != nullptr && !group->subControls.testFlag(SC_GroupBoxCheckBox)) {
            // The caption stands inside the rim, at its top left, like a card's heading; the
            // controls go below it.
            const QFontMetrics metrics(CaptionFont(widget));
            // Without a title the caption takes no height, but the margins around it remain, so
            // the contents start 4 + 0 + 3 = 7 pixels below the top.
            const int captionHeight = group->text.isEmpty() ? 0 : metrics.height();
            const QRect frame = group->rect;
            switch (subControl) {
            case SC_GroupBoxFrame:
                return frame;
            case SC_GroupBoxLabel:
                // The width is the bold text's advance plus two spare pixels; the left edge is
                // fixed, so a longer title grows to the right only.
                return QRect(frame.left() + kCaptionLeft, frame.top() + kCaptionTop,
                             metrics.horizontalAdvance(group->text) + 2, captionHeight);
            case SC_GroupBoxContents:
                // Keeps clear of the one-pixel rim on three sides and of the caption above: a
                // caption 16 high puts the top at 4 + 16 + 3 = 23. QGroupBox derives its contents
                // margins from this rectangle, so a layout inside the group moves along when one
                // of the constants changes.
                return frame.adjusted(1, kCaptionTop + captionHeight + kCaptionGap, -1, -1);
            default:
                break;
            }
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

} // namespace velmora::ui
