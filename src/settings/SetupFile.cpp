// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SetupFile.h"

#include "imaging/AnimatedGif.h"
#include "imaging/FileOutput.h"
#include "imaging/OutputFormats.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <filesystem>
#include <system_error>

namespace velmora::settings {

namespace {

const QString kSection = QStringLiteral("Setup/");

// What stands under the file's name, a link followed to its end.
enum class Entry { Absent, RegularFile, Other };

Entry EntryAt(const QString& path)
{
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return Entry::Absent;
    }
    return !error && std::filesystem::is_regular_file(status) ? Entry::RegularFile : Entry::Other;
}

} // namespace

const IndexKey kOutputFormat{"OutputFormat", 0, imaging::kOutputFormatCount};
const IndexKey kFrameIndex{"FrameIndex", 0, 3};

namespace {
constexpr imaging::PictureOptions kDefaults;
// The delay bars' range in hundredths of a second: from the shortest delay a frame is written
// with to five seconds.
constexpr int kShortestDelay = imaging::kShortestGifDelayHundredths;
constexpr int kLongestDelay = 500;
constexpr int kDefaultDelay = 10;
} // namespace

const NumberKey kWebpQuality{"WebpQuality", kDefaults.WebpQuality, 1, 100};
const NumberKey kWebpLossless{"WebpLossless", kDefaults.WebpLossless ? 1 : 0, 0, 1};
const NumberKey kAvifQuality{"AvifQuality", kDefaults.AvifQuality, 1, 100};
const NumberKey kAvifSpeed{"AvifSpeed", kDefaults.AvifSpeed, 0, 10};
// Quality 90 is the distance 1.0 of the defaults.
const NumberKey kJxlQuality{"JxlQuality", 90, 1, 100};
const NumberKey kJxlLossless{"JxlLossless", kDefaults.JxlLossless ? 1 : 0, 0, 1};
const NumberKey kJxlEffort{"JxlEffort", kDefaults.JxlEffort, 1, 9};
const NumberKey kAnimatedWebpQuality{"AnimatedWebpQuality", kDefaults.AnimatedWebpQuality, 1, 100};
const NumberKey kAnimatedWebpLossless{"AnimatedWebpLossless", kDefaults.AnimatedWebpLossless ? 1 : 0, 0, 1};
const NumberKey kAnimatedWebpDelay{"AnimatedWebpDelay", kDefaultDelay, kShortestDelay, kLongestDelay};
const NumberKey kApngDelay{"ApngDelay", kDefaultDelay, kShortestDelay, kLongestDelay};
const NumberKey kToneMapping{"ToneMapping", static_cast<int>(kDefaults.ToneMap.Mode), 0, 1};
const NumberKey kToneCurve{"ToneCurve", static_cast<int>(kDefaults.ToneMap.Curve), 0, 1};
const NumberKey kPictureDepth{"PictureDepth", kDefaults.Depth, 8, 16};

SetupFile::SetupFile(const QString& settingsFolder) : settingsFolder_(WithTrailingSeparator(settingsFolder)) {}

QString SetupFile::FilePath() const { return settingsFolder_ + QStringLiteral("Setup.ini"); }

std::optional<QString> SetupFile::Read(const char* key) const
{
    // Only a regular file is read: opening a FIFO waits for a writer that may never come, and a
    // device may never end. Anything else under the name counts as no file, and so gives the
    // defaults.
    // No settings folder: the settings are not kept (never a Setup.ini in the current folder).
    if (settingsFolder_.isEmpty() || EntryAt(FilePath()) == Entry::Other) {
        return std::nullopt;
    }
    const QSettings file(FilePath(), QSettings::IniFormat);
    const QVariant value = file.value(kSection + QLatin1String(key));
    if (!value.isValid()) {
        return std::nullopt;
    }
    // An unquoted value with commas comes back as a list; it was one text in the file.
    if (value.userType() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

bool SetupFile::Write(const char* key, const QString& value) const
{
    // Reading the old keys would wait on a FIFO as well, and whatever is not a regular file is
    // left as it stands rather than replaced.
    // No settings folder: the settings are not kept (never a Setup.ini in the current folder).
    if (settingsFolder_.isEmpty() || EntryAt(FilePath()) == Entry::Other) {
        return false;
    }
    QSettings file(FilePath(), QSettings::IniFormat);
    // The new text goes to a temporary file that then replaces Setup.ini, so a program killed
    // while writing, or a full disk, leaves the old file whole; where no temporary file can be
    // made the write fails rather than rewriting Setup.ini in place.
    file.setAtomicSyncRequired(true);
    file.setValue(kSection + QLatin1String(key), value);
    file.sync();
    return file.status() == QSettings::NoError;
}

QString ReadFolder(const SetupFile& file, const FolderKey& key)
{
    return WithTrailingSeparator(file.Read(key.Name).value_or(file.Folder()));
}

bool WriteFolder(const SetupFile& file, const FolderKey& key, const QString& folder)
{
    return file.Write(key.Name, folder);
}

StoredIndex ReadIndex(const SetupFile& file, const IndexKey& key)
{
    StoredIndex stored;
    stored.Text = file.Read(key.Name).value_or(QString::number(key.Default));
    bool isNumber = false;
    const int number = stored.Text.trimmed().toInt(&isNumber, 10);
    if (isNumber) {
        stored.Number = number;
        if (number >= 0 && number < key.Count) {
            stored.Index = number;
        }
    }
    return stored;
}

bool WriteIndex(const SetupFile& file, const IndexKey& key, int index)
{
    return file.Write(key.Name, QString::number(index));
}

QString ReadText(const SetupFile& file, const TextKey& key)
{
    return file.Read(key.Name).value_or(QString::fromUtf8(key.Default));
}

bool WriteText(const SetupFile& file, const TextKey& key, const QString& text)
{
    return file.Write(key.Name, text);
}

int ReadNumber(const SetupFile& file, const NumberKey& key)
{
    const std::optional<QString> text = file.Read(key.Name);
    if (!text) {
        return key.Default;
    }
    bool isNumber = false;
    const int number = text->trimmed().toInt(&isNumber, 10);
    return isNumber && number >= key.Lowest && number <= key.Highest ? number : key.Default;
}

bool WriteNumber(const SetupFile& file, const NumberKey& key, int value)
{
    return file.Write(key.Name, QString::number(value));
}

QString WithTrailingSeparator(const QString& folder)
{
    return QString::fromStdString(imaging::WithTrailingSeparator(folder.toStdString()));
}

} // namespace velmora::settings
