#pragma once

#include "core/tests/SessionFixture.h"

#include <string>
#include <vector>

namespace orv::config::tables::test {

// A connected session on a fresh database with a small configuration:
// base tables DOCS (documents), DOCLINE and DOCSERV (lines), a database
// view VDOCS over DOCS and an unregistered table LOOSE; DOCS, DOCLINE,
// DOCSERV and VDOCS are registered.
class TablesTest : public core::test::SessionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Master DOC on DOCS with its root view "Documents", DOCLINE under
    // DOCS, VDOCS a view table of DOCS; returns the root view's id.
    int BuildMaster();
    // A view row (not through the services) with its title.
    int AddView(const std::string& master, int parent, int pos, const std::string& title, int linkTo = 0);
    int AddFilter(const std::string& table, const std::string& title);
    int Count(const std::string& sql) { return ScalarInt(sql); }
};

} // namespace orv::config::tables::test
