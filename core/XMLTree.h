#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/Stream.h"
#include "platform/component/Persistent.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The system's own small XML tree: it reads what it writes (elements,
// attributes in double quotes, text, "&#xHH;" references) plus CDATA,
// comments, processing instructions and single-quoted attributes, and refuses
// a text that is not well-formed (a missing or mismatched closing tag, an
// unquoted or repeated attribute). Files are single-byte, declared as
// windows-1251; a file declared or marked as UTF-8 is converted.

namespace orv::core {

class TXMLTree;

// An element. A node owns its children; a child is freed through its parent
// (Free) or by the owner of a parentless node. A typed element class derives
// from it, gives its tag by GetTagName and publishes its fields as
// properties: those are its attributes.
class TXMLNode : public platform::component::TPersistent
{
    ORV_CLASS(TXMLNode, platform::component::TPersistent)

public:
    TXMLNode() = default;
    ~TXMLNode() override;

    // Adopts node (appended unless it is already a child); returns it.
    virtual TXMLNode* AddChildNode(std::unique_ptr<TXMLNode> node);
    // Takes node out of the child list without freeing it.
    virtual std::unique_ptr<TXMLNode> RemoveChildNode(TXMLNode* node);

    virtual void WriteAttributes(std::string& text) const;
    // A copy of this element (with its children) under newParent.
    virtual TXMLNode* CopyTo(TXMLNode* newParent) const;
    virtual std::string GetText() const { return {}; }
    virtual void SetText(const std::string& s) {}
    virtual void ClearAttributes() {}
    virtual std::string GetAttribute(const std::string& name) const;
    virtual bool SetAttribute(const std::string& name, const std::string& value);
    virtual std::string GetTagName() const { return {}; }

    TXMLNode* Parent() const { return m_parent; }
    // Frees this node: through its parent when it has one.
    void Free();
    // Frees all children.
    void Clear();
    // Moves this node (owned by its parent) under newParent; nullptr frees it
    // when it has a parent, since a parentless child would have no owner.
    void SetParent(TXMLNode* newParent);

    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    // Throws "Nodes list is Empty" when the node has no children.
    TXMLNode* GetChild(int index) const;
    // First child whose tag equals tag ignoring case; the first child for an
    // empty tag.
    TXMLNode* FindChild(const std::string& tag) const;
    TXMLNode* NextSibling() const;

    // The element as written to files; level gives the indent (two blanks).
    void Render(int level, std::string& text) const;

    template <class T, class... Args>
    T* Add(Args&&... args)
    {
        return static_cast<T*>(AddChildNode(std::make_unique<T>(std::forward<Args>(args)...)));
    }

protected:
    // Children of the copy and the attributes of a typed element.
    void CopyChildrenTo(TXMLNode* copy) const;

private:
    TXMLNode* m_parent = nullptr;
    std::vector<std::unique_ptr<TXMLNode>> m_children;
    mutable size_t m_siblingHint = 0;
};

class TXMLAttribute
{
public:
    TXMLAttribute(std::string name, std::string value) : m_name(std::move(name)), m_value(std::move(value)) {}
    const std::string& Name() const { return m_name; }
    const std::string& Value() const { return m_value; }
    void SetValue(const std::string& value) { m_value = value; }

private:
    std::string m_name;
    std::string m_value;
};

// A generic element with its own tag, text and ordered attributes.
class TXMLAttrNode : public TXMLNode
{
public:
    explicit TXMLAttrNode(std::string tag) : m_tag(std::move(tag)) {}

    void WriteAttributes(std::string& text) const override;
    TXMLNode* CopyTo(TXMLNode* newParent) const override;
    std::string GetText() const override { return m_text; }
    void SetText(const std::string& s) override { m_text = s; }
    void ClearAttributes() override
    {
        m_index.clear();
        m_attributes.clear();
    }
    std::string GetAttribute(const std::string& name) const override;
    bool SetAttribute(const std::string& name, const std::string& value) override;
    std::string GetTagName() const override { return m_tag; }

    // Appends without looking for a duplicate.
    TXMLAttribute* AddAttribute(const std::string& name, const std::string& value);
    // First attribute of exactly that name.
    TXMLAttribute* FindAttribute(const std::string& name);
    int AttributeCount() const { return static_cast<int>(m_attributes.size()); }
    const TXMLAttribute& Attribute(int index) const { return *m_attributes.at(static_cast<size_t>(index)); }

private:
    std::string m_tag;
    std::string m_text;
    std::vector<std::unique_ptr<TXMLAttribute>> m_attributes;
    // The first attribute of each name, so that lookups stay constant-time.
    std::unordered_map<std::string, TXMLAttribute*> m_index;
};

// The document: its children are the top-level elements.
class TXMLTree : public TXMLNode
{
public:
    // A document class creates typed elements for tags here; nullptr = no.
    virtual std::unique_ptr<TXMLNode> CreateChildNode(const std::string& tag, TXMLNode* parent) { return nullptr; }

    void SaveToFile(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
    // The file content without the file.
    std::string SaveToString() const;
    void LoadFromString(const std::string& content);

private:
    // Reads elements, attributes, text and CDATA into this document in one
    // pass; comments, processing instructions and a document type without an
    // internal subset are skipped; anything not well-formed raises.
    void Parse(const std::string& text);
};

using TXMLNodeFactory = std::function<std::unique_ptr<TXMLNode>(const std::string& tag)>;

// Element classes by tag (compared ignoring case).
class TXMLNodeClasses
{
public:
    void RegisterNodeClass(const std::string& tag, TXMLNodeFactory factory);
    // A typed element class (derived from TXMLNode, default-constructible).
    void RegisterNodeClass(const std::string& tag, const platform::component::TClassInfo* nodeClass);
    // nullptr when no class is registered for tag.
    const TXMLNodeFactory* Find(const std::string& tag) const;
    void Clear() { m_classes.clear(); }

private:
    std::vector<std::pair<std::string, TXMLNodeFactory>> m_classes;
};

TXMLNodeClasses& XMLNodeClasses();

extern const char* const XMLDeclaration;

// The child element for tag under parent: the registered class, else the
// first document up the chain that makes one, else a generic element.
TXMLNode* XMLAddChild(TXMLNode* parent, const std::string& tag);

std::string XMLEscape(const std::string& s);
std::string XMLUnescape(const std::string& s);

// '' for 0, else YYYYMMDD"T"HH":"NN":"SS. A value outside the years 1 to
// 9999 (or not a number) has no such text and raises.
std::string XMLDateTimeToStr(platform::base::TDateTime value);
// The shortest text that reads back as the same double, with '.'.
std::string XMLFloatToStr(double value);
// 0 for ''; YYYYMMDD"T"HH":"NN":"SS, a date alone as YYYYMMDD, or a day
// number ('.' separator) within the years 1 to 9999. Anything else raises,
// so every value read writes back.
platform::base::TDateTime XMLStrToDateTime(const std::string& s);

// Packs the whole stream (zlib, Base64, lines of 80) into children "m" of a
// new child tag; nothing for an empty stream (returns nullptr).
TXMLNode* XMLWriteStream(TXMLNode* parent, const std::string& tag, platform::base::TStream& stream);
void XMLReadStream(const TXMLNode* node, platform::base::TStream& stream);
// One child "t" per line of the text.
TXMLNode* XMLWriteText(TXMLNode* parent, const std::string& tag, platform::base::TStream& stream);
std::string XMLReadText(const TXMLNode* node, const std::string& tag);

} // namespace orv::core
