#pragma once

// Pictures of picture views on PDF pages: bitmaps, JPEG files and icons as
// images; metafiles as drawing operators (as an image at print resolution
// when they need raster operations and the drawing layer can make one).

#include "platform/graphics/Dib.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::reports {

class TfrFont;
class TfrPicture;
class TfrPictureView;

// What the PDF writer lends the picture code: objects, its number format,
// and text in its embedded fonts.
class TPdfPictureHost
{
public:
    virtual ~TPdfPictureHost() = default;
    virtual int AddObject(std::string body) = 0;
    virtual std::string Number(double value) const = 0;
    struct TRun
    {
        std::string Show;     // the text operator for the glyphs
        std::string Resource; // the font's resource name on the page
        double Width = 0;     // points, at the given size
        double Ascent = 800, Descent = -200; // thousandths of the size
    };
    virtual TRun Text(const TfrFont& font, const std::vector<uint32_t>& chars, double size) = 0;
};

// Operators that draw the view's picture placed in its rectangle (points,
// y upwards: left, top, right, bottom); the images it adds are appended to
// `images` as XObject resources. A damaged picture raises an error naming
// the view.
std::string PdfPicture(TfrPictureView& view, double x0, double y0, double x1, double y1, double pageHeight,
                       TPdfPictureHost& host, std::string& images);

// Draws a picture into an image of the given size; false when it cannot.
using TfrPictureRasterizer =
    std::function<bool(const TfrPicture& picture, int width, int height, platform::graphics::TRgbImage& out)>;
void SetPdfPictureRasterizer(TfrPictureRasterizer rasterizer);

} // namespace orv::reports
