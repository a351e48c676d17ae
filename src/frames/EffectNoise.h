// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace velmora::effects {

// Fills the span with independent offsets drawn uniformly from -25 .. 24. Each thread has its own
// generator, seeded once from the system's entropy source, so the encoder's worker thread and the
// window never share state.
void DrawNoiseOffsets(std::span<std::int8_t> offsets);

} // namespace velmora::effects
