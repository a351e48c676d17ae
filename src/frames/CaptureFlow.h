// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/PictureEffect.h"
#include "imaging/OutputFormats.h"
#include "imaging/PictureOptions.h"

#include <filesystem>
#include <optional>
#include <string>

namespace velmora {
struct VideoState;
namespace media {
class IVideoDecoder;
}
namespace imaging {
class Picture;
class PictureWriter;
} // namespace imaging
} // namespace velmora

// The capture from start to end, the same for the window and velmora-cli: the picture is prepared,
// a target is chosen for it, an existing file there is written over only when the front end says
// so, and the picture is written. What the front ends do differently (a dialog or a given name, a
// question box or an --overwrite answer) is their capture host's part.
namespace velmora::frames {

// Where a captured picture goes, and the type it is written as.
struct CaptureTarget {
    std::filesystem::path File;
    imaging::SaveFileType Type = imaging::SaveFileType::Jpeg;
};

// The front end's part of a capture.
class ICaptureHost {
public:
    virtual ~ICaptureHost() = default;

    // Says why nothing could be captured (the decoder holds no picture).
    virtual void Tell(const std::string& text) = 0;
    // Handles pending events: while the picture is prepared and after it is written.
    virtual void ProcessEvents() = 0;
    // Where the prepared picture is saved; nullopt saves nothing (the user gave no name, the name
    // is of no picture type, the window closed meanwhile). The host says why where it matters.
    virtual std::optional<CaptureTarget> ChooseTarget(const imaging::Picture& prepared) = 0;
    // Asked when the target's name is taken (by a file, a folder or a dangling link): true writes
    // over it, false keeps it and saves nothing. The host says why where it matters.
    virtual bool ReplaceExisting(const std::filesystem::path& file) = 0;
};

enum class CaptureOutcome {
    NoPicture, // the decoder held no picture; the host was told
    NotSaved,  // the host chose no target
    Kept,      // the target existed and the host kept it
    Written,
};

// What the picture is made into: the size and the effect as a run would apply them.
struct CaptureLook {
    imaging::SizeOptions Size;
    PictureEffect Effect = PictureEffect::None;
    // 16 writes a PNG or a TIFF of a video of more than 8 bits a sample, at its own size and
    // without an effect, at 16 bits in its own colours, as a run does (see
    // imaging::EncodeDeepPicture); any other picture is written as at 8.
    int Depth = 8;
};

// Captures the decoder's current picture through `writer` (see PrepareCapture, WriteCapture).
// Throws what preparing or writing throws; a failed write leaves the target as it was.
CaptureOutcome CaptureToFile(imaging::PictureWriter& writer, const media::IVideoDecoder& decoder, const VideoState& state,
                             const CaptureLook& look, ICaptureHost& host);

} // namespace velmora::frames
