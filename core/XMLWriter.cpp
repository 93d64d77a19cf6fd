// The tree as text: elements with their attributes and character references,
// and the document under its declaration.
#include "core/XMLTree.h"

#include "core/XMLTreeInternal.h"

#include "platform/os/AtomicFile.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/PropAccess.h"

#include <algorithm>
#include <cstdio>

using namespace orv::platform::base;
using namespace orv::platform::component;

namespace orv::core {

namespace {

void AppendReference(std::string& out, unsigned char c)
{
    char buf[8];
    // Always two uppercase hex digits: a tab becomes "&#x09;", which fits the eight-byte buffer
    // with its terminator.
    std::snprintf(buf, sizeof buf, "&#x%02X;", c);
    out += buf;
}

bool NeedsReference(char c)
{
    // Only these seven characters are referenced; other control characters and bytes from 0x80 up
    // are written as they are, as the single-byte file holds them.
    return c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '&' || c == '<' || c == '>';
}

// Element text: the reader trims blanks and control characters at both ends,
// so those are written as references too; everything else as attributes.
std::string EscapeText(const std::string& s)
{
    // b and e mark the part the reader keeps untrimmed; an all-blank text is referenced in full.
    // Example: " a\t" becomes "&#x20;a&#x09;".
    size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    std::string out;
    out.reserve(s.size() + 16);
    for (size_t i = 0; i < s.size(); ++i) {
        if (i < b || i >= e || NeedsReference(s[i]))
            AppendReference(out, static_cast<unsigned char>(s[i]));
        else
            out += s[i];
    }
    return out;
}

// A tag or attribute name the reader would not give back as written.
void CheckName(const std::string& name, const char* what)
{
    // A leading '/', '?' or '!' would read as a closing tag, a processing instruction or a
    // comment, and a trailing '/' as an empty-element mark.
    bool bad = name.empty() || name.front() == '/' || name.back() == '/' || name.front() == '?' || name.front() == '!';
    for (char c : name)
        if (IsSpace(c) || c == '<' || c == '>' || c == '"' || c == '=' || c == '&')
            bad = true;
    if (!bad && name.size() >= 8 && UpperCase(name.substr(0, 8)) == "![CDATA[")
        bad = true;
    if (bad)
        throw Exception(std::string("Invalid XML ") + what + " name \"" + name + "\"");
}

// Property names in order without regard to ASCII case; a prefix first.
bool NameLess(const TPropInfo* a, const TPropInfo* b)
{
    const std::string& x = a->Name();
    const std::string& y = b->Name();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
        // Only ASCII letters are folded; bytes from 0x80 up compare by unsigned value. Names equal
        // but for case compare equal, so the stable sort keeps their declared order.
        auto up = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; };
        return static_cast<unsigned char>(up(c)) < static_cast<unsigned char>(up(d));
    });
}

} // namespace

std::string XMLEscape(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + 16);
    // Attribute values are quoted, so unlike element text their edge blanks are kept as they are.
    for (char c : s) {
        if (NeedsReference(c))
            AppendReference(out, static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

void TXMLNode::WriteAttributes(std::string& text) const
{
    std::vector<const TPropInfo*> props = GetPropList(ClassType());
    // Sorted so that the attribute order in the file does not depend on declaration order.
    std::stable_sort(props.begin(), props.end(), NameLess);
    for (const TPropInfo* p : props) {
        if (p->Kind() == TTypeKind::Method)
            continue;
        const std::string value = GetAttribute(p->Name());
        // An empty value is left out, so with the base GetAttribute a zero date-time, an empty
        // string and unsupported kinds write nothing; the property then keeps its default when
        // read back.
        if (value.empty())
            continue;
        // Only the names actually written are checked, so a bad name with an empty value passes.
        CheckName(p->Name(), "attribute");
        text += ' ';
        text += p->Name();
        text += "=\"";
        text += XMLEscape(value);
        text += '"';
    }
}

void TXMLNode::Render(int level, std::string& text) const
{
    const std::string tag = GetTagName();
    CheckName(tag, "tag");
    // Example: level 2 indents with four blanks.
    const std::string indent(static_cast<size_t>(level) * 2, ' ');
    const std::string body = GetText();
    const bool hasChildren = !m_children.empty();

    text += indent;
    text += '<';
    text += tag;
    WriteAttributes(text);
    // There are three shapes. No children and no text give "<tag />"; text alone stays on one line
    // as "<tag>text</tag>"; with children, the text takes its own line one level deeper, before
    // the children, and the closing tag is indented.
    if (!hasChildren && body.empty()) {
        text += " />";
        text += CrLf;
        return;
    }
    text += '>';
    if (hasChildren)
        text += CrLf;
    if (!body.empty()) {
        if (hasChildren) {
            text += indent;
            text += "  ";
            text += EscapeText(body);
            text += CrLf;
        } else {
            text += EscapeText(body);
        }
    }
    for (const auto& c : m_children)
        c->Render(level + 1, text);
    if (hasChildren)
        text += indent;
    text += "</";
    text += tag;
    text += '>';
    text += CrLf;
}

// ------------------------------------------------------------ TXMLAttrNode

void TXMLAttrNode::WriteAttributes(std::string& text) const
{
    // Stored order, with repeated names and empty values included, unlike the typed form.
    for (const auto& a : m_attributes) {
        CheckName(a->Name(), "attribute");
        text += ' ';
        text += a->Name();
        text += "=\"";
        text += XMLEscape(a->Value());
        text += '"';
    }
}

// ----------------------------------------------------------------- TXMLTree

std::string TXMLTree::SaveToString() const
{
    std::string text = XMLDeclaration;
    text += CrLf;
    // Top-level elements start at level 0.
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Render(0, text);
    return text;
}

void TXMLTree::SaveToFile(const std::string& fileName) const
{
    // A failed write (a full disk, no right to the folder) keeps the old file.
    platform::os::WriteFileAtomically(fileName, SaveToString());
}

} // namespace orv::core
