// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::run {

// The file beside a run's pictures that says which frame each picture is.
enum class FrameIndexFormat { None, Csv, Json };

// One written picture: its number in the run, its file name (without folder), and its frame.
struct PictureRecord {
    std::int32_t Number = 0;
    std::string FileName;
    std::int64_t Frame = 0;
    std::int64_t TimeUs = 0;
    bool Key = false;
};

// "<folder>OutputPics/<base>.frames.csv" (or ".json"); `pictureFolder` ends with a separator.
std::string FrameIndexPath(const std::string& pictureFolder, const std::string& base, FrameIndexFormat format);

// A time in seconds with six decimals, "1.500000".
std::string SecondsText(std::int64_t timeUs);

// The index's bytes: CSV with a header row "picture,file,frame,time,key", or a JSON array of
// objects with those keys.
std::vector<std::uint8_t> FrameIndexBytes(const std::vector<PictureRecord>& records, FrameIndexFormat format);

} // namespace velmora::run
