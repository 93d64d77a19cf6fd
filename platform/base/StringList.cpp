/*
 * Implements the list over one vector of strings. Members that take an index check it and throw
 * Exception when it is out of range. SetText and SetCommaText clear the vector and rebuild it,
 * while Text and CommaText walk it in order. The Name=Value helpers split each item at its first
 * '=' and match names through SameText, so matching follows the current code page.
 */
#include "platform/base/StringList.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"

#include <algorithm>

namespace orv::platform::base {

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::operator[](int index) const
{
    CheckIndex(index);
    return m_items[index];
}

std::string& TStringList::operator[](int index)
{
    CheckIndex(index);
    return m_items[index];
}

int TStringList::Add(std::string s)
{
    m_items.push_back(std::move(s));
    return Count() - 1;
}

// Unlike CheckIndex, this accepts index == Count(), which appends.
void TStringList::Insert(int index, std::string s)
{
    if (index < 0 || index > Count())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    m_items.insert(m_items.begin() + index, std::move(s));
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    m_items.erase(m_items.begin() + index);
}

// The item is removed before it is put back, so to counts positions in the list without it: in [a,
// b, c], Move(0, 2) gives [b, c, a]. to was checked against the old count, so it stays within the
// shortened list.
void TStringList::Move(int from, int to)
{
    CheckIndex(from);
    CheckIndex(to);
    std::string s = std::move(m_items[from]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(s));
}

void TStringList::Exchange(int a, int b)
{
    CheckIndex(a);
    CheckIndex(b);
    std::swap(m_items[a], m_items[b]);
}

int TStringList::IndexOf(std::string_view s, bool caseSensitive) const
{
    for (int i = 0; i < Count(); ++i)
        if (caseSensitive ? m_items[i] == s : SameText(m_items[i], s))
            return i;
    return -1;
}

// The sort is stable, so equal items keep their order. Without case sensitivity, items that differ
// only in case count as equal.
void TStringList::Sort(bool caseSensitive)
{
    if (caseSensitive)
        std::stable_sort(m_items.begin(), m_items.end());
    else
        std::stable_sort(m_items.begin(), m_items.end(), TextLess());
}

// Every item gets a CR LF, the last one included, so an empty list gives empty text.
std::string TStringList::Text() const
{
    std::string r;
    for (const auto& s : m_items) {
        r += s;
        r += "\r\n";
    }
    return r;
}

// A line ends at CR, LF or CR LF. A break at the very end adds no empty item, so "a\r\nb\r\n" and
// "a\nb" both give [a, b].
void TStringList::SetText(std::string_view text)
{
    m_items.clear();
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n')
            ++j;
        m_items.emplace_back(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r')
            ++j;
        if (j < text.size() && text[j] == '\n')
            ++j;
        i = j;
    }
}

std::string TStringList::CommaText() const
{
    std::string r;
    for (size_t k = 0; k < m_items.size(); ++k) {
        const std::string& s = m_items[k];
        if (k)
            r += ',';
        // An empty item is quoted only when other items exist, so a list holding one empty item
        // gives empty text. Blanks, control bytes, commas and quotes also force quoting, and each
        // quote inside is doubled.
        bool quote = s.empty() && m_items.size() > 1;
        for (char c : s)
            if (static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"')
                quote = true;
        if (!quote) {
            r += s;
            continue;
        }
        r += '"';
        for (char c : s) {
            if (c == '"')
                r += '"';
            r += c;
        }
        r += '"';
    }
    return r;
}

void TStringList::SetCommaText(std::string_view text)
{
    // Items end at a comma or at blanks; a double-quoted item may hold both,
    // with "" for a quote. Blanks around separators are skipped.
    m_items.clear();
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t i = 0, n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            // An unclosed quote takes the rest of the text as the item.
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Text glued to a closing quote belongs to the same item.
            while (i < n && text[i] != ',' && !blank(text[i]))
                item += text[i++];
        } else {
            while (i < n && text[i] != ',' && !blank(text[i]))
                item += text[i++];
        }
        m_items.push_back(std::move(item));
        while (i < n && blank(text[i]))
            ++i;
        // A comma with nothing after it adds a final empty item, so "a," gives [a, ""], "a,,b"
        // gives [a, "", b] and "a b" gives [a, b].
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && blank(text[i]))
                ++i;
            if (i >= n)
                m_items.emplace_back();
        }
    }
}

// An item without '=' has an empty name. The first '=' splits, so "a=b=c" has name a and value
// b=c.
std::string TStringList::Name(int index) const
{
    const std::string& s = (*this)[index];
    size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int index) const
{
    const std::string& s = (*this)[index];
    size_t p = s.find('=');
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Items without '=' never match, and the first match wins.
int TStringList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        size_t p = m_items[i].find('=');
        if (p != std::string::npos && SameText(std::string_view(m_items[i]).substr(0, p), name))
            return i;
    }
    return -1;
}

std::string TStringList::Value(std::string_view name) const
{
    int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(i);
}

// An empty value deletes the pair rather than storing name=. Otherwise the first item with that
// name is replaced in place, or a new one is appended.
void TStringList::SetValue(std::string_view name, std::string_view value)
{
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0)
            Delete(i);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    if (i >= 0)
        m_items[i] = std::move(line);
    else
        m_items.push_back(std::move(line));
}

} // namespace orv::platform::base
