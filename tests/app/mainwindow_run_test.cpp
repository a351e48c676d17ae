// SPDX-License-Identifier: GPL-3.0-or-later
// The run started from the main window: the interface lock, the progress over the seek bar, the
// overwrite question through the confirmation dialog, and closing the window during a run.

#include "support/ScopedLocale.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "frames/widgets/EffectPicker.h"
#include "imaging/FileOutput.h"
#include "imaging/LocalFileName.h"
#include "mainwindow_fixture.h"
#include "media/FfmpegDecoder.h"
#include "run/RunEngine.h"
#include "support/FileFaults.h"

#include <QImageReader>
#include <QSettings>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;
using testsupport::FrameIndexInFile;

// The first test reads each control's enabled state before and after a run and expects the two to
// match, while RunAndWatch expects all of them to be disabled during it. RUN_BUTTON and cancel_run
// are not listed because a run hides the one and shows the other.
const char* const kLockedControls[] = {"GlintButton1", "GlintButton2", "GlintButton5", "GlintButton6",
                                       "GlintButton7", "STOP_BUTTON",  "PREV_BUTTON",  "NEXT_BUTTON",
                                       "PLAY_BUTTON",  "CAP_BUTTON",   "OPEN_BUTTON"};

// Each test starts with a four-second clip loaded, an output folder set and two pictures per
// second chosen, so an undisturbed run writes 8 pictures. Click on RUN_BUTTON returns only when
// the run has ended. Whatever a test does or observes during a run must therefore come from a
// timer or a hook set up before that click, and the results can be checked right after it.
class MainWindowRunTest : public MainWindowWithDialogsTest {
protected:
    fs::path clip = scratch.File("clip.mp4");
    fs::path out = scratch.File("out");

    void SetUp() override
    {
        // The window has to exist before the dialogs are attached to it and the clip is loaded
        // into it, so this call comes first.
        MainWindowTest::SetUp();
        AttachSettingsDialogs();

        testsupport::WriteClip(clip, testsupport::ClipRecipe{.FrameCount = 100}); // 4 s at 25 fps
        fs::create_directory(out);
        LoadThroughDialog(Q(clip));
        window->SetOutputFolder(Q(out)); // no trailing separator: the run adds it
        // The typed rate counts once the dialog's OK is pressed. 100 frames at 25 per second last
        // 4 s, and 2 pictures per second give 8, taken at 0, 0.5 and so on up to 3.5 s.
        framesDialog->findChild<QLineEdit*>(QStringLiteral("IPS"))->setText(QStringLiteral("2"));
        PressOk(*framesDialog);
    }


    // What the window looked like while the run was under way, seen by a timer inside its pumping.
    struct Seen {
        // The starting values are the ones the first test rejects, so a run that the timer never
        // saw fails there instead of passing unnoticed.
        bool observed = false;
        bool anyLockedEnabled = true;
        bool runHidden = false;
        bool cancelShown = false;
        bool markersHidden = false;
        std::vector<QString> progressTexts;
    };

    // Starts a run and samples the window from inside it. A timer with interval 0 fires whenever
    // events are processed, and during the blocking Click that happens only when the run itself
    // pumps them.
    Seen RunAndWatch()
    {
        Seen seen;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // A visible cancel button is the sign that a run is under way. Ticks before the
            // buttons are swapped, or after they are swapped back, must not be sampled as part of
            // the run.
            if (!Own("cancel_run")->isVisible()) {
                return;
            }
            // The lock is judged once, at the first tick of the run, whereas the progress text
            // below is gathered at every tick.
            if (!seen.observed) {
                seen.observed = true;
                // Cleared here so that the loop can OR the controls together: a single enabled one
                // makes it true and it stays true.
                seen.anyLockedEnabled = false;
                for (const char* name : kLockedControls) {
                    seen.anyLockedEnabled = seen.anyLockedEnabled || Own(name)->isEnabled();
                }
                seen.runHidden = !Own("RUN_BUTTON")->isVisible();
                seen.cancelShown = Own("cancel_run")->isVisible();
                seen.markersHidden = !Own<QWidget>("Panel1")->isVisible() && !Own<QWidget>("Panel2")->isVisible();
            }
            auto* label = Own<QLabel>("Label11");
            // Many ticks see the same percentage, so a text is stored only when it differs from
            // the last one stored. The empty check must come first, since back() on an empty
            // vector is undefined.
            if (label->isVisible() && (seen.progressTexts.empty() || seen.progressTexts.back() != label->text())) {
                seen.progressTexts.push_back(label->text());
            }
        });
        watch.start();
        Click(Own("RUN_BUTTON"));
        watch.stop();
        return seen;
    }

    // Counts directory entries by their extension alone, so a folder named like a picture counts
    // too. The directory iterator throws when OutputPics does not exist, so call this only after a
    // run that has created the folder.
    int PicturesWritten() const
    {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
            count += entry.path().extension() == ".jpg" ? 1 : 0;
        }
        return count;
    }
};

TEST_F(MainWindowRunTest, RunLocksTheWindowShowsProgressAndUnlocksAfterwards)
{
    ASSERT_TRUE(Own("RUN_BUTTON")->isEnabled());
    std::vector<bool> enabledBefore;
    // Some of these controls may be disabled even when idle, so their states are recorded rather
    // than assumed to be enabled.
    for (const char* name : kLockedControls) {
        enabledBefore.push_back(Own(name)->isEnabled());
    }
    const Seen seen = RunAndWatch();

    ASSERT_TRUE(seen.observed);
    EXPECT_FALSE(seen.anyLockedEnabled);
    EXPECT_TRUE(seen.runHidden);
    EXPECT_TRUE(seen.cancelShown);
    EXPECT_TRUE(seen.markersHidden);
    ASSERT_FALSE(seen.progressTexts.empty());
    // The last text seen has to be the full percentage, which means the run still processes events
    // with the label visible after reaching its end.
    EXPECT_EQ(seen.progressTexts.back(), QStringLiteral("100 %"));

    EXPECT_EQ(PicturesWritten(), 8);
    EXPECT_EQ(Own<QLineEdit>("Edit1")->text(), Q(out) + "/");
    EXPECT_TRUE(desktop->Messages.contains(QStringLiteral("Task has been finished.\nDo you want to open output folder?")));
    std::size_t i = 0;
    for (const char* name : kLockedControls) {
        // The states were pushed in the order of kLockedControls, so this loop must walk the same
        // list for the index to match.
        EXPECT_EQ(Own(name)->isEnabled(), enabledBefore[i++]) << name; // as before the run
    }
    EXPECT_TRUE(Own("RUN_BUTTON")->isVisible());
    EXPECT_FALSE(Own("cancel_run")->isVisible());
    EXPECT_FALSE(Own<QLabel>("Label11")->isVisible());
    EXPECT_TRUE(Own<QWidget>("Panel1")->isVisible());
}

// Yes to the completion question shows the last picture in the file manager; when no file
// manager can be started, the window says so rather than nothing.
TEST_F(MainWindowRunTest, YesToTheCompletionQuestionSaysWhenTheFolderCannotBeShown)
{
    desktop->TipsAnswer = true;
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "a file manager starts" : "none starts");
        desktop->DesktopOpens = opens;
        desktop->Messages.clear();
        desktop->ShownInFileManager.clear();
        // Without this the second pass would find the first pass's pictures and ask about
        // overwriting them, and no timer here answers that dialog.
        fs::remove_all(out / "OutputPics");
        RunAndWatch();
        ASSERT_EQ(PicturesWritten(), 8);
        ASSERT_EQ(desktop->ShownInFileManager.size(), 1);
        // The slash at the end of the prefix shows that a path inside OutputPics was handed over,
        // not the folder itself.
        EXPECT_TRUE(desktop->ShownInFileManager[0].startsWith(Q(out / "OutputPics") + "/"))
            << desktop->ShownInFileManager[0].toStdString();
        QStringList expected{QString::fromLatin1(run::kCompletionQuestion)};
        if (!opens) {
            expected << QStringLiteral("Velmora could not open the folder %1: no file manager could be started.")
                            .arg(Q(out / "OutputPics"));
        }
        // Whole lists are compared, so the order counts as well: the question comes first, then
        // the failure notice if nothing could be opened.
        EXPECT_EQ(desktop->Messages, expected);
    }
}

TEST_F(MainWindowRunTest, AVideoWhoseNameIsNoUtf8GivesItsPicturesThatName)
{
    // The byte E9 followed by a dot is not valid UTF-8, so this name cannot pass through a plain
    // UTF-8 conversion and come back unchanged. That is why it is loaded through
    // LocalFileNameText.
    const fs::path latin = scratch.File("caf\xE9.mp4");
    fs::copy_file(clip, latin);
    LoadThroughDialog(imaging::LocalFileNameText(latin.string()));
    ASSERT_TRUE(desktop->Messages.isEmpty()) << desktop->Messages.join("|").toStdString();
    Click(Own("RUN_BUTTON"));
    // The literal is split because a hex escape takes in every hex digit that follows it. Written
    // as one piece, the 0 of the picture number would become part of the escape.
    EXPECT_EQ(FrameIndexInFile(out / "OutputPics" / "caf\xE9" "0.jpg"), 0);
    EXPECT_EQ(FrameIndexInFile(out / "OutputPics" / "caf\xE9" "7.jpg"), 88); // the first frame at or after 3.5 s
}

// Where decimals are written with a comma, a rate typed with one runs; a rate that cannot be read
// in the user's locale is said so at Start, and nothing is written.
TEST_F(MainWindowRunTest, ACommaLocaleRunsItsRatesAndSaysWhenOneCannotBeRead)
{
    const testsupport::ScopedDefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    auto* rate = framesDialog->findChild<QLineEdit*>(QStringLiteral("IPS"));
    // In German the point groups thousands, and a group of one digit is malformed, so the text is
    // rejected rather than read as 25.
    rate->setText(QStringLiteral("2.5")); // no number in German
    PressOk(*framesDialog);
    desktop->Messages.clear();
    Click(Own("RUN_BUTTON"));
    ASSERT_EQ(desktop->Messages.size(), 1);
    EXPECT_TRUE(desktop->Messages[0].contains(QStringLiteral("\"2.5\""))) << desktop->Messages[0].toStdString();
    // The missing folder shows that the rate is checked before the run creates anything on disk.
    EXPECT_FALSE(fs::exists(out / "OutputPics"));

    rate->setText(QStringLiteral("2,5"));
    PressOk(*framesDialog);
    desktop->Messages.clear();
    Click(Own("RUN_BUTTON"));
    EXPECT_EQ(PicturesWritten(), 10); // 2.5 per second over 4 s
    EXPECT_TRUE(desktop->Messages.contains(QString::fromLatin1(run::kCompletionQuestion)));
}

TEST_F(MainWindowRunTest, SecondRunAsksThroughTheConfirmationDialog)
{
    RunAndWatch();
    ASSERT_EQ(PicturesWritten(), 8);
    // Drops the first run's completion question, so that the empty list checked at the end speaks
    // for the second run alone.
    desktop->Messages.clear();

    // Answer the first question with Cancel: the run stops, nothing more is asked.
    int questions = 0;
    QString question;
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // The question appears while the click on RUN_BUTTON is still being handled, so only this
        // timer can answer it. Without an answer the run would wait.
        if (sure->isVisible()) {
            ++questions;
            question = sure->Label1->text();
            QTest::mouseClick(sure->cancel_button, Qt::LeftButton, {}, QPoint(5, 5));
        }
    });
    answer.start();
    Click(Own("RUN_BUTTON"));
    answer.stop();
    // All 8 pictures exist already, so a Cancel that merely skipped one picture would bring up a
    // second question for clip1.jpg.
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(question, QStringLiteral("clip0.jpg\nalready exist,overwrite currently file?"));
    EXPECT_TRUE(desktop->Messages.isEmpty()); // Cancel at the first picture: no completion question
    EXPECT_TRUE(Own("RUN_BUTTON")->isVisible());
}

TEST_F(MainWindowRunTest, CancelButtonStopsTheRunAndLeavesWholePictures)
{
    QTimer cancel;
    cancel.setInterval(0);
    int seenRunning = 0;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        // The counter moves only while the run is active, because && stops at a hidden cancel
        // button. It equals 3 just once, so the button is clicked a single time.
        if (Own("cancel_run")->isVisible() && ++seenRunning == 3) {
            Click(Own("cancel_run"));
        }
    });
    cancel.start();
    Click(Own("RUN_BUTTON"));
    cancel.stop();
    EXPECT_LT(PicturesWritten(), 8);
    EXPECT_TRUE(desktop->Messages.isEmpty());
    for (const auto& entry : fs::directory_iterator(out / "OutputPics")) {
        // Any other extension here would be a leftover of a picture that was begun but not
        // finished.
        EXPECT_EQ(entry.path().extension(), ".jpg") << entry.path();
    }
}

TEST_F(MainWindowRunTest, ClosingDuringARunCancelsItFirst)
{
    QTimer closer;
    closer.setInterval(0);
    // Every tick during the run asks the window to close again, so it must bear repeated requests
    // until the run has stopped. The window object outlives its closing, as its visibility is read
    // afterwards.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (Own("cancel_run")->isVisible()) {
            window->close();
        }
    });
    closer.start();
    Click(Own("RUN_BUTTON"));
    closer.stop();
    EXPECT_FALSE(window->isVisible());
    EXPECT_LT(PicturesWritten(), 8);
    EXPECT_TRUE(desktop->Messages.isEmpty());
}

// The frame a written picture shows, read by FFmpeg's image decoders; -1 when unreadable.
TEST_F(MainWindowRunTest, SeekBarClicksDuringARunDoNotReachTheRun)
{
    // At the clip's own frame rate picture n must show frame n, so a seek that reached the run
    // would turn up as a wrong frame number in the loop below.
    framesDialog->findChild<QLineEdit*>(QStringLiteral("IPS"))->setText(QStringLiteral("25")); // every frame
    PressOk(*framesDialog);
    auto* bar = Own<QWidget>("Image9");
    QTimer clicker;
    clicker.setInterval(0);
    int runningTicks = 0;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (!Own("cancel_run")->isVisible()) {
            return;
        }
        // At a quarter, three quarters, and past the end point, again and again.
        const int xs[] = {bar->width() / 4, bar->width() * 3 / 4, bar->width() - 2};
        // The click goes to the native window in window coordinates, not straight to the bar, so
        // it takes the path of a real mouse click. The remainder by 3 cycles through the
        // positions: ticks 0, 1, 2, 3 use entries 0, 1, 2, 0.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(window.get(), QPoint(xs[runningTicks++ % 3], bar->height() / 2)));
    });
    clicker.start();
    Click(Own("RUN_BUTTON"));
    clicker.stop();

    // With only a few clicks during the run, the picture checks would prove little.
    ASSERT_GT(runningTicks, 10);
    ASSERT_EQ(PicturesWritten(), 100);
    for (int n = 0; n < 100; ++n) {
        char name[16];
        // 100 pictures get three-digit numbers, clip000 to clip099, where 8 pictures get one
        // digit. The longest name takes 12 bytes with its terminator, which fits the buffer.
        std::snprintf(name, sizeof name, "clip%03d.jpg", n);
        EXPECT_EQ(FrameIndexInFile(out / "OutputPics" / name), n) << name;
    }
    EXPECT_TRUE(desktop->Messages.contains(QString::fromLatin1(run::kCompletionQuestion)));
}

// "Windows 256 Colors" through the window: the format dialog's choice reaches the encoder path,
// which writes one GIF named after the whole video file name while the window keeps answering.
TEST_F(MainWindowRunTest, Windows256ColorsWritesTheGifThroughTheEncoder)
{
    auto* formats = format->findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    auto* quality = format->findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    ASSERT_NE(formats, nullptr);
    ASSERT_NE(quality, nullptr);
    // The enum value serves as the list index, so the entries in the dialog must stay in the order
    // of the enum.
    formats->setCurrentIndex(static_cast<int>(imaging::OutputFormat::AnimatedGif));
    quality->setCurrentIndex(static_cast<int>(imaging::GifQuality::Windows256));
    PressOk(*format);
    desktop->Messages.clear();
    Click(Own("RUN_BUTTON"));

    // This path keeps the video's extension in the name, while the other animated GIF tests look
    // for clip.gif.
    const fs::path gif = out / "OutputPics" / "clip.mp4.gif";
    ASSERT_TRUE(fs::exists(gif)) << desktop->Messages.join(QLatin1Char('|')).toStdString();
    QImageReader reader(Q(gif));
    EXPECT_EQ(reader.imageCount(), 8); // 2 pictures per second over 4 s
    EXPECT_EQ(reader.size(), QSize(160, 120));
    EXPECT_TRUE(desktop->Messages.contains(QString::fromLatin1(run::kCompletionQuestion)));
    EXPECT_TRUE(Own("RUN_BUTTON")->isVisible());
}

// The encoder path takes its percentage away before it asks whether to open the folder, after a
// task that ran to its end and after one stopped by the cancel button alike; the strip stays.
TEST_F(MainWindowRunTest, EncoderPathHidesThePercentageBeforeItsCompletionQuestion)
{
    format->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(static_cast<int>(imaging::OutputFormat::AnimatedGif));
    format->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentIndex(static_cast<int>(imaging::GifQuality::Windows256));
    PressOk(*format);
    auto* percentage = Own<QLabel>("Label11");
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "ran to its end");
        // Both passes write the same file name, so the first result is removed to keep an
        // overwrite question out of the second pass.
        fs::remove_all(out / "OutputPics");
        desktop->Messages.clear();
        int questions = 0;
        bool percentageShownAtQuestion = true;
        // The hook runs at the moment the question is asked, which is the only point where the
        // order of hiding and asking can be seen. The flag starts as true, so a hook that never
        // ran could not pass for a hidden label.
        desktop->OnAskTips = [&](const QString&) {
            ++questions;
            percentageShownAtQuestion = percentage->isVisible();
        };
        bool percentageShownInRun = false;
        bool cancelled = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!Own("cancel_run")->isVisible() || questions > 0) {
                return;
            }
            percentageShownInRun = percentageShownInRun || percentage->isVisible();
            // The flag limits the cancel to one click, although the button may stay visible for
            // further ticks.
            if (cancel && !cancelled) {
                cancelled = true;
                Click(Own("cancel_run"));
            }
        });
        watch.start();
        Click(Own("RUN_BUTTON"));
        watch.stop();
        // The hook holds references to variables of this loop pass, so it must be dropped before
        // they go out of scope.
        desktop->OnAskTips = {};

        EXPECT_TRUE(percentageShownInRun);
        EXPECT_EQ(cancelled, cancel);
        ASSERT_EQ(questions, 1) << desktop->Messages.join(QLatin1Char('|')).toStdString();
        // Here a cancelled task asks the completion question too, unlike the run that writes
        // numbered pictures, which stays silent after a cancel.
        EXPECT_EQ(desktop->Messages, QStringList{QString::fromLatin1(run::kCompletionQuestion)});
        EXPECT_FALSE(percentageShownAtQuestion);
        EXPECT_FALSE(percentage->isVisible());
    }
}

// A stored format outside the list leaves the format list with no selection; the run writes
// numbered still GIFs for it, and the format button says so before anything is written.
TEST_F(MainWindowRunTest, AStoredFormatOutsideTheListWritesWhatTheButtonNames)
{
    for (const char* stored : {"14", "-1"}) {
        SCOPED_TRACE(stored);
        // The old dialogs are detached before the stored setting changes, and the ones attached
        // below start from the new value.
        window->AttachDialogs({});
        {
            // The inner block matters: QSettings writes its pending changes when it is destroyed,
            // so the file is up to date before the dialogs are attached again.
            QSettings ini(SettingsFolder() + "Setup.ini", QSettings::IniFormat);
            ini.setValue("Setup/OutputFormat", QString::fromLatin1(stored));
        }
        AttachSettingsDialogs();
        // The dialogs were attached afresh, so the rate entered in SetUp is typed and confirmed
        // again.
        framesDialog->findChild<QLineEdit*>(QStringLiteral("IPS"))->setText(QStringLiteral("2"));
        PressOk(*framesDialog);
        ASSERT_EQ(format->FormatIndex(), -1);
        EXPECT_EQ(Own("GlintButton6")->MYText(), "Still GIF");

        fs::remove_all(out / "OutputPics");
        desktop->Messages.clear();
        Click(Own("RUN_BUTTON"));
        EXPECT_EQ(desktop->Messages, QStringList{QString::fromLatin1(run::kCompletionQuestion)});
        for (int n = 0; n < 8; ++n) {
            const fs::path still = out / "OutputPics" / ("clip" + std::to_string(n) + ".gif");
            ASSERT_TRUE(fs::exists(still)) << still;
            QImageReader reader(Q(still));
            EXPECT_EQ(reader.format(), "gif") << still;
            // A count of one tells a still GIF from an animated one, which the format name alone
            // cannot do.
            EXPECT_EQ(reader.imageCount(), 1) << still;
            // Two pictures a second of a 25 fps clip: every twelfth and a half frame.
            EXPECT_NEAR(FrameIndexInFile(still), n * 12.5, 1.0) << still;
        }
    }
}

TEST_F(MainWindowRunTest, PicturesThatCouldNotBeWrittenAreReportedNotAFinishedTask)
{
    fs::create_directories(out / "OutputPics" / "clip3.jpg"); // a folder where a picture should go
    desktop->Messages.clear();
    // Replace every existing file, so that the run tries to write over the folder.
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (sure->isVisible()) {
            // Yes to all lets the run carry on to the folder standing in for clip3.jpg, where the
            // write must fail, and on to the pictures after it.
            QTest::mouseClick(sure->yesall_button, Qt::LeftButton, {}, QPoint(5, 5));
        }
    });
    answer.start();
    Click(Own("RUN_BUTTON"));
    answer.stop();

    // PicturesWritten goes by extension only, so the folder is included: 7 + 1 = 8.
    EXPECT_EQ(PicturesWritten(), 8); // seven pictures and the folder
    EXPECT_TRUE(fs::is_directory(out / "OutputPics" / "clip3.jpg"));
    // The failure report takes the place of the completion question, so there is exactly one
    // message.
    ASSERT_EQ(desktop->Messages.size(), 1) << desktop->Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(desktop->Messages[0].startsWith(QStringLiteral("1 of 8 pictures could not be written: ")))
        << desktop->Messages[0].toStdString();
    EXPECT_TRUE(desktop->Messages[0].contains(QString::fromLocal8Bit(std::strerror(EISDIR))))
        << desktop->Messages[0].toStdString();
}

TEST_F(MainWindowRunTest, AnAnimatedGifThatCannotBeFinishedShowsWhy)
{
    format->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(static_cast<int>(imaging::OutputFormat::AnimatedGif));
    PressOk(*format);
    testsupport::FaultyFileCalls disk;
    disk.DiskBytesLeft = 100;
    // Declared after disk, so it is destroyed first and the faulty calls are no longer in force
    // when disk goes away.
    const imaging::ScopedFileCalls scoped(disk);
    desktop->Messages.clear();
    Click(Own("RUN_BUTTON"));
    // An animation that ran out of space must not leave a partial file under its final name.
    EXPECT_FALSE(fs::exists(out / "OutputPics" / "clip.gif"));
    ASSERT_EQ(desktop->Messages.size(), 1) << desktop->Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(desktop->Messages[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << desktop->Messages[0].toStdString();
}

TEST_F(MainWindowRunTest, AFullBestQualityStripSaysHowManyFramesItKept)
{
    format->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(static_cast<int>(imaging::OutputFormat::AnimatedGif));
    format->findChild<QComboBox*>(QStringLiteral("ComboBox2"))->setCurrentIndex(0); // "Best Quality (slowest)"
    PressOk(*format);
    size->findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->click();
    auto* constrained = size->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    if (constrained->isChecked()) {
        // A click, unlike setting the state directly, goes through the same signals as a user's
        // action.
        constrained->click(); // the height alone, not the video's proportions
    }
    size->findChild<QLineEdit*>(QStringLiteral("pic_width"))->setText(QStringLiteral("16"));
    size->findChild<QLineEdit*>(QStringLiteral("pic_height"))->setText(QStringLiteral("16000"));
    PressOk(*size);
    desktop->Messages.clear();
    // Three pictures take 48000 rows of the strip's 63000, and a fourth would need 64000, so the
    // other five are dropped and the message must say so.
    Click(Own("RUN_BUTTON")); // 8 pictures; 63000 div 16000 = 3 fit the strip
    ASSERT_TRUE(fs::exists(out / "OutputPics" / "clip.gif"));
    EXPECT_EQ(desktop->Messages.size(), 2) << desktop->Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(desktop->Messages.contains(QStringLiteral("Kept 3 of 8 frames: an animated GIF of this height holds at most 3.")))
        << desktop->Messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(MainWindowRunTest, ARunAfterLoadingAVideoWithoutPicturesWritesNoneOfTheOldVideo)
{
    // A complete run of the old video comes first, so that any pictures or state it left behind
    // could show up in the second run.
    RunAndWatch();
    ASSERT_EQ(PicturesWritten(), 8);
    fs::remove_all(out / "OutputPics");

    testsupport::ClipRecipe spec;
    spec.FrameCount = 100;
    spec.Codec = testsupport::ClipCodec::H264;
    const fs::path cut = scratch.File("cut.mkv");
    testsupport::WriteClip(cut, spec);
    std::ifstream in(cut, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The marker's position is found in the copy read above, and 16 bytes are kept from its first
    // byte on. The file can still be opened as a video, but holds no picture that can be decoded.
    fs::resize_file(cut, bytes.find("\x1F\x43\xB6\x75") + 16); // cut just after the header
    LoadThroughDialog(Q(cut));
    // Loading must succeed for the cut file. Otherwise the old video would still be the current
    // one and the run below would test nothing new.
    ASSERT_EQ(EditText("path"), Q(cut));
    desktop->Messages.clear();

    Click(Own("RUN_BUTTON"));
    // The run may or may not have created the folder. The existence check comes first because
    // is_empty throws on a missing path.
    EXPECT_TRUE(!fs::exists(out / "OutputPics") || fs::is_empty(out / "OutputPics"));
    ASSERT_EQ(desktop->Messages.size(), 1) << desktop->Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(desktop->Messages[0].contains(QStringLiteral("could not be decoded"))) << desktop->Messages[0].toStdString();
}

} // namespace
} // namespace velmora::windowtest
