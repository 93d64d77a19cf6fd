#pragma once

// The checks every piece of configuration that ends up in generated SQL text
// goes through: names are looked up in the database's catalogue and written
// with one quoting function; the texts an administrator writes (rule
// expressions, validity conditions, calculation and title texts) are PSQL by
// design and only accepted in the shape the generated text expects. Each
// refusal raises platform::base::Exception with a message naming the text.

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
} // namespace orv::platform::db

namespace orv::config {

// A catalogue name as SQL text: a plain upper-case name stands bare (as the
// server stores unquoted names); any other name is quoted in dialect 3 and
// refused in dialect 1, where a double quote opens a string.
std::string QuoteIdentifier(const std::string& name, int dialect);

// A name of a variable the generated text declares: a plain identifier.
void CheckVariableName(const std::string& name, const std::string& what);

// A declared type ("integer", "numeric(15,2)", "varchar", "type of column
// T.F"): words, digits, blanks, dots and balanced parentheses with commas.
void CheckTypeText(const std::string& text, const std::string& what);

// One expression: quotes closed, parentheses balanced, no ';' and no comment
// marker outside quotes, and none of the statements of CheckStatementText.
void CheckExpressionText(const std::string& text, const std::string& what);

// A list of PSQL statements (a calculation text): quotes and comments
// closed, parentheses balanced, no EXECUTE STATEMENT, no autonomous
// transaction and no DDL.
void CheckStatementText(const std::string& text, const std::string& what);

// Names of the database's catalogue as the transaction sees them. A name is
// found as written, else, when it is a plain identifier, upper-cased (the
// name an unquoted identifier refers to); a miss is refused.
class TSQLCatalogue
{
public:
    explicit TSQLCatalogue(platform::db::TIBTransaction& transaction);
    ~TSQLCatalogue();
    TSQLCatalogue(const TSQLCatalogue&) = delete;
    TSQLCatalogue& operator=(const TSQLCatalogue&) = delete;

    int Dialect() const { return m_dialect; }
    std::string Quote(const std::string& name) const { return QuoteIdentifier(name, m_dialect); }

    // The stored name of a table or view; empty when there is none.
    std::string FindRelation(const std::string& name);
    // As FindRelation; refused when absent.
    std::string Relation(const std::string& name);
    // True for a stored name of a base table (not a view).
    bool IsBaseTable(const std::string& relation);
    // The stored name of a column of a stored relation; refused when absent.
    std::string Column(const std::string& relation, const std::string& column);
    std::string Generator(const std::string& name);
    // Declared length in characters of a character column.
    int CharacterLength(const std::string& relation, const std::string& column);

private:
    // Runs sql with the candidate spellings as :NAME (and :REL) and gives the
    // first stored spelling found.
    std::string Lookup(const char* sql, const std::string& relation, const std::string& name);

    platform::db::TIBTransaction& m_transaction;
    std::unique_ptr<platform::db::TIBSQL> m_sql;
    int m_dialect = 3;
    std::map<std::pair<std::string, std::string>, std::string> m_cache;
};

} // namespace orv::config
