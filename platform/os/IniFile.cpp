#include "platform/os/IniFile.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unordered_set>

using namespace orv::platform::base;

namespace orv::platform::os {

namespace {

bool IsSectionLine(const std::string& line, std::string* name = nullptr)
{
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[')
        return false;
    if (name) {
        size_t close = t.find(']');
        *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    }
    return true;
}

// Splits "key = value"; false for comments and lines without '='.
bool SplitKeyLine(const std::string& line, std::string& key, std::string& value)
{
    std::string t = TrimLeft(line);
    if (t.empty() || t[0] == ';' || t[0] == '[')
        return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return true;
}

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

// The file's text in the code page. Read as single-byte text, a byte order
// mark would glue itself to the first section's name and hide that section.
// Without the mark, text that is UTF-8 and fits the code page is UTF-8 (as
// editors here save it); older files are single-byte.
std::string TIniFile::DecodeText(std::string text) const
{
    m_encoding = TEncoding::SingleByte;
    if (text.starts_with(Utf8Mark)) {
        m_encoding = TEncoding::Utf8WithMark;
        std::optional<std::string> converted = FromUtf8Exact(std::string_view(text).substr(Utf8Mark.size()));
        if (!converted)
            throw base::Exception("The ini file \"" + m_fileName +
                                  "\" holds characters that the code page cannot represent, or is no UTF-8 text");
        return std::move(*converted);
    }
    // Without its mark UTF-16 text still shows itself by the zero byte beside
    // each Latin letter; no single-byte or UTF-8 text holds a zero byte.
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") || text.find('\0') != std::string::npos)
        throw base::Exception("The ini file \"" + m_fileName +
                              "\" is UTF-16 text; save it as UTF-8 or as single-byte text and start again");
    if (!IsAscii(text))
        if (std::optional<std::string> converted = FromUtf8Exact(text)) {
            m_encoding = TEncoding::Utf8;
            return std::move(*converted);
        }
    return text;
}

namespace {

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// What a write puts into a line must read back as that line alone: a line
// break would start a new section or key, a ']' would end the section name,
// an '=' would end the key, and a key starting '[' or ';' would read as a
// section or a comment.
void CheckWritable(std::string_view section, std::string_view ident, std::string_view value)
{
    const std::string s = Trim(section);
    if (HasLineBreak(section) || s.find(']') != std::string::npos)
        throw base::Exception("Invalid ini file section name \"" + std::string(section) + "\"");
    const std::string k = Trim(ident);
    if (k.empty() || HasLineBreak(ident) || k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';')
        throw base::Exception("Invalid ini file key name \"" + std::string(ident) + "\"");
    if (HasLineBreak(value))
        throw base::Exception("Invalid ini file value for \"" + k + "\": it holds a line break");
}

} // namespace

TIniFile::TIniFile(std::string fileName) : m_fileName(std::move(fileName)) {}

void TIniFile::Load() const
{
    m_lines.clear();
    m_encoding = TEncoding::SingleByte;
    std::string native = NativePath(m_fileName);
    if (!FileExists(native))
        return;
    TStringList lines;
    lines.SetText(DecodeText(ReadFileToString(native)));
    m_lines = lines.Items();
}

// Called under the file's lock, taken before the lines were loaded, so
// writers in other processes cannot interleave and lose each other's changes.
void TIniFile::Save() const
{
    std::string text;
    for (const auto& l : m_lines)
        text += l + "\r\n";
    if (m_encoding != TEncoding::SingleByte)
        text = (m_encoding == TEncoding::Utf8WithMark ? std::string(Utf8Mark) : std::string()) + ToUtf8(text);
    // Never written in place: an error half-way would cut the file short.
    WriteFileAtomically(NativePath(m_fileName), text);
}

int TIniFile::FindSection(std::string_view section) const
{
    std::string name;
    std::string wanted = Trim(section);
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (IsSectionLine(m_lines[i], &name) && SameText(name, wanted))
            return static_cast<int>(i);
    return -1;
}

int TIniFile::SectionEnd(int sectionLine) const
{
    size_t i = static_cast<size_t>(sectionLine) + 1;
    while (i < m_lines.size() && !IsSectionLine(m_lines[i]))
        ++i;
    return static_cast<int>(i);
}

int TIniFile::FindKey(int sectionLine, std::string_view ident) const
{
    std::string key, value;
    std::string wanted = Trim(ident);
    int end = SectionEnd(sectionLine);
    for (int i = sectionLine + 1; i < end; ++i)
        if (SplitKeyLine(m_lines[i], key, value) && SameText(key, wanted))
            return i;
    return -1;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const
{
    Load();
    int s = FindSection(section);
    int k = s < 0 ? -1 : FindKey(s, ident);
    if (k < 0)
        return std::string(def);
    std::string key, value;
    SplitKeyLine(m_lines[k], key, value);
    return value;
}

int TIniFile::ReadInteger(std::string_view section, std::string_view ident, int def) const
{
    std::string s = ReadString(section, ident, "");
    if (s.empty())
        return def;
    const char* p = s.c_str();
    bool neg = false;
    if (*p == '-' || *p == '+')
        neg = *p++ == '-';
    int base = 10;
    if (*p == '$') {
        base = 16;
        ++p;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    if (!*p || *p == '-' || *p == '+' || *p == ' ')
        return def;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(p, &end, base);
    if (*end || errno)
        return def;
    if (neg)
        n = -n;
    if (n < INT32_MIN || n > INT32_MAX)
        return def;
    return static_cast<int>(n);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    CheckWritable(section, ident, value);
    TFileLock lock(NativePath(m_fileName));
    Load();
    std::string line = Trim(ident) + "=" + std::string(value);
    int s = FindSection(section);
    if (s < 0) {
        if (!m_lines.empty() && !Trim(m_lines.back()).empty())
            m_lines.push_back("");
        m_lines.push_back("[" + Trim(section) + "]");
        m_lines.push_back(line);
    } else if (int k = FindKey(s, ident); k >= 0) {
        m_lines[k] = line;
    } else {
        // After the section's last non-blank line, so blank separators stay.
        int end = SectionEnd(s);
        while (end - 1 > s && Trim(m_lines[end - 1]).empty())
            --end;
        m_lines.insert(m_lines.begin() + end, line);
    }
    Save();
}

void TIniFile::WriteInteger(std::string_view section, std::string_view ident, int value)
{
    WriteString(section, ident, std::to_string(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

bool TIniFile::SectionExists(std::string_view section) const
{
    Load();
    return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view ident) const
{
    Load();
    int s = FindSection(section);
    return s >= 0 && FindKey(s, ident) >= 0;
}

TStringList TIniFile::ReadSections() const
{
    Load();
    TStringList list;
    std::string name;
    std::unordered_set<std::string> seen;
    for (const auto& l : m_lines)
        if (IsSectionLine(l, &name) && seen.insert(UpperCase(name)).second)
            list.Add(name);
    return list;
}

TStringList TIniFile::ReadSection(std::string_view section) const
{
    TStringList values = ReadSectionValues(section);
    TStringList keys;
    for (int i = 0; i < values.Count(); ++i)
        keys.Add(values.Name(i));
    return keys;
}

TStringList TIniFile::ReadSectionValues(std::string_view section) const
{
    Load();
    TStringList list;
    int s = FindSection(section);
    if (s < 0)
        return list;
    std::string key, value;
    std::unordered_set<std::string> seen;
    int end = SectionEnd(s);
    for (int i = s + 1; i < end; ++i) {
        if (!SplitKeyLine(m_lines[i], key, value) || !seen.insert(UpperCase(key)).second)
            continue;
        list.Add(key + "=" + value);
    }
    return list;
}

void TIniFile::EraseSection(std::string_view section)
{
    TFileLock lock(NativePath(m_fileName));
    Load();
    int s = FindSection(section);
    if (s < 0)
        return;
    m_lines.erase(m_lines.begin() + s, m_lines.begin() + SectionEnd(s));
    Save();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view ident)
{
    TFileLock lock(NativePath(m_fileName));
    Load();
    int s = FindSection(section);
    int k = s < 0 ? -1 : FindKey(s, ident);
    if (k < 0)
        return;
    m_lines.erase(m_lines.begin() + k);
    Save();
}

} // namespace orv::platform::os
