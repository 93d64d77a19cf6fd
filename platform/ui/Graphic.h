#pragma once

#include "platform/base/Stream.h"
#include "platform/ui/Types.h"

#include <memory>
#include <string>

class QImage;

namespace orv::platform::ui {

class TCanvas;

// A picture that can be drawn and stored: bitmaps and JPEG images.
class TGraphic
{
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() == 0 || Height() == 0; }
    virtual void LoadFromStream(base::TStream& stream) = 0;
    virtual void SaveToStream(base::TStream& stream) const = 0;
    // File names follow the program's convention ('\' separators).
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    // The pixels to draw; null when empty. Platform side.
    virtual const QImage* Pixels() const = 0;
};

} // namespace orv::platform::ui
