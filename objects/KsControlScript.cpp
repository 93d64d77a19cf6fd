/*
 * Registers the script classes of the own controls. The label, the three edits, the memo and the
 * object combo each use TKsOwnControlVMT, which makes the control the script class's native class.
 * The button has its own class that adds a "Click" method. NewSame passes the native class and the
 * instance factory on, so a derived script class makes the same control.
 */
#include "objects/KsControlScript.h"

#include "objects/KsControls.h"
#include "objects/KsEdits.h"

#include "platform/component/Object.h"

namespace orv::objects {

using namespace orv::script;

using TKSLabelVMT = TKsOwnControlVMT<TKsLabel, TKSControlVMT>;
using TKSKsComboEditVMT = TKsOwnControlVMT<TKsComboEdit, TKSWinControlVMT>;
using TKSMemoVMT = TKsOwnControlVMT<TKsMemo, TKSWinControlVMT>;
using TKSEditVMT = TKsOwnControlVMT<TKsEdit, TKSWinControlVMT>;
using TKSCurrEditVMT = TKsOwnControlVMT<TKsCurrEdit, TKSWinControlVMT>;
using TKSDateEditVMT = TKsOwnControlVMT<TKsDateEdit, TKSWinControlVMT>;

TKsButtonVMT::TKsButtonVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                           TEvalInstanceFactory instanceClass)
    : TKSWinControlVMT(name, nativeClass ? nativeClass : TKsButton::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKsButtonVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKsButtonVMT>(name, NativeClass, InstanceClass);
}

void TKsButtonVMT::AddMembers()
{
    // The window-control members come first, and "Click" is added on top of them.
    TKSWinControlVMT::AddMembers();
    AddMethod("Click", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        // "Click" always returns an empty value. It clicks only when the script instance is a
        // TKsButton; for any other object it does nothing.
        result = TEvalValue();
        if (auto* button = platform::component::ObjectAs<TKsButton>(info.Instance))
            button->Click();
    });
}

void RegisterKsControlScriptClasses()
{
    TEvalObjVMT::Create<TKSLabelVMT>("Label");
    TEvalObjVMT::Create<TKsButtonVMT>("Button");
    TEvalObjVMT::Create<TKSKsComboEditVMT>("ComboEdit");
    TEvalObjVMT::Create<TKSMemoVMT>("Memo");
    TEvalObjVMT::Create<TKSEditVMT>("Edit");
    TEvalObjVMT::Create<TKSCurrEditVMT>("CurrEdit");
    TEvalObjVMT::Create<TKSDateEditVMT>("DateEdit");
}

} // namespace orv::objects
