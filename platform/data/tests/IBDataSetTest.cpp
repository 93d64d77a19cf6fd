/*
 * Tests the InterBase-style dataset against a real table built by the fixture. Each test opens a
 * dataset whose five statements (select, refresh, insert, modify, delete) are set in SetUp. Tests
 * then drive editing, cached updates, parameters, transactions, bookmarks and field types, and
 * check the table through separate queries. Committed() reads in a fresh transaction and so sees
 * only committed rows. Contents(Tr()) shares the dataset's transaction and so also sees posted but
 * uncommitted work.
 */
#include "platform/base/DateTime.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBError.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "testsupport/DisplaySeparator.h"

#include <functional>

using namespace orv::platform;
using namespace orv::platform::data;
using db::TIBSQL;
using db::TIBTransaction;

namespace {

class IBDataSetTest : public db::test::DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        ExecSQL("create table GOODS (ID integer not null primary key, NAME varchar(40), "
                "AMOUNT numeric(18,2), GID integer)");
        // The trigger upper-cases NAME on every insert or update, so tests expect values such as
        // "TEN" read back after posting "ten".
        ExecSQL("create trigger GOODS_BIU for GOODS before insert or update as "
                "begin new.NAME = upper(new.NAME); end");
        ExecSQL("insert into GOODS values (1, 'ONE', 1.50, 1)");
        ExecSQL("insert into GOODS values (2, 'TWO', 2.50, 1)");
        ExecSQL("insert into GOODS values (3, 'THREE', 3.50, 2)");
        ds = std::make_unique<TIBDataSet>();
        ds->SetDatabase(&Db());
        ds->SetTransaction(&Tr());
        // With GID bound to 1 below, the dataset holds rows 1 and 2; row 3 belongs to group 2.
        ds->SelectSQL().SetText("select ID, NAME, AMOUNT, GID from GOODS where GID = :GID order by ID");
        ds->RefreshSQL().SetText("select ID, NAME, AMOUNT, GID from GOODS where ID = :ID");
        ds->InsertSQL().SetText("insert into GOODS (ID, NAME, AMOUNT, GID) values (:ID, :NAME, :AMOUNT, :GID)");
        // OLD_ID binds the key as fetched, so a row whose ID was edited is still found; NEW_NAME
        // binds the posted name, as the later "UNO" and "SECOND" results show.
        ds->ModifySQL().SetText("update GOODS set ID = :ID, NAME = :NEW_NAME, AMOUNT = :AMOUNT where ID = :OLD_ID");
        ds->DeleteSQL().SetText("delete from GOODS where ID = :OLD_ID");
        ds->ParamByName("GID").SetAsInteger(1);
    }
    void TearDown() override
    {
        // ds was handed &Db() and &Tr(), so it is released before the fixture's own teardown runs.
        ds.reset();
        DatabaseTest::TearDown();
    }

    // The table as committed, read in a transaction of its own: "ID:NAME:AMOUNT" rows.
    std::string Committed()
    {
        // A separate transaction cannot see uncommitted work in Tr(), which is what makes this the
        // committed state.
        TIBTransaction tr(&Db());
        tr.StartTransaction();
        return Contents(tr);
    }
    std::string Contents(TIBTransaction& tr)
    {
        TIBSQL q(&Db(), &tr);
        q.SetSQL("select ID, NAME, AMOUNT from GOODS order by ID");
        std::string text;
        // Each row ends with a space, so expected strings carry a trailing space; NULL columns
        // print empty, as in "20:: ".
        for (q.ExecQuery(); !q.Eof(); q.Next())
            text += q.Fields(0).AsString() + ":" + q.Fields(1).AsString() + ":" + q.Fields(2).AsString() + " ";
        return text;
    }
    TField& F(const char* name) { return ds->FieldByName(name); }

    std::unique_ptr<TIBDataSet> ds;
};

} // namespace

TEST_F(IBDataSetTest, FiveStatementsWriteExactlyWhatWasPosted)
{
    const std::string before = Committed();
    ds->Open();
    EXPECT_EQ(ds->FieldCount(), 4);
    EXPECT_EQ(F("AMOUNT").DataType(), TFieldType::ftBCD);
    EXPECT_TRUE(F("ID").Required());
    EXPECT_EQ(F("NAME").Size(), 40);

    ds->Edit();
    F("NAME").SetAsString("first");
    // Cancel after Edit and after Insert must leave the table untouched, which the Contents check
    // below proves.
    ds->Cancel();
    ds->Insert();
    F("ID").SetAsInteger(10);
    F("NAME").SetAsString("ten");
    F("AMOUNT").SetAsString("10.25");
    F("GID").SetAsInteger(1);
    ds->Cancel();
    EXPECT_EQ(Contents(Tr()), before); // cancel writes nothing

    ds->Append();
    F("ID").SetAsInteger(10);
    F("NAME").SetAsString("ten");
    F("AMOUNT").SetAsString("10.25");
    F("GID").SetAsInteger(1);
    ds->Post();
    EXPECT_EQ(F("NAME").AsString(), "TEN"); // read back after the trigger
    ds->First();
    ds->Edit();
    // Edits row 1. The update's OLD_ID still binds 1 while ID becomes 11.
    F("ID").SetAsInteger(11); // a key change finds the row by its old value
    // The double sum is slightly above 0.3; numeric(18,2) stores it as 0.30.
    F("AMOUNT").SetAsFloat(0.1 + 0.2);
    ds->Post();
    ds->Next();
    // Next lands on row 2, which is deleted, leaving the cursor on appended row 10.
    ds->Delete();
    EXPECT_EQ(F("ID").AsInteger(), 10);
    Tr().Commit();
    EXPECT_FALSE(ds->Active() && ds->State() != TDataSetState::dsBrowse);
    ds->Close();

    // Row 2 is gone, row 1 became 11 with 0.30, and row 10 was inserted; reopening orders them 10,
    // 11.
    EXPECT_EQ(Committed(), "3:THREE:3.50 10:TEN:10.25 11:ONE:0.30 ");
    ds->Open();
    EXPECT_EQ(F("ID").AsInteger(), 10);
    ds->Next();
    EXPECT_EQ(F("ID").AsInteger(), 11);
    EXPECT_EQ(F("AMOUNT").AsString(), orv::testing::Shown("0.3", base::DecimalSeparator()));
}

TEST_F(IBDataSetTest, ServerErrorOnPostKeepsTheEditAndTheMessage)
{
    ds->Open();
    ds->Insert();
    // ID 2 already exists, so Post fails on the server's primary key.
    F("ID").SetAsInteger(2);
    F("GID").SetAsInteger(1);
    try {
        ds->Post();
        FAIL() << "duplicate key posted";
    } catch (const db::EIBError& e) {
        EXPECT_NE(std::string(e.what()).find("GOODS"), std::string::npos) << e.what();
    }
    // The failed post leaves the insert open, so correcting ID to 4 and posting again succeeds.
    EXPECT_EQ(ds->State(), TDataSetState::dsInsert);
    F("ID").SetAsInteger(4);
    ds->Post();
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);

    // A statement parameter that is neither a column nor a select parameter.
    ds->Close();
    ds->DeleteSQL().SetText("delete from GOODS where ID = :NO_SUCH_COLUMN");
    ds->Open();
    // NO_SUCH_COLUMN matches no field and no select parameter, so Delete throws and the row is
    // kept; RecordCount is 1 because only the first row has been fetched.
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST_F(IBDataSetTest, CachedUpdatesApplyInOneGo)
{
    ds->SetCachedUpdates(true);
    ds->Open();
    // Cached updates cannot be switched off while the dataset is open.
    EXPECT_THROW(ds->SetCachedUpdates(false), EDatabaseError);
    const std::string before = Contents(Tr());

    ds->Edit();
    F("NAME").SetAsString("uno");
    ds->Post();
    ds->Next();
    ds->Delete();
    ds->Append();
    F("ID").SetAsInteger(20);
    F("GID").SetAsInteger(1);
    ds->Post();
    ds->Append();
    F("ID").SetAsInteger(3); // exists under another group: the server refuses it
    F("GID").SetAsInteger(1);
    ds->Post();
    EXPECT_TRUE(ds->UpdatesPending());
    // Cached changes reach the server only on ApplyUpdates, so the table still matches before.
    EXPECT_EQ(Contents(Tr()), before);

    try {
        ds->ApplyUpdates();
        FAIL() << "apply succeeded";
    } catch (const db::EIBError& e) {
        EXPECT_NE(std::string(e.what()).find("PRIMARY"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(ds->UpdatesPending());
    // One failing statement undoes the whole apply, including the update and delete applied before
    // it, and keeps every change pending.
    EXPECT_EQ(Contents(Tr()), before); // the first changes were undone as well

    ds->Last();
    F("ID").IsNull(); // the failing row is still there to fix
    ds->Edit();
    // Moving the refused row to an unused key lets the next apply succeed.
    F("ID").SetAsInteger(21);
    ds->Post();
    ds->ApplyUpdates();
    EXPECT_FALSE(ds->UpdatesPending());
    Tr().Commit();
    // Row 2 deleted, row 1 renamed, rows 20 and 21 inserted with NULL name and amount.
    EXPECT_EQ(Committed(), "1:UNO:1.50 3:THREE:3.50 20:: 21:: ");

    // Cancelled updates leave the database as it was.
    ds->Close();
    // Commit ended the transaction, so a new one is needed before reopening.
    Tr().StartTransaction();
    ds->Open();
    const std::string now = Contents(Tr());
    ds->Edit();
    F("NAME").SetAsString("changed");
    ds->Post();
    ds->Delete();
    ds->Insert();
    F("ID").SetAsInteger(30);
    ds->Post();
    ds->CancelUpdates();
    EXPECT_FALSE(ds->UpdatesPending());
    // After CancelUpdates nothing is pending, so this apply writes nothing.
    ds->ApplyUpdates();
    EXPECT_EQ(Contents(Tr()), now);
    ds->First();
    EXPECT_EQ(F("NAME").AsString(), "UNO");
}

TEST_F(IBDataSetTest, SelectParametersStayAcrossReopen)
{
    ds->Open();
    // Rows are fetched lazily: one after Open, both after Last.
    EXPECT_EQ(ds->RecordCount(), 1);
    ds->Last();
    EXPECT_EQ(ds->RecordCount(), 2);
    ds->Close();
    ds->Open();
    ds->Last();
    EXPECT_EQ(ds->RecordCount(), 2);
    ds->Close();
    // Parameter names are matched without regard to case.
    ds->ParamByName("gid").SetAsInteger(2);
    ds->Open();
    EXPECT_EQ(F("NAME").AsString(), "THREE");
    ds->Close();

    ds->SelectSQL().SetText("select ID, NAME, AMOUNT, GID from GOODS where GID = :GID and ID > :FROM_ID");
    // Replacing the select text re-parses parameters, keeping GID's value and adding FROM_ID as
    // NULL.
    EXPECT_EQ(ds->ParamNames(), (std::vector<std::string>{"GID", "FROM_ID"}));
    EXPECT_EQ(ds->ParamByName("GID").AsInteger(), 2);
    EXPECT_TRUE(ds->ParamByName("FROM_ID").IsNull());
    ds->ParamByName("FROM_ID").SetAsInteger(0);
    ds->Open();
    // GID 2 and ID above 0 leave only row 3.
    EXPECT_EQ(F("ID").AsInteger(), 3);

    // New text while open counts from the next open; the cursor reads on.
    ds->ParamByName("GID").SetAsInteger(1);
    ds->Close();
    ds->Open();
    // Parameters follow the new text at once, but the open cursor keeps reading the old query, so
    // Next still reaches row 2.
    ds->SelectSQL().SetText("select ID, NAME, AMOUNT, GID from GOODS where ID = :ONLY_ID");
    EXPECT_EQ(ds->ParamNames(), std::vector<std::string>{"ONLY_ID"});
    ds->Next();
    EXPECT_EQ(F("ID").AsInteger(), 2);
    EXPECT_THROW(ds->ParamByName("NOPE"), EDatabaseError);
}

TEST_F(IBDataSetTest, CommitRetainingKeepsThePosition)
{
    // Adds 100 rows to group 1, giving 102 rows ordered 1, 2, 100 to 199.
    for (int i = 100; i < 200; ++i)
        ExecSQL("insert into GOODS values (" + std::to_string(i) + ", 'N', 0, 1)");
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 1); // rows are read as the cursor needs them
    // From index 0, moving 50 lands on index 50: indexes 0 and 1 are IDs 1 and 2, and index 2 is
    // ID 100, so index 50 is ID 148 with 51 rows fetched.
    ds->MoveBy(50);
    EXPECT_EQ(ds->RecordCount(), 51);
    ds->Edit();
    F("NAME").SetAsString("edited");
    ds->Post();
    // CommitRetaining makes the edit visible to other transactions while keeping the cursor open
    // and in place.
    Tr().CommitRetaining();
    EXPECT_EQ(F("ID").AsInteger(), 148);
    ds->Next();
    EXPECT_EQ(F("ID").AsInteger(), 149);
    EXPECT_NE(Committed().find("148:EDITED"), std::string::npos);
    ds->Last();
    EXPECT_EQ(ds->RecordCount(), 102);

    // A plain commit ends the cursor: rows already read stay, reading on fails clearly.
    ds->Close();
    Tr().Commit();
    ds->Open();
    // Index 10 is ID 108.
    ds->MoveBy(10);
    Tr().Commit();
    EXPECT_EQ(F("ID").AsInteger(), 108);
    ds->Prior();
    // After a plain commit, Prior moves within rows already fetched, but Last needs the closed
    // cursor and fails.
    EXPECT_THROW(ds->Last(), EDatabaseError);
}

TEST_F(IBDataSetTest, OwnTransactionCommitsOnClose)
{
    // No transaction is set, so the dataset uses one of its own, committed when it closes.
    TIBDataSet own;
    own.SetDatabase(&Db());
    own.SelectSQL().SetText("select ID, NAME from GOODS where ID = :ID");
    own.ModifySQL().SetText("update GOODS set NAME = :NAME where ID = :OLD_ID");
    own.ParamByName("ID").SetAsInteger(3);
    own.Open();
    own.Edit();
    own.FieldByName("NAME").SetAsString("own");
    own.Post();
    own.Close();
    EXPECT_NE(Committed().find("3:OWN"), std::string::npos);
    own.Open();
    // No insert or delete statement is set, so both operations are refused.
    EXPECT_THROW(own.Insert(), EDatabaseError);
    EXPECT_THROW(own.Delete(), EDatabaseError);
}

TEST_F(IBDataSetTest, LocateAndBookmarksSurviveARefresh)
{
    // Read-committed lets Refresh see changes made and committed by ExecSQL's transaction.
    Tr().Params().SetText("read_committed\nrec_version\nnowait"); // sees the other transaction's work
    ds->Open();
    // Lower-case "two" finds the stored "TWO" only because of the locate options passed.
    ASSERT_TRUE(ds->Locate("NAME", TVariant("two"), TLocateOptions{true, false}));
    TBookmark mark = ds->GetBookmark();
    ExecSQL("update GOODS set NAME = 'deux' where ID = 2");
    ds->Refresh();
    EXPECT_EQ(F("NAME").AsString(), "DEUX");
    ds->First();
    // The bookmark stays valid across the refresh while row 2 still exists.
    EXPECT_TRUE(ds->BookmarkValid(mark));
    ds->GotoBookmark(mark);
    EXPECT_EQ(F("ID").AsInteger(), 2);
    EXPECT_TRUE(ds->Locate("ID;NAME", {TVariant(2), TVariant("DEUX")}));
    ExecSQL("delete from GOODS where ID = 2");
    ds->Refresh();
    // Once row 2 is deleted and refreshed away, its bookmark is invalid and one row remains.
    EXPECT_FALSE(ds->BookmarkValid(mark));
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST_F(IBDataSetTest, EveryColumnTypeRoundTrips)
{
    ExecSQL("create table ALLTYPES (ID integer not null primary key, SM smallint, BI bigint, "
            "AMOUNT numeric(18,2), QTY decimal(9,3), SN numeric(4,1), D double precision, F float, "
            "DT date, TM time, TS timestamp, NAME varchar(20), CODE char(4), MEMO blob sub_type text, "
            "DATA blob sub_type binary, FLAG boolean)");
    TIBDataSet t;
    t.SetDatabase(&Db());
    t.SetTransaction(&Tr());
    t.SelectSQL().SetText("select * from ALLTYPES order by ID");
    t.InsertSQL().SetText("insert into ALLTYPES values (:ID, :SM, :BI, :AMOUNT, :QTY, :SN, :D, :F, :DT, :TM, "
                          ":TS, :NAME, :CODE, :MEMO, :DATA, :FLAG)");
    t.Open();
    // Expected field type for each column; numeric and decimal map to BCD, and double precision
    // and float both map to ftFloat.
    const struct
    {
        const char* field;
        TFieldType type;
    } kinds[] = {{"SM", TFieldType::ftSmallint},   {"BI", TFieldType::ftLargeint}, {"AMOUNT", TFieldType::ftBCD},
                 {"QTY", TFieldType::ftBCD},       {"SN", TFieldType::ftBCD},      {"D", TFieldType::ftFloat},
                 {"F", TFieldType::ftFloat},       {"DT", TFieldType::ftDate},     {"TM", TFieldType::ftTime},
                 {"TS", TFieldType::ftDateTime},   {"NAME", TFieldType::ftString}, {"CODE", TFieldType::ftFixedChar},
                 {"MEMO", TFieldType::ftMemo},     {"DATA", TFieldType::ftBlob},   {"FLAG", TFieldType::ftBoolean}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.field);
        EXPECT_EQ(t.FieldByName(k.field).DataType(), k.type);
    }
    const std::string cyr = "\xCF\xF0\xE8\xE2\xE5\xF2"; // WIN1251 text
    // The explicit length keeps the leading NUL, which a C-string constructor would stop at.
    const std::string bytes("\0\x01\xFF\x80", 4);
    const double when = base::EncodeDate(2024, 2, 29) + base::EncodeTime(23, 59, 58, 500);
    t.Append();
    t.FieldByName("ID").SetAsInteger(1);
    t.FieldByName("SM").SetAsInteger(-32768);
    // This value is 2^53 + 1, which no double holds exactly, so it survives only if the value is
    // never carried as a double.
    t.FieldByName("BI").SetAsLargeInt(9007199254740993LL);
    // At scale 2 this is the unscaled integer -999999999999999999 checked below.
    t.FieldByName("AMOUNT").SetAsString("-9999999999999999.99");
    t.FieldByName("QTY").SetAsString("123456.789");
    // numeric(4,1) keeps one decimal, so -12.34 reads back as -12.3.
    t.FieldByName("SN").SetAsFloat(-12.34); // kept with one decimal
    t.FieldByName("D").SetAsFloat(1e-300);
    t.FieldByName("F").SetAsFloat(0.5);
    t.FieldByName("DT").SetAsDateTime(when);
    t.FieldByName("TM").SetAsDateTime(when);
    t.FieldByName("TS").SetAsDateTime(when);
    t.FieldByName("NAME").SetAsString(cyr);
    t.FieldByName("CODE").SetAsString("AB");
    // The memo is longer than 65535 bytes, more than a 16-bit length can count.
    t.FieldByName("MEMO").SetAsString(std::string(70000, 'm') + cyr);
    t.FieldByName("DATA").SetAsString(bytes);
    t.FieldByName("FLAG").SetAsBoolean(true);
    t.Post();
    t.Append();
    t.FieldByName("ID").SetAsInteger(2); // everything else NULL
    t.Post();
    t.Close();
    t.Open();
    EXPECT_EQ(t.FieldByName("SM").AsInteger(), -32768);
    EXPECT_EQ(t.FieldByName("BI").AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(t.FieldByName("BI").Value().Type(), base::TVarType::Int64);
    EXPECT_EQ(t.FieldByName("AMOUNT").AsBCD().Value, -999999999999999999LL);
    EXPECT_EQ(t.FieldByName("QTY").AsString(), orv::testing::Shown("123456.789", base::DecimalSeparator()));
    EXPECT_EQ(t.FieldByName("SN").AsString(), orv::testing::Shown("-12.3", base::DecimalSeparator()));
    EXPECT_DOUBLE_EQ(t.FieldByName("D").AsFloat(), 1e-300);
    EXPECT_DOUBLE_EQ(t.FieldByName("F").AsFloat(), 0.5);
    // A date column drops the time of day.
    EXPECT_EQ(t.FieldByName("DT").AsDateTime(), base::EncodeDate(2024, 2, 29));
    // A time column's text shows whole seconds only; the timestamp keeps the fraction within 1e-9.
    EXPECT_EQ(t.FieldByName("TM").Text(), "23:59:58");
    EXPECT_NEAR(t.FieldByName("TS").AsDateTime(), when, 1e-9);
    EXPECT_EQ(t.FieldByName("NAME").AsString(), cyr);
    // char(4) pads "AB" with two spaces.
    EXPECT_EQ(t.FieldByName("CODE").AsString(), "AB  ");
    EXPECT_EQ(t.FieldByName("MEMO").AsString(), std::string(70000, 'm') + cyr);
    EXPECT_EQ(t.FieldByName("DATA").AsString(), bytes);
    EXPECT_TRUE(t.FieldByName("FLAG").AsBoolean());
    t.Next();
    // Index 0 is ID, the only column set on the second row; every other column must read NULL.
    for (int i = 1; i < t.FieldCount(); ++i) {
        SCOPED_TRACE(t.Fields(i)->FieldName());
        EXPECT_TRUE(t.Fields(i)->IsNull());
    }
}

TEST_F(IBDataSetTest, FieldsAddedBeforeOpenWithCalculatedOnes)
{
    // Reads the column definitions from the select statement without opening, so an extra
    // definition can be added next to them.
    ds->FieldDefs().Update();
    ds->FieldDefs().Add("PRICE1", TFieldType::ftFloat);
    ds->CreateFields();
    ds->FieldByName("PRICE1").SetCalculated(true);
    // Runs per record: row 1's AMOUNT 1.50 gives 3.0 and row 2's 2.50 gives 5.0.
    ds->OnCalcFields = [](TDataSet* d) {
        d->FieldByName("PRICE1").SetAsFloat(d->FieldByName("AMOUNT").AsFloat() * 2);
    };
    ds->Open();
    EXPECT_DOUBLE_EQ(F("PRICE1").AsFloat(), 3.0);
    TDataSource source;
    int changes = 0;
    // Scrolling the dataset must notify the attached source at least once.
    source.OnDataChange = [&](TDataSource*, TField*) { ++changes; };
    source.SetDataSet(ds.get());
    ds->Next();
    EXPECT_DOUBLE_EQ(F("PRICE1").AsFloat(), 5.0);
    EXPECT_GE(changes, 1);
    ds->Close();
    ds->ClearFields();
    ds->FieldDefs().Clear();
    ds->Open();
    // With fields and definitions cleared, Open builds fields from the server columns only, so the
    // calculated one is gone.
    EXPECT_EQ(ds->FindField("PRICE1"), nullptr);
}

TEST_F(IBDataSetTest, RowChangedTwiceKeepsTheFetchedValuesAsItsOriginal)
{
    // The first change moves the key, so a later change must still find the
    // row by the key the database holds and cancelling must bring it back.
    ds->SetCachedUpdates(true);
    ds->Open();
    auto changeTwice = [&] {
        ds->First();
        ds->Edit();
        F("ID").SetAsInteger(11);
        ds->Post();
        ds->Edit();
        F("NAME").SetAsString("second");
        ds->Post();
    };
    changeTwice();
    // Both edits are undone together, restoring the fetched ID 1 and NAME ONE.
    ds->CancelUpdates();
    ds->First();
    EXPECT_EQ(F("ID").AsInteger(), 1);
    EXPECT_EQ(F("NAME").AsString(), "ONE");

    changeTwice();
    ds->ApplyUpdates();
    ds->Close();
    Tr().Commit();
    // Both edits are applied as one update keyed by the fetched ID 1, giving row 11 with the new
    // name and the old amount.
    EXPECT_EQ(Committed(), "2:TWO:2.50 3:THREE:3.50 11:SECOND:1.50 ");

    // A changed row deleted afterwards is deleted by its fetched key too.
    Tr().StartTransaction();
    // Group 1 now holds rows 2 and 11; the cursor is on row 2.
    ds->Open();
    ds->Edit();
    F("ID").SetAsInteger(12);
    ds->Post();
    ds->Delete();
    // The delete binds the fetched key 2, not the edited 12, so row 2 is removed.
    ds->ApplyUpdates();
    ds->Close();
    Tr().Commit();
    EXPECT_EQ(Committed(), "3:THREE:3.50 11:SECOND:1.50 ");
}

TEST_F(IBDataSetTest, CachedChangesApplyInTheOrderTheyWereMade)
{
    // Applied in row order, each of these would hit the primary key.
    const struct
    {
        const char* name;
        // Makes cached changes on the open dataset and leaves them to be applied by the loop.
        std::function<void()> change;
        std::string committed;
    } cases[] = {
        {"a deleted key inserted again",
         [&] {
             // Deletes row 1 and inserts ID 1 again; the delete must run first.
             ds->Delete();
             ds->Append();
             F("ID").SetAsInteger(1);
             F("NAME").SetAsString("again");
             F("GID").SetAsInteger(1);
             ds->Post();
         },
         "1:AGAIN: 2:TWO:2.50 3:THREE:3.50 "},
        {"a freed key taken by a row inserted above",
         [&] {
             // Moves row 2's key to 5 and then inserts ID 2 above row 1; the update must run
             // before the insert placed earlier in row order.
             ds->Last();
             ds->Edit();
             F("ID").SetAsInteger(5);
             ds->Post();
             ds->First();
             ds->Insert();
             F("ID").SetAsInteger(2);
             F("NAME").SetAsString("new");
             F("GID").SetAsInteger(1);
             ds->Post();
         },
         "1:ONE:1.50 2:NEW: 3:THREE:3.50 5:TWO:2.50 "},
    };
    ds->SetCachedUpdates(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ds->Open();
        c.change();
        ds->ApplyUpdates();
        EXPECT_FALSE(ds->UpdatesPending());
        EXPECT_EQ(Contents(Tr()), c.committed);
        ds->Close();
        // Rolling back undoes the applied case, so each case starts from the fixture's rows.
        Tr().Rollback();
        Tr().StartTransaction();
    }
}
