// SPDX-License-Identifier: GPL-3.0-or-later
// Milliseconds per 1920x1080 picture for every still format and option, and for the resample
// filters 1920x1080 -> 1280x720, each next to a reference measured in the same run:
//   JPEG      libjpeg-turbo's cjpeg program, same quality (with its process start and PPM read;
//             ours is timed writing its file too)
//   BMP, TGA, TIFF, PCX, PNG   FFmpeg's encoder for the same format and depth (palette formats
//             get an already reduced frame: FFmpeg has no colour reduction of its own); both
//             encode into memory
//   filters   libswscale, BGR24 to BGR24, same kernel
//   the capture's further types (PPM, PGM, PBM, 24-bit PCX, OS/2 bitmap, JPEG 2000, DCX): FFmpeg's
//             encoder of the same format and depth where it has one (the OS/2 bitmap against its
//             Windows bitmap), OpenJPEG's opj_compress program for JPEG 2000, lossless both
// Targets: JPEG <= 1.1 x cjpeg, filters <= 1.5 x libswscale, PNG <= 0.5 x FFmpeg's level-9 Paeth
// time at no larger file. Prints "RATIO" lines and exits non-zero when a target is missed.
#include "BenchSupport.h"
#include "imaging/EncoderSupport.h"
#include "imaging/Palette.h"
#include "imaging/PictureEncoders.h"
#include "imaging/PictureWriter.h"
#include "imaging/WorkingPicture.h"
#include "media/FfmpegDecoder.h"


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

using velmora::bench::RunOrThrow;
using velmora::imaging::IndexedPicture;
using velmora::imaging::Picture;
using velmora::imaging::PictureOptions;
using velmora::imaging::PixelLayout;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Median of `runs` timings of `work`, in milliseconds.
double MedianMs(int runs, const std::function<void()>& work)
{
    // Needs at least one run, since an empty list has no middle element. With 7 runs the result is
    // times[3], the fourth fastest; with an even number it is the slower of the two middle ones.
    // One slow outlier therefore does not move the figure as it would move a mean.
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A decoded 1080p video frame: FFmpeg's test pattern with film-like noise, through MPEG-4.
Picture DecodedFrame(const fs::path& folder)
{
    const fs::path clip = folder / "bench.mp4";
    RunOrThrow({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25,noise=alls=12:allf=t+u",
                "-frames:v", "3", "-c:v", "mpeg4", "-q:v", "3", "-y", clip.string()});
    velmora::media::FfmpegDecoder decoder;
    // Decode is called twice, so the benchmarks work on the clip's second picture, not on its
    // first.
    if (!decoder.LoadFile(clip.string()) || !decoder.Decode() || !decoder.Decode())
        throw std::runtime_error("cannot decode the benchmark clip");
    Picture copy;
    decoder.CopyToBitmap(copy, PixelLayout::Bgrx32);
    // The decoder fills a 32-bit picture, and the code below reads the returned one as three bytes
    // per pixel in blue, green, red order. MakeFrame, the PPM writer and the libswscale reference
    // all depend on that layout.
    return velmora::imaging::TakePicture(copy);
}

// FFmpeg's free functions take the address of the pointer in order to null it; here they null the
// deleter's own parameter, which does no harm because unique_ptr is done with it. sws_freeContext
// takes the plain pointer.
struct AvCodecContextDeleter { void operator()(AVCodecContext* c) const { avcodec_free_context(&c); } };
struct AvFrameDeleter { void operator()(AVFrame* f) const { av_frame_free(&f); } };
struct AvPacketDeleter { void operator()(AVPacket* p) const { av_packet_free(&p); } };
struct SwsDeleter { void operator()(SwsContext* c) const { sws_freeContext(c); } };

// One frame for FFmpeg's encoders, in the pixel format they take.
std::unique_ptr<AVFrame, AvFrameDeleter> MakeFrame(const Picture& picture, const IndexedPicture* indexed, AVPixelFormat format)
{
    // The picture must hold three bytes per pixel. The palette, grey and one-bit formats read
    // their values from `indexed`, which must then be given and have the picture's size; the two
    // 24-bit formats never touch it, so callers pass null.
    std::unique_ptr<AVFrame, AvFrameDeleter> frame(av_frame_alloc());
    frame->width = picture.Width();
    frame->height = picture.Height();
    frame->format = format;
    // Width, height and format must be set before this call, which derives the buffer's size from
    // them. Alignment 0 lets FFmpeg choose the padding, so a row may be longer than its pixels and
    // the loop has to step by linesize.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        throw std::runtime_error("no frame buffer");
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        const std::uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint8_t* px = p + x * 3;
            switch (format) {
            case AV_PIX_FMT_BGR24:
                std::copy_n(px, 3, row + x * 3);
                break;
            case AV_PIX_FMT_RGB24:
                // The picture stores blue first and this format wants red first, so the outer two
                // bytes change places.
                row[x * 3] = px[2];
                row[x * 3 + 1] = px[1];
                row[x * 3 + 2] = px[0];
                break;
            case AV_PIX_FMT_PAL8:
            case AV_PIX_FMT_GRAY8:
                // Palette frames take the index as it is. Grey frames multiply it by 255, which
                // fits a byte for indices 0 and 1 alone, so they need a black-and-white picture: 0
                // stays 0 and 1 becomes 255.
                row[x] = indexed->At(x, y) * (format == AV_PIX_FMT_GRAY8 ? 255 : 1);
                break;
            case AV_PIX_FMT_MONOBLACK:
            case AV_PIX_FMT_MONOWHITE:
                // Eight pixels share a byte, the leftmost in the highest bit. The byte is cleared
                // at its first pixel because the new buffer's content is undefined and the bits
                // are then ORed in. Pixel 10, for example, sets 0x80 >> 2 = 0x20 in byte 1.
                if (x % 8 == 0)
                    row[x / 8] = 0;
                if (indexed->At(x, y) != 0)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                break;
            default:
                throw std::runtime_error("unexpected pixel format");
            }
        }
    }
    if (format == AV_PIX_FMT_PAL8) {
        // For this format the second plane holds 256 colours as native 32-bit words with alpha on
        // top. Red 1, green 2, blue 3 becomes 0xFF010203. Entries beyond a shorter palette are
        // filled with a default colour, so the encoder never reads undefined ones.
        auto* palette = reinterpret_cast<std::uint32_t*>(frame->data[1]);
        for (std::size_t i = 0; i < 256; ++i) {
            const auto c = i < indexed->palette.size() ? indexed->palette[i] : velmora::imaging::Rgb{};
            palette[i] = 0xFF000000U | (std::uint32_t{c.R} << 16) | (std::uint32_t{c.G} << 8) | c.B;
        }
    }
    return frame;
}

// Encodes one frame with FFmpeg's encoder and returns the size of the packet.
std::size_t FfmpegEncode(const char* codecName, const AVFrame& frame, const std::vector<std::pair<std::string, std::string>>& options)
{
    // The lookup goes by name and gives null when the installed FFmpeg was built without that
    // encoder.
    const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
    if (codec == nullptr)
        throw std::runtime_error(std::string("no FFmpeg encoder ") + codecName);
    std::unique_ptr<AVCodecContext, AvCodecContextDeleter> context(avcodec_alloc_context3(codec));
    // Size and pixel format come from the frame, so context and frame cannot disagree. The time
    // base has no meaning for a still picture, but FFmpeg wants one before it opens a video
    // encoder.
    context->width = frame.width;
    context->height = frame.height;
    context->pix_fmt = static_cast<AVPixelFormat>(frame.format);
    context->time_base = {1, 25};
    // Options such as "rle" or "pred" belong to the individual encoder, not to the general
    // context; the search flag makes av_opt_set look there too. They must be set before
    // avcodec_open2, because encoders read them while opening. A refused option throws, so a
    // reference never runs with settings other than the ones asked for.
    for (const auto& [key, value] : options)
        if (av_opt_set(context.get(), key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN) < 0)
            throw std::runtime_error("FFmpeg option " + key + " refused");
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        throw std::runtime_error(std::string("cannot open FFmpeg encoder ") + codecName);
    std::unique_ptr<AVPacket, AvPacketDeleter> packet(av_packet_alloc());
    // The null frame tells the encoder that no more input follows, so it hands out whatever it
    // still holds. A context cannot take frames after that, which is why each call opens a new
    // one; the opening is part of the reference's time.
    if (avcodec_send_frame(context.get(), &frame) < 0 || avcodec_send_frame(context.get(), nullptr) < 0)
        throw std::runtime_error("FFmpeg encoding failed");
    std::size_t size = 0;
    // Runs until the drained encoder reports its end, and adds up the sizes in case the data comes
    // in more than one packet.
    while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
        size += static_cast<std::size_t>(packet->size);
        av_packet_unref(packet.get());
    }
    return size;
}

// What a measurement is compared with. `run` may refer to frames, paths and contexts outside it,
// so those must outlive the Report call that uses it.
struct Reference {
    std::string name;
    std::function<std::size_t()> run; // returns the size written
};

// Set by Report and never cleared, so one missed target among many decides the exit code at the
// end of main.
bool g_missedTarget = false;

// Times `ours` and the reference the same number of times, one after the other, and prints the
// medians. Without a reference it prints our figures alone and judges nothing, whatever the
// target. A target of 0 prints the ratio for information. With a target of 1.1, 21 ms against 20
// ms gives 1.05 and passes, while 24 ms gives 1.20 and sets g_missedTarget.
void Report(const std::string& label, int runs, const std::function<std::size_t()>& ours, const Reference* reference,
            double target = 0.0, bool sizeMustNotGrow = false)
{
    std::size_t ourSize = 0;
    // The size is overwritten in every run, so the last run's size is the one printed.
    const double ourMs = MedianMs(runs, [&] { ourSize = ours(); });
    if (reference == nullptr) {
        std::printf("%-34s %9.1f ms %10zu bytes   (no reference)\n", label.c_str(), ourMs, ourSize);
        return;
    }
    std::size_t theirSize = 0;
    const double theirMs = MedianMs(runs, [&] { theirSize = reference->run(); });
    const double ratio = ourMs / theirMs;
    std::printf("%-34s %9.1f ms %10zu bytes | %-22s %9.1f ms %10zu bytes | ratio %.2f\n", label.c_str(), ourMs, ourSize,
                reference->name.c_str(), theirMs, theirSize, ratio);
    if (target > 0.0) {
        const bool timeOk = ratio <= target;
        // The size counts only when asked for. It is judged apart from the time, so a fast encoder
        // with a larger file still misses.
        const bool sizeOk = !sizeMustNotGrow || ourSize <= theirSize;
        std::printf("RATIO imaging_writers %s: %.3f (target <= %.2f)%s%s\n", label.c_str(), ratio, target,
                    sizeMustNotGrow ? (sizeOk ? ", file not larger" : ", FILE LARGER") : "", timeOk && sizeOk ? "" : "  MISSED");
        if (!timeOk || !sizeOk)
            g_missedTarget = true;
    }
}

// Writes nothing itself: it reads the size of a file already on disk and throws when there is
// none, which ends the whole program through main's catch.
std::size_t WriteFileSize(const fs::path& path)
{
    return static_cast<std::size_t>(fs::file_size(path));
}

} // namespace

int main()
{
    try {
        // The process number keeps two runs at the same time out of each other's files.
        const fs::path folder = fs::temp_directory_path() / ("velmora-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Removes the folder on the normal way out and also when an exception leaves the try
        // block. The error code form is used because a destructor must not throw during unwinding.
        // Being declared before the encoders and frames, it is destroyed after them.
        struct Cleanup {
            fs::path path;
            ~Cleanup() { std::error_code ignored; fs::remove_all(path, ignored); }
        } cleanup{folder};

        const Picture frame = DecodedFrame(folder);
        std::printf("picture: %dx%d decoded video frame\n\n", frame.Width(), frame.Height());

        velmora::imaging::PictureWriter writer;
        // Returns the work to be timed. The options and the name are copied into it, as they are
        // parameters of a call that has ended by the time Report runs it; writer, frame and folder
        // live on in main and are taken by reference. TakePicture is called again in every run, so
        // its cost is part of our time.
        auto writeOurs = [&](PictureOptions options, const std::string& name) {
            return [&writer, &frame, &folder, options, name]() mutable {
                writer.TakePicture(frame);
                const fs::path path = folder / name;
                writer.WritePictureFile(path, options);
                return WriteFileSize(path);
            };
        };
        // In memory, like FFmpeg's encoders below.
        auto encodeOurs = [&](PictureOptions options, const std::string&) {
            return [&writer, &frame, options]() mutable {
                writer.TakePicture(frame);
                return writer.EncodePicture(options).size();
            };
        };

        // JPEG against cjpeg on the same picture as a binary PPM.
        const fs::path ppm = folder / "frame.ppm";
        {
            // The binary form needs this text header, then red, green and blue bytes without
            // padding, hence the swap of each pixel below. The same file serves as input for
            // opj_compress further down.
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << frame.Width() << " " << frame.Height() << "\n255\n";
            for (int y = 0; y < frame.Height(); ++y)
                for (int x = 0; x < frame.Width(); ++x) {
                    const std::uint8_t* p = frame.Pixel(x, y);
                    const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
                    out.write(rgb, 3);
                }
        }
        for (int quality : {50, 90, 100}) {
            PictureOptions options;
            options.FormatIndex = 0;
            options.JpegQuality = quality;
            const fs::path cjpegOut = folder / "cjpeg.jpg";
            // The lambda refers to `quality` and `cjpegOut` of this iteration, which is fine
            // because Report finishes running it before the iteration ends.
            const Reference cjpeg{"cjpeg", [&] {
                                      RunOrThrow({"cjpeg", "-quality", std::to_string(quality), "-outfile",
                                                  cjpegOut.string(), ppm.string()});
                                      return WriteFileSize(cjpegOut);
                                  }};
            Report("JPEG q" + std::to_string(quality), 7, writeOurs(options, "a.jpg"), &cjpeg, 1.1);
        }

        // These reductions and frames are made once, outside any timing. The references for
        // palette formats therefore start from finished pixels, while our encoders start from the
        // full picture in each run.
        const IndexedPicture blackWhite = velmora::imaging::ReduceToBlackWhite(frame, velmora::imaging::DitherMode::Nearest);
        const IndexedPicture colors256 = velmora::imaging::ReduceToDepth(frame, 8);
        const auto rgbFrame = MakeFrame(frame, nullptr, AV_PIX_FMT_RGB24);
        const auto bgrFrame = MakeFrame(frame, nullptr, AV_PIX_FMT_BGR24);
        const auto palFrame = MakeFrame(frame, &colors256, AV_PIX_FMT_PAL8);
        const auto monoFrame = MakeFrame(frame, &blackWhite, AV_PIX_FMT_MONOBLACK);
        const auto grayBwFrame = MakeFrame(frame, &blackWhite, AV_PIX_FMT_GRAY8);
        // The frame is held by reference, so it must outlive the Reference; the codec name is held
        // as a bare pointer and has to be a string literal or live equally long. Options are
        // copied.
        auto ffmpeg = [](const char* label, const char* codec, const AVFrame& f, std::vector<std::pair<std::string, std::string>> options = {}) {
            return Reference{label, [codec, &f, options] { return FfmpegEncode(codec, f, options); }};
        };
        // Printed so that a reader can take this time off our palette figures before comparing
        // them with FFmpeg's.
        std::printf("\nadaptive 256-colour reduction alone (part of every palette format below): %.1f ms\n\n",
                    MedianMs(3, [&] { velmora::imaging::ReduceToDepth(frame, 8); }));

        using velmora::imaging::BmpColors;
        const Reference bmpMono = ffmpeg("ffmpeg bmp mono", "bmp", *monoFrame);
        const Reference bmpPal = ffmpeg("ffmpeg bmp pal8", "bmp", *palFrame);
        const Reference bmp24 = ffmpeg("ffmpeg bmp bgr24", "bmp", *bgrFrame);
        // The tuples hold pointers to the references above. Plain and dithered black and white
        // share one reference, made without dithering, and 16 colours are set against an 8-bit
        // file, since no 4-bit frame is prepared here. No target is given, so these ratios are for
        // information.
        for (auto [colors, label, reference] : {std::tuple{BmpColors::BlackWhite, "BMP B/W", &bmpMono},
                                                std::tuple{BmpColors::BlackWhiteDithered, "BMP B/W dithered", &bmpMono},
                                                std::tuple{BmpColors::Colors16, "BMP 16 colours", &bmpPal},
                                                std::tuple{BmpColors::Colors256, "BMP 256 colours", &bmpPal},
                                                std::tuple{BmpColors::TrueColor24, "BMP 24-bit", &bmp24}}) {
            PictureOptions options;
            options.FormatIndex = 1;
            options.Bmp = colors;
            Report(label, 3, encodeOurs(options, "a.bmp"), reference);
        }

        using velmora::imaging::TgaColors;
        for (bool rle : {false, true}) {
            // The same switch goes to FFmpeg and, as TgaCompressed, to our encoder, so both sides
            // compress or neither does.
            const std::vector<std::pair<std::string, std::string>> rleOption{{"rle", rle ? "1" : "0"}};
            const Reference tgaGray = ffmpeg("ffmpeg targa gray8", "targa", *grayBwFrame, rleOption);
            const Reference tgaPal = ffmpeg("ffmpeg targa pal8", "targa", *palFrame, rleOption);
            const Reference tga24 = ffmpeg("ffmpeg targa bgr24", "targa", *bgrFrame, rleOption);
            for (auto [colors, label, reference] : {std::tuple{TgaColors::Monochrome, "TGA mono", &tgaGray},
                                                    std::tuple{TgaColors::Colors256, "TGA 256 colours", &tgaPal},
                                                    std::tuple{TgaColors::TrueColor24, "TGA 24-bit", &tga24}}) {
                PictureOptions options;
                options.FormatIndex = 4;
                options.Tga = colors;
                options.TgaCompressed = rle;
                Report(std::string(label) + (rle ? " RLE" : ""), 3, encodeOurs(options, "a.tga"), reference);
            }
        }

        using velmora::imaging::TiffColors;
        using velmora::imaging::TiffCompression;
        for (auto [compression, name, ffmpegName] :
             {std::tuple{TiffCompression::None, "none", "raw"}, std::tuple{TiffCompression::Lzw, "LZW", "lzw"},
              std::tuple{TiffCompression::Jpeg, "JPEG", ""}, std::tuple{TiffCompression::Zip, "Deflate", "deflate"}}) {
            const std::vector<std::pair<std::string, std::string>> algo{{"compression_algo", ffmpegName}};
            // A compression without an FFmpeg name gets no comparison. Its three references are
            // still built, but building one encodes nothing, and passing null to Report keeps them
            // from ever running with that name.
            const bool hasReference = std::string(ffmpegName).size() > 0;
            const Reference tiffMono = ffmpeg("ffmpeg tiff mono", "tiff", *monoFrame, algo);
            const Reference tiffPal = ffmpeg("ffmpeg tiff pal8", "tiff", *palFrame, algo);
            const Reference tiff24 = ffmpeg("ffmpeg tiff rgb24", "tiff", *rgbFrame, algo);
            for (auto [colors, label, reference] : {std::tuple{TiffColors::Monochrome, "TIFF mono", &tiffMono},
                                                    std::tuple{TiffColors::Colors256, "TIFF 256 colours", &tiffPal},
                                                    std::tuple{TiffColors::TrueColor24, "TIFF 24-bit", &tiff24}}) {
                PictureOptions options;
                options.FormatIndex = 5;
                options.Tiff = colors;
                options.TiffCompress = compression;
                Report(std::string(label) + " " + name, 3, encodeOurs(options, "a.tif"), hasReference ? reference : nullptr);
            }
        }

        {
            PictureOptions options;
            options.FormatIndex = 6;
            const Reference pcx = ffmpeg("ffmpeg pcx pal8", "pcx", *palFrame);
            Report("PCX 256 colours", 3, encodeOurs(options, "a.pcx"), &pcx);
        }
        {
            PictureOptions options;
            options.FormatIndex = 7;
            const Reference png = ffmpeg("ffmpeg png 9 paeth", "png", *rgbFrame, {{"compression_level", "9"}, {"pred", "paeth"}});
            // The one format judged on size as well: 100 ms against 250 ms gives 0.4 and meets the
            // time target, yet one byte more than FFmpeg's file makes it a miss.
            Report("PNG", 3, encodeOurs(options, "a.png"), &png, 0.5, true);
        }
        {
            using velmora::imaging::IcoColors;
            // The source stays the 1080p picture for all three sizes.
            for (int size : {16, 32, 64})
                for (auto [colors, label] : {std::pair{IcoColors::Colors16, "16 colours"}, std::pair{IcoColors::Colors256, "256 colours"},
                                             std::pair{IcoColors::TrueColor32, "32-bit"}}) {
                    PictureOptions options;
                    options.FormatIndex = 8;
                    options.IcoSize = size;
                    options.Ico = colors;
                    Report("ICO " + std::to_string(size) + " " + label, 3, encodeOurs(options, "a.ico"), nullptr);
                }
        }

        // The types only a capture writes, with the parameters a first capture holds.
        {
            using namespace velmora::imaging;
            std::printf("\n");
            const SaveParameters first;
            // The encoder is held by reference. A temporary such as PcxEncoder() lives until the
            // end of the full Report statement, so it may be passed inline, but the returned
            // function must not be stored beyond that. Unlike encodeOurs, this calls the encoder
            // directly, without the writer's TakePicture in the timing.
            auto encode = [&frame, &first](const PictureEncoder& encoder) {
                return [&frame, &first, &encoder] { return encoder.Encode(frame, first).size(); };
            };
            const Reference ppmEncoder = ffmpeg("ffmpeg ppm rgb24", "ppm", *rgbFrame);
            const Reference pgm = ffmpeg("ffmpeg pgm gray8", "pgm", *grayBwFrame); // same size, other pixels
            // FFmpeg's bitmap encoder takes white as 0; the bits are inverted, the work is the same.
            const auto monoWhiteFrame = MakeFrame(frame, &blackWhite, AV_PIX_FMT_MONOWHITE);
            const Reference pbm = ffmpeg("ffmpeg pbm monow", "pbm", *monoWhiteFrame);
            const Reference pcx24 = ffmpeg("ffmpeg pcx rgb24", "pcx", *rgbFrame);
            const Reference bmp24Windows = ffmpeg("ffmpeg bmp bgr24", "bmp", *bgrFrame);
            const PortableAnymapEncoder pixmap(PortableAnymap::Pixmap);
            const PortableAnymapEncoder graymap(PortableAnymap::Graymap);
            const PortableAnymapEncoder bitmap(PortableAnymap::Bitmap);
            Report("capture PPM", 5, encode(pixmap), &ppmEncoder);
            Report("capture PGM", 5, encode(graymap), &pgm);
            Report("capture PBM", 5, encode(bitmap), &pbm);
            Report("capture PCX 24-bit", 5, encode(PcxEncoder()), &pcx24);
            // Compared with the plain PCX reference, as no DCX one is set up.
            Report("capture DCX 24-bit", 5, encode(DcxEncoder()), &pcx24);
            Report("capture OS/2 bitmap 24-bit", 5, encode(Os2BmpEncoder()), &bmp24Windows);
            Report("capture GIF 256 colours", 3, encode(GifEncoder()), nullptr);
            // opj_compress picks the container from the output file's extension. Its time includes
            // process start, reading the PPM and writing the file, while ours encodes in memory,
            // so the ratio is no pure comparison of encoders.
            for (auto [container, label, extension] : {std::tuple{Jpeg2000Container::Jp2File, "capture JPEG 2000 JP2", "jp2"},
                                                       std::tuple{Jpeg2000Container::CodeStream, "capture JPEG 2000 J2K", "j2k"}}) {
                const fs::path opjOut = folder / (std::string("opj.") + extension);
                // opj_compress's defaults: lossless 5/3 wavelet, six resolutions, one layer.
                const Reference opj{"opj_compress", [&] {
                                        RunOrThrow({"opj_compress", "-i", ppm.string(), "-o", opjOut.string()});
                                        return WriteFileSize(opjOut);
                                    }};
                const Jpeg2000Encoder encoder(container);
                Report(label, 3, encode(encoder), &opj);
            }
        }

        // Resampling 1920x1080 -> 1280x720.
        std::printf("\n");
        using velmora::imaging::Interpolation;
        for (auto [filter, label, flags] : {std::tuple{Interpolation::Smooth, "resample Smooth (B-spline)", SWS_BICUBIC},
                                            std::tuple{Interpolation::Sharpen, "resample Sharpen (Lanczos-3)", SWS_LANCZOS},
                                            std::tuple{Interpolation::Sawtooth, "resample Sawtooth (nearest)", SWS_POINT}}) {
            // For the bicubic kernel libswscale reads the two parameters as B and C, and B = 1, C
            // = 0 is the cubic B-spline; its default would be a sharper curve. For Lanczos the
            // first is the kernel's width, 3. Nearest takes no parameters and gets null.
            double bSpline[2] = {1.0, 0.0};
            double lanczos3[2] = {3.0, 0.0};
            const double* parameters = filter == Interpolation::Smooth ? bSpline : (filter == Interpolation::Sharpen ? lanczos3 : nullptr);
            std::unique_ptr<SwsContext, SwsDeleter> sws(sws_getContext(1920, 1080, AV_PIX_FMT_BGR24, 1280, 720, AV_PIX_FMT_BGR24, flags,
                                                                       nullptr, nullptr, parameters));
            Picture scaled(1280, 720, PixelLayout::Bgr24);
            const Reference swscale{"libswscale", [&] {
                                        // Packed pixels use one plane; the other entries are
                                        // filled because libswscale works with arrays of four.
                                        const std::uint8_t* src[4] = {frame.Row(0), nullptr, nullptr, nullptr};
                                        const int srcStride[4] = {static_cast<int>(frame.Stride()), 0, 0, 0};
                                        std::uint8_t* dst[4] = {scaled.Row(0), nullptr, nullptr, nullptr};
                                        const int dstStride[4] = {static_cast<int>(scaled.Stride()), 0, 0, 0};
                                        sws_scale(sws.get(), src, srcStride, 0, 1080, dst, dstStride);
                                        return scaled.Bytes().size();
                                    }};
            // The sizes printed here are those of the scaled pictures in memory, not of files.
            Report(label, 9, [&] { return velmora::imaging::ResamplePicture(frame, 1280, 720, filter).Bytes().size(); }, &swscale, 1.5);
        }
    } catch (const std::exception& error) {
        // Exit code 2 means that something failed and the figures are incomplete; 1 means that all
        // was measured and a target was missed.
        std::fprintf(stderr, "imaging_writers: %s\n", error.what());
        return 2;
    }
    return g_missedTarget ? 1 : 0;
}
