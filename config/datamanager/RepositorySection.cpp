#include "config/datamanager/RepositorySection.h"

#include "config/TDataManager.h"
#include "config/TdmImp.h"

#include "core/XMLTree.h"
#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "platform/base/Text.h"
#include "repository/DesignClassLoader.h"
#include "repository/IBaseRPSLoader.h"
#include "script/EvalClassLoader.h"

#include <algorithm>

namespace orv::config {

using platform::base::Exception;

namespace {

struct TImportClass
{
    std::string Name, ParentName, Notes, Design;
    repository::TClassItems Items;
    std::vector<repository::TPropertyValue> Props;
};

std::string Upper(const std::string& s) { return platform::base::UpperCase(s); }

TImportClass ReadClassNode(TImportRun& run, core::TXMLNode* node)
{
    TImportClass c;
    c.Name = node->GetAttribute("NAME");
    c.ParentName = node->GetAttribute("PARENT");
    for (int i = 0; i < node->GetChildCount(); ++i) {
        core::TXMLNode* child = node->GetChild(i);
        const std::string tag = Upper(child->GetTagName());
        if (tag == "FUNCTION") {
            c.Items.Functions.push_back({child->GetAttribute("VARNAME"), child->GetAttribute("NAME"),
                                         core::XMLReadText(child, "TEXT"), child->GetAttribute("ARGUMENTS")});
        } else if (tag == "OBJECT_PROPERTY") {
            c.Props.push_back({child->GetAttribute("VARNAME") + ":" + child->GetAttribute("NAME"),
                               run.Imp().LocalObjectId(child->GetAttribute("OBJVALUE"))});
        } else if (tag == "OBJECT_VARIABLE") {
            c.Items.Variables.push_back({child->GetAttribute("VARNAME"),
                                         run.Imp().LocalObjectId(child->GetAttribute("OBJVALUE"))});
        } else if (tag == "DATA") {
            platform::base::TMemoryStream design;
            core::XMLReadStream(child, design);
            c.Design = design.Data();
        }
    }
    c.Notes = core::XMLReadText(node, "NOTES");
    return c;
}

// False when somebody holds a working copy of the class.
bool ImportClass(TImportRun& run, repository::IDesignClassLoader& store, const TImportClass& c)
{
    store.StartTransaction();
    try {
        bool exists = false;
        {
            auto cursor = store.ReadClass(c.Name, 0, 2);
            exists = !cursor->Eof();
            const std::string holder = exists ? cursor->ReadString("USNAME") : std::string();
            cursor->Close();
            if (!holder.empty()) {
                store.Rollback();
                run.LogWarning("Class " + c.Name + " is locked");
                return false;
            }
        }
        if (!exists) {
            store.CreateClass(c.Name, c.ParentName);
        } else {
            repository::TIBaseRPSLoader* rps = repository::RPSLoader();
            store.CheckOut(c.Name, rps ? rps->CurUser() : std::string(), 0);
            run.Log("Class replaced " + c.Name);
        }
        platform::base::TMemoryStream design(c.Design);
        store.SaveFormData(c.Name, c.Design.empty() ? nullptr : &design, c.Notes);
        store.SaveFunctions(c.Name, c.Items);
        store.SaveProperties(c.Name, c.Props);
        store.CheckIn(c.Name, "Source Imported.", 0);
        store.Commit();
    } catch (...) {
        store.Rollback();
        throw;
    }
    return true;
}

} // namespace

void ImportRepositorySection(TImportRun& run, const std::string&, core::TXMLNode* section)
{
    std::vector<TImportClass> work;
    for (int i = 0; i < section->GetChildCount(); ++i)
        work.push_back(ReadClassNode(run, section->GetChild(i)));
    if (work.empty())
        return;
    auto store = std::dynamic_pointer_cast<repository::IDesignClassLoader>(script::EvalClassLoader());
    if (!store)
        throw Exception("The class repository \"MAIN\" is not open.");
    // Each class waits for its ancestors among the entries still to come;
    // each one is committed on its own.
    while (!work.empty()) {
        auto ready = std::find_if(work.begin(), work.end(), [&](const TImportClass& c) {
            return std::none_of(work.begin(), work.end(),
                                [&](const TImportClass& p) { return Upper(p.Name) == Upper(c.ParentName); });
        });
        if (ready == work.end() || !ImportClass(run, *store, *ready))
            throw Exception("Cannot build class tree.");
        work.erase(ready);
    }
}

void ExportRepositoryClass(TDataManager& manager, const std::string& className)
{
    auto store = std::dynamic_pointer_cast<repository::IDesignClassLoader>(script::EvalClassLoader());
    if (!store)
        return;
    core::TXMLNode* section = manager.File().GetSection("Repository");
    std::string name = Upper(className);
    // Ancestors follow their heir until a name that is no repository class.
    for (int depth = 0; !name.empty() && depth < 64; ++depth) {
        auto cursor = store->ReadClass(name, 0, 13);
        if (cursor->Eof()) {
            cursor->Close();
            return;
        }
        for (int i = section->GetChildCount() - 1; i >= 0; --i)
            if (core::TXMLNode* old = section->GetChild(i);
                Upper(old->GetTagName()) == "CLASS" && Upper(old->GetAttribute("NAME")) == name)
                old->Free();
        core::TXMLNode* element = core::XMLAddChild(section, "CLASS");
        element->SetAttribute("NAME", cursor->ReadString("NAME"));
        const std::string parent = cursor->ReadString("PARENTNAME");
        element->SetAttribute("PARENT", parent);
        platform::base::TMemoryStream design;
        cursor->ReadStream("FORMDATA", design, true);
        design.Seek(0, platform::base::SeekOrigin::Begin);
        core::XMLWriteStream(element, "DATA", design);
        platform::base::TMemoryStream notes;
        cursor->ReadStream("OBJNOTES", notes, false);
        cursor->Close();
        if (notes.Size() > 0) {
            notes.Seek(0, platform::base::SeekOrigin::Begin);
            core::XMLWriteText(element, "NOTES", notes);
        }

        std::vector<std::pair<core::TXMLNode*, int>> objects;
        auto members = store->ReadMembers(name, 0, 6);
        for (; !members->Eof(); members->Next()) {
            const int kind = members->ReadInteger("ISPROP");
            const int objValue = members->ReadInteger("OBJVALUE");
            if (kind == 0) {
                core::TXMLNode* fn = core::XMLAddChild(element, "FUNCTION");
                fn->SetAttribute("NAME", members->ReadString("NAME"));
                if (const std::string var = members->ReadString("VARNAME"); !var.empty())
                    fn->SetAttribute("VARNAME", var);
                fn->SetAttribute("ARGUMENTS", members->ReadString("XARGS"));
                platform::base::TMemoryStream text;
                members->ReadStream("XTEXT", text, false);
                text.Seek(0, platform::base::SeekOrigin::Begin);
                core::XMLWriteText(fn, "Text", text);
            } else if (kind == 1 && objValue) {
                core::TXMLNode* p = core::XMLAddChild(element, "OBJECT_PROPERTY");
                p->SetAttribute("NAME", members->ReadString("NAME"));
                p->SetAttribute("VARNAME", members->ReadString("VARNAME"));
                objects.emplace_back(p, objValue);
            } else if (kind == 2) {
                core::TXMLNode* v = core::XMLAddChild(element, "OBJECT_VARIABLE");
                v->SetAttribute("VARNAME", members->ReadString("VARNAME"));
                if (objValue)
                    objects.emplace_back(v, objValue);
            }
        }
        members->Close();
        for (const auto& [node, id] : objects)
            node->SetAttribute("OBJVALUE", manager.ExportData(id, {}, false, false));
        name = Upper(parent);
    }
}

} // namespace orv::config
