// What the parts of the System Designer window (TfmOvProjExpl.cpp,
// ProjExplCommands.cpp, ProjExplDragDrop.cpp) share.
#pragma once

#include "platform/ui/TreeView.h"
#include "repository/designer/DesignItems.h"

namespace orv::repository::designer {

inline TDefaultItem* ItemOf(platform::ui::TTreeNode* node)
{
    return node ? static_cast<TDefaultItem*>(node->Data()) : nullptr;
}

} // namespace orv::repository::designer
