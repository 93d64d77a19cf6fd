/*
 * Holds the designer layer's process-wide registries and the default component designer. Designer
 * factories are kept under upper-cased class names. FindDesignerFactory walks a class's ancestors,
 * first through the script registry and then through the repository, until one of them has a
 * factory. TComponentDesigner owns a root component, reads and writes it as a stream, and reports
 * its own destruction through a global handler. TClassContainer owns at most one designer, loads
 * designs parent first and saves against the parent's root; it enters a weak list only after it
 * has a shared owner.
 */
#include "repository/designer/DesignerGate.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentStream.h"
#include "repository/IBXDataLoader.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"

#include <algorithm>
#include <iostream>

namespace orv::repository::designer {

using namespace orv::platform;
using base::Exception;
using base::UpperCase;
using component::TComponent;
using component::TPersistent;

namespace {

// Function-local statics give each registry a single instance, created on first use whatever order
// other files initialize in.
TDesignLogHandler& LogHandler()
{
    static TDesignLogHandler handler;
    return handler;
}

std::vector<std::unique_ptr<TDesignerFactory>>& Factories()
{
    static std::vector<std::unique_ptr<TDesignerFactory>> list;
    return list;
}

// The list holds weak pointers, so it never keeps a container alive; PruneContainers drops dead
// entries.
std::vector<std::weak_ptr<TClassContainer>>& Containers()
{
    static std::vector<std::weak_ptr<TClassContainer>> list;
    return list;
}

void PruneContainers()
{
    auto& list = Containers();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
}

} // namespace

void SetDesignLog(TDesignLogHandler handler)
{
    LogHandler() = std::move(handler);
}

void DesignLog(const std::string& line)
{
    // With no handler set, lines go to std::clog.
    if (LogHandler())
        LogHandler()(line);
    else
        std::clog << line << '\n';
}

// --------------------------------------------------------- TComponentDesigner

ORV_IMPLEMENT_CLASS(TComponentDesigner, TComponent)

void TComponentDesigner::DeclareProperties(component::TPropertyTable<TComponentDesigner>&) {}

TComponentDesigner::TComponentDesigner(TComponent* owner, TComponent* root) : TComponent(owner)
{
    SetRoot(root);
}

TComponentDesigner::~TComponentDesigner()
{
    // Listeners learn of the designer's end while the designer still exists.
    if (DesignerDestroyed())
        DesignerDestroyed()(this);
}

bool IsReadOnlyDesign(IKestrinClassInterface* designer)
{
    TClassContainer* owner = designer ? designer->GetOwnerObject() : nullptr;
    // A null designer, or one with no owner container, is not read-only.
    return owner && owner->ReadOnly;
}

TDesignerDestroyedHandler& DesignerDestroyed()
{
    static TDesignerDestroyedHandler handler;
    return handler;
}

TPendingDesignEditsHandler& PendingDesignEdits()
{
    static TPendingDesignEditsHandler handler;
    return handler;
}

bool CommitPendingDesignEdits()
{
    // With no handler registered nothing is pending, so the answer is true.
    return !PendingDesignEdits() || PendingDesignEdits()();
}

void TComponentDesigner::SetRoot(TComponent* root)
{
    // Setting the same root again must not delete it.
    if (root == m_root)
        return;
    // The old root is deleted, so the designer owns whatever root it holds.
    delete m_root;
    m_root = root;
    // A root owned elsewhere is taken from its owner and inserted here, so it stays in the
    // designer's component list.
    if (root && root->Owner() != this) {
        if (root->Owner())
            root->Owner()->RemoveComponent(root);
        InsertComponent(root);
    }
}

int TComponentDesigner::GetComponentCount()
{
    return m_root ? m_root->ComponentCount() : 0;
}

TPersistent* TComponentDesigner::GetComponent(int index)
{
    return m_root ? m_root->Components(index) : nullptr;
}

void TComponentDesigner::GetComponentName(TPersistent* component, std::string& name)
{
    // The base leaves the name as the caller passed it; designers that know
    // their components by name say so.
    (void)component;
    (void)name;
}

void TComponentDesigner::LoadFromStream(std::string_view stream, TComponent* root)
{
    // Tolerant: a design stays readable after its classes changed; what was
    // skipped is noted so that it does not vanish unseen at the next save.
    if (LoadHook) {
        LoadHook(root, stream);
        return;
    }
    component::TReadResult result = component::ReadComponent(stream, root, component::TReadOptions{});
    // The name in log lines comes from the owner container, else from the root's name, else it is
    // empty.
    const std::string who = m_ownerObject ? m_ownerObject->Name : (root ? root->Name() : std::string());
    for (const std::string& e : result.errors)
        DesignLog("Design of " + who + ": " + e + " (skipped)");
}

std::string TComponentDesigner::SaveToStream(const TComponent* ancestor)
{
    if (!m_root)
        return {};
    // When set, the hook replaces the stream writer.
    if (SaveHook)
        return SaveHook(m_root, ancestor);
    return component::WriteComponentRes(kFormResourceName, m_root, ancestor);
}

void TComponentDesigner::Free()
{
    // The designer deletes itself, so the caller must not use it afterwards.
    delete this;
}

void TComponentDesigner::DesignChanged()
{
    // Without an owner container the change is not recorded anywhere.
    if (m_ownerObject)
        m_ownerObject->SetModified(true);
}

void TComponentDesigner::CheckOwnComponent(TComponent* component) const
{
    // Only a designer whose container has a parent class can inherit components.
    if (!component || !m_ownerObject || !m_ownerObject->Parent)
        return;
    IKestrinClassInterface* parent = m_ownerObject->Parent->Designer();
    TComponent* ancestorRoot = parent ? parent->GetRoot() : nullptr;
    // A match by name in the parent's root means the component came from the parent class.
    if (ancestorRoot && ancestorRoot->FindComponent(component->Name()))
        throw Exception("Component " + component->Name() +
                        " is inherited from the parent class: delete or rename it there");
}

// ------------------------------------------------------------------ factories

TDesignerFactory::TDesignerFactory(std::string className, int kind, TDesignerCreator creator)
    : m_name(UpperCase(className)), m_kind(kind), m_creator(std::move(creator))
{
}

IKestrinClassInterface* TDesignerFactory::CreateDesigner(TComponent* owner) const
{
    return m_creator ? m_creator(owner) : nullptr;
}

TDesignerCreator AdaptComponentCreator(std::function<TComponent*(TComponent*)> make)
{
    return [make = std::move(make)](TComponent* owner) -> IKestrinClassInterface* {
        // The root is made with no owner. If the root implements the designer interface it serves
        // as its own designer; otherwise a TComponentDesigner wraps it and takes ownership through
        // SetRoot.
        TComponent* root = make(nullptr);
        if (auto* designer = dynamic_cast<IKestrinClassInterface*>(root))
            return designer;
        return new TComponentDesigner(owner, root);
    };
}

TDesignerFactory* RegisterDesignerFactory(const std::string& className, int kind, TDesignerCreator creator)
{
    if (TDesignerFactory* existing = FindRegisteredFactory(className)) {
        // A later registration completes an early one (the report gates name
        // the frame and grid designers before their creators are known).
        if (creator)
            existing->SetCreator(std::move(creator));
        return existing;
    }
    auto& list = Factories();
    // New factories go to the front, so DesignerFactoryList lists the latest registration first.
    // Names are unique, so lookups are unaffected by the order.
    list.insert(list.begin(), std::make_unique<TDesignerFactory>(className, kind, std::move(creator)));
    return list.front().get();
}

const std::vector<std::unique_ptr<TDesignerFactory>>& DesignerFactoryList()
{
    return Factories();
}

TDesignerFactory* FindRegisteredFactory(const std::string& className)
{
    // Factory names are stored upper-cased, so the lookup ignores case.
    const std::string name = UpperCase(className);
    for (const auto& f : Factories())
        if (f->Name() == name)
            return f.get();
    return nullptr;
}

void ClearDesignerFactories()
{
    Factories().clear();
}

using script::TEvalObjVMT;

bool IsProgramClass(const TEvalObjVMT* d)
{
    // A descriptor with no parent counts as a program class.
    return d->Parent == nullptr;
}

TEvalObjVMT* ParentClassDescriptor(const TEvalObjVMT* d)
{
    if (!IsProgramClass(d))
        return d->Parent;
    if (!d->NativeClass)
        return nullptr;
    // For a program class, the parent comes from the native class chain: the nearest native
    // ancestor that another program class wraps. For example, if B's native class derives from A's
    // native class, B's parent is A's descriptor.
    for (const component::TClassInfo* cls = d->NativeClass->Parent(); cls; cls = cls->Parent())
        for (TEvalObjVMT* e : script::EvalRegistry())
            if (IsProgramClass(e) && e->NativeClass == cls)
                return e;
    return nullptr;
}

TDesignerFactory* FindDesignerFactory(script::IEvalClassLoader* loader, const std::string& className)
{
    // Example: class X is stored with parent FORM, which has a factory. The first pass finds no
    // factory for X and no descriptor, then reads PARENTNAME FORM from the loader; the second pass
    // returns FORM's factory.
    std::string name = UpperCase(className);
    // A chain that loops (a class stored as its own ancestor) ends here.
    for (int guard = 0; guard < 1000; ++guard) {
        // OBJECT is treated as the top of every chain and has no factory.
        if (name.empty() || name == "OBJECT")
            return nullptr;
        if (TDesignerFactory* f = FindRegisteredFactory(name))
            return f;
        std::string next;
        for (TEvalObjVMT* d : script::EvalRegistry()) {
            if (UpperCase(d->Name) != name)
                continue;
            if (TEvalObjVMT* e = ParentClassDescriptor(d)) {
                next = UpperCase(e->Name);
                break;
            }
        }
        // Script descriptors are tried first; the repository is read only for classes they do not
        // know.
        if (next.empty()) {
            if (!loader)
                return nullptr;
            std::unique_ptr<script::TDataLoader> cursor = loader->ReadClass(name, 0, 0);
            // A class the repository does not have ends the search.
            if (!cursor || cursor->Eof())
                return nullptr;
            next = UpperCase(cursor->ReadString("PARENTNAME"));
            cursor->Close();
        }
        // A class that names itself as parent ends the search at once; longer loops end at the
        // guard.
        if (next == name)
            return nullptr;
        name = next;
    }
    return nullptr;
}

// ---------------------------------------------------------------- functions

int TFunctionList::Add(const std::string& name, const std::string& varName, const std::string& args,
                       const std::string& text, TComponent* component)
{
    auto rec = std::make_unique<TFunctionRec>();
    rec->Name = name;
    rec->VarName = varName;
    rec->Args = args;
    rec->Text = text;
    rec->Component = component;
    m_items.push_back(std::move(rec));
    // Returns the new record's index, which is the last one.
    return Count() - 1;
}

void TFunctionList::Remove(TFunctionRec* rec)
{
    // Compares addresses, so only that exact record is removed and freed.
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [rec](const auto& r) { return r.get() == rec; }),
                  m_items.end());
}

TFunctionRec* TFunctionList::Find(const std::string& name, const std::string& varName) const
{
    // Both the name and the variable name compare without regard to case, and the first match
    // wins.
    const std::string n = UpperCase(name), v = UpperCase(varName);
    for (const auto& r : m_items)
        if (UpperCase(r->Name) == n && UpperCase(r->VarName) == v)
            return r.get();
    return nullptr;
}

// ----------------------------------------------------------- TClassContainer

TClassContainer::TClassContainer()
{
    // Each new container gives a chance to drop expired entries; the container itself is not
    // registered here.
    PruneContainers();
}

TClassContainer::~TClassContainer()
{
    FreeDesigner();
}

void TClassContainer::SetDesigner(IKestrinClassInterface* designer)
{
    if (designer == m_designer)
        return;
    FreeDesigner();
    m_designer = designer;
    // The designer is told its container, so designers such as TComponentDesigner can reach its
    // name, parent and modified flag.
    if (designer)
        designer->SetOwnerObject(this);
}

void TClassContainer::FreeDesigner()
{
    // The pointer is cleared before Free, so anything reached while the designer is destroyed
    // finds no designer and cannot free it again.
    if (IKestrinClassInterface* d = m_designer) {
        m_designer = nullptr;
        d->Free();
    }
}

void TClassContainer::SetModified(bool value)
{
    Modified = value;
    // Changed runs even when the value did not change.
    Changed();
}

void TClassContainer::LoadDesign(TComponent* root)
{
    // The parent's design loads first, so inherited components exist in root before this class's
    // stream is applied to them.
    if (Parent && Parent->Designer())
        Parent->LoadDesign(root);
    // An empty stream, or no designer, leaves root as the parent left it.
    if (!DesignStream.empty() && m_designer)
        m_designer->LoadFromStream(DesignStream, root);
}

std::string TClassContainer::SaveDesign()
{
    if (!m_designer)
        return {};
    const TComponent* ancestor = nullptr;
    // The parent's root is passed to the writer as the ancestor; with no parent, the design is
    // written with no ancestor.
    if (Parent && Parent->Designer())
        ancestor = Parent->Designer()->GetRoot();
    return m_designer->SaveToStream(ancestor);
}

std::vector<std::shared_ptr<TClassContainer>> ClassContainerList()
{
    std::vector<std::shared_ptr<TClassContainer>> out;
    // Only containers still owned elsewhere are returned; expired ones are skipped here, not
    // pruned.
    for (const auto& w : Containers())
        if (auto c = w.lock())
            out.push_back(std::move(c));
    return out;
}

std::shared_ptr<TClassContainer> FindClassContainer(const std::string& name)
{
    for (const auto& w : Containers())
        if (auto c = w.lock(); c && c->Name == name)
            return c;
    return nullptr;
}

// Containers are registered by whoever makes them shared (see
// RegisterClassContainer): a weak list needs the shared owner first.
void RegisterClassContainer(const std::shared_ptr<TClassContainer>& container)
{
    // Dead entries are pruned before adding; registering the same container twice adds it twice.
    PruneContainers();
    Containers().push_back(container);
}

// ------------------------------------------------------------------ selection

void TKestrinSelectionList::Assign(const TKestrinSelectionList* source)
{
    m_items.clear();
    // A null source leaves the list empty.
    if (source)
        m_items = source->m_items;
}

TTableFieldsDragReader& TableFieldsDragReader()
{
    static TTableFieldsDragReader reader;
    return reader;
}

} // namespace orv::repository::designer
