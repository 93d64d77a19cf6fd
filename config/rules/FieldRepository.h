#pragma once

// The field repository of a registered table and the groups that show a
// master's or a table's objects, without the frame: the 'F' rows of
// KSN$FIELDS kept in step with the table's columns, their titles,
// positions, lengths, lookup groups, lookup flag and name space, and the
// registration test's messages.

#include <memory>
#include <string>
#include <vector>

namespace orv::platform::db {
class TIBTransaction;
}
namespace orv::platform::data {
class TIBDataSet;
}
namespace orv::core {
class Tdm;
}

namespace orv::config::rules {

// The repository row's FLAGS bit that makes the field a lookup.
constexpr int FieldFlagLookup = 1;

class TFieldRepository
{
public:
    explicit TFieldRepository(core::Tdm& session);
    ~TFieldRepository();
    TFieldRepository(const TFieldRepository&) = delete;
    TFieldRepository& operator=(const TFieldRepository&) = delete;

    platform::data::TIBDataSet& Groups() { return *m_groups; }
    platform::data::TIBDataSet& Fields() { return *m_fields; }
    platform::db::TIBTransaction& Transaction() { return *m_transaction; }

    // The groups whose views show the master, or the table within any master.
    void LoadMasterGroups(const std::string& masterName);
    void LoadTableGroups(const std::string& tableName);
    // Adds rows for new columns and removes rows of dropped ones, on the
    // session's write transaction, then opens the fields. False (nothing
    // opened) when the table is not registered.
    bool SyncRepository(const std::string& tableName);
    // The registration test's messages, one a line.
    std::string LoadErrors(const std::string& tableName);

    // The lookup group of the current field row; 0 clears it.
    void PickFieldGroup(int id);
    // Text typed into the group cell: empty clears the group, anything else
    // keeps the previous title.
    void TypeFieldGroup(const std::string& text);
    // Name spaces offered for a field.
    std::vector<std::string> NameSpaces();

    // Closes both data sets and commits.
    void Close();

private:
    void OpenGroups(const std::string& sql, const std::string& param, const std::string& value);

    core::Tdm& m_session;
    // Outlives the data sets: closing the fields, as they go, reads it.
    std::string m_tableName;
    std::unique_ptr<platform::db::TIBTransaction> m_transaction;
    std::unique_ptr<platform::data::TIBDataSet> m_groups;
    std::unique_ptr<platform::data::TIBDataSet> m_fields;
};

} // namespace orv::config::rules
