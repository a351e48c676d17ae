// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/FrameChoice.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::run {

// A time as the user writes one: "hh:mm:ss", "hh:mm:ss.fff" (up to six decimals) or seconds
// ("12", "12.5"); exact to the microsecond. nullopt when the text is none of these; a time beyond
// what int64 microseconds hold saturates (it is then past the end of any video).
std::optional<std::int64_t> ParseTimeText(const std::string& text);

// Makes `choice` a list of times from "1.5,00:01:02.250", each written as ParseTimeText reads it
// and each after the one before. Throws std::invalid_argument naming the item that is wrong.
void SetTimeList(FrameChoice& choice, const std::string& text);

} // namespace velmora::run
