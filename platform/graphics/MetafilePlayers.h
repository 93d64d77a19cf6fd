#pragma once

// The record readers of the two formats, over one device context.

#include "platform/graphics/Bytes.h"
#include "platform/graphics/MetafileDevice.h"

namespace orv::platform::graphics {

// The frame a 16-bit metafile is drawn from, in its logical units, and its
// natural size in screen pixels. A plain file without a window is measured
// by playing it once.
struct TWmfFrame
{
    TRectF Frame;
    int Width = 0, Height = 0;
    size_t FirstRecord = 0;
    uint16_t Objects = 0;
};
TWmfFrame ReadWmfFrame(const TBytes& b);
void PlayWmf(const TBytes& b, const TWmfFrame& frame, TMfDevice& dc);

// A natural size in screen pixels from an extent already rounded as its
// format has it. An extent beyond any picture (a window scaled down past
// reason) keeps its proportions at the largest side we give; one that is not
// finite gives no size.
inline constexpr double kMaxNaturalSide = 1 << 20;
void SetNaturalSize(double width, double height, int& outWidth, int& outHeight);

struct TEmfFrame
{
    TRectF Frame; // reference device pixels
    int Width = 0, Height = 0;
    double PixelsPerMmX = 0, PixelsPerMmY = 0;
    uint32_t Handles = 0;
};
TEmfFrame ReadEmfFrame(const TBytes& b);
void PlayEmf(const TBytes& b, TMfDevice& dc);

} // namespace orv::platform::graphics
