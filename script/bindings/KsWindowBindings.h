#pragma once

#include "script/bindings/KsClassBindings.h"

namespace orv::platform::ui {
class TWinControl;
}

namespace orv::script {

class TKSFontVMT : public TEvalObjVMT
{
public:
    explicit TKSFontVMT(const std::string& name = "Font");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
};

// "Control" and its descendants: Show, Hide; CREATE places the new control
// on the window control held by the script variable "PARENT".
class TKSControlVMT : public TKsComponentVMT
{
public:
    explicit TKSControlVMT(const std::string& name = "Control", const TEvalNativeClass* nativeClass = nullptr,
                           TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    // For CREATE: a control owned by and placed on PARENT (none: no owner
    // and no parent). For a script object of this class: its window, with
    // the class's design read into it; the script object owns it.
    TNativeObject* CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs* args,
                                  TEvalState* state) override;
    static platform::ui::TWinControl* FindParent(TSystemEval* eval, TEvalState* state, TCustomEvalObject* obj);
};

class TKSWinControlVMT : public TKSControlVMT
{
public:
    explicit TKSWinControlVMT(const std::string& name = "WinControl", const TEvalNativeClass* nativeClass = nullptr,
                              TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
};

// Our window layer has no scrolling base of its own: forms and frames are
// window controls, so this class serves window controls too.
class TKsScrollingWinControlVMT : public TKSWinControlVMT
{
public:
    explicit TKsScrollingWinControlVMT(const std::string& name = "ScrollingWinControl",
                                       const TEvalNativeClass* nativeClass = nullptr,
                                       TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
};

// "Form": Close, ShowModal, _LockForm. Subsystems derive the descriptors of
// their window classes from it (a window class and a script object class).
class TKSFormVMT : public TKsScrollingWinControlVMT
{
public:
    explicit TKSFormVMT(const std::string& name = "Form", const TEvalNativeClass* nativeClass = nullptr,
                        TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

class TKSFrameVMT : public TKsScrollingWinControlVMT
{
public:
    explicit TKSFrameVMT(const std::string& name = "Frame", const TEvalNativeClass* nativeClass = nullptr,
                         TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
};

// Registers "Font", "Control", "WinControl", "ScrollingWinControl", "Form"
// and "Frame".
void RegisterWindowBindings();

} // namespace orv::script
