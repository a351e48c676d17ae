// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "media/VideoDecoder.h"

#include <cstdint>
#include <string>

namespace velmora::run {

// A number as a plain decimal, whatever the user's locale: a full stop as the decimal separator,
// up to 15 significant digits and never an exponent ("2.5", "12", "0.04", "0.000001").
std::string DecimalText(double value);

// The time between two pictures at this rate, round(1 / picturesPerSecond x 1000000)
// microseconds, kept inside what a time can hold (a rate near zero steps past every window).
std::int64_t PictureStepUs(double picturesPerSecond);

// Pictures per second as a front end took them, once for the whole run: the number the picture
// loop steps by, and the source the encoder's exact frame rate is read from.
class PictureRate {
public:
    // A number given as such (the command line's): the encoder reads it written out as a decimal.
    explicit PictureRate(double perSecond = 1.0);
    // A rate typed in a box, with the number the front end read from it in the user's locale;
    // the encoder reads the text as typed (see media::EncoderRateFromText).
    static PictureRate Typed(std::string text, double perSecond);

    // A rate of 0 or less (or one that could not be read) is no rate: the run does nothing.
    double PerSecond() const { return perSecond_; }
    // The rate as it was typed; empty for a number given as such.
    const std::string& TypedText() const { return typedText_; }
    // The frame rate of the encoder's GIF; throws std::invalid_argument ("option -r: ...") when
    // the source reads as no rate above zero.
    media::Rational EncoderRate() const;

private:
    PictureRate(double perSecond, std::string encoderText, std::string typedText);

    double perSecond_;
    std::string encoderText_;
    std::string typedText_;
};

} // namespace velmora::run
