#pragma once

#include "script/bindings/KsClassBindings.h"

namespace orv::objects {

// "SysContainer": every item is a read-only member named by its field.
class TKsContainerVMT : public script::TKsComponentVMT
{
public:
    explicit TKsContainerVMT(const std::string& name = "SysContainer",
                             const script::TEvalNativeClass* nativeClass = nullptr,
                             script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    int IndexOfMember(script::TNativeObject* instance, const std::string& name) override;
    void GetMemberValue(script::TNativeObject* instance, int index, script::TEvalValue& result) override;
    void SetMemberValue(script::TNativeObject* instance, int index, script::TEvalValue& value) override;
};

// "SysAction": the actions of a view; "FIELD" holds the data set being
// edited and ACTION(name) finds an item.
class TActionsContainerVMT : public TKsContainerVMT
{
public:
    explicit TActionsContainerVMT(const std::string& name = "SysAction",
                                  const script::TEvalNativeClass* nativeClass = nullptr,
                                  script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

class TActionsCollectionItemVMT : public script::TEvalObjVMT
{
public:
    explicit TActionsCollectionItemVMT(const std::string& name = "ActionCollectionItem",
                                       const script::TEvalNativeClass* nativeClass = nullptr,
                                       script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

// Registers "SysContainer", "SysAction" and "ActionCollectionItem" and the
// binders of the button-down and lookup-load events.
void RegisterContainerScriptClasses();

} // namespace orv::objects
