// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"
#include "imaging/PngStream.h"

#include <algorithm>
#include <iterator>

namespace velmora::imaging {

// Turns a picture into a complete PNG file in memory: the rows become one zlib stream first, then
// signature, header chunk, data chunks and the empty end chunk are appended in the order readers
// need.
std::vector<std::uint8_t> PngEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, 1 << 24, "PNG");
    const std::vector<std::uint8_t> compressed = CompressedPngRows(picture, parameters.PngCompression, PngRowFilters::ChosenForThePicture);

    std::vector<std::uint8_t> png(std::begin(kPngSignature), std::end(kPngSignature));
    const std::vector<std::uint8_t> header = PngRgbHeader(picture.Width(), picture.Height());
    PutPngChunk(png, "IHDR", header.data(), header.size());
    // The zlib stream runs on across chunks: 2.5 MiB gives chunks of 1, 1 and 0.5 MiB.
    for (std::size_t at = 0; at < compressed.size(); at += kPngDataChunk)
        PutPngChunk(png, "IDAT", compressed.data() + at, std::min(kPngDataChunk, compressed.size() - at));
    PutPngChunk(png, "IEND", nullptr, 0);
    return png;
}

} // namespace velmora::imaging
