// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout in use: the progress reading during a run at every percentage and
// window width, the bars at their smallest and at a large size, the file dialogs' starting
// places, and the hints of the controls that cannot act.
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "mainwindow_fixture.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>

#include <filesystem>
#include <map>
#include <vector>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;

// The main window's own controls: the dialogs are children of the window too and reuse names.
QWidget* OwnChild(const TForm1& window, const char* name)
{
    for (const char* bar : {"Panel4", "Panel5"}) {
        const auto* panel = window.findChild<QWidget*>(QString::fromLatin1(bar), Qt::FindDirectChildrenOnly);
        if (panel == nullptr) {
            continue;
        }
        if (auto* child = panel->findChild<QWidget*>(QString::fromLatin1(name))) {
            return child;
        }
    }
    ADD_FAILURE() << name;
    return nullptr;
}

std::string Describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The bottom bar's controls that the progress reading must leave uncovered.
const char* const kBottomBarControls[] = {"PositionTime", "Label8",       "Label9",       "Label12",      "STOP_BUTTON",
                                          "PREV_BUTTON",  "PLAY_BUTTON",  "PAUSE_BUTTON", "NEXT_BUTTON",
                                          "CAP_BUTTON",   "GlintButton8", "GlintButton2", "GlintButton5",
                                          "GlintButton7", "GlintButton6", "RUN_BUTTON",   "cancel_run",
                                          "Label6",       "Image11",      "GlintButton1"};

class MainWindowLayoutTest : public MainWindowWithDialogsTest {
protected:
    fs::path clip = scratch.File("clip.mp4");

    void SetUp() override
    {
        MainWindowTest::SetUp();
        size = std::make_unique<dialogs::TForm_size>(window->SizeButton(), window->State(), window.get());
        framesDialog = std::make_unique<dialogs::TForm_frames>(window->FramesButton(), window->State(), window.get());
        format = std::make_unique<dialogs::TForm_Format>(window->FormatButton(), window->SettingsFolder(), window.get());
        sure = std::make_unique<Tsure_Form>(window.get());
        window->AttachDialogs({.Size = size.get(), .Frames = framesDialog.get(), .Format = format.get(),
                               .Confirm = sure.get()});
        testsupport::WriteClip(clip, testsupport::ClipRecipe{.FrameCount = 100}); // 4 s at 25 fps
    }


    QWidget* Own(const char* name) const { return OwnChild(*window, name); }

    void Load() { LoadThroughDialog(Q(clip)); }

    // The percentage text and the place of the progress reading for every step of a run.
    std::map<QString, QRect> RunAndRecordTheReading(const fs::path& outputFolder)
    {
        fs::create_directories(outputFolder);
        window->SetOutputFolder(Q(outputFolder));
        auto* reading = static_cast<QLabel*>(Own("Label11"));
        ReadingRecorder recorder(*reading);
        // The window shows each step when the run lets events through; a text that is replaced
        // before that (0 %) is seen when the reading appears or moves.
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] { recorder.Note(); });
        watch.start();
        Click(Own("RUN_BUTTON"));
        watch.stop();
        return recorder.places;
    }

    // Notes every text the reading shows and every place it shows it at, as it changes, also
    // between two turns of the event loop.
    class ReadingRecorder : public QObject {
    public:
        explicit ReadingRecorder(QLabel& label) : label_(label) { label_.installEventFilter(this); }
        ~ReadingRecorder() override { label_.removeEventFilter(this); }

        std::map<QString, QRect> places;

        void Note()
        {
            if (!label_.isVisible()) {
                return;
            }
            auto [entry, added] = places.try_emplace(label_.text(), label_.geometry());
            if (!added) {
                entry->second = entry->second.united(label_.geometry());
            }
            const int cut = label_.fontMetrics().horizontalAdvance(label_.text()) - label_.width();
            EXPECT_LE(cut, 0) << label_.text().toStdString() << " is cut off";
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // A resize comes first and the move to the new place right after it.
            if (watched == &label_ && (event->type() == QEvent::Show || event->type() == QEvent::Move)) {
                Note();
            }
            return QObject::eventFilter(watched, event);
        }

    private:
        QLabel& label_;
    };
};

TEST_F(MainWindowLayoutTest, ProgressReadingStaysInTheSeekBarsRowAtEveryPercentAndWidth)
{
    Load();
    framesDialog->findChild<QLineEdit*>(QStringLiteral("IPS"))->setText(QStringLiteral("25")); // 100 pictures
    PressOk(*framesDialog);
    ASSERT_EQ(window->Video().OutputPictureCount, 100);

    int run = 0;
    for (const int width : {TForm1::kMinimumWidth, 1600}) {
        window->resize(width, width == TForm1::kMinimumWidth ? TForm1::kMinimumHeight : 900);
        ASSERT_EQ(window->width(), width);
        const std::map<QString, QRect> places = RunAndRecordTheReading(scratch.File("out" + std::to_string(run++)));

        for (int percent = 0; percent <= 100; ++percent) {
            EXPECT_TRUE(places.contains(QStringLiteral("%1 %").arg(percent))) << percent << " % at width " << width
                                                                             << " (" << places.size() << " seen)";
        }
        const QWidget* bar = Own("Image9");
        for (const auto& [text, place] : places) {
            const std::string where = text.toStdString() + " at width " + std::to_string(width);
            // In the bar's row: below the bar, above the player buttons, within the bar's ends.
            EXPECT_GT(place.top(), bar->geometry().bottom()) << where;
            EXPECT_LT(place.bottom(), Own("STOP_BUTTON")->y()) << where;
            EXPECT_GE(place.left(), bar->x()) << where << ": " << Describe(place);
            EXPECT_LE(place.right(), bar->geometry().right()) << where << ": " << Describe(place);
            for (const char* name : kBottomBarControls) {
                const QWidget* other = Own(name);
                EXPECT_FALSE(place.intersects(other->geometry()))
                    << where << ": " << Describe(place) << " covers " << name << " " << Describe(other->geometry());
            }
        }
    }
}

TEST_F(MainWindowLayoutTest, BarsKeepTheirControlsApartFromTheSmallestSizeUp)
{
    Load();
    // Controls that sit beside each other in the bars (the boxes' pictures carry their edits).
    const std::vector<const char*> top = {"Label7", "Image10", "Image1", "OPEN_BUTTON", "GlintButton4", "GlintButton3"};
    const std::vector<const char*> bottom(std::begin(kBottomBarControls), std::end(kBottomBarControls));
    for (const QSize windowSize : {QSize(TForm1::kMinimumWidth, TForm1::kMinimumHeight), QSize(903, 669),
                                   QSize(1600, 1000)}) {
        window->resize(windowSize);
        for (const auto* row : {&top, &bottom}) {
            for (std::size_t i = 0; i < row->size(); ++i) {
                const QWidget* a = Own((*row)[i]);
                if (a->isHidden()) {
                    continue;
                }
                // Buttons and cards keep a few pixels between them, labels may meet their neighbours.
                const bool card = qobject_cast<const TGlintButton*>(a) != nullptr;
                for (std::size_t j = i + 1; j < row->size(); ++j) {
                    const QWidget* b = Own((*row)[j]);
                    if (b->isHidden() || QStringList{"PLAY_BUTTON", "PAUSE_BUTTON"}.contains(b->objectName())) {
                        continue;
                    }
                    const int gap = card && qobject_cast<const TGlintButton*>(b) != nullptr ? 4 : 0;
                    EXPECT_FALSE(a->geometry().adjusted(-gap, -gap, gap, gap).intersects(b->geometry()))
                        << windowSize.width() << "x" << windowSize.height() << ": " << (*row)[i] << " "
                        << Describe(a->geometry()) << " touches " << (*row)[j] << " " << Describe(b->geometry());
                }
                EXPECT_TRUE(a->parentWidget()->rect().contains(a->geometry())) << (*row)[i];
            }
        }
    }
}

// Maximised on a wide screen the option row still reaches the Start button and the player buttons
// stay one group in the middle; at the design width everything stands where it did.
TEST_F(MainWindowLayoutTest, WideWindowsShareTheOptionRowOutAndKeepThePlayerButtonsTogether)
{
    Load();
    const std::vector<const char*> row = {"GlintButton2", "GlintButton5", "GlintButton7", "GlintButton6", "RUN_BUTTON"};
    const std::vector<const char*> players = {"STOP_BUTTON", "PREV_BUTTON", "PLAY_BUTTON", "NEXT_BUTTON", "CAP_BUTTON"};
    constexpr int kWidestGap = 48; // the design gap before Start (45) and a rounding
    for (const int width : {903, 1280, 1920, 2560}) {
        SCOPED_TRACE(width);
        window->resize(width, 1000);
        ASSERT_EQ(window->width(), width);
        for (std::size_t i = 0; i + 1 < row.size(); ++i) {
            const QRect left = Own(row[i])->geometry();
            const QRect right = Own(row[i + 1])->geometry();
            EXPECT_LE(right.left() - left.right() - 1, kWidestGap) << row[i] << " to " << row[i + 1];
            EXPECT_GT(right.left(), left.right()) << row[i] << " and " << row[i + 1] << " overlap";
        }
        for (std::size_t i = 0; i + 1 < players.size(); ++i) {
            const int step = Own(players[i + 1])->geometry().center().x() - Own(players[i])->geometry().center().x();
            EXPECT_EQ(step, 52) << players[i] << " to " << players[i + 1];
        }
        EXPECT_NEAR(Own("PLAY_BUTTON")->geometry().center().x(), width / 2, 2);
    }
    window->resize(903, 669);
    EXPECT_EQ(Own("GlintButton2")->geometry(), QRect(17, 90, 160, 60));
    EXPECT_EQ(Own("STOP_BUTTON")->x(), 347 - 22);
}

TEST_F(MainWindowLayoutTest, TitleNamesTheLoadedFile)
{
    EXPECT_EQ(window->windowTitle(), "Velmora");
    Load();
    EXPECT_EQ(window->windowTitle(), "clip.mp4 - Velmora");
    // A file that is no video leaves the window without one, and the title says so.
    const fs::path junk = scratch.File("notes.mp4");
    testsupport::WriteRandomBytes(junk, 4096);
    LoadThroughDialog(Q(junk));
    ASSERT_FALSE(window->Video().HasVideo());
    EXPECT_EQ(window->windowTitle(), "Velmora");
}

TEST_F(MainWindowLayoutTest, DisabledButtonsSayWhyInTheirHint)
{
    // The hint the pointer resting on a button brings up; empty when none comes up.
    const auto shownHint = [this](const char* name) {
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        QWidget* button = Own(name);
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(shownHint("CAP_BUTTON"), QStringLiteral("Capture \u2014 Load a video first."));
    EXPECT_EQ(shownHint("GlintButton6"), QStringLiteral("Load a video first."));
    EXPECT_EQ(Own("CAP_BUTTON")->toolTip(), QStringLiteral("Capture")) << "its own hint stays";

    Load();
    ASSERT_TRUE(Own("GlintButton6")->isEnabled());
    EXPECT_EQ(shownHint("GlintButton6"), QString()) << "an enabled button without a hint shows none";
    EXPECT_EQ(shownHint("STOP_BUTTON"), QStringLiteral("Stop"));
}

TEST_F(MainWindowLayoutTest, OpenDialogStartsInTheLastVideosFolderWithAnEmptyName)
{
    const fs::path other = scratch.File("elsewhere");
    fs::create_directories(other);
    desktop->OnOpenDialog = [&](QFileDialog& dialog) {
        // The user walks to another folder and types a name there, then picks the clip.
        dialog.setDirectory(Q(other));
        dialog.selectFile(QStringLiteral("typed name.mp4"));
        return Q(clip);
    };
    Click(Button("OPEN_BUTTON"));
    ASSERT_TRUE(window->Video().HasVideo());

    QString folderAtSecondShowing;
    QString nameAtSecondShowing = QStringLiteral("<no name field>");
    desktop->OnOpenDialog = [&](QFileDialog& dialog) {
        folderAtSecondShowing = dialog.directory().absolutePath();
        if (const auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            nameAtSecondShowing = name->text();
        }
        return QString();
    };
    Click(Button("OPEN_BUTTON"));
    EXPECT_EQ(QDir(folderAtSecondShowing), QDir(Q(clip.parent_path())));
    EXPECT_EQ(nameAtSecondShowing, QString());
}

TEST_F(MainWindowLayoutTest, FolderBrowserStartsAtTheOutputFolder)
{
    Click(Button("GlintButton1"));
    EXPECT_EQ(QDir(desktop->FolderStart), QDir(SettingsFolder()));

    const QString chosen = Q(scratch.File("pictures"));
    fs::create_directories(scratch.File("pictures"));
    desktop->FolderAnswer = chosen;
    Click(Button("GlintButton1"));
    desktop->FolderAnswer.clear();
    Click(Button("GlintButton1"));
    EXPECT_EQ(QDir(desktop->FolderStart), QDir(chosen));

    // A folder that is gone: the browser starts at the top of the file system.
    fs::remove(scratch.File("pictures"));
    Click(Button("GlintButton1"));
    EXPECT_EQ(desktop->FolderStart, QStringLiteral("/"));
}

TEST_F(MainWindowLayoutTest, NameCompletionListLeavesWithTheOpenDialog)
{
    QFileDialog* dialog = window->OpenDialog();
    dialog->setDirectory(Q(scratch.Path()));
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    QCompleter* completer = name->completer();
    ASSERT_NE(completer, nullptr);
    name->setFocus();
    // The list opens once the folder has been read; typing again asks for it anew.
    QAbstractItemView* list = completer->popup();
    for (int attempt = 0; attempt < 50 && !list->isVisible(); ++attempt) {
        name->clear();
        QTest::keyClicks(name, QStringLiteral("cl"));
        QTest::qWait(20);
    }
    ASSERT_TRUE(list->isVisible()) << "the completion list did not open";

    dialog->reject();
    // The folder's contents may still arrive after the dialog has gone.
    QTest::qWait(200);
    EXPECT_FALSE(list->isVisible());
}

} // namespace
} // namespace velmora::windowtest
