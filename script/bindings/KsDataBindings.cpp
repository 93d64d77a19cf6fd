/*
 * Exposes data sets, transactions, SQL statements and their parameters to scripts, and converts
 * values between fields and the engine. Each VMT adds its script methods and properties in
 * AddMembers as lambdas. These recover the native object from the call's instance and throw
 * "Invalid class typecast" when it is the wrong kind. Member lookup by name goes through
 * IndexOfMember, whose index is then passed to GetMemberVariant or SetMemberVariant: a field
 * position for data sets, a result-column index for statements, a parameter index for parameter
 * sets. RegisterDataBindings creates one VMT per script class name.
 */
#include "script/bindings/KsDataBindings.h"

#include "script/bindings/KsDbComponents.h"
#include "script/SysLib.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

namespace orv::script {

using platform::base::TBcd;
using platform::base::TVariant;
using platform::component::ObjectAs;
using platform::data::TDataSet;
using platform::data::TField;
using platform::data::TFieldType;

// --- Field conversions

TVariant GetFieldValue(const TField& field)
{
    // A non-null field gives its own value; only a NULL falls through to the per-kind defaults
    // below, so a script reading a NULL integer field sees 0, not Null.
    if (!field.IsNull())
        return field.Value();
    switch (field.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString: return TVariant(std::string());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftLargeint: return TVariant(0);
    case TFieldType::ftBoolean: return TVariant(false);
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: return TVariant::Currency(TBcd{0, 4});
    // Kinds not listed here, such as dates and blobs, keep the field's own Value() even when NULL.
    default: return field.Value();
    }
}

void FieldToEval(const TField& field, TEvalValue& value)
{
    // Every numeric kind in this list passes through AsFloat, so a currency or BCD field becomes a
    // double; ftLargeint is not listed and reaches the string branch.
    switch (field.DataType()) {
    case TFieldType::ftBoolean: value = TEvalValue::FromBool(field.AsBoolean()); break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    // A NULL date, time or timestamp becomes the date value 0 rather than Null.
    case TFieldType::ftDateTime: value = TEvalValue::FromDate(field.IsNull() ? 0 : field.AsDateTime()); break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD: value = TEvalValue::FromNumber(field.AsFloat()); break;
    default: value = TEvalValue::FromString(field.AsString()); break;
    }
}

void EvalToField(const TEvalValue& source, TField& field)
{
    // Works on a copy so EvalDeref can follow a reference without changing the caller's value.
    TEvalValue value = source;
    EvalDeref(value);
    switch (value.Type) {
    // Any non-zero logical is stored as true.
    case evLogical: field.SetAsBoolean(value.Logical != 0); break;
    case evString: field.SetAsString(value.Text); break;
    case evDate: field.SetAsDateTime(value.Number); break;
    // Null clears the field instead of storing a typed value.
    case evNull: field.Clear(); break;
    case evNumber: field.SetAsFloat(value.Number); break;
    default: throw platform::base::Exception("Unsupported type " + EvalTypeName(value.Type));
    }
}

// --- Data sets

namespace {

TDataSet& DataSetOf(TNativeObject* instance)
{
    // ObjectAs gives null for an instance of another class, so a data set member called on a wrong
    // object raises here instead of dereferencing null.
    auto* ds = ObjectAs<TDataSet>(instance);
    if (!ds)
        throw platform::base::Exception("Invalid class typecast");
    return *ds;
}

TKsSQL& StatementOf(TNativeObject* instance)
{
    auto* q = ObjectAs<TKsSQL>(instance);
    if (!q)
        throw platform::base::Exception("Invalid class typecast");
    return *q;
}

using TDataSetAction = void (*)(TDataSet&);

} // namespace

TEvalDataSetVMT::TEvalDataSetVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                                 TEvalInstanceFactory instanceClass)
    : TKsComponentVMT(name, nativeClass ? nativeClass : TDataSet::StaticClass(), instanceClass)
{
    EngineValueMembers = false;
}

std::unique_ptr<TEvalObjVMT> TEvalDataSetVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TEvalDataSetVMT>(name, NativeClass, InstanceClass);
}

void TEvalDataSetVMT::AddMembers()
{
    TKsComponentVMT::AddMembers();
    // Plain actions share one wrapper: each returns Null to the script and only forwards to the
    // data set.
    const std::pair<const char*, TDataSetAction> actions[] = {
        {"OPEN", [](TDataSet& d) { d.Open(); }},       {"CLOSE", [](TDataSet& d) { d.Close(); }},
        {"FIRST", [](TDataSet& d) { d.First(); }},     {"LAST", [](TDataSet& d) { d.Last(); }},
        {"PRIOR", [](TDataSet& d) { d.Prior(); }},     {"APPEND", [](TDataSet& d) { d.Append(); }},
        {"INSERT", [](TDataSet& d) { d.Insert(); }},   {"EDIT", [](TDataSet& d) { d.Edit(); }},
        {"POST", [](TDataSet& d) { d.Post(); }},       {"CANCEL", [](TDataSet& d) { d.Cancel(); }},
        {"DELETE", [](TDataSet& d) { d.Delete(); }},   {"REFRESH", [](TDataSet& d) { d.Refresh(); }},
    };
    for (auto [name, action] : actions)
        AddMethod(name, [action](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
            result = TEvalValue();
            action(DataSetOf(info.Instance));
        });
    // NEXT and MOVEBY share one body: with no first argument (Null) it calls Next(), otherwise
    // MoveBy(n); so NEXT() moves one row, MOVEBY(-2) moves back two and NEXT(3) acts like
    // MOVEBY(3).
    auto move = [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        TDataSet& d = DataSetOf(info.Instance);
        if (args.ArgType(0) == evNull)
            d.Next();
        else
            d.MoveBy(syslib::IntArg(args, 0));
    };
    AddMethod("NEXT", move);
    AddMethod("MOVEBY", move);

    using TTest = bool (*)(const TDataSet&);
    const std::pair<const char*, TTest> tests[] = {
        {"BOF", [](const TDataSet& d) { return d.Bof(); }},
        {"EOF", [](const TDataSet& d) { return d.Eof(); }},
        {"ISEMPTY", [](const TDataSet& d) { return d.IsEmpty(); }},
    };
    // BOF, EOF and ISEMPTY are each registered as a method and as a read-only property, so a
    // script may write ds.EOF or ds.EOF() alike.
    for (auto [name, test] : tests) {
        AddMethod(name, [test](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
            result = TEvalValue::FromBool(test(DataSetOf(info.Instance)));
        });
        AddBooleanProperty(name, [test](TNativeObject* inst) { return test(DataSetOf(inst)); });
    }
    // RECNO is likewise both a method and a read-only integer property.
    AddMethod("RECNO", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue::FromNumber(DataSetOf(info.Instance).RecNo());
    });
    AddIntegerProperty("RECNO", [](TNativeObject* inst) { return DataSetOf(inst).RecNo(); });
    AddIntegerProperty("RECORDCOUNT", [](TNativeObject* inst) { return DataSetOf(inst).RecordCount(); });
    AddBooleanProperty("MODIFIED", [](TNativeObject* inst) { return DataSetOf(inst).Modified(); });
    // Active is the only property added here with a setter; assigning it goes to SetActive.
    AddBooleanProperty(
        "Active", [](TNativeObject* inst) { return DataSetOf(inst).Active(); },
        [](TNativeObject* inst, bool v) { DataSetOf(inst).SetActive(v); });
}

int TEvalDataSetVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    // Unlike DataSetOf this does not throw: a wrong instance or an unknown field name gives -1,
    // meaning no such member.
    auto* ds = ObjectAs<TDataSet>(instance);
    TField* f = ds ? ds->FindField(name) : nullptr;
    if (!f)
        return -1;
    // The member index is the field's position in FieldList(), found by comparing pointers; the
    // variant accessors below pass that index to Fields().
    const auto& fields = ds->FieldList();
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == f)
            return int(i);
    return -1;
}

void TEvalDataSetVMT::GetMemberVariant(TNativeObject* instance, int index, TVariant& result)
{
    // Reads through GetFieldValue, so a NULL field arrives as its kind's empty value.
    result = GetFieldValue(*DataSetOf(instance).Fields(index));
}

void TEvalDataSetVMT::SetMemberVariant(TNativeObject* instance, int index, const TVariant& value)
{
    // Writes the variant straight into the field; no NULL default applies on the way in.
    DataSetOf(instance).Fields(index)->SetValue(value);
}

// Same members as DataSet; only the default native class differs, TIBDataSet when none is passed.
TKSDataSetVMT::TKSDataSetVMT(const std::string& name, const TEvalNativeClass* nativeClass,
                             TEvalInstanceFactory instanceClass)
    : TEvalDataSetVMT(name, nativeClass ? nativeClass : platform::data::TIBDataSet::StaticClass(), instanceClass)
{
}

std::unique_ptr<TEvalObjVMT> TKSDataSetVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSDataSetVMT>(name, NativeClass, InstanceClass);
}

// --- Transactions

TKSTransactionVMT::TKSTransactionVMT(const std::string& name)
    : TKsComponentVMT(name, TKsTransaction::StaticClass())
{
}

std::unique_ptr<TEvalObjVMT> TKSTransactionVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSTransactionVMT>(name);
}

void TKSTransactionVMT::AddMembers()
{
    TKsComponentVMT::AddMembers();
    using TAction = void (*)(platform::db::TIBTransaction&);
    const std::pair<const char*, TAction> actions[] = {
        {"Start", [](platform::db::TIBTransaction& t) { t.StartTransaction(); }},
        {"Commit", [](platform::db::TIBTransaction& t) { t.Commit(); }},
        {"RollBack", [](platform::db::TIBTransaction& t) { t.Rollback(); }},
        {"CommitRetaining", [](platform::db::TIBTransaction& t) { t.CommitRetaining(); }},
    };
    // Each action reaches the native transaction through Transaction(), whether the component owns
    // it or holds one from the session.
    for (auto [name, action] : actions)
        AddMethod(name, [action](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
            result = TEvalValue();
            auto* t = ObjectAs<TKsTransaction>(info.Instance);
            if (!t)
                throw platform::base::Exception("Invalid class typecast");
            action(t->Transaction());
        });
}

// --- SQL statements

TKSSQLVMT::TKSSQLVMT(const std::string& name) : TKsComponentVMT(name, TKsSQL::StaticClass())
{
    EngineValueMembers = false;
}

std::unique_ptr<TEvalObjVMT> TKSSQLVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSSQLVMT>(name);
}

void TKSSQLVMT::AddMembers()
{
    TKsComponentVMT::AddMembers();
    // Open runs the statement with ExecQuery; its result columns then become members through
    // IndexOfMember.
    AddMethod("Open", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        StatementOf(info.Instance).SQL().ExecQuery();
    });
    AddMethod("Close", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        StatementOf(info.Instance).SQL().Close();
    });
    AddMethod("Next", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue();
        StatementOf(info.Instance).SQL().Next();
    });
    AddMethod("Eof", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
        result = TEvalValue::FromBool(StatementOf(info.Instance).SQL().Eof());
    });
    AddBooleanProperty("EOF", [](TNativeObject* inst) { return StatementOf(inst).SQL().Eof(); });
    // Reading Params prepares the statement on first use (see TKsSQL::Params), so it can start and
    // commit a transaction.
    AddObjectProperty("Params", [](TNativeObject* inst) -> TNativeObject* { return StatementOf(inst).Params(); });
    AddStringProperty(
        "Text", [](TNativeObject* inst) { return StatementOf(inst).SQL().SQL(); },
        [](TNativeObject* inst, std::string text) { StatementOf(inst).SQL().SetSQL(std::move(text)); });
}

TNativeObject* TKSSQLVMT::CreateInstance(TSystemEval* eval, TEvalObject* obj, TEvalFuncArgs* args, TEvalState* state)
{
    // The owner comes from the script's _OWNER variable and becomes the statement's component
    // owner.
    platform::component::TComponent* owner = GetOwnerComponent(eval, state, obj);
    TKsTransaction* transaction = nullptr;
    // The transaction comes from the script variable _TRANSACTION only when there is an evaluator
    // and the second argument is absent or Null; otherwise the statement starts with none.
    if (eval && (!args || args->ArgType(1) == evNull))
        transaction = static_cast<TKsTransaction*>(
            eval->GetObjectVariable("_TRANSACTION", state, obj, TKsTransaction::StaticClass()));
    auto* q = new TKsSQL(owner);
    // Watched like every object CREATE makes, so the script's Free and the engine's shutdown both
    // reach it.
    WatchScriptInstance(q);
    q->SetTransaction(transaction);
    return q;
}

int TKSSQLVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    auto* q = ObjectAs<TKsSQL>(instance);
    // Members are result columns by name; a wrong instance or an unknown column gives -1.
    return q ? q->SQL().FieldIndex(name) : -1;
}

void TKSSQLVMT::GetMemberVariant(TNativeObject* instance, int index, TVariant& result)
{
    // Column values pass through SQLVarToVariant, so a scaled NUMERIC column stays an exact
    // number.
    result = SQLVarToVariant(StatementOf(instance).SQL().Fields(index));
}

void TKSSQLVMT::SetMemberVariant(TNativeObject* instance, int index, const TVariant& value)
{
    // Assigning a column member writes into that column's SQL variable through SetParamValue.
    platform::data::SetParamValue(StatementOf(instance).SQL().Fields(index), value);
}

TKSSQLParamsVMT::TKSSQLParamsVMT(const std::string& name) : TEvalObjVMT(name, TKsSQLParams::StaticClass()) {}

std::unique_ptr<TEvalObjVMT> TKSSQLParamsVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TKSSQLParamsVMT>(name);
}

namespace {

platform::db::TIBSQL& ParamsStatement(TNativeObject* instance)
{
    // A parameter set with no statement is rejected the same way as a wrong class.
    auto* p = ObjectAs<TKsSQLParams>(instance);
    if (!p || !p->Statement())
        throw platform::base::Exception("Invalid class typecast");
    return p->Statement()->SQL();
}

} // namespace

int TKSSQLParamsVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    auto* p = ObjectAs<TKsSQLParams>(instance);
    // No throw here: a wrong or detached instance, or an unknown name, gives -1.
    return p && p->Statement() ? p->Statement()->SQL().ParamIndex(name) : -1;
}

void TKSSQLParamsVMT::GetMemberVariant(TNativeObject* instance, int index, TVariant& result)
{
    result = SQLVarToVariant(ParamsStatement(instance).Params(index));
}

void TKSSQLParamsVMT::SetMemberVariant(TNativeObject* instance, int index, const TVariant& value)
{
    // Parameter writes go through the same SetParamValue as statement columns.
    platform::data::SetParamValue(ParamsStatement(instance).Params(index), value);
}

void RegisterDataBindings()
{
    TEvalObjVMT::Create<TEvalDataSetVMT>("DataSet");
    TEvalObjVMT::Create<TKSDataSetVMT>("SqlDataset");
    TEvalObjVMT::Create<TKSTransactionVMT>("Transaction");
    TEvalObjVMT::Create<TKSSQLVMT>("SQL");
    // SqlParams takes its script name from the constructor's default.
    TEvalObjVMT::Create<TKSSQLParamsVMT>();
}

} // namespace orv::script
