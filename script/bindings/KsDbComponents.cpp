/*
 * Wraps the session database's transactions and SQL statements as components for scripts and
 * streams. TKsTransaction either owns a new transaction on ScriptDatabase or points at one it does
 * not own. TKsSQL owns its statement and links to a TKsTransaction through free notifications, so
 * freeing the transaction closes and detaches the statement. Params prepares the statement lazily,
 * and SQLVarToVariant turns column and parameter values into variants.
 */
#include "script/bindings/KsDbComponents.h"

#include "core/Tdm.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

namespace orv::script {

using platform::base::TBcd;
using platform::base::TVariant;
using namespace platform::db;

ORV_IMPLEMENT_CLASS_NO_PROPS(TKsTransaction, platform::component::TComponent)
ORV_IMPLEMENT_CLASS_NO_PROPS(TKsSQLParams, platform::component::TObject)
ORV_IMPLEMENT_CLASS_NO_PROPS(TKsDataSet, platform::data::TIBDataSet)
ORV_IMPLEMENT_CLASS(TKsSQL, platform::component::TComponent)

void TKsSQL::DeclareProperties(platform::component::TPropertyTable<TKsSQL>& p)
{
    // Publishing Transaction routes stream and script assignments through SetTransaction, with its
    // notification bookkeeping.
    p.Object("Transaction", [](const TKsSQL& q) { return q.Transaction(); },
             [](TKsSQL& q, TKsTransaction* t) { q.SetTransaction(t); });
}

TIBDatabase* ScriptDatabase()
{
    // Null when there is no data module.
    return core::dm ? core::dm->DB.get() : nullptr;
}

// m_own is declared before m_transaction, so m_own.get() is already set when m_transaction is
// initialised from it.
TKsTransaction::TKsTransaction(platform::component::TComponent* owner)
    : TComponent(owner), m_own(std::make_unique<TIBTransaction>(ScriptDatabase())), m_transaction(m_own.get())
{
}

// The held transaction is not owned; Transaction() dereferences it, so it has to outlive this
// component.
TKsTransaction::TKsTransaction(platform::component::TComponent* owner, TIBTransaction* held)
    : TComponent(owner), m_transaction(held)
{
}

TKsTransaction::~TKsTransaction() = default;

TKsSQL::TKsSQL(platform::component::TComponent* owner)
    : TComponent(owner), m_sql(std::make_unique<TIBSQL>(ScriptDatabase()))
{
}

TKsSQL::~TKsSQL()
{
    // Marks the component as destroying, so SetTransaction(nullptr) below only drops the free
    // notification and leaves m_sql alone.
    Destroying();
    SetTransaction(nullptr);
}

void TKsSQL::SetTransaction(TKsTransaction* transaction)
{
    // Reassigning the same transaction is a no-op, so a free notification is never registered
    // twice.
    if (transaction == m_transaction)
        return;
    if (m_transaction)
        m_transaction->RemoveFreeNotification(this);
    m_transaction = transaction;
    if (transaction)
        transaction->FreeNotification(this);
    if (!HasState(platform::component::csDestroying))
        m_sql->SetTransaction(transaction ? &transaction->Transaction() : nullptr);
}

void TKsSQL::Notification(platform::component::TComponent* component, platform::component::TOperation operation)
{
    TComponent::Notification(component, operation);
    // When the linked transaction is freed, the statement is closed first and then detached, so
    // m_transaction never points at a freed component.
    if (operation == platform::component::opRemove && component == m_transaction) {
        m_sql->Close();
        m_transaction = nullptr;
        m_sql->SetTransaction(nullptr);
    }
}

TKsSQLParams* TKsSQL::Params()
{
    if (!m_sql->Prepared()) {
        TIBTransaction* tr = m_sql->Transaction();
        // Only an idle transaction is started here: an idle one is started, used to prepare and
        // committed; an active one is used as is; with none, Prepare runs without one.
        bool started = tr && !tr->InTransaction();
        if (started)
            tr->StartTransaction();
        try {
            m_sql->Prepare();
        } catch (...) {
            // A failed Prepare rolls back only a transaction started here, then rethrows.
            if (started)
                tr->Rollback();
            throw;
        }
        if (started)
            tr->Commit();
    }
    // The parameter object is made once and points back to this statement.
    if (!m_params)
        m_params = std::make_unique<TKsSQLParams>(this);
    return m_params.get();
}

TVariant SQLVarToVariant(const TIBXSQLVAR& var)
{
    if (var.IsNull())
        return TVariant::Null();
    switch (var.SQLType()) {
    case SQLShort:
    case SQLLong:
    case SQLInt64:
        // A negative scale means a fixed-point NUMERIC, returned as an exact decimal with -Scale()
        // digits after the point; scale -2 gives two decimals.
        if (var.Scale() < 0)
            return TVariant(TBcd{var.AsScaled(var.Scale()), -var.Scale()});
        if (var.SQLType() == SQLShort)
            return TVariant::Smallint(var.AsInteger());
        if (var.SQLType() == SQLLong)
            return TVariant(var.AsInteger());
        return TVariant(var.AsInt64());
    case SQLDouble:
    case SQLFloat:
    case SQLDFloat: return TVariant(var.AsDouble());
    case SQLTimestamp:
    case SQLDate:
    case SQLTime: return TVariant::Date(var.AsDateTime());
    case SQLBoolean: return TVariant(var.AsBoolean());
    default: return TVariant(var.AsString());
    }
}

} // namespace orv::script
