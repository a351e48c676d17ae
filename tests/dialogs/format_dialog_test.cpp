// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/FormatDialog.h"

#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "support/DialogTestWindow.h"
#include "support/ReadBack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSettings>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <tiffio.h>

namespace velmora::dialogs {
namespace {

using testsupport::DialogTestWindow;
using testsupport::Find;

// The object names of the option group boxes, which VisibleGroups looks up one by one. Its result
// follows this order. A box left out here is never looked at, so a page that wrongly stays visible
// would go unnoticed. Add the name of each new page. "none_setup" is the box shown for a format
// without options.
const char* const kGroups[] = {"jpeg_setup", "bmp_setup",  "gif_setup",  "tga_setup",   "TIF_SETUP", "ICO_SETUP",
                               "webp_setup", "avif_setup", "jxl_setup", "awebp_setup", "apng_setup", "png_setup", "none_setup"};

// Setup.ini read back with Qt's own INI reader, independent of the program's settings class.
QString StoredFormat(const QString& folder)
{
    // The file is looked for first because QSettings gives the default value both for a missing
    // file and for a missing key. Two different answers let a test tell "nothing was ever written"
    // from "written without this key".
    if (!QFile::exists(folder + QStringLiteral("Setup.ini"))) {
        return QStringLiteral("<no file>");
    }
    QSettings ini(folder + QStringLiteral("Setup.ini"), QSettings::IniFormat);
    return ini.value(QStringLiteral("Setup/OutputFormat"), QStringLiteral("<no key>")).toString();
}

void StoreFormat(const QString& folder, const QString& value)
{
    // The QSettings object is local, so its destructor writes the value to disk when the function
    // returns. A dialog constructed after the call finds the file complete.
    QSettings ini(folder + QStringLiteral("Setup.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Setup/OutputFormat"), value);
}

// Gives the names of the option groups on screen, in the order of kGroups. isVisible() is true
// only while the parents are shown too, so a closed dialog gives an empty list even though a
// format is still selected. The position is checked on the way, and a wrong place fails the
// calling test without stopping it.
std::vector<QString> VisibleGroups(const TForm_Format& dialog)
{
    std::vector<QString> visible;
    for (const char* name : kGroups) {
        auto& group = Find<QGroupBox>(dialog, name);
        if (group.isVisible()) {
            // The design's place, scaled with the whole dialog for the theme's type.
            EXPECT_EQ(group.pos(), dialog.Layout()(QPoint(100, 58))) << name;
            visible.emplace_back(QLatin1String(name));
        }
    }
    return visible;
}

// Each test gets a fresh fixture, and with it an empty settings folder, a main window whose button
// reads "JPG", and empty records of errors and picker calls. Tests that need several starts in one
// body make their own folders and windows instead.
class FormatDialogTest : public ::testing::Test {
protected:
    // Both callbacks hold this fixture's address, so a dialog made here must not outlive the test.
    // The folder is read at the time of the call, so a test that wants another one has to set it
    // before calling Create.
    std::unique_ptr<TForm_Format> Create()
    {
        return std::make_unique<TForm_Format>(
            main.Button(), folder, main.Window(),
            [this](const QString& message) { errors.push_back(message); },
            [this](const QColor& initial, QWidget*) {
                // Recording the colour the dialog passed in lets a test check where the picker
                // starts. The answer is returned at once, without any window, so pickerAnswer has
                // to be set before the swatch is pressed.
                pickerOpenedWith.push_back(initial);
                return pickerAnswer;
            });
    }

    QTemporaryDir dir;
    // Declared after dir because its initialiser reads dir.path(), and members are initialised in
    // the order of declaration. The slash at the end is needed, since "Setup.ini" is appended
    // directly.
    QString folder = dir.path() + QStringLiteral("/");
    DialogTestWindow main{QStringLiteral("JPG")};
    std::vector<QString> errors;
    std::vector<QColor> pickerOpenedWith;
    // An empty optional stands for a picker the user cancelled, and this is also the state at the
    // start of each test.
    std::optional<QColor> pickerAnswer;
};

TEST_F(FormatDialogTest, FirstShowingWithoutSettingsFileShowsJpegAndItsQuality)
{
    auto dialog = Create();
    // Checked before the first showing. The button already read "JPG", so this shows that
    // constructing the dialog without a Setup.ini leaves the caption at that format, and the next
    // line that the missing file is not reported as an error.
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("JPG"));
    EXPECT_TRUE(errors.empty());

    DialogTestWindow::Open(*dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Format"));
    EXPECT_TRUE(dialog->isModal());
    EXPECT_GT(dialog->Layout().Factor(), 1.0) << "the design is made for a narrower face";
    EXPECT_EQ(dialog->size(), dialog->Layout()(QSize(433, 229)));
    main.ExpectCentred(*dialog);
    EXPECT_EQ(Find<QComboBox>(*dialog, "ComboBox1").currentText(), QStringLiteral("JPEG Bitmap (*.jpg)"));
    EXPECT_EQ(VisibleGroups(*dialog), std::vector<QString>{QStringLiteral("jpeg_setup")});
    EXPECT_EQ(Find<QLabel>(*dialog, "Label8").text(), QStringLiteral("Quality : 90"));
    // One label carries both ends of the scale, and the 51 spaces push "High" to the far side. The
    // number of spaces is therefore part of the expected text.
    EXPECT_EQ(Find<QLabel>(*dialog, "Label5").text(),
              QStringLiteral("Low") + QString(51, QLatin1Char(' ')) + QStringLiteral("High"));

    // The option defaults, as the writer reads them.
    const imaging::PictureOptions options = dialog->Options();
    EXPECT_EQ(options.FormatIndex, 0);
    EXPECT_EQ(options.JpegQuality, 90);
    EXPECT_EQ(options.Bmp, imaging::BmpColors::TrueColor24);
    EXPECT_EQ(options.TiffCompress, imaging::TiffCompression::None);
    EXPECT_EQ(options.IcoSize, 32);
    EXPECT_EQ(options.Ico, imaging::IcoColors::Colors256);
    EXPECT_FALSE(options.IcoTransparent);
    EXPECT_EQ(options.IcoTransparentRgb, 0xFFFFFFu);
    EXPECT_TRUE(options.GifDither);
    // An exact comparison of doubles: the dialog has to give the very value that the literal 0.1
    // has, not one that is merely close to it.
    EXPECT_EQ(options.AniDelaySeconds, 0.1);
    // The lambda is called on the spot so that the finished list can be const. The texts are
    // compared as a whole below, including the order and the space at the end of "GrayScale " and
    // "Windows 4 GrayScale ".
    const QStringList gifItems = [&] {
        QStringList items;
        auto& list = Find<QComboBox>(*dialog, "ComboBox2");
        for (int i = 0; i < list.count(); ++i) {
            items << list.itemText(i);
        }
        return items;
    }();
    EXPECT_EQ(gifItems, (QStringList{"Best Quality (slowest)", "Windows 256 Colors", "Netscape 216 Colors",
                                     "GrayScale ", "Windows 20 Colors", "Windows 4 GrayScale ",
                                     "Monochrome B/W"}));
    dialog->reject();
}

// Each format shows its own option group; one without options says so in the same place, so
// that no empty area is left.
TEST_F(FormatDialogTest, EachFormatShowsItsOwnOptionGroupOrSaysItHasNone)
{
    struct Case {
        // The row in ComboBox1. The same number is what FormatIndex() gives and what
        // Setup/OutputFormat stores, so moving an item in the list would change the meaning of
        // settings already saved.
        int index;
        const char* item;
        const char* group; // nullptr: no options
    };
    const Case cases[] = {{0, "JPEG Bitmap (*.jpg)", "jpeg_setup"},
                          {1, "Windows Bitmap (*.bmp)", "bmp_setup"},
                          {2, "Animated GIF (*.gif)", "gif_setup"},
                          {3, "Still GIF (*.gif)", nullptr},
                          {4, "Targa Bitmap (*.tga)", "tga_setup"},
                          {5, "TIFF Bitmap (*.tif)", "TIF_SETUP"},
                          {6, "PaintBrush (*.pcx)", nullptr},
                          {7, "Portable Network Graphics (*.png)", "png_setup"},
                          {8, "Windows Icon (*.ico)", "ICO_SETUP"},
                          {9, "WebP Image (*.webp)", "webp_setup"},
                          {10, "AVIF Image (*.avif)", "avif_setup"},
                          {11, "JPEG XL Image (*.jxl)", "jxl_setup"},
                          {12, "Animated WebP (*.webp)", "awebp_setup"},
                          {13, "Animated PNG (*.png)", "apng_setup"}};
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    auto& list = Find<QComboBox>(*dialog, "ComboBox1");
    // One dialog goes through all the formats, so each step also checks that the group of the
    // format before it was hidden again. A group left behind would make the list of visible groups
    // longer than the one expected name.
    for (const Case& c : cases) {
        list.setCurrentIndex(c.index);
        EXPECT_EQ(list.currentText(), QLatin1String(c.item));
        const std::vector<QString> expected = {QLatin1String(c.group ? c.group : "none_setup")};
        EXPECT_EQ(VisibleGroups(*dialog), expected) << c.item;
        if (c.group == nullptr) {
            const auto& words = Find<QLabel>(*dialog, "no_options");
            EXPECT_EQ(words.text(), QStringLiteral("No options"));
            EXPECT_TRUE(words.isVisible());
        }
    }
    // The values that slide are on sliders, not on scroll bars.
    EXPECT_TRUE(dialog->findChildren<QScrollBar*>().isEmpty());
    for (const char* bar : {"jpeg_quality", "ScrollBar1", "webp_quality", "avif_quality", "avif_speed", "jxl_quality",
                            "jxl_effort", "awebp_delay", "awebp_quality", "apng_delay"}) {
        EXPECT_EQ(Find<QSlider>(*dialog, bar).orientation(), Qt::Horizontal) << bar;
    }
    // A dialog of a fixed size: no maximising.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    dialog->reject();
}

TEST_F(FormatDialogTest, AnimatedGifAcceptedSurvivesARestart)
{
    {
        // The inner block destroys the first dialog before the second is made, so nothing but the
        // settings folder can carry the choice across.
        auto dialog = Create();
        DialogTestWindow::Open(*dialog);
        Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(2);
        EXPECT_EQ(main.Button()->MYText(), QStringLiteral("JPG")) << "only OK sets the caption";
        QTest::mouseClick(&Find<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(main.Button()->MYText(), QStringLiteral("Animated GIF"));
        EXPECT_EQ(StoredFormat(folder), QStringLiteral("2"));
        // The format is still the animated GIF, as the next line shows. The list is empty only
        // because a closed dialog has no visible children.
        EXPECT_EQ(VisibleGroups(*dialog), std::vector<QString>{}) << "closed";
        EXPECT_EQ(dialog->FormatIndex(), 2);
    }
    // A restart: a new main window and a new dialog over the same settings folder.
    DialogTestWindow restarted(QStringLiteral("JPG"));
    // This dialog is never opened: the caption, the list and the options must all be right after
    // construction alone, because a user may start a run without ever opening the dialog. The
    // picker argument is left to its default, as no colour is chosen here.
    TForm_Format dialog(restarted.Button(), folder, restarted.Window(),
                        [this](const QString& message) { errors.push_back(message); });
    EXPECT_EQ(restarted.Button()->MYText(), QStringLiteral("Animated GIF"));
    EXPECT_EQ(Find<QComboBox>(dialog, "ComboBox1").currentText(), QStringLiteral("Animated GIF (*.gif)"));
    EXPECT_EQ(dialog.Options().FormatIndex, 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(FormatDialogTest, StoredFormatAtStartUp)
{
    struct Case {
        const char* stored; // nullptr: key missing
        int index;
        const char* caption;
        bool reported;
    };
    // Text that is no whole number, such as "abc" or "2.5", is reported and falls back to format
    // 0. A whole number outside the list is not reported and leaves index -1: the rows run from 0
    // to 13, so "13" is the last that selects an item and "14" the first that does not.
    const Case cases[] = {{nullptr, 0, "JPG", false}, {"5", 5, "TIF", false}, {"8", 8, "ICO", false},
                          {"abc", 0, "JPG", true},    {"", 0, "JPG", true},   {"2.5", 0, "JPG", true},
                          // Outside the list: no selection, and the button names the still GIF
                          // that a run writes for it.
                          {"14", -1, "Still GIF", false}, {"-1", -1, "Still GIF", false},
                          {"9", 9, "WEBP", false}, {"13", 13, "APNG", false}};
    for (const Case& c : cases) {
        // A folder for each case, so that the file stored for one case cannot be read by the next.
        // In the first case nothing is stored at all.
        QTemporaryDir caseDir;
        const QString caseFolder = caseDir.path() + QStringLiteral("/");
        if (c.stored != nullptr) {
            StoreFormat(caseFolder, QLatin1String(c.stored));
        }
        DialogTestWindow window(QStringLiteral("JPG"));
        std::vector<QString> reported;
        TForm_Format dialog(window.Button(), caseFolder, window.Window(),
                            [&](const QString& message) { reported.push_back(message); });
        const char* label = c.stored ? c.stored : "<missing>";
        EXPECT_EQ(dialog.FormatIndex(), c.index) << label;
        EXPECT_EQ(window.Button()->MYText(), QLatin1String(c.caption)) << label;
        // An ASSERT, not an EXPECT, because the check below calls front(), which needs at least
        // one message in the list.
        ASSERT_EQ(reported.size(), c.reported ? 1u : 0u) << label;
        if (c.reported) {
            EXPECT_TRUE(reported.front().contains(QLatin1String(c.stored))) << reported.front().toStdString();
        }
        // OK without a selection is allowed. It stores the index the dialog holds, not the text it
        // once read: "14" at start-up becomes "-1" in the file, and the caption stays "Still GIF".
        if (c.index < 0) {
            DialogTestWindow::Open(dialog);
            EXPECT_EQ(VisibleGroups(dialog), std::vector<QString>{}) << label;
            QTest::mouseClick(&Find<QPushButton>(dialog, "Button1"), Qt::LeftButton);
            EXPECT_EQ(window.Button()->MYText(), QStringLiteral("Still GIF")) << label;
            EXPECT_EQ(StoredFormat(caseFolder), QStringLiteral("-1")) << label;
        }
    }
}

// The options of the WebP, AVIF, JPEG XL, animated WebP and APNG pages: what each page gives the
// writer, the caption OK puts on the button, and what Setup.ini keeps for the next start.
TEST_F(FormatDialogTest, NewerFormatPagesGiveTheirOptionsAndSurviveARestart)
{
    struct Case {
        int Index;
        const char* Caption;
        // Slider names with the value to set. The boxes in Checked start unticked, so a single
        // click ticks them.
        std::vector<std::pair<const char*, int>> Bars;
        std::vector<const char*> Checked;
        // Called on two dialogs: the one the user changed, and the one made afterwards from the
        // same folder. The second call passes only if every checked option went through Setup.ini
        // and back.
        std::function<void(const imaging::PictureOptions&)> Expect;
        // Keys below "Setup/" with their text as it stands in the file: bars are kept as their
        // position and boxes as "1" or "0".
        std::vector<std::pair<const char*, const char*>> Stored;
    };
    const Case cases[] = {
        {9, "WEBP", {{"webp_quality", 70}}, {"webp_lossless"},
         [](const imaging::PictureOptions& o) {
             EXPECT_EQ(o.WebpQuality, 70);
             EXPECT_TRUE(o.WebpLossless);
         },
         {{"WebpQuality", "70"}, {"WebpLossless", "1"}}},
        {10, "AVIF", {{"avif_quality", 55}, {"avif_speed", 0}}, {},
         [](const imaging::PictureOptions& o) {
             EXPECT_EQ(o.AvifQuality, 55);
             EXPECT_EQ(o.AvifSpeed, 0);
         },
         {{"AvifQuality", "55"}, {"AvifSpeed", "0"}}},
        {11, "JXL", {{"jxl_quality", 100}, {"jxl_effort", 3}}, {},
         [](const imaging::PictureOptions& o) {
             // The top of the quality bar is still lossy: 100 gives distance 0.1, where the
             // default of 90 gives distance 1. Only the separate box makes the file lossless, so
             // JxlLossless stays false here.
             EXPECT_DOUBLE_EQ(o.JxlDistance, 0.1);
             EXPECT_FALSE(o.JxlLossless);
             EXPECT_EQ(o.JxlEffort, 3);
         },
         {{"JxlQuality", "100"}, {"JxlEffort", "3"}, {"JxlLossless", "0"}}},
        {12, "Animated WebP", {{"awebp_delay", 25}, {"awebp_quality", 60}}, {},
         [](const imaging::PictureOptions& o) {
             // The delay bars count hundredths of a second, so 25 gives 0.25. AniDelaySeconds is
             // one field shared by the animated formats, and with this format selected it is taken
             // from awebp_delay. For format 13 below it comes from apng_delay, where 2 gives 0.02.
             EXPECT_EQ(o.AniDelaySeconds, 0.25);
             EXPECT_EQ(o.AnimatedWebpQuality, 60);
             EXPECT_FALSE(o.AnimatedWebpLossless);
         },
         {{"AnimatedWebpDelay", "25"}, {"AnimatedWebpQuality", "60"}}},
        {13, "APNG", {{"apng_delay", 2}}, {},
         [](const imaging::PictureOptions& o) { EXPECT_EQ(o.AniDelaySeconds, 0.02); },
         {{"ApngDelay", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption);
        QTemporaryDir caseDir;
        const QString caseFolder = caseDir.path() + QStringLiteral("/");
        {
            DialogTestWindow window(QStringLiteral("JPG"));
            TForm_Format dialog(window.Button(), caseFolder, window.Window());
            DialogTestWindow::Open(dialog);
            Find<QComboBox>(dialog, "ComboBox1").setCurrentIndex(c.Index);
            for (const auto& [bar, value] : c.Bars) {
                Find<QSlider>(dialog, bar).setValue(value);
            }
            for (const char* box : c.Checked) {
                Find<QCheckBox>(dialog, box).click();
            }
            QTest::mouseClick(&Find<QPushButton>(dialog, "Button1"), Qt::LeftButton);
            EXPECT_EQ(window.Button()->MYText(), QLatin1String(c.Caption));
            EXPECT_EQ(dialog.Options().FormatIndex, c.Index);
            c.Expect(dialog.Options());
        }
        // Opened only after the block above has destroyed the first dialog, so this reads what OK
        // left behind rather than a state still in progress.
        QSettings ini(caseFolder + QStringLiteral("Setup.ini"), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("Setup/OutputFormat")).toString(), QString::number(c.Index));
        for (const auto& [key, value] : c.Stored) {
            EXPECT_EQ(ini.value(QStringLiteral("Setup/") + QLatin1String(key)).toString(), QLatin1String(value)) << key;
        }
        // A restart over the same settings folder.
        DialogTestWindow restarted(QStringLiteral("JPG"));
        TForm_Format dialog(restarted.Button(), caseFolder, restarted.Window());
        EXPECT_EQ(restarted.Button()->MYText(), QLatin1String(c.Caption));
        // The dialog has not been opened yet, so the options must already be complete after
        // construction. The showing that follows checks that exactly one option group appears for
        // the restored format.
        c.Expect(dialog.Options());
        DialogTestWindow::Open(dialog);
        EXPECT_EQ(VisibleGroups(dialog).size(), 1u);
        dialog.reject();
    }
}

// The tone mapping of HDR videos, a row of its own under every format's options, and the 16 bits
// of PNG and TIFF, one choice shown on both pages: what the dialog gives, what Setup.ini keeps and
// what a restart reads back; a stored value the dialog never writes reads as the default.
TEST_F(FormatDialogTest, ToneMappingAndSixteenBitsSurviveARestart)
{
    using imaging::ToneCurve;
    using imaging::ToneMapping;
    struct Case {
        // The row in tonemap_choice. One list sets two values, the mode and the curve, which
        // Setup.ini keeps under two separate keys.
        int ToneItem;
        const char* DeepBox; // nullptr: left as it is
        imaging::ToneMapChoice ToneMap;
        int Depth;
        const char* StoredToneMapping;
        const char* StoredToneCurve;
    };
    // Row 0 is Auto with Mobius, row 1 Auto with Bt2390, row 2 Off. In the file ToneMapping is "0"
    // for Auto and "1" for Off, and ToneCurve is "0" for Mobius and "1" for Bt2390. Row 2 also
    // expects the curve to be Mobius, so switching off leaves a definite value in both keys.
    const Case cases[] = {
        {0, nullptr, {ToneMapping::Auto, ToneCurve::Mobius}, 8, "0", "0"},
        {1, "png_deep", {ToneMapping::Auto, ToneCurve::Bt2390}, 16, "0", "1"},
        {2, "tif_deep", {ToneMapping::Off, ToneCurve::Mobius}, 16, "1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ToneItem);
        QTemporaryDir caseDir;
        const QString caseFolder = caseDir.path() + QStringLiteral("/");
        {
            DialogTestWindow window(QStringLiteral("JPG"));
            TForm_Format dialog(window.Button(), caseFolder, window.Window());
            DialogTestWindow::Open(dialog);
            EXPECT_TRUE(Find<QComboBox>(dialog, "tonemap_choice").isVisible()) << "with the JPEG's options";
            Find<QComboBox>(dialog, "tonemap_choice").setCurrentIndex(c.ToneItem);
            // The box is clicked on one page only, and both must then be ticked. The second case
            // clicks the PNG box and the third the TIFF box, so the link is checked in both
            // directions.
            if (c.DeepBox != nullptr) {
                Find<QCheckBox>(dialog, c.DeepBox).click();
                EXPECT_TRUE(Find<QCheckBox>(dialog, "png_deep").isChecked());
                EXPECT_TRUE(Find<QCheckBox>(dialog, "tif_deep").isChecked());
            }
            QTest::mouseClick(&Find<QPushButton>(dialog, "Button1"), Qt::LeftButton);
            EXPECT_EQ(dialog.Options().ToneMap, c.ToneMap);
            EXPECT_EQ(dialog.Options().Depth, c.Depth);
        }
        QSettings ini(caseFolder + QStringLiteral("Setup.ini"), QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("Setup/ToneMapping")).toString(), QLatin1String(c.StoredToneMapping));
        EXPECT_EQ(ini.value(QStringLiteral("Setup/ToneCurve")).toString(), QLatin1String(c.StoredToneCurve));
        EXPECT_EQ(ini.value(QStringLiteral("Setup/PictureDepth")).toString(), QString::number(c.Depth));
        // The format was never changed, so JPEG is stored. The depth of 16 is kept all the same,
        // although it belongs to the PNG and TIFF pages: OK stores the options of pages that are
        // not showing too.
        EXPECT_EQ(ini.value(QStringLiteral("Setup/OutputFormat")).toString(), QStringLiteral("0"));

        DialogTestWindow restarted(QStringLiteral("JPG"));
        const TForm_Format dialog(restarted.Button(), caseFolder, restarted.Window());
        EXPECT_EQ(dialog.Options().ToneMap, c.ToneMap);
        EXPECT_EQ(dialog.Options().Depth, c.Depth);
    }

    QTemporaryDir strangeDir;
    const QString strange = strangeDir.path() + QStringLiteral("/");
    {
        // The block ends the life of this QSettings object, which writes the file before the
        // dialog below reads it.
        QSettings ini(strange + QStringLiteral("Setup.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Setup/ToneMapping"), QStringLiteral("7"));
        ini.setValue(QStringLiteral("Setup/ToneCurve"), QStringLiteral("x"));
        ini.setValue(QStringLiteral("Setup/PictureDepth"), QStringLiteral("12"));
    }
    // None of the three stored values is one the dialog writes: 7 is neither "0" nor "1", "x" is
    // no number, and 12 is neither 8 nor 16. Each must read as its default without upsetting the
    // start.
    const TForm_Format dialog(main.Button(), strange, main.Window());
    EXPECT_EQ(dialog.Options().ToneMap, imaging::ToneMapChoice{});
    EXPECT_EQ(dialog.Options().Depth, 8);
}

// 16 bits a sample go with the TIFF's true colour only, as JPEG compression does.
TEST_F(FormatDialogTest, TiffSixteenBitsWantTrueColour)
{
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(5);
    // The widget belongs to the dialog and stays the same object as the colours change, so one
    // reference serves for the whole test.
    auto& deep = Find<QCheckBox>(*dialog, "tif_deep");
    EXPECT_TRUE(deep.isVisible());
    EXPECT_TRUE(deep.isEnabled());
    Find<QRadioButton>(*dialog, "TIF_256").click();
    EXPECT_FALSE(deep.isEnabled());
    Find<QRadioButton>(*dialog, "TIF_24").click();
    EXPECT_TRUE(deep.isEnabled());
    dialog->reject();
}

// A lossless box leaves its quality bar without use; the APNG page says it is always lossless.
TEST_F(FormatDialogTest, LosslessBoxesDisableTheirQualityBars)
{
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    // The pages need not be showing for this: click() works on a hidden box as long as it is
    // enabled, and isEnabled() does not depend on visibility. The second click checks the way
    // back, so that a bar cannot stay disabled after its box is cleared.
    for (const auto& [box, bar] : {std::pair{"webp_lossless", "webp_quality"}, std::pair{"jxl_lossless", "jxl_quality"},
                                   std::pair{"awebp_lossless", "awebp_quality"}}) {
        EXPECT_TRUE(Find<QSlider>(*dialog, bar).isEnabled()) << bar;
        Find<QCheckBox>(*dialog, box).click();
        EXPECT_FALSE(Find<QSlider>(*dialog, bar).isEnabled()) << bar;
        Find<QCheckBox>(*dialog, box).click();
        EXPECT_TRUE(Find<QSlider>(*dialog, bar).isEnabled()) << bar;
    }
    EXPECT_EQ(Find<QLabel>(*dialog, "apng_note").text(), QStringLiteral("Always lossless: every pixel exact."));
    EXPECT_EQ(Find<QLabel>(*dialog, "jxl_quality_label").text(), QStringLiteral("Quality : 90 (distance 1)"));
    // Position 2 is 0.02 seconds, the bottom of the bar, and the label adds a remark there that it
    // does not have at 0.1 seconds.
    Find<QSlider>(*dialog, "apng_delay").setValue(2);
    EXPECT_EQ(Find<QLabel>(*dialog, "apng_delay_label").text(), QStringLiteral("Delay : 0.02 s, the shortest"));
    dialog->reject();
}

// Everything the user changed comes back when the showing is left without OK, whether by Cancel
// or by the close box; OK keeps all of it.
enum class Leave { Cancel, CloseBox, Ok };

// Takes everything from the plain fixture and adds the way of leaving as a parameter. The test
// body runs once for each way, each time with a fresh fixture and an empty settings folder.
class FormatDialogLeaveTest : public FormatDialogTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(FormatDialogLeaveTest, ChangesAreUndoneUnlessAccepted)
{
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    // Kept from before the changes, so that the undone label can be compared with what the dialog
    // itself showed at first.
    const QString label12 = Find<QLabel>(*dialog, "Label12").text();

    auto& format = Find<QComboBox>(*dialog, "ComboBox1");
    // The changes below are spread over many pages, most of them hidden at the time. The undoing
    // has to cover the whole dialog, not just the page of the selected format.
    format.setCurrentIndex(5);
    Find<QComboBox>(*dialog, "TIF_COMBOBOX1").setCurrentIndex(1);
    Find<QRadioButton>(*dialog, "TIF_BW").click();
    Find<QSlider>(*dialog, "jpeg_quality").setValue(40);
    Find<QCheckBox>(*dialog, "tga_comession").click();
    Find<QCheckBox>(*dialog, "DitherColor").click();
    Find<QSlider>(*dialog, "ScrollBar1").setValue(250);
    auto& transparent = Find<QCheckBox>(*dialog, "ico_tc");
    // Transparency has to be ticked before the swatch is pressed, since the swatch opens the
    // picker only while it is on.
    transparent.click();
    pickerAnswer = QColor(Qt::red);
    // The icon page is brought up so that the swatch is on screen when it is pressed. Afterwards
    // the format goes back to 5, because that is the one OK is expected to accept.
    format.setCurrentIndex(8);
    QTest::mousePress(&Find<ColorSwatch>(*dialog, "ico_c"), Qt::LeftButton);
    format.setCurrentIndex(5);
    // If the swatch had stayed white, the check after Cancel would compare white with white and
    // prove nothing, so the test stops here in that case.
    ASSERT_EQ(Find<ColorSwatch>(*dialog, "ico_c").color(), QColor(Qt::red));
    // The pages of the newer formats.
    Find<QSlider>(*dialog, "webp_quality").setValue(33);
    Find<QCheckBox>(*dialog, "jxl_lossless").click();
    Find<QSlider>(*dialog, "avif_speed").setValue(2);
    Find<QSlider>(*dialog, "awebp_delay").setValue(40);
    Find<QSlider>(*dialog, "apng_delay").setValue(300);
    Find<QComboBox>(*dialog, "tonemap_choice").setCurrentIndex(2);
    Find<QCheckBox>(*dialog, "png_deep").click();

    switch (GetParam()) {
    case Leave::Cancel: QTest::mouseClick(&Find<QPushButton>(*dialog, "Button2"), Qt::LeftButton); break;
    case Leave::CloseBox: dialog->close(); break;
    case Leave::Ok: QTest::mouseClick(&Find<QPushButton>(*dialog, "Button1"), Qt::LeftButton); break;
    }
    ASSERT_FALSE(dialog->isVisible());
    // The snapshot lives only as long as one showing, whichever way it ends. One left over would
    // let a later Cancel bring back values older than that showing.
    EXPECT_FALSE(dialog->Snapshot().SnapshotTaken());
    EXPECT_FALSE(dialog->Snapshot().Stream().has_value());

    const imaging::PictureOptions options = dialog->Options();
    if (GetParam() == Leave::Ok) {
        EXPECT_EQ(options.FormatIndex, 5);
        EXPECT_EQ(options.TiffCompress, imaging::TiffCompression::Lzw);
        EXPECT_EQ(options.Tiff, imaging::TiffColors::Monochrome);
        EXPECT_EQ(options.JpegQuality, 40);
        EXPECT_TRUE(options.TgaCompressed);
        // Dithering is on by default, so the single click above turned it off.
        EXPECT_FALSE(options.GifDither);
        // With a format other than the animated WebP and APNG, the delay comes from ScrollBar1:
        // 250 hundredths give 2.5 seconds. The 40 and 300 set on the other two delay bars do not
        // show up in the options, so those bars are read directly below.
        EXPECT_EQ(options.AniDelaySeconds, 2.5);
        EXPECT_TRUE(options.IcoTransparent);
        // The colour is packed as 0xRRGGBB, so pure red is 0xFF0000.
        EXPECT_EQ(options.IcoTransparentRgb, 0xFF0000u);
        EXPECT_EQ(main.Button()->MYText(), QStringLiteral("TIF"));
        EXPECT_EQ(StoredFormat(folder), QStringLiteral("5"));
        EXPECT_EQ(options.WebpQuality, 33);
        EXPECT_TRUE(options.JxlLossless);
        EXPECT_EQ(options.AvifSpeed, 2);
        EXPECT_EQ(Find<QSlider>(*dialog, "awebp_delay").value(), 40);
        EXPECT_EQ(Find<QSlider>(*dialog, "apng_delay").value(), 300);
        EXPECT_EQ(options.ToneMap.Mode, imaging::ToneMapping::Off);
        // The depth is handed over as ticked, even though monochrome is chosen for the TIFF. The
        // options carry both choices side by side and do not merge them.
        EXPECT_EQ(options.Depth, 16);
    } else {
        EXPECT_EQ(options.FormatIndex, 0);
        EXPECT_EQ(options.TiffCompress, imaging::TiffCompression::None);
        EXPECT_EQ(options.Tiff, imaging::TiffColors::TrueColor24);
        EXPECT_EQ(options.JpegQuality, 90);
        EXPECT_FALSE(options.TgaCompressed);
        EXPECT_TRUE(options.GifDither);
        EXPECT_EQ(options.AniDelaySeconds, 0.1);
        EXPECT_FALSE(options.IcoTransparent);
        EXPECT_EQ(options.IcoTransparentRgb, 0xFFFFFFu);
        EXPECT_EQ(Find<QSlider>(*dialog, "ScrollBar1").value(), 10);
        // Putting a value back is not enough: the label that repeats it has to follow as well, or
        // the dialog would show the delay of the abandoned changes.
        EXPECT_EQ(Find<QLabel>(*dialog, "Label12").text(), label12);
        EXPECT_EQ(main.Button()->MYText(), QStringLiteral("JPG"));
        // Leaving without OK writes nothing, so in a folder that started empty there is still no
        // file at all.
        EXPECT_EQ(StoredFormat(folder), QStringLiteral("<no file>"));
        EXPECT_EQ(options.WebpQuality, 90);
        EXPECT_FALSE(options.JxlLossless);
        // Undoing the lossless tick must also give the quality bar back, since the one depends on
        // the other.
        EXPECT_TRUE(Find<QSlider>(*dialog, "jxl_quality").isEnabled());
        EXPECT_EQ(options.AvifSpeed, 6);
        EXPECT_EQ(Find<QSlider>(*dialog, "awebp_delay").value(), 10);
        EXPECT_EQ(Find<QSlider>(*dialog, "apng_delay").value(), 10);
        EXPECT_EQ(Find<QLabel>(*dialog, "apng_delay_label").text(), QStringLiteral("Delay : 0.1 s"));
        EXPECT_EQ(options.ToneMap, imaging::ToneMapChoice{});
        EXPECT_EQ(options.Depth, 8);
        EXPECT_FALSE(Find<QCheckBox>(*dialog, "png_deep").isChecked());
    }

    // The next showing starts from what the last one left.
    DialogTestWindow::Open(*dialog);
    if (GetParam() == Leave::Ok) {
        EXPECT_EQ(VisibleGroups(*dialog), std::vector<QString>{QStringLiteral("TIF_SETUP")});
        EXPECT_EQ(Find<QLabel>(*dialog, "Label8").text(), QStringLiteral("Quality : 40"));
    } else {
        EXPECT_EQ(VisibleGroups(*dialog), std::vector<QString>{QStringLiteral("jpeg_setup")});
        EXPECT_EQ(Find<QLabel>(*dialog, "Label8").text(), QStringLiteral("Quality : 90"));
        EXPECT_EQ(Find<QComboBox>(*dialog, "TIF_COMBOBOX1").currentText(), QStringLiteral("UNCOMPRESSED"));
    }
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(Leave, FormatDialogLeaveTest, ::testing::Values(Leave::Cancel, Leave::CloseBox, Leave::Ok));

// JPEG compression holds 8-bit colour samples only: with "Monochrome" or "256 Color" ticked the list
// skips "JPEG", and with "JPEG" chosen those two cannot be ticked. Every pair the user can reach
// is written as it reads, which libtiff confirms.
TEST_F(FormatDialogTest, TiffOffersJpegCompressionWithTrueColourOnly)
{
    using imaging::TiffColors;
    using imaging::TiffCompression;
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(5);
    auto& compression = Find<QComboBox>(*dialog, "TIF_COMBOBOX1");
    // Reads the pair from Options(), which is what a writer would be given, instead of from the
    // state of the widgets.
    const auto pair = [&] { return std::pair{dialog->Options().Tiff, dialog->Options().TiffCompress}; };
    std::set<std::pair<TiffColors, TiffCompression>> reached;
    // The list walked by key from its first item to its last, as a user goes through it.
    const auto walkTheList = [&] {
        // The keys go to the list itself, so it needs the focus. Home selects the first item and
        // Down moves to the next enabled one, passing over a disabled "JPEG". With monochrome the
        // four steps record None, Lzw, Zip and Zip again; the set drops the repeat.
        compression.setFocus();
        QTest::keyClick(&compression, Qt::Key_Home);
        for (int step = 0; step < compression.count(); ++step) {
            reached.insert(pair());
            QTest::keyClick(&compression, Qt::Key_Down);
        }
    };
    // Each walk ends on the last item, which is not "JPEG", so the next colour can still be
    // clicked. True colour comes last because the part below needs it in order to choose "JPEG".
    for (const char* colours : {"TIF_BW", "TIF_256", "TIF_24"}) {
        SCOPED_TRACE(colours);
        QTest::mouseClick(&Find<QRadioButton>(*dialog, colours), Qt::LeftButton);
        walkTheList();
    }
    // "JPEG" first: the other colours stay out of reach, and say why.
    compression.setCurrentIndex(2);
    ASSERT_EQ(pair(), std::pair(TiffColors::TrueColor24, TiffCompression::Jpeg));
    for (const char* colours : {"TIF_BW", "TIF_256"}) {
        auto& choice = Find<QRadioButton>(*dialog, colours);
        EXPECT_FALSE(choice.isEnabled()) << colours;
        EXPECT_EQ(choice.toolTip(), QStringLiteral("JPEG compression needs 24-Bit True Color.")) << colours;
        // The click goes to a disabled button and must change nothing. Checking the pair
        // afterwards shows that neither the colour nor the compression gave way.
        QTest::mouseClick(&choice, Qt::LeftButton);
        EXPECT_EQ(pair(), std::pair(TiffColors::TrueColor24, TiffCompression::Jpeg)) << colours;
    }

    // Three colours times four compressions make twelve pairs; without JPEG for monochrome and for
    // 256 colours ten remain. Comparing the whole sets catches a pair that is wrongly reachable as
    // well as one that can no longer be reached.
    const std::set<std::pair<TiffColors, TiffCompression>> writable{
        {TiffColors::Monochrome, TiffCompression::None},  {TiffColors::Monochrome, TiffCompression::Lzw},
        {TiffColors::Monochrome, TiffCompression::Zip},   {TiffColors::Colors256, TiffCompression::None},
        {TiffColors::Colors256, TiffCompression::Lzw},    {TiffColors::Colors256, TiffCompression::Zip},
        {TiffColors::TrueColor24, TiffCompression::None}, {TiffColors::TrueColor24, TiffCompression::Lzw},
        {TiffColors::TrueColor24, TiffCompression::Jpeg}, {TiffColors::TrueColor24, TiffCompression::Zip}};
    EXPECT_EQ(reached, writable);

    const std::map<TiffCompression, int> tag{{TiffCompression::None, COMPRESSION_NONE},
                                             {TiffCompression::Lzw, COMPRESSION_LZW},
                                             {TiffCompression::Jpeg, COMPRESSION_JPEG},
                                             {TiffCompression::Zip, COMPRESSION_ADOBE_DEFLATE}};
    QTemporaryDir pictures;
    int number = 0;
    for (const auto& [colours, compressed] : reached) {
        // The dialog can hold only one pair at a time, so its options serve as the base and the
        // two TIFF fields are replaced by each recorded pair.
        imaging::PictureOptions options = dialog->Options();
        options.Tiff = colours;
        options.TiffCompress = compressed;
        imaging::Picture picture(48, 32, imaging::PixelLayout::Bgr24);
        // A gradient that differs in each channel, scaled to stay within a byte: the largest
        // values are 47 * 5 = 235, 31 * 7 = 217 and (47 + 31) * 3 = 234, so no cast wraps round.
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                std::uint8_t* p = picture.Pixel(x, y);
                p[0] = static_cast<std::uint8_t>(x * 5);
                p[1] = static_cast<std::uint8_t>(y * 7);
                p[2] = static_cast<std::uint8_t>((x + y) * 3);
            }
        }
        imaging::PictureWriter writer;
        writer.TakePicture(picture);
        const std::filesystem::path file = (pictures.path() + QStringLiteral("/%1.tif").arg(number++)).toStdString();
        writer.WritePictureFile(file, options, nullptr);
        const testsupport::TiffFacts facts = testsupport::ReadWithLibtiff(file);
        EXPECT_EQ(facts.Compression, tag.at(compressed)) << static_cast<int>(colours) << " " << static_cast<int>(compressed);
        // Monochrome and 256 colours are stored as one sample per pixel, of 1 and 8 bits. True
        // colour has three samples of 8 bits each, which makes its 24 bits, so the next line
        // expects 8 for it too.
        EXPECT_EQ(facts.SamplesPerPixel, colours == TiffColors::TrueColor24 ? 3 : 1);
        EXPECT_EQ(facts.BitsPerSample, colours == TiffColors::Monochrome ? 1 : 8);
    }
    dialog->reject();
}

// Leaving the dialog without OK puts the TIFF choices back with what they allow: JPEG is offered
// again once the true colour it needs is back.
TEST_F(FormatDialogTest, TiffChoicesComeBackWithWhatTheyAllow)
{
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(5);
    auto& compression = Find<QComboBox>(*dialog, "TIF_COMBOBOX1");
    // Item 2 is "JPEG", and its enabled flag in the model decides whether it can be chosen. A
    // model of another type counts as not offered, which the EXPECT_TRUE further down would then
    // report.
    const auto jpegOffered = [&] {
        const auto* items = qobject_cast<const QStandardItemModel*>(compression.model());
        return items != nullptr && items->item(2)->isEnabled();
    };
    QTest::mouseClick(&Find<QRadioButton>(*dialog, "TIF_256"), Qt::LeftButton);
    EXPECT_FALSE(jpegOffered());
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button2"), Qt::LeftButton);

    DialogTestWindow::Open(*dialog);
    EXPECT_TRUE(Find<QRadioButton>(*dialog, "TIF_24").isChecked());
    EXPECT_TRUE(jpegOffered());
    // Now the other direction: choosing "JPEG" locks the colours, and leaving by the close box
    // must unlock them again together with the compression. The page is not brought up in this
    // showing, as only states are checked and not visibility.
    compression.setCurrentIndex(2);
    EXPECT_FALSE(Find<QRadioButton>(*dialog, "TIF_256").isEnabled());
    dialog->close();

    DialogTestWindow::Open(*dialog);
    EXPECT_EQ(compression.currentIndex(), 0);
    EXPECT_TRUE(Find<QRadioButton>(*dialog, "TIF_BW").isEnabled());
    EXPECT_TRUE(Find<QRadioButton>(*dialog, "TIF_256").isEnabled());
    dialog->reject();
}

TEST_F(FormatDialogTest, ActivationAgainTakesNoNewSnapshot)
{
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    // Held as a value of its own, so that the comparison below still has the first snapshot even
    // if the dialog were to replace its stream.
    const QByteArray first = *dialog->Snapshot().Stream();
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(6);
    Find<QSlider>(*dialog, "jpeg_quality").setValue(12);

    // A window is activated again whenever a message box or picker above it closes. A snapshot
    // taken then would hold the changed values, and Cancel would bring back quality 12 and PCX
    // instead of 90 and JPEG.
    DialogTestWindow::Reactivate(*dialog);
    EXPECT_EQ(*dialog->Snapshot().Stream(), first);
    EXPECT_EQ(VisibleGroups(*dialog), std::vector<QString>{QStringLiteral("none_setup")}) << "PCX has no options";
    EXPECT_EQ(Find<QLabel>(*dialog, "Label8").text(), QStringLiteral("Quality : 12"));

    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button2"), Qt::LeftButton);
    EXPECT_EQ(dialog->FormatIndex(), 0);
    EXPECT_EQ(dialog->Options().JpegQuality, 90);
}

TEST_F(FormatDialogTest, QualityAndDelayBarsMoveByKeyAndByPage)
{
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    auto& formats = Find<QComboBox>(*dialog, "ComboBox1");
    struct Case {
        int format;
        const char* bar;
        int start;
        // For ScrollBar1 the range is 2 to 500, so a tenth is 49.8, and the page is expected as
        // 50.
        int page; // a tenth of the range
    };
    for (const Case c : {Case{0, "jpeg_quality", 90, 10}, Case{2, "ScrollBar1", 10, 50}}) {
        formats.setCurrentIndex(c.format);
        auto& bar = Find<QSlider>(*dialog, c.bar);
        ASSERT_EQ(bar.value(), c.start) << c.bar;
        EXPECT_EQ(bar.pageStep(), c.page) << c.bar;
        // The keyboard reaches the bar with Tab and moves it.
        formats.setFocus();
        // Each Tab goes to whichever widget has the focus by then, so the loop walks the tab order
        // as a user would. It gives up after eight presses, so a bar that cannot be reached fails
        // the test instead of hanging it.
        for (int tab = 0; tab < 8 && !bar.hasFocus(); ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        ASSERT_TRUE(bar.hasFocus()) << c.bar << " is not reached by Tab";
        // As a value bar: left and down for less, right, up and Page Up for more.
        struct Key {
            Qt::Key key;
            int change;
        };
        // Starting in the middle keeps every step away from the ends, where the bar would clamp
        // and the sums would no longer hold. ScrollBar1 starts at 251 and goes through 250, 251,
        // 252, 251, 252, 302 and 252 to 202.
        int expected = (bar.minimum() + bar.maximum()) / 2;
        bar.setValue(expected);
        for (const Key k : {Key{Qt::Key_Left, -1}, Key{Qt::Key_Right, 1}, Key{Qt::Key_Right, 1},
                            Key{Qt::Key_Down, -1}, Key{Qt::Key_Up, 1}, Key{Qt::Key_PageUp, c.page},
                            Key{Qt::Key_PageDown, -c.page}, Key{Qt::Key_PageDown, -c.page}}) {
            QTest::keyClick(&bar, k.key);
            expected += k.change;
            EXPECT_EQ(bar.value(), expected) << c.bar << " after key " << k.key;
        }
        QTest::keyClick(&bar, Qt::Key_End);
        EXPECT_EQ(bar.value(), bar.maximum()) << c.bar;
        QTest::keyClick(&bar, Qt::Key_Home);
        EXPECT_EQ(bar.value(), bar.minimum()) << c.bar;

        // A click in the trough moves by a page towards the click, not to the click.
        bar.setValue(c.start);
        // The option is filled in by hand because QSlider::initStyleOption is protected. The style
        // needs range, position and orientation to work out where it draws the handle and the
        // groove.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = bar.orientation();
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.value();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        option.subControls = QStyle::SC_All;
        const QRect handle = bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &bar);
        const QRect groove = bar.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, &bar);
        // There must be some free groove to the right of the handle. Otherwise the click below
        // could land on the handle itself, which starts a drag and not a page step.
        ASSERT_LT(handle.right() + 4, groove.right()) << c.bar;
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint((handle.right() + groove.right()) / 2, groove.center().y()));
        // One page up from the start: 90 + 10 = 100 for the quality and 10 + 50 = 60 for the
        // delay. A bar that jumped to the click would land about halfway between the handle and
        // the end, near 255 for the delay.
        EXPECT_EQ(bar.value(), c.start + c.page) << c.bar;
    }
    dialog->reject();
}

TEST_F(FormatDialogTest, DelayBarWritesTheDelayAndItsLabel)
{
    // The dialog is never opened in this test: the bar, the label and the field have to agree from
    // construction on.
    auto dialog = Create();
    auto& bar = Find<QSlider>(*dialog, "ScrollBar1");
    auto& label = Find<QLabel>(*dialog, "Label12");
    auto& delay = Find<QLineEdit>(*dialog, "ani_delay");
    // Bar and delay agree from the start, on the 0.1 seconds that the writer uses by default.
    EXPECT_EQ(bar.value(), 10);
    EXPECT_EQ(delay.text(), QStringLiteral("0.1"));
    EXPECT_EQ(label.text(), QStringLiteral("Time delay for each picture : 0.1 second(s)."));
    // A GIF frame is never written shorter than 2 hundredths, so the bar starts there.
    EXPECT_EQ(bar.minimum(), 2);
    EXPECT_EQ(bar.maximum(), 500);

    struct Case {
        int position;
        const char* text;
    };
    // Positions are hundredths of a second, written without zeros at the end: 500 gives "5", 150
    // gives "1.5" and 3 gives "0.03". Each position differs from the one before, because a slider
    // reports no change when it is set to the value it already has.
    for (const Case c : {Case{500, "5"}, Case{3, "0.03"}, Case{150, "1.5"}, Case{10, "0.1"}, Case{333, "3.33"}}) {
        bar.setValue(c.position);
        EXPECT_EQ(delay.text(), QLatin1String(c.text));
        EXPECT_EQ(label.text(), QStringLiteral("Time delay for each picture : %1 second(s).").arg(QLatin1String(c.text)));
    }
    // A slider limits a value to its range, so 1 becomes 2 and the text is that of 0.02 seconds,
    // with the remark about the shortest delay.
    bar.setValue(1);
    EXPECT_EQ(bar.value(), 2);
    EXPECT_EQ(delay.text(), QStringLiteral("0.02"));
    EXPECT_EQ(label.text(), QStringLiteral("Time delay for each picture : 0.02 second(s), the shortest a GIF plays."));
    bar.setValue(10);
    // isVisibleTo asks whether the field would be seen if the dialog were shown. Plain isVisible()
    // would be false here in any case, since the dialog is not open.
    EXPECT_FALSE(delay.isVisibleTo(dialog.get()));

    // A delay can also be handed to the dialog directly, without moving the bar. Options() must
    // then give back exactly that number.
    dialog->WriteBackAniDelay(0.07);
    EXPECT_EQ(dialog->Options().AniDelaySeconds, 0.07);
}

TEST_F(FormatDialogTest, SwatchOpensThePickerOnItsOwnColourOnlyWhileTransparencyIsOn)
{
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(8);
    auto& swatch = Find<ColorSwatch>(*dialog, "ico_c");

    // Transparency is off by default, so this press must not reach the picker. It adds nothing to
    // the record, which matters for the counts below.
    QTest::mousePress(&swatch, Qt::LeftButton);
    EXPECT_TRUE(pickerOpenedWith.empty());

    Find<QCheckBox>(*dialog, "ico_tc").click();
    pickerAnswer.reset(); // the user cancels the picker
    QTest::mousePress(&swatch, Qt::LeftButton);
    ASSERT_EQ(pickerOpenedWith.size(), 1u);
    EXPECT_EQ(pickerOpenedWith.back(), QColor(Qt::white)) << "the picker starts on the swatch's white";
    EXPECT_EQ(swatch.color(), QColor(Qt::white));

    pickerAnswer = QColor(0, 128, 255);
    QTest::mousePress(&swatch, Qt::LeftButton);
    EXPECT_EQ(swatch.color(), QColor(0, 128, 255));
    // The colour 0, 128, 255 is 00, 80 and FF in hexadecimal, packed with red in the highest byte.
    EXPECT_EQ(dialog->Options().IcoTransparentRgb, 0x0080FFu);
    // Cancel puts the swatch back to white; the next showing's picker starts there, not on the
    // colour chosen in the cancelled showing.
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button2"), Qt::LeftButton);
    DialogTestWindow::Open(*dialog);
    ASSERT_EQ(swatch.color(), QColor(Qt::white));
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(8);
    Find<QCheckBox>(*dialog, "ico_tc").click();
    pickerAnswer = QColor(10, 20, 30);
    QTest::mousePress(&swatch, Qt::LeftButton);
    // The three calls are the cancelled one, the one that chose 0, 128, 255, and this one. The
    // press made while transparency was off is not among them.
    ASSERT_EQ(pickerOpenedWith.size(), 3u);
    EXPECT_EQ(pickerOpenedWith.back(), QColor(Qt::white));
    EXPECT_EQ(dialog->Options().IcoTransparentRgb, 0x0A141Eu);
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
}

// The icon's size and colour are two exclusive choices of their own: a click on a choice ticks it
// and unticks the other choices of its row, and never those of the other row.
TEST_F(FormatDialogTest, IconSizeAndColourAreTwoIndependentExclusiveChoices)
{
    auto dialog = Create();
    DialogTestWindow::Open(*dialog);
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(8);
    // Joins the names of all ticked choices in a row. Two ticked at once would give two names and
    // none ticked an empty text, so one comparison with a single name also proves that exactly one
    // is on.
    const auto ticked = [&dialog](std::initializer_list<const char*> names) {
        QStringList on;
        for (const char* name : names) {
            if (Find<QRadioButton>(*dialog, name).isChecked()) {
                on << QLatin1String(name);
            }
        }
        return on.join(QLatin1Char(' ')).toStdString();
    };
    const auto colours = {"ico_16", "ico_256", "ico_32"};
    const auto sizes = {"ico_size_16", "ico_size_32", "ico_size_64"};
    const auto click = [&dialog](const char* name) {
        QTest::mouseClick(&Find<QRadioButton>(*dialog, name), Qt::LeftButton);
    };

    click("ico_32");
    EXPECT_EQ(ticked(colours), "ico_32");
    EXPECT_EQ(ticked(sizes), "ico_size_32");
    click("ico_256");
    EXPECT_EQ(ticked(colours), "ico_256");
    click("ico_256"); // a click on the ticked choice keeps it
    EXPECT_EQ(ticked(colours), "ico_256");
    // A size is clicked and then a colour, so the checks below show that the later click left the
    // size at 64. If all six buttons formed one exclusive group, the size row would come out
    // empty.
    click("ico_size_64");
    click("ico_16");
    EXPECT_EQ(ticked(colours), "ico_16");
    EXPECT_EQ(ticked(sizes), "ico_size_64");
    EXPECT_EQ(dialog->Options().Ico, imaging::IcoColors::Colors16);
    EXPECT_EQ(dialog->Options().IcoSize, 64);

    // Cancel brings both rows back to their defaults, one choice each.
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button2"), Qt::LeftButton);
    EXPECT_EQ(ticked(colours), "ico_256");
    EXPECT_EQ(ticked(sizes), "ico_size_32");
}

TEST_F(FormatDialogTest, FailedSettingsWriteKeepsTheDialogOpenAndTheChoiceAccepted)
{
    // A settings folder below a plain file cannot be created or written, not even by root.
    QFile blocker(dir.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Has to be changed before Create, which passes the folder on to the dialog.
    folder = dir.path() + QStringLiteral("/blocker/");

    auto dialog = Create();
    // Counts the signal that hands an accepted choice over. It is attached before the first
    // showing, so no emission during the test is missed.
    QSignalSpy kept(dialog.get(), &SettingsDialog::ChoiceKept);
    DialogTestWindow::Open(*dialog);
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(7);
    QTest::mouseClick(&Find<QPushButton>(*dialog, "Button1"), Qt::LeftButton);
    // The count runs from construction on, so exactly one means that the failed write was reported
    // once and that nothing else was. The choice itself is already accepted, which is why the
    // caption has changed although the dialog stays open.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(main.Button()->MYText(), QStringLiteral("PNG"));
    EXPECT_EQ(kept.count(), 0) << "still open";

    DialogTestWindow::Reactivate(*dialog); // as after the error box
    dialog->close();
    // The close box normally undoes the changes. Here OK had already accepted them, so PNG stays,
    // and the signal held back while the dialog was open is sent on closing.
    EXPECT_EQ(dialog->FormatIndex(), 7) << "the close box keeps an accepted choice";
    EXPECT_EQ(kept.count(), 1) << "and hands it over, as OK does";

    // A showing closed without OK hands nothing over.
    DialogTestWindow::Open(*dialog);
    Find<QComboBox>(*dialog, "ComboBox1").setCurrentIndex(0);
    dialog->close();
    // The count is still the one from the earlier showing: an acceptance applies only to the
    // showing in which OK was pressed and does not carry over to the next.
    EXPECT_EQ(kept.count(), 1);
}

} // namespace
} // namespace velmora::dialogs
