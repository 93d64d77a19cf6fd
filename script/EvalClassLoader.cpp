/*
 * Finds script classes by name and loads any that are not registered from the host's class store.
 * A class row gives the parent name and the form design. The parent is found, loading it in turn,
 * and cloned under the new name. Member rows then add procedures, event handlers, a constructor
 * and object variables, and each one keeps the entry it overrides as its source's Inherited.
 * Reloading re-reads a class in place, or retires it with its subclasses when the store lost it,
 * and native objects map to a registered class of their native type.
 */
#include "script/EvalClassLoader.h"

#include "script/SystemEval.h"
#include "platform/base/NumberText.h"
#include "platform/base/Text.h"
#include "platform/component/ComponentStream.h"

#include <algorithm>
#include <set>

namespace orv::script {

using platform::base::Trim;
using platform::base::UpperCase;

std::shared_ptr<IEvalClassLoader>& EvalClassLoader()
{
    // Empty until the host sets it; callers copy the pointer first, so the loader outlives a call
    // even if the host replaces it meanwhile.
    static std::shared_ptr<IEvalClassLoader> loader;
    return loader;
}

TEvalObjVMT* FindEvalClass(const std::string& name)
{
    // Only a name not registered reaches the class store.
    if (TEvalObjVMT* d = FindRegisteredClass(name))
        return d;
    return LoadEvalClass(name);
}

namespace {

// Names being loaded: a parent chain that comes back to one of them is a
// loop, reported as a missing class.
std::set<std::string>& Loading()
{
    // Holds upper-cased, trimmed names, so "Foo " and "FOO" count as one class.
    static std::set<std::string> loading;
    return loading;
}

std::unique_ptr<platform::base::TMemoryStream> ReadFormData(TDataLoader& cursor)
{
    auto stream = std::make_unique<platform::base::TMemoryStream>();
    cursor.ReadStream("FORMDATA", *stream, true);
    // No design gives a null stream, so the class's FormData stays empty.
    if (stream->Size() == 0)
        return nullptr;
    // Writing left the stream at its end; it is rewound for whoever reads the design.
    stream->Seek(0, platform::base::SeekOrigin::Begin);
    return stream;
}

} // namespace

TEvalObjVMT* LoadEvalClass(const std::string& name)
{
    std::shared_ptr<IEvalClassLoader> loader = EvalClassLoader();
    if (!loader)
        throw E_Eval(msg::ClassNotFound + name);
    std::string key = UpperCase(Trim(name));
    // Example: A's parent is B and B's parent is A; loading A marks A, loading B marks B, and
    // reaching A again throws here.
    if (Loading().count(key))
        throw E_Eval(msg::ClassNotFound + name);
    // Everything needed from the row is read, and the cursor released, before the parent is
    // loaded, so a recursive load never keeps this cursor open.
    std::unique_ptr<TDataLoader> cursor = loader->ReadClass(name, 0, 1);
    if (!cursor || cursor->Eof())
        throw E_Eval(msg::ClassNotFound + name);
    std::string parentName = cursor->ReadString("PARENTNAME");
    std::unique_ptr<platform::base::TMemoryStream> form = ReadFormData(*cursor);
    cursor->Close();
    cursor.reset();

    Loading().insert(key);
    TEvalObjVMT* parent;
    // The name is unmarked on both paths, or a failed parent load would make every later load of
    // this name report it missing.
    try {
        parent = FindEvalClass(parentName);
    } catch (...) {
        Loading().erase(key);
        throw;
    }
    Loading().erase(key);
    // The parent's clone gets its own design, and its members are loaded over the inherited ones.
    TEvalObjVMT* d = parent->Clone(name);
    d->FormData = std::move(form);
    LoadClassMembers(d);
    return d;
}

void LoadClassMembers(TEvalObjVMT* d)
{
    BumpMemberEpoch();
    std::shared_ptr<IEvalClassLoader> loader = EvalClassLoader();
    if (!loader)
        return;
    // Kinds 5 sets bits 1 and 4; the memory loader upper-cases VARNAME and NAME for bit 1, which
    // makes the "CREATE" test below match, and includes object variable rows for bit 4.
    std::unique_ptr<TDataLoader> cursor = loader->ReadMembers(d->Name, 0, 5);
    if (!cursor)
        return;
    while (!cursor->Eof()) {
        int isProp = cursor->ReadInteger("ISPROP");
        std::string varName = cursor->ReadString("VARNAME");
        std::string name = cursor->ReadString("NAME");
        // ISPROP 0 is a procedure and 2 an object variable; rows with other values are skipped.
        if (isProp == 0) {
            auto m = std::make_shared<TEvalMember>();
            m->Kind = mkScript;
            // Text from the store may carry bare LF line ends.
            m->ArgText = platform::base::ToCrLf(cursor->ReadString("XARGS"));
            m->Source = std::make_shared<TEvalSource>();
            m->Source->Text = platform::base::ToCrLf(cursor->ReadString("XTEXT"));
            // An event handler is keyed "VAR.NAME"; a second row with that key replaces the first
            // and keeps it as Inherited.
            if (!varName.empty()) {
                std::string k = varName + "." + name;
                d->HasEvents = true;
                auto it = std::find_if(d->Events.begin(), d->Events.end(), [&](auto& e) { return e.first == k; });
                if (it != d->Events.end()) {
                    m->Source->Inherited = it->second;
                    it->second = m;
                } else {
                    d->Events.emplace_back(k, m);
                }
            } else if (name == "CREATE") {
                m->Source->Inherited = d->Constructor;
                d->Constructor = m;
            } else {
                // Names are keyed by their first 31 characters, so two names alike that far share
                // a slot and the later one overrides.
                std::string key = name.substr(0, 31);
                auto& slot = d->Members[key];
                m->Source->Inherited = slot;
                slot = m;
            }
        } else if (isProp == 2) {
            // A name that is already a property keeps its first definition; an OBJVALUE of 0
            // leaves no initial value.
            if (!varName.empty() && !d->Properties.Find(varName)) {
                TObjectVariable* v = d->AddObjectVariable(varName);
                int objValue = cursor->ReadInteger("OBJVALUE");
                if (objValue != 0)
                    v->InitialValue = TEvalValue::FromNumber(objValue);
            }
        }
        cursor->Next();
    }
    cursor->Close();
}

void ReloadEvalClass(const std::string& name)
{
    std::shared_ptr<IEvalClassLoader> loader = EvalClassLoader();
    if (!loader)
        return;
    TEvalObjVMT* d = FindRegisteredClass(name);
    // Only a registered class reloads; one never loaded is read on first use anyway.
    if (!d)
        return;
    std::unique_ptr<TDataLoader> cursor = loader->ReadClass(name, 0, 1);
    if (!cursor || cursor->Eof()) {
        // Deleted from the store: the next call reports it missing instead
        // of running its last code, and so do the subclasses built on it.
        std::vector<TEvalObjVMT*> dropped{d};
        // The list grows while it is walked, so it is indexed: with A over B over C, step 0 adds B
        // and step 1 adds C. Unnamed clones are left out.
        for (size_t i = 0; i < dropped.size(); ++i)
            for (TEvalObjVMT* r : EvalRegistry())
                if (r->Parent == dropped[i] && r != dropped[i] && !r->Name.empty())
                    dropped.push_back(r);
        for (TEvalObjVMT* r : dropped)
            RetireEvalClass(r);
        return;
    }
    // Replaced even by an empty design, which clears it.
    d->FormData = ReadFormData(*cursor);
    std::string parentName = cursor->ReadString("PARENTNAME");
    cursor->Close();
    cursor.reset();
    // Events, script members and the constructor are dropped while native members stay; the
    // parent's script members are then copied and this class's rows loaded over them, which
    // rebuilds every Inherited chain.
    d->Events.clear();
    BumpMemberEpoch();
    BumpBindingEpoch();
    for (auto it = d->Members.begin(); it != d->Members.end();)
        if (it->second->Kind == mkScript)
            it = d->Members.erase(it);
        else
            ++it;
    d->Constructor.reset();
    d->CopyScriptMembers(*FindEvalClass(parentName));
    LoadClassMembers(d);
    // Loaded subclasses copied this class's procedures when they were made:
    // they take the new ones too, or an inherited call runs the old code.
    std::vector<std::string> children;
    // The names are gathered first and each child is reloaded by name, so the registry is not
    // walked while reloads run.
    for (TEvalObjVMT* r : EvalRegistry())
        if (r->Parent == d && r != d && !r->Name.empty())
            children.push_back(r->Name);
    for (const std::string& child : children)
        ReloadEvalClass(child);
}

std::shared_ptr<TEvalObject> CreateEvalObject(const std::string& className)
{
    TEvalObjVMT* d = FindEvalClass(className);
    // A class with its own instance factory makes its objects through it.
    return d->InstanceClass ? d->InstanceClass(d) : TEvalObject::Create(d);
}

TEvalObjVMT* FindExactEvalClass(TNativeObject* obj)
{
    if (!obj)
        return nullptr;
    const TEvalNativeClass* cls = obj->ClassType();
    // The first registry entry whose native class is exactly the object's.
    for (TEvalObjVMT* d : EvalRegistry())
        if (d->NativeClass == cls)
            return d;
    return nullptr;
}

TEvalObjVMT* FindObjVMT(TNativeObject* obj)
{
    if (!obj)
        return nullptr;
    if (TEvalObjVMT* d = FindExactEvalClass(obj)) {
        // A class's published properties are imported on its first lookup only.
        if (!d->PropertiesImported)
            d->ImportPublishedProperties();
        return d;
    }
    TEvalObjVMT* kept = nullptr;
    for (TEvalObjVMT* r : EvalRegistry()) {
        if (!r->NativeClass || !obj->InheritsFrom(r->NativeClass))
            continue;
        if (!kept || r->NativeClass == kept->NativeClass || r->NativeClass->InheritsFrom(kept->NativeClass))
            kept = r;  // the most derived wins; among equals the oldest (the registry runs newest first)
    }
    if (!kept)
        return nullptr;
    // The chosen class is cloned unnamed for the object's own native type, with that type's
    // published properties imported.
    TEvalObjVMT* d = kept->Clone("");
    d->NativeClass = obj->ClassType();
    d->ImportPublishedProperties();
    return d;
}

void TMemoryClassLoader::AddClass(const std::string& name, const std::string& parentName,
                                  const std::string& formData)
{
    // Creates or overwrites the class row; members stored before are kept.
    ClassRows& c = m_classes[UpperCase(Trim(name))];
    c.ClassRow.Fields["NAME"] = name;
    c.ClassRow.Fields["PARENTNAME"] = parentName;
    c.ClassRow.Fields["FORMDATA"] = formData;
}

void TMemoryClassLoader::AddProcedure(const std::string& className, const std::string& name,
                                      const std::string& args, const std::string& text, const std::string& varName)
{
    Row r;
    r.Fields = {{"ISPROP", "0"}, {"VARNAME", varName}, {"NAME", name}, {"XARGS", args}, {"XTEXT", text}};
    // Throws std::out_of_range unless AddClass stored the class first.
    m_classes.at(UpperCase(Trim(className))).Members.push_back(std::move(r));
}

void TMemoryClassLoader::AddObjectVariable(const std::string& className, const std::string& name, int objValue)
{
    Row r;
    r.Fields = {{"ISPROP", "2"}, {"VARNAME", name}, {"NAME", ""}, {"OBJVALUE", std::to_string(objValue)}};
    m_classes.at(UpperCase(Trim(className))).Members.push_back(std::move(r));
}

void TMemoryClassLoader::ClearMembers(const std::string& className)
{
    m_classes.at(UpperCase(Trim(className))).Members.clear();
}

void TMemoryClassLoader::RemoveClass(const std::string& className)
{
    // ReadClass then gives an empty cursor, which ReloadEvalClass takes as a deleted class.
    m_classes.erase(UpperCase(Trim(className)));
}

namespace {

class TRowCursor : public TDataLoader
{
public:
    explicit TRowCursor(std::vector<TMemoryClassLoader::Row> rows) : m_rows(std::move(rows)) {}
    void ReadStream(const std::string& field, platform::base::TStream& stream, bool convert) override
    {
        std::string s = ReadString(field);
        // The engine asks for the binary form: a stored text design is converted.
        if (convert && platform::component::FormDataKind(s) == platform::component::TFormDataKind::Text)
            s = platform::component::ObjectTextToBinary(s);
        if (!s.empty())
            stream.Write(s.data(), int64_t(s.size()));
    }
    std::string ReadString(const std::string& field) override
    {
        // A missing field reads as an empty string, which ReadInteger turns into 0.
        auto& f = m_rows.at(m_pos).Fields;
        auto it = f.find(field);
        return it == f.end() ? std::string() : it->second;
    }
    int ReadInteger(const std::string& field) override
    {
        std::string s = ReadString(field);
        // A field that is not a number makes std::stoi throw.
        return s.empty() ? 0 : std::stoi(s);
    }
    double ReadFloat(const std::string& field) override
    {
        std::string s = ReadString(field);
        double v = 0;
        platform::base::ParseNumber(s, v);
        return v;
    }
    void Next() override { ++m_pos; }
    bool Eof() override { return m_pos >= m_rows.size(); }
    // Moving to the end makes Eof true, so a closed cursor reads no more rows.
    void Close() override { m_pos = m_rows.size(); }

private:
    std::vector<TMemoryClassLoader::Row> m_rows;
    size_t m_pos = 0;
};

} // namespace

std::unique_ptr<TDataLoader> TMemoryClassLoader::ReadClass(const std::string& name, int, int)
{
    // Counts store reads, so a test can tell when a lookup went to the store.
    ++ReadClassCalls;
    std::vector<Row> rows;
    auto it = m_classes.find(UpperCase(Trim(name)));
    if (it != m_classes.end())
        rows.push_back(it->second.ClassRow);
    return std::make_unique<TRowCursor>(std::move(rows));
}

std::unique_ptr<TDataLoader> TMemoryClassLoader::ReadMembers(const std::string& name, int, int kinds)
{
    std::vector<Row> rows;
    auto it = m_classes.find(UpperCase(Trim(name)));
    if (it != m_classes.end())
        for (Row r : it->second.Members) {
            if (kinds & 1) {
                r.Fields["VARNAME"] = UpperCase(r.Fields["VARNAME"]);
                r.Fields["NAME"] = UpperCase(r.Fields["NAME"]);
            }
            if (r.Fields["ISPROP"] == "2" && !(kinds & 4))
                continue;
            rows.push_back(std::move(r));
        }
    return std::make_unique<TRowCursor>(std::move(rows));
}

} // namespace orv::script
