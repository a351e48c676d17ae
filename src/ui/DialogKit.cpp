// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/DialogKit.h"

#include "ui/Artwork.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace velmora::ui {

namespace {

QPoint CentredPlace(const QWidget& dialog, const QWidget& mainWindow)
{
    return CentredFramePlace(dialog.frameGeometry(), dialog.size(), mainWindow.frameGeometry(), mainWindow.size());
}

// A window's frame as far as it can be trusted: the frame the desktop reported when it holds the
// window's own area, else the window's own area at the frame's place.
QRect TrustedFrame(const QRect& frame, const QSize& clientSize)
{
    if (frame.width() >= clientSize.width() && frame.height() >= clientSize.height()) {
        return frame;
    }
    return {frame.topLeft(), clientSize};
}

} // namespace

QPoint CentredFramePlace(const QRect& dialogFrame, const QSize& dialogSize, const QRect& mainFrame,
                         const QSize& mainSize)
{
    const QRect main = TrustedFrame(mainFrame, mainSize);
    const QRect own = TrustedFrame(dialogFrame, dialogSize);
    return {main.left() + main.width() / 2 - own.width() / 2, main.top() + main.height() / 2 - own.height() / 2};
}

void CentreOnWindow(QWidget& dialog, const QWidget* mainWindow)
{
    if (mainWindow == nullptr) {
        return;
    }
    dialog.move(CentredPlace(dialog, *mainWindow));
    // Once the window manager has framed and placed the new window, a placement of its own that
    // ignored the request (seen as a dialog in a corner of the screen) is corrected; a frame
    // that only shifts it by its title bar is left alone, so that the dialog does not jump.
    // The dialog is the timer's context: when it goes, the check goes with it.
    QWidget* shown = &dialog;
    QPointer<const QWidget> main(mainWindow);
    QTimer::singleShot(0, shown, [shown, main] {
        const QWidget* mainShown = main.data();
        if (mainShown == nullptr || !shown->isVisible()) {
            return;
        }
        constexpr int kTolerance = 32;
        const QPoint wanted = CentredPlace(*shown, *mainShown);
        const QPoint actual = TrustedFrame(shown->frameGeometry(), shown->size()).topLeft();
        if (std::abs(actual.x() - wanted.x()) > kTolerance || std::abs(actual.y() - wanted.y()) > kTolerance) {
            shown->move(wanted);
        }
    });
}

bool NumberKeyFilter::Drops(const QString& typedText)
{
    if (typedText.size() != 1) {
        return false; // no character (editing keys) or an input method's composed text
    }
    const QChar typed = typedText.front();
    if (!typed.isPrint()) {
        return false; // backspace and control characters of shortcuts
    }
    // The full stop, and the decimal separator of the locale the numbers are read in (a comma in
    // German), so that every number the dialogs write can be typed again.
    const QString separator = QLocale().decimalPoint();
    return !((typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) || typed == QLatin1Char('.') ||
             QString(typed) == separator);
}

bool NumberKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (Drops(key->text()) && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// One arrow of the pair: a face of the buttons' artwork with a triangle on it.
class ArrowButton : public QAbstractButton {
public:
    ArrowButton(Qt::ArrowType direction, QWidget* parent) : QAbstractButton(parent), direction_(direction)
    {
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        using artwork::Face;
        Face face = Face::Normal;
        if (!isEnabled()) {
            face = Face::Disabled;
        } else if (isDown()) {
            face = Face::Pressed;
        } else if (underMouse()) {
            face = Face::Hover;
        }
        QPainter painter(this);
        const QRectF body = QRectF(rect()).adjusted(0, direction_ == Qt::DownArrow ? 0.5 : 0, 0,
                                                    direction_ == Qt::UpArrow ? -0.5 : 0);
        artwork::PaintFace(painter, body, face, artwork::FaceShape::Rounded);
        artwork::PaintArrowGlyph(painter, face == Face::Pressed ? body.translated(0, 1) : body, direction_,
                                 artwork::InkOf(face));
    }

    bool event(QEvent* event) override
    {
        // The face follows the pointer.
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
            update();
        }
        return QAbstractButton::event(event);
    }

private:
    Qt::ArrowType direction_;
};

} // namespace

UpDownArrows::UpDownArrows(QWidget* parent) : QWidget(parent)
{
    up_ = new ArrowButton(Qt::UpArrow, this);
    down_ = new ArrowButton(Qt::DownArrow, this);
    for (QAbstractButton* arrow : {up_, down_}) {
        arrow->setAutoRepeat(true);
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setCursor(Qt::PointingHandCursor);
    }
    // Faces without words: assistive technology reads these names.
    up_->setAccessibleName(tr("Step up"));
    down_->setAccessibleName(tr("Step down"));
    connect(up_, &QAbstractButton::clicked, this, [this] { emit clicked(true); });
    connect(down_, &QAbstractButton::clicked, this, [this] { emit clicked(false); });
    setCursor(Qt::PointingHandCursor);
}

void UpDownArrows::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int upperHeight = height() / 2;
    up_->setGeometry(0, 0, width(), upperHeight);
    down_->setGeometry(0, upperHeight, width(), height() - upperHeight);
}

int DesignScale::operator()(int design) const
{
    return static_cast<int>(std::lround(design * factor_));
}

QRect DesignScale::operator()(QRect design) const
{
    const int left = (*this)(design.left());
    const int top = (*this)(design.top());
    return {left, top, (*this)(design.left() + design.width()) - left, (*this)(design.top() + design.height()) - top};
}

namespace {

// The first and the last word of a caption (the same word when it has only one).
std::pair<QString, QString> EndWords(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return {};
    }
    return {words.constFirst(), words.size() > 1 ? words.constLast() : QString()};
}

} // namespace

QSize EndWordsLabel::sizeHint() const
{
    const auto [first, last] = EndWords(text());
    const QFontMetrics metrics(font());
    const int gap = last.isEmpty() ? 0 : metrics.horizontalAdvance(QStringLiteral("    "));
    return {metrics.horizontalAdvance(first) + gap + metrics.horizontalAdvance(last) + 2, QLabel::sizeHint().height()};
}

void EndWordsLabel::paintEvent(QPaintEvent* /*event*/)
{
    const auto [first, last] = EndWords(text());
    QPainter painter(this);
    const QRect area = contentsRect();
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), first,
                          foregroundRole());
    if (!last.isEmpty()) {
        style()->drawItemText(&painter, area, Qt::AlignRight | Qt::AlignVCenter, palette(), isEnabled(), last,
                              foregroundRole());
    }
}

namespace {

class DisabledHintFilter : public QObject {
public:
    DisabledHintFilter(QWidget& control, DisabledReason reason) : QObject(&control), reason_(std::move(reason)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* control = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::ToolTip || control == nullptr || control->isEnabled() || !reason_) {
            return QObject::eventFilter(watched, event);
        }
        const QString why = reason_();
        if (why.isEmpty()) {
            return QObject::eventFilter(watched, event);
        }
        const QString own = control->toolTip();
        const QString hint = own.isEmpty() ? why : own + QStringLiteral(" \u2014 ") + why;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint, control);
        return true;
    }

private:
    DisabledReason reason_;
};

// Hides a completion list when it appears while its dialog is hidden: the file system model
// fills in late and can open the list again after the dialog has closed.
class CompletionGuard : public QObject {
public:
    CompletionGuard(QFileDialog& dialog, QWidget& popup) : QObject(&popup), dialog_(dialog), popup_(popup) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &popup_ && event->type() == QEvent::Show && !dialog_.isVisible()) {
            QMetaObject::invokeMethod(&popup_, &QWidget::hide, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QFileDialog& dialog_;
    QWidget& popup_;
};

const char* const kGuardedProperty = "velmoraCompletionGuarded";

// Watches a file dialog's showings: the completion lists it has by then get their guard.
class CompletionWatch : public QObject {
public:
    explicit CompletionWatch(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show) {
            for (QCompleter* completer : dialog_.findChildren<QCompleter*>()) {
                QAbstractItemView* list = completer->popup();
                if (list != nullptr && !list->property(kGuardedProperty).toBool()) {
                    list->setProperty(kGuardedProperty, true);
                    list->installEventFilter(new CompletionGuard(dialog_, *list));
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QFileDialog& dialog_;
};

// Room for a picture or video name of about forty letters.
constexpr int kNameLetters = 40;

// At each showing, once the dialog's layout has given the list its width (beside the places and
// whatever a dialog adds, such as a picture preview), widens the dialog, within its screen, until
// the name column that takes the room the other columns leave can show a long name whole.
class FileListFit : public QObject {
public:
    explicit FileListFit(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog_ && event->type() == QEvent::Show) {
            Fit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Fit()
    {
        auto* list = dialog_.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (list == nullptr) {
            return;
        }
        const QHeaderView* header = list->header();
        int others = 0;
        for (int column = 1; column < header->count(); ++column) {
            others += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
        }
        const int need = list->fontMetrics().horizontalAdvance(QString(kNameLetters, QLatin1Char('n')));
        const int missing = need + others - list->viewport()->width();
        if (missing <= 0) {
            return;
        }
        int width = dialog_.width() + missing;
        if (const QScreen* screen = dialog_.screen()) {
            const int frame = dialog_.frameGeometry().width() - dialog_.width();
            width = std::min(width, screen->availableGeometry().width() - std::max(0, frame));
        }
        dialog_.resize(std::max(width, dialog_.width()), dialog_.height());
    }

    QFileDialog& dialog_;
};

void HideCompletions(QFileDialog& dialog)
{
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (QAbstractItemView* list = completer->popup()) {
            list->hide();
        }
    }
}

} // namespace

void ExplainWhenDisabled(QWidget& control, DisabledReason reason)
{
    control.installEventFilter(new DisabledHintFilter(control, std::move(reason)));
}

void TidyFileDialog(QFileDialog& dialog)
{
    dialog.installEventFilter(new CompletionWatch(dialog));
    dialog.installEventFilter(new FileListFit(dialog));
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog] { HideCompletions(dialog); });

    // Room for the names, sizes and dates of a video folder without cutting them.
    dialog.resize(dialog.size().expandedTo(QSize(820, 520)));
    // The parts of Qt's own file dialog, by the names it gives them; a desktop's native dialog
    // has none of them and lays itself out.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        const QFontMetrics metrics(list->font());
        constexpr int kPadding = 28;
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        const QStringList widest = {QStringLiteral("1023.9 MiB"), QStringLiteral("Matroska Video File"),
                                    QStringLiteral("2000-12-31 23:59:59 PM")};
        for (int column = 1; column <= widest.size() && column < header->count(); ++column) {
            header->resizeSection(column, metrics.horizontalAdvance(widest.at(column - 1)) + kPadding);
        }
    }
    if (auto* split = dialog.findChild<QSplitter*>(QStringLiteral("splitter")); split != nullptr && split->count() == 2) {
        split->setSizes({180, std::max(200, dialog.width() - 180)});
    }
}

void ClearFileName(QFileDialog& dialog)
{
    // The name field of Qt's own file dialog; a desktop's native dialog starts empty anyway.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->clear();
    }
}

QFont DialogFont(int cellPixels)
{
    // The cell includes the internal leading of about two pixels above the letters.
    return artwork::UiFont(cellPixels - 2, false);
}

void MakeRefusalText(QLabel& label)
{
    label.setWordWrap(true);
    label.setFont(DialogFont(13));
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, QColor(0xff, 0x9e, 0x80));
    label.setPalette(palette);
}

int DesktopButtonLayout()
{
    return QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout);
}

bool AffirmativeButtonLast(int layout)
{
    return layout == QDialogButtonBox::GnomeLayout || layout == QDialogButtonBox::MacLayout;
}

void PlaceInDesktopOrder(const std::vector<QWidget*>& affirmativeFirst, int layout)
{
    std::vector<QPoint> places;
    places.reserve(affirmativeFirst.size());
    for (const QWidget* button : affirmativeFirst) {
        places.push_back(button->pos());
    }
    std::sort(places.begin(), places.end(), [](QPoint a, QPoint b) { return a.x() < b.x(); });
    std::vector<QWidget*> leftToRight = affirmativeFirst;
    if (AffirmativeButtonLast(layout)) {
        std::reverse(leftToRight.begin(), leftToRight.end());
    }
    for (std::size_t i = 0; i < leftToRight.size(); ++i) {
        leftToRight[i]->move(places[i]);
        if (i > 0) {
            QWidget::setTabOrder(leftToRight[i - 1], leftToRight[i]);
        }
    }
}

bool HoldsFocus(const QWidget& control)
{
    return control.window()->focusWidget() == &control;
}

bool MoveFocusAlongRow(const std::vector<QWidget*>& row, bool right)
{
    std::vector<QWidget*> shown;
    for (QWidget* button : row) {
        if (!button->isHidden() && button->isEnabled()) {
            shown.push_back(button);
        }
    }
    std::sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) { return a->x() < b->x(); });
    // The window's own focus, also while the desktop has not yet made it the active window.
    const auto focused = std::find_if(shown.begin(), shown.end(), [](const QWidget* b) { return HoldsFocus(*b); });
    if (focused == shown.end()) {
        return false;
    }
    const auto index = static_cast<std::size_t>(focused - shown.begin());
    const std::size_t next = right ? (index + 1) % shown.size() : (index + shown.size() - 1) % shown.size();
    shown[next]->setFocus(right ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace velmora::ui
