#pragma once
// The designer hub: how the rest of the program asks the class editor about
// the classes it holds open, and the operations that work on any designer.

#include "repository/designer/DesignerGate.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::repository {
class IDesignClassLoader;
}

namespace orv::repository::designer {

// An object-id property value of a design: "Component:Property" (with
// ".n" for the n-th item of a collection on the way) and its object id.
struct TObjectIDProp
{
    std::string Key;
    int ObjID = 0;
};

class TCustomSysDesigner
{
public:
    virtual ~TCustomSysDesigner() = default;

    // Brings the open class's procedure records in line with the designer's
    // component names.
    virtual void ComponentsRenamed(IKestrinClassInterface* designer) = 0;
    // Before a check-in: a modified open class is offered for saving (Cancel
    // raises the silent abort).
    virtual void PrepareCommit(IDesignClassLoader* repository, const std::string& className, bool keepEdit) = 0;
    // Before a check-out: the open class is closed.
    virtual void CloseClass(IDesignClassLoader* repository, const std::string& className) = 0;
    // Before an undo check-out.
    virtual void UndoClass(IDesignClassLoader* repository, const std::string& className) = 0;
    virtual void CloseObjText(TClassContainer* objText) = 0;
    virtual void SaveDesigner(IKestrinClassInterface* designer) = 0;
    virtual void RefreshDesigner(IKestrinClassInterface* designer) = 0;
    virtual IKestrinClassInterface* GetCurrentDesigner() = 0;

    // The designer's component whose designer name equals name (ignoring
    // case); nullptr when none or without a designer.
    static platform::component::TPersistent* FindComponent(IKestrinClassInterface* designer, const std::string& name);
    // base followed by the smallest number from 1 that no component uses.
    static std::string UniqueName(IKestrinClassInterface* designer, const std::string& base);
    // UniqueName on the component's script class name, or "Obj".
    static std::string UniqueComponentName(IKestrinClassInterface* designer,
                                           platform::component::TPersistent* component);
    // The design's object-id properties that are not 0, keyed by component,
    // collection items and property name.
    static std::vector<TObjectIDProp> GetObjectIDProps(IKestrinClassInterface* designer);
    // Sets every object-id property whose key is listed (the last matching
    // entry wins); others keep their values.
    static void SetObjectIDProps(IKestrinClassInterface* designer, const std::vector<TObjectIDProp>& list);
};

// The stored form of an object-id key: the component name and the property
// path each fit the member columns, or the key is refused (cut short it
// would never match again).
void CheckObjectIDKey(const std::string& key);

// The program's one hub; set by whoever creates the class editor.
TCustomSysDesigner* SysDesigner();
void SetSysDesigner(std::unique_ptr<TCustomSysDesigner> hub);

} // namespace orv::repository::designer
