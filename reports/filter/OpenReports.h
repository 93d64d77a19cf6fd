#pragma once

// Reports run from a view's menu are freed when the run is over; a report
// whose preview is not modal is still on screen then, so it is kept until
// the user closes its preview.

#include <memory>

namespace orv::platform::print {
class TPreviewWindow;
}
namespace orv::script {
class TEvalObject;
}

namespace orv::reports::filter {

// Keeps the report's script object, and what the report refers to, until
// preview closes; then both go (after the close event, not inside it).
void KeepWhilePreviewed(std::shared_ptr<script::TEvalObject> report, std::shared_ptr<void> keptWith,
                        platform::print::TPreviewWindow& preview);

} // namespace orv::reports::filter
