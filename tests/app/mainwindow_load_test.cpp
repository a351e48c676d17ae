// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a video in the main window: the open dialog, the path box, drops, the command line's
// route, the texts and controls after a load, failures and closing during a load.
#include "ui/PictureImage.h"
#include "mainwindow_fixture.h"

#include <QTreeWidget>

#include "app/CommandLine.h"
#include "imaging/LocalFileName.h"
#include "support/CapturedOutput.h"

#include "controls/PictureBox.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "frames/widgets/EffectPicker.h"
#include "support/ScriptedDecoder.h"
#include "video/PreviewFit.h"

#include <QPointer>
#include <QRadioButton>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <fstream>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;
using testsupport::ClipRecipe;

// The clips are made once for all tests of this file.
class Clips {
public:
    // The static is built on the first call, so the clips are encoded once, when a test first
    // needs them, and are destroyed at program end. The tests share them and get a const
    // reference, so a test that needs a special or broken file writes it into its own scratch
    // folder.
    static const Clips& Get()
    {
        static const Clips clips;
        return clips;
    }
    // Must stay the first member: members are initialised in the order of their declaration, and
    // the initialiser of each path below calls folder.File.
    testsupport::ScratchFolder folder;
    fs::path Small = folder.File("small clip.mp4");       // 160 x 120, 25 fps, 2 s
    // 30 frames at 30000/1001, about 29.97 a second, last 1.001 s. The tests expect "29 FPS" and
    // "00:00:01" for it, so the window's summary cuts fractions off and does not round the rate up
    // to 30.
    fs::path Ntsc = folder.File("ntsc.mkv");              // 320 x 240, 30000/1001, 30 frames
    fs::path Quoted = folder.File("it's \"quoted\" ü 日本.avi");
    fs::path Audio = folder.File("tone.wav");
    fs::path Phone = folder.File("phone.mp4");            // stored 160 x 120, shown turned a quarter: 120 x 160
    // The space and the dot end the two hex escapes. A hex digit directly after one of them would
    // be read as part of the escape.
    fs::path Latin = folder.File("caf\xE9 \xFF.mp4");     // a name that is no UTF-8; as Small
    fs::path Damaged = folder.File("damaged.mp4");        // its decoder complains in its own log

private:
    // Private, so Get is the one way to reach the clips. The paths are already set when this body
    // runs; it only fills the files behind them.
    Clips()
    {
        testsupport::WriteClip(Small, ClipRecipe{.RateNum = 25, .RateDen = 1, .Width = 160, .Height = 120, .FrameCount = 50});
        testsupport::WriteClip(Ntsc, ClipRecipe{.RateNum = 30000, .RateDen = 1001, .Width = 320, .Height = 240, .FrameCount = 30});
        testsupport::WriteClip(Quoted, ClipRecipe{.RateNum = 10, .RateDen = 1, .Width = 96, .Height = 64, .FrameCount = 30});
        testsupport::WriteAudioOnly(Audio, 1.0);
        testsupport::WriteClip(Phone, ClipRecipe{.RateNum = 25, .RateDen = 1, .Width = 160, .Height = 120, .FrameCount = 50,
                                               .DisplayTurnDegrees = 90.0});
        // Small has to be written before this copy. As the contents are the same, the tests with
        // this name can expect the summary of Small: 2 s, 160 x 120, 25 FPS.
        fs::copy_file(Small, Latin);
        testsupport::WriteDamagedH264(Damaged, 50);
    }
};

// Expected both for files that do not open and for a file that opens but has no duration, so the
// text alone does not tell the two failures apart.
constexpr const char* kUnrecognized = "Fail to recognize the video format!";

// The buttons that act on a loaded video. They are enabled and disabled together, while the open
// button stays enabled in either state.
const char* const kPlayerButtons[] = {"PLAY_BUTTON", "PAUSE_BUTTON", "STOP_BUTTON", "PREV_BUTTON", "NEXT_BUTTON"};

// The window with the settings dialogs created as the start-up does. They are the window's
// children and go with it, also when a test makes a window afresh (which then has none).
class MainWindowLoadTest : public MainWindowTest {
protected:
    // QPointer turns null when its object is deleted. After a test replaces or resets the window
    // these pointers are therefore null rather than dangling, and must not be dereferenced.
    QPointer<frames::TForm_Effects> effects;
    QPointer<dialogs::TForm_size> size;
    QPointer<dialogs::TForm_frames> framesDialog;
    QPointer<dialogs::TForm_Format> format;

    void SetUp() override
    {
        // Has to run first, since the dialogs below take the window's buttons, its state and the
        // window itself as parent.
        MainWindowTest::SetUp();
        // The callback captures the fixture, not the window, and looks the window up when an
        // effect is chosen. The raw new is no leak: the window is the parent and deletes the
        // dialog.
        effects = new frames::TForm_Effects([this](PictureEffect effect) { window->ChooseEffect(effect); }, window.get());
        size = new dialogs::TForm_size(window->SizeButton(), window->State(), window.get());
        framesDialog = new dialogs::TForm_frames(window->FramesButton(), window->State(), window.get());
        format = new dialogs::TForm_Format(window->FormatButton(), window->SettingsFolder(), window.get());
        // From here on a load can refresh the dialogs, which
        // LoadResetsTheSizeFramesAndEffectChoices relies on. A window from MakeWindow goes without
        // this step.
        window->AttachDialogs({effects, size, framesDialog, format});
    }

    // The frame index shown in the display, read from the fitted picture area.
    int ShownFrameIndex() const
    {
        // Turned into one fixed pixel format first, so the pixel reading below does not depend on
        // the format in which the display keeps its picture.
        const QImage shown = Child<TPaintBox>("Display")->Picture().convertToFormat(QImage::Format_RGB32);
        // Video names the alias declared further down in the class; a member function's body sees
        // the whole class, so the order does not matter.
        const Video& video = window->Video();
        // The video keeps its aspect inside the display, so there can be borders around it. Only
        // the fitted part is cut out, because borders would shift the places where the index is
        // read.
        const imaging::PixelRect fit = FitRect(video.VideoWidth, video.VideoHeight, {0, 0, shown.width(), shown.height()});
        const QImage area = shown.copy(fit.Left, fit.Top, fit.Width(), fit.Height());
        // The answer comes from the pixels on show, not from the window's own state, so it also
        // catches a display that was not repainted after a load.
        return testsupport::FrameIndexOf(ui::PictureFromImage(area));
    }
    using Video = VideoState;

    // For windows without a loaded video. The open button is checked as well, because a window
    // that disabled it too could never load anything again.
    void ExpectNoVideoControls() const
    {
        for (const char* name : kPlayerButtons) {
            EXPECT_FALSE(Button(name)->isEnabled()) << name;
        }
        EXPECT_TRUE(Button("OPEN_BUTTON")->isEnabled());
    }
};

TEST_F(MainWindowLoadTest, OpenDialogOffersTheMediaFiltersWithAllMediaSelected)
{
    QStringList filters;
    QString selected;
    // Starts at a value other than the expected ExistingFiles, so the check below cannot pass if
    // the handler never ran.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // Stands in for the user at the dialog: it reads the dialog's settings while the dialog exists
    // and returns the chosen file. The copies are checked after the click.
    desktop->OnOpenDialog = [&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        selected = dialog.selectedNameFilter();
        mode = dialog.fileMode();
        return QString(); // cancelled
    };
    const QString pathBefore = EditText("path");
    Click(Button("OPEN_BUTTON"));

    // ASSERT and not EXPECT, because the lines below index the list up to 7 and a shorter list has
    // to end the test here.
    ASSERT_EQ(filters.size(), 8);
    const char* const descriptions[] = {"AVI *.avi", "MPEG *.mpg;*.mpeg;*.m1v;*.mp2", "Windows Media *.wmv;*.wm;*.asf",
                                        "DVD *.vob", "MicroSoft TV *.dvr-ms", "RealMedia *.rm;*.rmvb", "All Media",
                                        "Other Media *.*"};
    for (int i = 0; i < 8; ++i) {
        // The added " (" makes sure that the description ends there. Without it a longer one, such
        // as "DVD *.vob;*.ifo", would also match "DVD *.vob".
        EXPECT_TRUE(filters[i].startsWith(QString::fromUtf8(descriptions[i]) + " (")) << filters[i].toStdString();
    }
    EXPECT_EQ(filters[6], "All Media (*.avi *.mpg *.mpeg *.m1v *.mp2 *.wmv *.wm *.asf *.vob *.flv *.swf *.dvr-ms *.rm "
                          "*.rmvb *.mp4 *.3gp *.mov *.mkv)");
    EXPECT_EQ(selected, filters[6]);
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);

    // Cancelling changed nothing, not even the path box.
    EXPECT_EQ(EditText("path"), pathBefore);
    EXPECT_TRUE(desktop->Messages.isEmpty());
    EXPECT_EQ(window->Video().FrameCount, 0);
    ExpectNoVideoControls();
}

TEST_F(MainWindowLoadTest, LoadThroughTheOpenDialogShowsTheVideoAndEnablesItsControls)
{
    const Clips& clips = Clips::Get();
    LoadThroughDialog(Q(clips.Small));

    EXPECT_TRUE(desktop->Messages.isEmpty()) << desktop->Messages.join("|").toStdString();
    EXPECT_EQ(EditText("path"), Q(clips.Small));
    // 50 frames at 25 a second give the 2 seconds. The end point below shows the same time, since
    // a fresh load selects the whole video.
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:02 / 160 x 120 / 25 FPS");
    EXPECT_EQ(Button("GlintButton2")->MYText(), "160 x 120");
    EXPECT_EQ(Button("GlintButton5")->MYText(), "None");
    EXPECT_EQ(Button("GlintButton7")->MYText(), "2");
    EXPECT_EQ(Button("GlintButton6")->MYText(), "JPG");
    EXPECT_EQ(LabelText("Label9"), "Start point: 00:00:00");
    EXPECT_EQ(LabelText("Label12"), "End point: 00:00:02");

    const VideoState& video = window->Video();
    EXPECT_EQ(video.FrameCount, 50);
    EXPECT_EQ(video.FramesPerSecond, 25);
    EXPECT_EQ(video.EndPointUs, video.DurationUs);
    // The default choice gives 2 pictures for the 2 s range, one for each second. The frames
    // button above shows the same number.
    EXPECT_EQ(video.OutputPictureCount, 2);

    for (const char* name : kPlayerButtons) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Button("OPEN_BUTTON")->isEnabled());
    EXPECT_EQ(Child<TPaintBox>("Display")->cursor().shape(), Qt::PointingHandCursor);

    // The seek bar and its markers appear, laid out over the whole bar.
    const auto* bar = Child<TImage>("Image9");
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(Child<TImage>("Image_pro")->width(), 0);
    EXPECT_EQ(Child<QWidget>("Panel1")->pos(), QPoint(8, 10));
    EXPECT_EQ(Child<QWidget>("Panel2")->pos(), QPoint(bar->x() + bar->width(), 10));
    // The strip starts 10 pixels right of Panel1's left edge, 8 + 10 = 18, and ends at the bar's
    // right edge, where Panel2 starts. With that edge at 500 the width is 482, and 18 + 482 = 500.
    EXPECT_EQ(Child<TImage>("work_image")->geometry(), QRect(18, 15, bar->x() + bar->width() - 8 - 10, 4));
    EXPECT_TRUE(Child<QWidget>("Panel1")->isVisible());

    // The first frame is in the display.
    EXPECT_EQ(ShownFrameIndex(), 0);
}

// The same, with the dialogs' own controls at hand.
class MainWindowWithDialogsTest : public MainWindowLoadTest {
protected:
    template <class T>
    static T* Find(const QWidget& dialog, const char* name)
    {
        // Searches the dialog's children at all depths by object name. A missing child is reported
        // but null is still returned, since ASSERT cannot be used in a function that returns a
        // value; the caller's dereference would then crash.
        T* child = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
};

TEST_F(MainWindowWithDialogsTest, LoadResetsTheSizeFramesAndEffectChoices)
{
    const Clips& clips = Clips::Get();
    // Checked before the load too, so that the enabled state found afterwards is known to come
    // from the load.
    for (const char* name : {"GlintButton2", "GlintButton5", "GlintButton6", "GlintButton7"}) {
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }
    LoadThroughDialog(Q(clips.Small));
    for (const char* name : {"GlintButton2", "GlintButton5", "GlintButton6", "GlintButton7"}) {
        EXPECT_TRUE(Button(name)->isEnabled()) << name;
    }
    EXPECT_EQ(Find<QLineEdit>(*size, "pic_width")->text(), "160");
    EXPECT_EQ(Find<QLineEdit>(*size, "pic_height")->text(), "120");
    EXPECT_TRUE(Find<QRadioButton>(*size, "RadioButton1")->isChecked());
    EXPECT_EQ(Find<QLabel>(*framesDialog, "Label2")->text(), "Total frames: 50");
    EXPECT_EQ(Find<QLabel>(*framesDialog, "Label1")->text(), "Output frames: 2");
    EXPECT_EQ(Button("GlintButton7")->MYText(), "2");

    // The pictures-per-second choice stays from one video to the next and counts for the new one;
    // the effect goes back to none.
    Find<QLineEdit>(*framesDialog, "IPS")->setText("2.5");
    // The typed rate counts only once OK is pressed. It is set before the second load to show that
    // it outlives a change of video.
    PressOk(*framesDialog);
    // Only OK hands a choice over: a cancelled size dialog leaves the size as it was.
    Find<QRadioButton>(*size, "RadioButton2")->click();
    Find<QPushButton>(*size, "Button2")->click();
    EXPECT_TRUE(window->Choices().Size.OriginalSize);
    Find<QRadioButton>(*size, "RadioButton2")->click();
    PressOk(*size);
    // Moves the effect away from none, as the size was moved away from the original just before.
    // Otherwise the second load would have nothing to reset and the checks after it would prove
    // nothing.
    window->ChooseEffect(PictureEffect::Invert);
    EXPECT_EQ(Button("GlintButton5")->MYText(), "Invert");
    EXPECT_FALSE(window->Choices().Size.OriginalSize);
    Drop({QUrl::fromLocalFile(Q(clips.Ntsc))});
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:01 / 320 x 240 / 29 FPS");
    EXPECT_EQ(Button("GlintButton5")->MYText(), "None");
    EXPECT_EQ(window->Choices().Effect, PictureEffect::None);
    EXPECT_EQ(Button("GlintButton2")->MYText(), "320 x 240");
    EXPECT_TRUE(window->Choices().Size.OriginalSize);
    EXPECT_EQ(window->Choices().Size.Width, 320);
    EXPECT_EQ(window->Choices().Rate.TypedText(), "2.5");
    EXPECT_EQ(Find<QLineEdit>(*size, "pic_width")->text(), "320");
    EXPECT_EQ(Find<QLineEdit>(*framesDialog, "IPS")->text(), "2.5");
    const VideoState& video = window->Video();
    EXPECT_EQ(Find<QLabel>(*framesDialog, "Label2")->text(), QString("Total frames: %1").arg(video.FrameCount));
    // Computed from the real range, because the clip sits near a rounding edge: nearbyint rounds
    // halves to even by default, so 2.5 x 1.0 gives 2, while 2.5 x 1.001 = 2.5025 gives 3.
    EXPECT_EQ(video.OutputPictureCount, static_cast<int>(std::nearbyint(2.5 * video.RangeSeconds)));
    EXPECT_EQ(Button("GlintButton7")->MYText(), QString::number(video.OutputPictureCount));
}

TEST_F(MainWindowWithDialogsTest, APhoneVideoShowsItsUprightSize)
{
    LoadThroughDialog(Q(Clips::Get().Phone));
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:02 / 120 x 160 / 25 FPS");
    EXPECT_EQ(Button("GlintButton2")->MYText(), "120 x 160");
    EXPECT_EQ(Find<QLineEdit>(*size, "pic_width")->text(), "120");
    EXPECT_EQ(Find<QLineEdit>(*size, "pic_height")->text(), "160");
    // The aspect follows the upright size, 120 / 160 = 0.75. The stored size would give 160 / 120,
    // about 1.33.
    EXPECT_DOUBLE_EQ(window->Video().VideoAspect, 0.75);
}

TEST_F(MainWindowLoadTest, ClickOnThePathBoxLoadsLikeTheButton)
{
    const Clips& clips = Clips::Get();
    desktop->OnOpenDialog = [&](QFileDialog&) { return Q(clips.Ntsc); };
    Click(Child<TImage>("Image1"));
    EXPECT_EQ(desktop->OpenDialogShown, 1);
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:01 / 320 x 240 / 29 FPS");
}

TEST_F(MainWindowLoadTest, DropLoadsTheFirstLocalFileAndQueuesTheOthers)
{
    const Clips& clips = Clips::Get();
    // The remote address comes first on purpose: it has to be skipped, not loaded and not counted
    // in the queue. The missing file comes last and is queued without a message, as only the first
    // local file is loaded at once.
    Drop({QUrl(QStringLiteral("https://example.org/remote.mp4")), QUrl::fromLocalFile(Q(clips.Ntsc)),
          QUrl::fromLocalFile(Q(clips.Small)), QUrl::fromLocalFile(Q(clips.folder.File("missing.mp4")))});
    EXPECT_EQ(desktop->OpenDialogShown, 0);
    EXPECT_TRUE(desktop->Messages.isEmpty());
    EXPECT_EQ(EditText("path"), Q(clips.Ntsc));
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:01 / 320 x 240 / 29 FPS");
    // The other local files wait in the queue, in the order they were dropped.
    auto* queue = window->findChild<QTreeWidget*>(QStringLiteral("QueueList"));
    ASSERT_NE(queue, nullptr);
    // Three rows for the three local files. The queued ones are in rows 1 and 2, so the checks
    // below start after row 0.
    ASSERT_EQ(queue->topLevelItemCount(), 3);
    EXPECT_EQ(queue->topLevelItem(1)->toolTip(0), Q(clips.Small));
    EXPECT_EQ(queue->topLevelItem(2)->toolTip(0), Q(clips.folder.File("missing.mp4")));

    // A second drop replaces the video; the command line takes the same road.
    window->LoadFileAsDropped(Q(clips.Small));
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:02 / 160 x 120 / 25 FPS");
    EXPECT_EQ(Button("GlintButton2")->MYText(), "160 x 120");
    EXPECT_EQ(ShownFrameIndex(), 0);
}

TEST_F(MainWindowLoadTest, NamesWithSpacesQuotesAndOtherLettersLoad)
{
    const Clips& clips = Clips::Get();
    Drop({QUrl::fromLocalFile(Q(clips.Quoted))});
    EXPECT_TRUE(desktop->Messages.isEmpty()) << desktop->Messages.join("|").toStdString();
    EXPECT_EQ(EditText("path"), Q(clips.Quoted));
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:03 / 96 x 64 / 10 FPS");
}

TEST_F(MainWindowLoadTest, NamesThatAreNoUtf8LoadFromTheCommandLineADropAndTheOpenDialog)
{
    // On Linux a path keeps its bytes as they are, so this holds the raw E9 and FF that each of
    // the three routes has to bring through.
    const std::string bytes = Clips::Get().Latin.string();
    const auto expectLoaded = [&](const char* how) {
        EXPECT_TRUE(desktop->Messages.isEmpty()) << how << ": " << desktop->Messages.join("|").toStdString();
        EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:02 / 160 x 120 / 25 FPS") << how;
        // The path box holds text, which cannot carry such bytes directly. The text is turned back
        // into a file name, so the comparison is on bytes and not on what is displayed.
        EXPECT_EQ(imaging::LocalFileNameBytes(EditText("path")), bytes) << how;
        // Each route starts with a fresh window. All three load the same file, so the label left
        // by one would let a failing next one pass.
        MakeWindow();
    };
    // As the program's start passes the command line's bytes.
    window->LoadFileAsDropped(VideoFromCommandLine(bytes, QStringLiteral("/")));
    expectLoaded("command line");
    // A file manager's address spells the bytes: .../caf%E9%20%FF.mp4.
    Drop({QUrl::fromEncoded("file://" + QByteArray::fromStdString(bytes).toPercentEncoding("/"))});
    expectLoaded("drop");
    // Qt's dialog lists the name with U+FFFD for each such byte.
    LoadThroughDialog(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    expectLoaded("open dialog");
}

TEST_F(MainWindowLoadTest, TheLibrariesOwnLogReachesStandardErrorOnlyWithVerbose)
{
    for (const bool verbose : {false, true}) {
        WindowCommandLine line;
        line.Verbose = verbose;
        // Routed before the load, so that the messages of opening and of the first decoded picture
        // are covered too.
        RouteLibraryLog(line);
        std::string printed;
        {
            // The inner braces end the capture before the checks, so that a failure report of the
            // test itself goes to the real standard error.
            const testsupport::CapturedStandardError capture;
            window->LoadFileAsDropped(Q(Clips::Get().Damaged));
            // Stepped on, so that damaged pictures are decoded however few threads decoded ahead
            // for the first one.
            for (int step = 0; step < 12; ++step) {
                Click(window->findChild<QWidget*>(QStringLiteral("NEXT_BUTTON")));
            }
            QCoreApplication::processEvents();
            printed = capture.Text();
        }
        EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:02 / 160 x 120 / 25 FPS");
        // FFmpeg starts a log line with the name and address of the component that wrote it. The
        // prefix must be there with Verbose and absent without; printed shows the whole text if
        // not.
        EXPECT_EQ(printed.find("[h264 @") != std::string::npos, verbose) << printed;
        MakeWindow();
    }
    // The routing belongs to no window and outlasts MakeWindow, so the quiet default is put back
    // for the tests that follow.
    RouteLibraryLog(WindowCommandLine{});
}

TEST_F(MainWindowLoadTest, AudioWithoutVideoOpensWithoutAPictureSize)
{
    const Clips& clips = Clips::Get();
    const QImage before = Child<TPaintBox>("Display")->Picture();
    LoadThroughDialog(Q(clips.Audio));
    EXPECT_TRUE(desktop->Messages.isEmpty()) << desktop->Messages.join("|").toStdString();
    // Sound alone is no failure. The missing picture size shows as -1 x -1 and the rate as 1, and
    // the size button repeats the -1 values.
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:01 / -1 x -1 / 1 FPS");
    EXPECT_EQ(Button("GlintButton2")->MYText(), "-1 x -1");
    // No picture to show: the display keeps what it had.
    EXPECT_EQ(Child<TPaintBox>("Display")->Picture(), before);
}

TEST_F(MainWindowLoadTest, FilesThatAreNoVideoFailWithTheMessageAndLeaveTheWindowUsable)
{
    const Clips& clips = Clips::Get();
    const fs::path empty = scratch.File("empty video.mp4");
    // Opening and closing the stream leaves a file of zero bytes.
    std::ofstream(empty).close();
    const fs::path noise = scratch.File("noise ' \" ä.avi");
    testsupport::WriteRandomBytes(noise, 64 * 1024);
    // A huge file: 3 GiB, sparse, with noise at the start.
    const fs::path huge = scratch.File("huge.mkv");
    testsupport::WriteRandomBytes(huge, 4096);
    // 3 << 30 is 3,221,225,472, more than a signed 32-bit number holds; hence the wide type before
    // the shift. The size also exceeds 2 GiB, which shows that large files fail in the ordinary
    // way.
    fs::resize_file(huge, std::uintmax_t{3} << 30);
    const fs::path missing = scratch.File("gone.mp4");
    const fs::path folder = scratch.File("a folder.mp4");
    fs::create_directories(folder);

    for (const fs::path& bad : {empty, noise, huge, missing, folder}) {
        SCOPED_TRACE(bad.filename().string());
        // Messages pile up from file to file, and the check below wants exactly one for each.
        desktop->Messages.clear();
        const QString label8 = LabelText("Label8");
        // A copy and not a reference, so that it still holds the old values after the failed load.
        const VideoState before = window->Video();
        Drop({QUrl::fromLocalFile(Q(bad))});
        EXPECT_EQ(desktop->Messages, QStringList{kUnrecognized});
        EXPECT_EQ(EditText("path"), "");
        EXPECT_EQ(window->Video().FrameCount, before.FrameCount);
        EXPECT_EQ(window->Video().DurationUs, before.DurationUs);
        EXPECT_EQ(LabelText("Label8"), label8);
        EXPECT_TRUE(Button("OPEN_BUTTON")->isEnabled());
        EXPECT_FALSE(window->Loading());
    }
    ExpectNoVideoControls();

    // The window stays usable: a good video loads after them.
    LoadThroughDialog(Q(clips.Small));
    EXPECT_EQ(LabelText("Label8"), "Original Info: 00:00:02 / 160 x 120 / 25 FPS");
}

// A failed load after a video leaves nothing of that video on the window: the decoder has let it
// go, so its picture, its summary and the controls that would act on it go too, and the next good
// load works as the first one did.
TEST_F(MainWindowLoadTest, AFailedLoadAfterAVideoLeavesTheWindowWithoutAVideo)
{
    const Clips& clips = Clips::Get();
    const fs::path noise = scratch.File("noise.avi");
    testsupport::WriteRandomBytes(noise, 64 * 1024);
    const fs::path live = scratch.File("live stream.mkv");
    // Without a written duration the file opens and has a picture stream, but the load still
    // cannot finish. This reaches a later failure than the noise file does.
    testsupport::WriteClip(live, ClipRecipe{.FrameCount = 10, .WriteDuration = false});
    // Taken before any load, as the picture that each failed load has to bring back. The null
    // check matters: two null images would compare equal and prove nothing.
    const QImage startup = Child<TPaintBox>("Display")->Picture();
    ASSERT_FALSE(startup.isNull());

    struct Case {
        const char* What;
        fs::path File;
        bool WhilePlaying;
    };
    for (const Case& c : {Case{"a file that does not open", noise, false},
                          Case{"a file that opens but has no duration", live, false},
                          Case{"a drop while the video plays", noise, true}}) {
        SCOPED_TRACE(c.What);
        LoadThroughDialog(Q(clips.Small));
        // Each round starts from a loaded video. From the second round on this also shows that a
        // load works after the failure before it.
        ASSERT_EQ(window->Video().FrameCount, 50);
        desktop->Messages.clear();
        // The timer has to be set before the click, because the click runs the playback loop and
        // returns only when it ends. The reference to c stays valid, as the drop happens within
        // this round.
        if (c.WhilePlaying) {
            // The drop arrives inside the playback loop, as a user's drop would.
            QTimer::singleShot(0, window.get(), [this, &c] { Drop({QUrl::fromLocalFile(Q(c.File))}); });
            Click(Button("PLAY_BUTTON"));
        } else {
            LoadThroughDialog(Q(c.File));
        }
        EXPECT_EQ(desktop->Messages, QStringList{kUnrecognized});
        EXPECT_EQ(window->Video().FrameCount, 0);
        EXPECT_EQ(EditText("path"), "");
        EXPECT_EQ(LabelText("Label8"), "Original Info: Unknown");
        EXPECT_EQ(LabelText("Label9"), "Start point: 00:00:00");
        EXPECT_EQ(LabelText("Label12"), "End point: 00:00:00");
        EXPECT_EQ(Child<TPaintBox>("Display")->Picture(), startup);
        for (const char* name : {"Image9", "Panel1", "Panel2", "work_image"}) {
            EXPECT_FALSE(Child<QWidget>(name)->isVisible()) << name;
        }
        for (const char* name : {"PLAY_BUTTON", "PAUSE_BUTTON", "STOP_BUTTON", "PREV_BUTTON", "NEXT_BUTTON",
                                 "CAP_BUTTON", "RUN_BUTTON", "GlintButton8"}) {
            EXPECT_FALSE(Button(name)->isEnabled()) << name;
        }
        // Visibility is checked apart from the enabled state, above all for the round that was
        // playing: the play button has to be on view again, though disabled.
        EXPECT_TRUE(Button("PLAY_BUTTON")->isVisible());
        EXPECT_TRUE(Button("OPEN_BUTTON")->isEnabled());
    }
    LoadThroughDialog(Q(clips.Small));
    EXPECT_EQ(window->Video().FrameCount, 50);
    EXPECT_TRUE(Button("PLAY_BUTTON")->isEnabled());
    EXPECT_TRUE(Child<QWidget>("Panel2")->isVisible());
}

TEST_F(MainWindowLoadTest, AVideoWithoutADurationFailsAfterOpeningAndDisablesThePlayer)
{
    const Clips& clips = Clips::Get();
    const fs::path live = scratch.File("live stream.mkv");
    testsupport::WriteClip(live, ClipRecipe{.FrameCount = 10, .WriteDuration = false});
    LoadThroughDialog(Q(clips.Small));
    // Makes sure that the player was enabled, so the disabled buttons below are the work of the
    // failed load.
    ASSERT_TRUE(Button("PLAY_BUTTON")->isEnabled());

    LoadThroughDialog(Q(live));
    EXPECT_EQ(desktop->Messages, QStringList{kUnrecognized});
    EXPECT_EQ(EditText("path"), "");
    for (const char* name : {"PLAY_BUTTON", "PAUSE_BUTTON", "STOP_BUTTON", "PREV_BUTTON", "NEXT_BUTTON", "CAP_BUTTON"}) {
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Button("OPEN_BUTTON")->isEnabled());
    EXPECT_EQ(window->Video().FrameCount, 0);
}


TEST_F(MainWindowLoadTest, MissingDecoderLibrariesReportALaunchError)
{
    // The fixture's window goes first, and its dialogs with it. The window built below has no
    // dialogs attached, and the load has to cope with that.
    window.reset();
    auto services = std::make_unique<ScriptedDesktop>();
    // The raw pointer is taken before the services are moved into the window, which then owns
    // them. It is valid as long as that window lives; the same holds for probe below.
    desktop = services.get();
    // The FFmpeg libraries are linked, so their absence can only be scripted.
    auto decoder = std::make_unique<testsupport::ScriptedDecoder>();
    decoder->Libraries = false;
    decoder->Opens = false;
    decoder->DurationUs = -1;
    decoder->Info = {};
    decoder->StreamCount = 0;
    const testsupport::ScriptedDecoder* probe = decoder.get();
    TForm1::Setup setup;
    setup.SettingsFolder = SettingsFolder();
    setup.Services = std::move(services);
    setup.Decoder = std::move(decoder);
    window = std::make_unique<TForm1>(std::move(setup));
    window->show();

    LoadThroughDialog(Q(Clips::Get().Small));
    EXPECT_EQ(desktop->Messages, QStringList{"Launch error, please reinstall."});
    // The libraries are asked for before any file is tried, so the decoder gets no load call and
    // the user sees the launch error instead of the message about the format.
    EXPECT_EQ(probe->LoadCalls, 0);
    EXPECT_EQ(window->Video().FrameCount, 0);
    EXPECT_EQ(LabelText("Label8"), "Original Info: Unknown");
    EXPECT_TRUE(Button("OPEN_BUTTON")->isEnabled());
    ExpectNoVideoControls();
}

TEST_F(MainWindowLoadTest, ClosingDuringALoadIsSafe)
{
    const Clips& clips = Clips::Get();
    // The close arrives while the load lets the window handle its events.
    desktop->OnOpenDialog = [&](QFileDialog&) {
        // Queued while the dialog is being answered, so it fires when the load that follows first
        // handles events. With the window as context the timer is dropped if the window is
        // destroyed earlier.
        QTimer::singleShot(0, window.get(), [this] { window->close(); });
        return Q(clips.Small);
    };
    Click(Button("OPEN_BUTTON"));
    EXPECT_FALSE(window->isVisible());
    // The load has to end by itself after the close, without a message, as the user no longer
    // waits for its result.
    EXPECT_FALSE(window->Loading());
    EXPECT_TRUE(desktop->Messages.isEmpty());
    // Nothing reaches the released decoder afterwards.
    Drop({QUrl::fromLocalFile(Q(clips.Small))});
    // A new size would normally refit the picture. Together with the drop above it tries two ways
    // back to the decoder, and the frame count must stay 0.
    window->resize(1000, 700);
    EXPECT_EQ(window->Video().FrameCount, 0);
}

} // namespace
} // namespace velmora::windowtest
