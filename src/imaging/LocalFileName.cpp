// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/LocalFileName.h"

#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace velmora::imaging {
namespace {

// Converts file names between raw bytes and QString so that names which are not valid UTF-8
// survive the round trip. LocalFileNameText decodes sequence by sequence and holds each
// undecodable byte as a lone low surrogate, 0xDC00 plus the byte, so 0xE9 becomes 0xDCE9;
// LocalFileNameBytes turns these back into single bytes. This is unambiguous only because
// DecodeOne refuses encoded surrogates. ExistingFileShownAs starts from a text where such bytes
// were already lost to U+FFFD, and searches the folders for the real name.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char32_t kReplacement = 0xFFFD;

// The code point of the UTF-8 sequence at the start of `bytes` and its length, or length 0 when
// the sequence is not valid UTF-8 (overlong forms and encoded surrogates included).
struct Decoded {
    char32_t CodePoint = 0;
    // Zero is the only sign of failure; a NUL byte also has code point 0, but length 1.
    std::size_t Length = 0;
};

// `bytes` must not be empty, as the lead byte is read unchecked.
Decoded DecodeOne(std::string_view bytes)
{
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t value = 0;
    // The smallest code point that needs this length. C0 AF, an overlong slash, decodes to 0x2F,
    // which is below 0x80 and so refused.
    char32_t lowest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of the name; the loop below would read past the view.
    if (bytes.size() < length) {
        return {};
    }
    for (std::size_t at = 1; at < length; ++at) {
        if ((byte(at) & 0xC0) != 0x80) {
            return {};
        }
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0xC0 | 0x29 = 0xE9.
        value = (value << 6) | (byte(at) & 0x3F);
    }
    // If ED B3 A9 were accepted as U+DCE9, it would look like the escaped byte E9 and come back as
    // one byte instead of three.
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return {};
    }
    return {value, length};
}

// Does not check for surrogates, so callers must pass whole code points. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& bytes, char32_t codePoint)
{
    if (codePoint < 0x80) {
        bytes += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        bytes += static_cast<char>(0xC0 | (codePoint >> 6));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | (codePoint >> 12));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (codePoint >> 18));
        bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

QString LocalFileNameText(std::string_view bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        const Decoded decoded = DecodeOne(bytes);
        if (decoded.Length == 0) {
            // Only one byte is dropped, so decoding resumes at the next and a valid sequence there
            // is kept. ASCII always decodes, so escapes lie in 0xDC80 to 0xDCFF.
            text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(bytes.front())));
            bytes.remove_prefix(1);
            continue;
        }
        const char32_t codePoint = decoded.CodePoint;
        if (codePoint >= 0x10000) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            text += QChar(static_cast<char16_t>(codePoint));
        }
        bytes.remove_prefix(decoded.Length);
    }
    return text;
}

std::string LocalFileNameBytes(QStringView text)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t unit = text[at].unicode();
        // Pairs must be tested before escapes: U+1F4A9 is D83D DCA9, and its second half alone
        // would pass for the byte A9.
        if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && QChar::isLowSurrogate(text[at + 1].unicode())) {
            AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text[at + 1].unicode()));
            ++at;
        } else if (unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF) {
            bytes += static_cast<char>(unit - kEscapeBase);
        } else if (QChar::isSurrogate(unit)) {
            AppendUtf8(bytes, kReplacement); // no byte of a name is held this way
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

// Returns `shown` unchanged unless every part with a U+FFFD matches exactly one directory entry.
QString ExistingFileShownAs(const QString& shown)
{
    constexpr QChar kShownForAByte(0xFFFD);
    if (!shown.contains(kShownForAByte)) {
        return shown;
    }
    namespace fs = std::filesystem;
    const QStringList parts = shown.split(QLatin1Char('/'));
    std::string found;
    // Goes from left to right, since each folder is listed under the real bytes found for the
    // parts before it. An absolute path begins with an empty part, so its first folder is "/".
    for (qsizetype index = 0; index < parts.size(); ++index) {
        const QString& part = parts.at(index);
        if (index > 0) {
            found += '/';
        }
        if (!part.contains(kShownForAByte)) {
            found += LocalFileNameBytes(part);
            continue;
        }
        const fs::path folder = found.empty() ? fs::path(".") : fs::path(found);
        std::error_code error;
        std::string match;
        int matches = 0;
        for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) == part) {
                match = name;
                ++matches;
            }
        }
        // Names ending in E8 and E9 can both be shown with the same U+FFFD, so all entries are
        // counted and an ambiguous match is given up rather than guessed.
        if (error || matches != 1) {
            return shown;
        }
        found += match;
    }
    return LocalFileNameText(found);
}

} // namespace velmora::imaging
