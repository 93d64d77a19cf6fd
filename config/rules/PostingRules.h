#pragma once

// What the posting-rules window edits, without the window: the rules of one
// group for one registered table, the table's rule variables, calculation
// and title texts, default group and trigger position, and the group's own
// calculation and title texts. Everything runs on one transaction of its
// own; Save writes the texts, rebuilds the table's triggers and commits,
// so a rebuild the server refuses leaves nothing half-saved.

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
} // namespace orv::platform::db
namespace orv::platform::data {
class TIBDataSet;
class TField;
} // namespace orv::platform::data
namespace orv::core {
class Tdm;
}

namespace orv::config::rules {

// The texts of the "Properties" and calculation pages.
struct TRuleTexts
{
    std::string CalcText;      // the table's general calculation
    std::string ObjText;       // "Default Title"
    int TriggerPos = 0;        // "Position"
    int DefGroup = 0;
    std::string GroupCalcText; // "Group Calculation"
    std::string GroupObjText;  // "Title"
    bool operator==(const TRuleTexts&) const = default;
};

// The five trigger texts the current definition gives, empty for a trigger
// that would not exist.
struct TTriggerTexts
{
    std::string BeforeInsert, BeforeUpdate, AfterUpdate, BeforeDelete, AfterDelete;
};

// The rule columns that may hold a fixed object instead of a text, with
// their id and title columns ("ID_" + name, "V" + name).
extern const char* const RuleObjectColumns[8];

class TPostingRules
{
public:
    explicit TPostingRules(core::Tdm& session);
    ~TPostingRules();
    TPostingRules(const TPostingRules&) = delete;
    TPostingRules& operator=(const TPostingRules&) = delete;

    // Loads the rules, variables and texts; a group id that is no group
    // fails with "Group expected.". A link to a group edits the group.
    void Init(int groupId, const std::string& tableName);
    // Starts the transaction, resolves the group and opens both data sets.
    void LoadRules();
    TRuleTexts LoadTexts();

    int GroupID() const { return m_groupId; }
    const std::string& TableName() const { return m_tableName; }
    // The parent table within the group's master, "" when there is none.
    const std::string& OwnerTable() const { return m_ownerTable; }
    platform::data::TIBDataSet& Rules() { return *m_rules; }
    platform::data::TIBDataSet& Vars() { return *m_vars; }
    platform::db::TIBTransaction& Transaction() { return *m_transaction; }

    // The dictionary's fields of a table, in its order.
    std::vector<std::string> FieldNames(const std::string& tableName) const;

    // A fixed object for a rule column (DR, CR, OD1 ... OC3): the text is
    // cleared, ID_ and the title set. The rule is put into edit mode, or
    // insert mode when there is none.
    void PickRuleObject(const std::string& column, int id);
    // A rule column whose text was typed loses its fixed object.
    void RuleTextChanged(platform::data::TField& field);
    // The fixed object of a rule column in the current rule, 0 for none.
    int RuleObject(const std::string& column) const;

    // The variable's link to an object; 0 clears it.
    void PickVarLink(int id);
    // A typed link title: empty clears the link, anything else is refused
    // with "Object "..." not found.".
    void TypeVarLink(const std::string& text);

    // The texts as the window shows them after LoadTexts: a control may
    // give a text back in another form than it was given (line breaks),
    // which is no change of the person's.
    void SetShownTexts(const TRuleTexts& texts) { m_shown = m_held = texts; }
    // Posts a rule or variable being edited, writes the texts changed since
    // they were shown or since a refused Save wrote them, rebuilds the table's triggers (every table of the
    // group's master when a group text changed) and commits. On an error
    // the transaction stays open with what was written, for a correction or
    // Cancel.
    void Save(const TRuleTexts& texts);
    void Cancel();
    // Something would be lost by Cancel: a rule or variable written since
    // the last commit, one being edited with a change, a refused Save's
    // writes, or texts other than those shown.
    bool HasChanges(const TRuleTexts& texts);
    // The trigger texts the window's uncommitted state gives; runs nothing.
    TTriggerTexts ViewTriggers();

private:
    void SetupRules();
    void SetupVars();
    std::string ObjectTitle(int id);
    std::vector<std::string> GroupTables();

    core::Tdm& m_session;
    std::unique_ptr<platform::db::TIBTransaction> m_transaction;
    std::unique_ptr<platform::db::TIBSQL> m_sql;
    std::unique_ptr<platform::data::TIBDataSet> m_rules;
    std::unique_ptr<platform::data::TIBDataSet> m_vars;
    int m_groupId = 0;
    std::string m_tableName;
    std::string m_ownerTable;
    bool m_picking = false;
    // Rows or texts written on the open transaction, not committed yet.
    bool m_written = false;
    // The texts as the window last showed or saved them.
    TRuleTexts m_shown;
    // What the open transaction holds: m_shown, but for the values a
    // refused Save wrote.
    TRuleTexts m_held;
};

} // namespace orv::config::rules
