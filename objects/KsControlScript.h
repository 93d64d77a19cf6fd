#pragma once

#include "script/bindings/KsWindowBindings.h"

namespace orv::objects {

// The script class of one of the own controls: the window bindings of its
// base with the control as the native class, so CREATE makes one and a
// control on a frame answers to scripts with its published properties.
template <class Native, class Base>
class TKsOwnControlVMT : public Base
{
public:
    explicit TKsOwnControlVMT(const std::string& name, const script::TEvalNativeClass* nativeClass = nullptr,
                              script::TEvalInstanceFactory instanceClass = nullptr)
        : Base(name, nativeClass ? nativeClass : Native::StaticClass(), instanceClass)
    {
    }
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override
    {
        return std::make_unique<TKsOwnControlVMT>(name, this->NativeClass, this->InstanceClass);
    }
};

class TKsLabel;
class TKsComboEdit;
class TKsMemo;
class TKsEdit;
class TKsCurrEdit;
class TKsDateEdit;

// "Button": also "Click", which clicks it as the mouse does.
class TKsButtonVMT : public script::TKSWinControlVMT
{
public:
    explicit TKsButtonVMT(const std::string& name = "Button", const script::TEvalNativeClass* nativeClass = nullptr,
                          script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

// Registers "Label", "Button", "ComboEdit", "Memo", "Edit", "CurrEdit" and
// "DateEdit" (after the window bindings).
void RegisterKsControlScriptClasses();

} // namespace orv::objects
