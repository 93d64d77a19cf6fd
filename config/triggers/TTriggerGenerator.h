#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
} // namespace orv::platform::db

namespace orv::core {
class TTableConf;
class TTableSet;
} // namespace orv::core

namespace orv::config {

class TSQLCatalogue;

// Writes, alters and drops the five generated triggers of one registered
// table (before insert, before update, after update, before delete, after
// delete) from the table's configuration and posting rules. The triggers
// keep the object registry in step with the rows, number items, cascade to
// item tables, stage the rules' entries in KSN$TRN and post them.
//
// All names that reach the text are looked up in the catalogue and quoted
// through TSQLCatalogue; all texts are checked before anything is built,
// and all five texts are built before the first one is executed, so a
// refused definition changes nothing.

// The five triggers, in the order they are built and applied.
enum class TTriggerKind { BI, BU, AU, BD, AD };

struct TTableVar
{
    std::string FieldName;
    std::string XType;
    int FieldLen = 0;
    int GID = 0;
};

struct TTableRule
{
    int GID = 0;
    int NumRule = 0;
    std::string RuleValid, XDate, XSum;
    std::string DR, OD1, OD2, OD3, CD, QD1, QD2;
    std::string CR, OC1, OC2, OC3, CC, QC1, QC2;
    int ID_DR = 0, ID_OD1 = 0, ID_OD2 = 0, ID_OD3 = 0;
    int ID_CR = 0, ID_OC1 = 0, ID_OC2 = 0, ID_OC3 = 0;
};

struct TGroupText
{
    int ID = 0;
    std::string Title;
    std::string CalcText;
    std::string ObjText;
    std::string ParentName;
};

// A text of the configuration as a built trigger carries it: what it is,
// as written, and as it stands in the trigger. When the server refuses a
// trigger, the place it names is traced back to one of these.
struct TTextOrigin
{
    std::string What;
    std::string Text;
    std::string Placed;
};

// A parent or child table with the column that refers to the parent's
// object (quoted, empty when the tree gives none).
struct TTableLink
{
    std::string Name;     // as the table tree stores it
    std::string Relation; // the catalogue's name, quoted
    std::string Column;   // quoted
    int RuleCount = 0;    // child tables: their rules, disabled ones too
};

// A TABLE.FIELD reference of a rule text and the trigger variable holding it.
struct TReference
{
    std::string Text;     // as first written
    std::string Relation; // catalogue names, unquoted
    std::string Field;
    std::string Variable;
};

class TTriggerGenerator
{
public:
    TTriggerGenerator(platform::db::TIBTransaction& transaction, core::TTableConf* tableConf);
    ~TTriggerGenerator();
    TTriggerGenerator(const TTriggerGenerator&) = delete;
    TTriggerGenerator& operator=(const TTriggerGenerator&) = delete;

    // Refuses a dictionary entry that is not a base table.
    void CheckNotView();
    void LoadDefinition();
    // Builds the five texts, then (unless told not to) applies them in the
    // order BI, BU, AU, BD, AD.
    void GenerateAll(bool apply = true);

    // One trigger's complete text, empty when the table needs none.
    std::string BuildBeforeInsert();
    std::string BuildBeforeUpdate();
    std::string BuildAfterUpdate();
    std::string BuildBeforeDelete();
    std::string BuildAfterDelete();
    std::string Build(TTriggerKind kind);

    // The stored name of a kind's trigger: "KSN$" T "$" suffix, shortened
    // with a digest of T when it would exceed the server's 31 bytes.
    std::string TriggerName(TTriggerKind kind) const;
    bool TriggerMissing(TTriggerKind kind) const { return m_missing[static_cast<int>(kind)]; }

    // Rule staging pieces.
    std::string ReferenceVariable(const std::string& reference);
    std::string RuleExpression(const std::string& text);
    std::string RuleValue(const std::string& text, int fixedId);
    std::string BuildRuleSections(bool isNew, const std::string& prefix);
    std::string BuildGroupBlock(const TGroupText& group, bool isNew, const std::string& prefix,
                                const TTableLink* parent);
    std::string BuildPosting(bool holdTest, const std::string& prefix);
    // An item table's touch of its objects when it has nothing to post.
    std::string BuildParentTouch(bool holdTest, const std::string& prefix);
    std::string BuildFlagHoldOrTouch(bool hold);
    std::string BuildFlagsMask();

    const std::vector<TReference>& References() const { return m_references; }

private:
    bool IsObjectTable() const { return !m_id.empty(); }
    bool Titled() const { return m_titled; }
    std::string Header(TTriggerKind kind);
    std::string Declarations(const std::string& extraLine);
    std::string TitleAssignment(const std::string& prefix);
    std::string CalcText(const std::string& text, const std::string& prefix);
    // Notes where a configuration text went and gives it back.
    const std::string& Place(const std::string& what, const std::string& text, const std::string& placed);
    static std::string GroupName(const TGroupText& group);
    // "the calculation text of group ...: "PRICE*2"" for the place the
    // server's message names in sql, empty when it names none of the texts.
    std::string RefusedText(const std::string& sql, const std::string& message) const;
    std::string Substitute(const std::string& text, const std::string& prefix) const;
    std::string ParentFetch(const TTableLink& parent, const std::string& prefix);
    int PostingCount() const;
    // prefix + column, refused with the role's name when the column is missing.
    std::string Col(const std::string& prefix, const std::string& column, const std::string& role) const;
    void Apply(TTriggerKind kind, const std::string& text);
    void ReadTriggers();
    void ReadLinks();
    void ReadTableTexts();
    void ReadGroups();
    void ReadRules();
    void ReadVariables();

    platform::db::TIBTransaction& m_transaction;
    core::TTableConf* m_table;
    std::unique_ptr<platform::db::TIBSQL> m_sql;
    std::unique_ptr<TSQLCatalogue> m_catalogue;
    bool m_missing[5] = {true, true, true, true, true};

    std::string m_relation; // the table's catalogue name, unquoted
    std::string m_tableQ;   // quoted
    // Role columns, quoted; empty when not assigned.
    std::string m_id, m_gid, m_flags, m_date, m_number, m_itemId;

    std::string m_calcText, m_objText, m_itemGenerator;
    int m_triggerPos = 0;
    int m_defGroup = 0;
    bool m_titled = false;
    int m_titleLength = 0;
    // The row prefix of the section being built ("new." or "old.").
    std::string m_prefix;

    std::vector<TTableVar> m_vars;
    std::vector<TTableRule> m_rules;
    std::vector<TGroupText> m_groups;
    std::vector<TReference> m_references;
    std::vector<TTextOrigin> m_origins;
    std::vector<TTableLink> m_parents;
    std::vector<TTableLink> m_children;
    std::vector<std::string> m_parentColumns;
};

// The one entry of the other parts: reads the table's configuration on the
// caller's transaction and rewrites its generated triggers there. Commits
// nothing; the caller decides.
void RebuildTableTriggers(const std::string& tableName, platform::db::TIBTransaction& transaction);

// Builds the table's triggers without writing them: throws what a rebuild
// would refuse.
void CheckTableTriggers(const std::string& tableName, platform::db::TIBTransaction& transaction);

// The same as RebuildTableTriggers with the caller's dictionary, whose entries must read on that
// transaction for uncommitted configuration to count.
void RebuildTableTriggers(core::TTableSet& dictionary, const std::string& tableName,
                          platform::db::TIBTransaction& transaction);

} // namespace orv::config
