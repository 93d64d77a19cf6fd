/*
 * Turns filter variables into SQL where-clause text, select-list fields and parameter values,
 * after checking each used item's names against the database catalogue. AddFilterConditions runs
 * TFilterNameCheck::Check on each variable that adds a condition or a select field, then hands
 * FilterCondition's text to the generator. SetFilterParams later fills the parameters those
 * conditions name, using the same HasText/HasDate/HasObject tests, so a condition and its
 * parameter agree. TFilterNameCheck caches each catalogue answer per procedure flag, relation and
 * field, so a repeated item costs one query. ReportParameters copies the variables for a report,
 * replacing a U_LIKE text with its pattern.
 */
#include "reports/filter/FilterConditions.h"

#include "core/TGenSQL.h"
#include "objects/FilterVariables.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/base/Variant.h"
#include "platform/data/Params.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/SQLIdentifier.h"
#include "script/EvalValue.h"

#include <cmath>

namespace orv::reports::filter {

using namespace orv::platform;
using objects::TFilterVariable;
using objects::TFilterVariables;

namespace {

// "U_LIKE" is the one operator that FilterCondition rewrites into UPPER(field) LIKE, and whose
// text value is upper-cased and wrapped in '%'.
bool IsULike(const TFilterVariable& v) { return base::UpperCase(v.xOperator) == "U_LIKE"; }

// The text of a "C" value; empty for Null.
std::string TextOf(const TFilterVariable& v)
{
    // The conversion works on a local copy of the cell, so the variable's own value is left as it
    // is.
    script::TEvalValue copy = const_cast<TFilterVariable&>(v).Cell();
    base::TVariant variant;
    script::EvalToVariant(copy, false, variant);
    return variant.IsNull() ? std::string() : variant.AsString();
}

// A "C" item counts only when its text is non-empty, so an empty or Null text adds no condition.
bool HasText(const TFilterVariable& v) { return v.VarType == "C" && !TextOf(v).empty(); }
bool HasDate(const TFilterVariable& v)
{
    const script::TEvalValue& c = const_cast<TFilterVariable&>(v).Cell();
    // A date of 0, or a cell of any other type, counts as no date.
    return v.VarType == "D" && c.Type == script::evDate && c.Number != 0;
}
bool HasObject(const TFilterVariable& v)
{
    const script::TEvalValue& c = const_cast<TFilterVariable&>(v).Cell();
    // An object id of 0 means no object was chosen.
    return v.VarType == "O" && c.Type == script::evNumber && c.Number != 0;
}
bool IsNullValue(const TFilterVariable& v) { return const_cast<TFilterVariable&>(v).Cell().Type == script::evNull; }

// Only these three cases yield a condition; other variable types add nothing, even when they hold
// a value.
bool AddsCondition(const TFilterVariable& v) { return HasText(v) || HasDate(v) || HasObject(v); }
bool AddsSelectField(const TFilterVariable& v)
{
    // This tests only for Null, so an item can select its field without adding a condition. For
    // example, an "=" object item on "M" holding the number 0 fails HasObject but is not Null.
    return v.xOperator == "=" && v.TableAlias == "M" && !IsNullValue(v);
}

// An empty alias gives a bare field name; the alias "M" gives "M.".
std::string Prefix(const TFilterVariable& v) { return v.TableAlias.empty() ? std::string() : v.TableAlias + "."; }

} // namespace

bool IsFilterOperator(const std::string& op)
{
    static const char* const known[] = {"=",          "<>",        "!=",      "<",        ">",
                                        "<=",         ">=",        "LIKE",    "NOT LIKE", "STARTING",
                                        "STARTING WITH", "CONTAINING", "NOT CONTAINING", "U_LIKE"};
    // Trimming and upper-casing let " like " match "LIKE"; "STARTING WITH" still needs exactly one
    // blank inside it.
    const std::string up = base::UpperCase(base::Trim(op));
    for (const char* k : known)
        if (up == k)
            return true;
    return false;
}

// ------------------------------------------------------------ name check

TFilterNameCheck::TFilterNameCheck(db::TIBTransaction& transaction)
    : m_transaction(transaction), m_sql(std::make_unique<db::TIBSQL>(transaction.DefaultDatabase(), &transaction))
{
}

TFilterNameCheck::~TFilterNameCheck() = default;

bool TFilterNameCheck::Exists(const std::string& relation, const std::string& field)
{
    return Look(false, relation, field);
}

bool TFilterNameCheck::Returns(const std::string& procedure, const std::string& field)
{
    return Look(true, procedure, field);
}

bool TFilterNameCheck::Look(bool procedure, const std::string& relation, const std::string& field)
{
    // The procedure flag is part of the key, so a table and a procedure with the same name are
    // cached apart. Empty names, which mean "any", are part of the key too.
    auto key = std::make_tuple(procedure, relation, field);
    if (auto it = m_cache.find(key); it != m_cache.end())
        return it->second;
    // The method starts and commits its own transaction only when none is active, so a transaction
    // the caller is running stays open.
    const bool started = !m_transaction.InTransaction();
    if (started)
        m_transaction.StartTransaction();
    db::TIBSQL& q = *m_sql;
    // Either name may be empty: any relation with that column, or the
    // relation with any column. A procedure's columns are its outputs.
    std::string sql = procedure ? "select first 1 1 from RDB$PROCEDURE_PARAMETERS where RDB$PARAMETER_TYPE=1"
                                : "select first 1 1 from RDB$RELATION_FIELDS where 1=1";
    // Each non-empty name adds one filter; with both names empty, the query asks whether the
    // catalogue has any row at all.
    if (!field.empty())
        sql += procedure ? " and RDB$PARAMETER_NAME=:F" : " and RDB$FIELD_NAME=:F";
    if (!relation.empty())
        sql += procedure ? " and RDB$PROCEDURE_NAME=:R" : " and RDB$RELATION_NAME=:R";
    q.SetSQL(sql);
    if (!field.empty())
        q.ParamByName("F").SetAsString(field);
    if (!relation.empty())
        q.ParamByName("R").SetAsString(relation);
    q.ExecQuery();
    // "first 1" means a single row settles the answer; Eof right after ExecQuery means nothing
    // matched.
    const bool found = !q.Eof();
    q.Close();
    if (started)
        m_transaction.Commit();
    // Negative answers are cached as well, so a missing name is not looked up again.
    m_cache[key] = found;
    return found;
}

void TFilterNameCheck::Check(const TFilterVariable& v, const core::TGenSQL& gen)
{
    const std::string item = "Filter item \"" + v.Name() + "\"";
    // Every name is checked as a plain identifier before any of it can be spliced into statement
    // text; the order is name, operator, alias, field.
    if (!db::IsPlainIdentifier(v.Name()))
        throw base::Exception(item + ": its name is not a plain identifier");
    if (!IsFilterOperator(v.xOperator))
        throw base::Exception(item + ": unknown operator \"" + v.xOperator + "\"");
    if (!v.TableAlias.empty() && !db::IsPlainIdentifier(v.TableAlias))
        throw base::Exception(item + ": the alias \"" + v.TableAlias + "\" is not a plain identifier");
    if (!db::IsPlainIdentifier(v.FieldName))
        throw base::Exception(item + ": the field \"" + v.FieldName + "\" is not a plain identifier");
    // Unquoted names are stored upper-cased.
    const std::string field = base::UpperCase(v.FieldName);
    std::string relation;
    // The alias is matched to the generator's tables without regard to case; a source that is not
    // a plain identifier leaves relation empty.
    if (!v.TableAlias.empty())
        for (const auto& t : gen.Tables())
            if (base::SameText(t->Alias, v.TableAlias) && db::IsPlainIdentifier(t->Source)) {
                relation = base::UpperCase(t->Source);
                break;
            }
    // The relation is tried first as a stored relation, then as a selectable procedure; once
    // either is found, the field must belong to it. For example, alias "M" over DOCS with field
    // "xdate" checks DOCS and XDATE.
    if (!relation.empty() && Exists(relation, std::string())) {
        if (Exists(relation, field))
            return;
        throw base::Exception(item + ": \"" + v.FieldName + "\" is not a column of " + relation);
    }
    if (!relation.empty() && Returns(relation, std::string())) {
        if (Returns(relation, field))
            return;
        throw base::Exception(item + ": \"" + v.FieldName + "\" is not a column of " + relation);
    }
    // An alias over a source the catalogue does not list: the field must
    // still be some stored column.
    if (!Exists(std::string(), field))
        throw base::Exception(item + ": there is no column \"" + v.FieldName + "\"");
}

// ------------------------------------------------------------ conditions

std::string FilterCondition(const TFilterVariable& v)
{
    // AddFilterConditions calls this only when a condition exists; other callers get "" for an
    // item without a value.
    if (!AddsCondition(v))
        return {};
    const std::string op = base::Trim(v.xOperator);
    // Date and object items compare with a bare parameter named after the variable: FROM_DATE on
    // M.XDATE gives "M.XDATE >= :FROM_DATE".
    if (!HasText(v))
        return Prefix(v) + v.FieldName + " " + op + " :" + v.Name();
    // The server would give a bare parameter its column's width and refuse a
    // longer text (and a LIKE pattern's added '%') with a truncation error;
    // as wide as any typed text, a longer value is compared and matches
    // nothing, or works as the pattern it is.
    const std::string param = "CAST(:" + v.Name() + " AS VARCHAR(8191))";
    // For example, item NAME on alias M gives "UPPER(M.NAME) LIKE CAST(:NAME AS VARCHAR(8191))";
    // the '%' marks and upper-casing come from SetFilterParams.
    if (IsULike(v))
        return "UPPER(" + Prefix(v) + v.FieldName + ") LIKE " + param;
    return Prefix(v) + v.FieldName + " " + op + " " + param;
}

void AddFilterConditions(TFilterVariables& vars, core::TGenSQL& gen, TFilterNameCheck& check)
{
    for (int i = 0; i < vars.Count(); ++i) {
        // Variables that are not TFilterVariable are skipped.
        auto* v = dynamic_cast<TFilterVariable*>(vars.Var(i));
        if (!v)
            continue;
        const bool condition = AddsCondition(*v);
        const bool select = AddsSelectField(*v);
        if (!condition && !select)
            continue;
        // A refusal throws out of the loop after earlier items have already been added to gen.
        check.Check(*v, gen);
        if (condition)
            gen.AddWhere(FilterCondition(*v), "");
        // The field is added only once, even when several items select it.
        if (select && !gen.FindField(v->FieldName, "M", ""))
            gen.AddField(v->FieldName, "M", "", 0);
    }
}

void SetFilterParams(TFilterVariables& vars, data::TParams& params)
{
    for (int i = 0; i < vars.Count(); ++i) {
        auto* v = dynamic_cast<TFilterVariable*>(vars.Var(i));
        if (!v)
            continue;
        // The parameter is found by the variable's name, the same ":Name" that FilterCondition
        // writes.
        data::TParam* p = params.FindParam(v->Name());
        if (!p)
            continue;
        // A U_LIKE text becomes its pattern: "abc" is sent as "%ABC%".
        if (HasText(*v))
            p->SetAsString(IsULike(*v) ? "%" + base::UpperCase(TextOf(*v)) + "%" : TextOf(*v));
        else if (HasDate(*v))
            p->SetAsDateTime(v->Cell().Number);
        else if (HasObject(*v))
            p->SetAsInteger(static_cast<int>(std::lround(v->Cell().Number)));
    }
}

std::unique_ptr<TFilterVariables> ReportParameters(TFilterVariables& vars)
{
    auto copy = std::make_unique<TFilterVariables>();
    for (int i = 0; i < vars.Count(); ++i) {
        script::TEvalVariable* from = vars.Var(i);
        script::TEvalValue value;
        // The value is read once, before the fields are copied; only a U_LIKE text replaces it
        // with the pattern.
        from->GetValue(nullptr, nullptr, value);
        if (auto* v = dynamic_cast<TFilterVariable*>(from)) {
            TFilterVariable* to = copy->AddFilterVariable(v->Name());
            to->TITLE = v->TITLE;
            to->VarType = v->VarType;
            to->TableAlias = v->TableAlias;
            to->FieldName = v->FieldName;
            to->xOperator = v->xOperator;
            to->GID = v->GID;
            to->xData = v->xData;
            to->ObjID = v->ObjID;
            to->FLAGS = v->FLAGS;
            to->Kind = v->Kind;
            if (HasText(*v) && IsULike(*v))
                value = script::TEvalValue::FromString("%" + base::UpperCase(TextOf(*v)) + "%");
            to->SetValue(nullptr, nullptr, value, true);
        } else {
            // A variable that is not a filter item is copied by name and value only.
            copy->AddVariable(from->Name())->SetValue(nullptr, nullptr, value, true);
        }
    }
    return copy;
}

} // namespace orv::reports::filter
