// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/AnimatedGif.h"
#include "imaging/AnimatedPictures.h"
#include "imaging/Picture.h"
#include "imaging/PictureOptions.h"
#include "imaging/SaveParameters.h"
#include "imaging/WorkingPicture.h"
#include "imaging/YuvPicture.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace velmora::imaging {

// The working picture and its save parameters: one object lives as long as the window or the
// command-line run, so the parameters carry over from picture to picture and from run to run.
class PictureWriter {
public:
    Picture& Working() { return working_; }
    const Picture& Working() const { return working_; }
    SaveParameters& Parameters() { return parameters_; }
    const SaveParameters& Parameters() const { return parameters_; }

    void TakePicture(const Picture& decoded)
    {
        // A 24-bit picture is copied into the working picture's own buffer, which is reused.
        if (decoded.Layout() == PixelLayout::Bgr24) {
            working_ = decoded;
        } else {
            working_ = imaging::TakePicture(decoded);
        }
    }
    void ResizeWorkingPicture(const SizeOptions& size, int videoWidth, int videoHeight)
    {
        imaging::ResizeWorkingPicture(working_, size, videoWidth, videoHeight);
    }

    // Sets the parameters of the chosen format and encodes the working picture into memory.
    // The animations (GIF, WebP, PNG) have no single-picture encoding and throw here.
    std::vector<std::uint8_t> EncodePicture(const PictureOptions& options);
    // A JPEG as EncodePicture makes it, taken from a video's 4:2:0 planes instead of the working
    // picture (which stays as it was). The parameters carry over as for any JPEG.
    std::vector<std::uint8_t> EncodeJpeg(const YuvPicture420& picture, const PictureOptions& options);
    // An AVIF of the chosen quality and speed likewise taken from a video's 4:2:0 planes.
    std::vector<std::uint8_t> EncodeAvif(const YuvPicture420& picture, const PictureOptions& options);

    // Writes the working picture as a file of the chosen format (FormatIndex). The bytes go to a
    // temporary file in the same folder that is renamed over the final name only when complete.
    // For the animated GIF the picture becomes the next frame of `animatedGif` instead (which
    // says when a "Best Quality" strip is full) and `path` is not used; for every other format
    // the result is Added. Throws std::runtime_error (with the reason) on every failure.
    GifFrameResult WritePictureFile(const std::filesystem::path& path, const PictureOptions& options,
                                    AnimatedGif* animatedGif = nullptr);

    // The working picture as the next frame of an animated WebP or animated PNG. Throws
    // std::runtime_error when there is no picture or the frame cannot be encoded.
    void AddAnimationFrame(Animation& animation) const;

private:
    // The JPEG quality of the options, and the EXIF texts from the first JPEG on.
    const SaveParameters& JpegParameters(const PictureOptions& options);

    Picture working_;
    SaveParameters parameters_;
};

} // namespace velmora::imaging
