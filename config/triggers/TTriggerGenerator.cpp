/*
 * Writes and installs the five generated triggers of a configured base table (before insert,
 * before update, after update, before delete, after delete), which maintain KSN$OBJ, KSN$TRN and
 * the other KSN$ rows from the table's configuration. CheckNotView fixes the stored and quoted
 * name of the table. LoadDefinition then resolves the role columns and reads the existing
 * triggers, the parent and child links, the table's texts, view groups, enabled posting rules and
 * rule variables, refusing any text that fails the SQLTextCheck tests. GenerateAll builds all five
 * texts before Apply creates, alters or drops each trigger. Every administrator text placed into a
 * trigger is recorded, so a server refusal can be traced back to it.
 */
#include "config/triggers/TTriggerGenerator.h"

#include "config/triggers/SQLTextCheck.h"

#include "core/CloseGuard.h"
#include "core/TTableSet.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBError.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <regex>

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace orv::config {

namespace {

const char* const CRLF = "\r\n";
// The server's limit of a name, in bytes of its metadata character set.
constexpr size_t MaxNameBytes = 31;

const char* Suffix(TTriggerKind kind)
{
    // Indexed by the kind's value, so the order BI, BU, AU, BD, AD must match TTriggerKind, as
    // must the events below and the m_missing slots.
    static const char* const suffixes[] = {"BI", "BU", "AU", "BD", "AD"};
    return suffixes[static_cast<int>(kind)];
}

const char* Event(TTriggerKind kind)
{
    static const char* const events[] = {" before insert", " before update", " after update", " before delete",
                                         " after delete"};
    return events[static_cast<int>(kind)];
}

std::string BeginComment()
{
    return std::string("begin") + CRLF + "  /* It the automatically generated trigger. */" + CRLF +
           "  /* Do not modify this trigger directly.    */" + CRLF;
}

// The lines of a text without the blanks that end them.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // The test start <= size keeps a last empty line after a final newline: 'a\nb\n' gives 'a',
    // 'b' and '', so line numbers match the server's count from 1.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(TrimRight(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

size_t NameBytes(const std::string& s)
{
    // Measured in UTF-8, so a non-ASCII table name reaches the 31-byte limit sooner than its
    // character count suggests.
    return ToUtf8(s).size();
}

// A stable digest, the same on every machine and run (FNV-1a).
std::string Digest6(const std::string& s)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    char buf[16];
    // Only the low 24 bits are kept, written as six upper-case hex digits.
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(h & 0xFFFFFFu));
    return buf;
}

} // namespace

TTriggerGenerator::TTriggerGenerator(TIBTransaction& transaction, core::TTableConf* tableConf)
    : m_transaction(transaction),
      m_table(tableConf),
      m_sql(std::make_unique<TIBSQL>(transaction.DefaultDatabase(), &transaction)),
      m_catalogue(std::make_unique<TSQLCatalogue>(transaction))
{
    if (!m_table)
        throw Exception("Table not found");
    // Trigger bodies keep their ":variable" references.
    m_sql->SetParamCheck(false);
}

TTriggerGenerator::~TTriggerGenerator() = default;

void TTriggerGenerator::CheckNotView()
{
    if (!m_transaction.InTransaction())
        m_transaction.StartTransaction();
    // The configured name is resolved as written or upper-cased; m_relation keeps the stored
    // spelling for trigger names and catalogue queries, and m_tableQ keeps its quoted form for the
    // create statement.
    const std::string relation = m_catalogue->FindRelation(m_table->Name);
    if (relation.empty() || !m_catalogue->IsBaseTable(relation))
        throw Exception("Automated triggers for a views are not allowed.");
    m_relation = relation;
    m_tableQ = m_catalogue->Quote(relation);
}

std::string TTriggerGenerator::TriggerName(TTriggerKind kind) const
{
    const std::string tail = std::string("$") + Suffix(kind);
    std::string name = "KSN$" + m_relation + tail;
    // KSN$ and the three-byte tail leave 24 bytes, so a table name of up to 24 bytes stands whole:
    // DOCLINE gives KSN$DOCLINE$BI.
    if (NameBytes(name) <= MaxNameBytes)
        return name;
    // Keep as much of the table's name as fits beside a digest of the whole.
    const std::string digest = "_" + Digest6(m_relation);
    // With the seven-byte digest part, 17 bytes of the name fit: a 30-character ASCII name becomes
    // KSN$, its first 17 characters, an underscore, six hex digits and $BI, which is 31 bytes. A
    // multibyte character that would pass the limit ends the copy.
    std::string head = "KSN$";
    for (char c : m_relation) {
        if (NameBytes(head + c + digest + tail) > MaxNameBytes)
            break;
        head += c;
    }
    return head + digest + tail;
}

std::string TTriggerGenerator::Col(const std::string& prefix, const std::string& column,
                                   const std::string& role) const
{
    // A role the trigger text needs but the table has not assigned stops generation with a message
    // naming that role.
    if (column.empty())
        throw Exception("Table \"" + m_table->Name + "\": " + role +
                        " is not assigned, the generated triggers cannot be written.");
    return prefix + column;
}

// ---------------------------------------------------------------- reading

void TTriggerGenerator::LoadDefinition()
{
    // LoadDefinition may be called without CheckNotView; the stored name it needs is fetched only
    // once.
    if (m_relation.empty())
        CheckNotView();
    auto role = [this](const std::string& name) {
        const std::string trimmed = Trim(name);
        // A blank role gives empty, so the parts that need it are left out; a named column the
        // table lacks is refused.
        return trimmed.empty() ? std::string() : m_catalogue->Quote(m_catalogue->Column(m_relation, trimmed));
    };
    m_id = role(m_table->IDField());
    m_gid = role(m_table->GIDField());
    m_flags = role(m_table->FlagsField());
    m_date = role(m_table->DateField());
    m_number = role(m_table->NumberField());
    m_itemId = role(m_table->ItemIDField());

    // The reads bind :NAME and similar parameters, which needs parameter checking on; trigger
    // bodies need it off again afterwards.
    m_sql->SetParamCheck(true);
    ReadTriggers();
    ReadLinks();
    ReadTableTexts();
    ReadGroups();
    ReadRules();
    ReadVariables();
    m_sql->SetParamCheck(false);

    // Each parent reference column appears once, compared without case, sorted by name;
    // BuildBeforeInsert tries them in this order when numbering an item.
    m_parentColumns.clear();
    for (const TTableLink& p : m_parents) {
        const bool seen = std::any_of(m_parentColumns.begin(), m_parentColumns.end(),
                                      [&](const std::string& c) { return SameText(c, p.Column); });
        if (!seen)
            m_parentColumns.push_back(p.Column);
    }
    std::sort(m_parentColumns.begin(), m_parentColumns.end(),
              [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });

    // The title variable takes the declared length of KSN$TRANSLATE.TITLE, read only when a title
    // will be written.
    if (m_titled && IsObjectTable())
        m_titleLength = m_catalogue->CharacterLength("KSN$TRANSLATE", "TITLE");
}

void TTriggerGenerator::ReadTriggers()
{
    TIBSQL& q = *m_sql;
    core::CloseGuard guard{q};
    q.SetSQL("select RDB$TRIGGER_NAME as TG from RDB$TRIGGERS where RDB$RELATION_NAME=:NAME");
    q.ParamByName("NAME").SetAsString(m_relation);
    // Uses m_relation, so CheckNotView must have run; each generated name found marks its kind
    // present, and Header then alters that trigger instead of creating it.
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        // The server keeps unquoted names upper-cased.
        const std::string name = UpperCase(Trim(q.Fields(0).AsString()));
        for (int k = 0; k < 5; ++k)
            if (name == UpperCase(TriggerName(static_cast<TTriggerKind>(k))))
                m_missing[k] = false;
    }
    q.Close();
}

void TTriggerGenerator::ReadLinks()
{
    TIBSQL& q = *m_sql;
    core::CloseGuard guard{q};
    std::vector<TTableLink> children;
    // Child tables whose tree parent is this table, each with its reference column and its number
    // of posting rules.
    q.SetSQL("select TableName, FIELD_REFOBJ, (SELECT COUNT(*) FROM KSN$TABLERULE R WHERE "
             "R.TABLENAME=T.TableName) CNT from KSN$TABLETREE T where ParentName=:Parent order by T.TableName");
    q.ParamByName("PARENT").SetAsString(m_table->Name);
    for (q.ExecQuery(); !q.Eof(); q.Next())
        children.push_back({Trim(q.Fields(0).AsString()), {}, Trim(q.Fields(1).AsString()), q.Fields(2).AsInteger()});
    q.Close();

    std::vector<TTableLink> parents;
    // Parents of this table; DISTINCT collapses repeated tree rows, and a row with a blank parent
    // name is skipped.
    q.SetSQL("select DISTINCT ParentName, FIELD_REFOBJ, FLAGS from KSN$TABLETREE where TableName=:Table "
             "order by ParentName");
    q.ParamByName("TABLE").SetAsString(m_table->Name);
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        std::string parent = Trim(q.Fields(0).AsString());
        if (!parent.empty())
            parents.push_back({parent, {}, Trim(q.Fields(1).AsString()), 0});
    }
    q.Close();

    // Names are checked once the reads are done: the catalogue shares the
    // transaction but not the statement.
    for (TTableLink& c : children) {
        const std::string relation = m_catalogue->Relation(c.Name);
        c.Relation = m_catalogue->Quote(relation);
        if (!c.Column.empty())
            c.Column = m_catalogue->Quote(m_catalogue->Column(relation, c.Column));
    }
    // A child's reference column is resolved in the child table, while a parent's reference column
    // lies in this table and is resolved against m_relation.
    for (TTableLink& p : parents) {
        p.Relation = m_catalogue->Quote(m_catalogue->Relation(p.Name));
        if (!p.Column.empty())
            p.Column = m_catalogue->Quote(m_catalogue->Column(m_relation, p.Column));
    }
    // The members are replaced only after every name has resolved, so a refusal leaves the earlier
    // lists as they were.
    m_children = std::move(children);
    m_parents = std::move(parents);
}

void TTriggerGenerator::ReadTableTexts()
{
    TIBSQL& q = *m_sql;
    core::CloseGuard guard{q};
    q.SetSQL("select Def_Group, CalcText, ObjText, Trigger_Pos, ITEM_GENERATOR from KSN$TABLE where "
             "TABLENAME=:Name");
    q.ParamByName("NAME").SetAsString(m_table->Name);
    q.ExecQuery();
    std::string generator;
    // A table without a KSN$TABLE row keeps the values these members already hold.
    if (!q.Eof()) {
        m_defGroup = q.Fields(0).AsInteger();
        m_calcText = q.Fields(1).AsString();
        m_objText = q.Fields(2).AsString();
        m_triggerPos = q.Fields(3).AsInteger();
        generator = Trim(q.Fields(4).AsString());
    }
    q.Close();
    // A table title text marks the table titled; ReadGroups can set this too, and nothing here
    // clears it.
    if (!m_objText.empty())
        m_titled = true;
    CheckStatementText(m_calcText, "Calculation text of table " + m_table->Name);
    CheckExpressionText(m_objText, "Title text of table " + m_table->Name);
    // Blank means there is no item generator, and items are numbered through the parents instead;
    // a named generator must exist in the catalogue.
    m_itemGenerator = generator.empty() ? std::string() : m_catalogue->Quote(m_catalogue->Generator(generator));
}

void TTriggerGenerator::ReadGroups()
{
    TIBSQL& q = *m_sql;
    core::CloseGuard guard{q};
    // Groups of every view of a master that lists this table, with this table's tree parent inside
    // that master and the group's language-0 title, which is used only in messages.
    q.SetSQL("select G.ID, G.CalcText, G.ObjText, (select T.PARENTNAME from KSN$TableList L1, KSN$TableTree T "
             "where V.MasterName=L1.MasterName and T.ParentName=L1.TableName and T.TableName=L.TableName) "
             "PARENTNAME, (select TITLE from KSN$TRANSLATE where ObjID=G.ID and LangID=0) TITLE "
             "from KSN$TABLELIST L, KSN$GROUP G, KSN$TABLEVIEW V  where V.MASTERNAME=L.MASTERNAME and "
             "V.ViewID=G.ViewID    and L.TABLENAME=:NAME order by G.ID");
    q.ParamByName("NAME").SetAsString(m_table->Name);
    m_groups.clear();
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TGroupText g;
        g.ID = q.Fields(0).AsInteger();
        g.CalcText = q.Fields(1).AsString();
        g.ObjText = q.Fields(2).AsString();
        g.ParentName = Trim(q.Fields(3).AsString());
        g.Title = q.Fields(4).AsString();
        if (!g.ObjText.empty())
            m_titled = true;
        m_groups.push_back(std::move(g));
    }
    q.Close();
    // Checked after the statement is closed, as in the other reads; an empty text passes.
    for (const TGroupText& g : m_groups) {
        CheckStatementText(g.CalcText, "Calculation text of " + GroupName(g));
        CheckExpressionText(g.ObjText, "Title text of " + GroupName(g));
    }
}

void TTriggerGenerator::ReadRules()
{
    TIBSQL& q = *m_sql;
    core::CloseGuard guard{q};
    q.SetSQL("select GID, XDATE, XSUM, RuleValid,  DR, ID_DR, OD1, ID_OD1, OD2, ID_OD2, OD3, ID_OD3, CD, QD1, "
             "QD2,  CR, ID_CR, OC1, ID_OC1, OC2, ID_OC2, OC3, ID_OC3, CC, QC1, QC2, NUMRULE from KSN$TABLERULE  "
             "where Is_Disable=0 and TABLENAME=:NAME order by NUMRULE");
    q.ParamByName("NAME").SetAsString(m_table->Name);
    m_rules.clear();
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        auto text = [&](int i) { return Trim(q.Fields(i).AsString()); };
        auto id = [&](int i) { return q.Fields(i).AsInteger(); };
        TTableRule r;
        r.GID = id(0);
        r.XDate = text(1);
        r.XSum = text(2);
        r.RuleValid = text(3);
        r.DR = text(4);
        r.ID_DR = id(5);
        r.OD1 = text(6);
        r.ID_OD1 = id(7);
        r.OD2 = text(8);
        r.ID_OD2 = id(9);
        r.OD3 = text(10);
        r.ID_OD3 = id(11);
        r.CD = text(12);
        r.QD1 = text(13);
        r.QD2 = text(14);
        r.CR = text(15);
        r.ID_CR = id(16);
        r.OC1 = text(17);
        r.ID_OC1 = id(18);
        r.OC2 = text(19);
        r.ID_OC2 = id(20);
        r.OC3 = text(21);
        r.ID_OC3 = id(22);
        r.CC = text(23);
        r.QC1 = text(24);
        r.QC2 = text(25);
        r.NumRule = id(26);
        m_rules.push_back(std::move(r));
    }
    q.Close();
    for (const TTableRule& r : m_rules) {
        const std::string what = "Posting rule " + std::to_string(r.NumRule) + " of table " + m_table->Name;
        // Each formula field of a rule must be a single expression, and blank fields pass; the ID
        // fields are integers and need no check.
        for (const std::string* t : {&r.RuleValid, &r.XDate, &r.XSum, &r.DR, &r.OD1, &r.OD2, &r.OD3, &r.QD1,
                                     &r.QD2, &r.CR, &r.OC1, &r.OC2, &r.OC3, &r.QC1, &r.QC2})
            CheckExpressionText(*t, what + ":");
    }
}

void TTriggerGenerator::ReadVariables()
{
    TIBSQL& q = *m_sql;
    core::CloseGuard guard{q};
    q.SetSQL("select FieldName, GID, FieldLen, xType from KSN$FIELDS  where FieldMode='V' and TABLENAME=:NAME "
             "order by FieldName");
    q.ParamByName("NAME").SetAsString(m_table->Name);
    m_vars.clear();
    for (q.ExecQuery(); !q.Eof(); q.Next())
        m_vars.push_back({Trim(q.Fields(0).AsString()), Trim(q.Fields(3).AsString()), q.Fields(2).AsInteger(),
                          q.Fields(1).AsInteger()});
    q.Close();
    for (const TTableVar& v : m_vars) {
        // The name is written bare into a declare line with the type after it, so both are checked
        // before any text is built.
        CheckVariableName(v.FieldName, "Rule variable of table " + m_table->Name + ":");
        CheckTypeText(v.XType, "Type of rule variable " + v.FieldName + ":");
    }
}

// ---------------------------------------------------------------- pieces

std::string TTriggerGenerator::Substitute(const std::string& text, const std::string& prefix) const
{
    // Each '%' outside a single-quoted literal becomes the prefix: with "new.", %QTY*%PRICE
    // becomes new.QTY*new.PRICE, while '5%' keeps its percent sign. A doubled quote toggles twice,
    // so the state is unchanged.
    std::string out;
    bool quoted = false;
    for (char c : text) {
        if (c == '\'')
            quoted = !quoted;
        if (c == '%' && !quoted)
            out += prefix;
        else
            out += c;
    }
    return out;
}

std::string TTriggerGenerator::CalcText(const std::string& text, const std::string& prefix)
{
    if (text.empty())
        return {};
    // The substituted text is recorded with its source, so RefusedText can name it.
    std::string out = Place("the calculation text of table " + m_table->Name, text, Substitute(text, prefix));
    // A final line break is added so the next generated line starts on a line of its own.
    if (out.back() != '\n')
        out += CRLF;
    return out;
}

const std::string& TTriggerGenerator::Place(const std::string& what, const std::string& text,
                                            const std::string& placed)
{
    // Empty texts are not recorded, since an empty piece would match any line.
    if (!placed.empty())
        m_origins.push_back({what, text, placed});
    return placed;
}

std::string TTriggerGenerator::GroupName(const TGroupText& group)
{
    return "group \"" + group.Title + "\" (" + std::to_string(group.ID) + ")";
}

std::string TTriggerGenerator::Header(TTriggerKind kind)
{
    const std::string name = m_catalogue->Quote(TriggerName(kind));
    // A missing trigger is created on the table; an existing one is altered and set ACTIVE with
    // the new event and body. The position always comes from Trigger_Pos.
    std::string h = TriggerMissing(kind) ? "create trigger " + name + " for " + m_tableQ + Event(kind)
                                         : "alter trigger " + name + " ACTIVE" + Event(kind);
    return h + " position " + std::to_string(m_triggerPos) + CRLF;
}

std::string TTriggerGenerator::Declarations(const std::string& extraLine)
{
    // Header order: the caller's extra line, rule variables, column-typed variables in reverse,
    // the title variable, then the group and flag variables; after begin come the start values of
    // variables that have a GID.
    std::string out = std::string(" as") + CRLF + extraLine;
    std::string inits;
    for (const TTableVar& v : m_vars) {
        out += "declare variable " + v.FieldName + " " + v.XType;
        // An xType of varchar with FieldLen 40 declares varchar(40); a zero length leaves the type
        // as written.
        if (v.FieldLen > 0)
            out += "(" + std::to_string(v.FieldLen) + ")";
        out += std::string(";") + CRLF;
        if (v.GID != 0)
            inits += "  " + v.FieldName + " = " + std::to_string(v.GID) + ";" + CRLF;
    }
    // A bare type name does not declare every column type; the column's own does.
    for (auto r = m_references.rbegin(); r != m_references.rend(); ++r)
        out += "declare variable " + r->Variable + " type of column " + m_catalogue->Quote(r->Relation) + "." +
               m_catalogue->Quote(r->Field) + ";" + CRLF;
    if (IsObjectTable() && Titled())
        out += "declare variable KSN$VAR$TITLE    varchar(" + std::to_string(m_titleLength) + ");" + CRLF;
    // Only non-object tables that have posting rules get these three working variables.
    if (!IsObjectTable() && !m_rules.empty())
        out += std::string("declare variable KSN$VAR$GROUP     integer;") + CRLF +
               "declare variable KSN$VAR$SYS_FLAG  integer;" + CRLF + "declare variable KSN$VAR$USER_FLAG integer;" +
               CRLF;
    return out + BeginComment() + inits;
}

std::string TTriggerGenerator::TitleAssignment(const std::string& prefix)
{
    if (!IsObjectTable() || !Titled())
        return {};
    // A titled object table without a table title text, for example one titled only by its groups,
    // still sets the variable, to an empty string.
    if (m_objText.empty())
        return std::string("  KSN$VAR$TITLE='';") + CRLF;
    return "  KSN$VAR$TITLE=" +
           Place("the title text of table " + m_table->Name, m_objText, Substitute(m_objText, prefix)) + ";" + CRLF;
}

// ---------------------------------------------------------------- triggers

std::string TTriggerGenerator::BuildBeforeInsert()
{
    const std::string p = "new.";
    std::string body;
    // An id of 0 or null is drawn from gen_obj and the flag is set to 1, which forces the KSN$OBJ
    // insert below.
    if (IsObjectTable())
        body += "  if(NVLI(new." + m_id + ")=0)then begin" + CRLF + "    new." + m_id + "=gen_id(gen_obj,1);" + CRLF +
                "    KSN$VAR$ID_IS_GEN=1;" + CRLF + "  end else KSN$VAR$ID_IS_GEN=0;" + CRLF;
    // The default group from KSN$TABLE fills a zero or null GID.
    if (m_defGroup != 0 && !m_gid.empty())
        body += "  if(NVLI(new." + m_gid + ")=0)then new." + m_gid + "=" + std::to_string(m_defGroup) + ";" + CRLF;
    if (!m_itemId.empty()) {
        body += "  if( NVLI(new." + m_itemId + ")=0 ) then begin" + CRLF;
        if (!m_itemGenerator.empty()) {
            body += "    new." + m_itemId + "=gen_id(" + m_itemGenerator + ",1);" + CRLF;
        } else {
            // Without a generator, the first nonzero parent column in sorted order increments
            // DetailGen on that parent's KSN$OBJ row and takes the new value. With columns A and B
            // the text reads: if A<>0 then ... end else if B<>0 then ... end. When all are zero,
            // the item id keeps its value.
            for (size_t i = 0; i < m_parentColumns.size(); ++i) {
                const std::string r = Col(p, m_parentColumns[i], "the reference column of a parent table");
                body += "    if( NVLI(" + r + ")<>0 )then begin" + CRLF +
                        "      update KSN$OBJ set DetailGen=DetailGen+1 where ID=" + r + ";" + CRLF +
                        "      select DetailGen from KSN$OBJ where ID=" + r + " into new." + m_itemId + ";" + CRLF +
                        "    end" + (i + 1 == m_parentColumns.size() ? CRLF : std::string(" else") + CRLF);
            }
        }
        body += std::string("  end") + CRLF;
    }
    // The calculation text comes before the title and rule sections, so they see the values it
    // sets.
    body += CalcText(m_calcText, p);
    body += TitleAssignment(p);
    body += BuildRuleSections(true, p);
    if (IsObjectTable()) {
        const std::string gid = Col(p, m_gid, "GID");
        // The KSN$OBJ row is inserted when the id was generated, or when no row has this ID with
        // this GID.
        body += "  if ( (KSN$VAR$ID_IS_GEN=1) or (not exists(select * from KSN$OBJ where ID=new." + m_id +
                " and GID=" + gid + ")) ) then";
        if (Titled())
            body += " begin";
        body += std::string(CRLF) + "    insert into KSN$OBJ (ID, GID";
        if (!m_date.empty())
            body += ", xDate";
        if (!m_number.empty())
            body += ", Number";
        body += ") values ( new." + m_id + ", " + gid;
        if (!m_date.empty())
            body += ", new." + m_date;
        if (!m_number.empty())
            body += ", new." + m_number;
        body += std::string(");") + CRLF;
        if (Titled())
            body += "    execute procedure ksn$update_translate(new." + m_id + ",0,KSN$VAR$TITLE);" + CRLF + "  end" +
                    CRLF;
    }
    body += BuildPosting(false, p);
    body += BuildFlagsMask();
    // An empty body means no before-insert trigger; Apply then drops an existing one.
    if (body.empty())
        return {};
    return Header(TTriggerKind::BI) + Declarations(std::string("declare variable KSN$VAR$ID_IS_GEN integer;") + CRLF) +
           body + "end";
}

std::string TTriggerGenerator::BuildBeforeUpdate()
{
    std::string body;
    if (IsObjectTable())
        // Entries staged and held back by an earlier change are part of what
        // is staged again here; left in place they would post twice.
        body += "  delete from KSN$TRN where ObjID=new." + m_id + " and IsAuto in (1,3);" + CRLF +
                "  execute procedure KSN$UndoTRN new." + m_id + ";" + CRLF;
    const std::string old = BuildRuleSections(false, "old.");
    // The old row's calculation text is written only when there are old rule sections for it to
    // feed.
    if (!old.empty())
        body += CalcText(m_calcText, "old.") + old;
    body += CalcText(m_calcText, "new.");
    body += TitleAssignment("new.");
    body += BuildRuleSections(true, "new.");
    if (IsObjectTable()) {
        body += "  update KSN$OBJ set GID=" + Col("new.", m_gid, "GID");
        if (!m_date.empty())
            body += ", xDate=new." + m_date;
        if (!m_number.empty())
            body += ", Number=new." + m_number;
        body += " where ID=new." + m_id + ";" + CRLF;
        if (Titled())
            body += "  execute procedure ksn$update_translate(new." + m_id + ",0,:KSN$VAR$TITLE);" + CRLF;
    }
    body += BuildFlagHoldOrTouch(true);
    body += BuildFlagsMask();
    if (body.empty())
        return {};
    return Header(TTriggerKind::BU) + Declarations({}) + body + "end";
}

std::string TTriggerGenerator::BuildAfterUpdate()
{
    std::string body = BuildFlagHoldOrTouch(false);
    body += BuildPosting(true, "new.");
    if (IsObjectTable())
        body += "  delete from KSN$objFlag where ID=new." + m_id + ";" + CRLF;
    if (body.empty())
        return {};
    // No Declarations call, so this trigger declares no variables.
    return Header(TTriggerKind::AU) + "as " + BeginComment() + body + "end";
}

std::string TTriggerGenerator::BuildBeforeDelete()
{
    // An object table always gets this trigger, even without children, because it removes the
    // object's TRN rows.
    if (IsObjectTable()) {
        std::string deletes;
        for (const TTableLink& c : m_children)
            if (!c.Column.empty())
                deletes += "  delete from " + c.Relation + " where " + c.Column + "=old." + m_id + ";" + CRLF;
        // The child deletes are bracketed by a KSN$objFlag row with both flags set to 2, which
        // exists only while they run.
        if (!deletes.empty())
            deletes = "  insert into KSN$objFlag (ID,SYS_FLAG,USER_FLAG) values (old." + m_id + ",2,2);" + CRLF +
                      deletes + "  delete from KSN$objFlag where ID=old." + m_id + ";" + CRLF;
        return Header(TTriggerKind::BD) + "as " + BeginComment() + deletes + "  delete from TRN where ObjID=old." +
               m_id + ";" + CRLF + "end";
    }
    std::string body = CalcText(m_calcText, "old.");
    body += BuildRuleSections(false, "old.");
    body += BuildPosting(true, "old.");
    if (body.empty())
        return {};
    return Header(TTriggerKind::BD) + Declarations({}) + body + "end";
}

std::string TTriggerGenerator::BuildAfterDelete()
{
    // Only object tables get an after-delete trigger.
    if (!IsObjectTable())
        return {};
    return Header(TTriggerKind::AD) + "as " + BeginComment() + "  delete from KSN$OBJ where ID=old." + m_id + ";" +
           CRLF + "  delete from KSN$TRN where ObjID=old." + m_id + ";" + CRLF + "end";
}

std::string TTriggerGenerator::Build(TTriggerKind kind)
{
    switch (kind) {
    case TTriggerKind::BI: return BuildBeforeInsert();
    case TTriggerKind::BU: return BuildBeforeUpdate();
    case TTriggerKind::AU: return BuildAfterUpdate();
    case TTriggerKind::BD: return BuildBeforeDelete();
    case TTriggerKind::AD: return BuildAfterDelete();
    }
    return {};
}

// ---------------------------------------------------------------- applying

void TTriggerGenerator::Apply(TTriggerKind kind, const std::string& text)
{
    // A reference into m_missing, which is updated only when the statement succeeds.
    bool& missing = m_missing[static_cast<int>(kind)];
    std::string sql;
    // A built text creates or alters; an empty text drops an existing trigger; an empty text for a
    // missing trigger does nothing.
    if (!text.empty())
        sql = text;
    else if (!missing)
        sql = "drop trigger " + m_catalogue->Quote(TriggerName(kind));
    else
        return;
    // Turned off so the ':variable' references in the body are not taken as parameters.
    m_sql->SetParamCheck(false);
    m_sql->SetSQL(sql);
    try {
        m_sql->ExecQuery();
    } catch (EIBError& e) {
        // The server's message names a line of a text nobody wrote by hand:
        // say which table, trigger and configuration text it was.
        const std::string culprit = RefusedText(sql, e.Message());
        // The same exception object is rethrown with the table, the trigger name and the traced
        // text prefixed to the server's message.
        e.SetMessage("Table " + m_table->Name + ": the server refused the generated trigger " + TriggerName(kind) +
                     (culprit.empty() ? std::string() : " at " + culprit) + ".\r\n" + e.Message());
        throw;
    }
    // After a drop the trigger is missing; after a create or alter it exists, so a later Header
    // writes alter.
    missing = text.empty();
}

std::string TTriggerGenerator::RefusedText(const std::string& sql, const std::string& message) const
{
    static const std::regex place("line (\\d+), column (\\d+)");
    size_t line = 0, column = 0;
    // When the message holds several line and column pairs, the last one is used.
    for (auto it = std::sregex_iterator(message.begin(), message.end(), place); it != std::sregex_iterator(); ++it) {
        line = std::stoul((*it)[1].str());
        column = std::stoul((*it)[2].str());
    }
    const std::vector<std::string> lines = Lines(sql);
    // A text that ends too early shows at the next token, on the line after it.
    for (const size_t at : {line, line - 1}) {
        if (at == 0 || at > lines.size())
            continue;
        const std::string& text = lines[at - 1];
        const TTextOrigin* found = nullptr;
        size_t foundLength = 0;
        bool atColumn = false;
        for (const TTextOrigin& origin : m_origins)
            for (const std::string& placedLine : Lines(origin.Placed)) {
                const std::string piece = Trim(placedLine);
                // Each trimmed line of each recorded text is searched for at every place in the
                // refused line. A piece covering the column beats one that does not, and a shorter
                // covering piece beats a longer one: a piece at offset 2 with 8 characters covers
                // columns 3 to 10. On the line-1 pass nothing covers, so the first piece found
                // stays.
                for (size_t p = piece.empty() ? std::string::npos : text.find(piece); p != std::string::npos;
                     p = text.find(piece, p + 1)) {
                    // Columns count from 1; the smallest text around the column wins.
                    const bool covers = at == line && column > p && column <= p + piece.size();
                    if (!found || (covers && (!atColumn || piece.size() < foundLength))) {
                        found = &origin;
                        foundLength = piece.size();
                        atColumn = covers;
                    }
                }
            }
        if (found)
            return found->What + ": \"" + found->Text + "\"";
    }
    // Some refusals name no place, only what is unknown ("Function unknown",
    // then the name): the text that holds it.
    if (line == 0) {
        const std::vector<std::string> said = Lines(message);
        for (auto it = said.rbegin(); it != said.rend(); ++it) {
            const std::string name = UpperCase(Trim(*it));
            // Message lines are tried from the last; lines under three characters are skipped, as
            // they would match almost any text.
            if (name.size() >= 3)
                for (const TTextOrigin& origin : m_origins)
                    if (UpperCase(origin.Placed).find(name) != std::string::npos)
                        return origin.What + ": \"" + origin.Text + "\"";
        }
    }
    return {};
}

void TTriggerGenerator::GenerateAll(bool apply)
{
    // Everything is built (and every refusal raised) before the first
    // statement runs; each text depends only on its own trigger's state.
    std::string texts[5];
    for (int k = 0; k < 5; ++k)
        texts[k] = Build(static_cast<TTriggerKind>(k));
    // With apply false no statement runs: CheckTableTriggers only builds, which raises every
    // refusal.
    for (int k = 0; apply && k < 5; ++k)
        Apply(static_cast<TTriggerKind>(k), texts[k]);
}

namespace {

void GenerateTableTriggers(core::TTableSet& dictionary, const std::string& tableName, TIBTransaction& transaction,
                           bool apply)
{
    // Nothing here commits; the created, altered or dropped triggers stay in the caller's
    // transaction.
    if (!transaction.InTransaction())
        transaction.StartTransaction();
    core::TTableConf* conf = dictionary.FindTable(tableName);
    if (!conf)
        throw Exception("Table not found");
    TTriggerGenerator generator(transaction, conf);
    // Called first so that a view is refused before any configuration is read.
    generator.CheckNotView();
    generator.LoadDefinition();
    generator.GenerateAll(apply);
}

void GenerateTableTriggers(const std::string& tableName, TIBTransaction& transaction, bool apply)
{
    if (!transaction.InTransaction())
        transaction.StartTransaction();
    // A dictionary of its own on the caller's transaction, so that roles
    // saved but not yet committed count as the texts and rules do.
    TIBSQL query(transaction.DefaultDatabase(), &transaction);
    core::TTableSet dictionary(&query, [] { return 0; });
    GenerateTableTriggers(dictionary, tableName, transaction, apply);
}

} // namespace

void RebuildTableTriggers(core::TTableSet& dictionary, const std::string& tableName, TIBTransaction& transaction)
{
    // Builds and applies using the caller's dictionary of table roles.
    GenerateTableTriggers(dictionary, tableName, transaction, true);
}

void RebuildTableTriggers(const std::string& tableName, TIBTransaction& transaction)
{
    // Builds and applies with a dictionary read through the caller's transaction.
    GenerateTableTriggers(tableName, transaction, true);
}

void CheckTableTriggers(const std::string& tableName, TIBTransaction& transaction)
{
    // Builds all five texts without running them, so every configuration refusal is raised and the
    // database is left unchanged.
    GenerateTableTriggers(tableName, transaction, false);
}

} // namespace orv::config
