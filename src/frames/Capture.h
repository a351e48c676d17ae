// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frames/PictureEffect.h"
#include "imaging/OutputFormats.h"
#include "imaging/PictureOptions.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
struct VideoState;
namespace media {
class IVideoDecoder;
}
namespace imaging {
class PictureWriter;
}
} // namespace velmora

// The single-frame capture: the picture the preview decoder holds, resized and given the effect,
// saved as one file of a type chosen by its name. The window and velmora-cli both capture through
// these functions, so the same frame with the same settings gives the same bytes.
namespace velmora::frames {

// Shown, followed by the decoder's last error text, when the decoder holds no picture.
inline constexpr const char* kReadFrameFailedText = "***ReadFrame failed: ";

// Takes the decoder's current picture into the writer's working picture, resamples it to the
// requested size with the size options' filter (also at the picture's own size, where resampling
// changes nothing), lets `pump` handle pending events, then applies the effect as to every picture
// that is written. Returns false, with the working picture unchanged, when the decoder holds no
// picture. Throws what taking or resampling throws.
bool PrepareCapture(imaging::PictureWriter& writer, const media::IVideoDecoder& decoder, const VideoState& state,
                    const imaging::SizeOptions& size, PictureEffect effect, const std::function<void()>& pump);

// The name the save dialog proposes: the video's file name without its folder, followed by "_"
// ("/clips/holiday.avi" proposes "holiday.avi_").
std::string ProposedCaptureName(const std::string& videoPath);

// The extension of a file name, lower case and without the dot; empty when the name has none.
std::string NameExtension(const std::filesystem::path& name);

// The type a file name is written as, by its extension in any case, the other extensions of a type
// included. Where two types share the extension (".bmp"), the `preferred` type wins when it is one
// of them (the OS/2 bitmap chosen in the dialog), else the first in the dialog's order. nullopt
// when no type has the extension.
std::optional<imaging::SaveFileType> SaveFileTypeForName(const std::filesystem::path& name,
                                                          imaging::SaveFileType preferred = imaging::SaveFileType::Jpeg);

// The name as the save dialog hands it back: a name without an extension that a picture type or
// the system knows (`systemKnows`, which may be empty) gets the selected type's extension ("shot"
// with PNG selected becomes "shot.png", the proposed "holiday.avi_" becomes "holiday.avi_.jpg").
std::string CompleteChosenName(const std::string& name, imaging::SaveFileType selected,
                               const std::function<bool(const std::string& extension)>& systemKnows);

// Every extension a capture can be written with, in the dialog's order: "jpg, jpeg, ..., dcx".
std::string KnownCaptureExtensionsText();

// What the window says, and the command line reports, for a name whose extension is no picture
// type: nothing is written.
std::string UnknownCaptureTypeText(const std::string& fileName);

// Encodes the working picture as `type` with the save parameters the writer holds from its
// earlier writes; the capture reads them and never sets them. Throws on failure.
std::vector<std::uint8_t> EncodeCapture(const imaging::PictureWriter& writer, imaging::SaveFileType type);

// EncodeCapture written to `file` whole or not at all: a failure leaves no file of that name
// behind (nor changes one that was there) and throws imaging::FileWriteError with the reason.
void WriteCapture(const imaging::PictureWriter& writer, const std::filesystem::path& file, imaging::SaveFileType type);

} // namespace velmora::frames
