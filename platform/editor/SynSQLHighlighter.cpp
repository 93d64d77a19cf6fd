/*
 * Colours SQL one line at a time: ScanLine walks the line left to right and emits a span for each
 * comment, quoted string, quoted name, number, keyword and symbol. The state it returns records
 * only whether a block comment is still open at the line end. Keywords are found by upper-casing a
 * word and binary-searching a table, so the table must stay sorted, which the static assertion
 * checks when compiling.
 */
#include "platform/base/Text.h"
#include "platform/editor/SynHighlighter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace orv::platform::editor {

namespace {

// The statement words of the server's SQL and PSQL that colouring marks.
constexpr std::string_view sqlKeywords[] = {
    "ACTIVE", "ADD", "AFTER", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AVG", "BEFORE", "BEGIN", "BETWEEN",
    "BLOB", "BY", "CASE", "CAST", "CHAR", "CHECK", "COALESCE", "COMMIT", "COMPUTED", "CONSTRAINT", "COUNT",
    "CREATE", "DATE", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DO", "DOMAIN", "DOUBLE",
    "DROP", "ELSE", "END", "EXCEPTION", "EXECUTE", "EXISTS", "EXTERNAL", "FIRST", "FLOAT", "FOR", "FOREIGN",
    "FROM", "FULL", "FUNCTION", "GENERATOR", "GRANT", "GROUP", "HAVING", "IF", "IN", "INDEX", "INNER",
    "INSERT", "INTEGER", "INTO", "IS", "JOIN", "KEY", "LEFT", "LIKE", "MAX", "MIN", "NOT", "NULL", "NUMERIC",
    "ON", "OR", "ORDER", "OUTER", "POSITION", "PRIMARY", "PROCEDURE", "REFERENCES", "RETURNS", "RIGHT",
    "ROLLBACK", "SELECT", "SET", "SKIP", "SMALLINT", "SUM", "SUSPEND", "TABLE", "THEN", "TIMESTAMP", "TRIGGER",
    "UNION", "UPDATE", "VALUES", "VARCHAR", "VIEW", "WHEN", "WHERE",
};
static_assert(std::is_sorted(std::begin(sqlKeywords), std::end(sqlKeywords)));

constexpr int InBlockComment = 1;

bool IsWordChar(unsigned char c)
{
    // Bytes of 128 and above count as word characters, so letters from single-byte code pages join
    // words instead of becoming symbols.
    return std::isalnum(c) || c == '_' || c == '$' || c >= 128;
}

} // namespace

bool TSynSQLHighlighter::IsKeyword(const std::string& upperWord)
{
    return std::binary_search(std::begin(sqlKeywords), std::end(sqlKeywords), std::string_view(upperWord));
}

void TSynSQLHighlighter::ScanLine(const std::string& line, int& state, std::vector<TSynSpan>& spans) const
{
    // The vector is rebuilt from scratch, so a caller may reuse one vector for every line.
    spans.clear();
    const int n = static_cast<int>(line.size());
    int i = 0;
    auto add = [&](int start, int end, TSynAttr attr) { spans.push_back({start, end - start, attr}); };
    if (state == InBlockComment) {
        size_t close = line.find("*/");
        int end = close == std::string::npos ? n : static_cast<int>(close) + 2;
        // Only an empty line inside an open block comment gives end 0; skipping it keeps every
        // span at least one character long.
        if (end > 0)
            add(0, end, TSynAttr::Comment);
        if (close == std::string::npos)
            return;
        state = 0;
        i = end;
    }
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '-' && i + 1 < n && line[i + 1] == '-') {
            add(i, n, TSynAttr::Comment);
            return;
        }
        if (c == '/' && i + 1 < n && line[i + 1] == '*') {
            size_t close = line.find("*/", i + 2);
            if (close == std::string::npos) {
                add(i, n, TSynAttr::Comment);
                state = InBlockComment;
                return;
            }
            add(i, static_cast<int>(close) + 2, TSynAttr::Comment);
            i = static_cast<int>(close) + 2;
        } else if (c == '\'' || c == '"') {
            // A doubled quote stays inside; an unclosed one runs to the line end.
            int j = i + 1;
            // Example: in 'it''s' the quotes at 3 and 4 are stepped over together and the scan
            // stops after the quote at 6, giving a span of length 7.
            while (j < n) {
                if (line[j] == char(c)) {
                    if (j + 1 < n && line[j + 1] == char(c)) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            // Double quotes enclose names, so their span is plain text; it still keeps a keyword
            // inside the quotes from being coloured.
            add(i, j, c == '\'' ? TSynAttr::String : TSynAttr::Text);
            i = j;
        } else if (std::isdigit(c)) {
            int j = i;
            // Dots are taken along, so "2.5" is one number; a letter after digits starts a new
            // token, and "1abc" gives the number "1" and then the word "abc".
            while (j < n && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.'))
                ++j;
            add(i, j, TSynAttr::Number);
            i = j;
        } else if (IsWordChar(c)) {
            int j = i;
            while (j < n && IsWordChar(static_cast<unsigned char>(line[j])))
                ++j;
            if (IsKeyword(base::UpperCase(line.substr(i, j - i))))
                add(i, j, TSynAttr::Keyword);
            i = j;
        } else if (c == ' ' || c == '\t') {
            ++i;
        } else {
            // Anything else, control bytes included, becomes a one-character symbol span.
            add(i, i + 1, TSynAttr::Symbol);
            ++i;
        }
    }
}

} // namespace orv::platform::editor
