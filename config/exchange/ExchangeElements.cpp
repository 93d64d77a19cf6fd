/*
 * Gives each exchange-file tag a fixed attribute schema and an element class that stores its
 * values in slots parallel to that schema. Every value set by name is first rewritten into the
 * canonical text for its kind, so readers can compare exact strings. CreateExchangeElement maps
 * tag names to these classes, and RegisterExchangeElements hands that factory to the XML node
 * class registry. ID and NOTIFY children added under an OBJ join one process-wide identity list.
 * The list is sorted lazily by id and database, so an object can be found within its own document
 * from a "db.id" reference.
 */
#include "config/exchange/ExchangeElements.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

using namespace orv::platform::base;
using orv::core::TXMLNode;

namespace orv::config {

namespace {

// One-letter aliases for the attribute kinds keep the schema tables below readable.
constexpr TAttrKind S = TAttrKind::String;
constexpr TAttrKind I = TAttrKind::Integer;
constexpr TAttrKind B = TAttrKind::Boolean;
constexpr TAttrKind D = TAttrKind::DateTime;
constexpr TAttrKind F = TAttrKind::Double;

// Compares ASCII case-insensitively by shifting a-z down by 32. It is true only when both strings
// end at the same position: "obj" matches "OBJ", but "OB" does not match "OBJ", because the loop
// stops at the end of a while i is still short of b's size.
bool AsciiSame(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return !a[i] && i == b.size();
}

// Reads into int64 so that values beyond 32 bits parse and are then refused by the range test. The
// whole text must be consumed: "12a" fails the end check, and " 5" or "+5" fail because from_chars
// takes no leading blank or plus sign. "2147483648" parses but is outside int32, so it fails.
bool ParseInt32(const std::string& s, int64_t& v)
{
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() &&
           v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

// Accepts exactly the forms ParseNumber accepts.
bool ParseDouble(const std::string& s, double& v)
{
    return platform::base::ParseNumber(s, v);
}

// The canonical text of a value of that kind; refused when it does not fit.
std::string Normalise(const TAttrDef& def, const std::string& value)
{
    // An empty value passes unchanged for every kind, so clearing an attribute never raises.
    if (value.empty())
        return value;
    switch (def.Kind) {
    case TAttrKind::String:
        return value;
    // Integer text is rewritten from its parsed value, so "007" becomes "7" and "-0" becomes "0".
    case TAttrKind::Integer: {
        int64_t v = 0;
        if (!ParseInt32(value, v))
            throw Exception("'" + value + "' is not a valid integer value");
        return std::to_string(v);
    }
    // Matched case-insensitively but stored only as "True" or "False", which is what lets Bool()
    // compare exactly.
    case TAttrKind::Boolean:
        if (SameText(value, "True"))
            return "True";
        if (SameText(value, "False"))
            return "False";
        throw Exception("'" + value + "' is not a valid boolean value");
    case TAttrKind::DateTime:
        // Every form the reader takes (date and time, date alone, day
        // number) is kept in the one form it writes.
        return core::XMLDateTimeToStr(core::XMLStrToDateTime(value));
    // Doubles are rewritten through the same formatter that SetDouble uses, so both paths store
    // the same text for a value.
    case TAttrKind::Double: {
        double v = 0;
        if (!ParseDouble(value, v))
            throw Exception("'" + value + "' is not a valid floating point value");
        return core::XMLFloatToStr(v);
    }
    // Returns the schema's own spelling of the matched name, so "CMD_use" is stored as "cmd_USE".
    case TAttrKind::Enum:
        for (const std::string& name : def.Values)
            if (SameText(name, value))
                return name;
        throw Exception("'" + value + "' is not a valid value of " + def.Name);
    }
    // Reached only for a kind outside the cases above; the value is kept as given.
    return value;
}

// The order of attributes in each schema fixes both the slot index and the order in which
// attributes are written.
const TElementSchema DBSchema{"DB", {{"ID", I}, {"GUID", S}, {"TITLE", S}, {"GENERATOR", S}}};
// NOTIFY repeats ID's first five attributes in the same order and adds CMD and FROMDB.
const TElementSchema IDSchema{"ID", {{"ID", I}, {"DB", I}, {"TITLE", S}, {"USER", S}, {"DATE", D}}};
// CMD accepts only these three names, compared case-insensitively.
const TElementSchema NotifySchema{"NOTIFY",
                                  {{"ID", I},
                                   {"DB", I},
                                   {"TITLE", S},
                                   {"USER", S},
                                   {"DATE", D},
                                   {"CMD", TAttrKind::Enum, {"cmd_USE", "cmd_DELETE", "cmd_MOVE"}},
                                   {"FROMDB", I}}};
// GID is resolved as the parent object's reference by ParentObject. When FG is True,
// GroupDefinition looks for the OBJECT_GROUP in this object itself.
const TElementSchema ObjSchema{
    "OBJ", {{"GID", S}, {"FG", B}, {"DATE", D}, {"NUMBER", S}, {"USNAME", S}, {"USDATE", D}, {"LINKTO", S}}};
const TElementSchema ObjectNameSchema{"OBJECT_NAME", {{"VALUE", S}, {"SPACE", S}, {"USER", S}, {"DATE", D}}};
const TElementSchema TranslateSchema{"TRANSLATE", {{"LANG", S}, {"TITLE", S}, {"EXTRA1", S}}};
const TElementSchema ObjectGroupSchema{"OBJECT_GROUP",
                                       {{"CALCTEXT", S},
                                        {"OBJTEXT", S},
                                        {"FLAGS", I},
                                        {"VIEW", S},
                                        {"TABLENAME", S},
                                        {"MASTER", S},
                                        {"GROUP_MASTER", S},
                                        {"NAMESPACE", S},
                                        {"STYLE", S}}};
const TElementSchema GroupClassSchema{"GROUP_CLASS", {{"CLASS_GUID", S}}};
// KEYID (the user a value belongs to, 0 for every user) and NUMBER (the
// piece of a long value) keep per-user values and long values intact.
const TElementSchema VarSchema{"VAR", {{"VARNAME", S}, {"XDATA", S}, {"XTYPE", S}, {"KEYID", S}, {"NUMBER", I}}};
// Flags and Fields are spelled in mixed case. Lookup through Find ignores case, but they are
// written as spelled here.
const TElementSchema AccountSchema{
    "ACCOUNT", {{"NAME", S}, {"RID", S}, {"GID1", S}, {"GID2", S}, {"GID3", S}, {"Flags", I}, {"Fields", I}}};
// XSUM and the four quantities are Double, so they are stored in the float formatter's text.
const TElementSchema TransactionSchema{"TRANSACTION",
                                       {{"ISAUTO", I},
                                        {"XDATE", D},
                                        {"XSUM", F},
                                        {"DR", S},
                                        {"OD1", S},
                                        {"OD2", S},
                                        {"OD3", S},
                                        {"QD1", F},
                                        {"QD2", F},
                                        {"CR", S},
                                        {"OC1", S},
                                        {"OC2", S},
                                        {"OC3", S},
                                        {"QC1", F},
                                        {"QC2", F}}};
// WHOLE: the rows are all the object's rows of the table (no export
// condition left any out), so rows here that match none of them are gone.
// COLUMNS: with WHOLE, the sender's columns (comma-separated) that rows are
// compared by; a row without one of them has NULL there.
const TElementSchema DataTableSchema{"DATA_TABLE", {{"TABLENAME", S}, {"WHOLE", B}, {"COLUMNS", S}}};
// DATE, NUMBER, ID and FLAGS are plain strings here, so their text is kept as given and is not
// normalised.
const TElementSchema TableConfSchema{"TABLECONF",
                                     {{"NAME", S},
                                      {"HIDE_TABLE", I},
                                      {"TABLEFLAGS", I},
                                      {"ID", S},
                                      {"GID", S},
                                      {"FLAGS", S},
                                      {"DATE", S},
                                      {"NUMBER", S},
                                      {"ITEMID", S},
                                      {"LANGID", S},
                                      {"ITEM_GENERATOR", S},
                                      {"TRIGGER_POS", I},
                                      {"DEFAULT", S},
                                      {"CALCTEXT", S},
                                      {"OBJTEXT", S},
                                      {"NOTES", S},
                                      {"SOURCE_TABLE", S}}};
const TElementSchema FieldSchema{"FIELD",
                                 {{"NAME", S},
                                  {"FIELDMODE", S},
                                  {"NUMBER", S},
                                  {"LEN", I},
                                  {"DEC", I},
                                  {"GID", S},
                                  {"XTYPE", S},
                                  {"FLAGS", I},
                                  {"NAME_SPACE", S}}};
const TElementSchema MasterSchema{"MASTER", {{"TITLE", S}, {"NAME", S}, {"TABLENAME", S}, {"FLAGS", I}, {"NOTES", S}}};
const TElementSchema TableSchema{"TABLE", {{"NAME", S}, {"REFOBJ", S}, {"NOTES", S}, {"FLAGS", I}}};
const TElementSchema ViewSchema{"VIEW",
                                {{"NAME", S},
                                 {"TABLE", S},
                                 {"GUID", S},
                                 {"VIEWPOS", I},
                                 {"LINKVIEW", S},
                                 {"REFOBJ", S},
                                 {"STYLE", S},
                                 {"DEFAULT_GROUP", S}}};
const TElementSchema ViewClassSchema{
    "VIEW_CLASS", {{"POS", I}, {"NAME", S}, {"MODE", S}, {"GUID", S}, {"STYLE", S}, {"FILTERGUID", S}}};
// Only DATE is a date-time here; XDATE and XSUM are plain strings, unlike in TRANSACTION.
const TElementSchema TableRuleSchema{
    "TABLERULE", {{"NUMRULE", I}, {"RuleDesc", S}, {"RuleValid", S}, {"GID", S},    {"XDATE", S},      {"XSUM", S},
                  {"DR", S},      {"ID_DR", S},    {"OD1", S},       {"ID_OD1", S}, {"OD2", S},        {"ID_OD2", S},
                  {"OD3", S},     {"ID_OD3", S},   {"CD", S},        {"QD1", S},    {"QD2", S},        {"CR", S},
                  {"ID_CR", S},   {"OC1", S},      {"ID_OC1", S},    {"OC2", S},    {"ID_OC2", S},     {"OC3", S},
                  {"ID_OC3", S},  {"CC", S},       {"QC1", S},       {"QC2", S},    {"Is_Disable", I}, {"USER", S},
                  {"DATE", D}}};
const TElementSchema FilterSchema{"FILTER", {{"TABLENAME", S}, {"FILTERGUID", S}}};
const TElementSchema FilterItemSchema{"FILTER_ITEM",
                                      {{"VARPOSITION", I},
                                       {"SOURCENAME", S},
                                       {"VARTYPE", S},
                                       {"XOPERATOR", S},
                                       {"FIELDNAME", S},
                                       {"TABLEALIAS", S},
                                       {"GID", S},
                                       {"FLAGS", I}}};
const TElementSchema ProjectSchema{"PROJECT", {{"NAME", S}, {"NOTES", S}}};
const TElementSchema ProjectItemSchema{"PROJECT_ITEM", {{"XCLASS", S}, {"MASTERNAME", S}, {"OBJECTID", S}}};

// Writes a leading space, then name="value", so each attribute can follow the tag name or the
// previous attribute directly.
void AppendEscaped(std::string& text, const std::string& name, const std::string& value)
{
    text += ' ';
    text += name;
    text += "=\"";
    text += EscapeAttribute(value);
    text += '"';
}

} // namespace

// A linear, case-insensitive scan that returns the slot index, or -1 when the schema has no such
// name.
int TElementSchema::Find(const std::string& name) const
{
    for (size_t i = 0; i < Attributes.size(); ++i)
        if (AsciiSame(Attributes[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

// Control bytes, DEL, the double quote, &, < and > become hex character references; a tab, for
// example, becomes "&#x09;". Bytes from 0x80 up pass through unchanged, so multi-byte UTF-8 stays
// intact. The unsigned copy keeps those bytes from counting as below 0x20.
std::string EscapeAttribute(const std::string& s)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '"' || c == '&' || c == '<' || c == '>') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "&#x%02X;", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// Writes every attribute the node holds, empty ones included, in the node's own order.
void TXMLExchangeAttrNode::WriteAttributes(std::string& text) const
{
    for (int i = 0; i < AttributeCount(); ++i)
        AppendEscaped(text, Attribute(i).Name(), Attribute(i).Value());
}

// ---------------------------------------------------------- TXMLExchangeNode

TXMLExchangeNode::TXMLExchangeNode(const TElementSchema& schema)
    : m_schema(schema), m_values(schema.Attributes.size())
{
}

// Empty slots are left out, so an empty value and an absent attribute read back the same.
void TXMLExchangeNode::WriteAttributes(std::string& text) const
{
    for (size_t i = 0; i < m_values.size(); ++i)
        if (!m_values[i].empty())
            AppendEscaped(text, m_schema.Attributes[i].Name, m_values[i]);
}

// Only the values are cleared; the slots stay, so the vector keeps matching the schema.
void TXMLExchangeNode::ClearAttributes()
{
    for (std::string& v : m_values)
        v.clear();
}

// An unknown name yields "" rather than raising, unlike Str and the other typed getters.
std::string TXMLExchangeNode::GetAttribute(const std::string& name) const
{
    const int i = m_schema.Find(name);
    return i < 0 ? std::string() : m_values[static_cast<size_t>(i)];
}

// Returns false for a name outside the schema. A value that does not fit its kind raises from
// Normalise before the assignment, so the old value survives.
bool TXMLExchangeNode::SetAttribute(const std::string& name, const std::string& value)
{
    const int i = m_schema.Find(name);
    if (i < 0)
        return false;
    m_values[static_cast<size_t>(i)] = Normalise(m_schema.Attributes[static_cast<size_t>(i)], value);
    return true;
}

// Copies into a plain node built by XMLAddChild, passing every schema slot in order, empty ones
// too, and then copies the children.
TXMLNode* TXMLExchangeNode::CopyTo(TXMLNode* newParent) const
{
    TXMLNode* copy = core::XMLAddChild(newParent, GetTagName());
    for (size_t i = 0; i < m_values.size(); ++i)
        copy->SetAttribute(m_schema.Attributes[i].Name, m_values[i]);
    CopyChildrenTo(copy);
    return copy;
}

// Raises with the tag and attribute names, so a misspelled name in calling code fails at once
// instead of reading "".
int TXMLExchangeNode::Index(const char* name) const
{
    const int i = m_schema.Find(name);
    if (i < 0)
        throw Exception(std::string("Element ") + m_schema.Tag + " has no attribute " + name);
    return i;
}

// Returns a reference into the slot; it stays valid until that slot is rewritten.
const std::string& TXMLExchangeNode::Str(const char* name) const { return m_values[static_cast<size_t>(Index(name))]; }

// Empty or unparsable text reads as 0.
int TXMLExchangeNode::Int(const char* name) const
{
    const std::string& s = Str(name);
    int64_t v = 0;
    return s.empty() || !ParseInt32(s, v) ? 0 : static_cast<int>(v);
}

// Exact match only; this works because Normalise stores the canonical spelling. An empty value
// reads as false.
bool TXMLExchangeNode::Bool(const char* name) const { return Str(name) == "True"; }

// An empty value reads as day 0.
double TXMLExchangeNode::DateTime(const char* name) const
{
    const std::string& s = Str(name);
    return s.empty() ? 0 : core::XMLStrToDateTime(s);
}

// The parse result is not checked; the value left by ParseDouble is returned.
double TXMLExchangeNode::Double(const char* name) const
{
    double v = 0;
    ParseDouble(Str(name), v);
    return v;
}

// Goes through SetAttribute with the schema's spelling so the value is normalised. Index makes an
// unknown name raise instead of returning false.
void TXMLExchangeNode::SetStr(const char* name, const std::string& value)
{
    SetAttribute(m_schema.Attributes[static_cast<size_t>(Index(name))].Name, value);
}

// On an Integer attribute, a value outside int32 (for example 3000000000) raises in Normalise.
void TXMLExchangeNode::SetInt(const char* name, int64_t value) { SetStr(name, std::to_string(value)); }
// A null value stores "", so the attribute is left out when written.
void TXMLExchangeNode::SetIntOrAbsent(const char* name, bool isNull, int64_t value)
{
    SetStr(name, isNull ? std::string() : std::to_string(value));
}
void TXMLExchangeNode::SetBool(const char* name, bool value) { SetStr(name, value ? "True" : "False"); }
// Stores the formatter's text directly, without the parse round trip of Normalise and without
// checking the slot's kind.
void TXMLExchangeNode::SetDateTime(const char* name, double value)
{
    m_values[static_cast<size_t>(Index(name))] = core::XMLDateTimeToStr(value);
}
void TXMLExchangeNode::SetDouble(const char* name, double value)
{
    m_values[static_cast<size_t>(Index(name))] = core::XMLFloatToStr(value);
}

// ---------------------------------------------------------------- classes

TXMLDB::TXMLDB() : TXMLExchangeNode(DBSchema) {}
TXMLID::TXMLID() : TXMLExchangeNode(IDSchema) {}
TXMLID::TXMLID(const TElementSchema& schema) : TXMLExchangeNode(schema) {}
// Leaving the list on destruction keeps it from holding a dead pointer. Remove on a non-member
// does nothing.
TXMLID::~TXMLID() { XMLObjectIdentities().Remove(this); }
// NOTIFY is built as a TXMLID, so it joins the identity list the same way ID does.
TXMLNOTIFY::TXMLNOTIFY() : TXMLID(NotifySchema) {}
TXMLObject::TXMLObject() : TXMLExchangeNode(ObjSchema) {}
TXMLOBJECTNAME::TXMLOBJECTNAME() : TXMLExchangeNode(ObjectNameSchema) {}
TXMLTranslate::TXMLTranslate() : TXMLExchangeNode(TranslateSchema) {}
TXMLObjectGroup::TXMLObjectGroup() : TXMLExchangeNode(ObjectGroupSchema) {}
TXMLGROUP_CLASS::TXMLGROUP_CLASS() : TXMLExchangeNode(GroupClassSchema) {}
TXMLVAR::TXMLVAR() : TXMLExchangeNode(VarSchema) {}
TXMLACCOUNT::TXMLACCOUNT() : TXMLExchangeNode(AccountSchema) {}
TXMLTRANSACTION::TXMLTRANSACTION() : TXMLExchangeNode(TransactionSchema) {}
TXMLDATA_TABLE::TXMLDATA_TABLE() : TXMLExchangeNode(DataTableSchema) {}
TXMLTABLECONF::TXMLTABLECONF() : TXMLExchangeNode(TableConfSchema) {}
TXMLFIELD::TXMLFIELD() : TXMLExchangeNode(FieldSchema) {}
TXMLMASTER::TXMLMASTER() : TXMLExchangeNode(MasterSchema) {}
TXMLTABLE::TXMLTABLE() : TXMLExchangeNode(TableSchema) {}
TXMLVIEW::TXMLVIEW() : TXMLExchangeNode(ViewSchema) {}
TXMLVIEW_CLASS::TXMLVIEW_CLASS() : TXMLExchangeNode(ViewClassSchema) {}
TXMLTABLERULE::TXMLTABLERULE() : TXMLExchangeNode(TableRuleSchema) {}
TXMLFILTER::TXMLFILTER() : TXMLExchangeNode(FilterSchema) {}
TXMLFILTERITEM::TXMLFILTERITEM() : TXMLExchangeNode(FilterItemSchema) {}
TXMLPROJECT::TXMLPROJECT() : TXMLExchangeNode(ProjectSchema) {}
TXMLPROJECTITEM::TXMLPROJECTITEM() : TXMLExchangeNode(ProjectItemSchema) {}

// The nine TABLERULE attributes, GID and the eight ID_ columns, in this fixed order.
const char* const TXMLTABLERULE::IdNames[9] = {"GID",    "ID_DR", "ID_OD1", "ID_OD2", "ID_OD3",
                                               "ID_CR", "ID_OC1", "ID_OC2", "ID_OC3"};

// Identities join the list only when added under an OBJ through this method.
TXMLNode* TXMLObject::AddChildNode(std::unique_ptr<TXMLNode> node)
{
    TXMLNode* added = TXMLExchangeNode::AddChildNode(std::move(node));
    if (auto* id = dynamic_cast<TXMLID*>(added))
        XMLObjectIdentities().Add(id);
    return added;
}

// The identity leaves the list while the node itself lives on in the returned pointer. Its
// destructor's later Remove is then a no-op.
std::unique_ptr<TXMLNode> TXMLObject::RemoveChildNode(TXMLNode* node)
{
    std::unique_ptr<TXMLNode> removed = TXMLExchangeNode::RemoveChildNode(node);
    if (auto* id = dynamic_cast<TXMLID*>(removed.get()))
        XMLObjectIdentities().Remove(id);
    return removed;
}

// The parent is looked up only in the same document root; the result is null when no object there
// has that reference.
TXMLObject* TXMLObject::ParentObject() const { return ObjectByRef(Str("GID"), RootOf(this)); }

// Gives 0 when no parent is found.
int TXMLObject::GroupLocalId() const
{
    const TXMLObject* parent = ParentObject();
    return parent ? parent->LocalId : 0;
}

// An object with FG True holds its own OBJECT_GROUP; any other object uses its parent's. It raises
// with the object's title when neither has one.
TXMLNode* TXMLObject::GroupDefinition() const
{
    const TXMLObject* holder = Bool("FG") ? this : ParentObject();
    TXMLNode* group = holder ? holder->FindChild("OBJECT_GROUP") : nullptr;
    if (!group)
        throw Exception("Group not found, title \"" + TranslationTitle(this, {}, "") + "\"");
    return group;
}

TXMLNode* TXMLObject::AccountDefinition() const
{
    TXMLNode* account = FindChild("ACCOUNT");
    if (!account)
        throw Exception("Account object not found.");
    return account;
}

// Tag names match case-insensitively by linear scan. The factory returns null for an unknown tag,
// and the capture-free lambdas convert to the plain function pointers in the table.
std::unique_ptr<TXMLNode> CreateExchangeElement(const std::string& tag)
{
    struct TEntry
    {
        const char* Tag;
        std::unique_ptr<TXMLNode> (*Make)();
    };
    static const TEntry entries[] = {
        {"DB", [] { return std::unique_ptr<TXMLNode>(new TXMLDB); }},
        {"ID", [] { return std::unique_ptr<TXMLNode>(new TXMLID); }},
        {"NOTIFY", [] { return std::unique_ptr<TXMLNode>(new TXMLNOTIFY); }},
        {"OBJ", [] { return std::unique_ptr<TXMLNode>(new TXMLObject); }},
        {"OBJECT_NAME", [] { return std::unique_ptr<TXMLNode>(new TXMLOBJECTNAME); }},
        {"TRANSLATE", [] { return std::unique_ptr<TXMLNode>(new TXMLTranslate); }},
        {"OBJECT_GROUP", [] { return std::unique_ptr<TXMLNode>(new TXMLObjectGroup); }},
        {"GROUP_CLASS", [] { return std::unique_ptr<TXMLNode>(new TXMLGROUP_CLASS); }},
        {"VAR", [] { return std::unique_ptr<TXMLNode>(new TXMLVAR); }},
        {"ACCOUNT", [] { return std::unique_ptr<TXMLNode>(new TXMLACCOUNT); }},
        {"TRANSACTION", [] { return std::unique_ptr<TXMLNode>(new TXMLTRANSACTION); }},
        {"DATA_TABLE", [] { return std::unique_ptr<TXMLNode>(new TXMLDATA_TABLE); }},
        {"TABLECONF", [] { return std::unique_ptr<TXMLNode>(new TXMLTABLECONF); }},
        {"FIELD", [] { return std::unique_ptr<TXMLNode>(new TXMLFIELD); }},
        {"MASTER", [] { return std::unique_ptr<TXMLNode>(new TXMLMASTER); }},
        {"TABLE", [] { return std::unique_ptr<TXMLNode>(new TXMLTABLE); }},
        {"VIEW", [] { return std::unique_ptr<TXMLNode>(new TXMLVIEW); }},
        {"VIEW_CLASS", [] { return std::unique_ptr<TXMLNode>(new TXMLVIEW_CLASS); }},
        {"TABLERULE", [] { return std::unique_ptr<TXMLNode>(new TXMLTABLERULE); }},
        {"FILTER", [] { return std::unique_ptr<TXMLNode>(new TXMLFILTER); }},
        {"FILTER_ITEM", [] { return std::unique_ptr<TXMLNode>(new TXMLFILTERITEM); }},
        {"PROJECT", [] { return std::unique_ptr<TXMLNode>(new TXMLPROJECT); }},
        {"PROJECT_ITEM", [] { return std::unique_ptr<TXMLNode>(new TXMLPROJECTITEM); }},
    };
    for (const TEntry& e : entries)
        if (AsciiSame(e.Tag, tag))
            return e.Make();
    return nullptr;
}

// Registers the same factory under each of the 23 tags. This list must match the entries table
// above, since a registered tag missing from it would make the factory return null.
void RegisterExchangeElements()
{
    for (const char* tag : {"DB", "ID", "NOTIFY", "OBJ", "OBJECT_NAME", "TRANSLATE", "OBJECT_GROUP", "GROUP_CLASS",
                            "VAR", "ACCOUNT", "TRANSACTION", "DATA_TABLE", "TABLECONF", "FIELD", "MASTER", "TABLE",
                            "VIEW", "VIEW_CLASS", "TABLERULE", "FILTER", "FILTER_ITEM", "PROJECT", "PROJECT_ITEM"})
        core::XMLNodeClasses().RegisterNodeClass(tag, [](const std::string& t) { return CreateExchangeElement(t); });
}

// ------------------------------------------------------------ identities

TXML_ID_List& XMLObjectIdentities()
{
    // Never freed: identities of documents that live in other static objects
    // leave the list when those are destroyed, whatever the order.
    static TXML_ID_List* const list = new TXML_ID_List;
    return *list;
}

// The sorted view is marked stale only when the pointer was not already a member.
void TXML_ID_List::Add(TXMLID* id)
{
    if (m_members.insert(id).second)
        m_sortedValid = false;
}

void TXML_ID_List::Remove(TXMLID* id)
{
    if (m_members.erase(id))
        m_sortedValid = false;
}

// The vector is rebuilt and re-sorted only after membership has changed since the last sort.
void TXML_ID_List::Sort()
{
    if (m_sortedValid)
        return;
    m_sorted.assign(m_members.begin(), m_members.end());
    std::sort(m_sorted.begin(), m_sorted.end(), [](const TXMLID* a, const TXMLID* b) {
        if (a->IdValue() != b->IdValue())
            return a->IdValue() < b->IdValue();
        if (a->DbValue() != b->DbValue())
            return a->DbValue() < b->DbValue();
        // The address tiebreak gives a strict order, so identities with equal keys sit next to
        // each other.
        return a < b;
    });
    m_sortedValid = true;
}

// Takes db before id but searches on the pair (id, db). It binary-searches to the first matching
// key, then walks the run of equal keys to the first one in root; a null root accepts any
// document. The result is the identity's parent cast to TXMLObject.
TXMLObject* TXML_ID_List::Find(int db, int id, const TXMLNode* root)
{
    Sort();
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::make_pair(id, db),
                               [](const TXMLID* a, const std::pair<int, int>& key) {
                                   return std::make_pair(a->IdValue(), a->DbValue()) < key;
                               });
    for (; it != m_sorted.end() && (*it)->IdValue() == id && (*it)->DbValue() == db; ++it)
        if (!root || RootOf(*it) == root)
            return dynamic_cast<TXMLObject*>((*it)->Parent());
    return nullptr;
}

// Reports each identity in root whose key equals that of the previous identity in root under a
// different parent. Three OBJs sharing "2.15" yield "2.15" twice, while two IDs with the same key
// under one OBJ yield nothing.
std::vector<std::string> TXML_ID_List::Duplicates(const TXMLNode* root)
{
    Sort();
    std::vector<std::string> out;
    const TXMLID* previous = nullptr;
    for (const TXMLID* id : m_sorted) {
        if (RootOf(id) != root)
            continue;
        if (previous && previous->IdValue() == id->IdValue() && previous->DbValue() == id->DbValue() &&
            previous->Parent() != id->Parent())
            out.push_back(MakeObjectRef(id->DbValue(), id->IdValue()));
        previous = id;
    }
    return out;
}

// Expects "db.id". Both parts are 0 for empty text or text with no dot. A part that is not all
// digits reads as 0, so "3.x" gives 3 and 0, "-1.5" gives 0 and 5, and "1.2.3" gives 1 and 0. An
// all-digit part beyond int32 raises.
void ParseObjectRef(const std::string& ref, int& databaseNumber, int& id)
{
    databaseNumber = 0;
    id = 0;
    if (ref.empty())
        return;
    const size_t dot = ref.find('.');
    if (dot == std::string::npos)
        return;
    const std::string dbText = ref.substr(0, dot);
    // The id part is cut to at most 30 characters before it is checked.
    const std::string idText = ref.substr(dot + 1, 30);
    auto read = [&ref](const std::string& s) {
        if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        int64_t v = 0;
        if (!ParseInt32(s, v))
            throw Exception("Object reference \"" + ref + "\" is out of range");
        return static_cast<int>(v);
    };
    databaseNumber = read(dbText);
    id = read(idText);
}

// The inverse of ParseObjectRef for non-negative numbers: 3 and 1200 give "3.1200".
std::string MakeObjectRef(int databaseNumber, int id)
{
    return std::to_string(databaseNumber) + "." + std::to_string(id);
}

// Climbs to the topmost ancestor; node must not be null.
const TXMLNode* RootOf(const TXMLNode* node)
{
    while (node->Parent())
        node = node->Parent();
    return node;
}

TXMLObject* FindObjectIdentity(int databaseNumber, int id, const TXMLNode* root)
{
    return XMLObjectIdentities().Find(databaseNumber, id, root);
}

TXMLObject* ObjectByRef(const std::string& ref, const TXMLNode* root)
{
    int db = 0, id = 0;
    ParseObjectRef(ref, db, id);
    return FindObjectIdentity(db, id, root);
}

// Returns the TITLE of the first TRANSLATE child whose LANG equals the default code and is one of
// the languages. Otherwise it returns def.
std::string TranslationTitle(const TXMLNode* node, const TExchangeLanguages& languages, const std::string& def)
{
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const auto* t = dynamic_cast<const TXMLTranslate*>(node->GetChild(i));
        if (t && t->Str("LANG") == languages.DefaultCode && languages.Has(t->Str("LANG")))
            return t->Str("TITLE");
    }
    return def;
}

// Falls back to the TITLE of the object's first ID child, or "" when it has none.
std::string ObjectTitleOf(const TXMLObject* o, const TExchangeLanguages& languages)
{
    const std::vector<TXMLNode*> ids = ChildrenTagged(o, "ID");
    return TranslationTitle(o, languages, ids.empty() ? std::string() : ids[0]->GetAttribute("TITLE"));
}

// Tag match is exact and case-sensitive, unlike CreateExchangeElement.
std::vector<TXMLNode*> ChildrenTagged(const TXMLNode* node, const std::string& tag)
{
    std::vector<TXMLNode*> out;
    for (int i = 0; i < node->GetChildCount(); ++i)
        if (node->GetChild(i)->GetTagName() == tag)
            out.push_back(node->GetChild(i));
    return out;
}

} // namespace orv::config
