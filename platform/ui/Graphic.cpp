#include "platform/ui/Graphic.h"

#include "platform/os/Paths.h"

namespace orv::platform::ui {

void TGraphic::LoadFromFile(const std::string& fileName)
{
    base::TFileStream s(os::NativePath(fileName), base::FileMode::OpenRead);
    LoadFromStream(s);
}

void TGraphic::SaveToFile(const std::string& fileName) const
{
    // Into memory first, so a failing encoder leaves an existing file alone.
    base::TMemoryStream m;
    SaveToStream(m);
    base::WriteStringToFile(os::NativePath(fileName), m.Data());
}

} // namespace orv::platform::ui
