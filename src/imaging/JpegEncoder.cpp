// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <jpeglib.h>
#include <libexif/exif-data.h>
#include <libexif/exif-entry.h>
#include <libexif/exif-mem.h>
}

namespace velmora::imaging {
namespace {

struct ExifDataDeleter { void operator()(ExifData* d) const { exif_data_unref(d); } };
struct ExifMemDeleter { void operator()(ExifMem* m) const { exif_mem_unref(m); } };
struct FreeDeleter { void operator()(void* p) const { std::free(p); } };

void AddAsciiTag(ExifData* data, ExifMem* mem, ExifTag tag, const std::string& text)
{
    ExifEntry* entry = exif_entry_new_mem(mem);
    if (entry == nullptr)
        throw std::runtime_error("out of memory for the EXIF block");
    const auto size = static_cast<unsigned int>(text.size() + 1);
    entry->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
    if (entry->data == nullptr) {
        exif_entry_unref(entry);
        throw std::runtime_error("out of memory for the EXIF block");
    }
    std::memcpy(entry->data, text.c_str(), size);
    entry->size = size;
    entry->components = size;
    entry->format = EXIF_FORMAT_ASCII;
    entry->tag = tag;
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_unref(entry);
}

// The APP1 payload ("Exif\0\0" and the TIFF structure) with the three texts.
std::vector<std::uint8_t> BuildExifBlock(const SaveParameters& parameters)
{
    std::unique_ptr<ExifMem, ExifMemDeleter> mem(exif_mem_new_default());
    std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new_mem(mem.get()));
    if (!mem || !data)
        throw std::runtime_error("out of memory for the EXIF block");
    exif_data_set_byte_order(data.get(), EXIF_BYTE_ORDER_INTEL);
    exif_data_set_data_type(data.get(), EXIF_DATA_TYPE_COMPRESSED);
    AddAsciiTag(data.get(), mem.get(), EXIF_TAG_MAKE, parameters.ExifMake);
    AddAsciiTag(data.get(), mem.get(), EXIF_TAG_MODEL, parameters.ExifModel);
    AddAsciiTag(data.get(), mem.get(), EXIF_TAG_SOFTWARE, parameters.ExifSoftware);
    unsigned char* raw = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data.get(), &raw, &size);
    std::unique_ptr<unsigned char, FreeDeleter> owned(raw);
    if (raw == nullptr || size == 0)
        throw std::runtime_error("the EXIF block could not be built");
    if (size > 65533)
        throw std::runtime_error("the EXIF block is too large for a JPEG marker");
    return {raw, raw + size};
}

// libjpeg reports errors through this handler, which returns to the setjmp point of the
// compression instead of ending the process as the library's default does.
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

extern "C" void JpegSilentMessage(j_common_ptr, int) {}

// Fixed point with 16 fraction bits, for the conversion of video samples to JPEG's.
constexpr int kOne = 1 << 16;

struct LumaCoefficients {
    std::int32_t Gain = 0;
    std::int32_t Offset = 0; // with the half for rounding
    std::int32_t OfCb = 0;
    std::int32_t OfCr = 0;
};

struct ChromaCoefficients {
    std::int32_t CbOfCb = 0;
    std::int32_t CbOfCr = 0;
    std::int32_t CrOfCb = 0;
    std::int32_t CrOfCr = 0;
};

// One row of whole blocks to fill: 16 luma rows and 8 rows of each chroma component.
struct BlockRow {
    const YuvPicture420* Picture = nullptr;
    int Index = 0;
    int ChromaWidth = 0;
    int ChromaHeight = 0;
    int PaddedWidth = 0; // of a luma row; chroma rows have half
    LumaCoefficients Luma;
    ChromaCoefficients Chroma;
    bool LumaFromColour = false; // false: the shift is the offset alone, filled once
    std::int32_t* LumaShift = nullptr;
    JSAMPROW* LumaRows = nullptr;
    JSAMPROW* CbRows = nullptr;
    JSAMPROW* CrRows = nullptr;
};

// The row loops take their values as arguments: their stores are bytes, which may alias anything,
// so values read from memory inside them would be read again for every sample. They are inlined
// into FillBlockRow, which is built twice: for AVX2, picked when the processor has it (32-bit
// products are slow without it), and for any x86-64.
[[gnu::always_inline]] inline JSAMPLE Clamped(std::int32_t fixed)
{
    return static_cast<JSAMPLE>(std::clamp(fixed >> 16, 0, 255));
}

[[gnu::always_inline]] inline void ConvertChroma(const std::uint8_t* cbIn, const std::uint8_t* crIn, int width,
                                                 ChromaCoefficients k, JSAMPROW cbOut, JSAMPROW crOut)
{
    constexpr std::int32_t kMiddle = 128 * kOne + kOne / 2;
    for (int x = 0; x < width; ++x) {
        const std::int32_t u = cbIn[x] - 128;
        const std::int32_t v = crIn[x] - 128;
        cbOut[x] = Clamped(kMiddle + u * k.CbOfCb + v * k.CbOfCr);
        crOut[x] = Clamped(kMiddle + u * k.CrOfCb + v * k.CrOfCr);
    }
}

// What the colour of a chroma row adds to the luma of each column of its two luma rows.
[[gnu::always_inline]] inline void ShiftLuma(const std::uint8_t* cbIn, const std::uint8_t* crIn, int width,
                                             LumaCoefficients k, std::int32_t* shift)
{
    for (int x = 0; x < width; ++x) {
        const std::int32_t value = k.Offset + (cbIn[x] - 128) * k.OfCb + (crIn[x] - 128) * k.OfCr;
        shift[2 * x] = value;
        shift[2 * x + 1] = value;
    }
}

[[gnu::always_inline]] inline void ConvertLuma(const std::uint8_t* in, const std::int32_t* shift, int width,
                                               std::int32_t gain, JSAMPROW out)
{
    for (int x = 0; x < width; ++x)
        out[x] = Clamped(in[x] * gain + shift[x]);
}

[[gnu::always_inline]] inline void FillBlockRowInline(const BlockRow& job)
{
    const YuvPicture420& picture = *job.Picture;
    const int chromaPadded = job.PaddedWidth / 2;
    for (int row = 0; row < 8; ++row) {
        const int y = std::min(job.Index * 8 + row, job.ChromaHeight - 1);
        JSAMPROW cbOut = job.CbRows[row];
        JSAMPROW crOut = job.CrRows[row];
        ConvertChroma(picture.Cb + y * picture.CbStride, picture.Cr + y * picture.CrStride, job.ChromaWidth,
                      job.Chroma, cbOut, crOut);
        std::fill(cbOut + job.ChromaWidth, cbOut + chromaPadded, cbOut[job.ChromaWidth - 1]);
        std::fill(crOut + job.ChromaWidth, crOut + chromaPadded, crOut[job.ChromaWidth - 1]);
    }
    int shiftRow = -1;
    for (int row = 0; row < 16; ++row) {
        const int y = std::min(job.Index * 16 + row, picture.Height - 1);
        if (job.LumaFromColour && y / 2 != shiftRow) {
            shiftRow = y / 2;
            ShiftLuma(picture.Cb + shiftRow * picture.CbStride, picture.Cr + shiftRow * picture.CrStride,
                      job.ChromaWidth, job.Luma, job.LumaShift);
        }
        JSAMPROW out = job.LumaRows[row];
        ConvertLuma(picture.Luma + y * picture.LumaStride, job.LumaShift, picture.Width, job.Luma.Gain, out);
        std::fill(out + picture.Width, out + job.PaddedWidth, out[picture.Width - 1]);
    }
}

[[gnu::target("avx2")]] void FillBlockRowAvx2(const BlockRow& job) { FillBlockRowInline(job); }

void FillBlockRowPlain(const BlockRow& job) { FillBlockRowInline(job); }

void FillBlockRow(const BlockRow& job)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        FillBlockRowAvx2(job);
    else
        FillBlockRowPlain(job);
}

// The samples of a 4:2:0 video picture as JPEG keeps them: full range and the BT.601 matrix,
// 16 luma rows (one row of whole blocks of every component) at a time. The edges are repeated out to
// whole blocks, as libjpeg does for the pictures it converts itself.
class JpegYccRows {
public:
    explicit JpegYccRows(const YuvPicture420& picture)
    {
        const int paddedWidth = (picture.Width + 15) / 16 * 16;
        job_.Picture = &picture;
        job_.ChromaWidth = (picture.Width + 1) / 2;
        job_.ChromaHeight = (picture.Height + 1) / 2;
        job_.PaddedWidth = paddedWidth;
        SetCoefficients(picture);
        luma_.resize(static_cast<std::size_t>(paddedWidth) * 16);
        cb_.resize(static_cast<std::size_t>(paddedWidth / 2) * 8);
        cr_.resize(cb_.size());
        // With the matrices alike, colour adds nothing to luma: the shift is the offset alone.
        lumaShift_.assign(static_cast<std::size_t>(paddedWidth), job_.Luma.Offset);
        job_.LumaFromColour = job_.Luma.OfCb != 0 || job_.Luma.OfCr != 0;
        for (std::size_t row = 0; row < lumaRows_.size(); ++row)
            lumaRows_[row] = luma_.data() + row * static_cast<std::size_t>(paddedWidth);
        for (std::size_t row = 0; row < cbRows_.size(); ++row) {
            cbRows_[row] = cb_.data() + row * static_cast<std::size_t>(paddedWidth / 2);
            crRows_[row] = cr_.data() + row * static_cast<std::size_t>(paddedWidth / 2);
        }
        job_.LumaShift = lumaShift_.data();
        job_.LumaRows = lumaRows_.data();
        job_.CbRows = cbRows_.data();
        job_.CrRows = crRows_.data();
        planes_ = {lumaRows_.data(), cbRows_.data(), crRows_.data()};
    }

    // The three components' rows of block row `index` (16 luma rows, 8 chroma rows).
    JSAMPIMAGE Fill(int index)
    {
        job_.Index = index;
        FillBlockRow(job_);
        return planes_.data();
    }

private:
    static std::int32_t Fixed(double value) { return static_cast<std::int32_t>(std::lround(value * kOne)); }

    // The source's Y'CbCr to RGB, then RGB to JPEG's Y'CbCr; both linear, so one 3 x 3 step.
    void SetCoefficients(const YuvPicture420& picture)
    {
        const bool bt709 = picture.Matrix == YuvMatrix::Bt709;
        const double kr = bt709 ? 0.2126 : 0.299;
        const double kb = bt709 ? 0.0722 : 0.114;
        const double kg = 1.0 - kr - kb;
        constexpr double jr = 0.299;
        constexpr double jb = 0.114;
        constexpr double jg = 1.0 - jr - jb;
        // RGB of one unit of u (Cb) and of v (Cr), normalized to -0.5 .. 0.5.
        const double redOfV = 2.0 * (1.0 - kr);
        const double blueOfU = 2.0 * (1.0 - kb);
        const double greenOfU = -2.0 * kb * (1.0 - kb) / kg;
        const double greenOfV = -2.0 * kr * (1.0 - kr) / kg;
        const double lumaOfU = jg * greenOfU + jb * blueOfU;
        const double lumaOfV = jr * redOfV + jg * greenOfV;
        const double cbOfU = (blueOfU - lumaOfU) / (2.0 * (1.0 - jb));
        const double cbOfV = -lumaOfV / (2.0 * (1.0 - jb));
        const double crOfU = -lumaOfU / (2.0 * (1.0 - jr));
        const double crOfV = (redOfV - lumaOfV) / (2.0 * (1.0 - jr));

        const double lumaScale = picture.FullRange ? 1.0 : 255.0 / 219.0;
        const double chromaScale = picture.FullRange ? 1.0 : 255.0 / 224.0;
        job_.Luma = {Fixed(lumaScale), Fixed(picture.FullRange ? 0.5 : 0.5 - 16.0 * lumaScale),
                     Fixed(chromaScale * lumaOfU), Fixed(chromaScale * lumaOfV)};
        job_.Chroma = {Fixed(chromaScale * cbOfU), Fixed(chromaScale * cbOfV), Fixed(chromaScale * crOfU),
                       Fixed(chromaScale * crOfV)};
    }

    BlockRow job_;
    std::vector<JSAMPLE> luma_;
    std::vector<JSAMPLE> cb_;
    std::vector<JSAMPLE> cr_;
    std::vector<std::int32_t> lumaShift_;
    std::array<JSAMPROW, 16> lumaRows_{};
    std::array<JSAMPROW, 8> cbRows_{};
    std::array<JSAMPROW, 8> crRows_{};
    std::array<JSAMPARRAY, 3> planes_{};
};

// What a compression takes its pixels from: a picture of 24 or 32 bits, or a video's 4:2:0 planes.
struct CompressSource {
    const Picture* Pixels = nullptr;
    JpegYccRows* Planes = nullptr;
    int Width = 0;
    int Height = 0;
};

// Only plain data lives in this frame, so the jump back from the error handler skips no
// destructor. Returns false with `error` filled on failure; `*out` is malloc'ed by libjpeg.
bool Compress(const CompressSource& source, int quality, const std::uint8_t* exif, unsigned exifSize,
              unsigned char** out, unsigned long* outSize, char* error, std::size_t errorSize)
{
    jpeg_compress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegSilentMessage;
    errors.message[0] = '\0';
    if (setjmp(errors.jump) != 0) {
        std::snprintf(error, errorSize, "%s", errors.message);
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(source.Width);
    info.image_height = static_cast<JDIMENSION>(source.Height);
    info.input_components = 3;
    if (source.Planes != nullptr) {
        info.in_color_space = JCS_YCbCr;
    } else {
        const bool padded = source.Pixels->Layout() == PixelLayout::Bgrx32;
        info.input_components = padded ? 4 : 3;
        info.in_color_space = padded ? JCS_EXT_BGRX : JCS_EXT_BGR;
    }
    // Y'CbCr with the colour at half the width and height, whatever the input.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.raw_data_in = source.Planes != nullptr ? TRUE : FALSE;
    if (exifSize > 0)
        info.write_JFIF_header = FALSE; // the EXIF block stands in its place, first after SOI
    jpeg_start_compress(&info, TRUE);
    if (exifSize > 0)
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, exifSize);
    if (source.Planes != nullptr) {
        for (int blockRow = 0; info.next_scanline < info.image_height; ++blockRow)
            jpeg_write_raw_data(&info, source.Planes->Fill(blockRow), 16);
    } else {
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(source.Pixels->Row(static_cast<int>(info.next_scanline)));
            jpeg_write_scanlines(&info, &row, 1);
        }
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// The JPEG file of the source with the parameters' quality and EXIF texts.
std::vector<std::uint8_t> EncodeJpeg(const CompressSource& source, const SaveParameters& parameters)
{
    std::vector<std::uint8_t> exif;
    if (parameters.ExifHasExifData)
        exif = BuildExifBlock(parameters);
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    char error[JMSG_LENGTH_MAX] = {};
    const bool ok = Compress(source, std::clamp(parameters.JpegQuality, 1, 100), exif.data(),
                             static_cast<unsigned>(exif.size()), &raw, &size, error, sizeof error);
    std::unique_ptr<unsigned char, FreeDeleter> owned(raw);
    if (!ok)
        throw std::runtime_error(std::string("JPEG encoding failed: ") + error);
    return {raw, raw + size};
}

} // namespace

std::vector<std::uint8_t> JpegEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, JPEG_MAX_DIMENSION, "JPEG");
    return EncodeJpeg({&picture, nullptr, picture.Width(), picture.Height()}, parameters);
}

std::vector<std::uint8_t> JpegEncoder::Encode(const YuvPicture420& picture, const SaveParameters& parameters) const
{
    if (picture.Width <= 0 || picture.Height <= 0)
        throw std::invalid_argument("cannot write an empty picture as JPEG");
    if (picture.Width > JPEG_MAX_DIMENSION || picture.Height > JPEG_MAX_DIMENSION)
        throw std::invalid_argument("JPEG holds at most " + std::to_string(JPEG_MAX_DIMENSION) +
                                    " pixels in each direction");
    JpegYccRows rows(picture);
    return EncodeJpeg({nullptr, &rows, picture.Width, picture.Height}, parameters);
}

} // namespace velmora::imaging
