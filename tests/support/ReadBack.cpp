// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ReadBack.h"

#include "support/ChildProcess.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <libdeflate.h>
#include <png.h>
#include <tiffio.h>

namespace velmora::testsupport {
namespace {

// Reads picture files back through independent decoders and returns their samples and header
// facts, so that tests can check what was written. Pillow runs as a Python child process that
// prints one JSON object, while TIFF and PNG files are decoded in this process by libtiff and
// libpng. The command-line decoders first turn their input into a temporary PNG beside it, which
// then goes through ReadWithLibpng. ToRgba brings a Picture into the same RGBA order, and
// CompareRgb measures how far two such sample lists differ. A decoder that reports failure ends in
// a std::runtime_error.
const char* const kPillowScript = R"PY(
import base64, json, sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
exif = {}
try:
    exif = {str(k): str(v) for k, v in im.getexif().items()}
except Exception:
    pass
print(json.dumps({
    "format": im.format, "mode": im.mode, "width": im.size[0], "height": im.size[1],
    "compression": str(im.info.get("compression", "")), "exif": exif,
    "rgba": base64.b64encode(im.convert("RGBA").tobytes()).decode()}))
)PY";

} // namespace

// The script gets the file as sys.argv[1] and converts every mode to RGBA, so Rgba has four
// samples a pixel whatever Mode says about the file itself.
DecodedImage ReadWithPillow(const std::filesystem::path& file)
{
    // Debian's Python, which has Pillow (a Python from elsewhere on the PATH may lack it).
    const ProcessResult python = RunProcess({"/usr/bin/python3", "-c", kPillowScript, file.string()});
    if (python.ExitCode != 0)
        throw std::runtime_error("Pillow could not read " + file.string() + ": " + python.Err);
    const QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(python.Out)).object();
    DecodedImage image;
    image.Format = json["format"].toString().toStdString();
    image.Mode = json["mode"].toString().toStdString();
    image.Compression = json["compression"].toString().toStdString();
    image.Width = json["width"].toInt();
    image.Height = json["height"].toInt();
    const QJsonObject exif = json["exif"].toObject();
    // JSON keys are text, so the script writes the tag numbers as strings and they become numbers
    // again here: "274" becomes 274.
    for (auto it = exif.begin(); it != exif.end(); ++it)
        image.Exif[it.key().toInt()] = it.value().toString().toStdString();
    // The samples travel as base64 because JSON cannot carry raw bytes.
    const QByteArray rgba = QByteArray::fromBase64(json["rgba"].toString().toLatin1());
    image.Rgba.assign(rgba.begin(), rgba.end());
    return image;
}

// Collects the tags first, as the file states them, then lets libtiff turn the picture into RGBA
// whatever its own layout is.
TiffFacts ReadWithLibtiff(const std::filesystem::path& file)
{
    std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(TIFFOpen(file.c_str(), "r"), TIFFClose);
    if (!tiff)
        throw std::runtime_error("libtiff could not open " + file.string());
    TiffFacts facts;
    // TIFFGetField writes through untyped variable arguments, so these widths must match the tags:
    // 32 bits for the dimensions, 16 for the others. A wrong type would corrupt memory without a
    // compiler error.
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 0, samples = 0, photometric = 0, compression = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    // The Defaulted calls supply the TIFF standard's value where a file leaves the tag out, such
    // as 1 bit per sample. Plain TIFFGetField would leave the variable at 0.
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // The colour map has one entry for each possible sample value, so 8 bits mean 256 entries. The
    // three arrays belong to libtiff and must not be freed here.
    if (TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &red, &green, &blue) == 1)
        facts.PaletteEntries = 1 << bits;
    facts.Width = static_cast<int>(width);
    facts.Height = static_cast<int>(height);
    facts.BitsPerSample = bits;
    facts.SamplesPerPixel = samples;
    facts.Photometric = photometric;
    facts.Compression = compression;
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // Top-left orientation puts the first row first, like the other readers; the plain
    // TIFFReadRGBAImage starts with the bottom row.
    if (TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0) != 1)
        throw std::runtime_error("libtiff could not decode " + file.string());
    // Each raster value packs four samples in one integer. The macros take them out by shifting,
    // so the result does not depend on the machine's byte order.
    for (std::uint32_t v : raster) {
        facts.Rgba.push_back(static_cast<std::uint8_t>(TIFFGetR(v)));
        facts.Rgba.push_back(static_cast<std::uint8_t>(TIFFGetG(v)));
        facts.Rgba.push_back(static_cast<std::uint8_t>(TIFFGetB(v)));
        facts.Rgba.push_back(static_cast<std::uint8_t>(TIFFGetA(v)));
    }
    return facts;
}

namespace {

// Frees the libpng structures on every way out of ReadWithLibpng, exceptions included.
struct PngReadState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadState() { png_destroy_read_struct(&png, &info, nullptr); }
};

// The row filter bytes, from the inflated IDAT data (libpng undoes the filters without telling).
std::vector<std::uint8_t> RowFilters(const std::vector<std::uint8_t>& bytes, int height, std::size_t rowBytes)
{
    // Walks the chunks after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data
    // and 4 of checksum, hence 12 + length: the 13-byte IHDR at 8 puts the next chunk at 33. The
    // IDAT pieces are joined before inflating, as they are one zlib stream cut at arbitrary
    // places.
    std::vector<std::uint8_t> zlib;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = (std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) | (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (std::string(bytes.begin() + static_cast<long>(at) + 4, bytes.begin() + static_cast<long>(at) + 8) == "IDAT")
            zlib.insert(zlib.end(), bytes.begin() + static_cast<long>(at) + 8, bytes.begin() + static_cast<long>(at + 8 + length));
        at += 12 + length;
    }
    // Each row is its filter byte followed by rowBytes of data, the layout of a picture without
    // interlacing: 2 rows of 6 bytes make 14.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(height) * (rowBytes + 1));
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> d(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    // With no place given for the actual size, libdeflate succeeds only if the data fills the
    // buffer exactly, so a wrong height or row size is reported here.
    if (libdeflate_zlib_decompress(d.get(), zlib.data(), zlib.size(), raw.data(), raw.size(), nullptr) != LIBDEFLATE_SUCCESS)
        throw std::runtime_error("the PNG data does not inflate to its rows");
    std::vector<std::uint8_t> filters;
    for (int y = 0; y < height; ++y)
        filters.push_back(raw[static_cast<std::size_t>(y) * (rowBytes + 1)]);
    return filters;
}

} // namespace

// Goes over the same bytes twice: libpng's simplified interface gives the pixels, and the classic
// one gives the header values that the first converts away.
PngFacts ReadWithLibpng(const std::filesystem::path& file)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(file);
    PngFacts facts;
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0)
            throw std::runtime_error(std::string("libpng: ") + image.message);
        // Asks for 8-bit RGB whatever the file holds, so Rgb has three samples a pixel even for
        // grey, palette or 16-bit files.
        image.format = PNG_FORMAT_RGB;
        facts.Width = static_cast<int>(image.width);
        facts.Height = static_cast<int>(image.height);
        facts.Rgb.resize(PNG_IMAGE_SIZE(image));
        if (png_image_finish_read(&image, nullptr, facts.Rgb.data(), 0, nullptr) == 0)
            throw std::runtime_error(std::string("libpng: ") + image.message);
    }
    // Bit depth and colour type straight from the header, as libpng reads them.
    PngReadState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    state.info = png_create_info_struct(state.png);
    struct Cursor {
        const std::vector<std::uint8_t>* bytes;
        std::size_t at;
    } cursor{&bytes, 0};
    // A read callback cannot report a short read; it must deliver all n bytes or leave through
    // png_error, which does not return.
    png_set_read_fn(state.png, &cursor, [](png_structp png, png_bytep out, png_size_t n) {
        auto* c = static_cast<Cursor*>(png_get_io_ptr(png));
        if (c->at + n > c->bytes->size())
            png_error(png, "short");
        std::copy_n(c->bytes->data() + c->at, n, out);
        c->at += n;
    });
    // A libpng error in the calls below jumps back to here with a non-zero value. The jump point
    // must be set before png_read_info, since libpng would otherwise end the program.
    if (setjmp(png_jmpbuf(state.png)) != 0)
        throw std::runtime_error("libpng could not read the header");
    png_read_info(state.png, state.info);
    facts.BitDepth = png_get_bit_depth(state.png, state.info);
    facts.ColorType = png_get_color_type(state.png, state.info);
    // No transformations were asked for, so png_get_rowbytes gives the row size as stored in the
    // file, which RowFilters needs to find the filter bytes.
    facts.RowFilters = RowFilters(bytes, facts.Height, png_get_rowbytes(state.png, state.info));
    return facts;
}

namespace {

// Runs a decoder program with an argument list; its standard output goes to `output` when given.
void RunDecoder(const std::string& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& input, const std::filesystem::path& output = {})
{
    std::vector<std::string> commandLine{program};
    commandLine.insert(commandLine.end(), arguments.begin(), arguments.end());
    const ProcessResult decoder = RunProcess(commandLine);
    if (decoder.ExitCode != 0)
        throw std::runtime_error(program + " could not read " + input.string() + ": " + decoder.Err);
    if (!output.empty()) {
        std::ofstream out(output, std::ios::binary);
        out << decoder.Out;
        if (!out)
            throw std::runtime_error("cannot keep what " + program + " decoded");
    }
}

// Keeps the whole file name, extension included, so that a.jp2 and a.j2k in one folder get
// different PNGs: a.jp2 becomes .decoded-a.jp2.png.
std::filesystem::path DecodedPngBeside(const std::filesystem::path& file)
{
    return file.parent_path() / (".decoded-" + file.filename().string() + ".png");
}

} // namespace

// BitDepth, ColorType and RowFilters describe the PNG that opj_decompress wrote, not the JPEG 2000
// file.
PngFacts ReadWithOpenJpeg(const std::filesystem::path& file)
{
    // opj_decompress tells a JP2 file from a code stream by the extension (jp2, j2k, jpc, j2c).
    const std::filesystem::path png = DecodedPngBeside(file);
    RunDecoder("opj_decompress", {"-quiet", "-i", file.string(), "-o", png.string()}, file);
    PngFacts facts = ReadWithLibpng(png);
    std::filesystem::remove(png);
    return facts;
}

// pnmtopng writes the PNG to its standard output, so RunDecoder is given the path to store it
// under.
PngFacts ReadWithNetpbm(const std::filesystem::path& file)
{
    const std::filesystem::path png = DecodedPngBeside(file);
    RunDecoder("pnmtopng", {"-quiet", file.string()}, file, png);
    PngFacts facts = ReadWithLibpng(png);
    std::filesystem::remove(png);
    return facts;
}

// The [0] picks the first image of a file that holds several. PNG24 with a depth of 8 forces 8-bit
// RGB, so BitDepth and ColorType tell nothing about the input.
PngFacts ReadWithImageMagick(const std::filesystem::path& file)
{
    const std::filesystem::path png = DecodedPngBeside(file);
    // The program itself, not a stand-in of the same name earlier on the search path.
    RunDecoder("/usr/bin/convert", {file.string() + "[0]", "-depth", "8", "PNG24:" + png.string()}, file);
    PngFacts facts = ReadWithLibpng(png);
    std::filesystem::remove(png);
    return facts;
}

// Reads the stream to its end without asking for its size first; an empty file gives an empty
// vector.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Picture keeps blue first, so the samples are reversed and made opaque: 10, 20, 30 becomes 30,
// 20, 10, 255.
std::vector<std::uint8_t> ToRgba(const Picture& picture)
{
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height()) * 4U);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* p = picture.Pixel(x, y);
            out.insert(out.end(), {p[2], p[1], p[0], 255});
        }
    return out;
}

// Expects four samples a pixel and skips every fourth, the alpha; a three-sample list would lose
// colour samples instead. For 10, 20, 30, 255 against 12, 20, 27, 0 the differences are 2, 0 and
// 3, so Max is 3 and Mean about 1.67.
Difference CompareRgb(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    // Compares only the number of samples, so a 2 x 3 and a 3 x 2 picture pass; callers compare
    // width and height themselves.
    if (a.size() != b.size())
        throw std::invalid_argument("pictures of different sizes");
    Difference d;
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3)
            continue;
        const int diff = std::abs(int(a[i]) - int(b[i]));
        d.Max = std::max(d.Max, diff);
        sum += diff;
        ++n;
    }
    // Two empty lists count as equal, with a mean of 0.
    d.Mean = n > 0 ? sum / static_cast<double>(n) : 0.0;
    return d;
}

} // namespace velmora::testsupport
