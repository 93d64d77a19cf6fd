#pragma once

#include "core/TKsRegistry.h"
#include "core/Tdm.h"

#include "schema/testing/SchemaFixture.h"

#include <memory>
#include <string>

namespace orv::core::test {

// A fresh copy of a database built by the schema scripts for each test, and
// a session on it as the installing user (not yet connected).
class SessionTest : public schema::test::SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        session = NewSession();
    }
    void TearDown() override
    {
        session.reset();
        SchemaTest::TearDown();
    }

    std::unique_ptr<Tdm> NewSession(const std::string& user = "SYSDBA")
    {
        session.reset(); // one session at a time owns the global instance
        auto s = std::make_unique<Tdm>();
        s->DB->SetDatabaseName(DatabasePath());
        s->DB->SetUserName(user);
        return s;
    }
    // A registry of the connected session's user, at the root.
    std::unique_ptr<TKsRegistry> NewUserRegistry()
    {
        auto r = std::make_unique<TKsRegistry>(*session);
        r->SetUser(session->UserName(), session->UserID());
        return r;
    }
    void Exec(const std::string& sql) { ExecSQL(sql); }
    std::string Scalar(const std::string& sql) { return Value(sql); }
    int ScalarInt(const std::string& sql) { return IntValue(sql); }

    std::unique_ptr<Tdm> session;
};

} // namespace orv::core::test
