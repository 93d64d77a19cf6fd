#pragma once

#include "platform/base/DateTime.h"
#include "script/bindings/KsWindowBindings.h"

namespace orv::platform::ui {
class TForm;
}

namespace orv::objects {

// "SysFrame": the base of every frame script class. A script object of a
// frame class owns its frame.
class TKsAbstObjectVMT : public script::TKSFrameVMT
{
public:
    explicit TKsAbstObjectVMT(const std::string& name = "SysFrame",
                              const script::TEvalNativeClass* nativeClass = nullptr,
                              script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    script::TNativeObject* CreateInstance(script::TSystemEval* eval, script::TEvalObject* obj,
                                          script::TEvalFuncArgs* args, script::TEvalState* state) override;
    // True: the container makes this class's frames while it builds its tabs
    // and never reuses one from the trash.
    virtual bool CreateWithTabs() const { return false; }
    virtual void ShowBalance(platform::ui::TForm* callerForm, int ledgerID, platform::base::TDateTime date,
                             int objectID);
};

// "SysShortcut": a start-menu command; derived script classes supply RUN.
class TKsShortcut : public script::TEvalObject
{
public:
    using script::TEvalObject::TEvalObject;
    void Run(const script::TEvalValue& arg);
};

class TKsShortcutVMT : public script::TEvalObjVMT
{
public:
    explicit TKsShortcutVMT(const std::string& name = "SysShortcut");
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

// Registers "SysFrame" and "SysShortcut"; the script bindings of windows
// must be registered first.
void RegisterFrameScriptClasses();

} // namespace orv::objects
