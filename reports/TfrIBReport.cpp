/*
 * Connects reports to the database through process-wide slots for the database, the table
 * dictionary and a title-select function. TfrIBReport wraps each outermost preparation in one
 * transaction, also handed to scripts, and adds filter conditions to generated band SQL.
 * GenerateBandSQL builds a band's select from the text objects on that band. TfrDataset_IBDATASET
 * reads the select's rows through the report's transaction, holding field values assigned by
 * scripts in memory per record.
 */
#include "reports/TfrIBReport.h"

#include "reports/ReportScript.h"
#include "reports/TfrBand.h"
#include "reports/TfrBandView.h"
#include "reports/TfrMemoView.h"

#include "core/TGenSQL.h"
#include "core/TTableSet.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBTransaction.h"
#include "script/EvalVariables.h"
#include "script/bindings/KsDbComponents.h"

namespace orv::reports {

using platform::base::Exception;
using platform::base::TVariant;

// Each report's transaction is built with the pointer this holds when the report is constructed.
platform::db::TIBDatabase*& ReportDatabase()
{
    static platform::db::TIBDatabase* db = nullptr;
    return db;
}

// While null, GenerateBandSQL throws and AdjustBandSQL adds no table conditions.
core::TTableSet*& ReportTableSet()
{
    static core::TTableSet* set = nullptr;
    return set;
}

// Maps an object ID expression to the SQL selecting its title; while empty, a '%' field makes
// GenerateBandSQL throw.
std::function<std::string(const std::string&)>& ReportTitleSelect()
{
    static std::function<std::string(const std::string&)> fn;
    return fn;
}

ORV_IMPLEMENT_CLASS_NO_PROPS(TfrIBReport, TfrReport)

TfrIBReport::TfrIBReport(TComponent* owner)
    : TfrReport(owner), m_transaction(std::make_unique<platform::db::TIBTransaction>(ReportDatabase())),
      m_scriptTransaction(std::make_unique<script::TKsTransaction>(nullptr, m_transaction.get()))
{}

TfrIBReport::~TfrIBReport()
{
    // The designer window showing this report lets go of its views first.
    TellFreed();
    // Data sources read on the transaction: they go with the pages first.
    EMFPages.Clear();
    Pages.Clear();
    // A transaction still open is rolled back, not committed.
    if (m_transaction->InTransaction())
        m_transaction->Rollback();
}

static bool HasVariable(script::TPrivateVariables* vars, const std::string& name)
{
    return vars && vars->FindVar(name);
}

// A bound filter is added only when the view's ExplorerFilter has its bit, the table defines the
// field and the report has the variable; e.g. afFromDate with DateField DOC_DATE and alias D adds
// "D.DOC_DATE>=:FROM_DATE".
void TfrIBReport::AdjustBandSQL(core::TGenSQL* builder, TfrDataBandView* view)
{
    core::TTableSet* set = ReportTableSet();
    core::TTableConf* conf = set ? set->FindTable(view->TableName) : nullptr;
    std::string prefix = view->TableAlias.empty() ? std::string() : view->TableAlias + ".";
    if (conf) {
        struct TCondition
        {
            int bit;
            std::string field, op, variable;
        };
        const TCondition conditions[] = {
            {afObject, conf->IDField(), "=:ID", "ID"},
            {afGroup, conf->GIDField(), "=:GID", "GID"},
            {afFromDate, conf->DateField(), ">=:FROM_DATE", "FROM_DATE"},
            {afToDate, conf->DateField(), "<(:TO_DATE+1)", "TO_DATE"},
        };
        for (const auto& c : conditions)
            if ((view->ExplorerFilter & c.bit) && !c.field.empty() && HasVariable(Variables, c.variable))
                builder->AddWhere(prefix + c.field + c.op, view->TableAlias);
        // A view with a row per language (its titles in each) shows the
        // session's language only: otherwise every object prints once per
        // language, with an empty title where it has none in that language.
        if (const std::string lang = conf->LangIDField(); !lang.empty())
            builder->AddWhere(prefix + lang + "=" + std::to_string(set->LangId()), view->TableAlias);
    }
    // The report's OnBandSQL handler sees the builder last and can add conditions of its own.
    if (OnBandSQL)
        OnBandSQL(this, builder);
}

void TfrIBReport::BeforePrepare()
{
    TfrReport::BeforePrepare();
    // Scripts reach the report's transaction as _TRANSACTION.
    ScriptObject()->SetObjectVariable("_TRANSACTION", m_scriptTransaction.get());
    // Preparations nest; only the outermost starts the transaction and only the matching outermost
    // AfterPrepare commits it, also one that was already running.
    if (m_depth == 0 && !m_transaction->InTransaction())
        m_transaction->StartTransaction();
    ++m_depth;
}

void TfrIBReport::AfterPrepare()
{
    --m_depth;
    if (m_depth == 0 && m_transaction->InTransaction())
        m_transaction->Commit();
    TfrReport::AfterPrepare();
}

// ---- generated band SQL

std::string GenerateBandSQL(TfrDataBandView* view)
{
    // Builds a band's select: its table, one field for each text object with FieldText on the same
    // band, then the current report's conditions.
    core::TTableSet* set = ReportTableSet();
    if (!set)
        throw Exception("No table dictionary for generated band SQL");
    core::TGenSQL gen(set);
    gen.AddTable(view->TableName, view->TableAlias, 0);
    if (view->Parent)
        for (TfrView* v : view->Parent->Objects) {
            auto* m = platform::component::ObjectAs<TfrMemoView>(v);
            if (!m || m->FieldText.empty())
                continue;
            // A field typed into a text object is one of the band's table.
            const std::string& alias =
                m->TableAlias.empty() && m->ExpressionsInBrackets ? view->TableAlias : m->TableAlias;
            // A '%' prefix marks an object ID whose title is selected: e.g. "%OBJ_ID" with alias T
            // becomes ReportTitleSelect()("T.OBJ_ID").
            if (m->FieldText[0] != '%') {
                gen.AddField(m->FieldText, alias, m->FieldAlias, 0);
            } else {
                std::string id = m->FieldText.substr(1);
                if (!alias.empty())
                    id = alias + "." + id;
                if (!ReportTitleSelect())
                    throw Exception("No session for object titles");
                gen.AddField(ReportTitleSelect()(id), std::string(), m->FieldAlias, 0);
            }
        }
    // Without a current report the select gets no conditions.
    if (TfrReport* r = frEngine().CurReport)
        r->AdjustBandSQL(&gen, view);
    std::string sql;
    gen.GetSelectSQL(sql);
    return sql;
}

// ---- the database data source

TfrDataset_IBDATASET::TfrDataset_IBDATASET(TfrDataBandView* view) : TfrDataset(view) {}
TfrDataset_IBDATASET::~TfrDataset_IBDATASET() = default;

platform::data::TDataSet* TfrDataset_IBDATASET::DataSet() { return m_dataSet.get(); }

// The dataset is made on the first call with SQL, on the report's transaction; an empty SQL later
// reopens the existing select, and with none made only the base Open runs.
void TfrDataset_IBDATASET::Open(script::TPrivateVariables* variables, const std::string& sql)
{
    if (!m_dataSet && !sql.empty()) {
        auto* report = dynamic_cast<TfrIBReport*>(m_report);
        if (!report)
            throw Exception("A database data source needs a database report");
        m_dataSet = std::make_unique<platform::data::TIBDataSet>();
        m_dataSet->SetDatabase(ReportDatabase());
        m_dataSet->SetTransaction(&report->Transaction());
    }
    if (!sql.empty()) {
        m_dataSet->Close();
        m_dataSet->SelectSQL().SetText(sql);
        // Parameters are matched to report variables by name; one with no variable is not set
        // here.
        if (variables)
            for (const std::string& name : m_dataSet->ParamNames())
                if (script::TVariable* var = variables->FindVar(name)) {
                    TVariant v;
                    var->GetAsVariant(v);
                    m_dataSet->ParamByName(name).SetValue(v);
                }
    }
    // Values assigned by scripts belong to the previous run and are dropped.
    m_assigned.clear();
    TfrDataset::Open(variables, sql);
    if (m_dataSet)
        m_dataSet->Open();
}

void TfrDataset_IBDATASET::Close()
{
    if (m_dataSet)
        m_dataSet->Close();
}

void TfrDataset_IBDATASET::First()
{
    if (m_dataSet) {
        if (!m_dataSet->Active())
            m_dataSet->Open();
        m_dataSet->First();
    }
    TfrDataset::First();
}

void TfrDataset_IBDATASET::Next()
{
    if (m_dataSet)
        m_dataSet->Next();
    TfrDataset::Next();
}

void TfrDataset_IBDATASET::Prior()
{
    if (m_dataSet)
        m_dataSet->Prior();
    TfrDataset::Prior();
}

bool TfrDataset_IBDATASET::Eof()
{
    // The rows end the band whatever a count or a GetEOF handler says: past
    // the last row there is nothing to print but that row again.
    bool decided;
    // The decided flag goes unused: either the base saying end or the rows running out ends the
    // band.
    return BaseEof(decided) || (m_dataSet && m_dataSet->Eof());
}

bool TfrDataset_IBDATASET::FieldValue(const std::string& name, TVariant& value)
{
    platform::data::TField* f = m_dataSet ? m_dataSet->FindField(name) : nullptr;
    if (!f)
        return false;
    if (!m_assigned.empty())
        if (auto it = m_assigned.find({m_dataSet->RecNo(), platform::base::UpperCase(name)}); it != m_assigned.end()) {
            value = it->second;
            return true;
        }
    value = f->Value();
    return true;
}

bool TfrDataset_IBDATASET::SetFieldValue(const std::string& name, const TVariant& value)
{
    // The report's select has no statements to write rows back, and a report
    // changes nothing stored: the value holds for this record while the
    // report reads it.
    if (!m_dataSet || !m_dataSet->FindField(name))
        return false;
    m_assigned[{m_dataSet->RecNo(), platform::base::UpperCase(name)}] = value;
    return true;
}

} // namespace orv::reports
