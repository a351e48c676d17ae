// SPDX-License-Identifier: GPL-3.0-or-later
// The capture button: the save dialog with its types and proposed name, the picture at the size
// dialog's size with the effect, the overwrite question, a failed write, and the same bytes as
// velmora-cli --capture for every type.
#include "support/ChildProcess.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "frames/widgets/EffectPicker.h"
#include "imaging/FileOutput.h"
#include "imaging/WorkingPicture.h"
#include "imaging/modern_readback.h"
#include "mainwindow_fixture.h"
#include "media/FfmpegDecoder.h"
#include "support/FileFaults.h"
#include "support/ReadBack.h"
#include "support/ScriptedDecoder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTreeView>
#include <QRadioButton>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;
using SaveChoice = PlatformServices::SaveChoice;

// The position in this list is the type number that Capture takes, and the first test compares the
// whole list with the dialog's filters, so text and order must both match what the window offers.
// The entry at 0 is the one a fresh dialog has selected.
const QStringList kTypes = {
    "JPEG Bitmap (JPG) (*.jpg)",       "CompuServe Bitmap (GIF) (*.gif)",          "TIFF Bitmap (TIF) (*.tif)",
    "PaintBrush (PCX) (*.pcx)",        "Portable Network Graphics (PNG) (*.png)", "Windows Bitmap (BMP) (*.bmp)",
    "OS/2 Bitmap (BMP) (*.bmp)",       "Targa Bitmap (TGA) (*.tga)",              "Portable PixMap (PXM) (*.pxm)",
    "Portable PixMap (PPM) (*.ppm)",   "Portable GreyMap (PGM) (*.pgm)",          "Portable Bitmap (PBM) (*.pbm)",
    "JPEG2000 (JP2) (*.jp2)",          "JPEG2000 Code Stream (J2K) (*.j2k)",      "Multipage PCX (DCX) (*.dcx)",
    "WebP Image (WEBP) (*.webp)",      "AVIF Image (AVIF) (*.avif)",              "JPEG XL Image (JXL) (*.jxl)",
};
constexpr int kPng = 4;
// Index 5 and index 6 both end in .bmp, so the extension cannot tell them apart; only the chosen
// filter can.
constexpr int kOs2 = 6;

// The tests lean on these numbers: 640 x 360 is the size expected of an unscaled capture, and the
// same recipe turns a frame number back into a time for the command line.
const testsupport::ClipRecipe kClip{.Width = 640, .Height = 360, .FrameCount = 25};

// Each test starts with a loaded clip and an empty output folder. Captures run through the real
// button, while the save dialog is answered by a handler set on the scripted desktop; tests that
// set no handler drive the visible dialog from a timer instead.
class MainWindowCaptureTest : public MainWindowWithDialogsTest {
protected:
    // The name matters: the dialog's proposal is built from it, extension included.
    fs::path clip = scratch.File("holiday.avi");
    fs::path out = scratch.File("pictures");

    void SetUp() override
    {
        MainWindowTest::SetUp();
        AttachSettingsDialogs();
        // The clip has to be on disk before it is loaded through the dialog below.
        testsupport::WriteClip(clip, kClip);
        fs::create_directory(out);
        LoadThroughDialog(Q(clip));
        // A fatal failure here keeps the test body from running, so no test clicks a disabled
        // button.
        ASSERT_TRUE(Button("CAP_BUTTON")->isEnabled());
    }


    // Captures through the button; the save dialog answers `name` in the output folder with the
    // type of list index `type`.
    void Capture(const std::string& name, int type)
    {
        // The handler stays in place after this method returns, until another replaces it, so name
        // and type are captured by value.
        desktop->OnSaveDialog = [this, name, type](QFileDialog&) {
            return SaveChoice{Q(out / name), kTypes[type]};
        };
        Click(Button("CAP_BUTTON"));
    }

    // Sets the size dialog to the user's own width and height and confirms it. The filter is an
    // index of the dialog's list: the tests below match 1 with Interpolation::Sharpen and 0 with
    // the command line's "smooth".
    void UserSize(const QString& width, const QString& height, int filter)
    {
        size->findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->click();
        size->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(false);
        size->findChild<QLineEdit*>(QStringLiteral("pic_width"))->setText(width);
        size->findChild<QLineEdit*>(QStringLiteral("pic_height"))->setText(height);
        size->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(filter);
        PressOk(*size);
    }

    // Answers the overwrite question with `answer` and records what it showed.
    struct Question {
        // Counts the timer turns that found the question open. The value 1 means that it came up
        // and that the first answer closed it; 0 means that it never appeared.
        int Shown = 0;
        QString Text;
        QString Hint;
        bool OnlyReplaceAndCancel = false;
    };
    // The click on the capture button does not return while the question is open, so the answer
    // has to come from inside: a timer polls for the visible dialog, notes its state and then
    // calls the given answer. The file must already exist, or the question is not expected.
    Question CaptureOverExisting(const std::string& name, const std::function<void()>& answer)
    {
        Question seen;
        QTimer watch;
        // An interval of 0 fires whenever the event loop has nothing else to do, so the question
        // is met as soon as it is shown.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!sure->isVisible()) {
                return;
            }
            // Everything is read before the answer is given, because the hint is cleared and the
            // buttons are hidden once the question closes.
            ++seen.Shown;
            seen.Text = sure->Label1->text();
            seen.Hint = sure->Label1->toolTip();
            seen.OnlyReplaceAndCancel = sure->ok_button->isVisible() && sure->cancel_button->isVisible() &&
                                        !sure->yesall_button->isVisible() && !sure->no_button->isVisible();
            answer();
        });
        watch.start();
        Capture(name, kPng);
        watch.stop();
        return seen;
    }

    // Binary mode keeps the bytes as given, so a later comparison with Text is exact on every
    // platform.
    static void WriteText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    static std::string Text(const fs::path& file)
    {
        const auto bytes = testsupport::ReadBytes(file);
        return {bytes.begin(), bytes.end()};
    }
};

TEST_F(MainWindowCaptureTest, TheDialogProposesTheVideosNameWithTheFirstOfItsTypes)
{
    QStringList filters;
    QString selected;
    QString proposed;
    bool previewShown = false;
    desktop->OnSaveDialog = [&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        selected = dialog.selectedNameFilter();
        // value(0) gives an empty string when nothing is selected, so a missing proposal fails the
        // comparison below rather than reading past the list.
        proposed = QFileInfo(dialog.selectedFiles().value(0)).fileName();
        auto* preview = dialog.findChild<QLabel*>(QStringLiteral("Preview"));
        previewShown = preview != nullptr && !preview->pixmap().isNull();
        return SaveChoice{}; // cancelled
    };
    Click(Button("CAP_BUTTON"));
    EXPECT_EQ(desktop->SaveDialogShown, 1);
    EXPECT_EQ(filters, kTypes);
    EXPECT_EQ(selected, kTypes[0]);
    // The proposal is the video's whole file name with an underscore added, and carries no picture
    // extension yet.
    EXPECT_EQ(proposed, "holiday.avi_");
    EXPECT_TRUE(previewShown);
    // Cancelled: nothing written, nothing said.
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(desktop->Messages.isEmpty());
}

// The save dialog's file list shows the names: the name column takes the room the size, type and
// date columns leave beside the picture preview, and that room holds a long picture name.
TEST_F(MainWindowCaptureTest, TheSaveDialogsListShowsTheFileNames)
{
    const std::string longName = "holiday at the seaside 2026-08-14 0001.png";
    // The file must exist, and the output folder must point at it, before the dialog opens, so
    // that the list has this row to show.
    std::ofstream(out / longName) << "x";
    window->SetOutputFolder(Q(out));
    // A value of -1 means not measured yet. It keeps the timer from measuring twice, and if the
    // dialog never appears it fails the first check at the end, since -1 is less than 0.
    int nameWidth = -1;
    int nameNeeds = 0;
    int otherColumns = 0;
    int listWidth = 0;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = window->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
        if (nameWidth >= 0 || dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        QHeaderView* header = list->header();
        nameWidth = header->sectionSize(0);
        for (int column = 1; column < header->count(); ++column) {
            // Hidden columns take no room in the view, so they count as 0.
            otherColumns += header->isSectionHidden(column) ? 0 : header->sectionSize(column);
        }
        listWidth = list->viewport()->width();
        nameNeeds = list->fontMetrics().horizontalAdvance(Q(fs::path(longName)));
        // Queued, so the dialog closes only after this callback has returned to the event loop.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    });
    user.start();
    Click(Button("CAP_BUTTON"));
    user.stop();
    EXPECT_GE(nameWidth, nameNeeds) << "the list is " << listWidth << " wide, the other columns " << otherColumns;
    // The columns together must fit the visible width, with one pixel of tolerance; otherwise the
    // name column would have gained its room by pushing others out of view.
    EXPECT_LE(nameWidth + otherColumns, listWidth + 1);
}

TEST_F(MainWindowCaptureTest, ATypedNameWithThePngTypeSavesAPng)
{
    // The real dialog, driven as a user would: the folder, the type, the name, then Save.
    QString proposedInEdit;
    // The accept below is queued, so the timer can fire again while the dialog is still visible;
    // this flag makes the typing happen once.
    bool typed = false;
    QTimer user;
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = window->findChild<QFileDialog*>(QStringLiteral("SaveDialog1"));
        if (typed || dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        typed = true;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Read before setText replaces it.
        proposedInEdit = name->text();
        dialog->setDirectory(Q(out));
        dialog->selectNameFilter(kTypes[kPng]);
        // No extension is typed: the .png of the saved file must come from the selected filter.
        name->setText(QStringLiteral("shot"));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    user.start();
    Click(Button("CAP_BUTTON"));
    user.stop();

    EXPECT_EQ(proposedInEdit, "holiday.avi_");
    ASSERT_TRUE(fs::exists(out / "shot.png")) << desktop->Messages.join('|').toStdString();
    const auto png = testsupport::ReadWithPillow(out / "shot.png");
    EXPECT_EQ(png.Format, "PNG");
    EXPECT_EQ(png.Width, 640);
    EXPECT_EQ(png.Height, 360);
    EXPECT_TRUE(desktop->Messages.isEmpty());
}

TEST_F(MainWindowCaptureTest, HalfSizeWithSharpenAndInvertIsTheNegativeOfTheFrame)
{
    UserSize("320", "180", 1);
    window->ChooseEffect(PictureEffect::Invert);
    Capture("negative.png", kPng);

    // The expected picture is built apart from the window: the clip is decoded afresh to its first
    // frame, which is the one the window shows after loading, then resampled and inverted.
    media::FfmpegDecoder decoder(1);
    imaging::Picture frame;
    ASSERT_TRUE(decoder.LoadFile(clip.string()) && decoder.Decode() && decoder.CopyToBitmap(frame, imaging::PixelLayout::Bgr24));
    imaging::Picture expected = imaging::ResamplePicture(frame, 320, 180, imaging::Interpolation::Sharpen);
    for (std::uint8_t& byte : expected.Bytes()) {
        // The negative of each channel, for example 200 becomes 55. It comes after the resampling,
        // so the sharpened values are the ones inverted.
        byte = static_cast<std::uint8_t>(255 - byte);
    }
    const auto png = testsupport::ReadWithLibpng(out / "negative.png");
    ASSERT_EQ(png.Width, 320);
    ASSERT_EQ(png.Height, 180);
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 320; ++x) {
            const std::uint8_t* p = expected.Pixel(x, y);
            // The picture holds blue, green, red, while the libpng reading is red, green, blue, so
            // the channels are turned round here.
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    }
    EXPECT_EQ(png.Rgb, rgb);
}

TEST_F(MainWindowCaptureTest, OriginalSizeAfterUserValuesCapturesAtTheVideosSize)
{
    // The user's values are confirmed first so that the test can show them having no effect once
    // the original size is chosen again.
    UserSize("320", "180", 2);
    size->findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    PressOk(*size);
    Capture("whole.bmp", 5);
    const auto bmp = testsupport::ReadWithPillow(out / "whole.bmp");
    EXPECT_EQ(bmp.Width, 640);
    EXPECT_EQ(bmp.Height, 360);
}

TEST_F(MainWindowCaptureTest, AnExistingFileIsKeptOnCancelAndOverwrittenByTheCloseBox)
{
    WriteText(out / "old.png", "old");
    const Question cancelled = CaptureOverExisting("old.png", [this] {
        QTest::mouseClick(sure->cancel_button, Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_EQ(cancelled.Shown, 1);
    EXPECT_EQ(cancelled.Text, "old.png\nalready exist,overwrite currently file?");
    EXPECT_TRUE(cancelled.Hint.isEmpty());
    EXPECT_TRUE(cancelled.OnlyReplaceAndCancel);
    EXPECT_EQ(Text(out / "old.png"), "old");

    // Closing the question by its window counts as consent, unlike the cancel button: the text
    // "old" is replaced by a real PNG.
    const Question closed = CaptureOverExisting("old.png", [this] { sure->close(); });
    EXPECT_EQ(closed.Shown, 1);
    EXPECT_EQ(testsupport::ReadWithPillow(out / "old.png").Format, "PNG");
    EXPECT_TRUE(desktop->Messages.isEmpty());
}

TEST_F(MainWindowCaptureTest, ALongNameIsShortenedInTheQuestionWithTheWholeNameAsHint)
{
    // 41 letters and ".png" make 45 characters; the question shows the first 40, which are all
    // letters, followed by three dots.
    const std::string name = std::string(41, 'n') + ".png"; // 45 characters
    WriteText(out / name, "old");
    const Question replaced = CaptureOverExisting(name, [this] {
        QTest::mouseClick(sure->ok_button, Qt::LeftButton, {}, QPoint(5, 5));
    });
    EXPECT_EQ(replaced.Text, QString(40, 'n') + "...\nalready exist,overwrite currently file?");
    EXPECT_EQ(replaced.Hint, Q(name));
    EXPECT_TRUE(sure->Label1->toolTip().isEmpty()); // only while the question is open
    EXPECT_EQ(testsupport::ReadWithPillow(out / name).Format, "PNG");
}

TEST_F(MainWindowCaptureTest, ANameOfNoPictureTypeWritesNothingAndSaysSo)
{
    WriteText(out / "notes.txt", "notes");
    // The PNG type is selected, yet .txt is neither accepted nor extended to .txt.png, and the
    // refusal comes without an overwrite question.
    Capture("notes.txt", kPng);
    ASSERT_EQ(desktop->Messages.size(), 1);
    EXPECT_TRUE(desktop->Messages[0].startsWith("Nothing was saved: \"notes.txt\" does not end in the extension of a picture type."))
        << desktop->Messages[0].toStdString();
    EXPECT_FALSE(sure->isVisible());
    EXPECT_EQ(Text(out / "notes.txt"), "notes");

    // A name without a known extension gets the selected type's, as the proposed one does.
    desktop->Messages.clear();
    // The ending .avi_ is kept and .jpg is added after it, rather than put in its place.
    Capture("holiday.avi_", 0);
    EXPECT_TRUE(fs::exists(out / "holiday.avi_.jpg"));
    EXPECT_TRUE(desktop->Messages.isEmpty());
}

TEST_F(MainWindowCaptureTest, AFailedWriteLeavesNoFileAndSaysWhy)
{
    testsupport::FaultyFileCalls disk;
    // An uncompressed 640 x 360 picture with 24 bits a pixel needs 691200 bytes, so the disk fills
    // up during the write.
    disk.DiskBytesLeft = 100;
    {
        // The block limits the faulty calls to this one capture, and disk is declared outside it
        // so that it outlives the scope using it.
        const imaging::ScopedFileCalls scoped(disk);
        Capture("full.bmp", 5);
    }
    ASSERT_EQ(desktop->Messages.size(), 1);
    EXPECT_TRUE(desktop->Messages[0].contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << desktop->Messages[0].toStdString();
    EXPECT_TRUE(fs::is_empty(out)); // neither the picture nor a piece of it
    EXPECT_TRUE(Button("CAP_BUTTON")->isEnabled());
}

// velmora-cli run as a whole process.
int RunCli(const QStringList& arguments, QString& errors)
{
    // The program's path comes first, then its arguments.
    std::vector<std::string> commandLine{VELMORA_CLI_PATH};
    for (const QString& argument : arguments) {
        commandLine.push_back(argument.toStdString());
    }
    const testsupport::ProcessResult cli = testsupport::RunProcess(commandLine);
    errors = QString::fromStdString(cli.Err);
    return cli.ExitCode;
}

// A picture read by libpng, as a 24-bit picture of ours.
imaging::Picture PictureOf(const testsupport::PngFacts& png)
{
    imaging::Picture picture(png.Width, png.Height, imaging::PixelLayout::Bgr24);
    // One index walks both buffers, which relies on the picture's lines following each other
    // without padding. The bound i + 2 leaves out an incomplete last triple.
    for (std::size_t i = 0; i + 2 < png.Rgb.size(); i += 3) {
        picture.Bytes()[i] = png.Rgb[i + 2];
        picture.Bytes()[i + 1] = png.Rgb[i + 1];
        picture.Bytes()[i + 2] = png.Rgb[i];
    }
    return picture;
}

// The pixels of a captured file as RGB, read by a decoder that is not ours and reads that type.
std::vector<std::uint8_t> ReadBackRgb(const fs::path& file, int& width, int& height)
{
    const std::string extension = file.extension().string();
    if (extension == ".jp2" || extension == ".j2k" || extension == ".jpc" || extension == ".j2c") {
        const auto read = testsupport::ReadWithOpenJpeg(file);
        width = read.Width;
        height = read.Height;
        return read.Rgb;
    }
    if (extension == ".webp" || extension == ".avif" || extension == ".jxl") {
        const auto read = testsupport::ReadWithReferenceDecoder(file);
        width = read.Width;
        height = read.Height;
        return read.Rgb;
    }
    if (extension == ".pcx" || extension == ".dcx") {
        // Pillow misreads 24-bit PCX lines of odd width.
        const auto read = testsupport::ReadWithImageMagick(file);
        width = read.Width;
        height = read.Height;
        return read.Rgb;
    }
    const auto read = testsupport::ReadWithPillow(file);
    width = read.Width;
    height = read.Height;
    std::vector<std::uint8_t> rgb;
    // Four bytes are read for each pixel and the alpha is dropped, so the result compares with the
    // other readers' RGB.
    for (std::size_t i = 0; i < read.Rgba.size(); i += 4) {
        rgb.insert(rgb.end(), {read.Rgba[i], read.Rgba[i + 1], read.Rgba[i + 2]});
    }
    return rgb;
}

TEST_F(MainWindowCaptureTest, EveryTypeHasTheBytesOfTheCommandLinesCaptureOfThatFrame)
{
    // A frame inside the video: a click on the seek bar.
    auto* bar = window->findChild<QWidget*>(QStringLiteral("Image9"));
    // Two fifths along the bar lands near frame 10 of 25. The click goes to the native window, so
    // the point is mapped from the bar to window coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, bar->mapTo(window.get(), QPoint(bar->width() * 2 / 5, 1)));
    Capture("frame.png", kPng);
    // The frame's number is read from the picture itself, so this capture must come before the
    // small size and the emboss effect are set below.
    const int frame = testsupport::FrameIndexOf(PictureOf(testsupport::ReadWithLibpng(out / "frame.png")));
    // Shows that the seek left the start of the clip; otherwise the comparison would only cover an
    // opening frame.
    ASSERT_GT(frame, 3);
    // Six decimals keep whole microseconds: 400000 becomes "0.400000", so the command line is
    // asked for exactly this frame.
    const QString at = QString::number(static_cast<double>(testsupport::FrameTimeUs(kClip, frame)) / 1e6, 'f', 6);

    // The odd width gives lines of 303 bytes at 24 bits a pixel, which brings in each type's
    // handling of line ends.
    UserSize("101", "57", 0);
    window->ChooseEffect(PictureEffect::Emboss);
    struct Case {
        const char* Extension;
        int Type;
    };
    // The list covers all 18 types and, from jpeg on, further extensions of some of them, paired
    // with the type they belong to.
    const Case cases[] = {{"jpg", 0},  {"gif", 1},  {"tif", 2},  {"pcx", 3},  {"png", 4},  {"bmp", 5},  {"bmp", kOs2},
                          {"tga", 7},  {"pxm", 8},  {"ppm", 9},  {"pgm", 10}, {"pbm", 11}, {"jp2", 12}, {"j2k", 13},
                          {"dcx", 14}, {"jpeg", 0}, {"jpe", 0},  {"jif", 0},  {"tiff", 2}, {"dib", 5},  {"jpc", 13},
                          {"j2c", 13}, {"webp", 15}, {"avif", 16}, {"jxl", 17}};
    int index = 0;
    std::vector<std::uint8_t> lossless; // the pixels every true-colour lossless type must show
    for (const Case& c : cases) {
        // The running number keeps names apart, as in 5.bmp and 6.bmp, so no capture meets an
        // existing file and raises the overwrite question.
        const std::string stem = std::to_string(index++) + "." + c.Extension;
        SCOPED_TRACE(stem + " type " + std::to_string(c.Type));
        Capture("window" + stem, c.Type);
        ASSERT_TRUE(fs::exists(out / ("window" + stem))) << desktop->Messages.join('|').toStdString();
        QStringList arguments{"--capture", at, "--save", Q(out / ("cli" + stem)), "--size", "101x57",
                              "--interpolation", "smooth", "--effect", "emboss", Q(clip)};
        // Both bitmap types share .bmp, so the command line needs the switch to know which one is
        // meant.
        if (c.Type == kOs2) {
            arguments << "--os2-bitmap";
        }
        QString errors;
        ASSERT_EQ(RunCli(arguments, errors), 0) << errors.toStdString();
        EXPECT_EQ(testsupport::ReadBytes(out / ("window" + stem)), testsupport::ReadBytes(out / ("cli" + stem)));

        int width = 0;
        int height = 0;
        const std::vector<std::uint8_t> rgb = ReadBackRgb(out / ("window" + stem), width, height);
        EXPECT_EQ(width, 101);
        EXPECT_EQ(height, 57);
        // These types are left out of the pixel comparison. The spaces on both sides make the
        // search match whole extensions only.
        const std::string lossy = " jpg jpeg jpe jif gif pgm pbm webp avif jxl ";
        if (lossy.find(" " + std::string(c.Extension) + " ") == std::string::npos) {
            if (lossless.empty()) {
                // The first type to get here is tif; its pixels become the reference for the later
                // ones.
                lossless = rgb;
            }
            EXPECT_EQ(rgb, lossless);
        }
    }
    EXPECT_TRUE(desktop->Messages.isEmpty()) << desktop->Messages.join('|').toStdString();
}

TEST(MainWindowCaptureNoPicture, ADecoderWithoutAPictureSaysReadFrameFailed)
{
    testsupport::ScratchFolder scratch;
    auto services = std::make_unique<ScriptedDesktop>();
    // Ownership of the desktop moves into the window's setup below, so the plain pointer is taken
    // first for the checks.
    ScriptedDesktop* desktop = services.get();
    TForm1::Setup setup;
    setup.SettingsFolder = Q(scratch.Path()) + "/";
    setup.Services = std::move(services);
    setup.Decoder = std::make_unique<testsupport::ScriptedDecoder>();
    TForm1 window(std::move(setup));
    dialogs::TForm_size size(window.SizeButton(), window.State(), &window);
    Tsure_Form sure(&window);
    window.AttachDialogs({nullptr, &size, nullptr, nullptr, &sure});
    window.show();
    // No such file is written; the scripted decoder answers for it.
    window.LoadFileAsDropped(Q(scratch.File("scripted.avi")));
    auto* capture = window.findChild<TGlintButton*>(QStringLiteral("CAP_BUTTON"));
    ASSERT_TRUE(capture->isEnabled()) << desktop->Messages.join('|').toStdString();
    // Drops whatever loading reported, so the list compared below holds only the capture's own
    // message.
    desktop->Messages.clear();
    QTest::mouseClick(capture, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(desktop->Messages, QStringList{"***ReadFrame failed: "});
    // The frame is read before the user is asked for a name, so a failed read never opens the
    // dialog.
    EXPECT_EQ(desktop->SaveDialogShown, 0);
    // The dialogs are declared after the window and so are destroyed before it; detaching them
    // leaves the window no pointers to them.
    window.AttachDialogs({});
}

} // namespace
} // namespace velmora::windowtest
