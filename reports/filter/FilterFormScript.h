#pragma once

// The script class "FilterForm": the filter-parameter screen made by a
// script. It has the members of "Form" only; the window's controls are not
// members.

#include "script/bindings/KsWindowBindings.h"

namespace orv::reports::filter {

class TKSFilerFormVMT : public script::TKSFormVMT
{
public:
    explicit TKSFilerFormVMT(const std::string& name = "FilterForm",
                             const script::TEvalNativeClass* nativeClass = nullptr,
                             script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    script::TNativeObject* CreateInstance(script::TSystemEval* eval, script::TEvalObject* obj,
                                          script::TEvalFuncArgs* args, script::TEvalState* state) override;
    int IndexOfMember(script::TNativeObject* instance, const std::string& name) override;
    void GetMemberVariant(script::TNativeObject* instance, int index, script::TVariant& result) override;
    void SetMemberVariant(script::TNativeObject* instance, int index, const script::TVariant& value) override;
};

// Registers "FilterForm" once per engine run.
void RegisterFilterFormScriptClass();

} // namespace orv::reports::filter
