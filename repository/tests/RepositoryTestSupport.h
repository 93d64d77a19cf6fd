#pragma once

#include "repository/IBaseRPSLoader.h"
#include "schema/testing/SchemaFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace orv::repository::test {

// A copy of the full database with the store on the owner's connection and
// the repository "MAIN" opened; more users attach with Attach().
class RepositoryTestBase : public schema::test::SchemaTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A store on a connection of its own under user's name.
    struct TUser
    {
        std::unique_ptr<platform::db::TIBDatabase> Db;
        std::unique_ptr<TIBaseRPSLoader> Store;
        std::shared_ptr<IDesignClassLoader> Rps;
    };
    TUser Attach(const std::string& user);

    std::unique_ptr<TIBaseRPSLoader> store;
    std::shared_ptr<IDesignClassLoader> rps;
};

// Reads a cursor to its end: per row the named columns joined with '|'.
std::vector<std::string> ReadRows(std::unique_ptr<script::TDataLoader> cursor, const std::vector<std::string>& columns);

} // namespace orv::repository::test
