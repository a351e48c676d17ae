// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The run engine on real clips whose frames carry their index, with a scripted front end; its
// pictures are read back with Qt's decoders.

#include "imaging/PictureWriter.h"
#include "media/FfmpegDecoder.h"
#include "run/RunEngine.h"
#include "run_test_host.h"
#include "support/TestClips.h"
#include "video/Preview.h"
#include "video/VideoLoader.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace velmora::run {

namespace fs = std::filesystem;
using testsupport::ClipRecipe;
using testsupport::FrameIndexInFile;

// Builds a real clip in a scratch folder, loads it and wires a run engine to it, so that a test
// can run a conversion and examine the files left behind. A test calls Load first, may narrow the
// range with Window, then passes Settings to the engine. Decoder, preview and engine share one
// VideoState, so a range set there reaches the next run without a reload. The helpers list and
// read back the output, and turn a QImage into a Bgr24 picture by swapping red and blue.
inline imaging::Picture ToPicture(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    imaging::Picture picture(rgb.width(), rgb.height(), imaging::PixelLayout::Bgr24);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* source = rgb.constScanLine(y);
        std::uint8_t* target = picture.Row(y);
        for (int x = 0; x < rgb.width(); ++x) {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    return picture;
}

inline std::string ReadAll(const fs::path& file) { return testsupport::FileBytes(file); }

inline std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    // A folder that was never made counts as empty, so a run that wrote nothing can be checked the
    // same way.
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory order is unspecified. Sorting is by text, so position j matches picture j only
    // while the numbers have equal width: "clip10" would come before "clip2".
    std::sort(names.begin(), names.end());
    return names;
}

class RunEngineTest : public ::testing::Test {
protected:
    // A 25 fps clip of `seconds`, key frames every 25 frames.
    void Load(const std::string& name, int seconds)
    {
        spec_.FrameCount = 25 * seconds;
        spec_.GopSize = 25;
        video_ = folder_.File(name);
        // The container follows the extension; a name without one is written as mp4 first.
        const fs::path written = video_.has_extension() ? video_ : fs::path(video_.string() + ".mp4");
        testsupport::WriteClip(written, spec_);
        if (written != video_) {
            fs::rename(written, video_);
        }
        // A failed ASSERT returns from Load only; the calling test carries on unless it checks for
        // fatal failures.
        ASSERT_TRUE(LoadVideo(decoder_, video_.string(), state_).Ok());
        preview_.ShowCurrentFrame();
    }

    RunSettings Settings(double picturesPerSecond, imaging::OutputFormat format = imaging::OutputFormat::Png)
    {
        return testsupport::RunSettingsFor(out_, video_, picturesPerSecond, format);
    }

    void Window(double startSeconds, double endSeconds)
    {
        // Seconds become whole microseconds, rounded to the nearest: 0.3 gives 300000.
        state_.StartPointUs = std::llround(startSeconds * 1e6);
        state_.EndPointUs = std::llround(endSeconds * 1e6);
    }

    fs::path Pics() const { return out_ / "OutputPics"; }

    // Members are built in this order and destroyed in reverse: out_ needs folder_, and the
    // engine, last, holds on to objects declared above it.
    testsupport::ScratchFolder folder_;
    fs::path out_ = folder_.File("out");
    fs::path video_;
    ClipRecipe spec_;
    media::FfmpegDecoder decoder_;
    VideoState state_;
    testsupport::RunTestHost host_;
    Preview preview_{decoder_, state_, host_};
    imaging::PictureWriter writer_;
    PreviewFrameSource source_{preview_};
    RunEngine engine_{source_, state_, writer_, host_};

    // Only the output folder is made here; OutputPics inside it is left to the run.
    void SetUp() override { fs::create_directory(out_); }
};

} // namespace velmora::run
