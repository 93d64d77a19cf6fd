/*
 * Keeps a tree of keys with typed, named values in one text file. Every call loads the whole file
 * into a Tree indexed by the upper-cased key path, works on that copy, and changes write the whole
 * text back with WriteFileAtomically. Each change holds TWriteLock from its Load to its Save, so
 * concurrent writers do not drop each other's edits. Key and value names compare without regard to
 * case but keep the spelling first stored. The current key path is the only state kept between
 * calls; OpenKey and CloseKey set it.
 */
#include "platform/os/Registry.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv::platform::base;

namespace orv::platform::os {

namespace {

// Empty means the default file under the user configuration folder; SetRegistryFileName sets it.
std::string g_registryFile;
// Version 2 ends with kTrailer, so a file cut short at a line end is seen as
// damaged; version 1 files (no trailer) are still read and are rewritten as 2.
const char* const kHeaderV1 = "ORVENDA REGISTRY 1";
const char* const kHeader = "ORVENDA REGISTRY 2";
const char* const kTrailer = "END";

// Splits a key path into its parts, ignoring empty ones ("\A\\B\" is A, B).
std::vector<std::string> SplitKey(std::string_view path)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

// The result always starts with '\': {"A","B"} gives "\A\B", and no parts give "\".
std::string JoinKey(const std::vector<std::string>& parts)
{
    std::string s;
    for (const auto& p : parts)
        s += "\\" + p;
    return s.empty() ? "\\" : s;
}

// Keeps every text on one line. Backslash, quote, CR, LF and tab get letter escapes, other control
// bytes become \xHH (byte 1 gives "\x01"), and bytes from 0x80 up pass unchanged.
std::string Quote(std::string_view s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string r = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '"': r += "\\\""; break;
        case '\r': r += "\\r"; break;
        case '\n': r += "\\n"; break;
        case '\t': r += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                r += "\\x";
                r += hex[c >> 4];
                r += hex[c & 15];
            } else {
                r += static_cast<char>(c);
            }
        }
    }
    return r + "\"";
}

// Accepts either case; -1 marks anything that is not a hex digit.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a quoted text at s[pos]; false when it is malformed.
bool Unquote(const std::string& s, size_t& pos, std::string& out)
{
    // On success pos ends just past the closing quote and out holds the decoded text.
    if (pos >= s.size() || s[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= s.size())
            return false;
        switch (s[pos]) {
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'x': {
            // Both digits after 'x' must lie inside s.
            if (pos + 2 >= s.size())
                return false;
            int h = HexDigit(s[pos + 1]), l = HexDigit(s[pos + 2]);
            if (h < 0 || l < 0)
                return false;
            out += static_cast<char>(h * 16 + l);
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    // Running off the end without a closing quote counts as malformed.
    return false;
}

} // namespace

std::string RegistryFileName()
{
    if (!g_registryFile.empty())
        return g_registryFile;
    return UserConfigFolder() + "/Orvenda/registry";
}

void SetRegistryFileName(std::string nativePath)
{
    g_registryFile = std::move(nativePath);
}

TRegistry::TRegistry() : m_currentPath("\\") {}

std::string TRegistry::FullPath(std::string_view key) const
{
    std::vector<std::string> parts;
    // A key without a leading '\' is relative. With current "\A", "B\C" gives "\A\B\C", while "\X"
    // gives "\X".
    if (key.empty() || key[0] != '\\')
        parts = SplitKey(m_currentPath);
    for (auto& p : SplitKey(key))
        parts.push_back(p);
    return JoinKey(parts);
}

TRegistry::Tree TRegistry::Load() const
{
    Tree tree;
    std::string file = RegistryFileName();
    // A missing file is an empty tree, not an error.
    if (!FileExists(file))
        return tree;
    std::string text = ReadFileToString(file);
    auto damaged = [&](int line) {
        return Exception("The registry file \"" + FromNativePath(file) + "\" is damaged (line " +
                         std::to_string(line) + ")");
    };
    Key* key = nullptr;
    TStringList lines;
    lines.SetText(text);
    bool withTrailer = false;
    bool ended = false;
    for (int lineNo = 1; lineNo <= lines.Count(); ++lineNo) {
        const std::string& line = lines[lineNo - 1];
        if (lineNo == 1) {
            // The header decides whether a trailer is required; any other first line is damage.
            withTrailer = line == kHeader;
            if (!withTrailer && line != kHeaderV1)
                throw damaged(lineNo);
            continue;
        }
        // Nothing may follow the trailer.
        if (ended)
            throw damaged(lineNo);
        if (withTrailer && line == kTrailer) {
            ended = true;
            continue;
        }
        if (line.empty())
            continue;
        size_t pos = 0;
        if (line[0] == '[') {
            pos = 1;
            std::string path;
            if (!Unquote(line, pos, path) || pos + 1 != line.size() || line[pos] != ']')
                throw damaged(lineNo);
            // Paths are normalized before indexing, so "\A\\B\" and "\a\b" share one entry. A
            // repeated section merges into it, and its spelling replaces the stored one.
            path = JoinKey(SplitKey(path));
            Key& k = tree[UpperCase(path)];
            k.path = path;
            key = &k;
            continue;
        }
        Value v;
        // A value line before any section header is damage.
        if (!key || !Unquote(line, pos, v.name) || pos >= line.size() || line[pos] != '=')
            throw damaged(lineNo);
        ++pos;
        size_t colon = line.find(':', pos);
        if (colon == std::string::npos)
            throw damaged(lineNo);
        std::string type = line.substr(pos, colon - pos);
        pos = colon + 1;
        if (type == "sz" || type == "hex") {
            v.type = type == "sz" ? TRegDataType::rdString : TRegDataType::rdBinary;
            if (!Unquote(line, pos, v.data) || pos != line.size())
                throw damaged(lineNo);
        } else if (type == "dword") {
            v.type = TRegDataType::rdInteger;
            v.data = line.substr(pos);
            char* endp = nullptr;
            errno = 0;
            // A dword must be base-10 with nothing after it and fit a signed 32-bit int, so
            // "4294967295" is damage.
            long long n = std::strtoll(v.data.c_str(), &endp, 10);
            if (v.data.empty() || *endp || errno || n < INT32_MIN || n > INT32_MAX)
                throw damaged(lineNo);
        } else {
            throw damaged(lineNo);
        }
        // A later duplicate name replaces the earlier value.
        key->values[UpperCase(v.name)] = std::move(v);
    }
    if (withTrailer && !ended)
        throw damaged(lines.Count() + 1);
    return tree;
}

void TRegistry::Save(const Tree& tree) const
{
    // The header is always version 2, so a version 1 file is upgraded on its first write. Entries
    // come out in the tree's key order, not file order.
    std::string text = std::string(kHeader) + "\n";
    for (const auto& [_, key] : tree) {
        text += "[" + Quote(key.path) + "]\n";
        for (const auto& [__, v] : key.values) {
            text += Quote(v.name) + "=";
            switch (v.type) {
            case TRegDataType::rdString: text += "sz:" + Quote(v.data); break;
            case TRegDataType::rdBinary: text += "hex:" + Quote(v.data); break;
            // Integers are stored as decimal text, so they need no quotes.
            case TRegDataType::rdInteger: text += "dword:" + v.data; break;
            }
            text += "\n";
        }
    }
    text += std::string(kTrailer) + "\n";
    // Renamed into place whole: a failed write leaves the old file.
    WriteFileAtomically(RegistryFileName(), text);
}

namespace {

// The registry file's name, its folder made first (the lock file lives there).
std::string RegistryFileInFolder()
{
    std::string file = RegistryFileName();
    // The folder must exist before the lock is taken, since the lock file lives beside the
    // registry file.
    ForceDirectories(file.substr(0, file.rfind('/')));
    return file;
}

} // namespace

TRegistry::TWriteLock::TWriteLock() : TFileLock(RegistryFileInFolder()) {}

bool TRegistry::OpenKey(std::string_view key, bool canCreate)
{
    std::string path = FullPath(key);
    // The first Load skips the lock; locking happens only when the key must be created.
    Tree tree = Load();
    std::string up = UpperCase(path);
    if (!tree.count(up)) {
        if (!canCreate)
            return false;
        // Read again under the lock: another process may have written since.
        TWriteLock lock;
        tree = Load();
        if (!tree.count(up)) {
            // Parents exist implicitly as prefixes; the key itself is recorded.
            Key& k = tree[up];
            k.path = path;
            Save(tree);
        }
    }
    // The stored spelling becomes current: opening "\a\b" after "\A\B" was created gives "\A\B".
    m_currentPath = tree[up].path;
    // OpenKey always clears read-only; OpenKeyReadOnly sets it again afterwards.
    m_readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(std::string_view key)
{
    bool ok = OpenKey(key, false);
    if (ok)
        m_readOnly = true;
    return ok;
}

void TRegistry::CloseKey()
{
    m_currentPath = "\\";
    m_readOnly = false;
}

bool TRegistry::KeyExists(std::string_view key)
{
    std::string up = UpperCase(FullPath(key));
    Tree tree = Load();
    if (tree.count(up))
        return true;
    // A key that only has sub-keys exists as well.
    std::string prefix = up == "\\" ? up : up + "\\";
    auto it = tree.lower_bound(prefix);
    // In the sorted tree, lower_bound lands on the first path that can start with the prefix, so
    // checking that one entry is enough.
    return it != tree.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

bool TRegistry::ValueExists(std::string_view name)
{
    Tree tree = Load();
    return Find(tree, name) != nullptr;
}

std::optional<TRegDataType> TRegistry::GetDataType(std::string_view name)
{
    Tree tree = Load();
    const Value* v = Find(tree, name);
    return v ? std::optional<TRegDataType>(v->type) : std::nullopt;
}

const TRegistry::Value* TRegistry::Find(const Tree& tree, std::string_view name) const
{
    auto k = tree.find(UpperCase(m_currentPath));
    if (k == tree.end())
        return nullptr;
    auto v = k->second.values.find(UpperCase(name));
    return v == k->second.values.end() ? nullptr : &v->second;
}

bool TRegistry::DeleteKey(std::string_view key)
{
    std::string up = UpperCase(FullPath(key));
    // The root cannot be deleted.
    if (up == "\\")
        return false;
    TWriteLock lock;
    Tree tree = Load();
    bool found = false;
    std::string prefix = up + "\\";
    for (auto it = tree.begin(); it != tree.end();) {
        // Removes the key and everything below it: "\A\B" and "\A\B\C" go, "\A\BC" stays.
        if (it->first == up || it->first.compare(0, prefix.size(), prefix) == 0) {
            it = tree.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    if (found)
        Save(tree);
    return found;
}

bool TRegistry::DeleteValue(std::string_view name)
{
    TWriteLock lock;
    Tree tree = Load();
    auto k = tree.find(UpperCase(m_currentPath));
    // A missing key or value returns false without saving.
    if (k == tree.end() || !k->second.values.erase(UpperCase(name)))
        return false;
    Save(tree);
    return true;
}

TStringList TRegistry::GetKeyNames()
{
    TStringList names;
    Tree tree = Load();
    std::string up = UpperCase(m_currentPath);
    std::string prefix = up == "\\" ? up : up + "\\";
    for (const auto& [upPath, key] : tree) {
        // Skips the current key itself and paths outside it.
        if (upPath.size() <= prefix.size() || upPath.compare(0, prefix.size(), prefix) != 0)
            continue;
        // Names come from the stored path, so they keep their spelling. Only the first part below
        // the current key is listed: with current "\A", both "\A\B" and "\A\B\C" give "B", and
        // IndexOf drops the repeat.
        std::string rest = key.path.substr(prefix.size());
        std::string first = rest.substr(0, rest.find('\\'));
        if (names.IndexOf(first) < 0)
            names.Add(first);
    }
    return names;
}

TStringList TRegistry::GetValueNames()
{
    TStringList names;
    Tree tree = Load();
    auto k = tree.find(UpperCase(m_currentPath));
    if (k != tree.end())
        for (const auto& [_, v] : k->second.values)
            names.Add(v.name);
    return names;
}

std::string TRegistry::ReadString(std::string_view name)
{
    Tree tree = Load();
    const Value* v = Find(tree, name);
    if (!v)
        return {};
    // A missing value gives empty text, but a value of another type throws.
    if (v->type != TRegDataType::rdString)
        throw Exception("Invalid data type for '" + std::string(name) + "'");
    return v->data;
}

int TRegistry::ReadInteger(std::string_view name)
{
    Tree tree = Load();
    const Value* v = Find(tree, name);
    // Unlike ReadString, a missing value also throws.
    if (!v || v->type != TRegDataType::rdInteger)
        throw Exception("Invalid data type for '" + std::string(name) + "'");
    // Load already checked the digits and range, so the conversion cannot fail here.
    return static_cast<int>(std::strtol(v->data.c_str(), nullptr, 10));
}

bool TRegistry::ReadBool(std::string_view name)
{
    // Any nonzero value is true; a missing value throws through ReadInteger.
    return ReadInteger(name) != 0;
}

std::string TRegistry::ReadBinaryData(std::string_view name)
{
    Tree tree = Load();
    const Value* v = Find(tree, name);
    if (!v)
        return {};
    if (v->type != TRegDataType::rdBinary)
        throw Exception("Invalid data type for '" + std::string(name) + "'");
    return v->data;
}

void TRegistry::Write(std::string_view name, TRegDataType type, std::string data)
{
    // A read-only key is refused before any lock is taken.
    if (m_readOnly)
        throw Exception("Failed to set data for '" + std::string(name) + "'");
    TWriteLock lock;
    Tree tree = Load();
    // The current key is created if absent, as the root is after CloseKey.
    Key& key = tree[UpperCase(m_currentPath)];
    key.path = m_currentPath;
    Value& v = key.values[UpperCase(name)];
    // The first spelling stays: writing "Width" after "WIDTH" keeps "WIDTH".
    if (v.name.empty())
        v.name = std::string(name);
    v.type = type;
    v.data = std::move(data);
    Save(tree);
}

void TRegistry::WriteString(std::string_view name, std::string_view value)
{
    Write(name, TRegDataType::rdString, std::string(value));
}

void TRegistry::WriteInteger(std::string_view name, int value)
{
    // to_string gives the decimal form that Load accepts for dword values.
    Write(name, TRegDataType::rdInteger, std::to_string(value));
}

void TRegistry::WriteBinaryData(std::string_view name, std::string_view data)
{
    Write(name, TRegDataType::rdBinary, std::string(data));
}

} // namespace orv::platform::os
