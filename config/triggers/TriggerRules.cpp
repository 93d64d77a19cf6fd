// The rule staging and posting pieces of the generated triggers: how posting
// rules become rows staged in KSN$TRN, when KSN$ApplyTRN posts them, and the
// document-flag statements around them.

#include "config/triggers/SQLTextCheck.h"
#include "config/triggers/TTriggerGenerator.h"

#include "core/TTableSet.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

using namespace orv::platform::base;

namespace orv::config {

namespace {

// Every line the generated trigger texts contain ends with this CR LF pair, so the pieces built
// here join without further separators.
const char* const CRLF = "\r\n";

} // namespace

// Gives each distinct TABLE.FIELD text one trigger variable: a text SameText matches to an earlier
// one reuses that variable, and a new one is named by its position in m_references, so the third
// distinct reference becomes KSN$VAR$2. ParentFetch later reads m_references to fill these
// variables from the parent row.
std::string TTriggerGenerator::ReferenceVariable(const std::string& reference)
{
    for (const TReference& r : m_references)
        if (SameText(r.Text, reference))
            return r.Variable;
    // Without a dot, find gives npos, so table and field both become the whole text;
    // RuleExpression only passes texts that contain a dot.
    const size_t dot = reference.find('.');
    const std::string table = Trim(reference.substr(0, dot));
    const std::string field = Trim(reference.substr(dot + 1));
    const std::string relation = m_catalogue->FindRelation(table);
    // An empty table part, as in ".PRICE", or a table the catalogue does not find is refused
    // before any reference is recorded.
    if (table.empty() || relation.empty())
        throw Exception("Posting rule of table " + m_table->Name + ": \"" + reference +
                        "\" does not name a column of a table (TABLE.FIELD).");
    TReference r;
    r.Text = reference;
    r.Relation = relation;
    r.Field = m_catalogue->Column(relation, field);
    r.Variable = "KSN$VAR$" + std::to_string(m_references.size());
    m_references.push_back(r);
    return r.Variable;
}

// A dotted text such as "GOODS.PRICE" is read as another table's column and turns into
// ":KSN$VAR$0"; any other text is substituted against m_prefix, which BuildGroupBlock sets, so
// this must only run while a group block is being built.
std::string TTriggerGenerator::RuleExpression(const std::string& text)
{
    if (text.empty())
        return {};
    if (text.find('.') != std::string::npos)
        return ":" + ReferenceVariable(text);
    return Substitute(text, m_prefix);
}

// A fixed account or object ID takes precedence over the text: ID_DR=41 yields "41" whatever DR
// holds.
std::string TTriggerGenerator::RuleValue(const std::string& text, int fixedId)
{
    if (fixedId != 0)
        return std::to_string(fixedId);
    return RuleExpression(text);
}

// Object tables emit their own groups, those with no ParentName, directly. Groups named after a
// parent table are emitted under that parent, only when the row's reference column is non-zero.
// Old rows of object tables yield nothing.
std::string TTriggerGenerator::BuildRuleSections(bool isNew, const std::string& prefix)
{
    // An object's old entries are reversed as a whole by KSN$UndoTRN.
    if (!isNew && IsObjectTable())
        return {};
    std::string out;
    if (IsObjectTable())
        for (const TGroupText& g : m_groups)
            if (g.ParentName.empty())
                out += BuildGroupBlock(g, isNew, prefix, nullptr);
    // The blocks are built before ParentFetch runs because building them records the references
    // that ParentFetch must select from the parent.
    for (const TTableLink& parent : m_parents) {
        std::string blocks;
        for (const TGroupText& g : m_groups)
            if (g.ParentName == parent.Name)
                blocks += BuildGroupBlock(g, isNew, prefix, &parent);
        if (blocks.empty())
            continue;
        const std::string ref = Col(prefix, parent.Column, "the reference column to " + parent.Name);
        out += "  if( NVLI(" + ref + ")<>0 ) then begin" + CRLF + ParentFetch(parent, prefix);
        // Item tables copy the parent object's flags into variables, with NVLI turning a missing
        // flags row into zeros; BuildGroupBlock's flag test reads them.
        if (!IsObjectTable())
            out += "  select SYS_FLAG,USER_FLAG from KSN$ObjFlag" + std::string(CRLF) + "    where ID=" + ref + CRLF +
                   "    into :KSN$VAR$SYS_FLAG, :KSN$VAR$USER_FLAG;" + CRLF +
                   "  KSN$VAR$SYS_FLAG =NVLI(:KSN$VAR$SYS_FLAG );" + CRLF +
                   "  KSN$VAR$USER_FLAG=NVLI(:KSN$VAR$USER_FLAG);" + CRLF;
        out += blocks + "  end" + CRLF;
    }
    return out;
}

// Builds one select from the parent row into the variables of every reference naming the parent's
// relation, plus the parent's GID for item tables. Columns and targets grow together, so they stay
// paired; nothing is emitted when there is nothing to fetch.
std::string TTriggerGenerator::ParentFetch(const TTableLink& parent, const std::string& prefix)
{
    const std::string parentRelation = m_catalogue->Relation(parent.Name);
    std::string columns, targets;
    auto add = [&](const std::string& column, const std::string& target) {
        columns += (columns.empty() ? "" : ",") + column;
        targets += (targets.empty() ? "" : ",") + target;
    };
    for (auto r = m_references.rbegin(); r != m_references.rend(); ++r)
        if (r->Relation == parentRelation)
            add(m_catalogue->Quote(r->Field), ":" + r->Variable);

    // When there is no dictionary, or the entry is not a TTableConf, entry is null, and each role
    // lookup below refuses.
    auto* entry = dynamic_cast<core::TTableConf*>(m_table->Dictionary ? m_table->Dictionary->FindTable(parent.Name)
                                                                      : nullptr);
    auto parentRole = [&](const std::string& name, const std::string& role) {
        const std::string trimmed = entry ? Trim(name) : std::string();
        if (trimmed.empty())
            throw Exception("Table \"" + parent.Name + "\": " + role +
                            " is not assigned, the triggers of its item table " + m_table->Name +
                            " cannot be written.");
        return m_catalogue->Quote(m_catalogue->Column(parentRelation, trimmed));
    };
    // Item tables have no group column of their own, so the group test in BuildGroupBlock reads
    // the parent's GID from KSN$VAR$GROUP.
    if (!IsObjectTable())
        add(parentRole(entry ? entry->GIDField() : std::string(), "GID"), ":KSN$VAR$GROUP");
    if (columns.empty())
        return {};
    // The parent's ID column is only required when a select is actually written.
    const std::string pid = parentRole(entry ? entry->IDField() : std::string(), "ID");
    return "  select " + columns + " from " + parent.Relation + " where " + pid + "=" + prefix + parent.Column +
           CRLF + "    into " + targets + ";" + CRLF;
}

// Emits one KSN$TRN insert per rule of the group, each under the group's flag test, opened at the
// first rule found. Object tables test bit 1 of their own flags column; item tables test the
// parent's USER_FLAG, and on old rows SYS_FLAG against mask 5 as well. An object table without a
// flags column gets no test at all.
std::string TTriggerGenerator::BuildGroupBlock(const TGroupText& group, bool isNew, const std::string& prefix,
                                               const TTableLink* parent)
{
    m_prefix = prefix;
    std::string s;
    std::string indent;
    bool flagTest = false;
    for (const TTableRule& rule : m_rules) {
        if (rule.GID != group.ID)
            continue;
        if (!flagTest) {
            flagTest = true;
            if (IsObjectTable() && !m_flags.empty()) {
                s += "    if (BIT_AND(" + prefix + m_flags + ",1)=0 ) then begin" + CRLF;
                indent = "  ";
            } else if (!IsObjectTable()) {
                s += std::string("    if (BIT_AND(:KSN$VAR$USER_FLAG,1)=0 ") +
                     (isNew ? "" : "and BIT_AND(:KSN$VAR$SYS_FLAG,5)=0") + ") then begin" + CRLF;
                indent = "  ";
            } else {
                flagTest = false;
            }
        }
        const std::string what = "Posting rule " + std::to_string(rule.NumRule) + " of table " + m_table->Name +
                                 " in " + GroupName(group);
        const std::string rulePlace = "posting rule " + std::to_string(rule.NumRule) + " of " + GroupName(group) + ", ";
        const auto placed = [&](const char* field, const std::string& text, const std::string& value) {
            return text.empty() ? value : Place(rulePlace + field, text, value);
        };
        // Date, amount and both accounts are checked before any text of the rule is built, so an
        // incomplete rule stops the rebuild.
        if (rule.XDate.empty())
            throw Exception(what + " has no date.");
        if (rule.XSum.empty())
            throw Exception(what + " has no amount.");
        if (rule.DR.empty() && rule.ID_DR == 0)
            throw Exception(what + " has no debit account.");
        if (rule.CR.empty() && rule.ID_CR == 0)
            throw Exception(what + " has no credit account.");
        // The validity condition guards only the single insert statement that follows it.
        if (!rule.RuleValid.empty())
            s += indent + "    if (" + placed("RuleValid", rule.RuleValid, Substitute(rule.RuleValid, prefix)) +
                 ") then" + CRLF;

        // Object rows stage their entries under their own ID; item rows stage them under the
        // parent object their reference column names.
        const std::string obj = IsObjectTable() ? prefix + m_id
                                                : Col(prefix, parent ? parent->Column : std::string(),
                                                      "the reference column to its parent table");
        const std::string date = placed("XDATE", rule.XDate, RuleExpression(rule.XDate));
        std::string sum = placed("XSUM", rule.XSum, RuleExpression(rule.XSum));
        // Old rows stage negated amounts, so "PRICE*QTY" becomes "-(PRICE*QTY)" and cancels what
        // the new row staged.
        if (!isNew)
            sum = "-(" + sum + ")";
        // Fixed IDs are not configuration text, so they are not recorded with Place.
        const auto value = [&](const char* field, const std::string& text, int fixedId) {
            return fixedId ? RuleValue(text, fixedId) : placed(field, text, RuleValue(text, fixedId));
        };
        const std::string debit = value("DR", rule.DR, rule.ID_DR);
        const std::string credit = value("CR", rule.CR, rule.ID_CR);
        std::string columns, values;
        const std::pair<const char*, std::string> objects[] = {
            {",OD1", value("OD1", rule.OD1, rule.ID_OD1)}, {",OD2", value("OD2", rule.OD2, rule.ID_OD2)},
            {",OD3", value("OD3", rule.OD3, rule.ID_OD3)}, {",OC1", value("OC1", rule.OC1, rule.ID_OC1)},
            {",OC2", value("OC2", rule.OC2, rule.ID_OC2)}, {",OC3", value("OC3", rule.OC3, rule.ID_OC3)},
        };
        // Only the object columns that have a value are inserted; both lists carry leading commas
        // so they append directly after CR and credit.
        for (const auto& [column, value] : objects)
            if (!value.empty()) {
                columns += column;
                values += "," + value;
            }
        const std::pair<const char*, const std::string*> quantities[] = {
            {",QD1", &rule.QD1}, {",QD2", &rule.QD2}, {",QC1", &rule.QC1}, {",QC2", &rule.QC2}};
        for (const auto& [column, text] : quantities)
            if (!text->empty()) {
                // column + 1 drops the leading comma, so ",QD1" is recorded as field "QD1".
                const std::string quantity = placed(column + 1, *text, RuleExpression(*text));
                columns += column;
                values += "," + (isNew ? quantity : "-(" + quantity + ")");
            }
        s += indent + "    insert into KSN$TRN ( ObjID, IsAuto, xDate, xSum, DR, CR" + columns + ") values" + CRLF +
             indent + "      (" + obj + ",1," + date + "," + sum + "," + debit + "," + credit + values + ");" + CRLF;
    }
    if (flagTest)
        s += std::string("    end") + CRLF;

    const bool title = isNew && IsObjectTable() && !group.ObjText.empty();
    // A group with no calculation text, no rules and no title contributes nothing.
    if (group.CalcText.empty() && s.empty() && !title)
        return {};
    // An item table's group that does have text is refused when the table has no rules at all.
    if (!IsObjectTable() && m_rules.empty())
        throw Exception("Table \"" + m_table->Name + "\" has no posting rules; the calculation text of " +
                        GroupName(group) + " cannot be written into its triggers.");
    // For group 7 of an object table whose GID column is GID, the block opens "if (new.GID=7) then
    // begin". The calculation text comes first, so its assignments take effect before the inserts
    // and the title.
    std::string block = "  if (" + (IsObjectTable() ? Col(prefix, m_gid, "GID") : std::string(":KSN$VAR$GROUP")) +
                        "=" + std::to_string(group.ID) + ") then begin" + CRLF +
                        Place("the calculation text of " + GroupName(group), group.CalcText,
                              Substitute(group.CalcText, prefix)) +
                        CRLF + s;
    if (title)
        block += "    KSN$VAR$TITLE=" +
                 Place("the title text of " + GroupName(group), group.ObjText, Substitute(group.ObjText, prefix)) +
                 ";" + CRLF;
    return block + "  end" + CRLF;
}

// Counts the table's own rules plus every child table's rules, including disabled ones, so a
// parent also posts when only its items have rules.
int TTriggerGenerator::PostingCount() const
{
    int n = static_cast<int>(m_rules.size());
    for (const TTableLink& c : m_children)
        n += c.RuleCount;
    return n;
}

// Object tables post their own ID through KSN$ApplyTRN, held back by bit 2 of USER_FLAG in
// KSN$objFlag or, otherwise, by bit 2 of the row's flags column. The tests end in "then" with no
// line break, so the execute statement on the same line is what they guard.
std::string TTriggerGenerator::BuildPosting(bool holdTest, const std::string& prefix)
{
    // With nothing to post, object tables emit nothing, while item tables still touch their
    // parents' registry rows.
    if (PostingCount() == 0)
        return IsObjectTable() ? std::string() : BuildParentTouch(holdTest, prefix);
    // Without a flags column the insert test is empty, so posting is unconditional.
    const std::string insertTest =
        m_flags.empty() ? std::string() : "  if (BIT_AND(" + prefix + m_flags + ",2)=0) then";
    if (IsObjectTable()) {
        const std::string test =
            holdTest ? "  if (not exists(select * from KSN$objFlag where ID=" + prefix + m_id +
                           " and BIT_AND(USER_FLAG,2)<>0)) then"
                     : insertTest;
        return test + "  execute procedure KSN$ApplyTRN " + prefix + m_id + ";" + CRLF;
    }
    auto hold = [](const std::string& ref) {
        return "  if (not exists(select * from KSN$objFlag where ID=" + ref + " and BIT_AND(SYS_FLAG,2)<>0)) then";
    };
    std::string out;
    for (const TTableLink& parent : m_parents) {
        // Item tables post each parent they reference, then touch its registry row by setting GID
        // to itself.
        if (!parent.Column.empty()) {
            const std::string ref = prefix + parent.Column;
            out += (holdTest ? hold(ref) : insertTest) + "  execute procedure KSN$ApplyTRN " + ref + ";" + CRLF;
        }
        out += "  update KSN$OBJ set GID=GID where ID=" +
               Col(prefix, parent.Column, "the reference column to " + parent.Name) + ";" + CRLF;
        // A line moved to another document leaves the negation of its old
        // entries staged under the old one; post that document as well.
        if (holdTest && prefix == "new." && !parent.Column.empty()) {
            const std::string oldRef = "old." + parent.Column;
            out += "  if (" + oldRef + " is distinct from new." + parent.Column + ") then begin" + CRLF + "  " +
                   hold(oldRef) + "  execute procedure KSN$ApplyTRN " + oldRef + ";" + CRLF +
                   "    update KSN$OBJ set GID=GID where ID=" + oldRef + ";" + CRLF + "  end" + CRLF;
        }
    }
    return out;
}

// Items without posting rules still touch the registry row of the object
// they belong to: the touch stamps the object with the change of its
// items, which the data exchange's version rule reads as a change of the
// object. Once per reference column; one moved away touches both objects.
std::string TTriggerGenerator::BuildParentTouch(bool holdTest, const std::string& prefix)
{
    std::string out;
    for (const std::string& column : m_parentColumns) {
        if (column.empty())
            continue;
        out += "  update KSN$OBJ set GID=GID where ID=" + prefix + column + ";" + CRLF;
        if (holdTest && prefix == "new.")
            out += "  if (old." + column + " is distinct from new." + column + ") then" + CRLF +
                   "    update KSN$OBJ set GID=GID where ID=old." + column + ";" + CRLF;
    }
    return out;
}

// In hold mode, object tables insert their KSN$objFlag row with SYS_FLAG 6 and USER_FLAG copied
// from the flags column, or 0 without one. Otherwise each child table's rows pointing at this
// object are set to their own value, so the child's update triggers run as a cascade.
std::string TTriggerGenerator::BuildFlagHoldOrTouch(bool hold)
{
    if (hold) {
        if (!IsObjectTable())
            return {};
        return "  insert into KSN$objFlag (ID,SYS_FLAG,USER_FLAG) values (new." + m_id + ",6," +
               (m_flags.empty() ? std::string("0);") : "new." + m_flags + ");") + CRLF;
    }
    std::string out;
    for (const TTableLink& c : m_children)
        if (!c.Column.empty())
            out += "  update " + c.Relation + " set " + c.Column + "=" + c.Column + " where " + c.Column + "=" +
                   Col("new.", m_id, "ID (needed by the cascade to its item table " + c.Name + ")") + ";" + CRLF;
    return out;
}

// Clears every bit of the row's flags column except bit 1, so a value of 3 is stored as 1.
std::string TTriggerGenerator::BuildFlagsMask()
{
    if (m_flags.empty())
        return {};
    return "  new." + m_flags + " = BIT_AND(new." + m_flags + ",1);" + CRLF;
}

} // namespace orv::config
