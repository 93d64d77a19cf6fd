#pragma once

#include "script/EvalCollections.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::script {

class TCustomEvalObject;

// Everything a script reads or writes by name outside a procedure's locals.
class TEvalVariable : public TNameCollectionItem
{
public:
    bool ReadOnly = false;

    // A new, empty item of the same class (the virtual constructor).
    virtual std::shared_ptr<TEvalVariable> NewSame() const = 0;
    virtual void Assign(const TEvalVariable& source);
    // Owned: the item takes the value over; otherwise the caller keeps it.
    virtual void SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value, bool owned) = 0;
    virtual void GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result) = 0;
    // The value cell itself where reading and writing it is all the item
    // does (a plain variable), for the engine's number fast path.
    virtual TEvalValue* PlainCell() { return nullptr; }

protected:
    void StoreValue(TEvalValue& cell, TEvalValue& value, bool owned);
};

// One value cell.
class TVariable : public TEvalVariable
{
public:
    std::shared_ptr<TEvalVariable> NewSame() const override { return std::make_shared<TVariable>(); }
    void SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value, bool owned) override;
    void GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result) override;
    TEvalValue& Cell() { return m_value; }
    TEvalValue* PlainCell() override { return &m_value; }
    void GetAsVariant(TVariant& v);
    void SetAsVariant(const TVariant& v);

private:
    TEvalValue m_value;
};

// A class-level variable whose value lives in each script object.
class TObjectVariable : public TEvalVariable
{
public:
    int Slot = 0;
    TEvalValue InitialValue;

    std::shared_ptr<TEvalVariable> NewSame() const override { return std::make_shared<TObjectVariable>(); }
    void Assign(const TEvalVariable& source) override;
    void SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value, bool owned) override;
    void GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result) override;

private:
    TEvalValue* CellOf(TCustomEvalObject* obj, TNativeObject* instance);
};

// A property served by native getter and setter procedures over engine values.
class TEvalCommonProperty : public TEvalVariable
{
public:
    using Getter = std::function<void(TCustomEvalObject*, TNativeObject*, TEvalValue&)>;
    using Setter = std::function<void(TCustomEvalObject*, TNativeObject*, const TEvalValue&)>;
    Getter Get;
    Setter Set;

    std::shared_ptr<TEvalVariable> NewSame() const override { return std::make_shared<TEvalCommonProperty>(); }
    void Assign(const TEvalVariable& source) override;
    void SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value, bool owned) override;
    void GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result) override;
};

// Typed properties: the getter and setter see only the native instance.
template <class T, uint16_t Code>
class TEvalTypedProperty : public TEvalVariable
{
public:
    using Getter = std::function<T(TNativeObject*)>;
    using Setter = std::function<void(TNativeObject*, T)>;
    Getter Get;
    Setter Set;

    std::shared_ptr<TEvalVariable> NewSame() const override { return std::make_shared<TEvalTypedProperty>(); }
    void Assign(const TEvalVariable& source) override
    {
        TEvalVariable::Assign(source);
        if (auto* s = dynamic_cast<const TEvalTypedProperty*>(&source)) {
            Get = s->Get;
            Set = s->Set;
        }
    }
    void SetValue(TCustomEvalObject*, TNativeObject* instance, TEvalValue& value, bool owned) override;
    void GetValue(TCustomEvalObject*, TNativeObject* instance, TEvalValue& result) override;
};

using TEvalIntegerProperty = TEvalTypedProperty<int, evNumber>;
using TEvalBooleanProperty = TEvalTypedProperty<bool, evLogical>;
using TEvalStringProperty = TEvalTypedProperty<std::string, evString>;
using TEvalDateTimeProperty = TEvalTypedProperty<double, evDate>;
using TEvalObjectProperty = TEvalTypedProperty<TNativeObject*, evObjectRef>;

// A published property of a native class, read and written on the native
// instance through the component model's property information.
class TEvalVCLProperty : public TEvalVariable
{
public:
    const platform::component::TPropInfo* Info = nullptr;

    std::shared_ptr<TEvalVariable> NewSame() const override { return std::make_shared<TEvalVCLProperty>(); }
    void Assign(const TEvalVariable& source) override;
    void SetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& value, bool owned) override;
    void GetValue(TCustomEvalObject* obj, TNativeObject* instance, TEvalValue& result) override;
};

// A named set of variable items; object variables take slots.
class TObjectVariables : public TNameCollection
{
public:
    int SlotCount = 0;

    TEvalVariable* Find(const std::string& name) { return static_cast<TEvalVariable*>(FindByName(name)); }
    TEvalVariable* Var(int i) const { return static_cast<TEvalVariable*>(Item(i)); }
    std::shared_ptr<TEvalVariable> VarPtr(int i) const { return std::static_pointer_cast<TEvalVariable>(ItemPtr(i)); }
    // True when the name was new. An existing read-only item refuses.
    bool Declare(const std::string& name, std::shared_ptr<TEvalVariable> item);
    TVariable* AddVariable(const std::string& name);
    TVariable* AddObjectRef(const std::string& name, TNativeObject* obj);
};

// A free-standing set of plain variables, reachable from scripts as "Variables".
class TPrivateVariables : public TObjectVariables, public TNativeObject
{
    ORV_CLASS(TPrivateVariables, TNativeObject)

public:
    TVariable* FindVar(const std::string& name) { return static_cast<TVariable*>(FindByName(name)); }
    // The next of the sets a parameter line keeps ready (TEvalParams).
    TPrivateVariables* NextReady = nullptr;
};

} // namespace orv::script
