// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

#include <algorithm>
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

// Only plain data lives in this frame, so the jump back from the error handler skips no
// destructor. Returns false with `error` filled on failure; `*out` is malloc'ed by libjpeg.
bool Compress(const Picture& picture, int quality, const std::uint8_t* exif, unsigned exifSize, unsigned char** out,
              unsigned long* outSize, char* error, std::size_t errorSize)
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
    info.image_width = static_cast<JDIMENSION>(picture.Width());
    info.image_height = static_cast<JDIMENSION>(picture.Height());
    const bool padded = picture.Layout() == PixelLayout::Bgrx32;
    info.input_components = padded ? 4 : 3;
    info.in_color_space = padded ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (exifSize > 0)
        info.write_JFIF_header = FALSE; // the EXIF block stands in its place, first after SOI
    jpeg_start_compress(&info, TRUE);
    if (exifSize > 0)
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif, exifSize);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(picture.Row(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::vector<std::uint8_t> JpegEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, JPEG_MAX_DIMENSION, "JPEG");
    std::vector<std::uint8_t> exif;
    if (parameters.ExifHasExifData)
        exif = BuildExifBlock(parameters);
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    char error[JMSG_LENGTH_MAX] = {};
    const bool ok = Compress(picture, std::clamp(parameters.JpegQuality, 1, 100), exif.data(),
                             static_cast<unsigned>(exif.size()), &raw, &size, error, sizeof error);
    std::unique_ptr<unsigned char, FreeDeleter> owned(raw);
    if (!ok)
        throw std::runtime_error(std::string("JPEG encoding failed: ") + error);
    return {raw, raw + size};
}

} // namespace velmora::imaging
