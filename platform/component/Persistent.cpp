/*
 * Assign passes the work to the source's AssignTo, whose default calls AssignError on the
 * destination. So an assignment raises unless a descendant overrides Assign or AssignTo, and a
 * nullptr source raises at once. GetNamePath falls back to the class name.
 */
#include "platform/component/Persistent.h"

#include "platform/base/Exception.h"

namespace orv::platform::component {

ORV_IMPLEMENT_CLASS_NO_PROPS(TPersistent, TObject)


void TPersistent::Assign(const TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest) const
{
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent* source) const
{
    // A nullptr source appears as "nil" in the message.
    std::string sourceName = source ? source->ClassName() : std::string("nil");
    throw base::Exception("Cannot assign a " + sourceName + " to a " + ClassName());
}

std::string TPersistent::GetNamePath() const
{
    return ClassName();
}

void TPersistent::DefineProperties(TFiler&) {}

} // namespace orv::platform::component
