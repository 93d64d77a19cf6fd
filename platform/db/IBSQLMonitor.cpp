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

// The end of the quoted text starting at pos (past its closing quote): '...'
// and "..." with the quote doubled inside, or q'<...>' with a delimiter
// pair; the end of the text when it is never closed.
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
    return (s[pos] == 'q' || s[pos] == 'Q') && pos + 2 < s.size() && s[pos + 1] == '\'';
}

} // namespace

namespace {

// Where the quoted values after the word PASSWORD (and an optional '=',
// blanks or comments) stand; literals and comments are stepped over whole,
// so a quote inside them cannot hide a password.
std::vector<std::pair<size_t, size_t>> PasswordSpans(const std::string& sql)
{
    std::vector<std::pair<size_t, size_t>> spans;
    size_t pos = 0;
    while (pos < sql.size()) {
        const size_t at = SkipBlanksAndComments(sql, pos);
        if (at != pos) {
            pos = at;
            continue;
        }
        if (StartsQuoted(sql, pos)) {
            pos = QuotedEnd(sql, pos);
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
        if (!StartsQuoted(sql, value))
            continue;
        pos = QuotedEnd(sql, value);
        spans.emplace_back(value, pos);
    }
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
    for (const auto& [begin, end] : PasswordSpans(sql)) {
        out.append(sql, copied, begin - copied);
        out += "'***'";
        copied = end;
    }
    out.append(sql, copied, std::string::npos);
    return out;
}

std::string MaskSQLError(const std::string& sql, const std::string& message)
{
    // The server quotes the token it stumbled on, which can be the password.
    std::string out = message;
    for (const auto& [begin, end] : PasswordSpans(sql)) {
        const std::string literal = sql.substr(begin, end - begin);
        ReplaceAll(out, literal, "'***'");
        const size_t open = literal[0] == '\'' || literal[0] == '"' ? 1 : 3;
        if (literal.size() >= open + 5)
            ReplaceAll(out, literal.substr(open, literal.size() - open - (open == 1 ? 1 : 2)), "***");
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
