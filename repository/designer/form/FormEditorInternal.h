// What the parts of the form editor (FormEditor.cpp, FormEditorInput.cpp)
// share.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Types.h"
#include "repository/designer/form/FormEditor.h"

namespace orv::repository::designer::form {

inline TRect Offset(TRect r, int dx, int dy)
{
    return platform::ui::Rect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
}

// A control's client rectangle in its parent's client coordinates.
inline TRect ClientInParent(const TControl* c)
{
    return platform::ui::Bounds(c->Left(), c->Top(), c->ClientWidth(), c->ClientHeight());
}

} // namespace orv::repository::designer::form
