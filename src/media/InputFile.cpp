// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/InputFile.h"
#include "media/AvErrorText.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace velmora::media {

namespace {

// Context stays empty, which is how a caller tells a refusal from an opened file.
OpenedInput Refused(const std::string& path, const std::string& why)
{
    OpenedInput refused;
    refused.Error = "cannot open " + path + ": " + why;
    return refused;
}

} // namespace

OpenedInput OpenInputFile(const std::string& path)
{
    std::error_code pathError;
    const std::filesystem::path absolute = std::filesystem::absolute(path, pathError);
    if (path.empty() || pathError) {
        return Refused(path, AvErrorText(AVERROR(ENOENT)));
    }
    // Follows symbolic links, so a link to a regular file is accepted. This must run before
    // avformat_open_input, which could already block on a FIFO.
    const std::filesystem::file_status status = std::filesystem::status(absolute, pathError);
    if (pathError) {
        return Refused(path, pathError.message());
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Refused(path, "not a regular file");
    }

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* context = nullptr;
    const int result = avformat_open_input(&context, ("file:" + absolute.string()).c_str(), nullptr, &options);
    // What the input did not take is left in the dictionary.
    av_dict_free(&options);
    // A failed avformat_open_input frees its context itself, so nothing is left to close here. The
    // options are freed above so that both outcomes release them.
    if (result < 0) {
        return Refused(path, AvErrorText(result));
    }
    OpenedInput opened;
    // From here the unique_ptr owns the context, and its deleter ends it when the caller drops the
    // result.
    opened.Context.reset(context);
    return opened;
}

} // namespace velmora::media
