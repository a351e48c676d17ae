// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/GifTranscode.h"
#include "media/AvErrorText.h"
#include "media/FilterLibrary.h"

#include "imaging/AnimatedGif.h"
#include "imaging/FileOutput.h"
#include "imaging/MemoryHeadroom.h"
#include "imaging/Rounding.h"
#include "media/PictureOrientation.h"
#include "media/JoinedTimeline.h"
#include "media/KeyFrameSeek.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace velmora::media {

namespace {

struct FilterGraphFreer {
    void operator()(AVFilterGraph* graph) const { FilterLibrary::Get().GraphFree(&graph); }
};
struct FilterInOutFreer {
    void operator()(AVFilterInOut* ends) const { FilterLibrary::Get().InOutFree(&ends); }
};
// The muxer's context; its file belongs to an AtomicOutput.
struct OutputContextFreer {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};

// Where the muxer's bytes go: an AtomicFile, so no half-written GIF ever stands under the final
// name, and a GIF left unfinished by a killed program has the temporary name a later run removes.
class AtomicOutput {
public:
    explicit AtomicOutput(const std::string& path) : file_(path)
    {
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        if (buffer == nullptr) {
            throw std::bad_alloc();
        }
        context_ = avio_alloc_context(buffer, kBufferBytes, 1, this, nullptr, &AtomicOutput::WritePacket, nullptr);
        if (context_ == nullptr) {
            av_free(buffer);
            throw std::bad_alloc();
        }
    }

    ~AtomicOutput()
    {
        av_freep(&context_->buffer);
        avio_context_free(&context_);
    }

    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    AVIOContext* Context() const { return context_; }

    // The first write failure's own text ("cannot write ...: No space left on device"), when a
    // write failed.
    const std::string& Failure() const { return failure_; }

    void Commit()
    {
        avio_flush(context_);
        if (!failure_.empty()) {
            throw std::runtime_error(failure_);
        }
        if (context_->error < 0) {
            throw std::runtime_error("writing the GIF: " + AvErrorText(context_->error));
        }
        file_.Commit();
    }

private:
    static constexpr int kBufferBytes = 64 * 1024;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
    using PacketBytes = const std::uint8_t*;
#else
    using PacketBytes = std::uint8_t*;
#endif
    static int WritePacket(void* opaque, PacketBytes bytes, int count)
    {
        auto& self = *static_cast<AtomicOutput*>(opaque);
        if (!self.failure_.empty()) {
            return AVERROR(EIO);
        }
        try {
            self.file_.Write(bytes, static_cast<std::size_t>(count));
        } catch (const std::exception& failure) {
            self.failure_ = failure.what();
            return AVERROR(EIO);
        }
        return count;
    }

    imaging::AtomicFile file_;
    AVIOContext* context_ = nullptr;
    std::string failure_;
};

void Check(int code, const std::string& what)
{
    if (code == AVERROR(ENOMEM)) {
        throw imaging::NotEnoughMemory(what);
    }
    if (code < 0) {
        throw std::runtime_error(what + ": " + AvErrorText(code));
    }
}

std::unique_ptr<AVFrame, FrameFreer> NewFrame()
{
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    if (!frame) {
        throw std::bad_alloc();
    }
    return frame;
}

// Turns decoded frames into the hook's 32-bit pictures, upright, and the pictures back into
// frames. swscale may store a little past a row's end, so it works on padded frame buffers only
// and the rows are copied into and out of the tightly packed picture.
class UprightFrames {
public:
    explicit UprightFrames(PictureOrientation orientation) : orientation_(orientation) {}

    const PictureOrientation& Orientation() const { return orientation_; }

    // The frame's picture, turned upright, as a 32-bit picture of the upright size.
    void ToPicture(const AVFrame& frame, imaging::Picture& picture)
    {
        PrepareStaging(frame.width, frame.height);
        toPicture_.reset(sws_getCachedContext(toPicture_.release(), frame.width, frame.height,
                                              static_cast<AVPixelFormat>(frame.format), frame.width, frame.height,
                                              AV_PIX_FMT_BGR0, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!toPicture_) {
            throw std::runtime_error("the frame cannot be converted for the video hook");
        }
        sws_scale(toPicture_.get(), frame.data, frame.linesize, 0, frame.height, staging_->data, staging_->linesize);
        const int width = orientation_.UprightWidth(frame.width, frame.height);
        const int height = orientation_.UprightHeight(frame.width, frame.height);
        if (picture.Width() != width || picture.Height() != height ||
            picture.Layout() != imaging::PixelLayout::Bgrx32) {
            picture = imaging::Picture(width, height, imaging::PixelLayout::Bgrx32);
        }
        CopyUpright(staging_->data[0], static_cast<std::size_t>(staging_->linesize[0]), frame.width, frame.height,
                    orientation_, picture);
    }

    // Whether swscale can write a picture back into frames of this pixel format (it cannot into
    // a palette).
    static bool CanWriteBack(int format) { return sws_isSupportedOutput(static_cast<AVPixelFormat>(format)) > 0; }

    // The picture back into the frame it came from, in the frame's own format; for frames stored
    // upright, whose picture has the frame's size.
    void IntoFrame(const imaging::Picture& picture, AVFrame& frame)
    {
        for (int y = 0; y < frame.height; ++y) {
            std::memcpy(staging_->data[0] + static_cast<std::ptrdiff_t>(y) * staging_->linesize[0], picture.Row(y),
                        picture.Stride());
        }
        fromPicture_.reset(sws_getCachedContext(fromPicture_.release(), frame.width, frame.height, AV_PIX_FMT_BGR0,
                                                frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                                SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!fromPicture_) {
            throw std::runtime_error("the hook's picture cannot be converted back into the frame");
        }
        Check(av_frame_make_writable(&frame), "frame for the video hook");
        sws_scale(fromPicture_.get(), staging_->data, staging_->linesize, 0, frame.height, frame.data,
                  frame.linesize);
    }

    // A 32-bit frame of its own holding the picture, with the times and properties of `decoded`;
    // valid until the next call. The filters keep their own reference to its buffer.
    AVFrame& FrameOf(const imaging::Picture& picture, const AVFrame& decoded)
    {
        pictureFrame_ = NewFrame();
        pictureFrame_->width = picture.Width();
        pictureFrame_->height = picture.Height();
        pictureFrame_->format = AV_PIX_FMT_BGR0;
        Check(av_frame_get_buffer(pictureFrame_.get(), 0), "frame of the upright picture");
        Check(av_frame_copy_props(pictureFrame_.get(), &decoded), "frame of the upright picture");
        for (int y = 0; y < picture.Height(); ++y) {
            std::memcpy(pictureFrame_->data[0] + static_cast<std::ptrdiff_t>(y) * pictureFrame_->linesize[0],
                        picture.Row(y), picture.Stride());
        }
        if (orientation_.SwapsAxes && pictureFrame_->sample_aspect_ratio.num > 0) {
            // A pixel's width and height trade places with the picture's.
            std::swap(pictureFrame_->sample_aspect_ratio.num, pictureFrame_->sample_aspect_ratio.den);
        }
        // The picture is RGB now: the decoded frame's YUV description no longer applies.
        pictureFrame_->colorspace = AVCOL_SPC_RGB;
        pictureFrame_->color_range = AVCOL_RANGE_JPEG;
        return *pictureFrame_;
    }

private:
    void PrepareStaging(int width, int height)
    {
        if (staging_ && staging_->width == width && staging_->height == height) {
            return;
        }
        staging_ = NewFrame();
        staging_->width = width;
        staging_->height = height;
        staging_->format = AV_PIX_FMT_BGR0;
        Check(av_frame_get_buffer(staging_.get(), 64), "buffer for the video hook");
    }

    PictureOrientation orientation_;
    std::unique_ptr<SwsContext, ScalerFreer> toPicture_;
    std::unique_ptr<SwsContext, ScalerFreer> fromPicture_;
    std::unique_ptr<AVFrame, FrameFreer> staging_;
    std::unique_ptr<AVFrame, FrameFreer> pictureFrame_;
};

// One task's run: decoder, the frames upright and through the hook, the frames at the rate asked
// for, filter graph (size, the GIF encoder's pixel format), GIF encoder and muxer.
class GifTranscoder {
public:
    GifTranscoder(EncoderTask& task, int taskIndex, const TranscodeCalls& calls)
        : task_(task), taskIndex_(taskIndex), calls_(calls),
          stream_(task.Input->streams[task.VideoStream]), timeBase_(stream_->time_base),
          upright_(StreamDisplayOrientation(*stream_))
    {
        if (const auto& rate = task_.Request.FrameRate) {
            rate_ = AVRational{rate->num, rate->den};
        }
        toneMapped_.SetToneMapping(task_.Request.ToneMap);
    }

    ~GifTranscoder()
    {
        if (!completed_) {
            if (headerWritten_ && !trailerWritten_) {
                // The GIF muxer lets go of the packet it holds back only when it ends its file.
                av_write_trailer(output_.get());
            }
            output_.reset();
            file_.reset(); // the unfinished file goes
        }
    }

    GifTranscoder(const GifTranscoder&) = delete;
    GifTranscoder& operator=(const GifTranscoder&) = delete;

    TranscodeEnd Run()
    {
        OpenDecoder();
        auto packet = std::unique_ptr<AVPacket, PacketFreer>(av_packet_alloc());
        if (!packet) {
            throw std::bad_alloc();
        }
        // The seek may read the key frame it lands on: that packet is the first to decode.
        bool windowDone = SeekToStart(*packet) && !DecodePacket(*packet);
        av_packet_unref(packet.get());
        while (!windowDone) {
            if (calls_.StopRequested.load()) {
                return TranscodeEnd::Stopped;
            }
            const int read = av_read_frame(task_.Input.get(), packet.get());
            if (read < 0) {
                break; // the end of the input, or a read error that ends it as the ffmpeg program does
            }
            if (packet->stream_index == task_.VideoStream) {
                windowDone = !DecodePacket(*packet);
            }
            av_packet_unref(packet.get());
        }
        if (!windowDone) {
            avcodec_send_packet(decoder_.get(), nullptr);
            ReceiveFrames();
        }
        if (calls_.StopRequested.load()) {
            return TranscodeEnd::Stopped;
        }
        if (!graph_) {
            throw std::runtime_error("the video has no picture in the time asked for");
        }
        Finish();
        return TranscodeEnd::Finished;
    }

private:
    void OpenDecoder()
    {
        const AVCodec* codec = avcodec_find_decoder(stream_->codecpar->codec_id);
        if (codec == nullptr) {
            throw std::runtime_error("no decoder for the video's codec");
        }
        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_) {
            throw std::bad_alloc();
        }
        Check(avcodec_parameters_to_context(decoder_.get(), stream_->codecpar), "video codec parameters");
        decoder_->pkt_timebase = timeBase_;
        decoder_->thread_count = 0;
        const int opened = avcodec_open2(decoder_.get(), codec, nullptr);
        // The decoder's threads are made here; a thread that cannot be made is memory that
        // cannot be had for its stack.
        Check(opened == AVERROR(EAGAIN) ? AVERROR(ENOMEM) : opened, "opening the video decoder");

        streamStart_ = stream_->start_time != AV_NOPTS_VALUE ? stream_->start_time : 0;
        if ((task_.Input->iformat->flags & AVFMT_TS_DISCONT) != 0) {
            // Pieces joined one after the other play end to end, as the decoder plays them.
            timeline_ = JoinedTimeline::Probe(*task_.Input, task_.VideoStream);
            RewindInput(*task_.Input);
        }
        startUs_ = task_.Request.StartUs;
        origin_ = streamStart_ + av_rescale_q(startUs_, AV_TIME_BASE_Q, timeBase_);
        const AVRational rate = stream_->avg_frame_rate.num > 0 && stream_->avg_frame_rate.den > 0
                                    ? stream_->avg_frame_rate
                                    : stream_->r_frame_rate;
        framePeriod_ = rate.num > 0 && rate.den > 0 ? std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), timeBase_))
                                                    : 1;
        spanUs_ = task_.Request.DurationUs;
        if (spanUs_) {
            totalUs_ = *spanUs_;
        } else if (task_.Input->duration != AV_NOPTS_VALUE) {
            totalUs_ = std::max<std::int64_t>(0, task_.Input->duration - startUs_);
        }
        if (rate_ && spanUs_) {
            slotCount_ = SlotsIn(*spanUs_);
        }
    }

    // The frames an output at the rate asked for has over `us` microseconds: the time times the
    // rate, rounded to the nearest with a half to the even neighbour, as the run counts its
    // pictures.
    std::int64_t SlotsIn(std::int64_t us) const
    {
        return RoundHalfEven(static_cast<double>(us) / 1e6 * av_q2d(*rate_));
    }

    // The time of output frame `slot` from the span's start, in microseconds.
    std::int64_t SlotTimeUs(std::int64_t slot) const { return av_rescale_q(slot, av_inv_q(*rate_), AV_TIME_BASE_Q); }

    // Decodes one packet of the video stream; false once a frame lies past the span's end.
    bool DecodePacket(AVPacket& packet)
    {
        const int sent = avcodec_send_packet(decoder_.get(), &packet);
        if (sent < 0 && sent != AVERROR_INVALIDDATA) {
            av_packet_unref(&packet);
            Check(sent, "decoding the video");
        }
        return ReceiveFrames();
    }

    // To a key frame at or before the start, checked where it lands as every seek of the decoder
    // is; the frames before the start are decoded and dropped. True when the key frame it landed
    // on was read into `keyFrame`.
    bool SeekToStart(AVPacket& keyFrame)
    {
        if (startUs_ <= 0) {
            return false;
        }
        const std::int64_t target = origin_;
        KeyFrameLanding landing;
        if (timeline_.Joined()) {
            std::size_t piece = 0;
            landing = timeline_.SeekToKeyFrameAtOrBefore(*task_.Input, task_.VideoStream, target, keyFrame, piece);
            placer_.StartIn(piece);
        } else {
            landing = SeekToKeyFrameAtOrBefore(*task_.Input, task_.VideoStream, target, keyFrame);
        }
        if (landing.Result < 0) {
            calls_.Log("could not seek to the start; reading from the beginning");
        }
        avcodec_flush_buffers(decoder_.get());
        return landing.Result >= 0 && landing.KeyFrameRead;
    }

    // Takes every frame the decoder has ready; false once a frame lies past the span's end.
    bool ReceiveFrames()
    {
        auto frame = NewFrame();
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
                return true;
            }
            if (received == AVERROR_INVALIDDATA) {
                continue;
            }
            Check(received, "decoding the video");
            const bool inside = TakeFrame(*frame);
            av_frame_unref(frame.get());
            if (!inside) {
                return false;
            }
        }
    }

    bool TakeFrame(AVFrame& frame)
    {
        std::int64_t pts = frame.best_effort_timestamp;
        if (pts != AV_NOPTS_VALUE && timeline_.Joined()) {
            pts = placer_.Place(pts).value_or(AV_NOPTS_VALUE);
        }
        if (pts == AV_NOPTS_VALUE) {
            pts = havePts_ ? lastPts_ + framePeriod_ : origin_;
        }
        havePts_ = true;
        lastPts_ = pts;
        // The span holds the frames from the first at or after its start on, as the picture loop
        // takes them: a frame a little before the start is not the first of the span.
        const std::int64_t relativeUs = av_rescale_q(pts - streamStart_, timeBase_, AV_TIME_BASE_Q) - startUs_;
        if (relativeUs < 0) {
            return true; // before the start: decoded only to reach it
        }
        if (spanUs_ && relativeUs >= *spanUs_) {
            return false;
        }
        const std::int64_t relative = std::max<std::int64_t>(0, pts - origin_);
        AVFrame& prepared = PrepareFrame(frame, relativeUs);
        if (!graph_) {
            BuildGraph(prepared);
        }
        if (rate_) {
            TakeForSlots(prepared, relativeUs);
        } else {
            Push(prepared, relative);
        }
        endPts_ = relative + framePeriod_;
        ++decodedFrames_;

        ReportProgress(output_ && output_->pb != nullptr ? avio_tell(output_->pb) : 0, relativeUs);
        return true;
    }

    // The decoded frame as the filters take it: upright and through the hook. A frame stored
    // upright keeps its own pixel format, the hook's picture converted back into it; one that is
    // turned, or in a format nothing can be written back into (a palette) while there is a hook,
    // goes on as a 32-bit frame of the upright picture. Which of the two is chosen at the first
    // frame, so that the filters see one format throughout.
    AVFrame& PrepareFrame(AVFrame& frame, std::int64_t relativeUs)
    {
        const bool hooked = static_cast<bool>(calls_.VideoInputHook);
        if (!route_) {
            // Light to be mapped makes 32-bit pictures of the decoder's own tone mapping, so that
            // the GIF shows the colours of the run's and the capture's pictures.
            route_ = !upright_.Orientation().IsStored() || toneMapped_.MapsTone(frame) ||
                             (hooked && !UprightFrames::CanWriteBack(frame.format))
                         ? Route::AsUprightPicture
                         : Route::AsDecoded;
        }
        if (*route_ == Route::AsDecoded) {
            if (hooked) {
                upright_.ToPicture(frame, hookPicture_);
                if (CallHook(relativeUs)) {
                    upright_.IntoFrame(hookPicture_, frame);
                }
            }
            return frame;
        }
        UprightPicture(frame);
        if (hooked && !CallHook(relativeUs)) {
            UprightPicture(frame); // the frame goes on unchanged
        }
        return upright_.FrameOf(hookPicture_, frame);
    }

    // The frame as the upright 32-bit hookPicture_, tone mapped where its light asks for it.
    void UprightPicture(const AVFrame& frame)
    {
        if (!toneMapped_.MapsTone(frame)) {
            upright_.ToPicture(frame, hookPicture_);
            return;
        }
        if (!toneMapped_.Convert(frame, upright_.Orientation(), hookPicture_)) {
            throw std::runtime_error("the frame's light cannot be mapped for the GIF");
        }
    }

    // Calls the hook on hookPicture_; true when the frame is to take the picture back.
    bool CallHook(std::int64_t relativeUs)
    {
        const int width = hookPicture_.Width();
        const int height = hookPicture_.Height();
        VideoHookInfo info{taskIndex_, hookPicture_, decodedFrames_, relativeUs};
        try {
            calls_.VideoInputHook(info);
        } catch (const std::exception& error) {
            calls_.Log(std::string("Error occurs VideoHook event: ") + error.what());
            info.Update = false;
        } catch (...) {
            calls_.Log("Error occurs VideoHook event: unknown error");
            info.Update = false;
        }
        if (!info.Update) {
            return false;
        }
        if (hookPicture_.Width() != width || hookPicture_.Height() != height ||
            hookPicture_.Layout() != imaging::PixelLayout::Bgrx32) {
            calls_.Log("Error occurs VideoHook event: the picture's size or depth was changed");
            return false;
        }
        return true;
    }

    // Output frame n, at n / rate from the span's start, shows the first frame at or after that
    // time, as the picture loop takes its pictures; a frame fills every slot it is the first for.
    void TakeForSlots(AVFrame& frame, std::int64_t relativeUs)
    {
        while ((!slotCount_ || nextSlot_ < *slotCount_) && SlotTimeUs(nextSlot_) <= relativeUs) {
            Push(frame, nextSlot_++);
        }
        // Slots after the last frame show it.
        av_frame_unref(lastTaken_.get());
        Check(av_frame_ref(lastTaken_.get(), &frame), "keeping the last frame");
    }

    void Push(AVFrame& frame, std::int64_t pts)
    {
        frame.pts = pts;
        Check(FilterLibrary::Get().SourceAddFrame(source_, &frame, AV_BUFFERSRC_FLAG_KEEP_REF), "filtering the video");
        DrainFilters();
    }

    // The chain the ffmpeg program builds for this output after the frame rate: the exact size
    // asked for (proportions not kept), then the pixel formats the GIF encoder accepts, of which
    // the graph's negotiation picks the one closest to the frames'.
    void BuildGraph(const AVFrame& first)
    {
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (encoder == nullptr || encoder->pix_fmts == nullptr) {
            throw std::runtime_error("no GIF encoder in the FFmpeg libraries");
        }
        const FilterLibrary& filters = FilterLibrary::Get();
        graph_.reset(filters.GraphAlloc());
        if (!graph_) {
            throw std::bad_alloc();
        }
        graph_->nb_threads = 1;
        graph_->scale_sws_opts = av_strdup("flags=bicubic");

        // At a rate, the frames' times count output frames.
        const AVRational sourceTimeBase = rate_ ? av_inv_q(*rate_) : timeBase_;
        const AVRational aspect = first.sample_aspect_ratio.num > 0 ? first.sample_aspect_ratio : AVRational{0, 1};
        std::string sourceArgs =
            "video_size=" + std::to_string(first.width) + "x" + std::to_string(first.height) +
            ":pix_fmt=" + std::to_string(first.format) + ":time_base=" + std::to_string(sourceTimeBase.num) + "/" +
            std::to_string(sourceTimeBase.den) + ":pixel_aspect=" + std::to_string(aspect.num) + "/" +
            std::to_string(std::max(1, aspect.den));
        if (rate_) {
            sourceArgs += ":frame_rate=" + std::to_string(rate_->num) + "/" + std::to_string(rate_->den);
        }
        Check(filters.GraphCreateFilter(&source_, filters.GetByName("buffer"), "in", sourceArgs.c_str(), nullptr,
                                        graph_.get()),
              "video filter input");
        Check(filters.GraphCreateFilter(&sink_, filters.GetByName("buffersink"), "out", nullptr, nullptr,
                                        graph_.get()),
              "video filter output");

        std::string chain;
        if (const auto& size = task_.Request.Size) {
            chain += "scale=" + std::to_string(size->Width) + ":" + std::to_string(size->Height) + ",";
        }
        chain += "format=pix_fmts=";
        for (const AVPixelFormat* format = encoder->pix_fmts; *format != AV_PIX_FMT_NONE; ++format) {
            chain += std::string(format == encoder->pix_fmts ? "" : "|") + av_get_pix_fmt_name(*format);
        }

        std::unique_ptr<AVFilterInOut, FilterInOutFreer> sourceEnd(filters.InOutAlloc());
        std::unique_ptr<AVFilterInOut, FilterInOutFreer> sinkEnd(filters.InOutAlloc());
        if (!sourceEnd || !sinkEnd) {
            throw std::bad_alloc();
        }
        sourceEnd->name = av_strdup("in");
        sourceEnd->filter_ctx = source_;
        sinkEnd->name = av_strdup("out");
        sinkEnd->filter_ctx = sink_;
        AVFilterInOut* inputs = sinkEnd.release();
        AVFilterInOut* outputs = sourceEnd.release();
        const int parsed = filters.GraphParse(graph_.get(), chain.c_str(), &inputs, &outputs, nullptr);
        filters.InOutFree(&inputs);
        filters.InOutFree(&outputs);
        Check(parsed, "video filters \"" + chain + "\"");
        Check(filters.GraphConfig(graph_.get(), nullptr), "video filters");
        OpenOutput(*encoder);
    }

    void OpenOutput(const AVCodec& codec)
    {
        encoder_.reset(avcodec_alloc_context3(&codec));
        if (!encoder_) {
            throw std::bad_alloc();
        }
        const FilterLibrary& filters = FilterLibrary::Get();
        encoder_->width = filters.SinkWidth(sink_);
        encoder_->height = filters.SinkHeight(sink_);
        encoder_->pix_fmt = static_cast<AVPixelFormat>(filters.SinkFormat(sink_));
        encoder_->time_base = filters.SinkTimeBase(sink_);
        encoder_->framerate = filters.SinkFrameRate(sink_);
        encoder_->sample_aspect_ratio = filters.SinkAspect(sink_);
        Check(avcodec_open2(encoder_.get(), &codec, nullptr), "opening the GIF encoder");

        AVFormatContext* context = nullptr;
        // The muxer follows the final name's extension; the bytes go to the partial name.
        Check(avformat_alloc_output_context2(&context, nullptr, nullptr, task_.Output.FileName.c_str()),
              "output format of " + task_.Output.FileName);
        output_.reset(context);
        AVStream* stream = avformat_new_stream(output_.get(), nullptr);
        if (stream == nullptr) {
            throw std::bad_alloc();
        }
        Check(avcodec_parameters_from_context(stream->codecpar, encoder_.get()), "GIF stream parameters");
        stream->time_base = encoder_->time_base;
        file_ = std::make_unique<AtomicOutput>(task_.Output.FileName);
        output_->pb = file_->Context();
        output_->flags |= AVFMT_FLAG_CUSTOM_IO;
        CheckWrite(avformat_write_header(output_.get(), nullptr), "writing the GIF header");
        headerWritten_ = true;
    }

    void DrainFilters()
    {
        auto filtered = NewFrame();
        for (;;) {
            const int got = FilterLibrary::Get().SinkGetFrame(sink_, filtered.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return;
            }
            Check(got, "filtering the video");
            filtered->pict_type = AV_PICTURE_TYPE_NONE;
            Check(avcodec_send_frame(encoder_.get(), filtered.get()), "encoding the GIF");
            av_frame_unref(filtered.get());
            DrainEncoder();
        }
    }

    void DrainEncoder()
    {
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        if (!packet) {
            throw std::bad_alloc();
        }
        for (;;) {
            const int got = avcodec_receive_packet(encoder_.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) {
                return;
            }
            Check(got, "encoding the GIF");
            av_packet_rescale_ts(packet.get(), encoder_->time_base, output_->streams[0]->time_base);
            KeepShortestDelay(*packet);
            packet->stream_index = 0;
            CheckWrite(av_interleaved_write_frame(output_.get(), packet.get()), "writing the GIF");
            ++encodedFrames_;
        }
    }

    // The muxer gives each frame the time to the next one as its delay. Viewers play a delay
    // shorter than the shortest GIF delay as a tenth of a second, so above 50 pictures a second
    // the frames are spaced that far apart rather than written shorter.
    void KeepShortestDelay(AVPacket& packet)
    {
        const AVRational muxerBase = output_->streams[0]->time_base;
        const std::int64_t shortest = std::max<std::int64_t>(
            1, av_rescale_q(imaging::kShortestGifDelayHundredths, AVRational{1, 100}, muxerBase));
        if (packet.pts != AV_NOPTS_VALUE) {
            if (haveMuxedPts_ && packet.pts < lastMuxedPts_ + shortest) {
                packet.pts = lastMuxedPts_ + shortest;
            }
            packet.dts = packet.pts; // GIF frames are never reordered
            lastMuxedPts_ = packet.pts;
            haveMuxedPts_ = true;
        }
        // The last frame's delay is its own duration.
        packet.duration = std::max(packet.duration, shortest);
    }

    void Finish()
    {
        std::int64_t end = endPts_;
        if (rate_) {
            // Every slot of the span, or of the frames' time when no span was asked for; those
            // after the last frame show it.
            const std::int64_t slots =
                slotCount_ ? *slotCount_
                           : std::max(nextSlot_, SlotsIn(av_rescale_q(endPts_, timeBase_, AV_TIME_BASE_Q)));
            if (slots == 0) {
                throw std::runtime_error("the time asked for is too short for one frame at this rate");
            }
            while (nextSlot_ < slots) {
                Push(*lastTaken_, nextSlot_++);
            }
            end = slots;
        } else if (spanUs_) {
            // The span ends with the last frame's period, or at the duration asked for when sooner.
            end = std::min(end, av_rescale_q(*spanUs_, AV_TIME_BASE_Q, timeBase_));
        }
        Check(FilterLibrary::Get().SourceClose(source_, end, AV_BUFFERSRC_FLAG_PUSH), "ending the video filters");
        DrainFilters();
        Check(avcodec_send_frame(encoder_.get(), nullptr), "ending the GIF encoder");
        DrainEncoder();
        if (encodedFrames_ == 0) {
            throw std::runtime_error("no frame was encoded");
        }
        trailerWritten_ = true;
        CheckWrite(av_write_trailer(output_.get()), "writing the end of the GIF");
        const std::int64_t bytes = avio_tell(output_->pb);
        file_->Commit();
        completed_ = true;

        // The whole span is done, with every frame the GIF holds.
        ReportProgress(bytes, totalUs_);
    }

    void ReportProgress(std::int64_t bytesWritten, std::int64_t spanDoneUs)
    {
        EncoderProgressInfo progress;
        progress.TaskIndex = taskIndex_;
        progress.FrameNumber = encodedFrames_;
        progress.CurrentSize = bytesWritten;
        progress.CurrentDuration = spanDoneUs;
        progress.TotalDuration = totalUs_;
        calls_.Progress(progress);
    }

    // A failed write names the file and the system's reason rather than FFmpeg's echo of it.
    void CheckWrite(int code, const std::string& what) const
    {
        if (code < 0 && file_ && !file_->Failure().empty()) {
            throw std::runtime_error(file_->Failure());
        }
        Check(code, what);
    }

    enum class Route {
        AsDecoded,        // the decoded frame, in its own format
        AsUprightPicture, // a 32-bit frame of the upright picture
    };

    EncoderTask& task_;
    const int taskIndex_;
    const TranscodeCalls& calls_;
    AVStream* stream_;
    const AVRational timeBase_;
    std::optional<AVRational> rate_; // the output's frame rate, when one was asked for

    std::unique_ptr<AVCodecContext, CodecContextFreer> decoder_;
    std::unique_ptr<AVFilterGraph, FilterGraphFreer> graph_;
    FrameConverter toneMapped_{imaging::PixelLayout::Bgrx32};
    AVFilterContext* source_ = nullptr; // owned by graph_
    AVFilterContext* sink_ = nullptr;   // owned by graph_
    std::unique_ptr<AVCodecContext, CodecContextFreer> encoder_;
    std::unique_ptr<AtomicOutput> file_; // outlives the muxer that writes into it
    std::unique_ptr<AVFormatContext, OutputContextFreer> output_;
    UprightFrames upright_;
    std::optional<Route> route_; // chosen at the first frame
    imaging::Picture hookPicture_;
    std::unique_ptr<AVFrame, FrameFreer> lastTaken_ = NewFrame(); // the last frame given to the slots

    JoinedTimeline timeline_;
    JoinedPicturePlacer placer_{timeline_};
    std::int64_t streamStart_ = 0;
    std::int64_t startUs_ = 0;     // the span's start, from the stream's start
    std::int64_t origin_ = 0;      // the span's start, in the stream's time base
    std::int64_t framePeriod_ = 1; // in the stream's time base
    std::optional<std::int64_t> spanUs_;
    std::optional<std::int64_t> slotCount_; // output frames of the span, at a rate
    std::int64_t nextSlot_ = 0;             // the first output frame not yet given a frame
    std::int64_t totalUs_ = 0;
    std::int64_t lastPts_ = 0;
    bool havePts_ = false;
    std::int64_t endPts_ = 0; // the end of the last frame taken, from the span's start
    std::int64_t lastMuxedPts_ = 0; // of the frame written last, in the muxer's time base
    bool haveMuxedPts_ = false;
    int decodedFrames_ = 0;
    int encodedFrames_ = 0;
    bool headerWritten_ = false;
    bool trailerWritten_ = false;
    bool completed_ = false;
};

} // namespace

TranscodeEnd TranscodeToGif(EncoderTask& task, int taskIndex, const TranscodeCalls& calls)
{
    GifTranscoder transcoder(task, taskIndex, calls);
    return transcoder.Run();
}

} // namespace velmora::media
