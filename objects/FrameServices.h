#pragma once

#include "platform/base/DateTime.h"

#include <functional>
#include <string>

namespace orv::platform::data {
class TDataSet;
}
namespace orv::platform::ui {
class TCustomForm;
}

namespace orv::objects {

class TfrGroupFrame;

// What the frames open in windows of higher layers (the explorer, the
// accounting windows, the data manager, the report filter screen). Each is
// filled in when that layer starts; until then the frame's command does
// nothing.
struct TFrameServices
{
    // "Detail": a new explorer over the object's edit views, with master as
    // the data set the edit views take their record from.
    std::function<void(platform::ui::TCustomForm* caller, int realViewID, int styleID, platform::data::TDataSet* master,
                       int objectID)>
        OpenDetail;
    // The object properties dialog.
    std::function<void(platform::ui::TCustomForm* caller, int objectID)> ShowProperties;
    // An explorer window positioned on the object, caller kept disabled.
    std::function<void(platform::ui::TCustomForm* caller, int objectID)> ExploreObject;
    // The window listing a document's entries.
    std::function<void(platform::ui::TCustomForm* caller, int objectID)> ShowTransactions;
    // The data manager's export into its data file; HasDataFile false
    // disables the export.
    std::function<bool()> HasDataFile;
    std::function<void()> BeginExport;
    std::function<void(int objectID)> ExportObject;
    std::function<void()> EndExport;
    // The report list's print: the filter screen for the row's filter and
    // print class, run for the frame.
    std::function<void(TfrGroupFrame* frame, const std::string& caption, int filterID,
                       const std::string& printClass, platform::base::TDateTime date)>
        PrintReport;
};

TFrameServices& FrameServices();

} // namespace orv::objects
