#pragma once

#include "platform/base/DateTime.h"
#include "script/EvalClassLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::repository {

// A procedure of a class as the designers hand it to the store.
struct TClassFunction
{
    std::string VarName;  // the component whose event it handles; empty for a method
    std::string Name;
    std::string Text;
    std::string Args;
};

// An object variable of a class with the object id attached to it.
struct TClassVariable
{
    std::string Name;
    int ObjID = 0;
};

// What SaveFunctions stores: the class container's procedures and variables.
struct TClassItems
{
    std::vector<TClassFunction> Functions;
    std::vector<TClassVariable> Variables;
};

// An object-id property value: "Component:Property" with its object id.
struct TPropertyValue
{
    std::string Entry;
    int ObjID = 0;
};

// One repository of the class store. Reading operations hand out a cursor
// that is read to its end (or closed); writing operations run in the store's
// transaction and commit only when they started it.
class IDesignClassLoader : public script::IEvalClassLoader
{
public:
    virtual int GetRpsID() = 0;
    virtual std::unique_ptr<script::TDataLoader> GetChildClasses(const std::string& parentName) = 0;
    virtual std::unique_ptr<script::TDataLoader> GetLockList(const std::string& userName) = 0;
    virtual void AddProjectItem(const std::string& objName, int projID, char objStyle, int objID) = 0;
    virtual int NewProject(const std::string& name, int gid) = 0;
    virtual void RenameProject(int id, const std::string& name) = 0;
    virtual void DeleteProjectItem(int projID, const std::string& objName, char style, int objID) = 0;
    virtual std::unique_ptr<script::TDataLoader> GetProjectContents(int projID) = 0;
    // formData nullptr stores no design.
    virtual void SaveFormData(const std::string& name, platform::base::TStream* formData, const std::string& notes) = 0;
    virtual void SaveFunctions(const std::string& name, const TClassItems& items) = 0;
    virtual void SaveProperties(const std::string& name, const std::vector<TPropertyValue>& items) = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual void CreateClass(const std::string& name, const std::string& parentName) = 0;
    // date 0 means now.
    virtual void CheckIn(const std::string& name, const std::string& comment, platform::base::TDateTime date) = 0;
    // userName empty means the connected user; date 0 means now.
    virtual void CheckOut(const std::string& name, const std::string& userName, platform::base::TDateTime date) = 0;
    virtual void UndoCheckOut(const std::string& name) = 0;
    virtual void RenameClass(const std::string& oldName, const std::string& newName, bool applyToReferences) = 0;
    virtual void DeleteClass(const std::string& name) = 0;
    virtual std::unique_ptr<script::TDataLoader> GetHistory(int classID) = 0;
};

} // namespace orv::repository
