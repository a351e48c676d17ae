// SPDX-License-Identifier: GPL-3.0-or-later
#include "frames/CaptureFlow.h"

#include "frames/Capture.h"
#include "imaging/DeepPicture.h"
#include "imaging/FileOutput.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/VideoDecoder.h"
#include "video/VideoState.h"

#include <system_error>

namespace velmora::frames {
namespace {

// The 16-bit file of the decoder's picture the look asks for; nullopt where the picture is written
// at 8 bits: another type, another size, an effect, a picture of 8 bits, or colours the type
// cannot describe.
std::optional<std::vector<std::uint8_t>> DeepCapture(const imaging::PictureWriter& writer,
                                                     const media::IVideoDecoder& decoder, const VideoState& state,
                                                     const CaptureLook& look, imaging::SaveFileType type)
{
    if (look.Depth != 16 || look.Effect != PictureEffect::None ||
        (type != imaging::SaveFileType::Png && type != imaging::SaveFileType::Tiff) ||
        imaging::RequestedSize(look.Size, state.VideoWidth, state.VideoHeight) !=
            std::pair<int, int>(state.VideoWidth, state.VideoHeight)) {
        return std::nullopt;
    }
    const std::shared_ptr<media::IHeldPicture> held = decoder.HoldPicture();
    const std::optional<imaging::DeepPicture> deep = held ? held->Deep() : std::nullopt;
    if (!deep) {
        return std::nullopt;
    }
    return imaging::EncodeDeepPicture(
        *deep, type == imaging::SaveFileType::Png ? imaging::DeepFormat::Png : imaging::DeepFormat::Tiff,
        writer.Parameters());
}

} // namespace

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
    if (const auto deep = DeepCapture(writer, decoder, state, look, target->Type)) {
        imaging::WriteFileAtomically(target->File, *deep);
    } else {
        WriteCapture(writer, target->File, target->Type);
    }
    host.ProcessEvents();
    return CaptureOutcome::Written;
}

} // namespace velmora::frames
