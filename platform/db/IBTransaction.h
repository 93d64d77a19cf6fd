#pragma once

#include "platform/base/StringList.h"

#include <memory>
#include <string>

namespace orv::platform::db {

class TIBDatabase;
class TIBSQL;

// One transaction on one connection; several may be active at once.
// Params() lists its kind, one word a line: "read" or "write",
// "read_committed" with "rec_version" or "no_rec_version", "concurrency"
// (snapshot) or "consistency", "wait" or "nowait" (an "isc_tpb_" prefix is
// accepted). No lines give the server's default: concurrency, write, wait.
class TIBTransaction
{
public:
    explicit TIBTransaction(TIBDatabase* database = nullptr);
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction&) = delete;
    TIBTransaction& operator=(const TIBTransaction&) = delete;

    const std::string& Name() const;
    void SetName(std::string name);

    TIBDatabase* DefaultDatabase() const;
    void SetDefaultDatabase(TIBDatabase* database);

    base::TStringList& Params();
    const base::TStringList& Params() const;

    bool InTransaction() const;
    bool Active() const { return InTransaction(); }
    void SetActive(bool active);

    void StartTransaction();
    // Commit and Rollback close the results of the statements on this transaction.
    void Commit();
    void Rollback();
    // Keep the transaction and its open results; only the work is committed or undone.
    void CommitRetaining();
    void RollbackRetaining();

    void CheckInTransaction() const;

    struct Impl;

private:
    friend class TIBDatabase;
    friend class TIBSQL;
    std::unique_ptr<Impl> m_impl;
};

} // namespace orv::platform::db
