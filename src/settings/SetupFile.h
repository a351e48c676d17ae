// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace velmora::settings {

// The keys of Setup.ini (section "Setup"), each with its default and the values it may take.
// The output folder: any text; absent, the settings folder itself.
struct FolderKey {
    const char* Name;
};
// A list index: a whole number; absent, `Default`; outside 0 .. Count - 1 it selects nothing.
struct IndexKey {
    const char* Name;
    int Default;
    int Count;
};

// A whole number of a format's option: absent, no whole number or outside Lowest .. Highest,
// `Default`.
struct NumberKey {
    const char* Name;
    int Default;
    int Lowest;
    int Highest;
};

// A text: absent, `Default`.
struct TextKey {
    const char* Name;
    const char* Default;
};

inline constexpr FolderKey kOutputDir{"OutputDir"};
// The names of a run's numbered pictures, as a template of text and fields; the default gives
// the names runs have always had.
inline constexpr TextKey kNameTemplate{"NameTemplate", "{base}{n}"};
// The index file written beside a run's pictures: 0 none, 1 CSV, 2 JSON.
extern const IndexKey kFrameIndex;
// The format list's index; its count is the number of output formats.
extern const IndexKey kOutputFormat;

// The options of the WebP, AVIF and JPEG XL pictures and of the animated WebP and PNG, as the
// format dialog's controls hold them (a lossless box is 0 or 1, a delay in hundredths of a
// second, the JPEG XL quality on the 1..100 scale).
extern const NumberKey kWebpQuality;
extern const NumberKey kWebpLossless;
extern const NumberKey kAvifQuality;
extern const NumberKey kAvifSpeed;
extern const NumberKey kJxlQuality;
extern const NumberKey kJxlLossless;
extern const NumberKey kJxlEffort;
extern const NumberKey kAnimatedWebpQuality;
extern const NumberKey kAnimatedWebpLossless;
extern const NumberKey kAnimatedWebpDelay;
extern const NumberKey kApngDelay;
// What becomes of videos of a high dynamic range (0 tone mapped, 1 taken as they are), the curve
// of the tone mapping (0 Möbius, 1 BT.2390), and the bits a sample of PNG and TIFF pictures from
// videos of more than 8 bits (8 or 16; any other number reads as 8).
extern const NumberKey kToneMapping;
extern const NumberKey kToneCurve;
extern const NumberKey kPictureDepth;

// Setup.ini in the settings folder. Every access opens the file anew, reads or writes one key,
// and closes it again, so two windows never see stale values. With no settings folder (an empty
// one) nothing is kept: every key reads as absent and every write fails.
class SetupFile {
public:
    explicit SetupFile(const QString& settingsFolder);

    // The stored text; nothing when the file or the key is absent, or when what bears the file's
    // name is no regular file (a FIFO, a folder, a device), which is never opened.
    std::optional<QString> Read(const char* key) const;
    // False when the file could not be written, or is no regular file (left as it is).
    bool Write(const char* key, const QString& value) const;

    const QString& Folder() const { return settingsFolder_; }
    QString FilePath() const;

private:
    QString settingsFolder_;
};

// The stored output folder, the settings folder when absent, always ending with "/".
QString ReadFolder(const SetupFile& file, const FolderKey& key);
bool WriteFolder(const SetupFile& file, const FolderKey& key, const QString& folder);

// A stored index as read: its text, the number when the text is one, and the index it selects
// (nothing when the number lies outside the list).
struct StoredIndex {
    QString Text;
    std::optional<int> Number;
    std::optional<int> Index;
};
StoredIndex ReadIndex(const SetupFile& file, const IndexKey& key);
bool WriteIndex(const SetupFile& file, const IndexKey& key, int index);

QString ReadText(const SetupFile& file, const TextKey& key);
bool WriteText(const SetupFile& file, const TextKey& key, const QString& text);

int ReadNumber(const SetupFile& file, const NumberKey& key);
bool WriteNumber(const SetupFile& file, const NumberKey& key, int value);

// A folder text that ends with "/" (an empty text stays empty).
QString WithTrailingSeparator(const QString& folder);

} // namespace velmora::settings
