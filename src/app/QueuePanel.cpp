// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QueuePanel.h"

#include "imaging/LocalFileName.h"
#include "run/OutputNaming.h"
#include "ui/Artwork.h"
#include "video/ClockText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Builds the list of queued videos with its count, total bar and buttons, and fills them from the
// VideoQueue that each call passes in; the panel keeps no reference to it. Rows stand in queue
// order, so a row's index is also the video's index, in the signals as in ShowRow. ShowQueue
// rebuilds the rows and ShowRow refreshes one, both through Fill. Selections made by the code run
// under showing_, which keeps them from going out as VideoChosen. The buttons only emit signals,
// so a row leaves the list only at the next ShowQueue.
enum Column { kName, kLength, kState, kPictures, kColumns };

QLabel* MakeLabel(QWidget* parent, const char* name, QColor colour, int pixelSize, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(velmora::artwork::UiFont(pixelSize, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

QueuePanel::QueuePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QueuePanel"));
    using velmora::artwork::kAccent;
    using velmora::artwork::kInkLight;
    using velmora::artwork::kInkMuted;

    title_ = MakeLabel(this, "QueueTitle", QColor::fromRgb(kInkLight), 13, true);
    title_->setText(tr("Queue"));
    count_ = MakeLabel(this, "QueueCount", QColor::fromRgb(kInkMuted), 12, false);
    count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("QueueList"));
    // kColumns stands last in the enum, so its value is the number of columns. The header labels
    // must follow the enum's order.
    list_->setColumnCount(kColumns);
    list_->setHeaderLabels({tr("Name"), tr("Length"), tr("State"), tr("Pictures")});
    list_->setRootIsDecorated(false);
    // Qt then takes one row's height for all rows, so no row may be given taller content than the
    // others.
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFont(velmora::artwork::UiFont(12, false));
    list_->header()->setFont(velmora::artwork::UiFont(11, true));
    // The last column would otherwise take the spare width too; here it goes to the name column
    // alone.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(kName, QHeaderView::Stretch);
    for (const int column : {kLength, kState, kPictures}) {
        list_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The signal also comes when code selects or clears rows, and with a null item once no row is
    // current. Both cases are held back here.
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!showing_ && current != nullptr) {
            emit VideoChosen(list_->indexOfTopLevelItem(current));
        }
    });

    total_ = MakeLabel(this, "QueueTotal", QColor::fromRgb(kInkMuted), 12, false);
    total_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("QueueProgress"));
    // The range sets how fine the bar's steps are. ShowTotal scales by maximum(), so it follows a
    // change made here.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    QPalette barPalette = bar_->palette();
    barPalette.setColor(QPalette::Highlight, QColor::fromRgb(kAccent));
    bar_->setPalette(barPalette);

    remove_ = new QPushButton(tr("Remove"), this);
    remove_->setObjectName(QStringLiteral("QueueRemove"));
    remove_->setToolTip(tr("Take the chosen video out of the queue."));
    clear_ = new QPushButton(tr("Clear"), this);
    clear_->setObjectName(QStringLiteral("QueueClear"));
    clear_->setToolTip(tr("Keep only the loaded video."));
    for (QPushButton* button : {remove_, clear_}) {
        button->setFont(velmora::artwork::UiFont(12, false));
        // A click on a button leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(remove_, &QPushButton::clicked, this, [this] {
        // With no current row there is nothing to remove, and no signal goes out.
        if (QTreeWidgetItem* current = list_->currentItem()) {
            emit RemoveChosen(list_->indexOfTopLevelItem(current));
        }
    });
    connect(clear_, &QPushButton::clicked, this, &QueuePanel::ClearChosen);

    auto* heading = new QHBoxLayout;
    heading->addWidget(title_);
    heading->addStretch(1);
    heading->addWidget(count_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(remove_);
    buttons->addWidget(clear_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 10, 10);
    column->setSpacing(6);
    column->addLayout(heading);
    column->addWidget(list_, 1);
    column->addWidget(total_);
    column->addWidget(bar_);
    column->addLayout(buttons);
    // Puts up the text and empty bar of an idle queue; total_ and bar_ must exist by now.
    ShowTotal(0, 0, 0.0);
}

void QueuePanel::PlaceBeside(const QRect& place)
{
    // The hidden panel keeps the right edge of the place, whatever its width: a place from x 700,
    // 100 wide, has right() 799, so the panel starts at 799 + 1 - 320 = 480.
    if (isHidden()) {
        // Laid out at its design width, so that its controls have their sizes before it shows.
        setGeometry(place.right() + 1 - kWidth, place.top(), kWidth, place.height());
        // A hidden widget's layout would otherwise wait until it is shown before sizing the
        // controls.
        layout()->activate();
        return;
    }
    setGeometry(place);
}

void QueuePanel::paintEvent(QPaintEvent*)
{
    // The panel stands on the window's own ground, parted from the preview by a fine rim.
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(velmora::artwork::kWindowFill));
    painter.fillRect(QRect(0, 0, 1, height()), QColor::fromRgb(velmora::artwork::kCardBorder));
}

QString QueuePanel::StateText(velmora::QueuedState state)
{
    using velmora::QueuedState;
    switch (state) {
    case QueuedState::Queued:
        return tr("Queued");
    case QueuedState::Running:
        return tr("Running");
    case QueuedState::Done:
        return tr("Done");
    case QueuedState::DoneWithProblems:
        return tr("Done, with problems");
    case QueuedState::Cancelled:
        return tr("Cancelled");
    case QueuedState::Failed:
        return tr("Failed");
    case QueuedState::NotRun:
        return tr("Not run");
    }
    // Reached only by a value without a case above; its state cell stays empty.
    return {};
}

// Sets every text, tooltip and colour anew, so that a row filled again keeps nothing of its
// earlier state.
void QueuePanel::Fill(QTreeWidgetItem& item, const velmora::QueuedVideo& video) const
{
    const QString name = velmora::imaging::LocalFileNameText(velmora::run::FileNamePart(video.Path));
    item.setText(kName, name);
    item.setToolTip(kName, velmora::imaging::LocalFileNameText(video.Path));
    item.setText(kLength, video.DurationUs ? QString::fromStdString(velmora::ClockText(*video.DurationUs))
                                           : QStringLiteral("?"));
    item.setText(kState, StateText(video.State));
    const QString problem = QString::fromStdString(video.Problem);
    item.setToolTip(kState, problem);
    // The pictures a run wrote, once it has ended.
    const bool ran = video.State == velmora::QueuedState::Done || video.State == velmora::QueuedState::DoneWithProblems ||
                     video.State == velmora::QueuedState::Cancelled;
    // A run that ended shows even a zero, while a failed video shows its number only if it wrote
    // something. Queued rows stay blank as long as Written is 0.
    item.setText(kPictures, ran || video.Written > 0 ? QString::number(video.Written) : QString());
    item.setTextAlignment(kPictures, Qt::AlignRight | Qt::AlignVCenter);
    const bool troubled =
        video.State == velmora::QueuedState::Failed || video.State == velmora::QueuedState::DoneWithProblems;
    // Cancelled and not run count as no trouble and take the plain ink, as queued and done do.
    const QColor ink = troubled ? QColor(0xe8, 0x8a, 0x6a)
                       : video.State == velmora::QueuedState::Running ? QColor::fromRgb(velmora::artwork::kAccent)
                                                                       : QColor::fromRgb(velmora::artwork::kInkLight);
    item.setForeground(kState, ink);
}

void QueuePanel::ShowCount(const velmora::VideoQueue& queue)
{
    // The panel shows only while the queue holds more than one video.
    count_->setText(tr("%1 videos").arg(queue.Size()));
}

void QueuePanel::ShowQueue(const velmora::VideoQueue& queue)
{
    // Set before clear(), which can already change the current item.
    showing_ = true;
    list_->clear();
    for (const velmora::QueuedVideo& video : queue.Videos()) {
        // Passing the list as parent appends the row and gives it to the tree, which deletes it in
        // clear().
        auto* item = new QTreeWidgetItem(list_);
        Fill(*item, video);
    }
    // A loaded index at or past the size means that no queued video is loaded, and no row is
    // selected here.
    if (queue.Loaded() < queue.Size()) {
        list_->setCurrentItem(list_->topLevelItem(static_cast<int>(queue.Loaded())));
    }
    showing_ = false;
    ShowCount(queue);
}

void QueuePanel::ShowRow(const velmora::VideoQueue& queue, std::size_t index)
{
    QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(index));
    // The list may be out of step with the queue, so the index must be valid in both; otherwise
    // nothing changes.
    if (item == nullptr || index >= queue.Size()) {
        return;
    }
    Fill(*item, queue.At(index));
    // Only the selection needs the guard, as Fill does not change the current item.
    showing_ = true;
    if (queue.Loaded() == index) {
        list_->setCurrentItem(item);
    }
    showing_ = false;
}

void QueuePanel::ShowTotal(int done, int total, double share)
{
    // Also keeps the division below from a zero total.
    if (total <= 0) {
        total_->setText(tr("Start writes the pictures of every video."));
        bar_->setValue(0);
        return;
    }
    total_->setText(tr("%1 of %2 videos done").arg(done).arg(total));
    // With 1 of 4 videos done and half of the next, (1 + 0.5) / 4 = 0.375, which sets the bar to
    // 375 of 1000. done is not clamped, and QProgressBar ignores a value beyond its range, so done
    // plus share must not exceed total.
    const double whole = (done + std::clamp(share, 0.0, 1.0)) / total;
    bar_->setValue(static_cast<int>(std::lround(whole * bar_->maximum())));
}

void QueuePanel::SetRunning(bool running)
{
    // The rows stay in their colours, so that the run can be followed in them, but take no
    // choice: the mouse and the keys pass them by.
    list_->setAttribute(Qt::WA_TransparentForMouseEvents, running);
    list_->setFocusPolicy(running ? Qt::NoFocus : Qt::StrongFocus);
    if (running) {
        // A changed focus policy does not take away focus already held; the arrow keys could still
        // move the row and emit VideoChosen.
        list_->clearFocus();
    }
    remove_->setEnabled(!running);
    clear_->setEnabled(!running);
}
