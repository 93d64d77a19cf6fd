#pragma once

#include <string>

namespace orv::platform::db {

class TIBTransaction;

// One writing operation on a transaction: starts it unless the caller already
// runs one, commits only when told to, and on the way out without a commit
// (an error) rolls back only what it did. A transaction it started is rolled
// back whole; inside the caller's transaction it rolls back to a savepoint
// set at its start, so the caller's earlier work stays the caller's to end
// and the failed operation's half is not committed with it later.
class WriteGuard
{
public:
    explicit WriteGuard(TIBTransaction& transaction);
    ~WriteGuard();
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

    // True when this guard started the transaction.
    bool Started() const { return m_started; }
    // Commits what this guard started; inside the caller's transaction it
    // keeps the work for the caller's commit.
    void Commit();

private:
    void Exec(const std::string& sql);

    TIBTransaction& m_transaction;
    bool m_started = false;
    bool m_done = false;
    std::string m_savepoint;
};

// Runs work under a WriteGuard and commits when it returns.
template <class Work>
void InWriteTransaction(TIBTransaction& transaction, Work&& work)
{
    WriteGuard guard(transaction);
    work();
    guard.Commit();
}

} // namespace orv::platform::db
