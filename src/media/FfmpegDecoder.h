// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/FrameConverter.h"
#include "media/JoinedTimeline.h"
#include "media/PictureOrientation.h"
#include "media/VideoDecoder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace velmora::media {

struct FormatContextCloser {
    void operator()(AVFormatContext* context) const;
};
struct CodecContextFreer {
    void operator()(AVCodecContext* context) const;
};
struct FrameFreer {
    void operator()(AVFrame* frame) const;
};
struct PacketFreer {
    void operator()(AVPacket* packet) const;
};

// One converter for the pictures a decoder holds apart, which may be copied out on any thread.
struct SharedConverter {
    std::mutex Lock;
    FrameConverter Converter{imaging::PixelLayout::Bgr24};
};

// The decoder over libavformat/libavcodec/libswscale. It decodes the first video stream with
// FFmpeg's own frame and slice threads and the send/receive API; at the end of the input it
// drains the codec so that the pictures it still holds come out too.
//
// Pictures come out upright: a stream that records a display rotation (phone videos stored sideways
// or upside down) has its quarter turns and mirrors applied to every picture, and its stream
// information gives the upright size.
//
// Picture state: a successful Decode makes a picture ready. When the stream has ended, a failed
// Decode keeps the last picture ready with its time, so that a caller that went past the end still
// holds the video's last picture without decoding its last stretch again; any other failed Decode
// leaves none ready (CopyToBitmap then leaves its target alone) but PTS keeps the last picture's
// time. Seek moves the input only: until the next Decode, the last picture and its time stay.
//
// Reading runs one packet ahead of the codec, so that a packet is known not to be the stream's
// last when it is sent. DecodeToward uses that to leave out pictures before its target that no
// other picture refers to: the stream's last picture is never left out, whatever the target.
class FfmpegDecoder final : public IVideoDecoder {
public:
    // threadCount 0 lets FFmpeg pick one thread per processor, or more while long stretches are
    // expected of a codec whose pictures may be left out (see ThreadsFor).
    explicit FfmpegDecoder(int threadCount = 0);
    ~FfmpegDecoder() override;

    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    bool LibrariesLoaded() const override;

    bool LoadFile(const std::string& path) override;
    void Close() override;

    std::int64_t FileDurationUs() const override;
    VideoStreamInfo FirstVideoStreamInfo() const override;
    int VideoStreamCount() const override;

    bool Decode() override;
    bool DecodeToward(std::int64_t targetUs) override;
    int PicturesLeftOut() const override;
    void PlanTargets(std::optional<TargetPlan> plan) override;
    void ExpectLongStretches(bool on) override;
    SeekLanding LandingOfSeek(std::int64_t targetUs) const override;
    std::optional<std::vector<FrameStamp>> FrameStamps() const override;
    void DecodeKeyFramesOnly(bool on) override;
    bool GoOnFromCurrentKeyFrame() override;
    std::int64_t PTS() const override;
    bool Seek(std::int64_t targetUs) override;

    bool HasPicture() const override;
    bool CopyToBitmap(imaging::Picture& target, imaging::PixelLayout layout) const override;
    std::shared_ptr<IHeldPicture> HoldPicture() const override;

    std::string LastErrMsg() const override;
    void SetToneMapping(const imaging::ToneMapChoice& mode) override;

private:
    bool OpenVideoCodec();
    // A codec context for the video stream, opened with `threads` threads (0: FFmpeg's choice);
    // null with the error set when it cannot be opened.
    std::unique_ptr<AVCodecContext, CodecContextFreer> OpenCodecContext(int threads);
    // The threads the codec should have now: the caller's count, or the automatic one for the
    // decoding expected.
    int WantedThreads() const;
    // Reads the file's packets once more, on an input of its own, for FrameStamps.
    std::optional<std::vector<FrameStamp>> ReadFrameStamps() const;
    // Whether the current picture is the one key frame read since the last seek (or the start).
    bool OnlyKeyFrameReadIsCurrent() const;
    // Whether the current picture is the first key frame read since the last seek (or the start),
    // every packet the codec got since is a key frame's, and so is the packet read ahead.
    bool FirstOfKeyFramesSentIsCurrent() const;
    // Takes the key frame a seek read into packet_ as the next packet for the codec.
    void HoldKeyFrame();
    // The current picture's time, counted like PTS; in a stream of joined pieces, the time in the
    // pieces laid end to end.
    std::int64_t FramePtsUs();
    bool DecodePicture(std::int64_t leaveOutBeforeUs);
    // Reads packets and feeds the codec until it has a frame in `incoming_` or nothing more will
    // come.
    bool ReceiveNextFrame();
    // Gives the codec its next packet (the end of the input once every packet went in); sets
    // `error` when the packet was refused.
    void FeedCodec(bool& error);
    void SendPacket(AVPacket& packet, bool mayLeaveOut, bool& error);
    bool MayLeaveOut(const AVPacket& packet) const;
    // Whether a picture at timeUs may be the first picture at or after the target under way or a
    // planned one: whether such a time lies after the latest picture known to come before it.
    bool MayBeWanted(std::int64_t timeUs) const;
    void NoteRead(const AVPacket& packet);
    void NoteOutput();
    void ForgetReading();
    void SetError(const std::string& what, int code);
    // Microseconds counted from the stream's start, like PTS, of a time in the stream's clock.
    std::int64_t StreamTimeUs(std::int64_t timestamp) const;
    // The stream clock's tick at or before a time counted like PTS.
    std::int64_t StreamTimestamp(std::int64_t timeUs) const;

    // Each layout keeps its own converter, so callers that alternate layouts (32-bit for the
    // preview, 24-bit for the run) do not rebuild them picture by picture.
    FrameConverter& ConverterFor(imaging::PixelLayout layout) const;

    int threadCount_ = 0;
    int codecThreads_ = 0; // the count the open codec was given
    bool longStretches_ = false;
    std::unique_ptr<AVFormatContext, FormatContextCloser> format_;
    std::unique_ptr<AVCodecContext, CodecContextFreer> codec_;
    std::unique_ptr<AVFrame, FrameFreer> frame_;    // the current picture
    std::unique_ptr<AVFrame, FrameFreer> incoming_; // what the codec gives out, before it is taken
    std::unique_ptr<AVPacket, PacketFreer> packet_;
    std::unique_ptr<AVPacket, PacketFreer> held_; // read, not yet sent: the one packet of look-ahead
    bool holding_ = false;
    bool onlyKeyFramesSent_ = true; // since the last seek (or the start)
    mutable FrameConverter toBgrx32_{imaging::PixelLayout::Bgrx32};
    mutable FrameConverter toBgr24_{imaging::PixelLayout::Bgr24};
    std::shared_ptr<SharedConverter> heldConverter_ = std::make_shared<SharedConverter>();

    int videoStream_ = -1;
    PictureOrientation orientation_; // of the video stream's pictures
    bool pictureReady_ = false;
    bool inputDrained_ = false; // the codec was told that no more packets come
    bool codecFinished_ = false;
    bool pictureSinceSeek_ = false;
    // Seeks check where they land (see KeyFrameSeek.h); not in a stream found to mark no key frames
    // at all.
    bool landingsChecked_ = true;
    // A stream whose timestamps start over at joins, and where its pictures go on the whole.
    JoinedTimeline timeline_;
    JoinedPicturePlacer placer_{timeline_};
    std::int64_t ptsUs_ = 0;

    // Leaving pictures out: only for FFmpeg's own decoders of the codecs whose reference marks they
    // honour packet by packet, and only while the stream's picture times are its packets' times.
    bool codecMayLeaveOut_ = false;
    bool packetTimesTrusted_ = false;
    std::int64_t leaveOutBeforeUs_ = 0; // of the DecodeToward under way; 0: nothing is left out
    std::multiset<std::int64_t> mayBeLeftOut_; // stream times of packets sent with leave-out allowed
    std::optional<TargetPlan> plan_;
    // Times (as PTS counts them) of the packets read since the last seek, from the latest picture
    // given out on: what is known of the pictures that come before a packet's own.
    std::set<std::int64_t> readTimesUs_;
    std::int64_t lastOutputTimestamp_ = 0;
    bool haveLastOutput_ = false;
    int picturesLeftOut_ = 0;

    // What was read since the last seek, by byte position in the file (-1: nothing yet).
    std::int64_t firstKeyPosition_ = -1;
    std::int64_t firstKeyTimestamp_ = 0; // its presentation time in the stream's clock, when it has one
    std::int64_t lastKeyPosition_ = -1;
    std::int64_t lastReadPosition_ = -1;
    std::string lastError_;

    std::string path_; // of the open file
    bool keyFramesOnly_ = false;
    // FrameStamps of the open file, read the first time they are asked for.
    mutable std::optional<std::optional<std::vector<FrameStamp>>> frameStamps_;
};

} // namespace velmora::media
