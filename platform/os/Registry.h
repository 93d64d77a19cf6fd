#pragma once

#include "platform/base/StringList.h"
#include "platform/os/AtomicFile.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

// The current user's registry: a tree of keys holding named values, kept in
// one file under the user's configuration folder. Key paths use '\'; names of
// keys and values compare without regard to case. Every call reads the file
// afresh and every write rewrites it whole (through a temporary file renamed
// over it), under a lock between processes for the read-modify-write, so two
// registry objects in one process, or two programs, see each other's values
// and lose none of each other's writes.

namespace orv::platform::os {

enum class TRegDataType { rdString, rdInteger, rdBinary };

// The registry file in use: the one set for this process (tests), else
// "<user configuration folder>/Orvenda/registry". Native path.
std::string RegistryFileName();
// An empty name goes back to the default location.
void SetRegistryFileName(std::string nativePath);

class TRegistry
{
public:
    TRegistry();

    // A path that starts with '\' is taken from the root, otherwise from the
    // current key. Returns False when the key is missing and not created.
    bool OpenKey(std::string_view key, bool canCreate);
    bool OpenKeyReadOnly(std::string_view key);
    void CloseKey();
    const std::string& CurrentPath() const { return m_currentPath; }

    bool KeyExists(std::string_view key);
    bool ValueExists(std::string_view name);
    // The type of a value of the current key; none when it is missing.
    std::optional<TRegDataType> GetDataType(std::string_view name);
    bool DeleteKey(std::string_view key);
    bool DeleteValue(std::string_view name);
    base::TStringList GetKeyNames();
    base::TStringList GetValueNames();

    // A missing string reads as empty; a missing integer or a value of
    // another type raises "Invalid data type for '<name>'".
    std::string ReadString(std::string_view name);
    int ReadInteger(std::string_view name);
    bool ReadBool(std::string_view name);
    std::string ReadBinaryData(std::string_view name);

    void WriteString(std::string_view name, std::string_view value);
    void WriteInteger(std::string_view name, int value);
    void WriteBool(std::string_view name, bool value) { WriteInteger(name, value ? 1 : 0); }
    void WriteBinaryData(std::string_view name, std::string_view data);

private:
    struct Value
    {
        std::string name;
        TRegDataType type = TRegDataType::rdString;
        std::string data;
    };
    struct Key
    {
        std::string path;
        std::map<std::string, Value> values; // by upper-cased name
    };
    using Tree = std::map<std::string, Key>; // by upper-cased full path

    // Held from a writer's read of the file to its rewrite.
    struct TWriteLock : TFileLock
    {
        TWriteLock();
    };

    std::string FullPath(std::string_view key) const;
    Tree Load() const;
    void Save(const Tree& tree) const;
    const Value* Find(const Tree& tree, std::string_view name) const;
    void Write(std::string_view name, TRegDataType type, std::string data);

    std::string m_currentPath;
    bool m_readOnly = false;
};

} // namespace orv::platform::os
