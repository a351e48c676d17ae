// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/FfmpegDecoder.h"
#include "media/ColourTags.h"
#include "media/ColourInfo.h"
#include "media/AvErrorText.h"

#include "media/InputFile.h"
#include "media/KeyFrameSeek.h"
#include "media/LibraryCheck.h"

#include "imaging/EncoderThreads.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <utility>

namespace velmora::media {

void FormatContextCloser::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

void CodecContextFreer::operator()(AVCodecContext* context) const
{
    avcodec_free_context(&context);
}

void FrameFreer::operator()(AVFrame* frame) const
{
    av_frame_free(&frame);
}

void PacketFreer::operator()(AVPacket* packet) const
{
    av_packet_free(&packet);
}

namespace {

// A corrupt stream may make the codec refuse frame after frame; past this many refusals in a row
// the decode gives up instead of reading the rest of the file in one call.
constexpr int kMaxConsecutiveErrors = 256;

bool IsRealVideoStream(const AVStream* stream)
{
    // A cover picture in an audio file is stored as a one-picture video stream; it is not video.
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

// Codecs whose FFmpeg decoders skip the pictures no other picture refers to when asked, and read
// the request afresh for every packet, frame threads included. Others decode every picture.
bool CodecLeavesOutPerPacket(const AVCodec& decoder)
{
    switch (decoder.id) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_HEVC:
    case AV_CODEC_ID_MPEG4:
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_VP8:
    case AV_CODEC_ID_VP9:
        // FFmpeg's own decoder, not a wrapper of another library with its own picture queue.
        return std::strcmp(decoder.name, avcodec_get_name(decoder.id)) == 0;
    default:
        return false;
    }
}

// The threads the codec decodes with when the caller leaves the choice to it. FFmpeg's own choice
// is one frame thread for each processor and one more, which suits decoding every picture and
// decoding from seek to seek: after a seek, every thread's picture is decoded before the first one
// comes out, so each thread more costs a picture at every seek. Decoding on through long stretches
// with most pictures left out is another matter: frame threads take the packets in turn, and a
// packet whose picture is left out takes its turn too while it costs next to nothing, so that many
// threads hold only one or two pictures to decode at a time, too few to keep the processors at
// work on the chain of pictures that refer to each other. Four threads for each processor keep
// them busy there; the bound is FFmpeg's own highest choice, so that the pictures the threads hold
// take no more memory than on a machine of that many processors. One processor has nothing to
// share.
int AutomaticThreadCount(bool longStretchesLeftOut)
{
    const std::size_t processors = imaging::UsableProcessors();
    if (!longStretchesLeftOut || processors < 2) {
        return 0;
    }
    constexpr std::size_t kThreadsPerProcessor = 4;
    constexpr std::size_t kMostThreads = 16;
    return static_cast<int>(std::min(kMostThreads, kThreadsPerProcessor * processors));
}

// A seek that skips ahead must land this long before its target: longer than any reordering of
// pictures, so that no picture from the target on comes before the key frame it lands on.
constexpr std::int64_t kSkipAheadMarginUs = 500'000;
constexpr int kSkipAheadMarginFrames = 32;

} // namespace

FfmpegDecoder::FfmpegDecoder(int threadCount)
    : threadCount_(threadCount), frame_(av_frame_alloc()), incoming_(av_frame_alloc()), packet_(av_packet_alloc()),
      held_(av_packet_alloc())
{
    if (!frame_ || !incoming_ || !packet_ || !held_) {
        throw std::bad_alloc();
    }
}

FfmpegDecoder::~FfmpegDecoder() = default;

bool FfmpegDecoder::LibrariesLoaded() const
{
    return DecodingLibrariesStatus().Ok;
}

void FfmpegDecoder::SetError(const std::string& what, int code)
{
    if (code == AVERROR(ENOMEM)) {
        lastError_ = what + ": not enough memory";
        return;
    }
    lastError_ = code != 0 ? what + ": " + AvErrorText(code) : what;
}

void FfmpegDecoder::Close()
{
    codec_.reset();
    format_.reset();
    av_frame_unref(frame_.get());
    av_frame_unref(incoming_.get());
    av_packet_unref(packet_.get());
    ForgetReading();
    plan_.reset();
    videoStream_ = -1;
    orientation_ = {};
    pictureReady_ = false;
    inputDrained_ = false;
    codecFinished_ = false;
    pictureSinceSeek_ = false;
    codecMayLeaveOut_ = false;
    packetTimesTrusted_ = false;
    landingsChecked_ = true;
    timeline_ = {};
    placer_.StartIn(0);
    ptsUs_ = 0;
    path_.clear();
    keyFramesOnly_ = false;
    frameStamps_.reset();
}

void FfmpegDecoder::ForgetReading()
{
    av_packet_unref(held_.get());
    holding_ = false;
    onlyKeyFramesSent_ = true;
    mayBeLeftOut_.clear();
    readTimesUs_.clear();
    haveLastOutput_ = false;
    picturesLeftOut_ = 0;
    firstKeyPosition_ = -1;
    lastKeyPosition_ = -1;
    lastReadPosition_ = -1;
}

bool FfmpegDecoder::LoadFile(const std::string& path)
{
    Close();
    lastError_.clear();

    OpenedInput opened = OpenInputFile(path);
    if (!opened.Context) {
        SetError(opened.Error, 0);
        return false;
    }
    format_ = std::move(opened.Context);
    path_ = path;

    int result = avformat_find_stream_info(format_.get(), nullptr);
    if (result < 0) {
        SetError("cannot read the stream information of " + path, result);
        Close();
        return false;
    }
    if (format_->nb_streams == 0) {
        SetError("no streams in " + path, 0);
        Close();
        return false;
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (IsRealVideoStream(format_->streams[i])) {
            videoStream_ = static_cast<int>(i);
            break;
        }
    }
    if (videoStream_ >= 0 && !OpenVideoCodec()) {
        Close();
        return false;
    }
    if (videoStream_ >= 0 && (format_->iformat->flags & AVFMT_TS_DISCONT) != 0) {
        timeline_ = JoinedTimeline::Probe(*format_, videoStream_);
        if (timeline_.Joined()) {
            // Leaving pictures out goes by the packets' own times, which start over at every join.
            codecMayLeaveOut_ = false;
        }
        // The look for joins read here and there: reading starts again at the first byte.
        RewindInput(*format_);
    }
    return true;
}

bool FfmpegDecoder::OpenVideoCodec()
{
    const AVStream* stream = format_->streams[videoStream_];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) {
        SetError(std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id), 0);
        return false;
    }
    orientation_ = StreamDisplayOrientation(*stream);
    // AVI stores no presentation times: its packets carry their decoding order, and a picture's time
    // is only known once the codec has put the pictures in order, too late to leave one out.
    const bool containerKnowsPictureTimes = std::strcmp(format_->iformat->name, "avi") != 0;
    codecMayLeaveOut_ = containerKnowsPictureTimes && CodecLeavesOutPerPacket(*decoder);
    const int threads = WantedThreads();
    codec_ = OpenCodecContext(threads);
    codecThreads_ = threads;
    return codec_ != nullptr;
}

std::unique_ptr<AVCodecContext, CodecContextFreer> FfmpegDecoder::OpenCodecContext(int threads)
{
    const AVStream* stream = format_->streams[videoStream_];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) {
        SetError(std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id), 0);
        return nullptr;
    }
    std::unique_ptr<AVCodecContext, CodecContextFreer> context(avcodec_alloc_context3(decoder));
    if (!context) {
        SetError("not enough memory for the decoder", 0);
        return nullptr;
    }
    int result = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (result < 0) {
        SetError("cannot set up the decoder", result);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    result = avcodec_open2(context.get(), decoder, nullptr);
    if (result == AVERROR(ENOMEM) || result == AVERROR(EAGAIN)) {
        // The decoder's threads are made here; a thread that cannot be made is memory that
        // cannot be had for its stack.
        SetError(std::string("not enough memory for the ") + decoder->name + " decoder", 0);
        return nullptr;
    }
    if (result < 0) {
        SetError(std::string("cannot open the ") + decoder->name + " decoder", result);
        return nullptr;
    }
    return context;
}

int FfmpegDecoder::WantedThreads() const
{
    if (threadCount_ != 0) {
        return threadCount_;
    }
    return AutomaticThreadCount(longStretches_ && codecMayLeaveOut_);
}

void FfmpegDecoder::ExpectLongStretches(bool on) { longStretches_ = on; }

std::int64_t FfmpegDecoder::FileDurationUs() const
{
    if (!format_) {
        return -1;
    }
    if (timeline_.Joined()) {
        return av_rescale_q(timeline_.Length(), format_->streams[videoStream_]->time_base, AV_TIME_BASE_Q);
    }
    // Times count from the video's first picture, so its length is the video stream's own when the
    // container tells it: a file whose sound starts before its pictures, or whose pictures start
    // late, is no longer than its pictures.
    if (videoStream_ >= 0) {
        const AVStream* stream = format_->streams[videoStream_];
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
            return av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q);
        }
    }
    if (format_->duration == AV_NOPTS_VALUE || format_->duration < 0) {
        return -1;
    }
    std::int64_t durationUs = format_->duration; // AV_TIME_BASE is microseconds
    // A length taken from the container's header reaches from the time 0 of its clock (Matroska's
    // segment duration is the time its last picture ends), not from a first picture that comes later.
    if (videoStream_ >= 0 && format_->duration_estimation_method == AVFMT_DURATION_FROM_STREAM) {
        const AVStream* stream = format_->streams[videoStream_];
        if (stream->start_time != AV_NOPTS_VALUE && stream->start_time > 0) {
            const std::int64_t startUs = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
            if (startUs < durationUs) {
                durationUs -= startUs;
            }
        }
    }
    return durationUs;
}

VideoStreamInfo FfmpegDecoder::FirstVideoStreamInfo() const
{
    VideoStreamInfo info;
    if (!format_ || videoStream_ < 0) {
        return info;
    }
    const AVStream* stream = format_->streams[videoStream_];
    info.Width = orientation_.UprightWidth(stream->codecpar->width, stream->codecpar->height);
    info.Height = orientation_.UprightHeight(stream->codecpar->width, stream->codecpar->height);
    const AVRational rate = (stream->avg_frame_rate.num != 0 && stream->avg_frame_rate.den != 0)
                                ? stream->avg_frame_rate
                                : stream->r_frame_rate;
    info.FrameRate = {rate.num, rate.den};
    info.Colour = ColourOfStream(*stream);
    if (frame_->width > 0) {
        AddFrameLight(*frame_, info.Colour);
    }
    return info;
}

int FfmpegDecoder::VideoStreamCount() const
{
    if (!format_) {
        return 0;
    }
    int count = 0;
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (IsRealVideoStream(format_->streams[i])) {
            ++count;
        }
    }
    return count;
}

bool FfmpegDecoder::ReceiveNextFrame()
{
    int consecutiveErrors = 0;
    while (!codecFinished_) {
        int result = avcodec_receive_frame(codec_.get(), incoming_.get());
        if (result == 0) {
            return true;
        }
        if (result == AVERROR_EOF) {
            codecFinished_ = true;
            break;
        }
        if (result != AVERROR(EAGAIN)) {
            SetError("cannot decode a picture", result);
            if (++consecutiveErrors >= kMaxConsecutiveErrors) {
                return false;
            }
            if (inputDrained_) {
                continue;
            }
        }
        if (inputDrained_) {
            // The codec wants input after it was told the input ended: nothing more will come.
            codecFinished_ = true;
            break;
        }
        bool refused = false;
        FeedCodec(refused);
        if (refused && ++consecutiveErrors >= kMaxConsecutiveErrors) {
            return false;
        }
    }
    return false;
}

void FfmpegDecoder::FeedCodec(bool& error)
{
    for (;;) {
        const int result = av_read_frame(format_.get(), packet_.get());
        if (result < 0) {
            if (result != AVERROR_EOF) {
                SetError("cannot read the file", result);
            }
            if (holding_) {
                // The stream's last packet: whatever picture it carries is decoded.
                SendPacket(*held_, false, error);
                av_packet_unref(held_.get());
                holding_ = false;
                return;
            }
            // End of input: an empty packet makes the codec give out the pictures it still holds.
            avcodec_send_packet(codec_.get(), nullptr);
            inputDrained_ = true;
            return;
        }
        if (packet_->stream_index != videoStream_) {
            av_packet_unref(packet_.get());
            continue;
        }
        NoteRead(*packet_);
        if (keyFramesOnly_ && (packet_->flags & AV_PKT_FLAG_KEY) == 0) {
            // Read past: nothing refers to it from a key frame, and its picture is not wanted.
            av_packet_unref(packet_.get());
            continue;
        }
        const bool sent = holding_;
        if (holding_) {
            // A packet follows the held one, so the held one is not the stream's last.
            SendPacket(*held_, MayLeaveOut(*held_), error);
            av_packet_unref(held_.get());
        }
        av_packet_move_ref(held_.get(), packet_.get());
        holding_ = true;
        if (sent) {
            return;
        }
    }
}

void FfmpegDecoder::SendPacket(AVPacket& packet, bool mayLeaveOut, bool& error)
{
    // Frame threads copy this setting when the packet goes in, so it holds for this packet alone.
    codec_->skip_frame = keyFramesOnly_ ? AVDISCARD_NONKEY : (mayLeaveOut ? AVDISCARD_NONREF : AVDISCARD_DEFAULT);
    if ((packet.flags & AV_PKT_FLAG_KEY) == 0) {
        onlyKeyFramesSent_ = false;
    }
    const int result = avcodec_send_packet(codec_.get(), &packet);
    if (result < 0 && result != AVERROR(EAGAIN)) {
        SetError("cannot decode a packet", result);
        error = true;
        return;
    }
    if (mayLeaveOut) {
        mayBeLeftOut_.insert(packet.pts);
    }
}

bool FfmpegDecoder::MayLeaveOut(const AVPacket& packet) const
{
    if (keyFramesOnly_ || !codecMayLeaveOut_ || !packetTimesTrusted_ || leaveOutBeforeUs_ <= 0 || packet.pts == AV_NOPTS_VALUE) {
        return false;
    }
    // The same time the picture would get (see FramePtsUs); a picture without a positive time is
    // placed by counting and is never left out.
    const std::int64_t timeUs = StreamTimeUs(packet.pts);
    return timeUs > 0 && !MayBeWanted(timeUs);
}

bool FfmpegDecoder::MayBeWanted(std::int64_t timeUs) const
{
    if (timeUs < leaveOutBeforeUs_) {
        return false; // before the target under way, and the plan holds nothing before that
    }
    if (!plan_) {
        return true;
    }
    // The picture is the first at or after a time only when that time lies between the picture
    // before it and itself. The picture before it is not older than the latest one known to come
    // before it (pictures read later in the stream only come closer).
    const auto after = readTimesUs_.lower_bound(timeUs);
    if (after == readTimesUs_.begin()) {
        return true; // nothing known before it
    }
    const std::int64_t earlierUs = *std::prev(after);
    if (leaveOutBeforeUs_ > earlierUs) {
        return true; // the target under way lies between them
    }
    const std::optional<std::int64_t> planned = plan_->FirstAtOrAfter(earlierUs + 1);
    return planned && *planned <= timeUs;
}

void FfmpegDecoder::PlanTargets(std::optional<TargetPlan> plan) { plan_ = plan; }

void FfmpegDecoder::NoteRead(const AVPacket& packet)
{
    if (packet.pts != AV_NOPTS_VALUE) {
        readTimesUs_.insert(StreamTimeUs(packet.pts));
    }
    if (packet.pos < 0) {
        return;
    }
    lastReadPosition_ = std::max(lastReadPosition_, packet.pos);
    if ((packet.flags & AV_PKT_FLAG_KEY) != 0) {
        if (firstKeyPosition_ < 0) {
            firstKeyPosition_ = packet.pos;
            firstKeyTimestamp_ = packet.pts;
        }
        lastKeyPosition_ = std::max(lastKeyPosition_, packet.pos);
    }
}

void FfmpegDecoder::NoteOutput()
{
    const std::int64_t timestamp = frame_->best_effort_timestamp;
    // Pictures left out are known by their packets' times: only while the pictures' times are their
    // packets' times is leaving out exact.
    packetTimesTrusted_ = timestamp != AV_NOPTS_VALUE && timestamp == frame_->pts;
    picturesLeftOut_ = 0;
    if (timestamp == AV_NOPTS_VALUE) {
        return;
    }
    // Pictures come out in the order of their times: a packet sent for leaving out whose time lies
    // between the previous picture and this one gave no picture.
    auto passed = mayBeLeftOut_.begin();
    while (passed != mayBeLeftOut_.end() && *passed <= timestamp) {
        if (*passed < timestamp && (!haveLastOutput_ || *passed > lastOutputTimestamp_)) {
            ++picturesLeftOut_;
        }
        passed = mayBeLeftOut_.erase(passed);
    }
    lastOutputTimestamp_ = timestamp;
    haveLastOutput_ = true;
    // Only the latest picture given out and what comes after it can still come before a packet
    // that has not been sent yet.
    const std::int64_t outputUs = StreamTimeUs(timestamp);
    readTimesUs_.erase(readTimesUs_.begin(), readTimesUs_.lower_bound(outputUs));
    readTimesUs_.insert(outputUs);
}

bool FfmpegDecoder::Decode() { return DecodePicture(0); }

bool FfmpegDecoder::DecodeToward(std::int64_t targetUs) { return DecodePicture(std::max<std::int64_t>(targetUs, 0)); }

int FfmpegDecoder::PicturesLeftOut() const { return picturesLeftOut_; }

bool FfmpegDecoder::DecodePicture(std::int64_t leaveOutBeforeUs)
{
    if (!codec_) {
        pictureReady_ = false;
        SetError(format_ ? "the file has no video stream" : "no file is open", 0);
        return false;
    }
    leaveOutBeforeUs_ = leaveOutBeforeUs;
    const bool received = ReceiveNextFrame();
    leaveOutBeforeUs_ = 0;
    if (!received) {
        // At the end of the stream the last picture stays; after any other failure none is ready.
        pictureReady_ = codecFinished_ && pictureSinceSeek_;
        picturesLeftOut_ = 0;
        return false;
    }
    av_frame_unref(frame_.get());
    av_frame_move_ref(frame_.get(), incoming_.get());
    pictureReady_ = true;
    pictureSinceSeek_ = true;
    ptsUs_ = FramePtsUs();
    NoteOutput();
    return true;
}

std::int64_t FfmpegDecoder::FramePtsUs()
{
    std::int64_t timestamp = frame_->best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE) {
        timestamp = frame_->pts;
    }
    if (timestamp == AV_NOPTS_VALUE) {
        return 0;
    }
    if (timeline_.Joined()) {
        const std::optional<std::int64_t> whole = placer_.Place(timestamp);
        if (!whole) {
            return 0; // a time of a damaged file that the whole cannot hold: placed by counting
        }
        timestamp = *whole;
    }
    return StreamTimeUs(timestamp);
}

std::int64_t FfmpegDecoder::StreamTimeUs(std::int64_t timestamp) const
{
    const AVStream* stream = format_->streams[videoStream_];
    if (stream->start_time != AV_NOPTS_VALUE) {
        timestamp -= stream->start_time;
    }
    return av_rescale_q(timestamp, stream->time_base, AV_TIME_BASE_Q);
}

std::int64_t FfmpegDecoder::StreamTimestamp(std::int64_t timeUs) const
{
    const AVStream* stream = format_->streams[videoStream_];
    // Rounded down: a target between two ticks of the stream's clock must not become the later
    // tick, or the seek could land on a key frame after the target.
    std::int64_t timestamp = av_rescale_q_rnd(timeUs, AV_TIME_BASE_Q, stream->time_base, AV_ROUND_DOWN);
    if (stream->start_time != AV_NOPTS_VALUE) {
        timestamp += stream->start_time;
    }
    return timestamp;
}

SeekLanding FfmpegDecoder::LandingOfSeek(std::int64_t targetUs) const
{
    // The index of a stream of joined pieces holds the times of every piece alike.
    if (!codec_ || lastKeyPosition_ < 0 || timeline_.Joined()) {
        return SeekLanding::Unknown;
    }
    AVStream* stream = format_->streams[videoStream_];
    const std::int64_t target = StreamTimestamp(std::max<std::int64_t>(targetUs, 0));
    // The key frame the demuxer's index puts at or before the target: where Seek lands.
    const AVIndexEntry* landing = avformat_index_get_entry_from_timestamp(stream, target, AVSEEK_FLAG_BACKWARD);
    if (landing == nullptr || landing->pos < 0 || (landing->flags & AVINDEX_KEYFRAME) == 0) {
        return SeekLanding::Unknown;
    }
    if (landing->pos >= firstKeyPosition_ && landing->pos <= lastKeyPosition_) {
        return SeekLanding::ReadAlready;
    }
    if (landing->pos > lastReadPosition_) {
        const AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0
                                    ? stream->avg_frame_rate
                                    : stream->r_frame_rate;
        std::int64_t marginUs = kSkipAheadMarginUs;
        if (rate.num > 0 && rate.den > 0) {
            marginUs = std::max(marginUs, av_rescale(kSkipAheadMarginFrames * AV_TIME_BASE, rate.den, rate.num));
        }
        if (target - landing->timestamp >= av_rescale_q(marginUs, AV_TIME_BASE_Q, stream->time_base)) {
            return SeekLanding::AheadOfReading;
        }
    }
    return SeekLanding::Unknown;
}

void FfmpegDecoder::DecodeKeyFramesOnly(bool on) { keyFramesOnly_ = on; }

bool FfmpegDecoder::OnlyKeyFrameReadIsCurrent() const
{
    // Every packet read after that key frame is then one the key frames leave out; the pieces of a
    // joined stream place their pictures by a count that reading on would not keep.
    return codec_ && pictureReady_ && !timeline_.Joined() && firstKeyPosition_ >= 0 &&
           lastKeyPosition_ == firstKeyPosition_ && firstKeyTimestamp_ != AV_NOPTS_VALUE &&
           frame_->best_effort_timestamp == firstKeyTimestamp_;
}

bool FfmpegDecoder::FirstOfKeyFramesSentIsCurrent() const
{
    return codec_ && pictureReady_ && !timeline_.Joined() && onlyKeyFramesSent_ &&
           (!holding_ || (held_->flags & AV_PKT_FLAG_KEY) != 0) && firstKeyPosition_ >= 0 &&
           firstKeyTimestamp_ != AV_NOPTS_VALUE && frame_->best_effort_timestamp == firstKeyTimestamp_;
}

bool FfmpegDecoder::GoOnFromCurrentKeyFrame()
{
    if (!keyFramesOnly_) {
        return false;
    }
    if (FirstOfKeyFramesSentIsCurrent()) {
        // Key frames alone went in since the seek (a load that read key frames only): what the
        // codec holds, or decodes on its threads, are the key frames after the current picture, in
        // their order, none given out yet. They are the next pictures, and reading goes on where it
        // is, the packet read ahead (a key frame's) included.
        return true;
    }
    if (!OnlyKeyFrameReadIsCurrent()) {
        return false;
    }
    // The current picture is a frame of its own, apart from the codec: the pictures the codec still
    // holds, or decodes on its threads, are the ones after it, none a key frame, and none is given
    // out. Reading goes on where it is, and the next key frame is the next packet the codec gets.
    avcodec_flush_buffers(codec_.get());
    if (holding_) {
        av_packet_unref(held_.get());
        holding_ = false;
    }
    mayBeLeftOut_.clear();
    return true;
}

std::optional<std::vector<FrameStamp>> FfmpegDecoder::FrameStamps() const
{
    if (!frameStamps_) {
        frameStamps_ = ReadFrameStamps();
    }
    return *frameStamps_;
}

std::optional<std::vector<FrameStamp>> FfmpegDecoder::ReadFrameStamps() const
{
    // The pieces of a joined stream start their times over: their order is not their times'.
    if (!codec_ || timeline_.Joined()) {
        return std::nullopt;
    }
    OpenedInput opened = OpenInputFile(path_);
    if (!opened.Context) {
        return std::nullopt;
    }
    // Containers that list their streams in their header need no probe, which would decode
    // pictures only to throw them away; the others find their streams while they are read.
    if (opened.Context->nb_streams != format_->nb_streams &&
        avformat_find_stream_info(opened.Context.get(), nullptr) < 0) {
        return std::nullopt;
    }
    if (opened.Context->nb_streams != format_->nb_streams) {
        return std::nullopt;
    }
    AVFormatContext& input = *opened.Context;
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        input.streams[i]->discard = static_cast<int>(i) == videoStream_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet) {
        throw std::bad_alloc();
    }
    std::vector<FrameStamp> stamps;
    while (av_read_frame(&input, packet.get()) >= 0) {
        const bool ours = packet->stream_index == videoStream_ && (packet->flags & AV_PKT_FLAG_DISCARD) == 0;
        // A container without presentation times (AVI) stores the pictures in the order they are
        // shown, which is the order of their decoding times.
        const std::int64_t timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const bool key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
        av_packet_unref(packet.get());
        if (!ours) {
            continue;
        }
        if (timestamp == AV_NOPTS_VALUE) {
            return std::nullopt;
        }
        stamps.push_back(FrameStamp{StreamTimeUs(timestamp), key});
    }
    std::stable_sort(stamps.begin(), stamps.end(),
                     [](const FrameStamp& a, const FrameStamp& b) { return a.TimeUs < b.TimeUs; });
    return stamps;
}

std::int64_t FfmpegDecoder::PTS() const
{
    return ptsUs_;
}

bool FfmpegDecoder::Seek(std::int64_t targetUs)
{
    if (!codec_) {
        SetError(format_ ? "the file has no video stream" : "no file is open", 0);
        return false;
    }
    const std::int64_t target = StreamTimestamp(std::max<std::int64_t>(targetUs, 0));
    // Whatever the codec still holds belongs to the old position. A codec of another thread count
    // than the decoding expected now wants starts afresh here instead, where decoding starts over
    // from a key frame; one that cannot be opened leaves the codec there is, which decodes the
    // same pictures.
    std::unique_ptr<AVCodecContext, CodecContextFreer> fresh;
    if (const int threads = WantedThreads(); threads != codecThreads_) {
        const std::string error = lastError_;
        fresh = OpenCodecContext(threads);
        lastError_ = error;
        if (fresh) {
            codecThreads_ = threads;
        }
    }
    if (fresh) {
        codec_ = std::move(fresh);
    } else {
        avcodec_flush_buffers(codec_.get());
    }
    ForgetReading();
    inputDrained_ = false;
    codecFinished_ = false;
    pictureSinceSeek_ = false;
    int result = 0;
    if (timeline_.Joined()) {
        std::size_t piece = 0;
        const KeyFrameLanding landing = timeline_.SeekToKeyFrameAtOrBefore(*format_, videoStream_, target, *packet_, piece);
        result = landing.Result;
        placer_.StartIn(piece);
        if (landing.KeyFrameRead) {
            HoldKeyFrame();
        }
    } else {
        if (landingsChecked_) {
            const KeyFrameLanding landing = SeekToKeyFrameAtOrBefore(*format_, videoStream_, target, *packet_);
            result = landing.Result;
            // A stream that marks no key frame is sought as its container lands from then on.
            landingsChecked_ = landing.KeyFramesMarked;
            if (landing.KeyFrameRead) {
                HoldKeyFrame();
            }
        } else {
            result = PositionInput(*format_, videoStream_, target);
        }
    }
    if (result < 0) {
        SetError("cannot seek", result);
        return false;
    }
    return true;
}

void FfmpegDecoder::HoldKeyFrame()
{
    // The key frame is the first packet the codec gets: reading goes on from it as after any
    // packet read ahead.
    NoteRead(*packet_);
    av_packet_move_ref(held_.get(), packet_.get());
    holding_ = true;
}

bool FfmpegDecoder::HasPicture() const
{
    return pictureReady_;
}

FrameConverter& FfmpegDecoder::ConverterFor(imaging::PixelLayout layout) const
{
    return layout == imaging::PixelLayout::Bgrx32 ? toBgrx32_ : toBgr24_;
}

bool FfmpegDecoder::CopyToBitmap(imaging::Picture& target, imaging::PixelLayout layout) const
{
    return pictureReady_ && ConverterFor(layout).Convert(*frame_, orientation_, target);
}

namespace {

// A decoded frame kept by reference: the decoder gives its buffers to new frames only once no
// reference is left, so the picture stays as it was while the decoder moves on.
class HeldFrame final : public IHeldPicture {
public:
    HeldFrame(std::unique_ptr<AVFrame, FrameFreer> frame, const PictureOrientation& orientation,
              std::shared_ptr<SharedConverter> converter)
        : frame_(std::move(frame)), orientation_(orientation), converter_(std::move(converter))
    {
    }

    bool CopyTo(imaging::Picture& target) const override
    {
        const std::lock_guard<std::mutex> lock(converter_->Lock);
        return converter_->Converter.Convert(*frame_, orientation_, target);
    }

    std::optional<imaging::DeepPicture> Deep() const override
    {
        imaging::DeepPicture picture;
        if (!ConvertDeep(*frame_, orientation_, picture)) {
            return std::nullopt;
        }
        return picture;
    }

    std::optional<imaging::YuvPicture420> Yuv420() const override
    {
        const auto format = static_cast<AVPixelFormat>(frame_->format);
        {
            // Light to be mapped needs the converter's own path.
            const std::lock_guard<std::mutex> lock(converter_->Lock);
            if (converter_->Converter.MapsTone(*frame_)) {
                return std::nullopt;
            }
        }
        if ((format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) || !orientation_.IsStored() ||
            frame_->width <= 0 || frame_->height <= 0) {
            return std::nullopt;
        }
        imaging::YuvPicture420 planes;
        // Unnamed matrices are read as BT.601, as the conversion to RGB reads them.
        switch (MatrixTag(frame_->colorspace)) {
        case AVCOL_SPC_UNSPECIFIED:
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            planes.Matrix = imaging::YuvMatrix::Bt601;
            break;
        case AVCOL_SPC_BT709:
            planes.Matrix = imaging::YuvMatrix::Bt709;
            break;
        default:
            return std::nullopt;
        }
        planes.FullRange = IsFullRange(*frame_);
        planes.Width = frame_->width;
        planes.Height = frame_->height;
        planes.Luma = frame_->data[0];
        planes.LumaStride = frame_->linesize[0];
        planes.Cb = frame_->data[1];
        planes.CbStride = frame_->linesize[1];
        planes.Cr = frame_->data[2];
        planes.CrStride = frame_->linesize[2];
        return planes;
    }

private:
    std::unique_ptr<AVFrame, FrameFreer> frame_;
    PictureOrientation orientation_;
    std::shared_ptr<SharedConverter> converter_;
};

} // namespace

std::shared_ptr<IHeldPicture> FfmpegDecoder::HoldPicture() const
{
    if (!pictureReady_) {
        return nullptr;
    }
    std::unique_ptr<AVFrame, FrameFreer> reference(av_frame_alloc());
    if (!reference || av_frame_ref(reference.get(), frame_.get()) < 0) {
        throw std::bad_alloc();
    }
    return std::make_shared<HeldFrame>(std::move(reference), orientation_, heldConverter_);
}

std::string FfmpegDecoder::LastErrMsg() const
{
    return lastError_;
}

void FfmpegDecoder::SetToneMapping(const imaging::ToneMapChoice& mode)
{
    toBgrx32_.SetToneMapping(mode);
    toBgr24_.SetToneMapping(mode);
    const std::lock_guard<std::mutex> lock(heldConverter_->Lock);
    heldConverter_->Converter.SetToneMapping(mode);
}

} // namespace velmora::media
