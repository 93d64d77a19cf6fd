#pragma once

#include "platform/component/Component.h"

namespace orv::platform::ui {

// Points slot at value and has self told (Notification) when value is freed.
template <class T> void SetComponentReference(component::TComponent* self, T*& slot, T* value)
{
    if (slot)
        slot->RemoveFreeNotification(self);
    slot = value;
    if (value)
        value->FreeNotification(self);
}

} // namespace orv::platform::ui
