/*
 * Finds a select parameter by name, ignoring case. ParamByName raises a database error for a
 * missing name, and Ensure adds a missing name as a new NULL parameter.
 */
#include "platform/data/Params.h"

#include "platform/base/Text.h"
#include "platform/data/DataTypes.h"

namespace orv::platform::data {

TParam* TParams::FindParam(const std::string& name)
{
    for (TParam& p : m_items)
        if (base::SameText(p.Name(), name))
            return &p;
    return nullptr;
}

const TParam* TParams::FindParam(const std::string& name) const
{
    return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const std::string& name)
{
    TParam* p = FindParam(name);
    if (!p)
        DatabaseError("Parameter '" + name + "' not found");
    return *p;
}

TParam& TParams::Ensure(const std::string& name)
{
    if (TParam* p = FindParam(name))
        return *p;
    // Stored upper-cased. Lookups ignore case, so Ensure("id") followed by FindParam("ID") reaches
    // the same entry, and a second Ensure adds no duplicate.
    m_items.emplace_back(base::UpperCase(name));
    return m_items.back();
}

} // namespace orv::platform::data
