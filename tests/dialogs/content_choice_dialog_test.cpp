// SPDX-License-Identifier: GPL-3.0-or-later
// The frames dialog's choices by content: the mode Scenes and the area the chevron opens, and the
// marks of where the pictures fall, found in the background while the dialog is open.
#include "dialogs/FramesDialog.h"

#include "media/FfmpegDecoder.h"
#include "run/ContentScan.h"
#include "video/VideoLoader.h"

#include "support/ContentClips.h"
#include "support/DialogTestWindow.h"
#include "support/TestClips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace velmora::dialogs {
namespace {

namespace fs = std::filesystem;
using testsupport::DialogTestWindow;
using testsupport::Find;

enum Mode { kPerSecond, kEveryNth, kFrameNumbers, kTimes, kKeyFrames, kScenes };

class ContentChoiceDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<testsupport::ScratchFolder>();
        // Large enough that its scan takes a while, to be changed or closed under way.
        scenes_ = testsupport::WriteSceneClip(Video(), 320, 180);
    }
    static void TearDownTestSuite() { folder_.reset(); }
    static fs::path Video() { return folder_->File("scenes.mp4"); }

    void SetUp() override
    {
        ASSERT_TRUE(LoadVideo(decoder, Video().string(), state).Ok());
        dialog->SetFrameStampsReader([this] { return decoder.FrameStamps(); });
        dialog->SetVideoPathReader([] { return Video().string(); });
        RecountOutputPictures(state, 1.0);
        dialog->ApplyLoadedVideo();
        QObject::connect(dialog.get(), &TForm_frames::ContentMarksChanged,
                         [this](const std::vector<std::int64_t>& times) { emitted.push_back(times); });
    }

    QComboBox& ModeList() { return Find<QComboBox>(*dialog, "FrameMode"); }
    QLineEdit& SceneThreshold() { return Find<QLineEdit>(*dialog, "SceneThreshold"); }
    QCheckBox& Sharpest() { return Find<QCheckBox>(*dialog, "SharpestBox"); }
    QCheckBox& Similar() { return Find<QCheckBox>(*dialog, "SimilarBox"); }
    QLineEdit& SimilarThreshold() { return Find<QLineEdit>(*dialog, "SimilarThreshold"); }
    QToolButton& Toggle() { return Find<QToolButton>(*dialog, "ContentToggle"); }
    QLabel& Status() { return Find<QLabel>(*dialog, "ContentStatus"); }
    QPushButton& Ok() { return Find<QPushButton>(*dialog, "Button1"); }
    bool AreaOpen() { return Find<QFrame>(*dialog, "Bevel2").isVisibleTo(dialog.get()); }

    // What the core finds for a choice over the whole video, by 1 picture a second where it goes
    // by the rate.
    static run::ContentScanOutcome CoreScan(const run::FrameChoice& choice)
    {
        media::FfmpegDecoder own(2);
        VideoState ownState;
        EXPECT_TRUE(LoadVideo(own, Video().string(), ownState).Ok());
        return run::ScanContent(own, *own.FrameStamps(), run::ScanRequestFor(choice, ownState, 1.0), std::stop_token{});
    }
    static std::vector<std::int64_t> CoreTimes(const run::FrameChoice& choice)
    {
        const run::ContentScanOutcome outcome = CoreScan(choice);
        std::vector<std::int64_t> times;
        for (const run::ContentMark& mark : outcome.Marks) {
            times.push_back(mark.Frame.TimeUs);
        }
        return times;
    }

    // Waits until the background scan is done and returns the marks it gave.
    std::vector<std::int64_t> WaitForMarks()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dialog->ContentScanUnderWay(); }, 120'000));
        return emitted.empty() ? std::vector<std::int64_t>{} : emitted.back();
    }

    // Waits until the scan is under way and has decoded part of the video.
    void WaitForScanUnderWay()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return Status().text().startsWith(QStringLiteral("Finding the pictures... ")) &&
                       !Status().text().endsWith(QStringLiteral(" 0 %"));
            },
            120'000));
        ASSERT_TRUE(dialog->ContentScanUnderWay());
    }

    static inline std::unique_ptr<testsupport::ScratchFolder> folder_;
    static inline testsupport::SceneClip scenes_;
    media::FfmpegDecoder decoder{2};
    VideoState state;
    DialogTestWindow main{QString()};
    std::unique_ptr<TForm_frames> dialog = std::make_unique<TForm_frames>(main.Button(), state, main.Window());
    std::vector<std::vector<std::int64_t>> emitted;
};

// The dialog keeps its size while no choice by content is made; each choice is handed over by OK
// and put back by a cancelled showing.
TEST_F(ContentChoiceDialogTest, EachChoiceIsGivenByOkAndPutBackByCancel)
{
    const QSize closed = dialog->size();
    EXPECT_EQ(closed, dialog->Layout()(QSize(272, 145)));
    DialogTestWindow::Open(*dialog);
    EXPECT_FALSE(AreaOpen());
    EXPECT_EQ(dialog->size(), closed);
    EXPECT_EQ(Toggle().toolTip(), QStringLiteral("Choice by content"));

    struct Case {
        Mode mode;
        const char* sceneThreshold;
        bool sharpest;
        const char* similarBelow; // nullptr: not left out
    };
    for (const Case c : {Case{kScenes, "12", false, nullptr}, Case{kPerSecond, nullptr, true, nullptr},
                         Case{kEveryNth, nullptr, true, "3"}, Case{kKeyFrames, nullptr, false, "2.5"},
                         Case{kScenes, "0.5", false, "100"}}) {
        DialogTestWindow::Open(*dialog);
        ModeList().setCurrentIndex(c.mode);
        // Scenes opens the area by itself; otherwise the chevron does.
        if (c.mode != kScenes && !Toggle().isChecked()) {
            QTest::mouseClick(&Toggle(), Qt::LeftButton);
        }
        ASSERT_TRUE(AreaOpen());
        EXPECT_GT(dialog->height(), closed.height());
        if (c.sceneThreshold != nullptr) {
            SceneThreshold().setText(QLatin1String(c.sceneThreshold));
        }
        Sharpest().setChecked(c.sharpest);
        Similar().setChecked(c.similarBelow != nullptr);
        if (c.similarBelow != nullptr) {
            SimilarThreshold().setText(QLatin1String(c.similarBelow));
        }
        QTest::mouseClick(&Ok(), Qt::LeftButton);
        ASSERT_FALSE(dialog->isVisible());
        const run::FrameChoice kept = *dialog->Choice();
        EXPECT_EQ(static_cast<int>(kept.Mode), c.mode == kScenes ? 5 : c.mode == kKeyFrames ? 4 : c.mode);
        if (c.sceneThreshold != nullptr) {
            EXPECT_DOUBLE_EQ(kept.SceneThreshold, std::stod(c.sceneThreshold));
        }
        EXPECT_EQ(kept.Sharpest, c.sharpest);
        EXPECT_EQ(kept.SkipSimilarBelow.has_value(), c.similarBelow != nullptr);
        if (c.similarBelow != nullptr && kept.SkipSimilarBelow) {
            EXPECT_DOUBLE_EQ(*kept.SkipSimilarBelow, std::stod(c.similarBelow));
        }

        // A change that is cancelled puts every control back, the area's size included.
        DialogTestWindow::Open(*dialog);
        EXPECT_TRUE(AreaOpen()) << "a choice by content opens the area by itself";
        ModeList().setCurrentIndex(kFrameNumbers);
        Sharpest().setChecked(!c.sharpest);
        Similar().setChecked(c.similarBelow == nullptr);
        SimilarThreshold().setText(QStringLiteral("7"));
        QTest::mouseClick(&Toggle(), Qt::LeftButton);
        EXPECT_EQ(dialog->size(), closed);
        dialog->close();
        const run::FrameChoice restored = *dialog->Choice();
        EXPECT_EQ(restored.Mode, kept.Mode);
        EXPECT_EQ(restored.SceneThreshold, kept.SceneThreshold);
        EXPECT_EQ(restored.Sharpest, kept.Sharpest);
        EXPECT_EQ(restored.SkipSimilarBelow, kept.SkipSimilarBelow);
        EXPECT_TRUE(AreaOpen());
        EXPECT_GT(dialog->height(), closed.height());
    }

    // The sharpest frame goes with a rate or every Nth frame only.
    DialogTestWindow::Open(*dialog);
    ModeList().setCurrentIndex(kFrameNumbers);
    EXPECT_FALSE(Sharpest().isEnabled());
    ModeList().setCurrentIndex(kEveryNth);
    EXPECT_TRUE(Sharpest().isEnabled());
    dialog->close();
}

// A threshold that cannot be read says why, and OK waits for one that can.
TEST_F(ContentChoiceDialogTest, UnreadableThresholdsAreToldAndOkWaits)
{
    DialogTestWindow::Open(*dialog);
    ModeList().setCurrentIndex(kScenes);
    for (const char* text : {"0.4", "101", "much"}) {
        SceneThreshold().setText(QLatin1String(text));
        EXPECT_FALSE(Ok().isEnabled()) << text;
        EXPECT_EQ(Find<QLabel>(*dialog, "ChoiceRefusal").text(),
                  QStringLiteral("The scene threshold \"%1\" is not a number from 0.5 to 100.").arg(QLatin1String(text)));
    }
    // The arrows step by half a percent within the range.
    SceneThreshold().setText(QStringLiteral("100"));
    EXPECT_TRUE(Ok().isEnabled());
    Find<ui::UpDownArrows>(*dialog, "UpDown3").Click(true);
    EXPECT_EQ(SceneThreshold().text(), QStringLiteral("100"));
    Find<ui::UpDownArrows>(*dialog, "UpDown3").Click(false);
    EXPECT_EQ(SceneThreshold().text(), QStringLiteral("99.5"));

    ModeList().setCurrentIndex(kPerSecond);
    Similar().setChecked(true);
    SimilarThreshold().setText(QStringLiteral("0"));
    EXPECT_FALSE(Ok().isEnabled());
    EXPECT_EQ(Status().text(), QStringLiteral("The near-duplicate threshold \"0\" is not a number from 0.5 to 100."));
    dialog->close();
}

// While Scenes is chosen the shots are found in the background: the marks are the frames the core
// finds for the same choice, the known cuts among them, and the count follows.
TEST_F(ContentChoiceDialogTest, MarksFallWhereTheCoreFindsThePictures)
{
    DialogTestWindow::Open(*dialog);
    ModeList().setCurrentIndex(kScenes);
    const std::vector<std::int64_t> marks = WaitForMarks();
    run::FrameChoice scenes;
    scenes.Mode = run::FrameChoiceMode::Scenes;
    EXPECT_EQ(marks, CoreTimes(scenes));
    const std::optional<std::vector<media::FrameStamp>> stamps = decoder.FrameStamps();
    ASSERT_TRUE(stamps);
    for (const std::int64_t cut : scenes_.Cuts) {
        EXPECT_NE(std::find(marks.begin(), marks.end(), (*stamps)[static_cast<std::size_t>(cut)].TimeUs), marks.end())
            << "no mark at the cut at frame " << cut;
    }
    EXPECT_EQ(Status().text(), QStringLiteral("%1 pictures").arg(marks.size()));
    EXPECT_EQ(Find<QLabel>(*dialog, "Label1").text(), QStringLiteral("Output Frames:%1").arg(marks.size()));

    // Near-duplicates by rate: the count and what is left out.
    ModeList().setCurrentIndex(kPerSecond);
    Similar().setChecked(true);
    SimilarThreshold().setText(QStringLiteral("4"));
    const std::vector<std::int64_t> kept = WaitForMarks();
    run::FrameChoice similar;
    similar.SkipSimilarBelow = 4.0;
    EXPECT_EQ(kept, CoreTimes(similar));
    const int leftOut = CoreScan(similar).LeftOutAsSimilar;
    ASSERT_GT(leftOut, 0) << "the shots' frames a second apart look alike";
    EXPECT_EQ(Status().text(),
              QStringLiteral("%1 pictures, %2 left out as near-duplicates").arg(kept.size()).arg(leftOut));

    // OK keeps the marks and puts the count on the frames button; a cancelled showing clears them.
    QTest::mouseClick(&Ok(), Qt::LeftButton);
    EXPECT_EQ(emitted.back(), kept);
    EXPECT_EQ(main.Button()->MYText(), QString::number(kept.size()));
    DialogTestWindow::Open(*dialog);
    dialog->close();
    EXPECT_TRUE(emitted.back().empty());

    // Once the part changes, the count is not known until the dialog looks again.
    dialog->RecountFromTimeWindow();
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("?"));
}

// A change while the scan is under way drops it: the only marks that ever come are the new
// choice's.
TEST_F(ContentChoiceDialogTest, AThresholdChangedWhileScanningLeavesNoStaleMarks)
{
    DialogTestWindow::Open(*dialog);
    ModeList().setCurrentIndex(kScenes);
    WaitForScanUnderWay();
    // Above every change: the first frame alone.
    SceneThreshold().setText(QStringLiteral("90"));
    EXPECT_EQ(Status().text(), QStringLiteral("Finding the pictures..."));
    const std::vector<std::int64_t> marks = WaitForMarks();
    run::FrameChoice scenes;
    scenes.Mode = run::FrameChoiceMode::Scenes;
    scenes.SceneThreshold = 90.0;
    EXPECT_EQ(marks, CoreTimes(scenes));
    ASSERT_EQ(marks.size(), 1u);
    for (const std::vector<std::int64_t>& times : emitted) {
        EXPECT_TRUE(times.empty() || times == marks) << times.size() << " marks of the dropped scan";
    }
    dialog->close();
}

// Closing the dialog, or destroying it, while a scan is under way stops the scan; nothing it finds
// arrives afterwards.
TEST_F(ContentChoiceDialogTest, ClosingWhileScanningIsSafe)
{
    DialogTestWindow::Open(*dialog);
    ModeList().setCurrentIndex(kScenes);
    WaitForScanUnderWay();
    dialog->close();
    EXPECT_FALSE(dialog->ContentScanUnderWay());
    QTest::qWait(500);
    for (const std::vector<std::int64_t>& times : emitted) {
        EXPECT_TRUE(times.empty());
    }

    DialogTestWindow::Open(*dialog);
    ModeList().setCurrentIndex(kScenes);
    WaitForScanUnderWay();
    dialog.reset();
    QTest::qWait(100);
}

} // namespace
} // namespace velmora::dialogs
