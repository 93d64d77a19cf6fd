#include "platform/db/IBSQLMonitor.h"

#include "platform/base/Text.h"

#include <mutex>
#include <utility>
#include <vector>

namespace orv::platform::db {

namespace {

struct Registry
{
    std::mutex mutex;
    std::vector<std::pair<int, TSQLMonitorCallback>> monitors;
    int nextId = 1;
};

Registry& Monitors()
{
    static Registry registry;
    return registry;
}

} // namespace

int AddSQLMonitor(TSQLMonitorCallback callback)
{
    Registry& r = Monitors();
    std::lock_guard lock(r.mutex);
    int id = r.nextId++;
    r.monitors.emplace_back(id, std::move(callback));
    return id;
}

void RemoveSQLMonitor(int id)
{
    Registry& r = Monitors();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.monitors, [id](const auto& m) { return m.first == id; });
}

namespace {

bool IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Past blanks and comments from pos.
size_t SkipBlanksAndComments(const std::string& s, size_t pos)
{
    for (;;) {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\r' || s[pos] == '\n'))
            ++pos;
        if (s.compare(pos, 2, "--") == 0) {
            pos = s.find('\n', pos);
            if (pos == std::string::npos)
                return s.size();
        } else if (s.compare(pos, 2, "/*") == 0) {
            pos = s.find("*/", pos + 2);
            if (pos == std::string::npos)
                return s.size();
            pos += 2;
        } else {
            return pos;
        }
    }
}

// A literal's prefix: q'<...>' (a delimiter pair), x'...' (hexadecimal) or
// n'...' (national characters); 0 for none.
size_t PrefixLength(const std::string& s, size_t pos)
{
    if (pos + 1 >= s.size() || s[pos + 1] != '\'')
        return 0;
    switch (s[pos]) {
    case 'q':
    case 'Q':
        return pos + 2 < s.size() ? 1 : 0;
    case 'x':
    case 'X':
    case 'n':
    case 'N':
        return 1;
    default:
        return 0;
    }
}

// The end of the quoted text starting at pos (past its closing quote): '...'
// and "..." with the quote doubled inside (also after an x or n prefix), or
// q'<...>' with a delimiter pair; the end of the text when it is never closed.
size_t QuotedEnd(const std::string& s, size_t pos)
{
    if (s[pos] == 'q' || s[pos] == 'Q') {
        if (pos + 2 >= s.size())
            return s.size();
        char close = s[pos + 2];
        switch (close) {
        case '(': close = ')'; break;
        case '[': close = ']'; break;
        case '{': close = '}'; break;
        case '<': close = '>'; break;
        default: break;
        }
        for (size_t i = pos + 3; i + 1 < s.size(); ++i)
            if (s[i] == close && s[i + 1] == '\'')
                return i + 2;
        return s.size();
    }
    pos += PrefixLength(s, pos);
    const char quote = s[pos];
    for (size_t i = pos + 1; i < s.size(); ++i) {
        if (s[i] != quote)
            continue;
        if (i + 1 < s.size() && s[i + 1] == quote) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return s.size();
}

bool StartsQuoted(const std::string& s, size_t pos)
{
    if (pos >= s.size())
        return false;
    if (s[pos] == '\'' || s[pos] == '"')
        return true;
    return PrefixLength(s, pos) > 0;
}

} // namespace

namespace {

// A password literal: where it stands in the statement, how it stands in
// the text the server reads (inside a string a statement runs, with its
// quotes no longer doubled), and the text that takes its place.
struct TPasswordSpan
{
    size_t begin, end;
    std::string literal;
    std::string mask;
};

// The text inside a literal as the server reads it, with the position in
// the literal where each of its characters starts and ends; false for a
// literal that holds no text of a statement (a hexadecimal one).
bool LiteralContent(const std::string& literal, std::string& text, std::vector<size_t>& from,
                    std::vector<size_t>& to)
{
    size_t open = 1, close = 1;
    char quote = literal[0];
    if (literal[0] == 'q' || literal[0] == 'Q') {
        open = 3;
        close = 2;
        quote = '\0';
    } else if (PrefixLength(literal, 0) > 0) {
        if (literal[0] == 'x' || literal[0] == 'X')
            return false;
        open = 2;
        quote = '\'';
    }
    const size_t last = literal.size() >= open + close ? literal.size() - close : literal.size();
    for (size_t i = open; i < last; ++i) {
        from.push_back(i);
        text += literal[i];
        if (quote && literal[i] == quote && i + 1 < last && literal[i + 1] == quote)
            ++i;
        to.push_back(i + 1);
    }
    return true;
}

// text as it stands inside a literal that doubles quote ('\0': none).
std::string Escaped(const std::string& text, char quote)
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == quote)
            out += c;
    }
    return out;
}

// Where the quoted values after the word PASSWORD (an optional '=', a
// character set introducer such as _UTF8, blanks or comments between) stand;
// literals and comments are stepped over whole, so a quote inside them cannot
// hide a password, and a literal is searched as a statement of its own, which
// EXECUTE STATEMENT runs.
void PasswordSpans(const std::string& sql, int depth, std::vector<TPasswordSpan>& spans)
{
    size_t pos = 0;
    while (pos < sql.size()) {
        const size_t at = SkipBlanksAndComments(sql, pos);
        if (at != pos) {
            pos = at;
            continue;
        }
        if (StartsQuoted(sql, pos)) {
            const size_t end = QuotedEnd(sql, pos);
            std::string text;
            std::vector<size_t> from, to;
            // Each level doubles the quotes, so nesting stays shallow.
            if (depth < 8 && LiteralContent(sql.substr(pos, end - pos), text, from, to)) {
                std::vector<TPasswordSpan> inner;
                PasswordSpans(text, depth + 1, inner);
                const char c = sql[pos];
                const char quote = c == 'q' || c == 'Q' ? '\0' : c == '"' ? '"' : '\'';
                for (TPasswordSpan& span : inner)
                    spans.push_back({pos + from[span.begin], pos + to[span.end - 1], std::move(span.literal),
                                     Escaped(span.mask, quote)});
            }
            pos = end;
            continue;
        }
        if (!IsWordChar(sql[pos])) {
            ++pos;
            continue;
        }
        size_t wordEnd = pos;
        while (wordEnd < sql.size() && IsWordChar(sql[wordEnd]))
            ++wordEnd;
        const bool password = base::SameText(std::string_view(sql).substr(pos, wordEnd - pos), "PASSWORD");
        pos = wordEnd;
        if (!password)
            continue;
        size_t value = SkipBlanksAndComments(sql, pos);
        if (value < sql.size() && sql[value] == '=')
            value = SkipBlanksAndComments(sql, value + 1);
        if (value < sql.size() && sql[value] == '_') {
            size_t introducer = value;
            while (introducer < sql.size() && IsWordChar(sql[introducer]))
                ++introducer;
            value = SkipBlanksAndComments(sql, introducer);
        }
        if (!StartsQuoted(sql, value))
            continue;
        pos = QuotedEnd(sql, value);
        spans.push_back({value, pos, sql.substr(value, pos - value), "'***'"});
    }
}

std::vector<TPasswordSpan> PasswordSpans(const std::string& sql)
{
    std::vector<TPasswordSpan> spans;
    PasswordSpans(sql, 0, spans);
    return spans;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

std::string MonitorSQLText(const std::string& sql)
{
    // A fixed mask: not even the length of the password shows.
    std::string out;
    size_t copied = 0;
    for (const TPasswordSpan& span : PasswordSpans(sql)) {
        out.append(sql, copied, span.begin - copied);
        out += span.mask;
        copied = span.end;
    }
    out.append(sql, copied, std::string::npos);
    return out;
}

std::string MaskSQLError(const std::string& sql, const std::string& message)
{
    // The server quotes the token it stumbled on, which can be the password,
    // as the statement has it or as a string it runs has it.
    std::string out = message;
    for (const TPasswordSpan& span : PasswordSpans(sql)) {
        ReplaceAll(out, sql.substr(span.begin, span.end - span.begin), "'***'");
        ReplaceAll(out, span.literal, "'***'");
        std::string text;
        std::vector<size_t> from, to;
        if (!LiteralContent(span.literal, text, from, to)) {
            // Hexadecimal: its digits, and the bytes they stand for.
            const std::string digits = span.literal.substr(2, span.literal.size() >= 3 ? span.literal.size() - 3 : 0);
            if (digits.size() >= 4)
                ReplaceAll(out, digits, "***");
            auto nibble = [](char c) {
                return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                      : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            };
            for (size_t i = 0; i + 1 < digits.size() && nibble(digits[i]) >= 0 && nibble(digits[i + 1]) >= 0; i += 2)
                text += static_cast<char>(nibble(digits[i]) * 16 + nibble(digits[i + 1]));
        }
        if (text.size() >= 4)
            ReplaceAll(out, text, "***");
    }
    return out;
}

void ReportSQLEvent(TTraceFlags enabled, TTraceFlag flag, const std::string& objectName, const std::string& text)
{
    if ((enabled & static_cast<unsigned>(flag)) == 0)
        return;
    std::vector<TSQLMonitorCallback> targets;
    {
        Registry& r = Monitors();
        std::lock_guard lock(r.mutex);
        if (r.monitors.empty())
            return;
        for (const auto& m : r.monitors)
            targets.push_back(m.second);
    }
    // Called outside the lock, so a monitor may add or remove monitors.
    TSQLMonitorEvent event{flag, objectName, text};
    for (const auto& target : targets)
        target(event);
}

} // namespace orv::platform::db
