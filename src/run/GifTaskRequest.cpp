// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/GifTaskRequest.h"

#include "run/OutputNaming.h"

namespace velmora::run {

// Turns a run's settings into the encoder's task and names the GIF it writes. Typed size text wins
// over the width and height numbers, and with the original size kept, Size stays as the request
// was constructed.
media::GifTaskRequest GifTaskRequestFor(const PictureRate& rate, const imaging::SizeOptions& size,
                                        std::int64_t startPointUs, std::int64_t endPointUs)
{
    media::GifTaskRequest request;
    request.StartUs = startPointUs > 0 ? startPointUs : 0;
    request.FrameRate = rate.EncoderRate();
    request.DurationUs = endPointUs - startPointUs;
    if (!size.OriginalSize) {
        request.Size = size.TypedSize.empty() ? media::EncoderSize(size.Width, size.Height)
                                              : media::EncoderSizeFromText(size.TypedSize);
    }
    return request;
}

std::string EncoderOutputName(const std::string& outputFolder, const std::string& videoPath)
{
    // The folder is joined as it stands and must end with its separator: "/out/" and "/v/clip.mp4"
    // give "/out/OutputPics/clip.mp4.gif".
    return EncoderOutputNameIn(outputFolder + kOutputSubfolder, videoPath);
}

std::string EncoderOutputNameIn(const std::string& pictureFolder, const std::string& videoPath)
{
    return pictureFolder + FileNamePart(videoPath) + ".gif";
}

} // namespace velmora::run
