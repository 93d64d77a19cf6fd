#pragma once

// The typed elements of the XML data file: one class per tag, each with a
// fixed list of attributes and their value forms. Attribute texts are kept
// as they travel (integers in decimal, Booleans "False"/"True", date-times
// as YYYYMMDDTHH:NN:SS, doubles with '.'), validated when set, and written
// with every control byte as a character reference so that any text comes
// back unchanged.

#include "core/XMLTree.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace orv::config {

enum class TAttrKind { String, Integer, Boolean, DateTime, Double, Enum };

struct TAttrDef
{
    const char* Name;
    TAttrKind Kind;
    // The value names of an enumeration, in value order.
    std::vector<std::string> Values = {};
};

struct TElementSchema
{
    const char* Tag;
    std::vector<TAttrDef> Attributes;
    int Find(const std::string& name) const;
};

// Attribute text with every byte below 0x20, 0x7F and the markup characters
// as "&#xHH;".
std::string EscapeAttribute(const std::string& s);

// A generic element (xml, DATA_SECTION, DATA) that writes its attributes
// with the same escaping as the typed ones.
class TXMLExchangeAttrNode : public core::TXMLAttrNode
{
public:
    using core::TXMLAttrNode::TXMLAttrNode;
    void WriteAttributes(std::string& text) const override;
};

class TXMLExchangeNode : public core::TXMLNode
{
public:
    explicit TXMLExchangeNode(const TElementSchema& schema);

    const TElementSchema& Schema() const { return m_schema; }
    std::string GetTagName() const override { return m_schema.Tag; }
    void WriteAttributes(std::string& text) const override;
    void ClearAttributes() override;
    // Names compare without regard to ASCII case; unknown names are ignored
    // (false); a text that does not fit the attribute's kind is refused.
    std::string GetAttribute(const std::string& name) const override;
    bool SetAttribute(const std::string& name, const std::string& value) override;
    core::TXMLNode* CopyTo(core::TXMLNode* newParent) const override;

    // Typed access by attribute name; an unknown name is a programming error.
    const std::string& Str(const char* name) const;
    int Int(const char* name) const;
    bool Bool(const char* name) const;
    double DateTime(const char* name) const;
    double Double(const char* name) const;
    void SetStr(const char* name, const std::string& value);
    void SetInt(const char* name, int64_t value);
    // Absent for NULL.
    void SetIntOrAbsent(const char* name, bool isNull, int64_t value);
    void SetBool(const char* name, bool value);
    void SetDateTime(const char* name, double value);
    void SetDouble(const char* name, double value);

    // Why the import refused this element's row.
    std::string ErrorText;

private:
    int Index(const char* name) const;

    const TElementSchema& m_schema;
    std::vector<std::string> m_values;
};

// ------------------------------------------------------------- the classes

class TXMLDB : public TXMLExchangeNode
{
public:
    TXMLDB();
    // Local KSN$RPL_GENERATOR id of this database and generator (0: none or
    // not looked up yet).
    int LocalGeneratorId = 0;
    bool GeneratorLookedUp = false;
    // The database of this file under a generator other than the objects'
    // one: its ids cannot be told from local ones, so they map to nothing.
    bool OwnGUIDClash = false;
};

class TXMLID : public TXMLExchangeNode
{
public:
    TXMLID();
    ~TXMLID() override;
    int IdValue() const { return Int("ID"); }
    int DbValue() const { return Int("DB"); }

protected:
    explicit TXMLID(const TElementSchema& schema);
};

class TXMLNOTIFY : public TXMLID
{
public:
    TXMLNOTIFY();
};

class TXMLObject : public TXMLExchangeNode
{
public:
    TXMLObject();
    core::TXMLNode* AddChildNode(std::unique_ptr<core::TXMLNode> node) override;
    std::unique_ptr<core::TXMLNode> RemoveChildNode(core::TXMLNode* node) override;

    // The object's id in this database (export: the exported id; import: the
    // id found or given, 0 until then) and the export's link-target id.
    int LocalId = 0;
    int SecondId = 0;
    // Import: found here by its symbolic name alone, without an identity
    // of this database or a link; such a namesake may hold rows this
    // database alone has.
    bool FoundByName = false;
    // Import: the object's rows were refused, so the object is left out
    // with them; why, naming the table and the column.
    bool Refused = false;
    std::string RefusedWhy;

    // The OBJ named by GID, or nullptr.
    TXMLObject* ParentObject() const;
    int GroupLocalId() const;
    core::TXMLNode* GroupDefinition() const;
    core::TXMLNode* AccountDefinition() const;
};

#define ORV_EXCHANGE_CLASS(Class)                                                                                    \
    class Class : public TXMLExchangeNode                                                                            \
    {                                                                                                                \
    public:                                                                                                          \
        Class();                                                                                                     \
    };

ORV_EXCHANGE_CLASS(TXMLOBJECTNAME)
ORV_EXCHANGE_CLASS(TXMLTranslate)
ORV_EXCHANGE_CLASS(TXMLObjectGroup)
ORV_EXCHANGE_CLASS(TXMLGROUP_CLASS)
ORV_EXCHANGE_CLASS(TXMLTABLE)
ORV_EXCHANGE_CLASS(TXMLPROJECT)
ORV_EXCHANGE_CLASS(TXMLPROJECTITEM)
ORV_EXCHANGE_CLASS(TXMLMASTER)
#undef ORV_EXCHANGE_CLASS

class TXMLVAR : public TXMLExchangeNode
{
public:
    TXMLVAR();
    int ObjId = 0;
};

class TXMLACCOUNT : public TXMLExchangeNode
{
public:
    TXMLACCOUNT();
    bool Inserted = false;
};

class TXMLTRANSACTION : public TXMLExchangeNode
{
public:
    TXMLTRANSACTION();
    int Ids[8] = {};
};

class TXMLDATA_TABLE : public TXMLExchangeNode
{
public:
    TXMLDATA_TABLE();
    bool LocalRowsRead = false;
    std::unique_ptr<core::TXMLTree> LocalRows;
    std::vector<core::TXMLNode*> Handled;
};

class TXMLTABLECONF : public TXMLExchangeNode
{
public:
    TXMLTABLECONF();
    bool IsNew = false;
};

class TXMLFIELD : public TXMLExchangeNode
{
public:
    TXMLFIELD();
    bool Inserted = false;
};

class TXMLVIEW : public TXMLExchangeNode
{
public:
    TXMLVIEW();
    int ViewId = 0;         // export: the row; import: the local view
    int DefaultGroupId = 0; // export
    int ParentViewId = 0;   // import
    std::string MasterName; // import
};

class TXMLVIEW_CLASS : public TXMLExchangeNode
{
public:
    TXMLVIEW_CLASS();
    int RowId = 0;
};

class TXMLTABLERULE : public TXMLExchangeNode
{
public:
    TXMLTABLERULE();
    // GID, ID_DR, ID_OD1..3, ID_CR, ID_OC1..3 before they become references.
    int Ids[9] = {};
    static const char* const IdNames[9];
};

class TXMLFILTER : public TXMLExchangeNode
{
public:
    TXMLFILTER();
    int LocalId = 0;
};

class TXMLFILTERITEM : public TXMLExchangeNode
{
public:
    TXMLFILTERITEM();
    int RowId = 0;
};

// The typed element for a tag (compared ignoring case), or nullptr.
std::unique_ptr<core::TXMLNode> CreateExchangeElement(const std::string& tag);

// Puts the element classes into the tree's tag registry, for documents that
// are not data files.
void RegisterExchangeElements();

// ------------------------------------------------------------ identities

// The identities (ID and NOTIFY elements under OBJ) of every document in
// memory. Sorted lazily by (ID, DB): adding costs nothing, the first look-up
// after a change sorts once.
class TXML_ID_List
{
public:
    void Add(TXMLID* id);
    void Remove(TXMLID* id);
    // The OBJ holding an identity (id, db), or nullptr; with root, only one
    // inside that document.
    TXMLObject* Find(int db, int id, const core::TXMLNode* root = nullptr);
    // Identities that occur twice under the OBJ elements of one document
    // root, as "DB.ID" texts.
    std::vector<std::string> Duplicates(const core::TXMLNode* root);
    size_t Count() const { return m_members.size(); }

private:
    void Sort();
    std::unordered_set<TXMLID*> m_members;
    std::vector<TXMLID*> m_sorted;
    bool m_sortedValid = true;
};

TXML_ID_List& XMLObjectIdentities();

// Splits "<db number>.<id>": the text before the first '.' and at most 30
// characters after it, each 0 where it is not a decimal number; a text
// without '.' names nothing. A number that does not fit 32 bits is refused.
void ParseObjectRef(const std::string& ref, int& databaseNumber, int& id);
std::string MakeObjectRef(int databaseNumber, int id);
TXMLObject* FindObjectIdentity(int databaseNumber, int id, const core::TXMLNode* root = nullptr);
TXMLObject* ObjectByRef(const std::string& ref, const core::TXMLNode* root = nullptr);
// The top of the tree node stands in.
const core::TXMLNode* RootOf(const core::TXMLNode* node);

// Language codes to language ids, and the default code.
struct TExchangeLanguages
{
    std::map<std::string, int> Ids;
    std::string DefaultCode;
    bool Has(const std::string& code) const { return Ids.count(code) != 0; }
};

// The TITLE of the first TRANSLATE child in the default language (when that
// language is known), else def.
std::string TranslationTitle(const core::TXMLNode* node, const TExchangeLanguages& languages,
                             const std::string& def);

// What a person knows an object of the file by: its title in the default
// language, else the title its first identity carries.
std::string ObjectTitleOf(const TXMLObject* o, const TExchangeLanguages& languages);

// Children of node with that tag (exact match), in order.
std::vector<core::TXMLNode*> ChildrenTagged(const core::TXMLNode* node, const std::string& tag);

} // namespace orv::config
