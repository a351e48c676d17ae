// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestClips.h"

#include "media/FfmpegDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::testsupport {

namespace {

// Encodes small test clips with libavcodec, muxes them with libavformat and reads the painted
// frame index back from decoded pictures. WriteClip is the core: it opens the muxer and the
// encoder, copies the encoder's parameters to the stream, writes the header, then paints, sends
// and drains frame by frame before flushing and writing the trailer. PaintIndex and FrameIndexOf
// are two halves of one code and must keep the same grid size and bit order. The joined, truncated
// and damaged files begin as WriteClip output and are then changed as plain bytes. FFmpeg error
// codes pass through Check, which throws, while the smart pointers release what was already
// opened.
constexpr int kGridCells = 4;       // the index grid is kGridCells x kGridCells
// White and black of video-range luma. FrameIndexOf decides at 160 and 96, so both levels must
// stay well outside that band after coding.
constexpr std::uint8_t kLumaOne = 235;
constexpr std::uint8_t kLumaZero = 16;

// Closes the file before the context is freed, since the context holds the only pointer to it. The
// pointer is null when opening the file failed, and formats with AVFMT_NOFILE never had a file
// opened by OpenOutput.
struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb != nullptr && (context->oformat->flags & AVFMT_NOFILE) == 0) {
            avio_closep(&context->pb);
        }
        avformat_free_context(context);
    }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct DictionaryFreer {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

using Output = std::unique_ptr<AVFormatContext, OutputCloser>;

// Only negative results are errors: some FFmpeg calls, such as avformat_write_header, also report
// success with a positive number.
void Check(int result, const std::string& what)
{
    if (result < 0) {
        std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
        av_strerror(result, text.data(), text.size());
        throw std::runtime_error("test clip: " + what + ": " + text.data());
    }
}

Output OpenOutput(const std::filesystem::path& file)
{
    AVFormatContext* raw = nullptr;
    Check(avformat_alloc_output_context2(&raw, nullptr, nullptr, file.c_str()), "no muxer for " + file.string());
    // Ownership is taken before the file is opened, so a throw from the next Check still frees the
    // context.
    Output output(raw);
    if ((output->oformat->flags & AVFMT_NOFILE) == 0) {
        Check(avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE), "cannot create " + file.string());
    }
    return output;
}

void PaintIndex(AVFrame& frame, int index)
{
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        // Integer scaling splits the height into four bands: at 120 rows, rows 0 to 29 give 0 and
        // row 30 gives 30 * 4 / 120 = 1.
        const int cellY = y * kGridCells / frame.height;
        for (int x = 0; x < frame.width; ++x) {
            const int cellX = x * kGridCells / frame.width;
            // Index 5 has bits 0 and 2 set, so the first and third cells of the top row turn
            // white. Sixteen cells hold 0 to 65535; higher bits are not painted.
            const int bit = cellY * kGridCells + cellX;
            row[x] = ((index >> bit) & 1) != 0 ? kLumaOne : kLumaZero;
        }
    }
    // Neutral chroma of 128 keeps the cells grey. The plane sizes round up, so an odd width or
    // height still has its last column or row filled.
    for (int plane = 1; plane < 3; ++plane) {
        for (int y = 0; y < (frame.height + 1) / 2; ++y) {
            std::uint8_t* row = frame.data[plane] + static_cast<std::ptrdiff_t>(y) * frame.linesize[plane];
            std::fill(row, row + (frame.width + 1) / 2, std::uint8_t{128});
        }
    }
}

void PaintScene(AVFrame& frame, int index)
{
    // A slope whose direction every turn and mirror changes, with grain from a small hash so that
    // neighbouring pixels differ.
    const int span = frame.width + 2 * frame.height;
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = frame.data[0] + static_cast<std::ptrdiff_t>(y) * frame.linesize[0];
        for (int x = 0; x < frame.width; ++x) {
            // The products wrap around, which is well defined for unsigned numbers. Mixing in the
            // index gives each frame other grain, yet the same index repeats the same picture.
            const unsigned hash = (static_cast<unsigned>(x) * 73856093u) ^ (static_cast<unsigned>(y) * 19349663u) ^
                                  (static_cast<unsigned>(index) * 83492791u);
            // At 160 x 120 the span is 400, so the slope runs from 40 to 40 + 140 * 397 / 400 =
            // 178. The grain adds -20 to 20, which keeps luma between 20 and 198 and inside a
            // byte.
            const int slope = 40 + 140 * (x + 2 * y) / span;
            row[x] = static_cast<std::uint8_t>(slope + static_cast<int>((hash >> 7) % 41u) - 20);
        }
    }
    // Colour changes slowly: blue-difference across, red-difference down.
    const int chromaWidth = (frame.width + 1) / 2;
    const int chromaHeight = (frame.height + 1) / 2;
    for (int y = 0; y < chromaHeight; ++y) {
        std::uint8_t* blue = frame.data[1] + static_cast<std::ptrdiff_t>(y) * frame.linesize[1];
        std::uint8_t* red = frame.data[2] + static_cast<std::ptrdiff_t>(y) * frame.linesize[2];
        for (int x = 0; x < chromaWidth; ++x) {
            // Across the plane this rises from 88 to at most 167, and red-difference falls from
            // 168 to no less than 89. With the shift of 2 per frame both stay within a byte up to
            // index 44.
            blue[x] = static_cast<std::uint8_t>(88 + 80 * x / chromaWidth + 2 * index);
            red[x] = static_cast<std::uint8_t>(168 - 80 * y / chromaHeight - 2 * index);
        }
    }
}

// Has to run before the header is written, because the muxer stores the matrix from the stream's
// side data at that point. The flip is applied to the finished turn; swapping the two calls would
// describe another orientation for a quarter turn.
void AddDisplayMatrix(AVStream& stream, double turnDegrees, bool mirror)
{
    std::array<std::int32_t, 9> matrix{};
    av_display_rotation_set(matrix.data(), turnDegrees);
    av_display_matrix_flip(matrix.data(), mirror ? 1 : 0, 0);
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 102)
    // Newer libavcodec keeps stream side data in the codec parameters, older versions on the
    // stream itself. Either way the memory belongs to the stream and must not be freed here.
    AVPacketSideData* sideData = av_packet_side_data_new(&stream.codecpar->coded_side_data,
                                                         &stream.codecpar->nb_coded_side_data,
                                                         AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix, 0);
    std::uint8_t* data = sideData != nullptr ? sideData->data : nullptr;
#else
    std::uint8_t* data = av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix);
#endif
    if (data == nullptr) {
        throw std::runtime_error("test clip: cannot add the display matrix");
    }
    std::memcpy(data, matrix.data(), sizeof matrix);
}

// Packets go out one behind, so that the last one can get its own duration at the end.
class PacketWriter {
public:
    // The codec, output and stream are only referenced and must outlive the writer. One packet
    // receives from the encoder while the other waits to be written.
    PacketWriter(AVCodecContext& codec, AVFormatContext& output, AVStream& stream)
        : codec_(codec), output_(output), stream_(stream), packet_(av_packet_alloc()), held_(av_packet_alloc())
    {
    }

    // One frame sent may yield no packet or several, so this loops until the encoder wants more
    // input (EAGAIN) or, after the flush, has nothing left (EOF).
    void Drain()
    {
        for (;;) {
            const int result = avcodec_receive_packet(&codec_, packet_.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return;
            }
            Check(result, "encoding");
            // The encoder counts in frame ticks, the muxer in its own unit. With 1/25 and a stream
            // time base of 1/12800, tick 3 becomes 1536.
            av_packet_rescale_ts(packet_.get(), codec_.time_base, stream_.time_base);
            packet_->stream_index = stream_.index;
            // The older packet must leave first: moving the new one into held_ overwrites whatever
            // is there.
            WriteHeld();
            av_packet_move_ref(held_.get(), packet_.get());
            holding_ = true;
        }
    }

    // Call once, after the drain that follows the flush, when the held packet is the last in
    // coding order. A duration of 250000 us at a time base of 1/12800 becomes 3200 ticks; 0 leaves
    // the encoder's own duration in place.
    void Finish(std::int64_t lastDurationUs)
    {
        if (holding_ && lastDurationUs > 0) {
            held_->duration = av_rescale_q(lastDurationUs, AVRational{1, 1'000'000}, stream_.time_base);
        }
        WriteHeld();
    }

private:
    void WriteHeld()
    {
        if (holding_) {
            // The muxer takes over the packet's reference and leaves held_ blank, ready for the
            // next move. Clearing the flag keeps a blank packet from being written again.
            Check(av_interleaved_write_frame(&output_, held_.get()), "writing a packet");
            holding_ = false;
        }
    }

    AVCodecContext& codec_;
    AVFormatContext& output_;
    AVStream& stream_;
    std::unique_ptr<AVPacket, PacketFreer> packet_;
    std::unique_ptr<AVPacket, PacketFreer> held_;
    bool holding_ = false;
};

} // namespace

// A throw after the output was opened can leave a partial file behind; nothing here deletes it.
void WriteClip(const std::filesystem::path& file, const ClipRecipe& spec)
{
    // The encoders' statistics would bury the test output; errors still show.
    av_log_set_level(AV_LOG_ERROR);
    Output output = OpenOutput(file);

    const AVCodec* encoder = nullptr;
    // The three library encoders are asked for by name because the options set further down belong
    // to those encoders, not to the codec in general.
    switch (spec.Codec) {
    case ClipCodec::Mpeg4:
        encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        break;
    case ClipCodec::H264:
        encoder = avcodec_find_encoder_by_name("libx264");
        break;
    case ClipCodec::Hevc:
        encoder = avcodec_find_encoder_by_name("libx265");
        break;
    case ClipCodec::Vp9:
        encoder = avcodec_find_encoder_by_name("libvpx-vp9");
        break;
    case ClipCodec::Mpeg2:
        encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
        break;
    }
    if (encoder == nullptr) {
        throw std::runtime_error("test clip: encoder not available");
    }
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(encoder));
    codec->width = spec.Width;
    codec->height = spec.Height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // The time base is the inverse of the rate, so one tick is one frame period: 30000/1001 frames
    // per second gives ticks of 1001/30000 s.
    codec->time_base = AVRational{spec.RateDen, spec.RateNum};
    codec->framerate = AVRational{spec.RateNum, spec.RateDen};
    codec->gop_size = spec.GopSize;
    codec->max_b_frames = spec.BFrames ? spec.BFrameCount : 0;
    codec->thread_count = 1;
    // These fields only label the stream. The painters write the same sample values whichever tags
    // are chosen.
    if (spec.TagBt709) {
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
    }
    codec->color_range = spec.FullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_UNSPECIFIED;
    // Containers such as mp4 keep the codec's setup data in their header rather than in the
    // packets. The flag must be set before avcodec_open2, which is when the encoder prepares that
    // data.
    if ((output->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* rawOptions = nullptr;
    const std::string openGop = spec.OpenGop ? "1" : "0";
    switch (spec.Codec) {
    case ClipCodec::H264:
        av_dict_set(&rawOptions, "preset", "veryfast", 0);
        av_dict_set(&rawOptions, "crf", "20", 0);
        // Key frames exactly every GopSize frames, none on the (constant) picture changes.
        av_dict_set(&rawOptions, "x264-params", ("scenecut=0:open-gop=" + openGop).c_str(), 0);
        codec->keyint_min = spec.GopSize;
        break;
    case ClipCodec::Hevc:
        av_dict_set(&rawOptions, "preset", "ultrafast", 0);
        av_dict_set(&rawOptions, "crf", "24", 0);
        av_dict_set(&rawOptions, "x265-params",
                    ("log-level=error:pools=1:frame-threads=1:scenecut=0:b-adapt=0:b-pyramid=1:min-keyint=" +
                     std::to_string(spec.GopSize) + ":open-gop=" + openGop)
                        .c_str(),
                    0);
        break;
    case ClipCodec::Vp9:
        av_dict_set(&rawOptions, "deadline", "good", 0);
        av_dict_set(&rawOptions, "cpu-used", "8", 0);
        av_dict_set(&rawOptions, "crf", "30", 0);
        // A bit rate of 0 together with crf selects libvpx's constant-quality mode. The lookahead
        // set below is what lets the encoder build alternate reference frames; it also delays
        // packets, so many arrive only after the flush.
        av_dict_set(&rawOptions, "b", "0", 0);
        av_dict_set(&rawOptions, "lag-in-frames", "16", 0);
        av_dict_set(&rawOptions, "auto-alt-ref", "1", 0);
        codec->keyint_min = spec.GopSize;
        break;
    case ClipCodec::Mpeg4:
    case ClipCodec::Mpeg2:
        // Fixed quantiser instead of a bit rate: global_quality is in lambda units, so 4 is
        // multiplied by FF_QP2LAMBDA.
        codec->flags |= AV_CODEC_FLAG_QSCALE;
        codec->global_quality = FF_QP2LAMBDA * 4;
        break;
    }
    std::unique_ptr<AVDictionary, DictionaryFreer> codecOptions(rawOptions);
    // avcodec_open2 frees the dictionary it is given and hands back one with the options it did
    // not use. The owner therefore lets go first and takes the new pointer back before Check can
    // throw.
    rawOptions = codecOptions.release();
    const int opened = avcodec_open2(codec.get(), encoder, &rawOptions);
    codecOptions.reset(rawOptions);
    Check(opened, "opening the encoder");

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr) {
        throw std::runtime_error("test clip: cannot add a stream");
    }
    // Only a wish: avformat_write_header may choose another time base, which is why Drain converts
    // using the stream's value at that time.
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    // Must follow avcodec_open2, since the setup data copied here exists only once the encoder is
    // open.
    Check(avcodec_parameters_from_context(stream->codecpar, codec.get()), "stream parameters");
    if (spec.DisplayTurnDegrees != 0.0 || spec.DisplayMirror) {
        AddDisplayMatrix(*stream, spec.DisplayTurnDegrees, spec.DisplayMirror);
    }

    output->output_ts_offset = spec.StartOffsetUs;
    AVDictionary* rawMuxerOptions = nullptr;
    if (!spec.WriteDuration) {
        av_dict_set(&rawMuxerOptions, "live", "1", 0);
    }
    const int header = avformat_write_header(output.get(), &rawMuxerOptions);
    // Freed before the result is checked, so a failed header does not leak the options the muxer
    // left unused.
    av_dict_free(&rawMuxerOptions);
    Check(header, "writing the header");

    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    PacketWriter writer(*codec, *output, *stream);
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    Check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
    for (int index = 0; index < spec.FrameCount; ++index) {
        // The encoder may still hold the previous picture for reordering or lookahead. This gives
        // the frame a fresh buffer when the old one is shared; painting without it could alter
        // frames not yet encoded.
        Check(av_frame_make_writable(frame.get()), "frame buffer");
        if (spec.Pattern == ClipPattern::Scene) {
            PaintScene(*frame, spec.FirstIndex + index);
        } else {
            PaintIndex(*frame, spec.FirstIndex + index);
        }
        // With FrameTicks set, a list shorter than FrameCount makes at() throw std::out_of_range.
        frame->pts = spec.FrameTicks.empty() ? index : spec.FrameTicks.at(static_cast<std::size_t>(index));
        Check(avcodec_send_frame(codec.get(), frame.get()), "encoding a frame");
        writer.Drain();
    }
    // A null frame tells the encoder to release its delayed packets. Drain, Finish and the trailer
    // must follow in this order so that the final packet gets its duration and reaches the file.
    Check(avcodec_send_frame(codec.get(), nullptr), "flushing the encoder");
    writer.Drain();
    writer.Finish(spec.LastFrameDurationUs);
    Check(av_write_trailer(output.get()), "writing the trailer");
}

void WriteJoinedClips(const std::filesystem::path& file, const std::vector<ClipRecipe>& pieces)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::filesystem::path piece = file;
        // The piece lies beside the target and keeps its extension, so "joined.ts" is built from
        // "piece0.ts", "piece1.ts" and so on, all with the same muxer.
        piece.replace_filename("piece" + std::to_string(i) + file.extension().string());
        WriteClip(piece, pieces[i]);
        out << FileBytes(piece);
        std::filesystem::remove(piece);
    }
    // The stream remembers an earlier failure, so this one test also covers opening the file and
    // each write before it.
    if (!out.flush()) {
        throw std::runtime_error("test clip: cannot write " + file.string());
    }
}

void WriteAudioOnly(const std::filesystem::path& file, double seconds)
{
    constexpr int kSampleRate = 44100;
    constexpr int kSamplesPerPacket = 4410;
    Output output = OpenOutput(file);
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr) {
        throw std::runtime_error("test clip: cannot add a stream");
    }
    stream->time_base = AVRational{1, kSampleRate};
    // PCM needs no encoder: the packets carry raw samples, so the fields an encoder would supply
    // are filled in by hand. One channel of 16 bits makes a block of 2 bytes.
    AVCodecParameters& parameters = *stream->codecpar;
    parameters.codec_type = AVMEDIA_TYPE_AUDIO;
    parameters.codec_id = AV_CODEC_ID_PCM_S16LE;
    parameters.sample_rate = kSampleRate;
    parameters.format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&parameters.ch_layout, 1);
    parameters.bits_per_coded_sample = 16;
    parameters.block_align = 2;
    parameters.bit_rate = kSampleRate * 16;
    Check(avformat_write_header(output.get(), nullptr), "writing the header");

    const auto totalSamples = static_cast<std::int64_t>(std::llround(seconds * kSampleRate));
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    // A length of 0.25 s is 11025 samples, sent as packets of 4410, 4410 and 2205. With no samples
    // the loop is skipped and only header and trailer are written.
    for (std::int64_t first = 0; first < totalSamples; first += kSamplesPerPacket) {
        const int count = static_cast<int>(std::min<std::int64_t>(kSamplesPerPacket, totalSamples - first));
        Check(av_new_packet(packet.get(), count * 2), "packet");
        for (int i = 0; i < count; ++i) {
            const double phase = 2.0 * M_PI * 440.0 * static_cast<double>(first + i) / kSampleRate;
            const auto sample = static_cast<std::int16_t>(std::lround(8000.0 * std::sin(phase)));
            // Low byte first, as PCM_S16LE demands, whatever the byte order of the machine.
            packet->data[2 * i] = static_cast<std::uint8_t>(sample & 0xff);
            packet->data[2 * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xff);
        }
        packet->pts = packet->dts = first;
        packet->duration = count;
        packet->stream_index = stream->index;
        Check(av_interleaved_write_frame(output.get(), packet.get()), "writing a packet");
    }
    Check(av_write_trailer(output.get()), "writing the trailer");
}

void WriteTruncatedMp4(const std::filesystem::path& file)
{
    ClipRecipe spec;
    spec.FrameCount = 50;
    WriteClip(file, spec);
    // The mp4 muxer writes its index ("moov") after the media data; keep only the first half.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

void WriteDamagedH264(const std::filesystem::path& file, int frameCount)
{
    ClipRecipe spec;
    spec.FrameCount = frameCount;
    spec.GopSize = 25;
    spec.Codec = ClipCodec::H264;
    WriteClip(file, spec);
    std::string bytes;
    {
        // The inner block closes the reader before the same file is opened again for writing.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t data = bytes.find("mdat");
    if (data == std::string::npos) {
        throw std::runtime_error("test clip: no picture data in " + file.string());
    }
    // The index after the picture data stays whole, so that the file still loads.
    const std::size_t index = bytes.find("moov", data);
    const std::size_t end = index == std::string::npos ? bytes.size() : index;
    // The first bytes of the media data are spared, and the limit leaves more than 84 bytes after
    // the last overwritten run. Each replacement is as long as what it covers, so the positions
    // stored in the index stay valid.
    for (std::size_t at = data + 60; at + 100 < end; at += 400) {
        bytes.replace(at, 16, "\x5A\xA5\x3C\xC3\x0F\xF0\x99\x66\x5A\xA5\x3C\xC3\x0F\xF0\x99\x66");
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("test clip: cannot write " + file.string());
    }
}

void WriteRandomBytes(const std::filesystem::path& file, std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    // Draws int and narrows afterwards, because the standard does not allow char types for this
    // distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<char> bytes(size);
    for (char& value : bytes) {
        value = static_cast<char>(byte(generator));
    }
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("test clip: cannot write " + file.string());
    }
}

std::int64_t FrameTimeUs(const ClipRecipe& spec, std::int64_t frameIndex)
{
    // Uses the constant rate alone; FrameTicks and StartOffsetUs play no part. At 30000/1001,
    // frame 1 lies at 33366.67 us and comes out as 33367.
    return av_rescale_q(frameIndex, AVRational{spec.RateDen, spec.RateNum}, AVRational{1, 1'000'000});
}

int FrameIndexOf(const imaging::Picture& picture)
{
    if (picture.Width() < kGridCells || picture.Height() < kGridCells) {
        return -1;
    }
    int index = 0;
    for (int bit = 0; bit < kGridCells * kGridCells; ++bit) {
        const int cellX = bit % kGridCells;
        const int cellY = bit / kGridCells;
        // The middle half of the cell: away from the edges that lossy coding and scaling blur.
        const int left = (cellX * 4 + 1) * picture.Width() / (kGridCells * 4);
        // At least one column is sampled even in the smallest picture: with a width of 4, cell 0
        // has left 0 and a computed right of 12 / 16 = 0, raised to 1. At 160 wide it covers
        // columns 10 to 29.
        const int right = std::max(left + 1, (cellX * 4 + 3) * picture.Width() / (kGridCells * 4));
        const int top = (cellY * 4 + 1) * picture.Height() / (kGridCells * 4);
        const int bottom = std::max(top + 1, (cellY * 4 + 3) * picture.Height() / (kGridCells * 4));
        long sum = 0;
        long count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const std::uint8_t* pixel = picture.Pixel(x, y);
                // Summing the three colour bytes makes their order irrelevant, so both pixel
                // layouts read alike.
                sum += pixel[0] + pixel[1] + pixel[2];
                count += 3;
            }
        }
        const long mean = sum / count;
        // A mean of 160 or more is a 1 and 96 or less a 0. A single cell in between rejects the
        // whole picture, since one wrong bit would name another frame.
        if (mean >= 160) {
            index |= 1 << bit;
        } else if (mean > 96) {
            return -1;
        }
    }
    return index;
}

ScratchFolder::ScratchFolder()
{
    std::string name = "velmora-";
    // Outside a running test there is no test info and the name is just the prefix. Parameterised
    // tests have slashes in their names, which would otherwise point into folders that do not
    // exist.
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        name += std::string(test->name()).substr(0, 40);
        for (char& c : name) {
            if (c == '/' || c == ' ') {
                c = '_';
            }
        }
        name += '-';
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "XXXXXX")).string();
    // mkdtemp replaces the six X characters in place and creates the folder, so parallel runs of
    // the same test get different ones. The path is taken from the buffer only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a scratch folder");
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // The overload with an error code keeps the destructor from throwing; a folder that cannot be
    // removed simply stays.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int FrameIndexInFile(const std::filesystem::path& file)
{
    media::FfmpegDecoder decoder(1);
    imaging::Picture picture;
    // The order matters, and the first failing step ends the chain. Only the first picture of the
    // file is looked at.
    if (!decoder.LoadFile(file.string()) || !decoder.Decode() ||
        !decoder.CopyToBitmap(picture, imaging::PixelLayout::Bgr24)) {
        return -1;
    }
    return FrameIndexOf(picture);
}

double MeanAbsoluteDifference(const imaging::Picture& left, const imaging::Picture& right)
{
    double sum = 0.0;
    // Left's size sets the bounds for both pictures. The bytes widen to int before subtracting, so
    // negative differences survive: (10, 20, 30) against (13, 20, 24) gives (3 + 0 + 6) / 3 = 3.
    for (int y = 0; y < left.Height(); ++y) {
        for (int x = 0; x < left.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(left.Pixel(x, y)[c] - right.Pixel(x, y)[c]);
            }
        }
    }
    return sum / (3.0 * left.Width() * left.Height());
}

std::string FileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// GoogleTest accepts only letters, digits and underscores in parameter names. Other characters
// pass through unchanged, and names differing only in dot or hyphen become equal, so the clips in
// one suite need names that stay distinct.
std::string TestNameOfFile(std::string fileName)
{
    for (char& c : fileName) {
        if (c == '.' || c == '-') {
            c = '_';
        }
    }
    return fileName;
}

} // namespace velmora::testsupport
