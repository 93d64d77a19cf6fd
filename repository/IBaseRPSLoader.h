#pragma once

#include "repository/DesignClassLoader.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::platform::db {
class TIBDatabase;
class TIBSQL;
class TIBTransaction;
}
namespace orv::platform::os {
class TTimer;
}

namespace orv::repository {

// The class store on the session's database: lists, opens and creates
// repositories. All its work runs in its own transaction, which the idle
// timer commits a second after the last operation.
class TIBaseRPSLoader
{
public:
    explicit TIBaseRPSLoader(platform::db::TIBDatabase* database);
    ~TIBaseRPSLoader();
    TIBaseRPSLoader(const TIBaseRPSLoader&) = delete;
    TIBaseRPSLoader& operator=(const TIBaseRPSLoader&) = delete;

    const std::string& CurUser() const { return m_curUser; }

    std::unique_ptr<script::TDataLoader> ListRepositories();
    // A new repository object per call; nullptr for an unknown name.
    std::shared_ptr<IDesignClassLoader> OpenRepository(const std::string& name, int id = 0);
    int CreateRepository(const std::string& name);

    // Re-arms the idle timer and starts the transaction when it is not active.
    void StartWork();
    void Commit();
    void Rollback();
    // What the idle timer does when it fires.
    void IdleCommit();
    bool IdleTimerEnabled() const;
    platform::os::TTimer& IdleTimer() { return *m_idleTimer; }

    platform::db::TIBTransaction& Transaction() { return *m_transaction; }
    // A statement on the store's transaction.
    std::unique_ptr<platform::db::TIBSQL> NewQuery(const std::string& sql);
    // Runs a select and hands its open result out as a cursor.
    std::unique_ptr<script::TDataLoader> Open(std::unique_ptr<platform::db::TIBSQL> query);
    // Runs work as one writing operation: the transaction is started when it
    // is not active and then committed only here; an error rolls back the
    // operation's own work and leaves a caller's earlier work to the caller.
    void Write(const std::function<void()>& work);
    // A write changed the code stored for a class of repository rpsID: when
    // the writing operation ends, the script engine reloads the class if it
    // reads its classes from that repository of this store, and again when
    // the store's transaction is rolled back.
    void CodeChanged(int rpsID, const std::string& name);

private:
    void Reload(const std::vector<std::pair<int, std::string>>& classes);
    void ReloadChangedClasses();
    void ReloadRolledBackClasses();

    platform::db::TIBDatabase* m_database;
    std::unique_ptr<platform::db::TIBTransaction> m_transaction;
    std::unique_ptr<platform::os::TTimer> m_idleTimer;
    std::string m_curUser;
    // Changed by the running operation; reloaded from the open transaction.
    std::vector<std::pair<int, std::string>> m_changedCode;
    std::vector<std::pair<int, std::string>> m_loadedCode;
};

// The program's one store, set by the shell.
TIBaseRPSLoader*& RPSLoader();

} // namespace orv::repository
