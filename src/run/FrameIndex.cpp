// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/FrameIndex.h"

#include "imaging/LocalFileName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace velmora::run {
namespace {

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        // A quote inside a quoted field is doubled: the name a"b becomes "a""b".
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

} // namespace

// The folder and the base are joined as they are, so the folder must bring its own closing
// separator.
std::string FrameIndexPath(const std::string& pictureFolder, const std::string& base, FrameIndexFormat format)
{
    return pictureFolder + base + (format == FrameIndexFormat::Json ? ".frames.json" : ".frames.csv");
}

std::string SecondsText(std::int64_t timeUs)
{
    const bool negative = timeUs < 0;
    // Negating in unsigned arithmetic also holds for the lowest 64-bit value, whose magnitude has
    // no signed counterpart.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(timeUs) : static_cast<std::uint64_t>(timeUs);
    char text[40];
    // The sign is written apart from the digits: -500000 gives "-0.500000", where a signed
    // division would give a whole part of 0 and lose it. The fraction is padded to six places, so
    // 1000040 gives "1.000040".
    std::snprintf(text, sizeof text, "%s%llu.%06llu", negative ? "-" : "",
                  static_cast<unsigned long long>(magnitude / 1'000'000),
                  static_cast<unsigned long long>(magnitude % 1'000'000));
    return text;
}

namespace {

std::string ScoreText(double score)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", score);
    return text;
}

} // namespace

std::vector<std::uint8_t> FrameIndexBytes(const std::vector<PictureRecord>& records, FrameIndexFormat format)
{
    // The column of scores comes after the others, so that readers of the columns before it read
    // them as ever.
    const bool scored = std::any_of(records.begin(), records.end(),
                                    [](const PictureRecord& record) { return record.Score.has_value(); });
    std::string text;
    if (format == FrameIndexFormat::Json) {
        QJsonArray rows;
        for (const PictureRecord& record : records) {
            QJsonObject row{{"picture", record.Number},
                            {"file", imaging::LocalFileNameText(record.FileName)},
                            {"frame", static_cast<qint64>(record.Frame)},
                            // A number with its six decimals as written, not a double's digits.
                            {"time", QString::fromStdString(SecondsText(record.TimeUs)).toDouble()},
                            {"key", record.Key}};
            if (scored) {
                // Going through ScoreText rounds the score to the same three decimals as in the
                // CSV form.
                row.insert("score", QString::fromStdString(ScoreText(record.Score.value_or(0.0))).toDouble());
            }
            rows.append(row);
        }
        text = QJsonDocument(rows).toJson(QJsonDocument::Indented).toStdString();
    } else {
        // The names here must stay in the order in which the rows below write their fields.
        // Without records this line is all the CSV holds, and the JSON form is an empty array.
        text = scored ? "picture,file,frame,time,key,score\n" : "picture,file,frame,time,key\n";
        for (const PictureRecord& record : records) {
            // Only the file name can hold a comma or a quote, so it alone goes through CsvField.
            text += std::to_string(record.Number) + "," + CsvField(record.FileName) + "," +
                    std::to_string(record.Frame) + "," + SecondsText(record.TimeUs) + "," +
                    (record.Key ? "yes" : "no") + (scored ? "," + ScoreText(record.Score.value_or(0.0)) : "") + "\n";
        }
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

} // namespace velmora::run
