#pragma once

#include "platform/component/Object.h"

#include <string>

namespace orv::platform::component {

class TFiler;

// An object with published properties that can be assigned and streamed.
class TPersistent : public TObject
{
    ORV_CLASS(TPersistent, TObject)

public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;

    // Copies source's state into this object. The default asks source's
    // AssignTo and raises "Cannot assign a <source> to a <dest>" when neither
    // side knows the other; nullptr is refused the same way.
    virtual void Assign(const TPersistent* source);
    // The dotted path by which designers and messages name the object.
    virtual std::string GetNamePath() const;
    // The object that owns this one for naming and streaming, if any.
    virtual TPersistent* GetOwner() const { return nullptr; }
    // Extra stored properties that are not published ones (a string list's
    // lines, a holder's "CaptionTranslate").
    virtual void DefineProperties(TFiler& filer);

protected:
    virtual void AssignTo(TPersistent* dest) const;
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

} // namespace orv::platform::component
