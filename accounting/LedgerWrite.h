#pragma once

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <memory>
#include <string>

namespace orv::accounting {

// How the ledger's readers see it: the newest committed rows, never waiting
// for a writer.
inline void SetLedgerReadParams(platform::db::TIBTransaction& tr)
{
    tr.Params().Add("read_committed");
    tr.Params().Add("rec_version");
    tr.Params().Add("nowait");
}

// One write transaction of the ledger services, rolled back unless
// committed; nowait, so a conflicting writer is refused at once. With
// reserve set it holds TRN for protected writing from its start, so no
// posting of another connection interleaves.
class TLedgerWrite
{
public:
    explicit TLedgerWrite(platform::db::TIBDatabase& database, bool reserve = false)
        : m_db(database), m_tr(&database)
    {
        m_tr.Params().Add("write");
        m_tr.Params().Add("concurrency");
        m_tr.Params().Add("nowait");
        if (reserve) {
            m_tr.Params().Add("lock_write=TRN");
            m_tr.Params().Add("protected");
        }
        m_tr.StartTransaction();
    }
    ~TLedgerWrite()
    {
        if (m_tr.InTransaction()) {
            try {
                m_tr.Rollback();
            } catch (...) {
                // The error that ended the work is the one the caller sees.
            }
        }
    }
    TLedgerWrite(const TLedgerWrite&) = delete;
    TLedgerWrite& operator=(const TLedgerWrite&) = delete;

    std::unique_ptr<platform::db::TIBSQL> Statement(const std::string& sql)
    {
        auto q = std::make_unique<platform::db::TIBSQL>(&m_db, &m_tr);
        q->SetSQL(sql);
        return q;
    }
    void Commit() { m_tr.Commit(); }

private:
    platform::db::TIBDatabase& m_db;
    platform::db::TIBTransaction m_tr;
};

} // namespace orv::accounting
