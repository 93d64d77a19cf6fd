/*
 * Tests a registry kept in database tables: keys in KSN$REGTREE, linked by parent GID and stored
 * by upper-case name, and values in KSN$VAR, split into 40-character pieces ordered by Number. The
 * fixture connects the session and makes a registry from NewUserRegistry. Tests then check results
 * through raw queries and the write transaction. A registry built straight from the session writes
 * common values that the user's registry falls back to.
 */
#include "core/tests/SessionFixture.h"

#include "core/TKsRegistry.h"

#include "platform/base/Exception.h"
#include "platform/db/IBTransaction.h"

#include <algorithm>

using namespace orv::core;
using namespace orv::core::test;
using namespace orv::platform::base;

class KsRegistryTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        session->Connect();
        reg = NewUserRegistry();
    }
    void TearDown() override
    {
        // The registry uses the session, so it is released before the base teardown.
        reg.reset();
        SessionTest::TearDown();
    }
    int KeyId(int gid, const std::string& upName)
    {
        // Root keys have GID 0, and names are matched against the upper-case UPNAME column.
        return ScalarInt("select ID from KSN$REGTREE where GID = " + std::to_string(gid) + " and UPNAME = '" + upName +
                         "'");
    }
    std::unique_ptr<TKsRegistry> reg;
};

TEST_F(KsRegistryTest, OpenKeyWalksAndCreatesThePath)
{
    // Returns false when the path had to be created and true when it already existed
    // (case-insensitively, as the next call shows).
    EXPECT_FALSE(reg->OpenKey("\\A\\B", true));
    const int a = KeyId(0, "A");
    const int b = KeyId(a, "B");
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_EQ(reg->CurrentKey(), b);
    EXPECT_TRUE(reg->OpenKey("\\a\\b", true));
    EXPECT_EQ(reg->CurrentKey(), b);
    EXPECT_EQ(ScalarInt("select count(*) from KSN$REGTREE"), 2);
    // Creating keys leaves no write transaction open.
    EXPECT_FALSE(session->trWrite->InTransaction());

    EXPECT_TRUE(reg->OpenKey("..", false));
    EXPECT_EQ(reg->CurrentKey(), a);
    EXPECT_TRUE(reg->OpenKey("..", false));
    EXPECT_EQ(reg->CurrentKey(), 0);
    // Going up from the root fails and leaves the current key at 0.
    EXPECT_FALSE(reg->OpenKey("..", false));
    EXPECT_EQ(reg->CurrentKey(), 0);

    // Without creation a missing component leaves the key where it was.
    EXPECT_FALSE(reg->OpenKey("\\A\\Missing", false));
    // The current key ends on A, the deepest component that was found.
    EXPECT_EQ(reg->CurrentKey(), a);
    EXPECT_FALSE(reg->OpenKey("", false));
    EXPECT_FALSE(reg->OpenKey("\\", true));
    EXPECT_EQ(reg->CurrentKey(), 0);
}

TEST_F(KsRegistryTest, KeyNamesAreEnumerated)
{
    reg->OpenKey("\\P\\X", true);
    reg->OpenKey("\\P\\Y", true);
    bool first = true;
    std::string name;
    // With no sub-keys the first call returns false, clears first and empties name.
    EXPECT_FALSE(reg->NextKeyName(first, name)); // Y has no sub-keys
    EXPECT_FALSE(first);
    EXPECT_EQ(name, "");
    reg->OpenKey("..", false);
    first = true;
    std::vector<std::string> names;
    while (reg->NextKeyName(first, name))
        names.push_back(name);
    // Enumeration order is not fixed, so names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"X", "Y"}));
}

TEST_F(KsRegistryTest, ValuesOfEveryLengthAreSplitIntoPiecesAndJoined)
{
    reg->OpenKey("\\Values", true);
    const int key = reg->CurrentKey();
    // The lengths sit around the 40-character piece size.
    for (size_t length : {0u, 1u, 39u, 40u, 41u, 80u, 100u, 1000u}) {
        SCOPED_TRACE(length);
        std::string value;
        for (size_t i = 0; i < length; ++i)
            value += static_cast<char>('a' + i % 26);
        if (length > 5)
            value[3] = ' ', value[length - 1] = ' '; // blanks survive, at the end too
        const std::string name = "V" + std::to_string(length);
        reg->WriteString(name, value);
        const int pieces = ScalarInt("select count(*) from KSN$VAR where OwnerID = " + std::to_string(key) +
                                     " and UpVarName = '" + name + "'");
        // For example, 100 gives 100/40+1 = 3 pieces (40, 40, 20), 80 gives 3 with an empty last
        // piece, and 0 gives one empty piece.
        EXPECT_EQ(pieces, static_cast<int>(length / 40 + 1)); // a multiple of 40 ends with an empty piece
        EXPECT_EQ(reg->ReadString(name), value);
    }
    EXPECT_EQ(Scalar("select list(char_length(xData) || ':' || Number, ',') from (select xData, Number from KSN$VAR "
                     "where OwnerID = " +
                     std::to_string(key) + " and UpVarName = 'V100' order by Number)"),
              "40:0,40:1,20:2");
    EXPECT_EQ(Scalar("select list(char_length(xData) || ':' || Number, ',') from (select xData, Number from KSN$VAR "
                     "where OwnerID = " +
                     std::to_string(key) + " and UpVarName = 'V80' order by Number)"),
              "40:0,40:1,0:2");

    // A shorter value drops the surplus pieces of the longer one.
    reg->WriteString("V1000", "short");
    EXPECT_EQ(reg->ReadString("V1000"), "short");
    // Rewriting with a shorter value deletes the surplus pieces.
    EXPECT_EQ(ScalarInt("select count(*) from KSN$VAR where UpVarName = 'V1000'"), 1);
}

TEST_F(KsRegistryTest, EmptyTextRemovesTheUsersValueAndRevealsTheCommonOne)
{
    reg->OpenKey("\\Shared", true);
    EXPECT_EQ(reg->ReadString("Never"), "");

    TKsRegistry common(*session);
    common.OpenKey("\\Shared", false);
    common.WriteString("Colour", "blue"); // user 0: for all users
    EXPECT_EQ(reg->ReadString("Colour"), "blue");
    reg->WriteString("Colour", "red");
    EXPECT_EQ(reg->ReadString("Colour"), "red");
    // The name check ignores case, and ValueExists sees only the user's own value.
    EXPECT_TRUE(reg->ValueExists("colour"));
    reg->WriteString("Colour", "");
    // Writing empty text deletes the user's value, so reading falls back to the common "blue".
    EXPECT_EQ(reg->ReadString("Colour"), "blue");
    EXPECT_FALSE(reg->ValueExists("Colour"));
}

TEST_F(KsRegistryTest, WritingAtTheRootOrAsAnotherTypeFails)
{
    try {
        reg->WriteString("X", "1");
        FAIL();
    } catch (const Exception& e) {
        // No key is open yet, so writing has nowhere to go.
        EXPECT_EQ(e.Message(), "Key not open");
    }
    reg->OpenKey("\\Typed", true);
    reg->WriteValue("Obj", 'O', "");
    std::string data;
    try {
        // The stored type is 'O', so asking for 'C' throws.
        reg->ReadValue("Obj", 'C', data);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Data in registry not supported for request.");
    }
    // The failed read leaves the read query closed. A type of ' ' then reads any type.
    EXPECT_FALSE(session->qeRead->Open());
    EXPECT_NO_THROW(reg->ReadValue("Obj", ' ', data));
}

TEST_F(KsRegistryTest, CallersTransactionIsLeftOpenAndAFailureRollsBackOwnWork)
{
    reg->OpenKey("\\Tx", true);
    session->trWrite->StartTransaction();
    // The caller started the transaction, so the write stays in it and the rollback below discards
    // it.
    reg->WriteString("InCallers", "1");
    EXPECT_TRUE(session->trWrite->InTransaction());
    session->trWrite->Rollback();
    EXPECT_EQ(reg->ReadString("InCallers"), "");

    // A value name longer than the column holds fails on the server; no
    // piece of it stays.
    const std::string longName(40, 'N');
    // The 40-character name fails on the server, and the registry rolls back its own transaction,
    // so no pieces remain.
    EXPECT_THROW(reg->WriteString(longName, std::string(100, 'x')), Exception);
    EXPECT_FALSE(session->trWrite->InTransaction());
    EXPECT_EQ(ScalarInt("select count(*) from KSN$VAR where OwnerID = " + std::to_string(reg->CurrentKey())), 0);
}

TEST_F(KsRegistryTest, ValueListAndDelete)
{
    reg->OpenKey("\\List", true);
    reg->WriteString("Alpha", std::string(45, 'a'));
    reg->WriteString("Beta", "b");
    reg->OpenValues(false, false, nullptr);
    std::vector<std::string> rows;
    TIterateValueRec rec;
    while (reg->NextValue(rec))
        rows.push_back(rec.Name + "=" + rec.Type + rec.Data);
    // Each piece is its own row, so the 45-character Alpha appears as 40 then 5 characters, with
    // type C.
    EXPECT_EQ(rows, (std::vector<std::string>{"Alpha=C" + std::string(40, 'a'), "Alpha=Caaaaa", "Beta=Cb"}));

    const std::string beta = "Beta";
    // Lists only the value named Beta; its Obj field reads 0.
    reg->OpenValues(true, true, &beta);
    ASSERT_TRUE(reg->NextValue(rec));
    EXPECT_EQ(rec.Name, "Beta");
    EXPECT_EQ(rec.Obj, 0);
    EXPECT_FALSE(reg->NextValue(rec));

    // The name matches without regard to case, and only Alpha is removed.
    reg->DeleteValue("alpha");
    EXPECT_FALSE(reg->ValueExists("Alpha"));
    EXPECT_EQ(reg->ReadString("Alpha"), "");
    EXPECT_TRUE(reg->ValueExists("Beta"));
}
