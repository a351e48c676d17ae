// SPDX-License-Identifier: GPL-3.0-or-later
#include "imaging/DeepPicture.h"
#include "imaging/EncoderSupport.h"
#include "imaging/PictureEncoders.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
#include <libdeflate.h>
#include <tiffio.h>
}

namespace velmora::imaging {
namespace {

// A growing memory file for libtiff's client interface, with the first error libtiff reports.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    std::string error;
};

MemoryFile& FileOf(thandle_t handle) { return *static_cast<MemoryFile*>(handle); }

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile& f = FileOf(handle);
    const std::size_t available = f.position < f.bytes.size() ? f.bytes.size() - f.position : 0;
    const std::size_t n = std::min(available, static_cast<std::size_t>(size));
    if (n > 0)
        std::memcpy(buffer, f.bytes.data() + f.position, n);
    f.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t handle, void* buffer, tmsize_t size)
{
    MemoryFile& f = FileOf(handle);
    const auto n = static_cast<std::size_t>(size);
    if (f.position + n > f.bytes.size())
        f.bytes.resize(f.position + n);
    std::memcpy(f.bytes.data() + f.position, buffer, n);
    f.position += n;
    return size;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    MemoryFile& f = FileOf(handle);
    std::size_t base = 0;
    if (whence == SEEK_CUR)
        base = f.position;
    else if (whence == SEEK_END)
        base = f.bytes.size();
    f.position = base + static_cast<std::size_t>(offset);
    return static_cast<toff_t>(f.position);
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<toff_t>(FileOf(handle).bytes.size()); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

int ErrorHandler(TIFF*, void* user, const char* module, const char* format, va_list args)
{
    auto* file = static_cast<MemoryFile*>(user);
    if (file->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        file->error = std::string(module != nullptr ? module : "libtiff") + ": " + text;
    }
    return 1;
}

int WarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter { void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); } };
struct TiffDeleter { void operator()(TIFF* t) const { TIFFClose(t); } };

[[noreturn]] void Fail(const MemoryFile& file, const char* what)
{
    throw std::runtime_error(std::string("TIFF encoding failed: ") + (file.error.empty() ? what : file.error));
}

void Set(TIFF*, const MemoryFile& file, bool ok)
{
    if (!ok)
        Fail(file, "a field was refused");
}

// A TIFF stream written to memory, its errors kept in the file.
class MemoryTiff {
public:
    MemoryTiff()
    {
        options_.reset(TIFFOpenOptionsAlloc());
        if (!options_)
            throw std::runtime_error("out of memory for TIFF encoding");
        TIFFOpenOptionsSetErrorHandlerExtR(options_.get(), ErrorHandler, &file_);
        TIFFOpenOptionsSetWarningHandlerExtR(options_.get(), WarningHandler, nullptr);
        tiff_.reset(TIFFClientOpenExt("memory", "w", &file_, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc, MapProc,
                                      UnmapProc, options_.get()));
        if (!tiff_)
            Fail(file_, "cannot start the stream");
    }
    TIFF* Stream() const { return tiff_.get(); }
    const MemoryFile& File() const { return file_; }
    // Ends the stream and hands over its bytes.
    std::vector<std::uint8_t> Finish()
    {
        if (TIFFWriteDirectory(tiff_.get()) != 1)
            Fail(file_, "the directory could not be written");
        tiff_.reset();
        if (!file_.error.empty())
            Fail(file_, "");
        return std::move(file_.bytes);
    }

private:
    MemoryFile file_;
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options_;
    std::unique_ptr<TIFF, TiffDeleter> tiff_;
};

// ZIP strips are compressed here by libdeflate, in one call a strip, at a level chosen for the
// picture (ZipChoiceFor), and handed to libtiff whole. Palette and black-and-white pictures get
// the level libtiff itself takes for its default quality.
constexpr int kFastZipLevel = 4;
constexpr int kDeepZipLevel = 7;
// What the picture's strips are made of is judged on a sample: one group of 16 rows in every 16.
constexpr std::uint32_t kSampleRows = 16;
constexpr std::uint32_t kSampleEvery = 16 * kSampleRows;

struct DeflaterDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Deflater = std::unique_ptr<libdeflate_compressor, DeflaterDeleter>;

Deflater MakeDeflater(int level)
{
    Deflater deflater(libdeflate_alloc_compressor(level));
    if (!deflater)
        throw std::runtime_error("out of memory for TIFF encoding");
    return deflater;
}

// Row `y` of the picture as 8-bit RGB.
void PutRgbRow(const Picture& picture, int y, std::uint8_t* row)
{
    const std::uint8_t* p = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x, p += picture.BytesPerPixel()) {
        row[static_cast<std::size_t>(x) * 3U] = p[2];
        row[static_cast<std::size_t>(x) * 3U + 1U] = p[1];
        row[static_cast<std::size_t>(x) * 3U + 2U] = p[0];
    }
}

// TIFF's horizontal predictor on one RGB row: every sample after the first pixel becomes its
// difference from the same sample of the pixel to its left.
void DifferenceHorizontally(std::uint8_t* row, std::size_t rowBytes)
{
    for (std::size_t i = rowBytes; i > 3; --i)
        row[i - 1] = static_cast<std::uint8_t>(row[i - 1] - row[i - 4]);
}

std::size_t DeflatedSize(libdeflate_compressor* deflater, const std::vector<std::uint8_t>& data, std::vector<std::uint8_t>& out)
{
    out.resize(libdeflate_zlib_compress_bound(deflater, data.size()));
    return libdeflate_zlib_compress(deflater, data.data(), data.size(), out.data(), out.size());
}

// How a true-colour picture's ZIP strips are made.
struct ZipChoice {
    bool Differenced = true; // through the horizontal predictor
    int Level = kDeepZipLevel;
};

// Both choices are made on a sample of the picture compressed at the fast level, plain and
// through the horizontal predictor. The predictor pays on most photographed pictures; on pictures
// whose rows repeat the rows above (flat areas, drawn patterns, noise that the video's compression
// made blocky) the plain samples give deflate longer matches. Equal sizes keep the predictor. A
// picture that compresses to less than a third is made of long matches, and the deeper search
// of level 7 finds longer ones: some 10 % smaller strips on such 1080p video pictures. Where most
// bytes stay literals (fine detail, grain) it saves about 2 % for nearly twice the time, and the
// fast level is kept (bench_png_deflate).
ZipChoice ZipChoiceFor(const Picture& picture)
{
    const std::size_t rowBytes = static_cast<std::size_t>(picture.Width()) * 3U;
    const auto height = static_cast<std::uint32_t>(picture.Height());
    std::vector<std::uint8_t> plain, differenced, row(rowBytes);
    for (std::uint32_t first = 0; first < height; first += kSampleEvery)
        for (std::uint32_t y = first; y < std::min(first + kSampleRows, height); ++y) {
            PutRgbRow(picture, static_cast<int>(y), row.data());
            plain.insert(plain.end(), row.begin(), row.end());
            DifferenceHorizontally(row.data(), rowBytes);
            differenced.insert(differenced.end(), row.begin(), row.end());
        }
    const Deflater sampler = MakeDeflater(kFastZipLevel);
    std::vector<std::uint8_t> out;
    const std::size_t plainSize = DeflatedSize(sampler.get(), plain, out);
    const std::size_t differencedSize = DeflatedSize(sampler.get(), differenced, out);
    ZipChoice choice;
    choice.Differenced = differencedSize <= plainSize;
    choice.Level = std::min(plainSize, differencedSize) * 3U < plain.size() ? kDeepZipLevel : kFastZipLevel;
    return choice;
}

} // namespace

std::vector<std::uint8_t> EncodeDeepTiff(const DeepPicture& picture, const std::vector<std::uint8_t>& profile,
                                         const SaveParameters& parameters)
{
    if (picture.Width <= 0 || picture.Height <= 0 || picture.Width > 65535 || picture.Height > 65535 ||
        picture.Rgb.size() != static_cast<std::size_t>(picture.Width) * static_cast<std::size_t>(picture.Height) * 3) {
        throw std::runtime_error("no 16-bit picture to write as TIFF");
    }
    // JPEG holds 8 bits a sample only: the 16-bit samples are kept losslessly instead.
    std::uint16_t compression = COMPRESSION_ADOBE_DEFLATE;
    if (parameters.TiffCompress == TiffCompression::None)
        compression = COMPRESSION_NONE;
    else if (parameters.TiffCompress == TiffCompression::Lzw)
        compression = COMPRESSION_LZW;

    MemoryTiff stream;
    TIFF* t = stream.Stream();
    const MemoryFile& file = stream.File();
    const auto height = static_cast<std::uint32_t>(picture.Height);
    Set(t, file, TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(picture.Width)) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_IMAGELENGTH, height) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_COMPRESSION, compression) == 1);
    if (compression != COMPRESSION_NONE)
        Set(t, file, TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_SOFTWARE, "Velmora") == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()), profile.data()) == 1);
    const std::uint32_t rowsPerStrip = std::max<std::uint32_t>(1, TIFFDefaultStripSize(t, 0));
    Set(t, file, TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) == 1);

    // Whole strips at once, so that Deflate compresses each in one call (see Encode); each a copy,
    // since libtiff's predictor works in the buffer it is given.
    const std::size_t rowSamples = static_cast<std::size_t>(picture.Width) * 3;
    for (std::uint32_t first = 0; first < height; first += rowsPerStrip) {
        const std::uint32_t rows = std::min(rowsPerStrip, height - first);
        std::vector<std::uint16_t> strip(picture.Pixel(0, static_cast<int>(first)),
                                         picture.Pixel(0, static_cast<int>(first)) + rowSamples * rows);
        if (TIFFWriteEncodedStrip(t, first / rowsPerStrip, strip.data(),
                                  static_cast<tmsize_t>(strip.size() * sizeof(std::uint16_t))) < 0)
            Fail(file, "a strip could not be written");
    }
    return stream.Finish();
}

std::vector<std::uint8_t> TiffEncoder::Encode(const Picture& picture, const SaveParameters& parameters) const
{
    CheckEncodable(picture, 65535, "TIFF");
    const bool trueColor = parameters.SamplesPerPixel != 1;
    const bool blackWhite = !trueColor && parameters.BitsPerSample == 1;
    IndexedPicture indexed;
    if (!trueColor)
        indexed = ReduceToDepth(picture, blackWhite ? 1 : 8);

    // JPEG exists for 8-bit grey and colour samples only: a 1-bit or palette picture keeps what it
    // is and is compressed losslessly with Deflate instead.
    std::uint16_t compression = COMPRESSION_NONE;
    switch (parameters.TiffCompress) {
    case TiffCompression::None: compression = COMPRESSION_NONE; break;
    case TiffCompression::Lzw: compression = COMPRESSION_LZW; break;
    case TiffCompression::Zip: compression = COMPRESSION_ADOBE_DEFLATE; break;
    case TiffCompression::Jpeg: compression = trueColor ? COMPRESSION_JPEG : COMPRESSION_ADOBE_DEFLATE; break;
    }

    MemoryFile file;
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        throw std::runtime_error("out of memory for TIFF encoding");
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), ErrorHandler, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), WarningHandler, nullptr);
    std::unique_ptr<TIFF, TiffDeleter> tiff(TIFFClientOpenExt("memory", "w", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                                                              SizeProc, MapProc, UnmapProc, options.get()));
    if (!tiff)
        Fail(file, "cannot start the stream");
    TIFF* t = tiff.get();

    const auto width = static_cast<std::uint32_t>(picture.Width());
    const auto height = static_cast<std::uint32_t>(picture.Height());
    Set(t, file, TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_IMAGELENGTH, height) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, blackWhite ? 1 : 8) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, trueColor ? 3 : 1) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_COMPRESSION, compression) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_YRESOLUTION, 72.0) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1);
    Set(t, file, TIFFSetField(t, TIFFTAG_SOFTWARE, "Velmora") == 1);

    std::vector<std::uint16_t> red(256, 0), green(256, 0), blue(256, 0);
    if (compression == COMPRESSION_JPEG) {
        // YCbCr with 2x2 subsampling, the usual JPEG-in-TIFF form; libtiff converts from RGB.
        Set(t, file, TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR) == 1);
        Set(t, file, TIFFSetField(t, TIFFTAG_JPEGQUALITY, std::clamp(parameters.TiffJpegQuality, 1, 100)) == 1);
        Set(t, file, TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) == 1);
    } else if (trueColor) {
        Set(t, file, TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1);
    } else if (blackWhite) {
        Set(t, file, TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) == 1);
    } else {
        Set(t, file, TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE) == 1);
        for (std::size_t i = 0; i < indexed.palette.size(); ++i) {
            red[i] = static_cast<std::uint16_t>(indexed.palette[i].R * 257);
            green[i] = static_cast<std::uint16_t>(indexed.palette[i].G * 257);
            blue[i] = static_cast<std::uint16_t>(indexed.palette[i].B * 257);
        }
        Set(t, file, TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()) == 1);
    }
    const bool zip = compression == COMPRESSION_ADOBE_DEFLATE;
    // ZIP strips keep the horizontal predictor only where it makes the picture smaller.
    const ZipChoice zipChoice = zip && trueColor ? ZipChoiceFor(picture) : ZipChoice{};
    const bool differenced = trueColor && (compression == COMPRESSION_LZW || (zip && zipChoice.Differenced));
    if (differenced)
        Set(t, file, TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) == 1);
    // Strips of whole 16-row groups (JPEG's subsampled blocks), about 64 KiB each; ZIP strips of
    // 64 rows, so that deflate finds its matches in more of the rows above.
    std::uint32_t rowsPerStrip = TIFFDefaultStripSize(t, 0);
    rowsPerStrip = std::max<std::uint32_t>(16, (rowsPerStrip + 15U) / 16U * 16U);
    if (zip)
        rowsPerStrip = 64;
    Set(t, file, TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) == 1);

    // ZIP strips are filled whole, differenced here where the predictor is set, compressed here
    // in one call to libdeflate and written as they are. The other compressions go row by row
    // through libtiff.
    const auto rowBytes = static_cast<std::size_t>(TIFFScanlineSize(t));
    std::vector<std::uint8_t> rows(rowBytes * (zip ? rowsPerStrip : 1U));
    Deflater deflater = zip ? MakeDeflater(zipChoice.Level) : nullptr;
    std::vector<std::uint8_t> deflated(zip ? libdeflate_zlib_compress_bound(deflater.get(), rows.size()) : 0U);
    const int w = picture.Width();
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = &rows[zip ? (y % rowsPerStrip) * rowBytes : 0];
        std::fill(row, row + rowBytes, 0);
        if (trueColor) {
            PutRgbRow(picture, static_cast<int>(y), row);
            if (zip && differenced)
                DifferenceHorizontally(row, rowBytes);
        } else {
            const std::uint8_t* index = &indexed.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)];
            for (int x = 0; x < w; ++x) {
                if (blackWhite) {
                    if (index[x] != 0)
                        row[static_cast<std::size_t>(x) / 8U] |= static_cast<std::uint8_t>(0x80U >> (x % 8));
                } else {
                    row[static_cast<std::size_t>(x)] = index[x];
                }
            }
        }
        if (!zip) {
            if (TIFFWriteScanline(t, row, y, 0) < 0)
                Fail(file, "a row could not be written");
        } else if ((y + 1U) % rowsPerStrip == 0 || y + 1U == height) {
            const std::size_t rowsInStrip = y % rowsPerStrip + 1U;
            const std::size_t size = libdeflate_zlib_compress(deflater.get(), rows.data(), rowsInStrip * rowBytes,
                                                              deflated.data(), deflated.size());
            if (size == 0)
                Fail(file, "a strip could not be compressed");
            if (TIFFWriteRawStrip(t, y / rowsPerStrip, deflated.data(), static_cast<tmsize_t>(size)) < 0)
                Fail(file, "a strip could not be written");
        }
    }
    if (TIFFWriteDirectory(t) != 1)
        Fail(file, "the directory could not be written");
    tiff.reset();
    if (!file.error.empty())
        Fail(file, "");
    return std::move(file.bytes);
}

} // namespace velmora::imaging
