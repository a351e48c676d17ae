// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/KeyFrameSeek.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

struct AVFormatContext;
struct AVPacket;

namespace velmora::media {

// The pieces of a video stream whose timestamps start over part-way, as in transport streams
// joined byte by byte: each piece counts its times afresh, so that the stream's clock goes back
// (or leaps ahead) at every join, and the container's length (last time less first) means nothing. The timeline
// lays the pieces end to end: a time of a piece becomes a time of the whole stream, counted in
// the stream's clock from the first piece's start.
//
// Times are in the video stream's clock (its time base); byte positions are the file's.
class JoinedTimeline {
public:
    struct Piece {
        std::int64_t StartPosition = 0; // the byte position of the piece's first packet
        std::int64_t FirstTime = 0;     // the earliest picture time near the piece's start
        std::int64_t EndTime = 0;       // the latest picture time near its end, plus one frame
        std::int64_t Offset = 0;        // added to the piece's times to place them in the whole
    };

    // Looks for joins in the video stream `stream` of an opened, probed input whose format marks its
    // timestamps as possibly discontinuous and allows byte positions to be sought. Reads a few
    // packets at spread-out places and the packets around each join and at the end. Leaves the
    // input positioned anywhere: the caller seeks afterwards. No joins found: Joined() is false.
    static JoinedTimeline Probe(AVFormatContext& format, int stream);

    bool Joined() const { return pieces_.size() > 1; }
    const std::vector<Piece>& Pieces() const { return pieces_; }
    // The length of all the pieces together, in the stream's clock.
    std::int64_t Length() const;
    // The piece that holds a time of the whole stream (the first or last one outside them).
    std::size_t PieceAtTime(std::int64_t wholeTime) const;
    // The first byte after a piece: the next piece's start, or -1 for the last piece.
    std::int64_t EndPosition(std::size_t piece) const;

    // A byte position in [low, high) whose first packet of the video stream is decoded at or before
    // `time` (of the piece's own clock), as late as a search by halves finds one; low when none is.
    // Leaves the input positioned anywhere.
    static std::int64_t PlaceAtOrBefore(AVFormatContext& format, int stream, std::int64_t low, std::int64_t high,
                                        std::int64_t time);

    // The seek in a stream of joined pieces, as SeekToKeyFrameAtOrBefore (KeyFrameSeek.h) does in
    // any other: to a key frame at or before `target` (a time of the whole) inside the piece that
    // holds it, read into `keyFrame`. Sets `piece` to that piece.
    KeyFrameLanding SeekToKeyFrameAtOrBefore(AVFormatContext& format, int stream, std::int64_t target,
                                             AVPacket& keyFrame, std::size_t& piece) const;

    // Whether a time comes before another in a clock of `bits` bits that starts over when full:
    // a step back of less than half the clock.
    static bool StepsBack(std::int64_t from, std::int64_t to, int bits);
    // Whether the picture times `from` and `to`, one after the other in a piece, lie in different
    // pieces: the clock went back, or jumped further ahead than from one picture to the next.
    bool StartsNewPiece(std::int64_t from, std::int64_t to) const;

private:
    std::vector<Piece> pieces_;
    int bits_ = 64;
    std::int64_t longestStep_ = 0;
};

// Places the pictures of a stream of joined pieces, as they come out of the decoder one after the
// other, on the whole timeline: a picture whose time goes back, or leaps ahead, starts the next
// piece.
class JoinedPicturePlacer {
public:
    explicit JoinedPicturePlacer(const JoinedTimeline& timeline) : timeline_(timeline) {}

    // The next picture comes from this piece (after a seek).
    void StartIn(std::size_t piece);
    // The time in the whole of the next picture, whose own time is `timestamp`; nullopt when the
    // whole cannot hold it (a damaged file).
    std::optional<std::int64_t> Place(std::int64_t timestamp);

private:
    const JoinedTimeline& timeline_;
    std::size_t piece_ = 0;
    std::int64_t lastTimestamp_ = 0;
    bool placedAny_ = false;
};

} // namespace velmora::media
