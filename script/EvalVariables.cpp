/*
 * Implements the items a script reads and writes by name: plain value cells, class variables whose
 * values sit in per-object slots, properties backed by native getter and setter closures, typed
 * properties, and published native properties reached through component property info. Each kind
 * answers SetValue and GetValue, given the script object and native instance that may own the
 * value. Plain and object variables share StoreValue, which checks ReadOnly, forwards writes
 * through by-reference cells and dereferences references before storing. Property kinds set
 * calledOut after each native call. TObjectVariables::Declare names items, replaces a same-named
 * item unless it is read-only, and gives each object variable the next slot index.
 */
#include "script/EvalVariables.h"

#include "script/EvalCache.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"
#include "platform/component/PropAccess.h"

namespace orv::script {

// Copies only the name and the read-only flag; subclasses call this first and then copy their own
// fields.
void TEvalVariable::Assign(const TEvalVariable& source)
{
    SetName(source.Name());
    ReadOnly = source.ReadOnly;
}

// ReadOnly is checked before anything else, so a read-only item refuses even when its cell is a
// reference. A by-reference cell is left as it is and the write goes to the target variable; with
// no target, the write is silently dropped.
void TEvalVariable::StoreValue(TEvalValue& cell, TEvalValue& value, bool owned)
{
    if (ReadOnly)
        throw E_Eval(Fmt(msg::ReadOnly, Name()));
    if (cell.Type == evByRef) {
        // The cell refers to another variable: the write goes through to it.
        std::shared_ptr<TEvalVariable> target = std::static_pointer_cast<TEvalVariable>(cell.Shared);
        if (!target)
            return;
        // With RefKind 1, cell.Native is passed as the native instance with no script object.
        // Otherwise Native is taken as a script object and its own Instance is passed along.
        if (cell.RefKind == 1) {
            target->SetValue(nullptr, cell.Native, value, owned);
        } else {
            auto* obj = dynamic_cast<TCustomEvalObject*>(cell.Native);
            target->SetValue(obj, obj ? obj->Instance() : nullptr, value, owned);
        }
        return;
    }
    // The reference is resolved on a copy. The stored value is what the reference reads, and the
    // caller's value keeps its reference.
    if (value.Type == evByRef) {
        TEvalValue resolved = value;
        EvalDeref(resolved);
        cell = std::move(resolved);
    } else if (owned) {
        cell = std::move(value);
    } else {
        cell = value;
    }
}

// The script object and instance are ignored, so every caller shares this one cell.
void TVariable::SetValue(TCustomEvalObject*, TNativeObject*, TEvalValue& value, bool owned)
{
    StoreValue(m_value, value, owned);
}

void TVariable::GetValue(TCustomEvalObject*, TNativeObject*, TEvalValue& result)
{
    result = m_value;
}

// The conversion works on a copy, so whatever EvalToVariant does to its argument leaves m_value as
// it was.
void TVariable::GetAsVariant(TVariant& v)
{
    TEvalValue copy = m_value;
    EvalToVariant(copy, true, v);
}

// The write goes through SetValue so the read-only check still applies; the local value is handed
// over as owned.
void TVariable::SetAsVariant(const TVariant& v)
{
    TEvalValue value;
    VariantToEval(v, value);
    SetValue(nullptr, nullptr, value, true);
}

// InitialValue is copied only from another object variable. Slot is not copied, because Declare
// gives slots out.
void TObjectVariable::Assign(const TEvalVariable& source)
{
    TEvalVariable::Assign(source);
    if (auto* s = dynamic_cast<const TObjectVariable*>(&source))
        InitialValue = s->InitialValue;
}

// With no script object, the instance is tried as one. The result is null when neither is a script
// object, or when the object has fewer values than the slot needs; for example, Slot 3 on an
// object holding 3 values gives null.
TEvalValue* TObjectVariable::CellOf(TCustomEvalObject* obj, TNativeObject* instance)
{
    if (!obj)
        obj = dynamic_cast<TCustomEvalObject*>(instance);
    if (!obj || Slot >= obj->ObjectValues.Count())
        return nullptr;
    return &obj->ObjectValues.Raw(Slot);
}

// A missing cell raises UnknownVariable with this item's name, for writes and reads alike.
void TObjectVariable::SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value, bool owned)
{
    TEvalValue* cell = CellOf(obj, instance);
    if (!cell)
        throw E_Eval(Fmt(msg::UnknownVariable, Name()));
    StoreValue(*cell, value, owned);
}

void TObjectVariable::GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result)
{
    TEvalValue* cell = CellOf(obj, instance);
    if (!cell)
        throw E_Eval(Fmt(msg::UnknownVariable, Name()));
    result = *cell;
}

void TEvalCommonProperty::Assign(const TEvalVariable& source)
{
    TEvalVariable::Assign(source);
    if (auto* s = dynamic_cast<const TEvalCommonProperty*>(&source)) {
        Get = s->Get;
        Set = s->Set;
    }
}

// With no setter, the property reports itself read-only. The setter receives the value as const,
// so an owned value is cleared afterwards to release it.
void TEvalCommonProperty::SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value, bool owned)
{
    if (!Set)
        throw E_Eval(Fmt(msg::ReadOnly, Name()));
    Set(obj, instance, value);
    calledOut = true;
    if (owned)
        value = TEvalValue();
}

// The result is cleared first, so a getter that writes nothing yields a null value.
void TEvalCommonProperty::GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result)
{
    if (!Get)
        throw E_Eval(msg::CannotExtract);
    result = TEvalValue();
    Get(obj, instance, result);
    calledOut = true;
}

// A property item that needs a native instance but is reached without one
// (a script procedure runs with only its script object) uses the script
// object's native instance.
static TNativeObject* InstanceOf(TCustomEvalObject* obj, TNativeObject* instance)
{
    // An explicit instance wins over the script object's instance. With neither, null reaches the
    // native getter or setter.
    return instance ? instance : obj ? obj->Instance() : nullptr;
}

// The getter sees only the native instance, and Code picks the conversion at compile time. A null
// object reads as a null value; any other object is paired with its VMT from FindObjVMT.
template <class T, uint16_t Code>
void TEvalTypedProperty<T, Code>::GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result)
{
    if (!Get)
        throw E_Eval(msg::CannotExtract);
    T v = Get(InstanceOf(obj, instance));
    calledOut = true;
    if constexpr (Code == evNumber)
        result = TEvalValue::FromNumber(v);
    else if constexpr (Code == evLogical)
        result = TEvalValue::FromBool(v);
    else if constexpr (Code == evString)
        result = TEvalValue::FromString(v);
    else if constexpr (Code == evDate)
        result = TEvalValue::FromDate(v);
    else
        result = v ? TEvalValue::FromObjectRef(v, FindObjVMT(v)) : TEvalValue();
}

template <class T, uint16_t Code>
void TEvalTypedProperty<T, Code>::SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value,
                                           bool owned)
{
    // The value is dereferenced in place, so the caller's value changes. Its type must equal Code
    // exactly, so a number never fills a date property. Integer properties receive the number
    // rounded by EvalRoundInt.
    EvalDeref(value);
    if (!Set || value.Type != Code)
        throw E_Eval(msg::CannotReplace);
    TNativeObject* inst = InstanceOf(obj, instance);
    if constexpr (Code == evNumber)
        Set(inst, EvalRoundInt(value.Number));
    else if constexpr (Code == evLogical)
        Set(inst, value.Logical != 0);
    else if constexpr (Code == evString)
        Set(inst, value.Text);
    else if constexpr (Code == evDate)
        Set(inst, value.Number);
    else
        Set(inst, value.Native);
    calledOut = true;
    if (owned)
        value = TEvalValue();
}

// The members are defined in this file, so only these five instantiations, the ones the header
// aliases name, are available to link against.
template class TEvalTypedProperty<int, evNumber>;
template class TEvalTypedProperty<bool, evLogical>;
template class TEvalTypedProperty<std::string, evString>;
template class TEvalTypedProperty<double, evDate>;
template class TEvalTypedProperty<TNativeObject*, evObjectRef>;

void TEvalVCLProperty::Assign(const TEvalVariable& source)
{
    TEvalVariable::Assign(source);
    if (auto* s = dynamic_cast<const TEvalVCLProperty*>(&source))
        Info = s->Info;
}

namespace {

using platform::component::TTypeKind;

// The engine kind that a published property reads as and accepts.
uint16_t KindOf(const platform::component::TPropInfo& info)
{
    // Enumerations with a boolean base type read as logical values, and other enumerations read as
    // their names. Floats of the TDateTime type read as dates. Any kind not listed gives evNull.
    const platform::component::TTypeInfo* type = info.PropType();
    switch (info.Kind()) {
    case TTypeKind::Integer:
    case TTypeKind::Int64: return evNumber;
    case TTypeKind::Enumeration: return type->BaseType()->IsBoolean() ? evLogical : evString;
    case TTypeKind::Float: return type->Is(platform::component::types::TDateTime()) ? evDate : evNumber;
    case TTypeKind::String:
    case TTypeKind::Char: return evString;
    case TTypeKind::Class: return evObjectRef;
    default: return evNull;
    }
}

} // namespace

// The instance and Info are checked before readability. Integer kinds pass through int64 to
// double, so magnitudes above 2^53 lose precision. An enumeration's ordinal becomes its name
// through EnumName.
void TEvalVCLProperty::GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result)
{
    TNativeObject* inst = InstanceOf(obj, instance);
    if (!inst || !Info)
        throw E_Eval(Fmt(msg::UnknownVariable, Name()));
    if (!Info->CanRead())
        throw E_Eval(msg::CannotExtract);
    platform::component::TPropValue v = platform::component::GetPropValue(*inst, *Info);
    calledOut = true;
    switch (KindOf(*Info)) {
    case evNumber:
        result = TEvalValue::FromNumber(Info->Kind() == TTypeKind::Float ? v.AsFloat() : double(v.AsInt64()));
        break;
    case evLogical: result = TEvalValue::FromBool(v.AsInt64() != 0); break;
    case evDate: result = TEvalValue::FromDate(v.AsFloat()); break;
    case evString:
        result = TEvalValue::FromString(Info->Kind() == TTypeKind::Enumeration ? Info->PropType()->EnumName(v.AsInt64())
                                                                               : v.AsString());
        break;
    case evObjectRef: {
        TNativeObject* o = v.AsObject();
        result = o ? TEvalValue::FromObjectRef(o, FindObjVMT(o)) : TEvalValue();
        break;
    }
    default: result = TEvalValue(); break;
    }
}

// The value is dereferenced in place. Object properties accept and drop the value before any
// check. The type is compared before CanWrite, so a wrong type on a read-only property reports
// ExpectedFound, not ReadOnly.
void TEvalVCLProperty::SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value, bool owned)
{
    TNativeObject* inst = InstanceOf(obj, instance);
    if (!inst || !Info)
        throw E_Eval(Fmt(msg::UnknownVariable, Name()));
    EvalDeref(value);
    uint16_t kind = KindOf(*Info);
    if (kind == evObjectRef) {
        // Writing an object property has no effect: the value is accepted and released.
        if (owned)
            value = TEvalValue();
        return;
    }
    if (value.Type != kind)
        throw E_Eval(Fmt(msg::ExpectedFound, EvalTypeName(kind), EvalTypeName(value.Type)));
    if (!Info->CanWrite())
        throw E_Eval(Fmt(msg::ReadOnly, Name()));
    platform::component::TPropValue v;
    switch (kind) {
    // Integer properties take the number rounded by EvalRound. Halves go to even, so 2.5 stores 2.
    // Strings, enumeration names included, go through the default branch as text.
    case evNumber:
        v = Info->Kind() == TTypeKind::Float ? platform::component::TPropValue(value.Number)
                                             : platform::component::TPropValue(int64_t(EvalRound(value.Number)));
        break;
    case evLogical: v = platform::component::TPropValue(value.Logical != 0); break;
    case evDate: v = platform::component::TPropValue(value.Number); break;
    default: v = platform::component::TPropValue(value.Text); break;
    }
    platform::component::SetPropValue(*inst, *Info, v);
    calledOut = true;
    if (owned)
        value = TEvalValue();
}

// An existing item with the same name is deleted and replaced unless it is read-only. Each object
// variable takes SlotCount's next value even when replacing, so slots are never reused: declaring
// x and then y gives slots 0 and 1, and declaring x again gives slot 2 and SlotCount 3.
bool TObjectVariables::Declare(const std::string& name, std::shared_ptr<TEvalVariable> item)
{
    bool isNew = true;
    if (TEvalVariable* old = Find(name)) {
        if (old->ReadOnly)
            throw E_Eval(Fmt(msg::ReadOnly, old->Name()));
        Delete(IndexOf(old));
        isNew = false;
    }
    item->SetName(name);
    if (auto* ov = dynamic_cast<TObjectVariable*>(item.get()))
        ov->Slot = SlotCount++;
    Add(std::move(item));
    return isNew;
}

// The collection keeps the shared pointer after Add, so the returned raw pointer stays valid while
// the item stays declared.
TVariable* TObjectVariables::AddVariable(const std::string& name)
{
    auto var = std::make_shared<TVariable>();
    Declare(name, var);
    return var.get();
}

// A null object, or one with no VMT, leaves the new variable at its default value. Otherwise the
// reference is written straight into the cell.
TVariable* TObjectVariables::AddObjectRef(const std::string& name, TNativeObject* obj)
{
    TVariable* var = AddVariable(name);
    if (obj)
        if (TEvalObjVMT* vmt = FindObjVMT(obj))
            var->Cell() = TEvalValue::FromObjectRef(obj, vmt);
    return var;
}

} // namespace orv::script
