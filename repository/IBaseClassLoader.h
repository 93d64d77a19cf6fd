#pragma once

#include "repository/DesignClassLoader.h"

namespace orv::platform::db {
class TIBSQL;
}

namespace orv::repository {

class TIBaseRPSLoader;

// One opened repository of the store; the holder frees it by dropping it.
class TIBaseClassLoader : public IDesignClassLoader
{
public:
    TIBaseClassLoader(TIBaseRPSLoader& store, int rpsID);

    std::unique_ptr<script::TDataLoader> ReadClass(const std::string& name, int pub, int fields) override;
    std::unique_ptr<script::TDataLoader> ReadMembers(const std::string& name, int pub, int kinds) override;
    int GetRpsID() override { return m_rpsID; }
    TIBaseRPSLoader& Store() { return m_store; }
    std::unique_ptr<script::TDataLoader> GetChildClasses(const std::string& parentName) override;
    std::unique_ptr<script::TDataLoader> GetLockList(const std::string& userName) override;
    void AddProjectItem(const std::string& objName, int projID, char objStyle, int objID) override;
    int NewProject(const std::string& name, int gid) override;
    void RenameProject(int id, const std::string& name) override;
    void DeleteProjectItem(int projID, const std::string& objName, char style, int objID) override;
    std::unique_ptr<script::TDataLoader> GetProjectContents(int projID) override;
    void SaveFormData(const std::string& name, platform::base::TStream* formData, const std::string& notes) override;
    void SaveFunctions(const std::string& name, const TClassItems& items) override;
    void SaveProperties(const std::string& name, const std::vector<TPropertyValue>& items) override;
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    void CreateClass(const std::string& name, const std::string& parentName) override;
    void CheckIn(const std::string& name, const std::string& comment, platform::base::TDateTime date) override;
    void CheckOut(const std::string& name, const std::string& userName, platform::base::TDateTime date) override;
    void UndoCheckOut(const std::string& name) override;
    void RenameClass(const std::string& oldName, const std::string& newName, bool applyToReferences) override;
    void DeleteClass(const std::string& name) override;
    std::unique_ptr<script::TDataLoader> GetHistory(int classID) override;

private:
    // A statement with RPSID bound when the text names it.
    std::unique_ptr<platform::db::TIBSQL> Query(const std::string& sql);
    // The connected user's working copy of the class: its id, or an error.
    int OwnWorkingCopy(const std::string& name);
    // Members of the working copy objID: kinds is a list of IsProp values.
    void ClearMembers(int objID, const std::string& kinds);
    void AddValueMember(int objID, int isProp, const std::string& varName, const std::string& name, int objValue);

    TIBaseRPSLoader& m_store;
    int m_rpsID;
};

} // namespace orv::repository
