#pragma once

// What a filter's variables add to a query: conditions for the generator's
// where clause and the values of their parameters. Field names, aliases and
// operators come from stored filter items, so they are checked before they
// become statement text.

#include <map>
#include <tuple>
#include <memory>
#include <string>
#include <utility>

namespace orv::core {
class TGenSQL;
}
namespace orv::platform::data {
class TParams;
}
namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
} // namespace orv::platform::db
namespace orv::objects {
class TFilterVariable;
class TFilterVariables;
} // namespace orv::objects

namespace orv::reports::filter {

// The operators a filter item may hold, compared without case; "U_LIKE" is
// LIKE over the upper-cased field.
bool IsFilterOperator(const std::string& op);

// Looks a filter item's alias and field up in the database's catalogue: the
// alias must name a table of the query being built (or be empty), the field
// a column of that table, or of some table when the alias is empty or names
// no stored relation. Refusals raise with a message naming the item.
class TFilterNameCheck
{
public:
    explicit TFilterNameCheck(platform::db::TIBTransaction& transaction);
    ~TFilterNameCheck();
    TFilterNameCheck(const TFilterNameCheck&) = delete;
    TFilterNameCheck& operator=(const TFilterNameCheck&) = delete;

    void Check(const objects::TFilterVariable& v, const core::TGenSQL& gen);

private:
    bool Exists(const std::string& relation, const std::string& field);
    // The same for a selectable procedure and its output columns.
    bool Returns(const std::string& procedure, const std::string& field);
    bool Look(bool procedure, const std::string& relation, const std::string& field);

    platform::db::TIBTransaction& m_transaction;
    std::unique_ptr<platform::db::TIBSQL> m_sql;
    std::map<std::tuple<bool, std::string, std::string>, bool> m_cache;
};

// The condition one variable adds, "" when its value adds none. Blanks stand
// around the operator so LIKE, STARTING and CONTAINING read as SQL. A text
// value's parameter is cast wider than any column, so a text longer than its
// column is compared rather than refused by the server.
std::string FilterCondition(const objects::TFilterVariable& v);

// Adds every variable's condition to gen's where clause and, for an "="
// item on alias "M" with a value, its field to the select list.
void AddFilterConditions(objects::TFilterVariables& vars, core::TGenSQL& gen, TFilterNameCheck& check);
// Sets the parameters the conditions name; parameters the query lacks are
// left alone.
void SetFilterParams(objects::TFilterVariables& vars, platform::data::TParams& params);

// A copy of the variables as a report's parameters: an upper-cased LIKE
// holds its pattern ("%TEXT%"), everything else its value.
std::unique_ptr<objects::TFilterVariables> ReportParameters(objects::TFilterVariables& vars);

} // namespace orv::reports::filter
