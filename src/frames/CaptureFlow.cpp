// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/CaptureFlow.h"

#include "frames/Capture.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/VideoDecoder.h"

#include <system_error>

namespace velmora::frames {

CaptureOutcome CaptureToFile(imaging::PictureWriter& writer, const media::IVideoDecoder& decoder, const VideoState& state,
                             const CaptureLook& look, ICaptureHost& host)
{
    if (!PrepareCapture(writer, decoder, state, look.Size, look.Effect, [&host] { host.ProcessEvents(); })) {
        host.Tell(kReadFrameFailedText + decoder.LastErrMsg());
        return CaptureOutcome::NoPicture;
    }
    const std::optional<CaptureTarget> target = host.ChooseTarget(writer.Working());
    if (!target) {
        return CaptureOutcome::NotSaved;
    }
    // A link is asked about as the name it is, whether or not it leads anywhere.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(target->File, error)) &&
        !host.ReplaceExisting(target->File)) {
        return CaptureOutcome::Kept;
    }
    WriteCapture(writer, target->File, target->Type);
    host.ProcessEvents();
    return CaptureOutcome::Written;
}

} // namespace velmora::frames
