/*
 * Declares the script class table for "Explorer". It builds on the form bindings and adds methods
 * for the record, printing and the folder tree. Creating an instance from a script returns a
 * window from the open-form registry instead of building one from the arguments. Member names that
 * are not methods resolve to the fields of the current record of the main data set, not to the
 * window's controls.
 */
#pragma once

#include "script/bindings/KsWindowBindings.h"

namespace orv::objects {

// "Explorer": a script object of it takes its window from the open-form
// registry.
class TKSExplorerVMT : public script::TKSFormVMT
{
public:
    explicit TKSExplorerVMT(const std::string& name = "Explorer",
                            const script::TEvalNativeClass* nativeClass = nullptr,
                            script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    script::TNativeObject* CreateInstance(script::TSystemEval* eval, script::TEvalObject* obj,
                                          script::TEvalFuncArgs* args, script::TEvalState* state) override;
    // Returns the field index for a name, which the two accessors below then read and write by.
    int IndexOfMember(script::TNativeObject* instance, const std::string& name) override;
    void GetMemberVariant(script::TNativeObject* instance, int index, script::TVariant& result) override;
    void SetMemberVariant(script::TNativeObject* instance, int index, const script::TVariant& value) override;
};

} // namespace orv::objects
