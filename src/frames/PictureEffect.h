// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "imaging/Picture.h"

#include <optional>
#include <string_view>

namespace velmora {

// The colour effects in the order of the effect picker. The effect is known in the window by the
// caption of its Effect button; these helpers keep the enumeration and the caption in agreement.
enum class PictureEffect { None, BlackWhite, GrayScale, Emboss, Invert, Blur, Sharpen, Noise, Brighten, Red, Green, Blue };

// "None", "Black/White", "GrayScale", ... ; nullopt for an unknown caption (which changes nothing).
std::optional<PictureEffect> EffectFromCaption(std::string_view caption);
std::string_view EffectCaption(PictureEffect effect);

// Applies the effect in place. A 32-bit BGRX picture gets the preview's variant, a 24-bit BGR
// picture the working picture's variant.
void ApplyPictureEffect(PictureEffect effect, imaging::Picture& picture);
// By caption; an unknown caption leaves the picture unchanged.
void ApplyPictureEffect(std::string_view caption, imaging::Picture& picture);

} // namespace velmora
