#pragma once

// The script class "Detail": the account detail window seen from a script.

#include "script/bindings/KsWindowBindings.h"

namespace orv::accounting {

// Members: "Date" (method and property), "OnOk", "Account", "Obj1".."Obj3";
// the current row's columns as data members, which scripts may only read.
class TFormDetailVMT : public script::TKSFormVMT
{
public:
    explicit TFormDetailVMT(const std::string& name = "Detail", const script::TEvalNativeClass* nativeClass = nullptr,
                            script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    // The window of the open-form registry.
    script::TNativeObject* CreateInstance(script::TSystemEval* eval, script::TEvalObject* obj,
                                          script::TEvalFuncArgs* args, script::TEvalState* state) override;
    int IndexOfMember(script::TNativeObject* instance, const std::string& name) override;
    void GetMemberVariant(script::TNativeObject* instance, int index, script::TVariant& result) override;
    void SetMemberVariant(script::TNativeObject* instance, int index, const script::TVariant& value) override;
};

// Registers "Detail" once per engine run.
void RegisterDetailScriptClass();

} // namespace orv::accounting
