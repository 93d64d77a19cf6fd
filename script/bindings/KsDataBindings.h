#pragma once

#include "script/bindings/KsClassBindings.h"
#include "platform/base/Variant.h"

namespace orv::platform::data {
class TField;
}

namespace orv::script {

// A field's value for a script member: a NULL reads as the empty value of
// the field's kind ('' for text, 0 for integers, false, 0 as currency for
// floats and decimals), other kinds give Null.
platform::base::TVariant GetFieldValue(const platform::data::TField& field);
// A field as an engine value by its kind: large integers keep their exact
// digits as a string, like texts and memos.
void FieldToEval(const platform::data::TField& field, TEvalValue& value);
// Stores an engine value into a field; arrays, objects and code blocks
// raise "Unsupported type ".
void EvalToField(const TEvalValue& value, platform::data::TField& field);

// "DataSet": navigation and editing members; the fields are its members,
// exchanged as variants.
class TEvalDataSetVMT : public TKsComponentVMT
{
public:
    explicit TEvalDataSetVMT(const std::string& name = "DataSet", const TEvalNativeClass* nativeClass = nullptr,
                             TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    int IndexOfMember(TNativeObject* instance, const std::string& name) override;
    void GetMemberVariant(TNativeObject* instance, int index, TVariant& result) override;
    void SetMemberVariant(TNativeObject* instance, int index, const TVariant& value) override;
};

class TKSDataSetVMT : public TEvalDataSetVMT
{
public:
    explicit TKSDataSetVMT(const std::string& name = "SqlDataset", const TEvalNativeClass* nativeClass = nullptr,
                           TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
};

// "Transaction": Start, Commit, RollBack, CommitRetaining.
class TKSTransactionVMT : public TKsComponentVMT
{
public:
    explicit TKSTransactionVMT(const std::string& name = "Transaction");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
};

// "SQL": a statement that scripts create; its result columns are members.
class TKSSQLVMT : public TKsComponentVMT
{
public:
    explicit TKSSQLVMT(const std::string& name = "SQL");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    TNativeObject* CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs* args,
                                  TEvalState* state) override;
    int IndexOfMember(TNativeObject* instance, const std::string& name) override;
    void GetMemberVariant(TNativeObject* instance, int index, TVariant& result) override;
    void SetMemberVariant(TNativeObject* instance, int index, const TVariant& value) override;
};

// "SqlParams": a statement's parameters by name.
class TKSSQLParamsVMT : public TEvalObjVMT
{
public:
    explicit TKSSQLParamsVMT(const std::string& name = "SqlParams");
    std::unique_ptr<TEvalObjVMT> NewSame(const std::string& name) const override;
    int IndexOfMember(TNativeObject* instance, const std::string& name) override;
    void GetMemberVariant(TNativeObject* instance, int index, TVariant& result) override;
    void SetMemberVariant(TNativeObject* instance, int index, const TVariant& value) override;
};

// Registers "DataSet", "SqlDataset", "Transaction", "SQL" and "SqlParams".
void RegisterDataBindings();

} // namespace orv::script
