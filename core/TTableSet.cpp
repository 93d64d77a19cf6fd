/*
 * Describes database tables for a dictionary: each TTableConf names the columns that play fixed
 * roles and lists its fields as TKsDicField. TTableConf_HARD reads roles and fields from the
 * configuration and system tables on first need, using the set's shared read statement and
 * language. The OBJ variants have their roles and fields set in code and never query. TTableSet
 * creates the right kind of entry on first look-up unless NoCreate is set.
 */
#include "core/TTableSet.h"

#include "core/CloseGuard.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBSQL.h"

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace orv::core {

bool TKsDicField::IsSystemField() const
{
    // Fields of other table kinds have no roles, so none of them is a system field; asking a HARD
    // table for its roles may load it.
    auto* conf = dynamic_cast<TTableConf*>(Table);
    if (!conf)
        return false;
    return Name == conf->IDField() || Name == conf->GIDField() || Name == conf->FlagsField() ||
           Name == conf->ItemIDField() || Name == conf->LangIDField();
}

int TTableConf::FieldCount()
{
    // Loading first makes the count include fields that are read lazily.
    EnsureLoaded();
    return LoadedFieldCount();
}

TKsDicField* TTableConf::FindField(const std::string& name)
{
    EnsureLoaded();
    int i = IndexOfField(name);
    // The result is also null when the field is not a TKsDicField.
    return i < 0 ? nullptr : dynamic_cast<TKsDicField*>(Field(i));
}

TKsDicField* TTableConf::FieldByName(const std::string& name)
{
    TKsDicField* f = FindField(name);
    if (!f)
        throw Exception("Field \"" + name + "\" not found.");
    return f;
}

TKsDicField* TTableConf::GetField(int index)
{
    EnsureLoaded();
    return dynamic_cast<TKsDicField*>(Field(index));
}

// ---------------------------------------------------------------- HARD

void TTableConf_HARD::EnsureLoaded()
{
    // An empty field list counts as not loaded, so clearing the fields makes the next access load
    // them again.
    if (LoadedFieldCount() == 0)
        Load();
}

std::string TTableConf_HARD::RoleValue(Role role)
{
    EnsureLoaded();
    return m_roles[role];
}

std::string TTableConf_HARD::IDField() { return RoleValue(rID); }
std::string TTableConf_HARD::GIDField() { return RoleValue(rGID); }
std::string TTableConf_HARD::FlagsField() { return RoleValue(rFlags); }
std::string TTableConf_HARD::DateField() { return RoleValue(rDate); }
std::string TTableConf_HARD::NumberField() { return RoleValue(rNumber); }
std::string TTableConf_HARD::ItemIDField() { return RoleValue(rItemID); }
std::string TTableConf_HARD::LangIDField() { return RoleValue(rLangID); }
std::string TTableConf_HARD::SourceTable() { return RoleValue(rSource); }
std::string TTableConf_HARD::ItemGenerator() { return RoleValue(rGenerator); }

void TTableConf_HARD::Load()
{
    // The dictionary must be a TTableSet with a statement; failing that gives the same message as
    // a missing configuration row.
    auto* set = dynamic_cast<TTableSet*>(Dictionary);
    if (!set || !set->Query())
        throw Exception("Table not found");
    TIBSQL& q = *set->Query();
    CloseGuard guard{q};

    q.SetSQL("select FIELD_ID, FIELD_GID, FIELD_FLAGS, FIELD_DATE, FIELD_NUMBER, FIELD_ITEMID, FIELD_LANGID, "
             "SOURCE_TABLE, ITEM_GENERATOR, (SELECT 1 FROM RDB$RELATIONS T where RDB$VIEW_SOURCE IS NULL and "
             "RDB$RELATION_NAME=KSN$TABLE.TABLENAME) ISTABLE from KSN$TABLE where TABLENAME=:TABLE");
    q.ParamByName("TABLE").SetAsString(Name);
    q.ExecQuery();
    if (q.Eof())
        throw Exception("Table not found");
    // Columns 0 to 8 follow the Role enum order, so role i is read from column i.
    for (int i = 0; i < RoleCount; ++i)
        m_roles[i] = Trim(q.Fields(i).AsString());
    // Column 9 is non-null only when a base table of that name exists; a view or an absent
    // relation sets NotBaseTable.
    NotBaseTable = q.Fields(RoleCount).IsNull() || q.Fields(RoleCount).AsInteger() != 1;
    q.Close();

    // Titles come in the set's language at this moment and stay until the fields are cleared and
    // loaded again.
    q.SetSQL("select R.RDB$FIELD_NAME, N.GID, N.FieldLEN, N.FieldDEC, N.Number, N.FLAGS, N.NAME_SPACE, "
             "F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH, R.RDB$NULL_FLAG, R.RDB$FIELD_SOURCE, F.RDB$COMPUTED_SOURCE,  "
             "(select TITLE from KSN$TRANSLATE_SYS T where N.ID=T.ID and T.LANGID=" +
             std::to_string(set->LangId()) +
             ") TITLE"
             " from RDB$RELATION_FIELDS R"
             " left outer join KSN$FIELDS N on R.RDB$RELATION_NAME=N.TABLENAME and R.RDB$FIELD_NAME=N.FIELDNAME"
             " left outer join RDB$FIELDS F on F.RDB$FIELD_NAME=R.RDB$FIELD_SOURCE"
             " where R.RDB$RELATION_NAME=:TableName order by N.Number, R.RDB$FIELD_POSITION");
    q.ParamByName("TABLENAME").SetAsString(Name);
    q.ExecQuery();
    // Fields join the table only when all were read: a half list would pass
    // for a loaded one.
    std::vector<std::unique_ptr<TKsDicField>> fields;
    while (!q.Eof()) {
        auto f = std::make_unique<TKsDicField>(this);
        f->Name = Trim(q.Fields(0).AsString());
        f->GID = q.Fields(1).AsInteger();
        f->FieldLen = static_cast<int16_t>(q.Fields(2).AsInteger());
        f->FieldDec = static_cast<int16_t>(q.Fields(3).AsInteger());
        f->Number = q.Fields(4).AsInteger();
        f->Flags = q.Fields(5).AsInteger();
        f->NameSpace = Trim(q.Fields(6).AsString());
        f->FieldType = static_cast<int16_t>(q.Fields(7).AsInteger());
        f->FieldLength = q.Fields(8).AsInteger();
        f->NotNull = q.Fields(9).AsInteger() > 0;
        f->Domain = Trim(q.Fields(10).AsString());
        // A field counts as computed when its computed source is present and not empty.
        f->Computed = !q.Fields(11).IsNull() && !q.Fields(11).AsString().empty();
        f->Title = q.Fields(12).AsString();
        // Without a translated title, the field's own name is shown.
        if (f->Title.empty())
            f->Title = f->Name;
        fields.push_back(std::move(f));
        q.Next();
    }
    q.Close();
    for (auto& f : fields)
        AddField(std::move(f));
}

// ------------------------------------------------------------ fixed confs

namespace {

// Fixed fields carry only a name, a title and a key mark; everything else keeps its default.
void AddFixed(TTableConf* table, const char* name, bool isKey)
{
    auto f = std::make_unique<TKsDicField>(table);
    f->Name = name;
    f->Title = name;
    f->IsKey = isKey;
    table->AddField(std::move(f));
}

} // namespace

TTableConf_OBJ::TTableConf_OBJ(TGenDictionary* dictionary, std::string name)
    : TTableConf_HARD(dictionary, std::move(name))
{
    m_roles[rID] = "ID";
    m_roles[rGID] = "GID";
    m_roles[rFlags] = "FLAGS";
    m_roles[rDate] = "XDATE";
    m_roles[rNumber] = "NUMBER";
    // The call is qualified, so the OBJ set is added even when a VL_OBJ is being built; that
    // constructor adds LANGID afterwards.
    TTableConf_OBJ::AddFixedFields();
}

void TTableConf_OBJ::AddFixedFields()
{
    AddFixed(this, "ID", true);
    AddFixed(this, "XDATE", false);
    AddFixed(this, "NUMBER", false);
    AddFixed(this, "TITLE", false);
}

void TTableConf_OBJ::ClearFields()
{
    // After the base clear, the virtual call rebuilds the fixed set of the actual class: four
    // fields for OBJ, and five with LANGID for VL_OBJ.
    TTableConf_HARD::ClearFields();
    AddFixedFields();
}

TTableConf_VL_OBJ::TTableConf_VL_OBJ(TGenDictionary* dictionary, std::string name)
    : TTableConf_OBJ(dictionary, std::move(name))
{
    m_roles[rLangID] = "LANGID";
    m_roles[rSource] = "KSN$OBJ";
    AddFixed(this, "LANGID", true);
}

void TTableConf_VL_OBJ::AddFixedFields()
{
    TTableConf_OBJ::AddFixedFields();
    AddFixed(this, "LANGID", true);
}

// ---------------------------------------------------------------- TTableSet

TTableSet::TTableSet(TIBSQL* query, std::function<int()> langId) : m_query(query), m_langId(std::move(langId)) {}

TTableConf* TTableSet::FindTable(const std::string& name)
{
    return dynamic_cast<TTableConf*>(TGenDictionary::FindTable(name));
}

TTableConf* TTableSet::FindLoadedTable(const std::string& name)
{
    // NoCreate is restored to its earlier value, so a call made inside a NoCreate section leaves
    // it on.
    const bool saved = NoCreate;
    NoCreate = true;
    TTableConf* t = FindTable(name);
    NoCreate = saved;
    return t;
}

TDicTable* TTableSet::CreateTable(const std::string& name)
{
    if (NoCreate)
        return nullptr;
    const std::string upper = UpperCase(name);
    // Matching ignores case, but the fixed entries always get upper-case names; any other name
    // keeps the caller's spelling.
    if (upper == "OBJ")
        return AddTable(std::make_unique<TTableConf_OBJ>(this, "OBJ"));
    if (upper == "VL_OBJ")
        return AddTable(std::make_unique<TTableConf_VL_OBJ>(this, "VL_OBJ"));
    return AddTable(std::make_unique<TTableConf_HARD>(this, name));
}

} // namespace orv::core
