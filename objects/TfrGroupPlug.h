/*
 * Declares a placeholder view and the script class that builds it. TfrGroupPlug reports no current
 * object and shows the object buttons without enabling any, and TKsGroupPlugVMT binds the script
 * class name, SysFramePlug unless given another, to TfrGroupPlug as its native class unless
 * another is passed.
 */
#pragma once

#include "objects/KsFrameScript.h"
#include "objects/TfrGroupFrame.h"

namespace orv::objects {

// An empty view: it shows the explorer's object buttons but enables none.
class TfrGroupPlug : public TfrGroupFrame
{
    ORV_CLASS(TfrGroupPlug, TfrGroupFrame)

public:
    explicit TfrGroupPlug(platform::component::TComponent* owner) : TfrGroupFrame(owner) {}
    // 0 means no current object, so the base SetVariables sets no ID variable for this view.
    int GetCurrentID() override { return 0; }
    int32_t GetAllowedActions() override
    {
        return cmd::PrintVisible | cmd::InsertVisible | cmd::EditVisible | cmd::DeleteVisible |
               cmd::TransactionsVisible | cmd::BalanceVisible;
    }
};

class TKsGroupPlugVMT : public TKsAbstObjectVMT
{
public:
    explicit TKsGroupPlugVMT(const std::string& name = "SysFramePlug",
                             const script::TEvalNativeClass* nativeClass = nullptr,
                             script::TEvalInstanceFactory instanceClass = nullptr)
        : TKsAbstObjectVMT(name, nativeClass ? nativeClass : TfrGroupPlug::StaticClass(), instanceClass)
    {
    }
    // A copy under a new name keeps this class's native and instance classes.
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override
    {
        return std::make_unique<TKsGroupPlugVMT>(name, NativeClass, InstanceClass);
    }
};

} // namespace orv::objects
