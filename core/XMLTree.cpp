// The element tree: nodes and their attributes, and element classes by tag.
#include "core/XMLTree.h"

#include "core/XMLTreeInternal.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"
#include "platform/component/PropAccess.h"

#include <algorithm>
#include <charconv>

using namespace orv::platform::base;
using namespace orv::platform::component;

namespace orv::core {

// Written first by SaveToString, followed by CR LF; it names the single-byte code page the files
// are written in.
const char* const XMLDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>";

// ---------------------------------------------------------------- TXMLNode

TXMLNode::~TXMLNode() { Clear(); }

TXMLNode* TXMLNode::AddChildNode(std::unique_ptr<TXMLNode> node)
{
    TXMLNode* raw = node.get();
    // A null node adds nothing and returns nullptr, so a caller must check the result before using
    // it.
    if (!raw)
        return nullptr;
    if (raw->m_parent && raw->m_parent != this) {
        // Still owned elsewhere: the caller handed over a node it did not own.
        throw Exception("XML node already has a parent");
    }
    // The unique_ptr here points at a node that m_children already owns, so it is released rather
    // than destroyed; letting it go out of scope would free a node that is still in the list.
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

// A linear search by address; a node that is not a child gives nullptr and stays where it is. The
// returned owner decides the node's fate: dropping it frees the node and its whole subtree.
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
    // A parentless node is left alone here; only its owner can free it.
    if (m_parent)
        m_parent->RemoveChildNode(this); // the returned owner frees this node
}

void TXMLNode::Clear()
{
    // Without recursion: a deep tree must not exhaust the stack.
    std::vector<std::unique_ptr<TXMLNode>> pending = std::move(m_children);
    // The moved-from vector is cleared so that this node is left with a defined, empty list.
    m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<TXMLNode> node = std::move(pending.back());
        pending.pop_back();
        node->m_parent = nullptr;
        // Each node's children move to the worklist before the node dies at the end of the
        // iteration, so its own destructor finds an empty list and Clear never descends.
        for (auto& c : node->m_children)
            pending.push_back(std::move(c));
        node->m_children.clear();
    }
}

void TXMLNode::SetParent(TXMLNode* newParent)
{
    // Passing the current parent does nothing, and so does nullptr for a parentless node.
    if (newParent == m_parent)
        return;
    if (!m_parent)
        throw Exception("A parentless XML node cannot be moved; add it with AddChildNode");
    std::unique_ptr<TXMLNode> owned = m_parent->RemoveChildNode(this);
    // After RemoveChildNode this node is owned only by owned; with a null newParent it is freed
    // when owned goes out of scope, so the caller must not touch it afterwards.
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
    // The hint is used only while its slot still holds this node. After an insert or erase before
    // it, the slot differs and a scan from the start finds the place again. Example: the fourth
    // child (hint 3) returns the fifth and stores 4 in it, so the next call on the fifth finds
    // itself at once.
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

// A Float property of the TDateTime type is written as date text rather than as a plain number.
bool IsDateTime(const TPropInfo& p) { return p.PropType()->Is(types::TDateTime()); }

int64_t StrToInt64(const std::string& s)
{
    int64_t v = 0;
    // from_chars takes no leading blank or '+', and it reports an out-of-range value through ec.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "12x" parses 12 but stops before 'x', so it raises, and ""
    // raises too.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size())
        throw Exception("'" + s + "' is not a valid integer value");
    return v;
}

double StrToFloat(const std::string& s)
{
    double v = 0;
    if (!ParseNumber(s, v))
        throw Exception("'" + s + "' is not a valid floating point value");
    return v;
}

} // namespace

std::string TXMLNode::GetAttribute(const std::string& name) const
{
    // The attributes of a typed element are its published properties; an unknown or unreadable
    // name gives "", as do the kinds not handled below.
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
        // A zero date-time gives "" from XMLDateTimeToStr, so WriteAttributes leaves such an
        // attribute out.
        return IsDateTime(*p) ? XMLDateTimeToStr(GetFloatProp(*this, name)) : XMLFloatToStr(GetFloatProp(*this, name));
    case TTypeKind::String:
        return GetStrProp(*this, name);
    default:
        return {};
    }
}

bool TXMLNode::SetAttribute(const std::string& name, const std::string& value)
{
    // An unknown, read-only or unsupported property gives false; a value that does not parse
    // raises from the converters below instead.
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
    // Each child copies itself through its own CopyTo, so typed and generic children keep their
    // behaviour and the copy recurses through the whole subtree.
    for (const auto& c : m_children)
        c->CopyTo(copy);
}

TXMLNode* TXMLNode::CopyTo(TXMLNode* newParent) const
{
    // The copy's class comes from the tag through XMLAddChild. It is chosen by the registrations
    // and the documents above newParent, not by this node's class. Children are copied before the
    // text and the attributes.
    TXMLNode* copy = XMLAddChild(newParent, GetTagName());
    CopyChildrenTo(copy);
    const std::string text = GetText();
    if (!text.empty())
        copy->SetText(text);
    for (const TPropInfo* p : GetPropList(ClassType())) {
        // Method properties and unreadable ones carry no attribute text.
        if (p->Kind() == TTypeKind::Method || !p->CanRead())
            continue;
        const std::string value = GetAttribute(p->Name());
        // An empty non-string value leaves the copy's default in place. A string is set even when
        // empty, so an emptied string replaces a non-empty default.
        if (!value.empty() || p->Kind() == TTypeKind::String)
            copy->SetAttribute(p->Name(), value);
    }
    return copy;
}

// ------------------------------------------------------------ TXMLAttrNode

TXMLNode* TXMLAttrNode::CopyTo(TXMLNode* newParent) const
{
    // The base part copies children, text and published properties; the stored attributes follow
    // in order. When the copy is a generic element, a name repeated here ends as one attribute
    // holding the last value, since SetAttribute updates the first attribute of that name.
    TXMLNode* copy = TXMLNode::CopyTo(newParent);
    for (const auto& a : m_attributes)
        copy->SetAttribute(a->Name(), a->Value());
    return copy;
}

std::string TXMLAttrNode::GetAttribute(const std::string& name) const
{
    // An exact, case-sensitive lookup through the index, so the first attribute of a name wins.
    auto it = m_index.find(name);
    return it == m_index.end() ? std::string() : it->second->Value();
}

bool TXMLAttrNode::SetAttribute(const std::string& name, const std::string& value)
{
    if (TXMLAttribute* a = FindAttribute(name))
        a->SetValue(value);
    else
        AddAttribute(name, value);
    // Always true: a generic element takes any name.
    return true;
}

TXMLAttribute* TXMLAttrNode::AddAttribute(const std::string& name, const std::string& value)
{
    // Each attribute has its own allocation, so the pointers in m_index stay valid as the vector
    // grows.
    m_attributes.push_back(std::make_unique<TXMLAttribute>(name, value));
    TXMLAttribute* a = m_attributes.back().get();
    // emplace leaves an existing key alone. For a repeated name the index keeps pointing at the
    // first attribute, while the new one is still written out.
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
    // Appended without a duplicate check. Find returns the first match, so a later registration of
    // the same tag is never used.
    m_classes.emplace_back(tag, std::move(factory));
}

void TXMLNodeClasses::RegisterNodeClass(const std::string& tag, const TClassInfo* nodeClass)
{
    // The class is checked at registration, so a wrong one raises here rather than while a file is
    // being read.
    if (!nodeClass || !nodeClass->InheritsFrom(TXMLNode::StaticClass()) || !nodeClass->CanCreate())
        throw Exception("Class cannot make XML elements for tag \"" + tag + "\"");
    RegisterNodeClass(tag, [nodeClass](const std::string&) {
        // The tag argument is ignored: every element of this tag gets a default instance of the
        // class.
        return std::unique_ptr<TXMLNode>(static_cast<TXMLNode*>(nodeClass->CreateInstance()));
    });
}

const TXMLNodeFactory* TXMLNodeClasses::Find(const std::string& tag) const
{
    // A linear, case-blind scan. The returned pointer points into the list and becomes invalid
    // after a later registration or Clear.
    for (const auto& [name, factory] : m_classes)
        if (SameText(name, tag))
            return &factory;
    return nullptr;
}

TXMLNodeClasses& XMLNodeClasses()
{
    // One shared registry, created on first use and consulted for every document.
    static TXMLNodeClasses classes;
    return classes;
}

TXMLNode* XMLAddChild(TXMLNode* parent, const std::string& tag)
{
    if (!parent)
        throw Exception("XMLAddChild needs a parent node");
    std::vector<TXMLTree*> trees;
    // Walking up to the root, each document found is put in front, so the list ends up outermost
    // first: for a tree A holding a tree B above parent, the list is [A, B].
    for (TXMLNode* p = parent; p; p = p->Parent())
        if (auto* tree = dynamic_cast<TXMLTree*>(p))
            trees.insert(trees.begin(), tree);
    return AddChildFor(parent, tag, trees);
}

TXMLNode* AddChildFor(TXMLNode* parent, const std::string& tag, const std::vector<TXMLTree*>& trees)
{
    // A registered class takes precedence over any document; a factory that returns nullptr lets
    // the documents try.
    if (const TXMLNodeFactory* factory = XMLNodeClasses().Find(tag))
        if (std::unique_ptr<TXMLNode> node = (*factory)(tag))
            return parent->AddChildNode(std::move(node));
    // Documents are asked nearest first, so in the [A, B] example B decides before A.
    for (auto it = trees.rbegin(); it != trees.rend(); ++it)
        if (std::unique_ptr<TXMLNode> node = (*it)->CreateChildNode(tag, parent))
            return parent->AddChildNode(std::move(node));
    // The generic element is the fallback, so a node is always added.
    return parent->AddChildNode(std::make_unique<TXMLAttrNode>(tag));
}

} // namespace orv::core
