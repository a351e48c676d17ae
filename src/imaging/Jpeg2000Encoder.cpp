// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace velmora::imaging {
namespace {

// Encodes a picture without loss as JPEG 2000 through OpenJPEG, either as a JP2 file or as a bare
// code stream. Encode copies the pixels into three colour planes, sets up the codec and lets it
// write through the C callbacks into a MemoryTarget, whose bytes become the result. Error text
// from the library is collected in a string and added to the exception that Encode throws. The
// library's objects are held by smart pointers with these deleters, so a throw at any step
// releases them.
struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// The bytes OpenJPEG writes, in memory. A JP2 file is written with seeks back to fill in the
// length of its code-stream box, so the buffer keeps a position of its own.
struct MemoryTarget {
    std::vector<std::uint8_t> Bytes;
    // Where the next write goes; it need not be the end of Bytes.
    std::size_t Position = 0;

    OPJ_SIZE_T Write(const void* data, OPJ_SIZE_T count)
    {
        // The buffer grows only when the write passes its end. With 100 bytes held and Position at
        // 20, writing 4 bytes replaces 20 to 23 and the size stays 100. After a seek beyond the
        // end, the resize fills the gap with zeros.
        if (Position + count > Bytes.size())
            Bytes.resize(Position + count);
        std::memcpy(Bytes.data() + Position, data, count);
        Position += count;
        return count;
    }
    // Moves the position only. A target beyond the end is accepted, and the buffer grows with the
    // next write.
    bool Seek(OPJ_OFF_T to)
    {
        if (to < 0)
            return false;
        Position = static_cast<std::size_t>(to);
        return true;
    }
};

OPJ_SIZE_T WriteBytes(void* data, OPJ_SIZE_T count, void* target)
{
    return static_cast<MemoryTarget*>(target)->Write(data, count);
}

// A skip is relative to the current position, while SeekTo gets an absolute one. OpenJPEG expects
// the count back, or -1 on failure.
OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* target)
{
    auto* memory = static_cast<MemoryTarget*>(target);
    return memory->Seek(static_cast<OPJ_OFF_T>(memory->Position) + count) ? count : -1;
}

OPJ_BOOL SeekTo(OPJ_OFF_T to, void* target) { return static_cast<MemoryTarget*>(target)->Seek(to) ? OPJ_TRUE : OPJ_FALSE; }

// OpenJPEG reports problems through callbacks; the first error becomes the exception's text.
void KeepError(const char* message, void* errorText)
{
    auto* text = static_cast<std::string*>(errorText);
    if (text->empty() && message != nullptr) {
        *text = message;
        // The library ends its messages with a line break, which would otherwise end up in the
        // exception's text.
        while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
            text->pop_back();
    }
}
void IgnoreMessage(const char*, void*) {}

// Each further resolution halves the picture; the smallest one must keep at least one pixel.
int ResolutionsFor(int width, int height)
{
    // For 100 x 30 the shorter side goes 30, 15, 7, 3, 1, which makes 5 resolutions. A side of 1
    // gives 1, and from 32 upwards the limit of 6 holds.
    int resolutions = 1;
    while (resolutions < 6 && (std::min(width, height) >> resolutions) > 0)
        ++resolutions;
    return resolutions;
}

} // namespace

std::vector<std::uint8_t> Jpeg2000Encoder::Encode(const Picture& picture, const SaveParameters&) const
{
    CheckEncodable(picture, 65535, "JPEG 2000");
    const int width = picture.Width();
    const int height = picture.Height();

    std::array<opj_image_cmptparm_t, 3> components{};
    for (opj_image_cmptparm_t& component : components) {
        // A step of 1 in both directions gives each component the full resolution; the samples are
        // unsigned 8-bit values.
        component.dx = 1;
        component.dy = 1;
        component.w = static_cast<OPJ_UINT32>(width);
        component.h = static_cast<OPJ_UINT32>(height);
        component.prec = 8;
        component.sgnd = 0;
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(opj_image_create(3, components.data(), OPJ_CLRSPC_SRGB));
    if (!image)
        throw std::runtime_error("JPEG 2000: no memory for a " + std::to_string(width) + " x " + std::to_string(height) +
                                 " picture");
    // The picture's area on the reference grid, which must agree with the component sizes: from 0,
    // with a step of 1, it ends at width and height.
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* p = picture.Row(y);
        const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x, p += picture.BytesPerPixel()) {
            // The source has blue first, the components are red, green, blue. Stepping by
            // BytesPerPixel passes over a fourth byte, which is not stored.
            image->comps[0].data[rowStart + static_cast<std::size_t>(x)] = p[2];
            image->comps[1].data[rowStart + static_cast<std::size_t>(x)] = p[1];
            image->comps[2].data[rowStart + static_cast<std::size_t>(x)] = p[0];
        }
    }

    opj_cparameters_t parameters;
    // This fills the whole structure, so it must come before the settings below.
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // no rate limit: lossless
    parameters.cp_disto_alloc = 1;
    // Selects the reversible integer wavelet; the other one rounds, and the result would no longer
    // be lossless.
    parameters.irreversible = 0;
    parameters.tcp_mct = 1; // the reversible colour transform
    parameters.numresolution = ResolutionsFor(width, height);

    std::unique_ptr<opj_codec_t, CodecDeleter> codec(
        opj_create_compress(container_ == Jpeg2000Container::Jp2File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec)
        throw std::runtime_error("JPEG 2000: OpenJPEG has no encoder");
    std::string error;
    // Set before the encoder is set up, so that the reason for refused settings is caught as well.
    opj_set_error_handler(codec.get(), KeepError, &error);
    opj_set_warning_handler(codec.get(), IgnoreMessage, nullptr);
    opj_set_info_handler(codec.get(), IgnoreMessage, nullptr);
    // Returns the exception and leaves the throw to the caller. The text is read when fail is
    // called, giving for example "JPEG 2000: encoding failed: " and the library's reason, or only
    // the step when there is none.
    auto fail = [&error](const char* step) {
        return std::runtime_error(std::string("JPEG 2000: ") + step + (error.empty() ? std::string() : ": " + error));
    };
    if (opj_setup_encoder(codec.get(), &parameters, image.get()) == OPJ_FALSE)
        throw fail("the encoder refused its settings");

    // Declared before the stream that points to it, so it outlives the stream.
    MemoryTarget target;
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
    if (!stream)
        throw std::runtime_error("JPEG 2000: no memory for the output stream");
    // No free function is given, because the target is a local variable that the stream must not
    // release.
    opj_stream_set_user_data(stream.get(), &target, nullptr);
    opj_stream_set_write_function(stream.get(), WriteBytes);
    opj_stream_set_skip_function(stream.get(), SkipBytes);
    opj_stream_set_seek_function(stream.get(), SeekTo);

    if (opj_start_compress(codec.get(), image.get(), stream.get()) == OPJ_FALSE)
        throw fail("encoding could not start");
    if (opj_encode(codec.get(), stream.get()) == OPJ_FALSE)
        throw fail("encoding failed");
    // This step is needed for a complete result: for a JP2 file it goes back to fill in the length
    // of the code-stream box. A failure in any of the three steps discards what has been written
    // so far.
    if (opj_end_compress(codec.get(), stream.get()) == OPJ_FALSE)
        throw fail("encoding could not be finished");
    // The end of compression has flushed the stream's buffer into the target.
    return std::move(target.Bytes);
}

} // namespace velmora::imaging
