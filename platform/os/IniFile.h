#pragma once

#include "platform/base/StringList.h"

#include <string>
#include <string_view>
#include <vector>

// An ini file with the rules users of such files expect: sections and keys
// compare without regard to case, the first of duplicate sections or keys
// wins, blanks around keys and values are dropped, a value wrapped in one
// pair of matching quotes loses them, lines starting with ';' are comments,
// and a backslash is an ordinary character. Writes go to the file at once and
// keep every other line (comments, order) as it was. A file that starts with
// the UTF-8 byte order mark, or holds UTF-8 text without it, is read in the
// code page and written back as it was (UTF-8, with the mark or without); a
// UTF-16 file is refused by name.

namespace orv::platform::os {

class TIniFile
{
public:
    // The name follows the program's convention ('\' separators, single-byte).
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return m_fileName; }

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view def) const;
    // Decimal or hexadecimal ("$1F", "0x1F"); anything else gives def.
    int ReadInteger(std::string_view section, std::string_view ident, int def) const;
    bool ReadBool(std::string_view section, std::string_view ident, bool def) const;

    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view ident) const;
    // Section names in file order.
    base::TStringList ReadSections() const;
    // Key names of a section in file order.
    base::TStringList ReadSection(std::string_view section) const;
    // "key=value" lines of a section in file order.
    base::TStringList ReadSectionValues(std::string_view section) const;

    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view ident);

private:
    enum class TEncoding { SingleByte, Utf8, Utf8WithMark };

    void Load() const;
    void Save() const;
    std::string DecodeText(std::string text) const;
    int FindSection(std::string_view section) const;
    // Index of the key line in [sectionLine+1, end), -1 when missing.
    int FindKey(int sectionLine, std::string_view ident) const;
    int SectionEnd(int sectionLine) const;

    std::string m_fileName;
    mutable std::vector<std::string> m_lines;
    // How the file as read was written, and so how it is written back.
    mutable TEncoding m_encoding = TEncoding::SingleByte;
};

} // namespace orv::platform::os
