/*
 * Holds the connection-wide state of the repository store: one transaction shared by every
 * statement, cursor and opened repository; a 1000 ms idle timer that commits it when it fires; and
 * lists of classes the script engine must reload. Reads call StartWork and leave the transaction
 * open for the timer to commit. Writes go through Write, which runs the work under a WriteGuard
 * and then reloads the classes it changed. Classes loaded from a still-open transaction are
 * remembered so a rollback can reload them.
 */
#include "repository/IBaseRPSLoader.h"

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"
#include "platform/os/Timer.h"
#include "repository/IBXDataLoader.h"
#include "repository/IBaseClassLoader.h"

namespace orv::repository {

using namespace orv::platform;

// A process-wide slot, returned by reference so every caller sets and reads the same pointer; it
// starts null.
TIBaseRPSLoader*& RPSLoader()
{
    static TIBaseRPSLoader* loader = nullptr;
    return loader;
}

TIBaseRPSLoader::TIBaseRPSLoader(db::TIBDatabase* database) : m_database(database)
{
    m_idleTimer = std::make_unique<os::TTimer>(nullptr);
    m_idleTimer->SetInterval(1000);
    m_idleTimer->OnTimer.Set([this](component::TObject*) { IdleCommit(); });
    m_transaction = std::make_unique<db::TIBTransaction>(database);
    // Another user's lock is a clear error at once, never an endless wait.
    m_transaction->Params().Add("write");
    m_transaction->Params().Add("concurrency");
    m_transaction->Params().Add("nowait");
    // The transaction opened to read the user name is left for the idle timer to commit.
    StartWork();
    auto query = NewQuery("select USER as CURUSER from RDB$DATABASE");
    query->ExecQuery();
    m_curUser = query->FieldByName("CURUSER").AsString();
    query->Close();
}

TIBaseRPSLoader::~TIBaseRPSLoader()
{
    // The timer is stopped first so IdleCommit cannot fire mid-destruction. Pending work is
    // committed, not rolled back.
    m_idleTimer->SetEnabled(false);
    if (m_transaction->InTransaction())
        m_transaction->Commit();
}

void TIBaseRPSLoader::StartWork()
{
    // Disabling, then enabling, restarts the countdown, so the commit comes one interval after the
    // last use.
    m_idleTimer->SetEnabled(false);
    m_idleTimer->SetEnabled(true);
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
}

void TIBaseRPSLoader::Commit()
{
    m_idleTimer->SetEnabled(false);
    if (m_transaction->InTransaction())
        m_transaction->Commit();
    // Committed code can no longer be rolled back, so nothing remains to reload. Pending names in
    // m_changedCode are kept.
    m_loadedCode.clear();
}

void TIBaseRPSLoader::Rollback()
{
    m_idleTimer->SetEnabled(false);
    if (m_transaction->InTransaction())
        m_transaction->Rollback();
    m_changedCode.clear();
    // The engine may still hold classes loaded from the undone transaction; reloading them reads
    // the state that survived.
    ReloadRolledBackClasses();
}

void TIBaseRPSLoader::CodeChanged(int rpsID, const std::string& name)
{
    m_changedCode.emplace_back(rpsID, name);
}

void TIBaseRPSLoader::Reload(const std::vector<std::pair<int, std::string>>& classes)
{
    auto* engine = dynamic_cast<TIBaseClassLoader*>(script::EvalClassLoader().get());
    // Reloads happen only when the engine's loader is a class loader on this store, and only for
    // its own repository id.
    if (!engine || &engine->Store() != this)
        return;
    for (const auto& [rpsID, name] : classes)
        if (rpsID == engine->GetRpsID())
            script::ReloadEvalClass(name);
}

void TIBaseRPSLoader::ReloadChangedClasses()
{
    // Taken first: the reload reads through this store again.
    std::vector<std::pair<int, std::string>> changed;
    changed.swap(m_changedCode);
    // Loaded from a transaction still open: a rollback takes them back.
    if (m_transaction->InTransaction())
        m_loadedCode.insert(m_loadedCode.end(), changed.begin(), changed.end());
    Reload(changed);
}

void TIBaseRPSLoader::ReloadRolledBackClasses()
{
    std::vector<std::pair<int, std::string>> loaded;
    loaded.swap(m_loadedCode);
    Reload(loaded);
}

void TIBaseRPSLoader::IdleCommit()
{
    Commit();
}

bool TIBaseRPSLoader::IdleTimerEnabled() const
{
    return m_idleTimer->Enabled();
}

std::unique_ptr<db::TIBSQL> TIBaseRPSLoader::NewQuery(const std::string& sql)
{
    auto query = std::make_unique<db::TIBSQL>(m_database, m_transaction.get());
    query->SetSQL(sql);
    return query;
}

std::unique_ptr<script::TDataLoader> TIBaseRPSLoader::Open(std::unique_ptr<db::TIBSQL> query)
{
    query->ExecQuery();
    return std::make_unique<TIBXDataLoader>(std::move(query));
}

void TIBaseRPSLoader::Write(const std::function<void()>& work)
{
    // Marks the list length so a failure drops only the names this work added, leaving earlier
    // pending ones.
    const size_t ownChanges = m_changedCode.size();
    bool started = false;
    try {
        db::WriteGuard guard(*m_transaction);
        // Started is true only when the guard began the transaction itself. StartWork then also
        // arms the idle timer.
        started = guard.Started();
        if (started)
            StartWork();
        work();
        guard.Commit();
    } catch (...) {
        // The guard has undone this operation's changes, and with a
        // transaction it started, the classes loaded from that transaction.
        m_changedCode.resize(ownChanges);
        if (started) {
            try {
                ReloadRolledBackClasses();
            } catch (...) {
                // The first error is the one the caller sees.
            }
        }
        throw;
    }
    if (started)
        m_idleTimer->SetEnabled(false);
    // The engine runs what this connection now reads, committed or not.
    ReloadChangedClasses();
}

std::unique_ptr<script::TDataLoader> TIBaseRPSLoader::ListRepositories()
{
    StartWork();
    return Open(NewQuery("select ID, NAME from KSN$RPS order by NAME"));
}

std::shared_ptr<IDesignClassLoader> TIBaseRPSLoader::OpenRepository(const std::string& name, int id)
{
    // An id of 0 means look the repository up by name. An unknown name returns nullptr.
    if (id == 0) {
        StartWork();
        auto query = NewQuery("select ID from KSN$RPS where NAME=:NAME");
        query->ParamByName("NAME").SetAsString(name);
        query->ExecQuery();
        id = query->Eof() ? 0 : query->FieldByName("ID").AsInteger();
        query->Close();
    }
    if (id == 0)
        return nullptr;
    // Each call returns a new class loader, all sharing this store and its transaction.
    return std::make_shared<TIBaseClassLoader>(*this, id);
}

int TIBaseRPSLoader::CreateRepository(const std::string& name)
{
    // Started directly: a store transaction still open is an error here.
    m_transaction->StartTransaction();
    int id = 0;
    try {
        auto insert = NewQuery("insert into KSN$RPS (NAME) values (:NAME)");
        insert->ParamByName("NAME").SetAsString(name);
        insert->ExecQuery();
        // UPNAME is compared with UPPER(:NAME), so the lookup ignores the case the name was given
        // in.
        auto select = NewQuery("select ID from KSN$RPS where UPNAME = UPPER(:NAME)");
        select->ParamByName("NAME").SetAsString(name);
        select->ExecQuery();
        id = select->FieldByName("ID").AsInteger();
        select->Close();
        Commit();
    } catch (...) {
        // Rollback also stops the timer and clears the pending and loaded class lists.
        Rollback();
        throw;
    }
    return id;
}

} // namespace orv::repository
