#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::platform::base {

// An ordered list of strings with the text forms the system relies on:
// Text (lines joined by CR LF), CommaText (comma- or blank-separated items,
// double quotes group) and Name=Value pairs.
class TStringList
{
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool Empty() const { return m_items.empty(); }
    const std::string& operator[](int index) const;
    std::string& operator[](int index);
    const std::vector<std::string>& Items() const { return m_items; }

    int Add(std::string s);
    void Insert(int index, std::string s);
    void Delete(int index);
    void Clear() { m_items.clear(); }
    void Move(int from, int to);
    void Exchange(int a, int b);

    // Case-insensitive by default, as names in the system compare.
    int IndexOf(std::string_view s, bool caseSensitive = false) const;

    void Sort(bool caseSensitive = false);

    std::string Text() const;
    void SetText(std::string_view text);

    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    std::string Name(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    std::string Value(std::string_view name) const;
    void SetValue(std::string_view name, std::string_view value);

private:
    void CheckIndex(int index) const;

    std::vector<std::string> m_items;
};

} // namespace orv::platform::base
