/*
 * Manages one server transaction on one database: the lines of Params() are turned into a
 * transaction parameter block, the attachment starts the transaction, and Commit or Rollback ends
 * it. The database keeps a list of its transactions and may name one as its default;
 * SetDefaultDatabase updates both sides. The transaction keeps two lists: statements with open
 * results (cursors), and all its statements. Ending the transaction closes the open results, and
 * destroying it unhooks every statement. Each successful step is traced under
 * TTraceFlag::Transaction.
 */
#include "platform/db/IBImpl.h"

#include "platform/base/Text.h"

#include <ibase.h>

namespace orv::platform::db {

TIBTransaction::TIBTransaction(TIBDatabase* database) : m_impl(std::make_unique<Impl>())
{
    SetDefaultDatabase(database);
}

TIBTransaction::~TIBTransaction()
{
    // Exceptions must not leave a destructor, so a failing rollback is ignored here.
    try {
        if (InTransaction())
            Rollback();
    } catch (...) {
        // The handle rolls back quietly below.
    }
    // A copy of the list is walked, so the loop stays valid even if Close edits cursors.
    for (TIBSQL* s : std::vector<TIBSQL*>(m_impl->cursors))
        s->Close();
    m_impl->transaction.Reset();
    // Statements can outlive the transaction; clearing their back pointer keeps them from reaching
    // a destroyed object.
    for (TIBSQL* s : m_impl->statements)
        s->m_impl->transaction = nullptr;
    // The handle was reset above, so InTransaction is false and this call cannot throw. It unlinks
    // this transaction from the database's list and from the database's default slot.
    SetDefaultDatabase(nullptr);
}

const std::string& TIBTransaction::Name() const { return m_impl->name; }
void TIBTransaction::SetName(std::string name) { m_impl->name = std::move(name); }

TIBDatabase* TIBTransaction::DefaultDatabase() const { return m_impl->database; }

void TIBTransaction::SetDefaultDatabase(TIBDatabase* database)
{
    if (database == m_impl->database)
        return;
    // A running transaction cannot be moved to another connection; the link can only change while
    // it is inactive.
    if (InTransaction())
        IBClientError("Cannot change the database of an active transaction");
    if (m_impl->database) {
        RemoveItem(m_impl->database->m_impl->transactions, this);
        // A database whose default transaction was this one is left with no default.
        if (m_impl->database->m_impl->defaultTransaction == this)
            m_impl->database->m_impl->defaultTransaction = nullptr;
    }
    m_impl->database = database;
    // AddOnce keeps the database's list free of duplicates.
    if (database)
        AddOnce(database->m_impl->transactions, this);
}

base::TStringList& TIBTransaction::Params() { return m_impl->params; }
const base::TStringList& TIBTransaction::Params() const { return m_impl->params; }

bool TIBTransaction::InTransaction() const { return static_cast<bool>(m_impl->transaction); }

void TIBTransaction::SetActive(bool active)
{
    // Deactivating ends the transaction by Commit, not by Rollback.
    if (active && !InTransaction())
        StartTransaction();
    else if (!active && InTransaction())
        Commit();
}

void TIBTransaction::CheckInTransaction() const
{
    if (!InTransaction())
        IBClientError("Transaction is not active");
}

namespace {

// Matches each trimmed, non-blank line without regard to case. For example, " ISC_TPB_NoWait "
// lowercases to "isc_tpb_nowait", loses its prefix and matches "nowait". Any line that is not
// recognised raises an error, so a misspelt line never starts a transaction of some other kind.
void FillTpb(fb::XpbBuilder& tpb, const base::TStringList& params)
{
    static const struct
    {
        const char* name;
        unsigned char tag;
    } words[] = {
        {"read", isc_tpb_read},
        {"write", isc_tpb_write},
        {"read_committed", isc_tpb_read_committed},
        {"rec_version", isc_tpb_rec_version},
        {"no_rec_version", isc_tpb_no_rec_version},
        {"concurrency", isc_tpb_concurrency},
        {"consistency", isc_tpb_consistency},
        {"wait", isc_tpb_wait},
        {"nowait", isc_tpb_nowait},
        {"no_auto_undo", isc_tpb_no_auto_undo},
        {"shared", isc_tpb_shared},
        {"protected", isc_tpb_protected},
        {"exclusive", isc_tpb_exclusive},
    };
    // Table reservations: "lock_write=TABLE" or "lock_read=TABLE", followed
    // by "shared", "protected" or "exclusive".
    static const struct
    {
        const char* name;
        unsigned char tag;
    } tables[] = {{"lock_write", isc_tpb_lock_write}, {"lock_read", isc_tpb_lock_read}};
    for (int i = 0; i < params.Count(); ++i) {
        std::string given = base::Trim(params[i]);
        std::string word = base::LowerCase(given);
        if (word.empty())
            continue;
        // given is cut by the same eight characters, so positions in word and given stay aligned
        // and eq can index given below.
        if (word.starts_with("isc_tpb_")) {
            word = word.substr(8);
            given = given.substr(8);
        }
        bool known = false;
        // A line with '=' can only be a table reservation. For example, "lock_write=Orders" adds
        // lock_write with the name "Orders".
        if (auto eq = word.find('='); eq != std::string::npos) {
            for (const auto& t : tables) {
                if (base::Trim(word.substr(0, eq)) == t.name) {
                    // Table names keep the case they were given in.
                    std::string table = base::Trim(given.substr(eq + 1));
                    // An empty table name leaves known false, so the line is reported as unknown.
                    if (table.empty())
                        break;
                    tpb.String(t.tag, table);
                    known = true;
                }
            }
            if (!known)
                IBClientError("Unknown transaction parameter \"" + base::Trim(params[i]) + "\"");
            continue;
        }
        for (const auto& w : words) {
            if (word == w.name) {
                tpb.Tag(w.tag);
                known = true;
                break;
            }
        }
        if (!known)
            IBClientError("Unknown transaction parameter \"" + base::Trim(params[i]) + "\"");
    }
}

} // namespace

void TIBTransaction::StartTransaction()
{
    if (InTransaction())
        IBClientError("Transaction is already active");
    if (!m_impl->database)
        IBClientError("Transaction has no database");
    m_impl->database->CheckActive();
    fb::XpbBuilder tpb(Firebird::IXpbBuilder::TPB);
    FillTpb(tpb, m_impl->params);
    fb::Status st;
    // The block built from Params() goes to the database's attachment; with no lines the server
    // uses its own defaults.
    Firebird::ITransaction* tra = m_impl->database->m_impl->attachment->startTransaction(st.W(), tpb.Length(), tpb.Buffer());
    m_impl->Check(st, "Start transaction");
    m_impl->transaction.Reset(tra);
    m_impl->Trace(TTraceFlag::Transaction, "Start transaction");
}

void TIBTransaction::Commit()
{
    CheckInTransaction();
    // Open results are closed before the commit, walking a copy of the list as the destructor
    // does.
    for (TIBSQL* s : std::vector<TIBSQL*>(m_impl->cursors))
        s->Close();
    fb::Status st;
    m_impl->transaction->commit(st.W());
    m_impl->Check(st, "Commit");
    // Emptying the handle after a successful commit is what makes InTransaction report false.
    m_impl->transaction.Forget();
    m_impl->Trace(TTraceFlag::Transaction, "Commit");
}

void TIBTransaction::Rollback()
{
    CheckInTransaction();
    for (TIBSQL* s : std::vector<TIBSQL*>(m_impl->cursors))
        s->Close();
    fb::Status st;
    m_impl->transaction->rollback(st.W());
    // On failure the handle is reset before Check, so the transaction already counts as ended when
    // the error is reported.
    if (st.Failed()) {
        // A rollback that fails leaves nothing usable: drop the handle.
        m_impl->transaction.Reset();
        m_impl->Check(st, "Rollback");
    }
    m_impl->transaction.Forget();
    m_impl->Trace(TTraceFlag::Transaction, "Rollback");
}

void TIBTransaction::CommitRetaining()
{
    CheckInTransaction();
    fb::Status st;
    // Unlike Commit, the retaining forms leave the cursors and the handle in place.
    m_impl->transaction->commitRetaining(st.W());
    m_impl->Check(st, "Commit retaining");
    m_impl->Trace(TTraceFlag::Transaction, "Commit retaining");
}

void TIBTransaction::RollbackRetaining()
{
    CheckInTransaction();
    fb::Status st;
    m_impl->transaction->rollbackRetaining(st.W());
    m_impl->Check(st, "Rollback retaining");
    m_impl->Trace(TTraceFlag::Transaction, "Rollback retaining");
}

} // namespace orv::platform::db
