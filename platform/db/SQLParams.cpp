/*
 * Rewrites SQL so that each parameter becomes '?' and collects the parameter names in the order
 * they appear. A single left-to-right scan copies string literals, quoted identifiers, q'...'
 * literals and comments verbatim, so markers inside them are ignored. It turns :NAME, :"Name" and
 * an existing '?' into '?', each with a matching Markers entry. A literal or comment that never
 * closes runs to the end of the text.
 */
#include "platform/db/SQLParams.h"

#include "platform/base/Text.h"

namespace orv::platform::db {

namespace {

bool IsNameChar(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
}

// Gives the closing delimiter of a q'...' literal: a bracket closes with its partner, so q'{a}'
// ends at '}', and any other character closes itself, so q'!a!' ends at '!'.
char ClosingQuote(char open)
{
    switch (open) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    case '<': return '>';
    default: return open;
    }
}

} // namespace

TParsedSQL ParseSQLParams(std::string_view sql)
{
    TParsedSQL result;
    // The output is never longer than the input, because each marker of two or more characters
    // shrinks to one '?'.
    result.Text.reserve(sql.size());
    size_t i = 0;
    const size_t n = sql.size();
    // Appends sql[i, end) unchanged and moves the scan to end.
    auto copyUntil = [&](size_t end) {
        result.Text.append(sql.substr(i, end - i));
        i = end;
    };
    while (i < n) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside is two adjacent literals to this scan.
            size_t end = sql.find(c, i + 1);
            copyUntil(end == std::string_view::npos ? n : end + 1);
        } else if ((c == 'q' || c == 'Q') && i + 2 < n && sql[i + 1] == '\'' && (i == 0 || !IsNameChar(sql[i - 1]))) {
            // q'{...}' literal: ends at the closing delimiter followed by a quote.
            char close = ClosingQuote(sql[i + 2]);
            size_t end = i + 3;
            // The scan stops one short of the end. If no delimiter-quote pair is found, end+1
            // reaches n and the rest of the text is copied.
            while (end + 1 < n && !(sql[end] == close && sql[end + 1] == '\''))
                ++end;
            copyUntil(end + 1 < n ? end + 2 : n);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t end = sql.find('\n', i);
            // The newline itself is not consumed here; the next pass copies it as an ordinary
            // character.
            copyUntil(end == std::string_view::npos ? n : end);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            copyUntil(end == std::string_view::npos ? n : end + 2);
        } else if (c == ':' && i + 1 < n && IsNameChar(sql[i + 1])) {
            size_t end = i + 1;
            while (end < n && IsNameChar(sql[end]))
                ++end;
            // Names are upper-cased, so ":Bee" and ":BEE" give the same marker "BEE".
            result.Markers.push_back(base::UpperCase(sql.substr(i + 1, end - i - 1)));
            result.Text += '?';
            i = end;
        } else if (c == ':' && i + 1 < n && sql[i + 1] == '"') {
            // :"Mixed Case" names keep their case.
            size_t end = sql.find('"', i + 2);
            if (end == std::string_view::npos) {
                // Without a closing '"' the remainder is plain text and no marker is added.
                copyUntil(n);
            } else {
                result.Markers.emplace_back(sql.substr(i + 2, end - i - 2));
                result.Text += '?';
                i = end + 1;
            }
        } else if (c == '?') {
            // An existing '?' gets an empty name, which keeps Markers aligned one-to-one with the
            // '?' in Text.
            result.Markers.emplace_back();
            result.Text += '?';
            ++i;
        } else {
            result.Text += c;
            ++i;
        }
    }
    return result;
}

} // namespace orv::platform::db
