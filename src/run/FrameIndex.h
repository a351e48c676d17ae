// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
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
    // The score the frame was chosen by, for a choice by content: the difference that started its
    // shot, or its sharpness.
    std::optional<double> Score;
};

// "<folder>OutputPics/<base>.frames.csv" (or ".json"); `pictureFolder` ends with a separator.
std::string FrameIndexPath(const std::string& pictureFolder, const std::string& base, FrameIndexFormat format);

// A time in seconds with six decimals, "1.500000".
std::string SecondsText(std::int64_t timeUs);

// The index's bytes: CSV with a header row "picture,file,frame,time,key", or a JSON array of
// objects with those keys. Where the records carry scores, a last column (and key) "score" holds
// each with three decimals.
std::vector<std::uint8_t> FrameIndexBytes(const std::vector<PictureRecord>& records, FrameIndexFormat format);

} // namespace velmora::run
