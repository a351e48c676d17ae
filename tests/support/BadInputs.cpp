// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BadInputs.h"

#include "imaging/OutputFormats.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "support/TestClips.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>
#include <utility>

namespace velmora::testsupport {
namespace {

namespace fs = std::filesystem;

// Builds a folder of damaged, random, empty and oddly named inputs and returns their paths.
// MakeBadInputs writes one good clip per container into the scratch folder, DamagedCopies turns
// its bytes into named variants in memory, and WriteAll puts them on disk, replacing a file of the
// same name. The good MP4 is read again near the end for the oddly named copies, so the clips have
// to be written first. Fixed random seeds make equal clip bytes give equal damage on every run.
void WriteAll(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The damaged copies of one good file: cut at many places, single bytes flipped in the header and
// in the payload, and 32-bit fields near the start set to 0 and to 0xFFFFFFFF.
std::vector<std::pair<std::string, std::string>> DamagedCopies(const std::string& name, const std::string& good)
{
    std::vector<std::pair<std::string, std::string>> copies;
    const std::size_t size = good.size();
    // Cuts past the end are clamped below, so a short file yields whole copies there. Two entries
    // can be equal, as 512 and size / 8 are for 4096 bytes, and then share a name.
    const std::size_t cuts[] = {0, 1, 8, 16, 32, 64, 128, 256, 512, size / 8, size / 4, size / 2,
                                size * 3 / 4, size * 7 / 8, size - 1};
    for (const std::size_t cut : cuts) {
        copies.emplace_back("cut" + std::to_string(cut) + "-" + name, good.substr(0, std::min(cut, size)));
    }
    std::mt19937 random(20261215u);
    for (int flip = 0; flip < 20; ++flip) {
        // Half in the first 512 bytes (headers), half anywhere after them (payload, index).
        const std::size_t headerEnd = std::min<std::size_t>(512, size);
        // The file must be longer than 512 bytes, because the second modulus is the length left
        // after the header. With 5000 bytes, the first ten flips land in 0 to 511 and the rest in
        // 512 to 4999.
        const std::size_t at = flip < 10 ? random() % headerEnd : headerEnd + random() % (size - headerEnd);
        std::string bytes = good;
        // Inverting all eight bits changes the byte whatever it held: 0x00 becomes 0xFF.
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        copies.emplace_back("flip" + std::to_string(at) + "-" + name, std::move(bytes));
    }
    for (const std::size_t at : {4u, 16u, 40u, 100u}) {
        for (const char fill : {'\x00', '\xFF'}) {
            std::string bytes = good;
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 4, fill);
            copies.emplace_back("field" + std::to_string(at) + (fill == 0 ? "zero-" : "ones-") + name, std::move(bytes));
        }
    }
    return copies;
}

// A small PNG, written by our own encoder, under a video's name.
void WritePicture(const fs::path& file)
{
    imaging::Picture picture(32, 24, imaging::PixelLayout::Bgr24);
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x) {
            row[3 * x] = 139;
            row[3 * x + 1] = 139;
            row[3 * x + 2] = 0;
        }
    }
    imaging::PictureWriter writer;
    writer.TakePicture(picture);
    imaging::PictureOptions options;
    options.FormatIndex = static_cast<int>(imaging::OutputFormat::Png);
    const std::vector<std::uint8_t> bytes = writer.EncodePicture(options);
    WriteAll(file, std::string(bytes.begin(), bytes.end()));
}

} // namespace

// Each path is appended before its file is made, so inputs.back() names the target. The list holds
// 4 x 43 damaged copies, 16 random files, 6 empty ones, 5 special entries and 3 renamed clips, 202
// in all; a flip offset drawn twice for one clip repeats a path.
std::vector<fs::path> MakeBadInputs(const fs::path& folder, const fs::path& scratch)
{
    std::vector<fs::path> inputs;
    for (const char* container : {"clip.mp4", "clip.mkv", "clip.avi", "clip.mov"}) {
        const fs::path good = scratch / container;
        ClipRecipe spec;
        spec.Width = 64;
        spec.Height = 48;
        spec.FrameCount = 20;
        spec.GopSize = 10;
        WriteClip(good, spec);
        for (auto& [name, bytes] : DamagedCopies(container, FileBytes(good))) {
            inputs.push_back(folder / name);
            WriteAll(inputs.back(), bytes);
        }
    }
    const std::string good = FileBytes(scratch / "clip.mp4");
    unsigned seed = 1;
    for (const char* extension : {".mp4", ".mkv", ".avi", ".mov", ".flv", ".webm", ".ts", ".wmv"}) {
        for (const std::size_t size : {std::size_t{100}, std::size_t{70'000}}) {
            inputs.push_back(folder / ("random" + std::to_string(size) + extension));
            WriteRandomBytes(inputs.back(), size, seed++);
        }
    }
    for (const char* extension : {".mp4", ".mkv", ".avi", ".mov", ".flv", ".gif"}) {
        inputs.push_back(folder / (std::string("empty") + extension));
        WriteAll(inputs.back(), {});
    }
    inputs.push_back(folder / "sound.wav");
    WriteAudioOnly(inputs.back(), 1.0);
    inputs.push_back(folder / "picture.mp4");
    WritePicture(inputs.back());
    inputs.push_back(folder / "folder.mp4");
    fs::create_directory(inputs.back());
    // Only the node is made here. A plain blocking open for reading waits until a writer opens the
    // FIFO.
    inputs.push_back(folder / "fifo.mp4");
    ::mkfifo(inputs.back().c_str(), 0600);
    inputs.push_back(folder / "dangling.mp4");
    fs::create_symlink(folder / "nowhere.mp4", inputs.back());
    for (const char* name : {"new\nline.mp4", "\xff\xfe-invalid.mp4", "-leading-dash.mp4"}) {
        inputs.push_back(folder / name);
        WriteAll(inputs.back(), good);
    }
    return inputs;
}

} // namespace velmora::testsupport
