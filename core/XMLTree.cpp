#include "core/XMLTree.h"

#include "platform/os/AtomicFile.h"

#include "platform/base/Base64.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/base/ZStream.h"
#include "platform/component/ComponentStream.h"
#include "platform/component/PropAccess.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_set>

using namespace orv::platform::base;
using namespace orv::platform::component;

namespace orv::core {

const char* const XMLDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

namespace {

const char* const CrLf = "\r\n";

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

void AppendReference(std::string& out, unsigned char c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "&#x%02X;", c);
    out += buf;
}

bool NeedsReference(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '&' || c == '<' || c == '>';
}

// Element text: the reader trims blanks and control characters at both ends,
// so those are written as references too; everything else as attributes.
std::string EscapeText(const std::string& s)
{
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

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A tag or attribute name the reader would not give back as written.
void CheckName(const std::string& name, const char* what)
{
    bool bad = name.empty() || name.front() == '/' || name.back() == '/' || name.front() == '?' || name.front() == '!';
    for (char c : name)
        if (IsSpace(c) || c == '<' || c == '>' || c == '"' || c == '=' || c == '&')
            bad = true;
    if (!bad && name.size() >= 8 && UpperCase(name.substr(0, 8)) == "![CDATA[")
        bad = true;
    if (bad)
        throw Exception(std::string("Invalid XML ") + what + " name \"" + name + "\"");
}

} // namespace

std::string XMLEscape(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + 16);
    for (char c : s) {
        if (NeedsReference(c))
            AppendReference(out, static_cast<unsigned char>(c));
        else
            out += c;
    }
    return out;
}

std::string XMLUnescape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '&' && i + 5 < s.size() && s[i + 1] == '#' && s[i + 2] == 'x') {
            int hi = HexDigit(s[i + 3]), lo = HexDigit(s[i + 4]);
            if (hi < 0 || lo < 0)
                throw Exception("'" + s.substr(i + 3, 2) + "' is not a valid hexadecimal character reference");
            out += static_cast<char>(hi * 16 + lo);
            i += 6;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// ---------------------------------------------------------------- TXMLNode

TXMLNode::~TXMLNode() { Clear(); }

TXMLNode* TXMLNode::AddChildNode(std::unique_ptr<TXMLNode> node)
{
    TXMLNode* raw = node.get();
    if (!raw)
        return nullptr;
    if (raw->m_parent && raw->m_parent != this) {
        // Still owned elsewhere: the caller handed over a node it did not own.
        throw Exception("XML node already has a parent");
    }
    if (raw->m_parent == this) {
        // Already a child: a node's parent is set exactly while it is in
        // that parent's list, so no search of the list is needed.
        (void)node.release();
        return raw;
    }
    raw->m_parent = this;
    m_children.push_back(std::move(node));
    return raw;
}

std::unique_ptr<TXMLNode> TXMLNode::RemoveChildNode(TXMLNode* node)
{
    auto it = std::find_if(m_children.begin(), m_children.end(), [node](const auto& c) { return c.get() == node; });
    if (it == m_children.end())
        return nullptr;
    std::unique_ptr<TXMLNode> owned = std::move(*it);
    m_children.erase(it);
    owned->m_parent = nullptr;
    return owned;
}

void TXMLNode::Free()
{
    if (m_parent)
        m_parent->RemoveChildNode(this); // the returned owner frees this node
}

void TXMLNode::Clear()
{
    // Without recursion: a deep tree must not exhaust the stack.
    std::vector<std::unique_ptr<TXMLNode>> pending = std::move(m_children);
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<TXMLNode> node = std::move(pending.back());
        pending.pop_back();
        node->m_parent = nullptr;
        for (auto& c : node->m_children)
            pending.push_back(std::move(c));
        node->m_children.clear();
    }
}

void TXMLNode::SetParent(TXMLNode* newParent)
{
    if (newParent == m_parent)
        return;
    if (!m_parent)
        throw Exception("A parentless XML node cannot be moved; add it with AddChildNode");
    std::unique_ptr<TXMLNode> owned = m_parent->RemoveChildNode(this);
    if (newParent)
        newParent->AddChildNode(std::move(owned));
}

TXMLNode* TXMLNode::GetChild(int index) const
{
    if (m_children.empty())
        throw Exception("Nodes list is Empty");
    if (index < 0 || index >= GetChildCount())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return m_children[static_cast<size_t>(index)].get();
}

TXMLNode* TXMLNode::FindChild(const std::string& tag) const
{
    for (const auto& c : m_children)
        if (tag.empty() || SameText(c->GetTagName(), tag))
            return c.get();
    return nullptr;
}

TXMLNode* TXMLNode::NextSibling() const
{
    if (!m_parent)
        return nullptr;
    const auto& list = m_parent->m_children;
    // Walking a long child list sibling by sibling stays linear: the place
    // found last time is tried first.
    size_t i = m_siblingHint;
    if (i >= list.size() || list[i].get() != this) {
        i = 0;
        while (i < list.size() && list[i].get() != this)
            ++i;
        if (i == list.size())
            return nullptr;
        m_siblingHint = i;
    }
    if (i + 1 >= list.size())
        return nullptr;
    list[i + 1]->m_siblingHint = i + 1;
    return list[i + 1].get();
}

ORV_IMPLEMENT_CLASS(TXMLNode, TPersistent)

void TXMLNode::DeclareProperties(TPropertyTable<TXMLNode>&) {}

namespace {

bool IsDateTime(const TPropInfo& p) { return p.PropType()->Is(types::TDateTime()); }

int64_t StrToInt64(const std::string& s)
{
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw Exception("'" + s + "' is not a valid integer value");
    return v;
}

double StrToFloat(const std::string& s)
{
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw Exception("'" + s + "' is not a valid floating point value");
    return v;
}

// Property names in order without regard to ASCII case; a prefix first.
bool NameLess(const TPropInfo* a, const TPropInfo* b)
{
    const std::string& x = a->Name();
    const std::string& y = b->Name();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
        auto up = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch; };
        return static_cast<unsigned char>(up(c)) < static_cast<unsigned char>(up(d));
    });
}

} // namespace

std::string XMLFloatToStr(double value)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void TXMLNode::WriteAttributes(std::string& text) const
{
    std::vector<const TPropInfo*> props = GetPropList(ClassType());
    std::stable_sort(props.begin(), props.end(), NameLess);
    for (const TPropInfo* p : props) {
        if (p->Kind() == TTypeKind::Method)
            continue;
        const std::string value = GetAttribute(p->Name());
        if (value.empty())
            continue;
        CheckName(p->Name(), "attribute");
        text += ' ';
        text += p->Name();
        text += "=\"";
        text += XMLEscape(value);
        text += '"';
    }
}

std::string TXMLNode::GetAttribute(const std::string& name) const
{
    const TPropInfo* p = GetPropInfo(*this, name);
    if (!p || !p->CanRead())
        return {};
    switch (p->Kind()) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
        return std::to_string(GetOrdProp(*this, name));
    case TTypeKind::Enumeration:
        return GetEnumProp(*this, name);
    case TTypeKind::Float:
        return IsDateTime(*p) ? XMLDateTimeToStr(GetFloatProp(*this, name)) : XMLFloatToStr(GetFloatProp(*this, name));
    case TTypeKind::String:
        return GetStrProp(*this, name);
    default:
        return {};
    }
}

bool TXMLNode::SetAttribute(const std::string& name, const std::string& value)
{
    const TPropInfo* p = GetPropInfo(*this, name);
    if (!p || !p->CanWrite())
        return false;
    switch (p->Kind()) {
    case TTypeKind::Integer:
    case TTypeKind::Int64:
        SetOrdProp(*this, name, StrToInt64(value));
        return true;
    case TTypeKind::Enumeration:
        SetEnumProp(*this, name, value);
        return true;
    case TTypeKind::Float:
        SetFloatProp(*this, name, IsDateTime(*p) ? XMLStrToDateTime(value) : StrToFloat(value));
        return true;
    case TTypeKind::String:
        SetStrProp(*this, name, value);
        return true;
    default:
        return false;
    }
}

void TXMLNode::CopyChildrenTo(TXMLNode* copy) const
{
    for (const auto& c : m_children)
        c->CopyTo(copy);
}

TXMLNode* TXMLNode::CopyTo(TXMLNode* newParent) const
{
    TXMLNode* copy = XMLAddChild(newParent, GetTagName());
    CopyChildrenTo(copy);
    const std::string text = GetText();
    if (!text.empty())
        copy->SetText(text);
    for (const TPropInfo* p : GetPropList(ClassType())) {
        if (p->Kind() == TTypeKind::Method || !p->CanRead())
            continue;
        const std::string value = GetAttribute(p->Name());
        if (!value.empty() || p->Kind() == TTypeKind::String)
            copy->SetAttribute(p->Name(), value);
    }
    return copy;
}

void TXMLNode::Render(int level, std::string& text) const
{
    const std::string tag = GetTagName();
    CheckName(tag, "tag");
    const std::string indent(static_cast<size_t>(level) * 2, ' ');
    const std::string body = GetText();
    const bool hasChildren = !m_children.empty();

    text += indent;
    text += '<';
    text += tag;
    WriteAttributes(text);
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
    for (const auto& a : m_attributes) {
        CheckName(a->Name(), "attribute");
        text += ' ';
        text += a->Name();
        text += "=\"";
        text += XMLEscape(a->Value());
        text += '"';
    }
}

TXMLNode* TXMLAttrNode::CopyTo(TXMLNode* newParent) const
{
    TXMLNode* copy = TXMLNode::CopyTo(newParent);
    for (const auto& a : m_attributes)
        copy->SetAttribute(a->Name(), a->Value());
    return copy;
}

std::string TXMLAttrNode::GetAttribute(const std::string& name) const
{
    auto it = m_index.find(name);
    return it == m_index.end() ? std::string() : it->second->Value();
}

bool TXMLAttrNode::SetAttribute(const std::string& name, const std::string& value)
{
    if (TXMLAttribute* a = FindAttribute(name))
        a->SetValue(value);
    else
        AddAttribute(name, value);
    return true;
}

TXMLAttribute* TXMLAttrNode::AddAttribute(const std::string& name, const std::string& value)
{
    m_attributes.push_back(std::make_unique<TXMLAttribute>(name, value));
    TXMLAttribute* a = m_attributes.back().get();
    m_index.emplace(name, a);
    return a;
}

TXMLAttribute* TXMLAttrNode::FindAttribute(const std::string& name)
{
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second;
}

// ---------------------------------------------------------- TXMLNodeClasses

void TXMLNodeClasses::RegisterNodeClass(const std::string& tag, TXMLNodeFactory factory)
{
    m_classes.emplace_back(tag, std::move(factory));
}

void TXMLNodeClasses::RegisterNodeClass(const std::string& tag, const TClassInfo* nodeClass)
{
    if (!nodeClass || !nodeClass->InheritsFrom(TXMLNode::StaticClass()) || !nodeClass->CanCreate())
        throw Exception("Class cannot make XML elements for tag \"" + tag + "\"");
    RegisterNodeClass(tag, [nodeClass](const std::string&) {
        return std::unique_ptr<TXMLNode>(static_cast<TXMLNode*>(nodeClass->CreateInstance()));
    });
}

const TXMLNodeFactory* TXMLNodeClasses::Find(const std::string& tag) const
{
    for (const auto& [name, factory] : m_classes)
        if (SameText(name, tag))
            return &factory;
    return nullptr;
}

TXMLNodeClasses& XMLNodeClasses()
{
    static TXMLNodeClasses classes;
    return classes;
}

namespace {
// XMLAddChild with the documents above parent given, outermost first, so
// that a reader adding element after element need not walk up each time.
TXMLNode* AddChildFor(TXMLNode* parent, const std::string& tag, const std::vector<TXMLTree*>& trees);
} // namespace

TXMLNode* XMLAddChild(TXMLNode* parent, const std::string& tag)
{
    if (!parent)
        throw Exception("XMLAddChild needs a parent node");
    std::vector<TXMLTree*> trees;
    for (TXMLNode* p = parent; p; p = p->Parent())
        if (auto* tree = dynamic_cast<TXMLTree*>(p))
            trees.insert(trees.begin(), tree);
    return AddChildFor(parent, tag, trees);
}

namespace {
TXMLNode* AddChildFor(TXMLNode* parent, const std::string& tag, const std::vector<TXMLTree*>& trees)
{
    if (const TXMLNodeFactory* factory = XMLNodeClasses().Find(tag))
        if (std::unique_ptr<TXMLNode> node = (*factory)(tag))
            return parent->AddChildNode(std::move(node));
    for (auto it = trees.rbegin(); it != trees.rend(); ++it)
        if (std::unique_ptr<TXMLNode> node = (*it)->CreateChildNode(tag, parent))
            return parent->AddChildNode(std::move(node));
    return parent->AddChildNode(std::make_unique<TXMLAttrNode>(tag));
}
} // namespace

// -------------------------------------------------------------- date-time

namespace {

// The day numbers the text form covers: from 0001-01-01 (the day numbers
// above -693594) to 9999-12-31.
bool HasDateText(TDateTime value)
{
    return value > -693594.0 && value < 2958466.0;
}

[[noreturn]] void InvalidDateText(const std::string& s)
{
    throw Exception("'" + s + "' is not a valid date and time");
}

int DigitsAt(const std::string& s, size_t pos, size_t count)
{
    if (pos + count > s.size())
        InvalidDateText(s);
    int v = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            InvalidDateText(s);
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

} // namespace

std::string XMLDateTimeToStr(TDateTime value)
{
    if (value == 0)
        return {};
    // Such a value would come out as zeros, which no reader takes back.
    if (!HasDateText(value))
        throw Exception("The date and time value " + XMLFloatToStr(value) + " is outside the years 1 to 9999");
    DateParts d = DecodeDate(value);
    TimeParts t = DecodeTime(value);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute,
                  t.second);
    return buf;
}

TDateTime XMLStrToDateTime(const std::string& s)
{
    if (s.empty())
        return 0;
    const bool dateOnly = s.size() == 8 && s.find_first_not_of("0123456789") == std::string::npos;
    if (dateOnly || (s.size() >= 9 && s[8] == 'T')) {
        if (!dateOnly && (s.size() != 17 || s[11] != ':' || s[14] != ':'))
            InvalidDateText(s);
        int year = DigitsAt(s, 0, 4), month = DigitsAt(s, 4, 2), day = DigitsAt(s, 6, 2);
        int hour = dateOnly ? 0 : DigitsAt(s, 9, 2), minute = dateOnly ? 0 : DigitsAt(s, 12, 2),
            second = dateOnly ? 0 : DigitsAt(s, 15, 2);
        if (!IsValidDate(year, month, day) || !IsValidTime(hour, minute, second, 0))
            InvalidDateText(s);
        TDateTime date = EncodeDate(year, month, day);
        TDateTime time = EncodeTime(hour, minute, second, 0);
        return date < 0 ? date - time : date + time;
    }
    // A day number, read the same whatever the locale.
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || (v != 0 && !HasDateText(v)))
        InvalidDateText(s);
    return v;
}

// ------------------------------------------------------- streams and texts

namespace {

// "d" lines: decimal byte values, each followed by one non-digit character.
std::string DecimalBytes(const std::string& s)
{
    std::string bytes;
    size_t i = 0;
    while (i < s.size()) {
        size_t j = i;
        int v = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 4)
            v = v * 10 + (s[j++] - '0');
        if (j == i || v > 255 || (j < s.size() && s[j] >= '0' && s[j] <= '9'))
            throw Exception("'" + s.substr(i, j - i + 1) + "' is not a valid byte value");
        bytes += static_cast<char>(v);
        i = j + 1; // the separator
    }
    return bytes;
}

// The class of the root in a component stream's text form ("object
// Name: TClass"), which names its resource.
std::string StreamClassName(const std::string& text)
{
    std::string first = Trim(text.substr(0, text.find_first_of("\r\n")));
    size_t blank = first.find(' ');
    std::string rest = blank == std::string::npos ? std::string() : Trim(first.substr(blank + 1));
    size_t colon = rest.find(':');
    if (colon != std::string::npos)
        rest = Trim(rest.substr(colon + 1));
    size_t end = rest.find_first_of(" [");
    return rest.substr(0, end);
}

} // namespace

TXMLNode* XMLWriteStream(TXMLNode* parent, const std::string& tag, TStream& stream)
{
    stream.SetPosition(0);
    std::string data = stream.ReadAll();
    if (data.empty())
        return nullptr;
    const std::string packed = Base64Encode(ZCompress(data, ZLevel::Max));
    TXMLNode* node = XMLAddChild(parent, tag);
    for (size_t p = 0; p < packed.size(); p += 80)
        XMLAddChild(node, "m")->SetText(packed.substr(p, 80));
    return node;
}

void XMLReadStream(const TXMLNode* node, TStream& stream)
{
    std::string packed;
    bool hasM = false, hasD = false;
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const TXMLNode* c = node->GetChild(i);
        const std::string tag = c->GetTagName();
        if (tag == "m") {
            hasM = true;
            packed += c->GetText();
        } else if (tag == "d") {
            hasD = true;
        }
    }
    if (hasM) {
        stream.WriteString(ZDecompress(Base64Decode(packed)));
        return;
    }
    if (hasD) {
        std::string text;
        for (int i = 0; i < node->GetChildCount(); ++i) {
            const TXMLNode* c = node->GetChild(i);
            if (c->GetTagName() == "d")
                text += DecimalBytes(c->GetText());
        }
        stream.WriteString(ObjectTextToResource(text, UpperCase(StreamClassName(text))));
    }
}

TXMLNode* XMLWriteText(TXMLNode* parent, const std::string& tag, TStream& stream)
{
    stream.SetPosition(0);
    const std::string data = stream.ReadAll();
    TXMLNode* node = XMLAddChild(parent, tag);
    std::string line;
    // CR, LF and CR LF each end a line; TABs stay in the line (the element
    // text writes them as references), so the text reads back unchanged.
    for (size_t i = 0; i < data.size(); ++i) {
        char c = data[i];
        if (c == '\r' || c == '\n') {
            if (c == '\n' && i > 0 && data[i - 1] == '\r')
                continue;
            XMLAddChild(node, "t")->SetText(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        XMLAddChild(node, "t")->SetText(line);
    return node;
}

std::string XMLReadText(const TXMLNode* node, const std::string& tag)
{
    const TXMLNode* textNode = node->FindChild(tag);
    if (!textNode)
        return {};
    std::string s;
    for (int i = 0; i < textNode->GetChildCount(); ++i) {
        const TXMLNode* c = textNode->GetChild(i);
        if (c->GetTagName() == "t") {
            s += c->GetText();
            s += CrLf;
        }
    }
    return s;
}

// ----------------------------------------------------------------- TXMLTree

std::string TXMLTree::SaveToString() const
{
    std::string text = XMLDeclaration;
    text += CrLf;
    for (int i = 0; i < GetChildCount(); ++i)
        GetChild(i)->Render(0, text);
    return text;
}

void TXMLTree::SaveToFile(const std::string& fileName) const
{
    // A failed write (a full disk, no right to the folder) keeps the old file.
    platform::os::WriteFileAtomically(fileName, SaveToString());
}

void TXMLTree::LoadFromFile(const std::string& fileName)
{
    LoadFromString(ReadFileToString(fileName));
}

namespace {

std::string BlankLineBreaks(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            out += ' ';
            ++i;
        } else if (c == '\r' || c == '\n' || c == '\t') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

[[noreturn]] void Malformed(const std::string& what, const std::string& text, size_t at)
{
    const size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    throw Exception("Invalid XML text at line " + std::to_string(line) + ": " + what);
}

bool IsNameBreak(char c)
{
    return IsSpace(c) || c == '=' || c == '"' || c == '\'' || c == '<' || c == '>';
}

// The attributes of a tag text from p on: blank-separated name="value" or
// name='value' pairs, values unescaped; anything else raises.
std::vector<std::pair<std::string, std::string>> ReadAttributes(const std::string& tag, size_t p,
                                                                 const std::string& text, size_t at)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::unordered_set<std::string> seen;
    for (;;) {
        const size_t start = p;
        while (p < tag.size() && IsSpace(tag[p]))
            ++p;
        if (p >= tag.size())
            return out;
        if (p == start)
            Malformed("no blank before attribute in <" + tag + ">", text, at);
        const size_t nameStart = p;
        while (p < tag.size() && !IsNameBreak(tag[p]))
            ++p;
        std::string name = tag.substr(nameStart, p - nameStart);
        if (name.empty())
            Malformed("attribute name expected in <" + tag + ">", text, at);
        while (p < tag.size() && IsSpace(tag[p]))
            ++p;
        if (p >= tag.size() || tag[p] != '=')
            Malformed("attribute " + name + " has no value", text, at);
        ++p;
        while (p < tag.size() && IsSpace(tag[p]))
            ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\''))
            Malformed("the value of attribute " + name + " is not quoted", text, at);
        const size_t close = tag.find(tag[p], p + 1);
        if (close == std::string::npos)
            Malformed("the value of attribute " + name + " is not closed", text, at);
        if (!seen.insert(name).second)
            Malformed("attribute " + name + " is repeated", text, at);
        out.emplace_back(std::move(name), XMLUnescape(tag.substr(p + 1, close - p - 1)));
        p = close + 1;
    }
}

// The end of the markup that starts at i ('<'), past its '>'; quoted values
// may hold '>'. npos when the text ends first.
size_t MarkupEnd(const std::string& s, size_t i)
{
    for (size_t j = i + 1; j < s.size(); ++j) {
        const char c = s[j];
        if (c == '>')
            return j + 1;
        if (c == '"' || c == '\'') {
            j = s.find(c, j + 1);
            if (j == std::string::npos)
                return j;
        } else if (c == '<') {
            return std::string::npos;
        }
    }
    return std::string::npos;
}

const std::string Utf8Bom = "\xEF\xBB\xBF";

// Text in the code page for text in UTF-8, refusing what it cannot hold.
std::string FromUtf8Checked(const std::string& utf8)
{
    std::string converted = FromUtf8(utf8);
    if (ToUtf8(converted) != utf8)
        throw Exception("The XML file holds characters that the code page cannot represent");
    return converted;
}

} // namespace

void TXMLTree::LoadFromString(const std::string& content)
{
    Clear();
    ClearAttributes();

    std::string text = content;
    bool converted = false;
    if (text.compare(0, Utf8Bom.size(), Utf8Bom) == 0) {
        // A file saved by an editor as UTF-8: read it in the code page, or
        // refuse rather than lose characters the code page cannot hold.
        text = FromUtf8Checked(text.substr(Utf8Bom.size()));
        converted = true;
    }
    size_t firstEnd = text.find_first_of("\r\n");
    std::string firstLine = text.substr(0, firstEnd);
    if (firstLine == XMLDeclaration) {
        size_t next = firstEnd;
        if (next != std::string::npos && text[next] == '\r')
            ++next;
        if (next != std::string::npos && next < text.size() && text[next] == '\n')
            ++next;
        text = next == std::string::npos ? std::string() : text.substr(next);
    } else if (text.compare(0, 5, "<?xml") == 0 && text.size() > 5 && (IsSpace(text[5]) || text[5] == '?')) {
        // Another declaration: it names the encoding of what follows.
        const size_t end = text.find("?>");
        if (end == std::string::npos)
            Malformed("the XML declaration is not closed", text, 0);
        std::string encoding;
        for (const auto& [name, value] : ReadAttributes(text.substr(5, end - 5), 0, text, 0))
            if (name == "encoding")
                encoding = value;
        std::string rest = text.substr(end + 2);
        if (SameText(encoding, "UTF-8") || SameText(encoding, "UTF8")) {
            if (!converted)
                rest = FromUtf8Checked(rest);
        } else if (!encoding.empty() && !SameText(encoding, "windows-1251") && !SameText(encoding, "cp1251") &&
                   !SameText(encoding, "US-ASCII") && !SameText(encoding, "ASCII")) {
            throw Exception("The XML encoding \"" + encoding + "\" is not supported");
        }
        text = std::move(rest);
    }

    try {
        Parse(text);
    } catch (...) {
        Clear(); // no half-read document
        throw;
    }
}

void TXMLTree::Parse(const std::string& s)
{
    // Deeper nesting than any file of the system has is taken for damage;
    // it would also exhaust the stack of the recursive writer.
    const size_t maxDepth = 10000;
    std::vector<std::string> open; // tags as written, to match closing tags
    std::vector<TXMLTree*> trees{this};
    std::vector<bool> openIsTree;
    TXMLNode* current = this;
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '<') {
            size_t j = s.find('<', i);
            if (j == std::string::npos)
                j = s.size();
            std::string_view raw(s.data() + i, j - i);
            // A text that starts on a new line is laid out by the writer:
            // the line break and indent in front of it are not part of it.
            size_t b = 0, e = raw.size();
            if (raw[0] == '\r' || raw[0] == '\n')
                while (b < e && IsSpace(raw[b]))
                    ++b;
            while (e > b && IsSpace(raw[e - 1]))
                --e;
            if (e > b)
                current->SetText(XMLUnescape(BlankLineBreaks(raw.substr(b, e - b))));
            i = j;
            continue;
        }
        if (s.compare(i, 4, "<!--") == 0) {
            const size_t end = s.find("-->", i + 4);
            if (end == std::string::npos)
                Malformed("a comment is not closed", s, i);
            i = end + 3;
            continue;
        }
        if (s.compare(i, 2, "<?") == 0) {
            const size_t end = s.find("?>", i + 2);
            if (end == std::string::npos)
                Malformed("a processing instruction is not closed", s, i);
            i = end + 2;
            continue;
        }
        if (s.size() - i >= 9 && UpperCase(s.substr(i, 9)) == "<![CDATA[") {
            const size_t end = s.find("]]>", i + 9);
            if (end == std::string::npos)
                Malformed("a CDATA section is not closed", s, i);
            std::string content;
            for (size_t k = i + 9; k < end; ++k) {
                if (s[k] == '\r' && k + 1 < end && s[k + 1] == '\n') {
                    content += "\\n ";
                    ++k;
                } else if (s[k] == '\t') {
                    content += "\\t ";
                } else {
                    content += s[k];
                }
            }
            current->SetText(XMLUnescape(content));
            i = end + 3;
            continue;
        }
        if (s.compare(i, 9, "<!DOCTYPE") == 0) {
            // Declarations inside it could define entities this reader
            // does not expand: refused rather than read wrongly.
            const size_t end = s.find_first_of("[>", i);
            if (end == std::string::npos)
                Malformed("a document type is not closed", s, i);
            if (s[end] == '[')
                Malformed("a document type with declarations is not supported", s, i);
            i = end + 1;
            continue;
        }
        const size_t end = MarkupEnd(s, i);
        if (end == std::string::npos)
            Malformed("a tag is not closed by '>'", s, i);
        if (s.compare(i, 2, "<!") == 0)
            Malformed("unknown markup", s, i);
        const std::string tag = Trim(BlankLineBreaks(std::string_view(s.data() + i + 1, end - i - 2)));
        if (!tag.empty() && tag.front() == '/') {
            const std::string name = Trim(tag.substr(1));
            if (open.empty())
                Malformed("closing tag </" + name + "> without an open element", s, i);
            if (name != open.back())
                Malformed("closing tag </" + name + "> does not match <" + open.back() + ">", s, i);
            open.pop_back();
            if (openIsTree.back())
                trees.pop_back();
            openIsTree.pop_back();
            current = current->Parent();
            i = end;
            continue;
        }
        const bool empty = !tag.empty() && tag.back() == '/';
        const std::string body = empty ? TrimRight(tag.substr(0, tag.size() - 1)) : tag;
        size_t nameEnd = 0;
        while (nameEnd < body.size() && !IsNameBreak(body[nameEnd]))
            ++nameEnd;
        // A name starting '?' or '!' would be written back as an instruction
        // or a declaration.
        if (nameEnd == 0 || (nameEnd < body.size() && !IsSpace(body[nameEnd])) || body[0] == '?' || body[0] == '!')
            Malformed("invalid tag <" + tag + ">", s, i);
        const std::string name = body.substr(0, nameEnd);
        const auto attributes = ReadAttributes(body, nameEnd, s, i);
        TXMLNode* node = AddChildFor(current, name, trees);
        for (const auto& [attrName, value] : attributes)
            node->SetAttribute(attrName, value);
        if (!empty) {
            if (open.size() >= maxDepth)
                throw Exception("XML elements are nested too deeply");
            open.push_back(name);
            auto* tree = dynamic_cast<TXMLTree*>(node);
            openIsTree.push_back(tree != nullptr);
            if (tree)
                trees.push_back(tree);
            current = node;
        }
        i = end;
    }
    if (!open.empty())
        Malformed("the text ends inside element <" + open.back() + ">", s, s.size());
}

} // namespace orv::core
