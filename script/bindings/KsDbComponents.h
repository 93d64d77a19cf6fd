#pragma once

#include "platform/base/Variant.h"
#include "platform/component/Component.h"
#include "platform/data/IBDataSet.h"

#include <memory>

namespace orv::platform::db {
class TIBDatabase;
class TIBSQL;
class TIBTransaction;
class TIBXSQLVAR;
} // namespace orv::platform::db

namespace orv::script {

class TKsSQLParams;

// The database scripts work on: the session's connection.
platform::db::TIBDatabase* ScriptDatabase();

// A transaction as a component, so scripts and streams reach it: either
// one of its own on the session's database, or one that the session holds.
class TKsTransaction : public platform::component::TComponent
{
    ORV_CLASS(TKsTransaction, platform::component::TComponent)

public:
    explicit TKsTransaction(platform::component::TComponent* owner);
    TKsTransaction(platform::component::TComponent* owner, platform::db::TIBTransaction* held);
    ~TKsTransaction() override;

    platform::db::TIBTransaction& Transaction() const { return *m_transaction; }

private:
    std::unique_ptr<platform::db::TIBTransaction> m_own;
    platform::db::TIBTransaction* m_transaction = nullptr;
};

// An SQL statement as a component, on the session's database.
class TKsSQL : public platform::component::TComponent
{
    ORV_CLASS(TKsSQL, platform::component::TComponent)

public:
    explicit TKsSQL(platform::component::TComponent* owner);
    ~TKsSQL() override;

    platform::db::TIBSQL& SQL() const { return *m_sql; }
    TKsTransaction* Transaction() const { return m_transaction; }
    void SetTransaction(TKsTransaction* transaction);
    // The parameters; prepares the statement first when it is not, in its
    // transaction, which is committed again when it was not active before.
    TKsSQLParams* Params();

    void Notification(platform::component::TComponent* component, platform::component::TOperation operation) override;

private:
    std::unique_ptr<platform::db::TIBSQL> m_sql;
    std::unique_ptr<TKsSQLParams> m_params;
    TKsTransaction* m_transaction = nullptr;
};

// The parameter collection of a statement.
class TKsSQLParams : public platform::component::TObject
{
    ORV_CLASS(TKsSQLParams, platform::component::TObject)

public:
    explicit TKsSQLParams(TKsSQL* sql = nullptr) : m_sql(sql) {}
    TKsSQL* Statement() const { return m_sql; }

private:
    TKsSQL* m_sql;
};

// The data set of the system's grid frames and screens.
class TKsDataSet : public platform::data::TIBDataSet
{
    ORV_CLASS(TKsDataSet, platform::data::TIBDataSet)

public:
    explicit TKsDataSet(platform::component::TComponent* owner) : TIBDataSet(owner) {}
};

// A column's or a parameter's value as a variant: integers as integers,
// NUMERIC as an exact scaled number, text and blobs as strings.
platform::base::TVariant SQLVarToVariant(const platform::db::TIBXSQLVAR& var);

} // namespace orv::script
