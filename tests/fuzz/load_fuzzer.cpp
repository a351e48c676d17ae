// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes, as a file, through the load of a video and the copy of its first
// picture, the steps every file the user opens goes through. The sanitizers of the fuzzing build
// turn a bad memory access or undefined behaviour in our code into a crash with its input kept.

#include "imaging/Picture.h"
#include "media/FfmpegDecoder.h"
#include "video/VideoLoader.h"
#include "video/VideoState.h"

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private folder for the input file, removed when the fuzzer ends.
class InputFolder {
public:
    InputFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~InputFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;

    // The extension FFmpeg weighs in its guess comes from the input's last byte, so the fuzzer
    // reaches the guesses of several containers with the same bytes.
    fs::path FileFor(const std::uint8_t* data, std::size_t size) const
    {
        static constexpr std::array<const char*, 8> kExtensions{".mp4", ".mkv", ".avi", ".mov",
                                                                ".flv", ".ts",  ".gif", ".wav"};
        const std::size_t choice = size == 0 ? 0 : data[size - 1] % kExtensions.size();
        return path_ / (std::string("input") + kExtensions[choice]);
    }

private:
    fs::path path_;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const InputFolder folder;
    const fs::path file = folder.FileFor(data, size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    velmora::media::FfmpegDecoder decoder(1);
    velmora::VideoState state;
    if (velmora::LoadVideo(decoder, file.string(), state).Ok()) {
        velmora::imaging::Picture picture;
        decoder.CopyToBitmap(picture, velmora::imaging::PixelLayout::Bgr24);
        decoder.CopyToBitmap(picture, velmora::imaging::PixelLayout::Bgrx32);
    }
    std::error_code ignored;
    fs::remove(file, ignored);
    return 0;
}
