// SPDX-License-Identifier: GPL-3.0-or-later
#include "media/JoinedTimeline.h"

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace velmora::media {
namespace {

// Places spread over the file where a packet's time is read: a join between two of them shows as
// a step back of the clock from one to the next, and only the stretch between them is read whole.
constexpr int kSamplePlaces = 32;
// The end of the file (this much, or its last eighth when that is less) is read whole, for the time
// of the last picture.
constexpr std::int64_t kTailBytes = 2 * 1024 * 1024;
// How many packets are read at a place to find one of the video stream with a time.
constexpr int kPacketsToFindATime = 4096;
// A piece's first time is the earliest among its first pictures: reordered pictures come after
// the key frame they are decoded from.
constexpr int kFirstPacketsOfAPiece = 16;
// How far before a place reading starts, to see the pictures reordered across it.
constexpr std::int64_t kReorderBytes = 1024 * 1024;
// No picture of a continuous stream comes this long after the one before it.
constexpr std::int64_t kLongestStepUs = 60'000'000;
// Between two places, a stretch whose times advance this many times further than the file's usual
// bytes per second allow is read whole: a join that leaps ahead may lie in it.
constexpr std::int64_t kLeapFactor = 4;

struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using PacketPointer = std::unique_ptr<AVPacket, PacketFreer>;

std::int64_t DecodingTime(const AVPacket& packet)
{
    return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts;
}

std::int64_t PictureTime(const AVPacket& packet)
{
    return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
}

struct Sample {
    std::int64_t Position = 0;
    std::int64_t Time = 0; // decoding time
};

struct Join {
    std::int64_t Position = 0;
    std::int64_t EndBefore = 0; // the end of the last picture before the join
    std::int64_t FirstAfter = 0;
};

class Reader {
public:
    Reader(AVFormatContext& format, int stream, const JoinedTimeline& rule)
        : format_(format), stream_(stream), rule_(rule), packet_(av_packet_alloc())
    {
        const AVStream* video = format.streams[stream];
        const AVRational rate = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0 ? video->avg_frame_rate
                                                                                                : video->r_frame_rate;
        framePeriod_ = rate.num > 0 && rate.den > 0 ? std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), video->time_base))
                                                    : 1;
    }

    bool Ok() const { return packet_ != nullptr; }

    // The first video packet with a time at or after a byte position.
    std::optional<Sample> SampleAt(std::int64_t position)
    {
        if (av_seek_frame(&format_, -1, position, AVSEEK_FLAG_BYTE) < 0) {
            return std::nullopt;
        }
        for (int read = 0; read < kPacketsToFindATime && NextVideoPacket(); ++read) {
            const std::int64_t time = DecodingTime(*packet_);
            if (time != AV_NOPTS_VALUE && packet_->pos >= 0) {
                return Sample{packet_->pos, time};
            }
        }
        return std::nullopt;
    }

    // Reads every video packet from the sample `from` up to the packet at byte position `through`
    // (to the end of the input when negative), noting each join. Returns the end of the last
    // picture read. Reading starts somewhat earlier: the pictures shown last before a place may be
    // stored before it, when pictures are reordered.
    std::int64_t ReadThrough(const Sample& from, std::int64_t through, std::vector<Join>& joins)
    {
        std::int64_t end = std::numeric_limits<std::int64_t>::min();
        if (av_seek_frame(&format_, -1, std::max<std::int64_t>(0, from.Position - kReorderBytes), AVSEEK_FLAG_BYTE) < 0) {
            return end;
        }
        std::optional<std::int64_t> previous;
        int firstPacketsLeft = 0;
        while (NextVideoPacket()) {
            if (through >= 0 && packet_->pos > through) {
                break;
            }
            const bool before = packet_->pos < from.Position;
            const std::int64_t time = DecodingTime(*packet_);
            const std::int64_t picture = PictureTime(*packet_);
            if (time == AV_NOPTS_VALUE || picture == AV_NOPTS_VALUE) {
                continue;
            }
            std::int64_t pictureEnd = 0;
            if (__builtin_add_overflow(picture, packet_->duration > 0 ? packet_->duration : framePeriod_, &pictureEnd)) {
                continue;
            }
            if (previous && rule_.StartsNewPiece(*previous, time) && packet_->pos >= 0) {
                // A join before the place belongs to the stretch before, which is read on its own.
                if (!before) {
                    joins.push_back(Join{packet_->pos, end, picture});
                    firstPacketsLeft = kFirstPacketsOfAPiece;
                }
                end = pictureEnd;
            } else {
                if (firstPacketsLeft > 0) {
                    joins.back().FirstAfter = std::min(joins.back().FirstAfter, picture);
                    --firstPacketsLeft;
                }
                end = std::max(end, pictureEnd);
            }
            previous = time;
        }
        return end;
    }

private:
    bool NextVideoPacket()
    {
        for (;;) {
            av_packet_unref(packet_.get());
            if (av_read_frame(&format_, packet_.get()) < 0) {
                return false;
            }
            if (packet_->stream_index == stream_) {
                return true;
            }
        }
    }

    AVFormatContext& format_;
    int stream_;
    const JoinedTimeline& rule_;
    PacketPointer packet_;
    std::int64_t framePeriod_ = 1;
};

// The step from one time to the next in a clock of `bits` bits, as the shorter way round.
std::int64_t ClockStep(std::int64_t from, std::int64_t to, int bits)
{
    std::int64_t step = 0;
    if (__builtin_sub_overflow(to, from, &step)) {
        // Times of a damaged file that no clock holds: as far apart as can be, either way.
        return to < from ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    if (bits <= 0 || bits >= 63) {
        return step;
    }
    const std::int64_t full = std::int64_t{1} << bits;
    step = (step % full + full) % full;
    return step >= full / 2 ? step - full : step;
}

// The stretches between neighbouring places whose times step back, or advance far more than their
// bytes would hold at the file's usual bytes per second (the middle one of all the stretches).
std::vector<bool> StretchesToRead(const std::vector<Sample>& places, int bits)
{
    std::vector<bool> read(places.size() > 0 ? places.size() - 1 : 0, false);
    std::vector<double> secondsPerByte;
    for (std::size_t i = 0; i + 1 < places.size(); ++i) {
        const std::int64_t step = ClockStep(places[i].Time, places[i + 1].Time, bits);
        if (step > 0) {
            secondsPerByte.push_back(static_cast<double>(step) /
                                     static_cast<double>(places[i + 1].Position - places[i].Position));
        }
    }
    double usual = 0.0;
    if (!secondsPerByte.empty()) {
        std::nth_element(secondsPerByte.begin(), secondsPerByte.begin() + static_cast<std::ptrdiff_t>(secondsPerByte.size() / 2),
                         secondsPerByte.end());
        usual = secondsPerByte[secondsPerByte.size() / 2];
    }
    for (std::size_t i = 0; i + 1 < places.size(); ++i) {
        const std::int64_t step = ClockStep(places[i].Time, places[i + 1].Time, bits);
        const double expected = usual * static_cast<double>(places[i + 1].Position - places[i].Position);
        read[i] = step < 0 || static_cast<double>(step) > kLeapFactor * expected;
    }
    return read;
}

} // namespace

bool JoinedTimeline::StartsNewPiece(std::int64_t from, std::int64_t to) const
{
    const std::int64_t step = ClockStep(from, to, bits_);
    return step < 0 || step > longestStep_;
}

bool JoinedTimeline::StepsBack(std::int64_t from, std::int64_t to, int bits)
{
    return ClockStep(from, to, bits) < 0;
}

JoinedTimeline JoinedTimeline::Probe(AVFormatContext& format, int stream)
{
    JoinedTimeline timeline;
    if ((format.iformat->flags & AVFMT_TS_DISCONT) == 0 || (format.iformat->flags & AVFMT_NO_BYTE_SEEK) != 0 ||
        format.pb == nullptr || stream < 0) {
        return timeline;
    }
    const std::int64_t size = avio_size(format.pb);
    const AVStream* video = format.streams[stream];
    timeline.bits_ = video->pts_wrap_bits > 0 ? video->pts_wrap_bits : 64;
    timeline.longestStep_ = av_rescale_q(kLongestStepUs, AV_TIME_BASE_Q, video->time_base);
    Reader reader(format, stream, timeline);
    if (size <= 0 || !reader.Ok()) {
        return timeline;
    }

    const std::int64_t tailStart = size - std::min(kTailBytes, size / 8);
    std::vector<Sample> samples;
    for (int place = 0; place < kSamplePlaces; ++place) {
        const std::int64_t position = tailStart * place / kSamplePlaces;
        const std::optional<Sample> sample = reader.SampleAt(position);
        if (sample && sample->Position < tailStart && (samples.empty() || sample->Position > samples.back().Position)) {
            samples.push_back(*sample);
        }
    }
    const std::optional<Sample> tail = reader.SampleAt(tailStart);
    if (!tail) {
        return timeline;
    }

    std::vector<Join> joins;
    std::vector<Sample> places = samples;
    if (places.empty() || tail->Position > places.back().Position) {
        places.push_back(*tail);
    }
    const std::vector<bool> toRead = StretchesToRead(places, timeline.bits_);
    for (std::size_t i = 0; i + 1 < places.size(); ++i) {
        if (toRead[i]) {
            reader.ReadThrough(places[i], places[i + 1].Position, joins);
        }
    }
    const std::int64_t end = reader.ReadThrough(*tail, -1, joins);
    if (joins.empty() || end == std::numeric_limits<std::int64_t>::min()) {
        return timeline;
    }

    Piece first;
    first.StartPosition = 0;
    first.FirstTime = video->start_time != AV_NOPTS_VALUE ? video->start_time
                                                           : (samples.empty() ? *tail : samples.front()).Time;
    timeline.pieces_.push_back(first);
    for (const Join& join : joins) {
        timeline.pieces_.back().EndTime = join.EndBefore;
        Piece piece;
        piece.StartPosition = join.Position;
        piece.FirstTime = join.FirstAfter;
        timeline.pieces_.push_back(piece);
    }
    timeline.pieces_.back().EndTime = end;

    // End to end: each piece starts where the one before ended.
    std::int64_t start = timeline.pieces_.front().FirstTime;
    for (Piece& piece : timeline.pieces_) {
        std::int64_t length = 0;
        if (piece.EndTime < piece.FirstTime || __builtin_sub_overflow(piece.EndTime, piece.FirstTime, &length) ||
            __builtin_sub_overflow(start, piece.FirstTime, &piece.Offset) || __builtin_add_overflow(start, length, &start)) {
            // A piece whose end was not read, or times no clock holds: nothing can be placed.
            return JoinedTimeline{};
        }
    }
    return timeline;
}

std::int64_t JoinedTimeline::PlaceAtOrBefore(AVFormatContext& format, int stream, std::int64_t low, std::int64_t high,
                                             std::int64_t time)
{
    // Closer than this the search stops: a few transport packets.
    constexpr std::int64_t kClosest = 16 * 188;
    const JoinedTimeline rule;
    Reader reader(format, stream, rule);
    if (!reader.Ok()) {
        return low;
    }
    const AVStream* video = format.streams[stream];
    const int bits = video->pts_wrap_bits > 0 ? video->pts_wrap_bits : 64;
    while (high - low > kClosest) {
        const std::int64_t middle = low + (high - low) / 2;
        const std::optional<Sample> sample = reader.SampleAt(middle);
        if (sample && sample->Position < high && !StepsBack(sample->Time, time, bits)) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

KeyFrameLanding JoinedTimeline::SeekToKeyFrameAtOrBefore(AVFormatContext& format, int stream, std::int64_t target,
                                                         AVPacket& keyFrame, std::size_t& pieceIndex) const
{
    // Each piece counts its times afresh, so no search of the container by time can tell the pieces
    // apart: the piece is found by its time in the whole, the place in it by its bytes, and the
    // landing is checked as in any other stream, only going back by bytes and never before the
    // piece's start.
    KeyFrameLanding landing;
    pieceIndex = PieceAtTime(target);
    const Piece& piece = pieces_[pieceIndex];
    std::int64_t pieceTarget = 0;
    if (__builtin_sub_overflow(target, piece.Offset, &pieceTarget)) {
        pieceTarget = piece.EndTime; // past every time a piece can hold: its end
    }
    const std::int64_t start = piece.StartPosition;
    const std::int64_t end = EndPosition(pieceIndex);
    const std::int64_t searchEnd = end >= 0 ? end : avio_size(format.pb);
    std::int64_t position = PlaceAtOrBefore(format, stream, start, searchEnd, pieceTarget);
    // Going back starts at about a second's bytes of the piece.
    const std::int64_t pieceLength = std::max<std::int64_t>(1, piece.EndTime - piece.FirstTime);
    const std::int64_t second = av_rescale_q(AV_TIME_BASE, AV_TIME_BASE_Q, format.streams[stream]->time_base);
    std::int64_t backStep = std::max<std::int64_t>(64 * 188, av_rescale(searchEnd - start, second, pieceLength));
    for (;;) {
        landing.Result = av_seek_frame(&format, -1, position, AVSEEK_FLAG_BYTE);
        if (landing.Result < 0) {
            return landing;
        }
        const bool atPieceStart = position <= start;
        const KeyFrameSearch found = ReadToKeyFrame(format, stream, pieceTarget, !atPieceStart, end, keyFrame);
        if (found == KeyFrameSearch::AtOrBeforeTarget || atPieceStart) {
            // From the piece's start, its first key frame is the landing, wherever it lies.
            landing.KeyFrameRead = found != KeyFrameSearch::Ended;
            return landing;
        }
        av_packet_unref(&keyFrame);
        position = std::max(start, position - backStep);
        backStep *= 2;
    }
}

void JoinedPicturePlacer::StartIn(std::size_t piece)
{
    piece_ = piece;
    placedAny_ = false;
}

std::optional<std::int64_t> JoinedPicturePlacer::Place(std::int64_t timestamp)
{
    const auto& pieces = timeline_.Pieces();
    if (pieces.empty()) {
        return timestamp;
    }
    if (placedAny_ && piece_ + 1 < pieces.size() && timeline_.StartsNewPiece(lastTimestamp_, timestamp)) {
        ++piece_;
    }
    lastTimestamp_ = timestamp;
    placedAny_ = true;
    std::int64_t whole = 0;
    if (__builtin_add_overflow(timestamp, pieces[piece_].Offset, &whole)) {
        return std::nullopt;
    }
    return whole;
}

std::int64_t JoinedTimeline::Length() const
{
    std::int64_t length = 0;
    for (const Piece& piece : pieces_) {
        length += piece.EndTime - piece.FirstTime;
    }
    return length;
}

std::size_t JoinedTimeline::PieceAtTime(std::int64_t wholeTime) const
{
    std::size_t found = 0;
    for (std::size_t i = 1; i < pieces_.size(); ++i) {
        if (pieces_[i].FirstTime + pieces_[i].Offset <= wholeTime) {
            found = i;
        }
    }
    return found;
}

std::int64_t JoinedTimeline::EndPosition(std::size_t piece) const
{
    return piece + 1 < pieces_.size() ? pieces_[piece + 1].StartPosition : -1;
}

} // namespace velmora::media
