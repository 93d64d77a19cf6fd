/*
 * Wraps the repository's two data sets, the field rows of one table and the groups of a master or
 * table, on a private read-committed, no-wait transaction of the session's database.
 * SyncRepository checks the table is registered, brings KSN$FIELDS in step with the catalogue on
 * the session's write transaction, then opens the fields on the private one; the groups reopen
 * with new SQL on each load. Posting a field row commits it at once and resets the session's table
 * configuration, as closing the fields does. The lookup bit of FLAGS is shown as a calculated
 * Yes/No column and folded back on typing.
 */
#include "config/rules/FieldRepository.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "platform/base/Text.h"
#include "platform/data/Field.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"

using namespace orv::platform::db;
using namespace orv::platform::data;

namespace orv::config::rules {

namespace {

void SetLines(orv::platform::base::TStringList& list, const std::string& text)
{
    // Each statement list holds one entry: the whole SQL text replaces whatever was there.
    list.Clear();
    list.Add(text);
}

} // namespace

TFieldRepository::TFieldRepository(core::Tdm& session)
    : m_session(session), m_transaction(std::make_unique<TIBTransaction>()),
      m_groups(std::make_unique<TIBDataSet>()), m_fields(std::make_unique<TIBDataSet>())
{
    // read_committed with rec_version reads the latest committed version of a row, and nowait
    // makes a lock conflict fail at once instead of waiting.
    m_transaction->SetDefaultDatabase(session.DB.get());
    auto& p = m_transaction->Params();
    p.Add("read_committed");
    p.Add("rec_version");
    p.Add("nowait");
    for (TIBDataSet* d : {m_groups.get(), m_fields.get()}) {
        d->SetDatabase(session.DB.get());
        d->SetTransaction(m_transaction.get());
    }
    TIBDataSet& f = *m_fields;
    // Only 'F' rows of the current language are read, ordered by Number, with the group's
    // translated title joined in; GroupTitle is null when the group has no translation.
    SetLines(f.SelectSQL(), "select   N.TABLENAME, N.LANGID, N.FIELDNAME, N.Number,  N.Title, N.FieldLEN, N.FieldDEC, "
                            "N.GID, T.Title GroupTitle, N.FLAGS, N.Name_Space from KSN$VL_FIELDS N  left outer join "
                            "ksn$translate T on N.GID=T.ObjID and T.LangID=:LangID  where N.TABLENAME=:TableName and"
                            "    N.FieldMode='F' and N.LANGID=:LANGID  order by N.Number");
    // The update finds the row by the OLD_ values of table, field name and language; only the
    // listed columns are written back, never the field name, which is made read-only after open.
    SetLines(f.ModifySQL(), "update KSN$VL_FIELDS set  Title=:Title,  NUMBER=:NUMBER,  FIELDLEN=:FIELDLEN,  "
                            "FIELDDEC=:FIELDDEC,  GID=:GID,  FLAGS=:FLAGS,  Name_Space=:Name_Space  where "
                            "FieldMode='F' and     TableName=:OLD_TableName and     FieldName=:OLD_FIELDNAME and"
                            "    LANGID=:OLD_LANGID");
    // A calculated field has to exist before open, so the field defs are read and the persistent
    // fields created once; the early return keeps a reopen from adding IS_DROPDOWN a second time.
    f.BeforeOpen = [](TDataSet* ds) {
        if (ds->FindField("IS_DROPDOWN"))
            return;
        ds->FieldDefs().Update();
        ds->CreateFields();
        auto* lookup = new TIntegerField(ds);
        lookup->SetFieldName("IS_DROPDOWN");
        lookup->SetCalculated(true);
        lookup->SetDataSet(ds);
    };
    f.OnCalcFields = [](TDataSet* ds) {
        // FLAGS 5 has the lookup bit set, so IS_DROPDOWN is 1; FLAGS 4 gives 0.
        ds->FieldByName("IS_DROPDOWN").SetAsInteger((ds->FieldByName("FLAGS").AsInteger() & FieldFlagLookup) ? 1 : 0);
    };
    f.AfterOpen = [this](TDataSet* ds) {
        TField& lookup = ds->FieldByName("IS_DROPDOWN");
        lookup.OnGetText = [](TField* field, std::string& text, bool) {
            text = field->AsInteger() == 1 ? "Yes" : "No";
        };
        lookup.OnSetText = [](TField* field, const std::string& text) {
            // Any text but Yes or Y, case and blanks aside, clears the bit, and only that bit of
            // FLAGS changes: FLAGS 4 with "yes" becomes 5, FLAGS 5 with "no" becomes 4.
            const std::string t = platform::base::UpperCase(platform::base::Trim(text));
            const bool on = t == "YES" || t == "Y";
            TField& flags = field->DataSet()->FieldByName("FLAGS");
            const int old = flags.AsInteger();
            flags.SetAsInteger(on ? (old | FieldFlagLookup) : (old & ~FieldFlagLookup));
            field->SetAsInteger(on ? 1 : 0);
        };
        ds->FieldByName("FIELDNAME").SetReadOnly(true);
        // Typing into the group title goes through TypeFieldGroup instead of storing the text, so
        // the title cannot drift from GID.
        ds->FieldByName("GROUPTITLE").OnSetText = [this](TField*, const std::string& text) { TypeFieldGroup(text); };
    };
    // The groups' columns carry their labels whichever mode built the
    // statement (a master's groups have no master column).
    m_groups->AfterOpen = [](TDataSet* ds) {
        const struct
        {
            const char* name;
            const char* label;
            int width;
        } columns[] = {{"ID", "Group ID", 0}, {"MASTERNAME", "Master Table Name", 0}, {"TITLE", "Title", 40}};
        for (const auto& c : columns)
            if (TField* field = ds->FindField(c.name)) {
                field->SetDisplayLabel(c.label);
                if (c.width)
                    field->SetDisplayWidth(c.width);
            }
    };
    f.AfterPost = [this](TDataSet*) {
        // Each post is committed at once, retaining the transaction so both data sets stay open,
        // and the session's configuration of the table is reset.
        m_transaction->CommitRetaining();
        m_session.ResetTableConf(m_tableName);
    };
    f.AfterClose = [this](TDataSet*) {
        // The name is empty before the first SyncRepository, when there is no table to reset.
        if (!m_tableName.empty())
            m_session.ResetTableConf(m_tableName);
    };
}

// No commit on the way out: each posted row was committed as it was posted,
// and a commit that fails must not throw out of here. The data sets close
// themselves, and the transaction rolls back what is left, reads only.
TFieldRepository::~TFieldRepository() = default;

void TFieldRepository::Close()
{
    // Both data sets close before the commit, which ends the transaction they read on.
    m_groups->Close();
    m_fields->Close();
    if (m_transaction->InTransaction())
        m_transaction->Commit();
}

void TFieldRepository::OpenGroups(const std::string& sql, const std::string& param, const std::string& value)
{
    m_groups->Close();
    SetLines(m_groups->SelectSQL(), sql);
    // Close may have ended the transaction; each load restarts it when needed.
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
    m_groups->ParamByName(param).SetAsString(value);
    m_groups->Open();
}

void TFieldRepository::LoadMasterGroups(const std::string& masterName)
{
    OpenGroups("select T.ID, " + m_session.ObjTitleSelect("T.ID", "TITLE") +
                   " from KSN$GROUP T, KSN$TABLEVIEW V where T.ViewID=V.ViewID and V.MASTERNAME=:MASTER",
               "MASTER", masterName);
}

void TFieldRepository::LoadTableGroups(const std::string& tableName)
{
    OpenGroups("select L.MASTERNAME, T.ID, " + m_session.ObjTitleSelect("T.ID", "TITLE") +
                   " from KSN$TABLELIST L inner join KSN$TABLEVIEW V on V.MASTERNAME=L.MASTERNAME inner join "
                   "KSN$GROUP T on T.ViewID=V.ViewID where L.TABLENAME=:TABLENAME",
               "TABLENAME", tableName);
}

bool TFieldRepository::SyncRepository(const std::string& tableName)
{
    // The fields close first, so AfterClose resets the previous table before m_tableName moves on
    // to the new one.
    m_fields->Close();
    m_tableName = tableName;
    {
        TIBSQL& q = *m_session.qeRead;
        core::CloseGuard guard{q};
        q.SetSQL("select * from KSN$TABLE where TableName=:TableName");
        q.ParamByName("TABLENAME").SetAsString(tableName);
        q.ExecQuery();
        // An unregistered table returns before anything is written, and the fields stay closed.
        if (q.Eof())
            return false;
    }
    {
        WriteGuard write(*m_session.trWrite);
        TIBSQL& q = *m_session.qeWrite;
        core::CloseGuard guard{q};
        // Rows whose column has left the catalogue are removed first, then rows are added for
        // columns not yet listed.
        q.SetSQL("delete from KSN$FIELDS N where N.FieldMode='F' and N.TableName=:TableName and  not exists(select "
                 "R.RDB$RELATION_NAME from RDB$RELATION_FIELDS R    where R.RDB$FIELD_NAME=N.FieldName and      "
                 "R.RDB$RELATION_NAME=N.TABLENAME)");
        q.ParamByName("TABLENAME").SetAsString(tableName);
        q.ExecQuery();
        // The catalogue's names are blank-padded CHARs: stored without the
        // padding, as every other reader of the repository compares them. A
        // quoted name's leading blanks are its own and stay.
        q.SetSQL("insert into KSN$FIELDS (TABLENAME,FIELDNAME,FieldMode)  select trim(trailing from "
                 "R.RDB$RELATION_NAME), trim(trailing from R.RDB$FIELD_NAME), 'F'    from RDB$RELATION_FIELDS R  where not exists(select TABLENAME from "
                 "KSN$FIELDS N    where R.RDB$FIELD_NAME=N.FieldName and      R.RDB$RELATION_NAME=N.TABLENAME) and"
                 "      R.RDB$RELATION_NAME=:TableName");
        q.ParamByName("TABLENAME").SetAsString(tableName);
        q.ExecQuery();
        write.Commit();
        // Opened by someone else, the write transaction is committed all the
        // same, kept open: the fields, read on the frame's own transaction,
        // must see the new rows.
        if (!write.Started())
            m_session.trWrite->CommitRetaining();
    }
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
    m_fields->ParamByName("TABLENAME").SetAsString(tableName);
    // The language comes from the session, so titles follow the user's current language.
    m_fields->ParamByName("LANGID").SetAsInteger(m_session.Lang().ID());
    m_fields->Open();
    return true;
}

std::string TFieldRepository::LoadErrors(const std::string& tableName)
{
    TIBSQL& q = *m_session.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select * from KSN$TABLETEST(:TableName)");
    q.ParamByName("TABLENAME").SetAsString(tableName);
    q.ExecQuery();
    std::string text;
    // Messages of all result rows are joined, then each '#' becomes a line break: "A#B" reads as
    // two lines.
    for (; !q.Eof(); q.Next())
        text += q.FieldByName("TESTRESULT").AsString();
    std::string out;
    for (char c : text)
        out += c == '#' ? std::string("\r\n") : std::string(1, c);
    return out;
}

void TFieldRepository::PickFieldGroup(int id)
{
    TIBDataSet& f = *m_fields;
    // The row is put into edit only from browse; an insert or edit in progress is written into as
    // it is.
    if (f.State() == TDataSetState::dsBrowse)
        f.Edit();
    std::string title;
    // An id of 0 skips the lookup, clearing the title along with the group.
    if (id) {
        TIBSQL& q = *m_session.qeRead;
        core::CloseGuard guard{q};
        q.SetSQL("select TITLE from OBJ where ID=" + std::to_string(id));
        q.ExecQuery();
        if (!q.Eof())
            title = q.Fields(0).AsString();
    }
    // An id with no OBJ row still sets GID, with an empty title.
    f.FieldByName("GID").SetAsInteger(id);
    f.FieldByName("GROUPTITLE").SetAsString(title);
}

void TFieldRepository::TypeFieldGroup(const std::string& text)
{
    // Any other text is ignored: the row keeps its group and title, which only PickFieldGroup
    // assigns.
    if (platform::base::Trim(text).empty())
        PickFieldGroup(0);
}

std::vector<std::string> TFieldRepository::NameSpaces()
{
    std::vector<std::string> names;
    TIBSQL& q = *m_session.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select NAME from KSN$OBJNAMEGROUP where GID=0");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        names.push_back(platform::base::Trim(q.Fields(0).AsString()));
    return names;
}

} // namespace orv::config::rules
