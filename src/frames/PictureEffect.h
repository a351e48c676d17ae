// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <optional>
#include <string_view>

namespace velmora {

// The colour effects in the order of the effect picker. The window keeps the chosen value and
// draws its Effect button's caption from it.
enum class PictureEffect { None, BlackWhite, GrayScale, Emboss, Invert, Blur, Sharpen, Noise, Brighten, Red, Green, Blue };

inline constexpr int PictureEffectCount = 12;

// "None", "Black/White", "GrayScale", ...: the caption the Effect button shows for the effect.
std::string_view EffectCaption(PictureEffect effect);

// Applies the effect in place. The pixel layout tells where the picture is used, and the two
// differ only in the grey formula of "GrayScale": the preview and the encoder's frames (32-bit
// BGRX) use the equal-thirds table with its grey ramp, the working picture of the run and the
// capture (24-bit BGR) the 21/71/8 weights. The fourth byte of a 32-bit pixel is left as it was.
// An empty picture is left alone. Safe to call from several threads on different pictures.
void ApplyPictureEffect(PictureEffect effect, imaging::Picture& picture);

} // namespace velmora
