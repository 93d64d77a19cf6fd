#pragma once

#include "objects/GroupCache.h"

#include "core/tests/SessionFixture.h"

#include <string>

namespace orv::objects::test {

// A connected session on a fresh database, with an empty group cache.
class ObjectsTest : public core::test::SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        ClearGroupCache();
    }
    void TearDown() override
    {
        ClearGroupCache();
        SessionTest::TearDown();
    }
    void Start() { session->Connect(); }

    // An object (or folder) with its title, optionally a shortcut to linkTo.
    int NewObject(int parent, bool isFolder, const std::string& title, int linkTo = 0)
    {
        const int id = ScalarInt("select gen_id(gen_obj, 1) from rdb$database");
        Exec("insert into obj (ID, FG, LINKTO, GID, TITLE) values (" + std::to_string(id) + ", " +
             (isFolder ? "1" : "0") + ", " + std::to_string(linkTo) + ", " + std::to_string(parent) + ", '" + title +
             "')");
        return id;
    }
};

} // namespace orv::objects::test
