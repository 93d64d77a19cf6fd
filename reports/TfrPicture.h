#pragma once

#include "platform/component/Persistent.h"

#include <cstdint>
#include <string>

namespace orv::reports {

// The image of a picture view: the kind code of its record and the bytes the
// image stores itself as (a BMP or JPEG file, a metafile, an icon).
class TfrPicture : public platform::component::TPersistent
{
    ORV_CLASS(TfrPicture, platform::component::TPersistent)

public:
    enum Kind : uint8_t { pkNone = 0, pkBitmap = 1, pkMetafile = 2, pkIcon = 3, pkJpeg = 4 };
    TfrPicture() = default;

    uint8_t ImageKind = pkNone;
    std::string Data;

    bool Empty() const { return ImageKind == pkNone || Data.empty(); }
    void Clear();
    // Takes a file, its kind told from its first bytes; unknown or damaged
    // data raises and leaves the picture as it was.
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(std::string bytes);
    // Natural size in pixels (a metafile's at 96 to the inch); 0 when unknown
    // or when the metafile or icon is damaged, which then draws as empty.
    int Width() const;
    int Height() const;
    void Size(int& width, int& height) const;
    // A metafile or icon that cannot be read raises what is wrong with it,
    // prefixed with `owner` (the view that holds it).
    void Check(const std::string& owner) const;

    void Assign(const TPersistent* source) override;
    void DefineProperties(platform::component::TFiler& filer) override;
};

} // namespace orv::reports
