// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/UserChoices.h"

namespace velmora::session {

// Carries a size choice over into the imaging options, which take width and height as text; the
// numbers are not range-checked here.
imaging::SizeOptions SizeOptionsOf(const SizeChoice& size)
{
    imaging::SizeOptions options;
    options.OriginalSize = size.OriginalSize;
    options.WidthText = std::to_string(size.Width);
    options.HeightText = std::to_string(size.Height);
    options.Filter = size.Filter;
    return options;
}

} // namespace velmora::session
