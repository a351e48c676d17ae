// SPDX-License-Identifier: GPL-3.0-or-later
// A video of a high dynamic range in the window: the preview takes the format dialog's tone
// mapping once it is accepted, not before, and the capture writes the video's own samples at 16
// bits when the dialog asks for them.

#include "controls/PictureBox.h"
#include "dialogs/ConfirmDialog.h"
#include "dialogs/FormatDialog.h"
#include "dialogs/FramesDialog.h"
#include "dialogs/SizeDialog.h"
#include "frames/widgets/EffectPicker.h"
#include "mainwindow_fixture.h"
#include "support/ChildProcess.h"
#include "support/HdrClips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <cstring>
#include <filesystem>

namespace velmora::windowtest {
namespace {

namespace fs = std::filesystem;
using SaveChoice = PlatformServices::SaveChoice;

// The tone mapping list's entries.
constexpr int kMobius = 0;
constexpr int kOff = 2;

// The first picture of a file as 16-bit samples through the ffmpeg program.
std::vector<std::uint16_t> RawSamples(const fs::path& file, const char* format)
{
    const auto ffmpeg = testsupport::RunProcess(
        {"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", format, "-"});
    EXPECT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Err;
    std::vector<std::uint16_t> samples(ffmpeg.Out.size() / 2);
    std::memcpy(samples.data(), ffmpeg.Out.data(), samples.size() * 2);
    return samples;
}

class MainWindowHdrTest : public MainWindowWithDialogsTest {
protected:
    fs::path clip = scratch.File("pq10.mkv");
    fs::path out = scratch.File("pictures");

    void SetUp() override
    {
        MainWindowTest::SetUp();
        AttachSettingsDialogs();
        testsupport::WriteRgb10Clip(clip);
        fs::create_directory(out);
        LoadThroughDialog(Q(clip));
        ASSERT_TRUE(Button("CAP_BUTTON")->isEnabled());
    }

    QImage Shown() const { return Child<TPaintBox>("Display")->Picture().convertToFormat(QImage::Format_RGB32); }

    // Opens the format dialog, lets `choose` set its controls, and leaves it by OK or Cancel.
    void ChooseInFormatDialog(const std::function<void()>& choose, bool ok)
    {
        format->show();
        choose();
        format->findChild<QPushButton*>(QLatin1String(ok ? "Button1" : "Button2"))->click();
        ASSERT_FALSE(format->isVisible());
    }
    void ChooseToneMapping(int item, bool ok)
    {
        ChooseInFormatDialog([&] { format->findChild<QComboBox*>(QStringLiteral("tonemap_choice"))->setCurrentIndex(item); },
                             ok);
    }
};

// The mean difference of the samples of two pictures of the same size.
double MeanDifference(const QImage& left, const QImage& right)
{
    EXPECT_EQ(left.size(), right.size());
    double sum = 0.0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb a = left.pixel(x, y);
            const QRgb b = right.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    return sum / (3.0 * left.width() * left.height());
}

TEST_F(MainWindowHdrTest, ThePreviewFollowsTheToneMappingOnceItIsAccepted)
{
    const QImage mapped = Shown();
    ChooseToneMapping(kOff, false);
    EXPECT_EQ(Shown(), mapped) << "a cancelled choice changes nothing";

    ChooseToneMapping(kOff, true);
    const QImage unmapped = Shown();
    EXPECT_GT(MeanDifference(unmapped, mapped), 10.0) << "PQ samples taken as they are look far darker";

    ChooseToneMapping(kMobius, true);
    EXPECT_EQ(Shown(), mapped);
}

TEST_F(MainWindowHdrTest, TheCaptureWritesSixteenBitsWhenTheDialogAsksForThem)
{
    ChooseInFormatDialog([&] { format->findChild<QCheckBox*>(QStringLiteral("png_deep"))->setChecked(true); }, true);
    desktop->OnSaveDialog = [this](QFileDialog&) {
        return SaveChoice{Q(out / "deep.png"), QStringLiteral("Portable Network Graphics (PNG) (*.png)")};
    };
    Click(Button("CAP_BUTTON"));
    ASSERT_TRUE(fs::exists(out / "deep.png")) << desktop->Messages.join('|').toStdString();

    // Every 10-bit sample of the clip's first frame, its bits repeated to fill 16.
    const std::vector<std::uint16_t> written = RawSamples(out / "deep.png", "rgb48le");
    const std::vector<std::uint16_t> source = RawSamples(clip, "gbrp10le"); // planes G, B, R
    const std::size_t pixels = static_cast<std::size_t>(testsupport::kHdrClipWidth) * testsupport::kHdrClipHeight;
    ASSERT_EQ(written.size(), pixels * 3);
    ASSERT_EQ(source.size(), pixels * 3);
    const auto widened = [](std::uint16_t sample) { return static_cast<std::uint16_t>(sample << 6 | sample >> 4); };
    std::size_t differing = 0;
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
        differing += written[3 * pixel] != widened(source[2 * pixels + pixel]) ||
                     written[3 * pixel + 1] != widened(source[pixel]) ||
                     written[3 * pixel + 2] != widened(source[pixels + pixel]);
    }
    EXPECT_EQ(differing, 0U);
}

} // namespace
} // namespace velmora::windowtest
