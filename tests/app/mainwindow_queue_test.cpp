// SPDX-License-Identifier: GPL-3.0-or-later
// The window's queue of videos through its real widgets: several files dropped or opened at once
// (or a folder) fill the panel beside the preview, Start runs them one after the other with the
// window's choices, Cancel stops the current one, and a video that cannot be read is told in its
// row while the others still run.

#include "mainwindow_fixture.h"
#include "support/TestClips.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;
using testsupport::FrameIndexInFile;

enum Column { kName, kLength, kState, kPictures };

class MainWindowQueueTest : public MainWindowWithDialogsTest {
protected:
    fs::path out = scratch.File("out");
    fs::path clips = scratch.File("clips");

    void SetUp() override
    {
        MainWindowTest::SetUp();
        AttachSettingsDialogs();
        fs::create_directories(out);
        fs::create_directories(clips);
        window->SetOutputFolder(Q(out));
    }

    // A clip of `frames` frames at 25 per second in the clips folder.
    fs::path Clip(const std::string& name, int frames, const fs::path& folder = {})
    {
        const fs::path file = (folder.empty() ? clips : folder) / name;
        fs::create_directories(file.parent_path());
        testsupport::WriteClip(file, testsupport::ClipRecipe{.FrameCount = frames});
        return file;
    }

    void SetRate(const char* rate)
    {
        framesDialog->findChild<QLineEdit*>(QStringLiteral("IPS"))->setText(QString::fromLatin1(rate));
        PressOk(*framesDialog);
    }

    QWidget* Panel() const { return window->findChild<QWidget*>(QStringLiteral("QueuePanel")); }
    QTreeWidget* List() const { return window->findChild<QTreeWidget*>(QStringLiteral("QueueList")); }
    QString Cell(int row, int column) const
    {
        QTreeWidgetItem* item = List()->topLevelItem(row);
        return item == nullptr ? QStringLiteral("<no row>") : item->text(column);
    }
    QStringList States() const
    {
        QStringList states;
        for (int row = 0; row < List()->topLevelItemCount(); ++row) {
            states << Cell(row, kState);
        }
        return states;
    }

    // The pictures of one video in OutputPics, by its base name.
    std::vector<fs::path> PicturesOf(const std::string& base) const
    {
        std::vector<fs::path> pictures;
        if (!fs::exists(out / "OutputPics")) {
            return pictures;
        }
        for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(base) && name.size() > base.size() && std::isdigit(static_cast<unsigned char>(name[base.size()]))) {
                pictures.push_back(entry.path());
            }
        }
        return pictures;
    }

    // Every file left in OutputPics is a whole picture that a decoder reads back.
    void ExpectOnlyWholePictures() const
    {
        for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
            EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
            EXPECT_GE(FrameIndexInFile(entry.path()), 0) << entry.path();
        }
    }

    void ClickRow(int row)
    {
        QTreeWidgetItem* item = List()->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        const QRect place = List()->visualItemRect(item);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, place.center());
    }
};

TEST_F(MainWindowQueueTest, ThreeDroppedVideosRunInTurnAndCancelInTheSecondLeavesTheThirdNotRun)
{
    const fs::path first = Clip("first.mp4", 50);   // 2 s
    const fs::path second = Clip("second.mp4", 100); // 4 s
    const fs::path third = Clip("third.mp4", 50);
    Drop({QUrl::fromLocalFile(Q(first)), QUrl::fromLocalFile(Q(second)), QUrl::fromLocalFile(Q(third))});
    SetRate("5");

    // The first video is loaded as a dropped file always was; the others wait in the panel.
    EXPECT_TRUE(desktop->Messages.isEmpty()) << desktop->Messages.join("|").toStdString();
    EXPECT_EQ(EditText("path"), Q(first));
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:02 / 160 x 120 / 25 FPS");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_LT(Child<QWidget>("Display")->width(), window->width());
    EXPECT_EQ(Panel()->geometry().left(), Child<QWidget>("Display")->geometry().right() + 1);
    ASSERT_EQ(List()->topLevelItemCount(), 3);
    EXPECT_EQ(Cell(0, kName), "first.mp4");
    EXPECT_EQ(Cell(1, kName), "second.mp4");
    EXPECT_EQ(Cell(1, kLength), "00:00:04");
    EXPECT_EQ(States(), QStringList({"Queued", "Queued", "Queued"}));
    EXPECT_EQ(List()->currentItem(), List()->topLevelItem(0));

    // Cancel once the second video has written a few of its pictures.
    QStringList totalsSeen;
    int ticksInSecond = 0;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!Own("cancel_run")->isVisible()) {
            return;
        }
        const QString total = Child<QLabel>("QueueTotal")->text();
        if (totalsSeen.isEmpty() || totalsSeen.back() != total) {
            totalsSeen << total;
        }
        if (Cell(1, kState) == "Running" && EditText("path") == Q(second) && ++ticksInSecond == 4) {
            Click(Own("cancel_run"));
        }
    });
    watch.start();
    Click(Own("RUN_BUTTON"));
    watch.stop();

    EXPECT_EQ(States(), QStringList({"Done", "Cancelled", "Not run"}));
    EXPECT_TRUE(totalsSeen.contains("0 of 3 videos done")) << totalsSeen.join("|").toStdString();
    EXPECT_TRUE(totalsSeen.contains("1 of 3 videos done")) << totalsSeen.join("|").toStdString();
    // The first video wrote every picture of its whole length, the second only whole ones before
    // the cancel, the third none.
    const std::vector<fs::path> ofFirst = PicturesOf("first");
    EXPECT_EQ(ofFirst.size(), 10u);
    EXPECT_EQ(Cell(0, kPictures), QString::number(ofFirst.size()));
    const std::vector<fs::path> ofSecond = PicturesOf("second");
    EXPECT_LT(ofSecond.size(), 20u);
    EXPECT_EQ(Cell(1, kPictures), QString::number(ofSecond.size()));
    EXPECT_TRUE(PicturesOf("third").empty());
    EXPECT_EQ(Cell(2, kPictures), "");
    ExpectOnlyWholePictures();
    // No completion question after a cancel; the window shows the video it showed before Start.
    EXPECT_TRUE(desktop->Messages.isEmpty()) << desktop->Messages.join("|").toStdString();
    EXPECT_EQ(EditText("path"), Q(first));
    EXPECT_TRUE(Own("RUN_BUTTON")->isVisible());
    EXPECT_TRUE(Own("RUN_BUTTON")->isEnabled());
    EXPECT_FALSE(Own("cancel_run")->isVisible());
    EXPECT_TRUE(List()->isEnabled());

    // Start again runs what is left: the cancelled video, whose pictures are there already (the
    // question is answered with Yes to all), and the one not run.
    int questions = 0;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (sure->isVisible()) {
            ++questions;
            QTest::mouseClick(sure->yesall_button, Qt::LeftButton, {}, QPoint(5, 5));
        }
    });
    answer.start();
    Click(Own("RUN_BUTTON"));
    answer.stop();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(States(), QStringList({"Done", "Done", "Done"}));
    EXPECT_EQ(PicturesOf("second").size(), 20u);
    EXPECT_EQ(PicturesOf("third").size(), 10u);
    ExpectOnlyWholePictures();
}

TEST_F(MainWindowQueueTest, ClosingTheWindowDuringTheQueueStopsItAtTheCurrentVideo)
{
    const fs::path first = Clip("first.mp4", 25);
    const fs::path second = Clip("second.mp4", 100);
    const fs::path third = Clip("third.mp4", 25);
    Drop({QUrl::fromLocalFile(Q(first)), QUrl::fromLocalFile(Q(second)), QUrl::fromLocalFile(Q(third))});
    SetRate("5");
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (Own("cancel_run")->isVisible() && Cell(1, kState) == "Running") {
            window->close();
        }
    });
    closer.start();
    Click(Own("RUN_BUTTON"));
    closer.stop();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(States(), QStringList({"Done", "Cancelled", "Not run"}));
    EXPECT_TRUE(PicturesOf("third").empty());
    EXPECT_TRUE(desktop->Messages.isEmpty()) << desktop->Messages.join("|").toStdString();
    ExpectOnlyWholePictures();
}

TEST_F(MainWindowQueueTest, AVideoThatCannotBeReadIsToldInItsRowAndTheOthersStillRun)
{
    const fs::path folder = scratch.File("holiday");
    Clip("a.mp4", 25, folder);
    testsupport::WriteRandomBytes(folder / "b.mp4", 4096);
    Clip("c.mp4", 25, folder);
    testsupport::WriteRandomBytes(folder / "notes.txt", 64); // no video: not queued
    Drop({QUrl::fromLocalFile(Q(folder))});
    SetRate("4");
    ASSERT_EQ(List()->topLevelItemCount(), 3);
    EXPECT_EQ(Cell(1, kName), "b.mp4");
    EXPECT_EQ(Cell(1, kLength), "?");

    QStringList asked;
    desktop->OnAskTips = [&](const QString& text) { asked << text; };
    Click(Own("RUN_BUTTON"));

    EXPECT_EQ(States(), QStringList({"Done", "Failed", "Done"}));
    EXPECT_FALSE(List()->topLevelItem(1)->toolTip(kState).isEmpty());
    EXPECT_EQ(PicturesOf("a").size(), 4u);
    EXPECT_EQ(PicturesOf("c").size(), 4u);
    ExpectOnlyWholePictures();
    // One question at the end of the queue, naming the output folder and the video that failed.
    ASSERT_EQ(asked.size(), 1) << asked.join("|").toStdString();
    EXPECT_TRUE(asked[0].contains("2 of 3 videos")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains("1 video could not be converted")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(Q(out / "OutputPics"))) << asked[0].toStdString() << " / " << Q(out / "OutputPics").toStdString();
    EXPECT_EQ(desktop->Messages, asked);
    EXPECT_EQ(EditText("path"), Q(folder / "a.mp4"));
}

TEST_F(MainWindowQueueTest, AFirstVideoThatCannotBeLoadedIsToldAndAnotherRowLoadsTheNext)
{
    const fs::path broken = clips / "broken.mp4";
    testsupport::WriteRandomBytes(broken, 4096);
    const fs::path good = Clip("good.mp4", 25);
    Drop({QUrl::fromLocalFile(Q(broken)), QUrl::fromLocalFile(Q(good))});
    ASSERT_EQ(desktop->Messages.size(), 1);
    EXPECT_EQ(desktop->Messages[0], "Fail to recognize the video format!");
    EXPECT_EQ(States(), QStringList({"Failed", "Queued"}));
    EXPECT_EQ(List()->topLevelItem(0)->toolTip(kState), "Fail to recognize the video format!");
    ClickRow(1);
    EXPECT_EQ(EditText("path"), Q(good));
    EXPECT_TRUE(Own("RUN_BUTTON")->isEnabled());
}

TEST_F(MainWindowQueueTest, OneDroppedFileShowsNoPanelAndTheWindowAsItAlwaysWas)
{
    const fs::path first = Clip("first.mp4", 25);
    const fs::path second = Clip("second.mp4", 25);
    Drop({QUrl::fromLocalFile(Q(first))});
    EXPECT_TRUE(Panel()->isHidden());
    EXPECT_EQ(Child<QWidget>("Display")->width(), window->width());

    Drop({QUrl::fromLocalFile(Q(first)), QUrl::fromLocalFile(Q(second))});
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_LT(Child<QWidget>("Display")->width(), window->width());

    // A single file again (a drop, the command line) makes the queue that one video.
    window->LoadFileAsDropped(Q(second));
    EXPECT_TRUE(Panel()->isHidden());
    EXPECT_EQ(Child<QWidget>("Display")->width(), window->width());
    SetRate("4");
    Click(Own("RUN_BUTTON"));
    EXPECT_EQ(PicturesOf("second").size(), 4u);
    EXPECT_TRUE(PicturesOf("first").empty());
    // The single video's own completion question, as always.
    EXPECT_EQ(desktop->Messages, QStringList({"Task has been finished.\nDo you want to open output folder?"}));
}

TEST_F(MainWindowQueueTest, EachVideoKeepsItsOwnMarkersAndTheWindowsChoicesHoldForAll)
{
    const fs::path first = Clip("first.mp4", 50);
    const fs::path second = Clip("second.mp4", 50, scratch.File("elsewhere"));
    desktop->OnOpenDialogForFiles = [&](QFileDialog&) { return QStringList{Q(first), Q(second)}; };
    Click(Own("OPEN_BUTTON"));
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    SetRate("4");
    window->ChooseEffect(PictureEffect::GrayScale);

    // The first video's window is one second of its two; the second keeps its whole length.
    window->SetTimeWindowFromDialog(500'000, 1'500'000);
    ClickRow(1);
    EXPECT_EQ(EditText("path"), Q(second));
    EXPECT_EQ(window->Video().StartPointUs, 0);
    EXPECT_EQ(window->Video().EndPointUs, window->Video().DurationUs);
    EXPECT_EQ(window->Choices().Effect, PictureEffect::GrayScale);
    ClickRow(0);
    EXPECT_EQ(window->Video().StartPointUs, 500'000);
    EXPECT_EQ(window->Video().EndPointUs, 1'500'000);

    Click(Own("RUN_BUTTON"));
    EXPECT_EQ(States(), QStringList({"Done", "Done"}));
    EXPECT_EQ(PicturesOf("first").size(), 4u);
    EXPECT_EQ(PicturesOf("second").size(), 8u);
    EXPECT_EQ(window->Choices().Effect, PictureEffect::GrayScale);
    EXPECT_EQ(EditText("path"), Q(first));
    EXPECT_EQ(window->Video().StartPointUs, 500'000);
}

TEST_F(MainWindowQueueTest, VideosWhosePicturesWouldShareNamesDoNotStart)
{
    const fs::path one = Clip("clip.mp4", 25, scratch.File("monday"));
    const fs::path other = Clip("clip.mov", 25, scratch.File("tuesday"));
    Drop({QUrl::fromLocalFile(Q(one)), QUrl::fromLocalFile(Q(other))});
    SetRate("4");
    Click(Own("RUN_BUTTON"));
    ASSERT_EQ(desktop->Messages.size(), 1);
    EXPECT_TRUE(desktop->Messages[0].contains("\"clip.mp4\" and \"clip.mov\"")) << desktop->Messages[0].toStdString();
    EXPECT_FALSE(fs::exists(out / "OutputPics"));
    EXPECT_EQ(States(), QStringList({"Queued", "Queued"}));

    // Taken out of the queue, the other one runs alone as a single video.
    ClickRow(1);
    Click(window->findChild<QWidget*>(QStringLiteral("QueueRemove")));
    EXPECT_TRUE(Panel()->isHidden());
    EXPECT_EQ(EditText("path"), Q(one));
}

TEST_F(MainWindowQueueTest, RemoveTakesOneVideoOutAndClearKeepsTheLoadedOne)
{
    const fs::path a = Clip("a.mp4", 25);
    const fs::path b = Clip("b.mp4", 25);
    const fs::path c = Clip("c.mp4", 25);
    Drop({QUrl::fromLocalFile(Q(a)), QUrl::fromLocalFile(Q(b)), QUrl::fromLocalFile(Q(c))});
    auto* remove = window->findChild<QWidget*>(QStringLiteral("QueueRemove"));
    auto* clear = window->findChild<QWidget*>(QStringLiteral("QueueClear"));

    // The loaded video taken out: its neighbour is loaded in its place.
    Click(remove);
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    EXPECT_EQ(Cell(0, kName), "b.mp4");
    EXPECT_EQ(EditText("path"), Q(b));
    EXPECT_EQ(List()->currentItem(), List()->topLevelItem(0));

    ClickRow(1);
    EXPECT_EQ(EditText("path"), Q(c));
    Click(clear);
    EXPECT_TRUE(Panel()->isHidden());
    EXPECT_EQ(EditText("path"), Q(c));
    EXPECT_EQ(Child<QWidget>("Display")->width(), window->width());
}

} // namespace
} // namespace velmora::windowtest
