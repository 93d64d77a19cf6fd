#pragma once

#include "platform/graphics/Dib.h"

#include <string_view>

namespace orv::platform::graphics {

// The image an icon file shows: of its entries the one nearest the large
// icon size (32 x 32), then the one with most colours. Transparency comes
// in Alpha (from the alpha channel or the AND mask). Entries in bitmap or
// PNG form; damage raises an Exception that says what is wrong.
TRgbImage DecodeIcon(std::string_view file);
// The size of that entry without decoding it; false when it is no icon.
bool IconSize(std::string_view file, int& width, int& height);

// A PNG image (8 bits per channel or a palette, not interlaced). Damage,
// and a size beyond the pixel limit, raise an Exception.
TRgbImage DecodePng(std::string_view file);

} // namespace orv::platform::graphics
