/*
 * Edits one table's posting rules in KSN$TABLERULE and its trigger variables in KSN$FIELDS (mode
 * 'V') for one folder, together with the calculation and title texts of the table and the folder,
 * and rebuilds the table triggers on save. One read-committed nowait transaction is shared by both
 * datasets and the m_sql statement: nothing is committed until Save, which posts pending rows,
 * writes changed texts, rebuilds triggers and commits, while Cancel and the destructor roll back.
 * Init must come first: it resolves the folder and opens both datasets. m_shown, m_held and
 * m_written track what the window shows, what the open transaction holds and whether rows were
 * written, which is what HasChanges and Save compare.
 */
#include "config/rules/PostingRules.h"

#include "config/triggers/SQLTextCheck.h"
#include "config/triggers/TTriggerGenerator.h"
#include "core/CloseGuard.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <utility>

using namespace orv::platform::db;
using namespace orv::platform::data;
using orv::platform::base::Exception;

namespace orv::config::rules {

// The debit then credit object columns; each column X has companions ID_X (the object id) and VX
// (its title) in the select.
const char* const RuleObjectColumns[8] = {"DR", "OD1", "OD2", "OD3", "CR", "OC1", "OC2", "OC3"};

namespace {

bool IsRuleObjectColumn(const std::string& name)
{
    // Exact, case-sensitive match against the eight names.
    for (const char* c : RuleObjectColumns)
        if (name == c)
            return true;
    return false;
}

void SetLines(platform::base::TStringList& list, const std::string& text)
{
    list.Clear();
    list.Add(text);
}

} // namespace

TPostingRules::TPostingRules(core::Tdm& session)
    : m_session(session), m_transaction(std::make_unique<TIBTransaction>()), m_sql(std::make_unique<TIBSQL>()),
      m_rules(std::make_unique<TIBDataSet>()), m_vars(std::make_unique<TIBDataSet>())
{
    m_transaction->SetDefaultDatabase(session.DB.get());
    auto& p = m_transaction->Params();
    p.Add("read_committed");
    p.Add("rec_version");
    p.Add("nowait");
    m_sql->SetDatabase(session.DB.get());
    m_sql->SetTransaction(m_transaction.get());
    SetupRules();
    SetupVars();
    // Posted or deleted rows sit uncommitted until Save, so any such write counts as a change.
    for (TIBDataSet* d : {m_rules.get(), m_vars.get()}) {
        d->AfterPost = [this](TDataSet*) { m_written = true; };
        d->AfterDelete = [this](TDataSet*) { m_written = true; };
    }
}

TPostingRules::~TPostingRules()
{
    m_rules->Close();
    m_vars->Close();
    // Closing without Save discards every row and text written.
    if (m_transaction->InTransaction())
        m_transaction->Rollback();
}

void TPostingRules::SetupRules()
{
    TIBDataSet& d = *m_rules;
    d.SetDatabase(m_session.DB.get());
    d.SetTransaction(m_transaction.get());
    auto title = [this](const std::string& id, const std::string& alias) {
        return m_session.ObjTitleSelect(id, alias);
    };
    // Object columns read as "" for NULL: the grid then asks the field for its
    // text, which is the fixed object's title.
    std::string select =
        "select T.NUMRULE,T.XDATE,T.XSUM,T.RULEVALID,coalesce(T.DR, '') DR, T.ID_DR," + title("T.ID_DR", "VDR");
    // Per side the select gets the main column (DR before the loop, CR here), then O?1 to O?3 and
    // C?, Q?1, Q?2; for "C" with k = 2 it adds ",coalesce(T.OC2, '') OC2, T.ID_OC2," and the title
    // of ID_OC2 as VOC2.
    for (const char* side : {"D", "C"}) {
        const std::string s = side;
        if (s == "C")
            select += ",coalesce(T.CR, '') CR, T.ID_CR," + title("T.ID_CR", "VCR");
        for (int k = 1; k <= 3; ++k) {
            const std::string col = "O" + s + std::to_string(k);
            select += ",coalesce(T." + col + ", '') " + col + ", T.ID_" + col + "," + title("T.ID_" + col, "V" + col);
        }
        select += ",T.C" + s + ", T.Q" + s + "1, T.Q" + s + "2";
    }
    select += " from KSN$TABLERULE T where T.GID=:GID and T.TABLENAME=:TABLENAME order by T.NUMRULE";
    SetLines(d.SelectSQL(), select);
    SetLines(d.InsertSQL(),
             "insert into KSN$TABLERULE (GID, TableName, NumRule, xDate, xSUM, RuleValid, DR, ID_DR, OD1, ID_OD1, "
             "OD2, ID_OD2, OD3, ID_OD3, CD, QD1, QD2, CR, ID_CR, OC1, ID_OC1, OC2, ID_OC2, OC3, ID_OC3, CC, QC1, "
             "QC2) values (:GID, :TableName, :NumRule, :xDate, :xSUM, :RuleValid, :DR, :ID_DR, :OD1, :ID_OD1, "
             ":OD2, :ID_OD2, :OD3, :ID_OD3, :CD, :QD1, :QD2, :CR, :ID_CR, :OC1, :ID_OC1, :OC2, :ID_OC2, :OC3, "
             ":ID_OC3, :CC, :QC1, :QC2)");
    // Keyed by OLD_NUMRULE, so a rule can be renumbered.
    SetLines(d.ModifySQL(),
             "update KSN$TABLERULE set NumRule=:NumRule, xDate=:xDate, xSUM=:xSUM, RuleValid=:RuleValid, DR=:DR, "
             "ID_DR=:ID_DR, OD1=:OD1, ID_OD1=:ID_OD1, OD2=:OD2, ID_OD2=:ID_OD2, OD3=:OD3, ID_OD3=:ID_OD3, CD=:CD, "
             "QD1=:QD1, QD2=:QD2, CR=:CR, ID_CR=:ID_CR, OC1=:OC1, ID_OC1=:ID_OC1, OC2=:OC2, ID_OC2=:ID_OC2, "
             "OC3=:OC3, ID_OC3=:ID_OC3, CC=:CC, QC1=:QC1, QC2=:QC2  where GID=:GID and TableName=:TableName"
             "     and NumRule=:OLD_NUMRULE");
    SetLines(d.DeleteSQL(),
             "delete from KSN$TABLERULE  where GID=:GID   and TABLENAME=:TABLENAME and NumRule=:NumRule");
    // GID and TABLENAME are no columns of the rows: the statements take
    // them from the select parameters, which only the window sets.
    d.AfterOpen = [this](TDataSet* ds) {
        // Shows the object's title while ID_ is set, else the typed text.
        for (const char* c : RuleObjectColumns) {
            TField& f = ds->FieldByName(c);
            const std::string col = c;
            f.OnGetText = [col](TField* field, std::string& text, bool) {
                TDataSet* data = field->DataSet();
                if (data->FieldByName("ID_" + col).AsInteger() != 0)
                    text = data->FieldByName("V" + col).AsString();
                else
                    text = field->AsString();
            };
            // Typing into an object column drops the linked object.
            f.OnChange = [this](TField* field) { RuleTextChanged(*field); };
        }
    };
    d.OnNewRecord = [this](TDataSet* ds) {
        core::TTableConf* t = m_session.TableSet().FindTable(m_tableName);
        const std::string date = t ? t->DateField() : std::string();
        if (!date.empty())
            ds->FieldByName("XDATE").SetAsString("%" + date);
    };
    d.BeforePost = [this](TDataSet* ds) {
        // NUMRULE keys the rule, so a rule without one is refused before the insert.
        if (ds->FieldByName("NUMRULE").IsNull())
            throw Exception("Field 'NUMRULE' must have a value");
    };
}

void TPostingRules::SetupVars()
{
    TIBDataSet& d = *m_vars;
    d.SetDatabase(m_session.DB.get());
    d.SetTransaction(m_transaction.get());
    // Only variable-mode rows of the table are read and written here.
    SetLines(d.SelectSQL(), "select V.FIELDNAME, V.XTYPE, V.FIELDLEN, V.GID," + m_session.ObjTitleSelect("V.GID", "TITLE") +
                                " from KSN$FIELDS V where TableName=:TableName and FieldMode='V'");
    SetLines(d.RefreshSQL(), "select V.FIELDNAME, V.XTYPE, V.FIELDLEN, V.GID," +
                                 m_session.ObjTitleSelect("V.GID", "TITLE") +
                                 " from KSN$FIELDS V where TableName=:TableName and FieldMode='V'"
                                 " and V.FieldName=UPPER(:FieldName)");
    SetLines(d.InsertSQL(), "insert into KSN$FIELDS(TableName, FieldName, GID, XTYPE, FIELDLEN, FieldMode)  values "
                            "(:TableName, :FieldName, :GID, :XTYPE, :FIELDLEN, 'V')");
    // Keyed by the old name, so a variable can be renamed.
    SetLines(d.ModifySQL(), "update KSN$FIELDS set FieldName=:FieldName, GID=:GID, XTYPE=:XTYPE, FIELDLEN=:FIELDLEN"
                            " where TableName=:TableName   and FieldName=:OLD_FieldName   and FieldMode='V'");
    SetLines(d.DeleteSQL(), "delete from KSN$FIELDS where      TableName=:TableName   and FieldName=:FieldName"
                            "  and FieldMode='V'");
    d.AfterOpen = [this](TDataSet* ds) {
        // A typed title is never looked up: only an empty text is accepted, clearing the link.
        ds->FieldByName("TITLE").OnSetText = [this](TField*, const std::string& text) { TypeVarLink(text); };
    };
    d.BeforePost = [](TDataSet* ds) {
        // Variable names are identifiers of the generated triggers.
        TField& name = ds->FieldByName("FIELDNAME");
        name.SetAsString(platform::base::UpperCase(name.AsString()));
        // A variable without a link is stored with GID 0, not NULL.
        if (ds->FieldByName("GID").IsNull())
            ds->FieldByName("GID").SetAsInteger(0);
    };
}

// The table and folder must be set before LoadRules binds them.
void TPostingRules::Init(int groupId, const std::string& tableName)
{
    m_tableName = tableName;
    m_groupId = groupId;
    LoadRules();
}

void TPostingRules::LoadRules()
{
    m_rules->Close();
    m_vars->Close();
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
    {
        core::CloseGuard guard{*m_sql};
        m_sql->SetSQL("select FG, RealID from KSN$OBJ where ID=" + std::to_string(m_groupId));
        m_sql->ExecQuery();
        // The id must name a folder (FG non-zero); rules are then keyed on its RealID.
        if (m_sql->Eof() || m_sql->FieldByName("FG").AsInteger() == 0)
            throw Exception("Group expected.");
        m_groupId = m_sql->FieldByName("REALID").AsInteger();
    }
    {
        core::CloseGuard guard{*m_sql};
        // The owner table is the table's tree parent whose master is the folder view's master;
        // empty when none matches.
        m_sql->SetSQL("select T.ParentName from KSN$TABLETREE T, KSN$GROUP G, KSN$TableView V, KSN$TableList L "
                      "where T.TableName = :TableName and G.ID=:ID and V.ViewID=G.ViewID and "
                      "L.TableName=T.ParentName and V.MasterName=L.MasterName");
        m_sql->ParamByName("TABLENAME").SetAsString(m_tableName);
        m_sql->ParamByName("ID").SetAsInteger(m_groupId);
        m_sql->ExecQuery();
        m_ownerTable = m_sql->Eof() ? std::string() : platform::base::Trim(m_sql->Fields(0).AsString());
    }
    m_rules->ParamByName("GID").SetAsInteger(m_groupId);
    m_rules->ParamByName("TABLENAME").SetAsString(m_tableName);
    m_rules->Open();
    m_vars->ParamByName("TABLENAME").SetAsString(m_tableName);
    m_vars->Open();
}

// Missing rows leave the texts at their defaults.
TRuleTexts TPostingRules::LoadTexts()
{
    TRuleTexts t;
    core::CloseGuard guard{*m_sql};
    m_sql->SetSQL("select Def_Group, CalcText, ObjText, Trigger_Pos from KSN$TABLE  where TABLENAME=:Name");
    m_sql->ParamByName("NAME").SetAsString(m_tableName);
    m_sql->ExecQuery();
    if (!m_sql->Eof()) {
        t.DefGroup = m_sql->Fields(0).AsInteger();
        t.CalcText = m_sql->Fields(1).AsString();
        t.ObjText = m_sql->Fields(2).AsString();
        t.TriggerPos = m_sql->Fields(3).AsInteger();
    }
    m_sql->Close();
    m_sql->SetSQL("select CalcText, ObjText from KSN$GROUP  where ID=:ID");
    m_sql->ParamByName("ID").SetAsInteger(m_groupId);
    m_sql->ExecQuery();
    if (!m_sql->Eof()) {
        t.GroupCalcText = m_sql->Fields(0).AsString();
        t.GroupObjText = m_sql->Fields(1).AsString();
    }
    // Both baselines start from what was read; Save compares against them.
    m_shown = m_held = t;
    return t;
}

std::vector<std::string> TPostingRules::FieldNames(const std::string& tableName) const
{
    std::vector<std::string> names;
    core::TTableConf* t = m_session.TableSet().FindTable(tableName);
    // An unknown table gives an empty list.
    if (!t)
        return names;
    const int n = t->FieldCount();
    for (int i = 0; i < n; ++i)
        names.push_back(t->GetField(i)->Name);
    return names;
}

std::string TPostingRules::ObjectTitle(int id)
{
    TIBSQL& q = *m_session.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select Title from obj where ID=" + std::to_string(id));
    q.ExecQuery();
    return q.Eof() ? std::string() : q.Fields(0).AsString();
}

void TPostingRules::PickRuleObject(const std::string& column, int id)
{
    if (!IsRuleObjectColumn(column))
        throw Exception("Unknown rule column " + column);
    TIBDataSet& d = *m_rules;
    // With no row to edit one is appended, so picking works on an empty grid.
    if (d.State() == TDataSetState::dsBrowse) {
        if (d.IsEmpty())
            d.Append();
        else
            d.Edit();
    }
    // Keeps RuleTextChanged from clearing the ID set here; Reset clears the flag on every exit,
    // including a throw from ObjectTitle.
    m_picking = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_picking};
    // An empty text rather than NULL, so the grid asks the field for its
    // text and shows the object's title.
    d.FieldByName(column).SetAsString("");
    d.FieldByName("ID_" + column).SetAsInteger(id);
    d.FieldByName("V" + column).SetAsString(ObjectTitle(id));
}

void TPostingRules::RuleTextChanged(TField& field)
{
    if (m_picking || !IsRuleObjectColumn(field.FieldName()))
        return;
    // Outside picking, typed text unlinks the object by clearing ID_ to NULL.
    TField& id = field.DataSet()->FieldByName("ID_" + field.FieldName());
    // No object is NULL here: the column refers to KSN$OBJ.
    if (!id.IsNull())
        id.Clear();
}

int TPostingRules::RuleObject(const std::string& column) const
{
    // 0 when the rules are closed or empty.
    if (!m_rules->Active() || m_rules->IsEmpty())
        return 0;
    return m_rules->FieldByName("ID_" + column).AsInteger();
}

void TPostingRules::PickVarLink(int id)
{
    TIBDataSet& d = *m_vars;
    if (d.State() == TDataSetState::dsBrowse)
        d.Edit();
    // 0 stores GID 0 with an empty title.
    d.FieldByName("GID").SetAsInteger(id);
    d.FieldByName("TITLE").SetAsString(id ? ObjectTitle(id) : std::string());
}

void TPostingRules::TypeVarLink(const std::string& text)
{
    // Object names cannot be typed: any non-blank text throws.
    if (!platform::base::Trim(text).empty())
        throw Exception("Object \"" + text + "\" not found.");
    PickVarLink(0);
}

void TPostingRules::Save(const TRuleTexts& texts)
{
    // Pending edits are posted first so their writes join the transaction.
    for (TIBDataSet* d : {m_rules.get(), m_vars.get()})
        if (d->Active() && (d->State() == TDataSetState::dsEdit || d->State() == TDataSetState::dsInsert))
            d->Post();
    // A freshly started transaction holds nothing written yet, so held equals shown.
    if (!m_transaction->InTransaction()) {
        m_transaction->StartTransaction();
        m_held = m_shown;
    }
    m_sql->Close();
    auto text = [this](const char* name, const std::string& value) {
        if (value.empty())
            m_sql->ParamByName(name).Clear();
        else
            m_sql->ParamByName(name).SetAsString(value);
    };
    // Only what this window changed: the rules windows of the table's other
    // folders, and of the folder's other tables, write the same rows, and a
    // value one of them saved since this window read it stays. After a
    // refused Save the open transaction still holds what that attempt
    // wrote, so a value put back since is written again: the commit stores
    // what the window shows.
    auto changed = [&texts, this]<class T>(T TRuleTexts::*value) {
        return texts.*value != m_shown.*value || texts.*value != m_held.*value;
    };
    std::string set;
    // Joins the assignments of the changed columns, e.g. CalcText and TriggerPos alone give
    // "CalcText=:CalcText, TRIGGER_POS=:TRIGGER_POS".
    auto column = [&set](bool write, const char* assignment) {
        if (write)
            set += (set.empty() ? "" : ", ") + std::string(assignment);
    };
    const bool calc = changed(&TRuleTexts::CalcText), title = changed(&TRuleTexts::ObjText),
               defGroup = changed(&TRuleTexts::DefGroup), position = changed(&TRuleTexts::TriggerPos);
    column(calc, "CalcText=:CalcText");
    column(title, "ObjText=:ObjText");
    column(defGroup, "DEF_GROUP=:DEF_GROUP");
    column(position, "TRIGGER_POS=:TRIGGER_POS");
    if (!set.empty()) {
        m_written = true;
        m_sql->SetSQL("update KSN$TABLE set " + set + " where TABLENAME=:NAME");
        if (calc)
            text("CALCTEXT", texts.CalcText);
        if (title)
            text("OBJTEXT", texts.ObjText);
        if (defGroup) {
            // Default group 0 is stored as NULL; empty texts are NULL as well, through the text
            // helper.
            if (texts.DefGroup)
                m_sql->ParamByName("DEF_GROUP").SetAsInteger(texts.DefGroup);
            else
                m_sql->ParamByName("DEF_GROUP").Clear();
        }
        if (position)
            m_sql->ParamByName("TRIGGER_POS").SetAsInteger(texts.TriggerPos);
        m_sql->ParamByName("NAME").SetAsString(m_tableName);
        m_sql->ExecQuery();
        // A value left out already was what the transaction holds.
        m_held.CalcText = texts.CalcText;
        m_held.ObjText = texts.ObjText;
        m_held.DefGroup = texts.DefGroup;
        m_held.TriggerPos = texts.TriggerPos;
    }
    // The group's own texts belong to the same definition: written here so
    // the rebuild below sees them.
    bool groupChanged = false;
    // Each changed folder text gets its own update of that one column.
    for (const auto& [name, value] : {std::pair{"CALCTEXT", &TRuleTexts::GroupCalcText},
                                      std::pair{"OBJTEXT", &TRuleTexts::GroupObjText}}) {
        if (!changed(value))
            continue;
        m_written = true;
        m_sql->SetSQL(std::string("update KSN$GROUP set ") + name + "=:TEXT where ID=:ID");
        text("TEXT", texts.*value);
        m_sql->ParamByName("ID").SetAsInteger(m_groupId);
        m_sql->ExecQuery();
        m_held.*value = texts.*value;
        groupChanged = true;
    }
    // Only this table is rebuilt unless a folder text changed, in which case every table taking
    // the folder's texts is.
    const std::vector<std::string> rebuilt = groupChanged ? GroupTables() : std::vector<std::string>{m_tableName};
    for (const std::string& table : rebuilt)
        RebuildTableTriggers(table, *m_transaction);
    // The datasets are closed before the commit, and the baselines then become the saved texts.
    m_rules->Close();
    m_vars->Close();
    m_transaction->Commit();
    m_written = false;
    m_shown = m_held = texts;
    for (const std::string& table : rebuilt)
        m_session.ResetTableConf(table);
}

// The folder's texts go into the triggers of every table of its master
// that has triggers and takes them (an object table, or one with posting
// rules), with this window's table first.
std::vector<std::string> TPostingRules::GroupTables()
{
    std::vector<std::string> tables{m_tableName};
    std::vector<std::string> others;
    {
        core::CloseGuard guard{*m_sql};
        // A line table without posting rules takes no folder text.
        m_sql->SetSQL("select distinct L.TABLENAME from KSN$TABLELIST L, KSN$GROUP G, KSN$TABLEVIEW V, KSN$TABLE T "
                      "where V.MASTERNAME=L.MASTERNAME and V.ViewID=G.ViewID and G.ID=:ID and "
                      "T.TABLENAME=L.TABLENAME and (coalesce(T.FIELD_ID, '') <> '' or exists (select * from "
                      "KSN$TABLERULE R where R.TABLENAME=L.TABLENAME and R.Is_Disable=0))");
        m_sql->ParamByName("ID").SetAsInteger(m_groupId);
        for (m_sql->ExecQuery(); !m_sql->Eof(); m_sql->Next())
            others.push_back(platform::base::Trim(m_sql->Fields(0).AsString()));
    }
    // A table is kept only when the catalogue finds its relation and reports it as a base table;
    // this table is never added twice.
    TSQLCatalogue catalogue(*m_transaction);
    for (const std::string& table : others) {
        if (table == m_tableName)
            continue;
        const std::string relation = catalogue.FindRelation(table);
        if (!relation.empty() && catalogue.IsBaseTable(relation))
            tables.push_back(table);
    }
    return tables;
}

void TPostingRules::Cancel()
{
    m_rules->Close();
    m_vars->Close();
    // Rolls back rows and texts written since the last commit, so the transaction again holds what
    // the window read.
    if (m_transaction->InTransaction())
        m_transaction->Rollback();
    m_written = false;
    m_held = m_shown;
}

bool TPostingRules::HasChanges(const TRuleTexts& texts)
{
    // Rows or texts written but not committed, or texts differing from what was loaded, count as
    // changes, as does any modified row still being edited.
    if (m_written || texts != m_shown)
        return true;
    for (TIBDataSet* d : {m_rules.get(), m_vars.get()})
        if (d->Active() && platform::data::IsEditing(d->State()) && d->Modified())
            return true;
    return false;
}

TTriggerTexts TPostingRules::ViewTriggers()
{
    // Pending rows are posted so the preview includes them; nothing is committed.
    for (TIBDataSet* d : {m_rules.get(), m_vars.get()})
        if (d->Active() && (d->State() == TDataSetState::dsEdit || d->State() == TDataSetState::dsInsert))
            d->Post();
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
    // The dictionary reads through m_sql, whose transaction is this window's, and uses the
    // session's current language.
    core::TTableSet dictionary(m_sql.get(), [this] { return m_session.Lang().ID(); });
    m_sql->Close();
    TTriggerGenerator g(*m_transaction, dictionary.FindTable(m_tableName));
    g.LoadDefinition();
    TTriggerTexts t;
    // Each trigger text is built from the definition loaded just above.
    t.BeforeInsert = g.BuildBeforeInsert();
    t.BeforeUpdate = g.BuildBeforeUpdate();
    t.AfterUpdate = g.BuildAfterUpdate();
    t.BeforeDelete = g.BuildBeforeDelete();
    t.AfterDelete = g.BuildAfterDelete();
    return t;
}

} // namespace orv::config::rules
