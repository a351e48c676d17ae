// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/LibraryCheck.h"
#include "media/FilterLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/version.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <exception>
#include <string>

namespace velmora::media {

namespace {

// Adds one library's verdict to a shared result. A mismatch clears Ok and appends to Problem, and
// a match changes nothing, so one result can pass through several checks and keep the text of each
// failure.
void CheckMajor(LibraryCheckResult& result, const char* name, unsigned runtimeVersion, unsigned builtMajor)
{
    // FFmpeg packs a version as major, minor and micro, with the low 16 bits for the last two:
    // 60.31.102 is 3940198, and shifted right by 16 gives 60.
    const unsigned runtimeMajor = runtimeVersion >> 16;
    if (runtimeMajor != builtMajor) {
        result.Ok = false;
        result.Problem += std::string(name) + " has major version " + std::to_string(runtimeMajor) + ", built for " +
                          std::to_string(builtMajor) + "; ";
    }
}

} // namespace

LibraryCheckResult CheckDecodingLibraries()
{
    LibraryCheckResult result;
    // Ok starts out false and CheckMajor only clears it, so it must be set before the first check.
    result.Ok = true;
    CheckMajor(result, "libavutil", avutil_version(), LIBAVUTIL_VERSION_MAJOR);
    CheckMajor(result, "libavcodec", avcodec_version(), LIBAVCODEC_VERSION_MAJOR);
    CheckMajor(result, "libavformat", avformat_version(), LIBAVFORMAT_VERSION_MAJOR);
    CheckMajor(result, "libswscale", swscale_version(), LIBSWSCALE_VERSION_MAJOR);
    return result;
}

LibraryCheckResult CheckMediaLibraries()
{
    LibraryCheckResult result = CheckDecodingLibraries();
    CheckMajor(result, "libswresample", swresample_version(), LIBSWRESAMPLE_VERSION_MAJOR);
    // A std::exception thrown here becomes one more problem, so the GIF checks below still run.
    try {
        CheckMajor(result, "libavfilter", FilterLibrary::Get().Version(), LIBAVFILTER_VERSION_MAJOR);
    } catch (const std::exception& error) {
        result.Ok = false;
        result.Problem += std::string(error.what()) + "; ";
    }
    if (avcodec_find_encoder(AV_CODEC_ID_GIF) == nullptr) {
        result.Ok = false;
        result.Problem += "no GIF encoder; ";
    }
    if (av_guess_format("gif", nullptr, nullptr) == nullptr) {
        result.Ok = false;
        result.Problem += "no GIF muxer; ";
    }
    return result;
}

const LibraryCheckResult& MediaLibrariesStatus()
{
    // Initialized on the first call, even with several threads calling; the reference stays valid
    // until static destruction.
    static const LibraryCheckResult status = CheckMediaLibraries();
    return status;
}

const LibraryCheckResult& DecodingLibrariesStatus()
{
    // Kept apart from the full status, so a filter or GIF problem there leaves this one Ok.
    static const LibraryCheckResult status = CheckDecodingLibraries();
    return status;
}

} // namespace velmora::media
