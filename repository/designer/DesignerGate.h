#pragma once
// The contract between the class repository and the visual designers: the
// designer interface, designer factories by script class name, the class
// container in which one class is edited, and the selection list.

#include "platform/component/Component.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv::script {
class IEvalClassLoader;
class TEvalObjVMT;
}

namespace orv::platform::ui {
class TControl;
}

namespace orv::repository::designer {

class TClassContainer;

// What every class designer offers. The designer's lifetime is its owner's
// or Free's, never a reference count.
class IKestrinClassInterface
{
public:
    virtual int GetComponentCount() = 0;
    virtual platform::component::TPersistent* GetComponent(int index) = 0;
    virtual void SelectComponent(platform::component::TPersistent* component) = 0;
    virtual void ComponentChanged(platform::component::TPersistent* component) = 0;
    // The name scripts and saved keys know the component by.
    virtual void GetComponentName(platform::component::TPersistent* component, std::string& name) = 0;
    // Reads a design stream (a component resource) into root.
    virtual void LoadFromStream(std::string_view stream, platform::component::TComponent* root) = 0;
    // The root as a component resource; only its differences from ancestor
    // when ancestor is given.
    virtual std::string SaveToStream(const platform::component::TComponent* ancestor) = 0;
    virtual void Show() = 0;
    virtual void PrepareEditor() = 0;
    virtual void Free() = 0;
    virtual platform::component::TComponent* GetRoot() = 0;
    virtual TClassContainer* GetOwnerObject() = 0;
    virtual void SetOwnerObject(TClassContainer* container) = 0;

protected:
    ~IKestrinClassInterface() = default;
};

// Where the designers note what a design stream held that could not be
// read (properties the classes lost, missing components, bad values).
using TDesignLogHandler = std::function<void(const std::string& line)>;
void SetDesignLog(TDesignLogHandler handler);
void DesignLog(const std::string& line);

// The base designer: a component that designs its root component. The
// root is owned by the designer.
class TComponentDesigner : public platform::component::TComponent, public IKestrinClassInterface
{
    ORV_CLASS(TComponentDesigner, platform::component::TComponent)

public:
    explicit TComponentDesigner(platform::component::TComponent* owner = nullptr,
                                platform::component::TComponent* root = nullptr);
    ~TComponentDesigner() override;

    // Takes root over (it becomes owned by the designer).
    void SetRoot(platform::component::TComponent* root);

    int GetComponentCount() override;
    platform::component::TPersistent* GetComponent(int index) override;
    void SelectComponent(platform::component::TPersistent* component) override {}
    void ComponentChanged(platform::component::TPersistent* component) override {}
    void GetComponentName(platform::component::TPersistent* component, std::string& name) override;
    void LoadFromStream(std::string_view stream, platform::component::TComponent* root) override;
    std::string SaveToStream(const platform::component::TComponent* ancestor) override;
    void Show() override {}
    void PrepareEditor() override {}
    void Free() override;
    platform::component::TComponent* GetRoot() override { return m_root; }
    TClassContainer* GetOwnerObject() override { return m_ownerObject; }
    void SetOwnerObject(TClassContainer* container) override { m_ownerObject = container; }

    // What a designer window calls after any edit on its canvas or through
    // the inspector: the class is then saved or asked about on closing.
    void DesignChanged();

    // A root whose class keeps its design in a format of its own (the
    // report) reads and writes it through these instead.
    std::function<void(platform::component::TComponent* root, std::string_view stream)> LoadHook;
    std::function<std::string(platform::component::TComponent* root, const platform::component::TComponent* ancestor)>
        SaveHook;

    // Refuses (with the system's message) deleting or renaming a component
    // that the ancestor design brings: a difference stream cannot say so.
    void CheckOwnComponent(platform::component::TComponent* component) const;

protected:
    platform::component::TComponent* m_root = nullptr;
    TClassContainer* m_ownerObject = nullptr;
};

// Run by every TComponentDesigner as it is destroyed, so that windows that
// show its objects (the property inspector) let go of them first.
using TDesignerDestroyedHandler = std::function<void(IKestrinClassInterface* designer)>;
TDesignerDestroyedHandler& DesignerDestroyed();

// Run before a designed class is saved or asked about: a value typed for
// its objects and not confirmed yet (in the property inspector) goes in
// first. False: the user keeps a refused value to mend it, and nothing is
// saved or closed.
using TPendingDesignEditsHandler = std::function<bool()>;
TPendingDesignEditsHandler& PendingDesignEdits();
// Runs the handler; true when there is none.
bool CommitPendingDesignEdits();

// A registered factory: the script class name it designs, upper-cased, and
// the kind byte the System Designer tells designed classes apart by.
using TDesignerCreator = std::function<IKestrinClassInterface*(platform::component::TComponent* owner)>;

class TDesignerFactory
{
public:
    TDesignerFactory(std::string className, int kind, TDesignerCreator creator);

    const std::string& Name() const { return m_name; }
    int Kind() const { return m_kind; }
    bool CanCreate() const { return static_cast<bool>(m_creator); }
    void SetCreator(TDesignerCreator creator) { m_creator = std::move(creator); }
    // nullptr while no designer has been supplied for this name.
    IKestrinClassInterface* CreateDesigner(platform::component::TComponent* owner) const;

private:
    std::string m_name;
    int m_kind;
    TDesignerCreator m_creator;
};

// A factory's creator over a maker of root components: the root is
// designed by a TComponentDesigner, or is a designer itself.
TDesignerCreator AdaptComponentCreator(std::function<platform::component::TComponent*(platform::component::TComponent*)> make);

// The newest registration first. Registering a name again keeps its place
// and takes the new kind, and the new creator when one is given.
TDesignerFactory* RegisterDesignerFactory(const std::string& className, int kind, TDesignerCreator creator = {});
const std::vector<std::unique_ptr<TDesignerFactory>>& DesignerFactoryList();
TDesignerFactory* FindRegisteredFactory(const std::string& className);
void ClearDesignerFactories();

// The script class one step up: a repository class's parent, or for a
// program class the program class of its native class's nearest ancestor.
script::TEvalObjVMT* ParentClassDescriptor(const script::TEvalObjVMT* d);
// A program class (not one made for a repository class).
bool IsProgramClass(const script::TEvalObjVMT* d);

// The factory that designs a class: its own name, then its ancestors through
// the engine's class descriptors and the repository, up to "OBJECT".
TDesignerFactory* FindDesignerFactory(script::IEvalClassLoader* loader, const std::string& className);

// One procedure of a class.
struct TFunctionRec
{
    platform::component::TComponent* Component = nullptr;
    std::string VarName;  // '' for a method, "~" for an event of the root
    std::string Name;
    std::string Text;
    std::string Args;
};

class TFunctionList
{
public:
    int Add(const std::string& name, const std::string& varName, const std::string& args, const std::string& text,
            platform::component::TComponent* component = nullptr);
    void Remove(TFunctionRec* rec);
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    TFunctionRec* Items(int index) const { return m_items.at(static_cast<size_t>(index)).get(); }
    // By name and component name, both ignoring case; nullptr when none.
    TFunctionRec* Find(const std::string& name, const std::string& varName) const;

private:
    std::vector<std::unique_ptr<TFunctionRec>> m_items;
};

struct TContainerVariable
{
    std::string Name;
    int ObjID = 0;
};

// One class being edited. Parents are shared: a container lives while it is
// open or while any open class derives from it.
class TClassContainer : public std::enable_shared_from_this<TClassContainer>
{
public:
    TClassContainer();
    virtual ~TClassContainer();
    TClassContainer(const TClassContainer&) = delete;
    TClassContainer& operator=(const TClassContainer&) = delete;

    bool Modified = false;
    // Editing and saving are refused (opened read-only, or committed): the
    // designers only show the class.
    bool ReadOnly = false;
    TFunctionList Functions;
    std::vector<TContainerVariable> Variables;
    std::shared_ptr<TClassContainer> Parent;
    // The class's own design as read from the repository (a component
    // resource); empty when it has none.
    std::string DesignStream;
    std::string Name;  // upper-cased
    // The name as the user wrote it, for captions; empty until the class
    // is opened by that name.
    std::string ShownName;
    // ShownName where there is one, else Name.
    const std::string& Caption() const { return ShownName.empty() ? Name : ShownName; }

    IKestrinClassInterface* Designer() const { return m_designer; }
    // Takes the designer over: the container frees it.
    void SetDesigner(IKestrinClassInterface* designer);
    void FreeDesigner();

    void SetModified(bool value);
    virtual void Changed() {}
    void SetDesignStream(std::string_view source) { DesignStream.assign(source); }

    // The ancestors' designs first, then this class's own differences.
    void LoadDesign(platform::component::TComponent* root);
    // Only the differences from the parent's designed form, or the whole
    // form when the parent has no designer.
    std::string SaveDesign();

private:
    IKestrinClassInterface* m_designer = nullptr;
};

// The designer's class refuses edits (opened read-only, or committed);
// false for no designer or no class.
bool IsReadOnlyDesign(IKestrinClassInterface* designer);

// Lists a container (made shared by its creator) among the live ones.
void RegisterClassContainer(const std::shared_ptr<TClassContainer>& container);
template <class T, class... A>
std::shared_ptr<T> NewClassContainer(A&&... args)
{
    auto c = std::make_shared<T>(std::forward<A>(args)...);
    RegisterClassContainer(c);
    return c;
}

// The live containers, oldest first.
std::vector<std::shared_ptr<TClassContainer>> ClassContainerList();
// The live container of exactly that (upper-cased) name.
std::shared_ptr<TClassContainer> FindClassContainer(const std::string& name);

// The selected design objects handed to the property inspector.
class TKestrinSelectionList
{
public:
    void Assign(const TKestrinSelectionList* source);
    void Add(platform::component::TPersistent* item) { m_items.push_back(item); }
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    platform::component::TPersistent* Items(int index) const { return m_items.at(static_cast<size_t>(index)); }

private:
    std::vector<platform::component::TPersistent*> m_items;
};

// A table name with field names, dragged from the table assistant onto the
// designers' drop targets.
struct TKsTableFieldsDragObject
{
    std::string TableName;
    std::vector<std::string> FieldNames;
};

// The fields a drag from another window carries (the table assistant's,
// set at start-up, since that window sits above the designers); false when
// source is not such a window's.
using TTableFieldsDragReader =
    std::function<bool(platform::ui::TControl* source, TKsTableFieldsDragObject& fields)>;
TTableFieldsDragReader& TableFieldsDragReader();

// An object of the explorer's tree being dragged.
struct TKsObjDragObject
{
    int ObjectID = 0;
    std::string NodeText;
    bool HasChildren = false;
};

} // namespace orv::repository::designer
