#pragma once

// A fresh database with a small sales configuration and a session on it:
// a master SALES with a document table DOC and a line table DOCLINE, a
// folder F shown by the master's view, a ledger with the accounts CASH and
// REV, and no posting rules yet.

#include "core/tests/SessionFixture.h"

#include <map>
#include <string>

namespace orv::config::rules::test {

class RulesTest : public core::test::SessionTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    int NewObject(int gid, bool folder, const std::string& title = "");
    int Id(const std::string& name) const { return m_ids.at(name); }
    std::string N(const std::string& name) const { return std::to_string(Id(name)); }

    std::map<std::string, int> m_ids;
    int m_ledger = 0;
};

} // namespace orv::config::rules::test
