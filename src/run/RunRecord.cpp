// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunRecord.h"

#include "run/PictureRate.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace velmora::run {
namespace {

// ReadRunRecord wants this line to match exactly, so a changed text here makes it turn away every
// record written before the change.
constexpr const char* kFirstLine = "velmora-run 1";
// The blank at the end belongs to the key: the reader cuts off the key's full length, and what is
// left is the value alone.
constexpr const char* kSettingsKey = "settings ";
constexpr const char* kPictureKey = "picture ";
constexpr const char* kFinishedLine = "finished";

// A text on one line of the record: its line breaks and backslashes escaped.
std::string OneLine(const std::string& text)
{
    std::string line;
    for (const char c : text) {
        // The backslash is doubled so that the result stays unambiguous: a backslash followed by
        // the letter n in a name becomes two backslashes and n, while a real line break becomes
        // one backslash and n.
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
    return line;
}

std::string Number(double value) { return DecimalText(value); }

// Enums go into the record as their numbers, so renumbering or reordering the enumerators changes
// the text that the same settings give.
template <typename Enum>
std::string Whole(Enum value)
{
    return std::to_string(static_cast<long long>(value));
}

// Stands for the content of the video by its size and time of last change, without reading it. The
// path is not part of the text. A file whose size cannot be read gives "none"; one of 1048576
// bytes whose time cannot be read gives "1048576/0".
std::string VideoFileText(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return "none";
    }
    const auto changed = std::filesystem::last_write_time(path, error);
    const auto ticks = error ? 0 : static_cast<long long>(changed.time_since_epoch().count());
    return std::to_string(size) + "/" + std::to_string(ticks);
}

} // namespace

// The parts are joined as they are, so the folder has to come with its closing separator.
std::string RunRecordPath(const std::string& pictureFolder, const std::string& base)
{
    return pictureFolder + base + ".run.txt";
}

// Gives nothing when the file cannot be opened, holds no whole line or starts with another first
// line. Lines of an unknown kind are passed over, and of several settings lines the last one
// counts.
std::optional<RunRecordState> ReadRunRecord(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::stringstream whole;
    whole << file.rdbuf();
    const std::string text = whole.str();
    RunRecordState state;
    std::size_t at = 0;
    bool first = true;
    // Only lines that end in a line break were written whole.
    for (std::size_t end = text.find('\n'); end != std::string::npos; at = end + 1, end = text.find('\n', at)) {
        const std::string line = text.substr(at, end - at);
        if (first) {
            if (line != kFirstLine) {
                return std::nullopt;
            }
            first = false;
        } else if (line.rfind(kSettingsKey, 0) == 0) {
            state.Settings = line.substr(std::strlen(kSettingsKey));
        } else if (line.rfind(kPictureKey, 0) == 0) {
            state.Pictures.insert(line.substr(std::strlen(kPictureKey)));
        } else if (line == kFinishedLine) {
            state.Finished = true;
        }
    }
    // Still set when the loop met no line break at all: the file is empty, or was cut within its
    // very first line.
    if (first) {
        return std::nullopt;
    }
    return state;
}

// Flattens the settings into one line in a fixed order. The order, the separators and the number
// format are all part of the result: changing any of them gives another text for the same
// settings.
std::string RunSettingsText(const RunSettings& settings, std::optional<std::int64_t> startUs,
                            std::optional<std::int64_t> endUs)
{
    const imaging::PictureOptions& p = settings.Picture;
    std::ostringstream text;
    text << "video=" << VideoFileText(settings.VideoPath);
    text << " rate=" << Number(settings.Rate.PerSecond()) << " format=" << p.FormatIndex
         << " jpeg=" << p.JpegQuality << " bmp=" << Whole(p.Bmp) << " tga=" << Whole(p.Tga) << "/"
         << p.TgaCompressed << " tiff=" << Whole(p.Tiff) << "/" << Whole(p.TiffCompress) << " ico=" << p.IcoSize
         << "/" << Whole(p.Ico) << "/" << p.IcoTransparent << "/" << p.IcoTransparentRgb << " gif=" << Whole(p.Gif)
         << "/" << p.GifDither << " delay=" << Number(p.AniDelaySeconds) << " webp=" << p.WebpLossless << "/"
         << p.WebpQuality << " avif=" << p.AvifQuality << "/" << p.AvifSpeed << " jxl=" << p.JxlLossless << "/"
         << Number(p.JxlDistance) << "/" << p.JxlEffort << " aniwebp=" << p.AnimatedWebpLossless << "/"
         << p.AnimatedWebpQuality << " tonemap=" << Whole(p.ToneMap.Mode) << "/" << Whole(p.ToneMap.Curve)
         << " depth=" << p.Depth;
    const imaging::SizeOptions& size = settings.Size;
    // With the original size chosen, Width and Height stay out of the text, so leftover values
    // there make no difference.
    text << " size=" << (size.OriginalSize ? std::string("original")
                                           : std::to_string(size.Width) + "x" + std::to_string(size.Height))
         << "/" << Whole(size.Filter) << " effect=" << Whole(settings.Effect);
    // An unset point is written as "-", which keeps it apart from a point set to 0.
    text << " start=" << (startUs ? std::to_string(*startUs) : std::string("-"))
         << " end=" << (endUs ? std::to_string(*endUs) : std::string("-"));
    const FrameChoice& choice = settings.Choice;
    text << " frames=" << Whole(choice.Mode) << "/" << choice.EveryN << "/";
    // Each range ends in a comma, the last one too: 3 to 7 and then 12 alone give "3-7,12-12,".
    for (const FrameRange& range : choice.Frames) {
        text << range.First << "-" << range.Last << ",";
    }
    text << "/";
    for (const std::int64_t time : choice.TimesUs) {
        text << time << ",";
    }
    // The name template is free text that may hold blanks and equals signs; at the end of the line
    // it cannot be mixed up with a field after it.
    text << " index=" << Whole(settings.Index) << " names=" << settings.NameTemplate;
    return OneLine(text.str());
}

RunRecordWriter::RunRecordWriter(const std::string& path, const std::string& settings, Start start) : path_(path)
{
    // Reading is needed as well as writing because DropCutLine looks at the last bytes. O_APPEND
    // puts each write at the current end of the file, also after that method has shortened it.
    int flags = O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC;
    if (start == Start::Afresh) {
        flags |= O_TRUNC;
    }
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) {
        throw std::runtime_error("the record of the run " + path + " cannot be written: " + std::strerror(errno));
    }
    // A continued record keeps the lines it has, and the settings argument is not used. The cut
    // line has to go before the first Add, and a failure to remove it is kept in failure_ rather
    // than thrown.
    if (start == Start::Continue) {
        DropCutLine();
    }
    if (start == Start::Afresh) {
        Add(std::string(kFirstLine) + "\n" + kSettingsKey + OneLine(settings));
        if (!failure_.empty()) {
            throw std::runtime_error(failure_);
        }
    }
}

RunRecordWriter::~RunRecordWriter()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void RunRecordWriter::DropCutLine()
{
    // A run killed in the middle of a line left it cut short: the next line must not be glued to it.
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    off_t keep = size;
    char last = '\n';
    // Steps back one byte at a time until the byte before keep is a line break. With "ab", a line
    // break and "cd", keep goes from 5 to 3 and "cd" is cut off; a file without any line break
    // shrinks to nothing.
    while (keep > 0 && ::pread(fd_, &last, 1, keep - 1) == 1 && last != '\n') {
        --keep;
    }
    if (keep != size && ::ftruncate(fd_, keep) != 0) {
        failure_ = "the record of the run " + path_ + " cannot be written: " + std::strerror(errno);
    }
}

// Call it only once the picture's file is complete, since the line is what marks that picture as
// done. It is written without a sync to disk; Finished does that for all the lines at once.
void RunRecordWriter::PictureWhole(const std::string& fileName) { Add(kPictureKey + OneLine(fileName)); }

void RunRecordWriter::Finished()
{
    // The pictures' lines are on the disk before the line that says they are all there.
    {
        // The inner block gives the lock back before Add takes it again: std::mutex must not be
        // locked twice by the same thread.
        const std::lock_guard<std::mutex> guard(lock_);
        if (::fsync(fd_) != 0 && failure_.empty()) {
            failure_ = "the record of the run " + path_ + " cannot be written: " + std::strerror(errno);
        }
    }
    Add(kFinishedLine);
}

std::string RunRecordWriter::Failure() const
{
    // The text is copied under the lock, as another thread may be setting it in Add at that
    // moment.
    const std::lock_guard<std::mutex> guard(lock_);
    return failure_;
}

void RunRecordWriter::Add(const std::string& line)
{
    const std::string bytes = line + "\n";
    // Held over the whole loop, so that lines added by several threads cannot mix even when one of
    // them takes more than one write.
    const std::lock_guard<std::mutex> guard(lock_);
    std::size_t written = 0;
    // A write may take only part of the bytes: if 12 of 20 went out, the next turn starts at byte
    // 12 with the remaining 8.
    while (written < bytes.size()) {
        const ssize_t now = ::write(fd_, bytes.data() + written, bytes.size() - written);
        // A signal came in before anything was written, so the same bytes are simply tried again.
        if (now < 0 && errno == EINTR) {
            continue;
        }
        if (now <= 0) {
            // Only the first failure is kept, so a later one does not hide the cause. Nothing is
            // thrown here; callers learn of it through Failure.
            if (failure_.empty()) {
                failure_ = "the record of the run " + path_ + " cannot be written: " + std::strerror(errno);
            }
            return;
        }
        written += static_cast<std::size_t>(now);
    }
}

} // namespace velmora::run
