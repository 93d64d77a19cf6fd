/*
 * Turns configuration names and administrator texts into SQL text only after checking them. TScan
 * makes one pass over a text and records unclosed quotes or comments, unbalanced parentheses,
 * semicolons, comments, and the words that stand outside literals. Each Check function refuses a
 * text based on what the scan recorded, using the rules for that kind of text. TSQLCatalogue
 * resolves names against the server catalogue: it tries a name as written, then upper-cased,
 * caches every answer (hit or miss), and QuoteIdentifier writes the stored spelling.
 */
#include "config/triggers/SQLTextCheck.h"

#include "core/CloseGuard.h"
#include "core/ColumnLength.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/SQLIdentifier.h"

#include <cctype>
#include <vector>

using namespace orv::platform::base;
using namespace orv::platform::db;

namespace orv::config {

namespace {

[[noreturn]] void Refuse(const std::string& what, const std::string& text, const std::string& reason)
{
    // The message reads <what> "<text>" <reason>, for example: Title text of table DOC "(a" has
    // unbalanced parentheses.
    throw Exception(what + " \"" + text + "\" " + reason);
}

bool IsWordChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Bytes from 0x80 up count as word characters, so a multibyte name stays one word; '$' belongs
    // to words, as in KSN$OBJ.
    return std::isalnum(u) || c == '_' || c == '$' || u >= 0x80;
}

struct TWord
{
    std::string upper;
    // Lets ForbiddenStatement tell a name part such as T.DROP or a reference such as :CREATE from
    // a statement keyword.
    char before = 0; // the character just before the word, 0 at the start
};

// Walks a text as the server's lexer would for what matters here: string
// literals and quoted names, comments, parentheses and words outside them.
struct TScan
{
    // Set during the single pass of the constructor; the Check functions only read them.
    bool unclosedQuote = false;
    bool unclosedComment = false;
    bool hasComment = false;
    bool hasSemicolon = false;
    bool unbalanced = false;
    std::vector<TWord> words;

    explicit TScan(const std::string& s)
    {
        int depth = 0;
        size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            // A literal or quoted name runs to the matching quote, and a doubled quote, as in
            // 'it''s', stays inside it; nothing inside counts as a word, comment, semicolon or
            // parenthesis.
            if (c == '\'' || c == '"') {
                size_t j = i + 1;
                for (;;) {
                    if (j >= s.size()) {
                        unclosedQuote = true;
                        break;
                    }
                    if (s[j] == c) {
                        if (j + 1 < s.size() && s[j + 1] == c) {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                // When the quote was never closed, j equals the text's size, so i passes the end
                // and the scan stops.
                i = j + 1;
            } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
                hasComment = true;
                const size_t end = s.find("*/", i + 2);
                if (end == std::string::npos) {
                    unclosedComment = true;
                    // The rest of the text lies inside the comment, so nothing more is scanned;
                    // the flag makes CheckClosed refuse it.
                    break;
                }
                i = end + 2;
            } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
                hasComment = true;
                const size_t end = s.find('\n', i);
                // A line comment runs to the end of its line, or to the end of the text when no
                // newline follows.
                i = end == std::string::npos ? s.size() : end + 1;
            } else if (IsWordChar(c)) {
                size_t j = i;
                while (j < s.size() && IsWordChar(s[j]))
                    ++j;
                // Stored upper-cased so keyword tests ignore case; the character before is kept
                // for the name-part test.
                words.push_back({UpperCase(std::string_view(s).substr(i, j - i)), i > 0 ? s[i - 1] : '\0'});
                i = j;
            } else {
                if (c == ';')
                    hasSemicolon = true;
                else if (c == '(')
                    ++depth;
                else if (c == ')' && --depth < 0)
                    unbalanced = true;
                ++i;
            }
        }
        if (depth != 0)
            unbalanced = true;
    }

    // The first statement keyword that is not part of a qualified name or a
    // row or variable reference; empty when there is none.
    std::string ForbiddenStatement() const
    {
        for (size_t k = 0; k < words.size(); ++k) {
            const TWord& w = words[k];
            // A word right after '.', '%' or ':' is a name part or a reference and is never read
            // as a statement; any other bare DDL word is refused, even an unqualified column named
            // GRANT.
            if (w.before == '.' || w.before == '%' || w.before == ':')
                continue;
            const std::string next = k + 1 < words.size() ? words[k + 1].upper : std::string();
            if (w.upper == "EXECUTE" && next == "STATEMENT")
                return "EXECUTE STATEMENT";
            // AUTONOMOUS is refused whatever follows it.
            if (w.upper == "AUTONOMOUS")
                return "AUTONOMOUS TRANSACTION";
            if (w.upper == "COMMENT" && next == "ON")
                return "COMMENT ON";
            for (const char* ddl : {"CREATE", "ALTER", "DROP", "RECREATE", "GRANT", "REVOKE"})
                if (w.upper == ddl)
                    return ddl;
        }
        return {};
    }
};

// Refusals come in a fixed order, so a text with an unclosed quote reports only that; the
// forbidden-statement test comes last and applies to every kind of text.
void CheckClosed(const TScan& scan, const std::string& text, const std::string& what)
{
    if (scan.unclosedQuote)
        Refuse(what, text, "has a quote that is not closed.");
    if (scan.unclosedComment)
        Refuse(what, text, "has a comment that is not closed.");
    if (scan.unbalanced)
        Refuse(what, text, "has unbalanced parentheses.");
    const std::string statement = scan.ForbiddenStatement();
    if (!statement.empty())
        Refuse(what, text, "may not contain " + statement + ".");
}

bool IsBarePlain(const std::string& name)
{
    // Only a name the server stores unchanged without quotes stands bare: DOC does, Doc and DOC
    // LINE do not.
    return IsPlainIdentifier(name) && UpperCase(name) == name;
}

} // namespace

std::string QuoteIdentifier(const std::string& name, int dialect)
{
    if (name.empty())
        throw Exception("An empty name cannot be written into SQL text.");
    if (IsBarePlain(name))
        return name;
    // Dialect 1 reads a double quote as a string delimiter, so no quoted name can be written
    // there.
    if (dialect < 3)
        throw Exception("Name \"" + name + "\" cannot be written into SQL text of a dialect 1 database.");
    // Each double quote inside the name is doubled: a"b becomes "a""b".
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void CheckVariableName(const std::string& name, const std::string& what)
{
    if (!IsPlainIdentifier(name))
        Refuse(what, name, "is not a plain identifier.");
}

void CheckTypeText(const std::string& text, const std::string& what)
{
    // A blank type is refused before the character test, which would let a text of spaces through.
    if (Trim(text).empty())
        Refuse(what, text, "is empty.");
    for (char c : text) {
        // Quotes are not allowed, so a type cannot name a quoted column; 'type of column T.F' and
        // 'numeric(15,2)' pass, and 'varchar(' is then refused as unbalanced.
        if (!(IsWordChar(c) || c == ' ' || c == '(' || c == ')' || c == ',' || c == '.'))
            Refuse(what, text, "is not a data type.");
    }
    CheckClosed(TScan(text), text, what);
}

void CheckExpressionText(const std::string& text, const std::string& what)
{
    const TScan scan(text);
    CheckClosed(scan, text, what);
    // An empty text passes every test here, so blank optional fields are accepted.
    if (scan.hasSemicolon)
        Refuse(what, text, "must be one expression without ';'.");
    if (scan.hasComment)
        Refuse(what, text, "may not contain a comment.");
}

void CheckStatementText(const std::string& text, const std::string& what)
{
    // Semicolons and closed comments are allowed, because a calculation text holds several
    // statements.
    CheckClosed(TScan(text), text, what);
}

// ---------------------------------------------------------------- catalogue

TSQLCatalogue::TSQLCatalogue(TIBTransaction& transaction)
    : m_transaction(transaction),
      m_sql(std::make_unique<TIBSQL>(transaction.DefaultDatabase(), &transaction))
{
    // Without a default database the dialect keeps its default of 3.
    if (TIBDatabase* db = transaction.DefaultDatabase())
        m_dialect = db->SQLDialect();
}

TSQLCatalogue::~TSQLCatalogue() = default;

std::string TSQLCatalogue::Lookup(const char* sql, const std::string& relation, const std::string& name)
{
    // The key joins the query text with the relation, so the same column name in two tables is
    // looked up separately; misses are cached too and are never retried while this catalogue
    // lives.
    const auto key = std::make_pair(std::string(sql) + relation, name);
    if (auto found = m_cache.find(key); found != m_cache.end())
        return found->second;
    std::vector<std::string> spellings{name};
    // 'docline' is tried as written, then as DOCLINE; a name already upper-case, or one that is
    // not plain, is tried once.
    if (IsPlainIdentifier(name) && UpperCase(name) != name)
        spellings.push_back(UpperCase(name));
    std::string result;
    // An empty name runs no query and yields empty, which callers read as not found.
    if (!name.empty()) {
        // May start the shared transaction; the catalogue never commits it.
        if (!m_transaction.InTransaction())
            m_transaction.StartTransaction();
        TIBSQL& q = *m_sql;
        core::CloseGuard guard{q};
        q.SetSQL(sql);
        for (const std::string& spelling : spellings) {
            // :REL is set only for the queries that take a relation.
            if (!relation.empty())
                q.ParamByName("REL").SetAsString(relation);
            q.ParamByName("NAME").SetAsString(spelling);
            q.ExecQuery();
            const bool found = !q.Eof();
            q.Close();
            if (found) {
                // The spelling that matched is returned, so later SQL quotes the name exactly as
                // the server stores it.
                result = spelling;
                break;
            }
        }
    }
    m_cache[key] = result;
    return result;
}

std::string TSQLCatalogue::FindRelation(const std::string& name)
{
    return Lookup("select 1 from RDB$RELATIONS where RDB$RELATION_NAME=:NAME", {}, name);
}

std::string TSQLCatalogue::Relation(const std::string& name)
{
    std::string stored = FindRelation(name);
    if (stored.empty())
        throw Exception("Table \"" + name + "\" not found.");
    return stored;
}

bool TSQLCatalogue::IsBaseTable(const std::string& relation)
{
    // A view has RDB$VIEW_SOURCE set and yields empty, so the result is false; an unknown name is
    // false as well.
    return !Lookup("select 1 from RDB$RELATIONS where RDB$VIEW_SOURCE is null and RDB$RELATION_NAME=:NAME", {},
        relation)
                .empty();
}

std::string TSQLCatalogue::Column(const std::string& relation, const std::string& column)
{
    std::string stored = Lookup(
        "select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME=:REL and RDB$FIELD_NAME=:NAME", relation, column);
    if (stored.empty())
        throw Exception("Field \"" + column + "\" not found in table \"" + relation + "\".");
    return stored;
}

std::string TSQLCatalogue::Generator(const std::string& name)
{
    std::string stored = Lookup("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME=:NAME", {}, name);
    if (stored.empty())
        throw Exception("Generator \"" + name + "\" not found.");
    return stored;
}

int TSQLCatalogue::CharacterLength(const std::string& relation, const std::string& column)
{
    // The column is resolved first, so a missing one is refused before its length is read.
    return core::ColumnCharacterLength(*m_sql, relation, Column(relation, column));
}

} // namespace orv::config
