/*
 * Keeps filter variables and their screen controls in step in both directions. SetValue stores the
 * value and, unless a sync is running, writes it into the control. The control handlers go through
 * Assign, which sets the value with Syncing raised so it is not written back into the control.
 * SyncGuard raises the flag for its scope and lowers it on exit, even when an exception is thrown.
 */
#include "objects/FilterVariables.h"

#include "objects/KsControls.h"
#include "objects/KsEdits.h"

#include "platform/base/Variant.h"
#include "script/EvalValue.h"

#include <cmath>

namespace orv::objects {

using namespace orv::platform;

namespace {

struct SyncGuard
{
    bool& flag;
    explicit SyncGuard(bool& f) : flag(f) { flag = true; }
    ~SyncGuard() { flag = false; }
};

} // namespace

void TFilterVariable::SetValue(script::TCustomEvalObject* obj, script::TNativeObject* instance,
                               script::TEvalValue& value, bool owned)
{
    // Set on every store, whether it comes from a script or from the control.
    Changed = true;
    TVariable::SetValue(obj, instance, value, owned);
    // During a sync from the control, or before a control is attached, only the value is stored.
    if (Syncing || !Control)
        return;
    SyncGuard guard(Syncing);
    script::TEvalValue& v = Cell();
    if (VarType != "O") {
        base::TVariant variant;
        // EvalToVariant takes a non-const reference, so it gets a copy and the stored cell is left
        // untouched.
        script::TEvalValue copy = v;
        script::EvalToVariant(copy, false, variant);
        if (auto* date = dynamic_cast<TKsDateEdit*>(Control)) {
            // A null value clears a date edit and empties a text edit; other kinds of control are
            // left alone.
            if (variant.IsNull())
                date->ClearDate();
            else
                date->SetDate(variant.AsDateTime());
        } else if (auto* edit = dynamic_cast<ui::TEdit*>(Control)) {
            edit->SetText(variant.IsNull() ? std::string() : variant.AsString());
        }
        return;
    }
    auto* combo = dynamic_cast<TKsComboEdit*>(Control);
    // Object references reach only combo edits and only as numbers; a null or text value leaves
    // the combo as it is.
    if (!combo || v.Type != script::evNumber)
        return;
    // Rounded to the nearest integer ID: 12.0 gives 12.
    const int id = static_cast<int>(std::nearbyint(v.Number));
    // In a drop-down combo the ID selects the item at its position in ItemIds. An ID that is not
    // listed, or any other combo style, falls back to SetObjectID.
    if (combo->StyleDropDown()) {
        const std::vector<int>& ids = combo->ItemIds();
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == id) {
                combo->SetItemIndex(static_cast<int>(i));
                return;
            }
    }
    combo->SetObjectID(id);
}

void TFilterVariable::Assign(script::TEvalValue value)
{
    // Writing into the control can fire its handler again; while the sync runs, that call is
    // dropped.
    if (Syncing)
        return;
    SyncGuard guard(Syncing);
    SetValue(nullptr, nullptr, value, true);
}

void TFilterVariable::EditChanged(component::TObject* sender)
{
    if (auto* edit = dynamic_cast<ui::TEdit*>(sender))
        Assign(script::TEvalValue::FromString(edit->Text()));
}

void TFilterVariable::DateEditChanged(component::TObject* sender, bool&)
{
    auto* date = dynamic_cast<TKsDateEdit*>(sender);
    if (!date)
        return;
    // With no date entered, the value becomes empty.
    Assign(date->HasDate() ? script::TEvalValue::FromDate(date->Date()) : script::TEvalValue());
}

void TFilterVariable::ObjectPicked(component::TObject*, component::TObject*, int id, const std::string&)
{
    // ID 0 means no object was picked and stores an empty value.
    Assign(id == 0 ? script::TEvalValue() : script::TEvalValue::FromNumber(id));
}

TFilterVariable* TFilterVariables::AddFilterVariable(const std::string& name)
{
    // A name already held by a filter variable returns that variable instead of declaring it
    // again.
    if (TFilterVariable* v = FindFilterVariable(name))
        return v;
    auto item = std::make_shared<TFilterVariable>();
    Declare(name, item);
    return item.get();
}

TFilterVariable* TFilterVariables::FindFilterVariable(const std::string& name)
{
    return dynamic_cast<TFilterVariable*>(Find(name));
}

} // namespace orv::objects
