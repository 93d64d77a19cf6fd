/*
 * Drives the generic data set through an in-memory one whose rows live in a Table the test keeps.
 * It covers cursor movement with reading on demand, editing and the order of its events, field
 * conversion and display, sorting, bound controls, cached updates, and the ownership and lifetime
 * of data sets, fields and sources. Most tests share the fixture's five-row table. Assertions read
 * that table to tell what a post wrote from what only the buffer holds. The data set's Fetched and
 * Writes counters show how far it read and how often it wrote.
 */
#include "platform/component/ClassRegistry.h"
#include "platform/component/PropAccess.h"
#include "platform/data/DataClasses.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/tests/MemoryDataSet.h"

#include "testsupport/DisplaySeparator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace orv::platform::data;
using namespace orv::platform::data::testing;
using orv::platform::base::EncodeDate;
using orv::platform::base::Exception;

namespace {

// NAME's size of 20 becomes its default display width. Only ID is marked required, so an insert
// posted without an ID is refused.
std::vector<TFieldDef> Defs()
{
    return {{"ID", TFieldType::ftInteger, 0, 0, true},
            {"NAME", TFieldType::ftString, 20, 0, false},
            {"PRICE", TFieldType::ftBCD, 2, 15, false},
            {"QTY", TFieldType::ftFloat, 0, 0, false}};
}

// Row i holds i, "name<i>", the BCD i.50 and i × 1.5. Row 1 is 1, "name1", 1.50 and 1.5, and row 7
// has PRICE 7.50, which the Locate tests match.
Table MakeTable(int rows)
{
    Table t;
    for (int i = 1; i <= rows; ++i)
        t.push_back({TVariant(i), TVariant("name" + std::to_string(i)), TVariant(TBcd{i * 100 + 50, 2}),
                     TVariant(i * 1.5)});
    return t;
}

class DataSetTest : public ::testing::Test
{
protected:
    Table table = MakeTable(5);
    // The data set reads and writes the fixture's table through this pointer, so tests inspect the
    // table to see what a post or an apply wrote.
    TMemoryDataSet ds{Defs(), &table};
    std::vector<std::string> log;

    void LogEvents()
    {
        // Each handler appends its own name to the log. The name is a string literal, so the
        // captured pointer stays valid for the whole test.
        auto add = [this](const char* name) { return [this, name](TDataSet*) { log.push_back(name); }; };
        ds.BeforeOpen = add("BeforeOpen");
        ds.AfterOpen = add("AfterOpen");
        ds.BeforeClose = add("BeforeClose");
        ds.AfterClose = add("AfterClose");
        ds.BeforeInsert = add("BeforeInsert");
        ds.AfterInsert = add("AfterInsert");
        ds.BeforeEdit = add("BeforeEdit");
        ds.AfterEdit = add("AfterEdit");
        ds.BeforePost = add("BeforePost");
        ds.AfterPost = add("AfterPost");
        ds.BeforeCancel = add("BeforeCancel");
        ds.AfterCancel = add("AfterCancel");
        ds.BeforeDelete = add("BeforeDelete");
        ds.AfterDelete = add("AfterDelete");
        ds.OnNewRecord = [this](TDataSet* d) {
            log.push_back(d->State() == TDataSetState::dsInsert ? "OnNewRecord(insert)" : "OnNewRecord");
        };
    }
    int Id() { return ds.FieldByName("ID").AsInteger(); }
};

} // namespace

TEST_F(DataSetTest, CursorMovesAndFetchesOnDemand)
{
    // Opening reads only the first row. Each later row is read when the cursor first reaches it,
    // as Fetched shows.
    ds.Open();
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.Fetched, 1);
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldCount(), 4);
    EXPECT_EQ(Id(), 1);
    ds.Next();
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(Id(), 2);
    EXPECT_EQ(ds.Fetched, 2);
    // From row 2 only three rows remain. MoveBy stops on the fifth, returns 3 rather than 10, and
    // sets Eof.
    EXPECT_EQ(ds.MoveBy(10), 3);
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 5);
    // Next at Eof stays on the last row.
    ds.Next();
    EXPECT_EQ(Id(), 5);
    EXPECT_EQ(ds.MoveBy(-2), -2);
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(Id(), 3);
    ds.Prior();
    ds.Prior();
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(Id(), 1);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    // Last had to read every row, so RecordCount now counts all five.
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.SetRecNo(2);
    EXPECT_EQ(Id(), 2);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0); // default fields go with the data set's closing
    // Moving a closed data set raises a database error.
    EXPECT_THROW(ds.Next(), EDatabaseError);
}

TEST_F(DataSetTest, EmptyDataSet)
{
    table.clear();
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
    // With no row, each field reads as Null, and the typed getters give 0 and empty text.
    EXPECT_TRUE(ds.FieldByName("ID").IsNull());
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 0);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "");
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    ds.Edit(); // an empty data set inserts instead
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
}

TEST_F(DataSetTest, EditPostAndCancelWriteOnlyWhatWasPosted)
{
    ds.Open();
    ds.Next();
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("changed");
    EXPECT_TRUE(ds.Modified());
    EXPECT_EQ(table[1][1].AsString(), "name2"); // nothing written before post
    ds.Post();
    EXPECT_EQ(table[1][1].AsString(), "changed");
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);

    ds.Edit();
    ds.FieldByName("NAME").SetAsString("dropped");
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "changed");
    EXPECT_EQ(table[1][1].AsString(), "changed");

    ds.Insert();
    EXPECT_EQ(ds.RecNo(), 2); // the new row stands at the cursor
    ds.FieldByName("ID").SetAsInteger(10);
    ds.Post();
    ASSERT_EQ(table.size(), 6u);
    EXPECT_EQ(table[5][0].AsInteger(), 10);
    // Only rows 1 and 2 had been read when the insert was made, so the buffer holds 1, 10, 2. The
    // table got the new row at its end.
    EXPECT_EQ(ds.RecordCount(), 3);

    // Append reads the remaining rows before adding, so the buffer is 1, 10, 2, 3, 4, 5, 11 and
    // the posted row sits at RecNo 7.
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(11);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 7);
    ds.Prior();
    EXPECT_EQ(Id(), 5);

    ds.First();
    ds.Delete();
    // Deleting the first row moves the cursor to the row after it in the buffer, the inserted 10.
    EXPECT_EQ(Id(), 10);
    EXPECT_EQ(table.size(), 6u);
    // The table is 5 + 2 − 1 rows. Removing ID 1 leaves ID 2 first there, since inserts went to
    // the table's end.
    EXPECT_EQ(table[0][0].AsInteger(), 2);
}

TEST_F(DataSetTest, FailedPostStaysInEditState)
{
    ds.Open();
    // From here a write of the row whose ID is 1 is refused.
    ds.FailOnKey = TVariant(1);
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("x");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "x");
    ds.Cancel();
    EXPECT_EQ(table[0][1].AsString(), "name1");

    ds.Insert();
    EXPECT_THROW(ds.Post(), EDatabaseError); // ID is required
    // Writes is 1. The refused edit reached the write, but the insert without an ID was stopped by
    // the required check before any write.
    EXPECT_EQ(ds.Writes, 1);
    ds.Cancel();
    EXPECT_EQ(Id(), 1);
    // The cancelled insert left no row: the buffer again holds just the one row read.
    EXPECT_EQ(ds.RecordCount(), 1);
}

// The required-value check asked before a post: the fields the caller
// names, as the post words it, writing nothing and leaving the row as it
// is; outside edit there is nothing to check.
TEST_F(DataSetTest, RequiredFieldsCheckedBeforeThePostAsItWouldCheckThem)
{
    ds.Open();
    ds.FieldByName("NAME").SetRequired(true);
    // In browse state there is nothing to check, so NAME's new requirement raises nothing yet.
    ds.CheckRequiredFields();
    ds.Insert();
    ds.FieldByName("QTY").SetAsFloat(2);
    // Each case names the fields to check. An empty function checks every field, so ID, the first
    // required field without a value, is reported. In the last case QTY holds a value and passes.
    const struct
    {
        const char* what;
        std::function<bool(const TField&)> asked;
        const char* error;
    } cases[] = {
        {"all fields", {}, "Field 'ID' must have a value"},
        {"the name only", [](const TField& f) { return f.FieldName() == "NAME"; }, "Field 'NAME' must have a value"},
        {"neither", [](const TField& f) { return f.FieldName() == "QTY"; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        try {
            ds.CheckRequiredFields(c.asked);
        } catch (const EDatabaseError& e) {
            error = e.Message();
        }
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
        EXPECT_EQ(ds.FieldByName("QTY").AsFloat(), 2);
        // Writes stays 0 because the check never posts.
        EXPECT_EQ(ds.Writes, 0);
    }
    ds.FieldByName("ID").SetAsInteger(7);
    ds.FieldByName("NAME").SetAsString("seven");
    ds.CheckRequiredFields();
    ds.Post();
    EXPECT_EQ(ds.Writes, 1);
}

TEST_F(DataSetTest, EventsFireInOrder)
{
    LogEvents();
    ds.Open();
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("a");
    ds.Post();
    ds.Insert();
    ds.Cancel();
    ds.Delete();
    ds.Edit();
    ds.Next(); // unmodified edit: cancelled when the cursor leaves
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("b");
    ds.Next(); // modified: posted
    ds.Close();
    // Insert fires OnNewRecord between BeforeInsert and AfterInsert, with the state already
    // insert. Leaving an unmodified edit fires the cancel pair, and leaving a modified edit fires
    // the post pair.
    std::vector<std::string> expected = {
        "BeforeOpen", "AfterOpen", "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost",
        "BeforeInsert", "OnNewRecord(insert)", "AfterInsert", "BeforeCancel", "AfterCancel",
        "BeforeDelete", "AfterDelete", "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel",
        "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeClose", "AfterClose"};
    EXPECT_EQ(log, expected);
    // table[1] is ID 3. Delete removed ID 1 from the table, and the edit that was posted was made
    // on the row after ID 2.
    EXPECT_EQ(table[1][1].AsString(), "b");
}

TEST_F(DataSetTest, NewRecordAndBeforePostFillValues)
{
    ds.Open();
    ds.OnNewRecord = [](TDataSet* d) { d->FieldByName("NAME").SetAsString("default"); };
    ds.BeforePost = [](TDataSet* d) {
        if (d->State() == TDataSetState::dsInsert && d->FieldByName("ID").IsNull())
            d->FieldByName("ID").SetAsInteger(99);
    };
    ds.Insert();
    EXPECT_FALSE(ds.Modified()); // values of OnNewRecord are not the user's changes
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "default");
    ds.FieldByName("QTY").SetAsFloat(1);
    ds.Post();
    // The post succeeded though ID was never typed. BeforePost filled it before the required
    // check.
    EXPECT_EQ(table.back()[0].AsInteger(), 99);
    EXPECT_EQ(table.back()[1].AsString(), "default");

    // A failing OnNewRecord leaves no half-made row behind.
    ds.OnNewRecord = [](TDataSet*) { throw EDatabaseError("no"); };
    int count = ds.RecordCount();
    EXPECT_THROW(ds.Insert(), EDatabaseError);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds.RecordCount(), count);
}

TEST_F(DataSetTest, FieldPropertiesAndEvents)
{
    ds.Open();
    // Field names are found without regard to case. The label defaults to the name and the width
    // to the column's size.
    TField& name = ds.FieldByName("name");
    EXPECT_EQ(name.DisplayLabel(), "NAME");
    EXPECT_EQ(name.DisplayWidth(), 20);
    EXPECT_EQ(name.Index(), 1);
    name.SetIndex(0);
    EXPECT_EQ(ds.Fields(0), &name);
    // SetIndex changes only the field's place in the field list. FieldNo still gives its column,
    // NAME being column 2.
    EXPECT_EQ(name.FieldNo(), 2);

    name.SetReadOnly(true);
    ds.Edit();
    EXPECT_THROW(name.SetAsString("x"), EDatabaseError);
    name.SetReadOnly(false);

    std::vector<std::string> seen;
    // OnValidate runs before the value is stored. Throwing from it keeps the old value and skips
    // OnChange, as the seen list shows.
    name.OnValidate = [&](TField* f) {
        seen.push_back("validate " + f->AsString());
        if (f->AsString() == "bad")
            throw EDatabaseError("bad value");
    };
    name.OnChange = [&](TField* f) { seen.push_back("change " + f->AsString()); };
    name.SetAsString("good");
    EXPECT_THROW(name.SetAsString("bad"), EDatabaseError);
    EXPECT_EQ(name.AsString(), "good");
    EXPECT_EQ(seen, (std::vector<std::string>{"validate good", "change good", "validate bad"}));

    name.OnSetText = [](TField* f, const std::string& text) { f->SetAsString("[" + text + "]"); };
    // Text passes display false and DisplayText passes true. Only the display form gets the angle
    // brackets, while both show what OnSetText stored.
    name.OnGetText = [](TField* f, std::string& text, bool display) {
        if (display)
            text = "<" + text + ">";
    };
    name.SetText("t");
    EXPECT_EQ(name.AsString(), "[t]");
    EXPECT_EQ(name.Text(), "[t]");
    EXPECT_EQ(name.DisplayText(), "<[t]>");

    // Numbers show the separator of the windows and read either.
    TField& price = ds.FieldByName("PRICE");
    // Typed 12.3456 is kept as 12.35 (1235 in hundredths). The format then shows it with three
    // decimals, 12.350, in the separator of the machine's settings, whichever separator was typed.
    price.SetDisplayFormat("0.000");
    for (char separator : orv::testing::DisplaySeparators) {
        const orv::testing::TDisplaySeparator shown(separator);
        for (const std::string& typed : {std::string("12.3456"), orv::testing::Shown("12.3456", separator)}) {
            SCOPED_TRACE(typed + " with " + separator);
            price.SetText(typed);
            EXPECT_EQ(price.AsBCD().Value, 1235); // kept with the field's two decimals
            EXPECT_EQ(orv::testing::Shown("12.350", separator), price.DisplayText());
        }
        ds.FieldByName("QTY").SetAsFloat(2.0 / 3);
        static_cast<TFloatField&>(ds.FieldByName("QTY")).SetPrecision(3);
        EXPECT_EQ(orv::testing::Shown("0.667", separator), ds.FieldByName("QTY").DisplayText());
    }
    // Empty text makes the field Null.
    price.SetText("");
    EXPECT_TRUE(price.IsNull());
    // Text that is not a whole number or a float is refused for those fields.
    EXPECT_THROW(ds.FieldByName("ID").SetText("1x"), EDatabaseError);
    EXPECT_THROW(ds.FieldByName("QTY").SetText("abc"), EDatabaseError);
    ds.Cancel();
    // After Cancel the data set browses again and fields refuse writes.
    EXPECT_THROW(name.SetAsString("browse"), EDatabaseError);
}

// A float field's Precision counts significant digits, not decimals: the
// fixed form would show 1234.5678 with four decimals and 1.5 as "1.5000".
TEST_F(DataSetTest, FloatPrecisionCountsSignificantDigits)
{
    // 1234.5678 at four digits rounds to 1235 with no decimal point. 99.95 at three rounds up to
    // 100, one digit longer before the point. -0.015625 at two keeps its leading zeros and gives
    // -0.016. Trailing zeros are dropped, so 1.5 stays "1.5" at four digits.
    const struct
    {
        double value;
        int precision;
        const char* shown;
    } cases[] = {
        {1234.5678, 4, "1235"},    {1234.5678, 6, "1234.57"}, {1234.5678, 15, "1234.5678"},
        {-1234.5678, 5, "-1234.6"}, {1.5, 4, "1.5"},           {2.0 / 3, 3, "0.667"},
        {99.95, 3, "100"},         {-0.015625, 2, "-0.016"},
    };
    ds.Open();
    ds.Edit();
    auto& qty = static_cast<TFloatField&>(ds.FieldByName("QTY"));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value << " with precision " << c.precision);
        qty.SetPrecision(c.precision);
        qty.SetAsFloat(c.value);
        // Whichever decimal separator the machine shows.
        std::string shown = qty.DisplayText();
        std::replace(shown.begin(), shown.end(), ',', '.');
        EXPECT_EQ(shown, c.shown);
    }
    ds.Cancel();
}

TEST_F(DataSetTest, BcdValuesStayWithinTheFieldsPrecision)
{
    ds.Open();
    ds.Edit();
    auto& price = static_cast<TBCDField&>(ds.FieldByName("PRICE"));
    price.SetPrecision(4); // two of the four digits are decimals: 99.99 is the largest
    for (const char* fits : {"99.99", "-99.99"}) {
        SCOPED_TRACE(fits);
        EXPECT_NO_THROW(price.SetAsString(fits));
    }
    // 100 needs three digits before the point, one more than the two that precision 4 leaves
    // beside two decimals.
    for (const char* tooLong : {"100", "100.00", "-100"}) {
        SCOPED_TRACE(tooLong);
        EXPECT_THROW(price.SetAsString(tooLong), EDatabaseError);
    }
    ds.Cancel();
}

TEST_F(DataSetTest, CalculatedFieldsAreWritableOnlyWhereTheyShouldBe)
{
    auto total = std::make_unique<TFloatField>();
    total->SetFieldName("TOTAL");
    total->SetFieldKind(TFieldKind::fkCalculated);
    // Added before Open, the calculated field stays after the default fields made for the columns.
    TField* totalField = ds.AddField(std::move(total));
    int calcs = 0;
    ds.OnCalcFields = [&](TDataSet* d) {
        ++calcs;
        EXPECT_EQ(d->State(), TDataSetState::dsCalcFields);
        // While OnCalcFields runs, data fields refuse writes, and only calculated fields may be
        // set.
        EXPECT_THROW(d->FieldByName("QTY").SetAsFloat(0), EDatabaseError);
        d->FieldByName("TOTAL").SetAsFloat(d->FieldByName("PRICE").AsFloat() * d->FieldByName("QTY").AsFloat());
    };
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 5); // columns, then the calculated field
    EXPECT_EQ(ds.Fields(4), totalField);
    EXPECT_EQ(calcs, 0); // calculated when first read
    // Row 1 gives PRICE 1.50 × QTY 1.5 = 2.25. The second read uses the stored result, so the
    // handler ran once.
    EXPECT_DOUBLE_EQ(totalField->AsFloat(), 1.5 * 1.5);
    EXPECT_DOUBLE_EQ(totalField->AsFloat(), 1.5 * 1.5);
    EXPECT_EQ(calcs, 1);
    EXPECT_THROW(totalField->SetAsFloat(1), EDatabaseError); // browse

    ds.Edit();
    ds.FieldByName("QTY").SetAsFloat(2);
    // QTY 2 × PRICE 1.50 = 3.0.
    EXPECT_DOUBLE_EQ(totalField->AsFloat(), 3.0); // recalculated on the change
    totalField->SetAsFloat(7); // editable while editing
    ds.Post();
    EXPECT_DOUBLE_EQ(totalField->AsFloat(), 7.0); // the edited value survives the post
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 1); // the calculated field stays, defaults went
    ds.ClearFields();
    EXPECT_EQ(ds.FieldCount(), 0);
}

TEST_F(DataSetTest, FieldsMadeFromDefinitionsBeforeOpen)
{
    // Update reads the column definitions without opening. PRICE1 is then added as a fifth
    // definition, and CreateFields makes persistent fields for all five.
    ds.FieldDefs().Update();
    ds.FieldDefs().Add("PRICE1", TFieldType::ftFloat);
    ds.CreateFields();
    // PRICE1 has no column behind it, so it is made calculated. For row 1 the handler gives 1 ×
    // 10.
    ds.FieldByName("PRICE1").SetFieldKind(TFieldKind::fkCalculated);
    ds.OnCalcFields = [](TDataSet* d) { d->FieldByName("PRICE1").SetAsFloat(d->FieldByName("ID").AsInteger() * 10); };
    ds.Open();
    EXPECT_FALSE(ds.DefaultFields());
    EXPECT_EQ(ds.FieldCount(), 5);
    EXPECT_EQ(ds.FieldByName("PRICE1").AsInteger(), 10);
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 5); // persistent fields stay

    // A persistent field naming no column makes Open fail, and the data set stays closed.
    auto stray = std::make_unique<TIntegerField>();
    stray->SetFieldName("NOPE");
    ds.AddField(std::move(stray));
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

// Null matches Null only: a row without a name is no match for a name, and
// a row with one is no match for a Null key.
TEST_F(DataSetTest, LocateMatchesANullFieldOnlyWithANullKey)
{
    table[1][1] = TVariant::Null();
    ds.Open();
    EXPECT_TRUE(ds.Locate("NAME", TVariant("name3")));
    EXPECT_EQ(Id(), 3);
    EXPECT_TRUE(ds.Locate("NAME", TVariant::Null()));
    EXPECT_EQ(Id(), 2);
    // ID 4 has a name, so the Null key for NAME fails, and the cursor stays on ID 2.
    EXPECT_FALSE(ds.Locate("ID;NAME", {TVariant(4), TVariant::Null()}));
    EXPECT_EQ(Id(), 2);
}

TEST_F(DataSetTest, BookmarksAndLocate)
{
    table = MakeTable(50);
    ds.Open();
    // These options match "NAME30" to "name30" regardless of case. The search stops there, having
    // read 30 of the 50 rows.
    EXPECT_TRUE(ds.Locate("NAME", TVariant("NAME30"), {true, false}));
    EXPECT_EQ(Id(), 30);
    EXPECT_EQ(ds.Fetched, 30); // read only as far as needed
    TBookmark mark = ds.GetBookmark();
    EXPECT_FALSE(ds.Locate("NAME", TVariant("NAME30"))); // case matters by default
    EXPECT_EQ(Id(), 30);                                 // not found: the cursor stays
    // The double 7.5 matches row 7's BCD 7.50.
    EXPECT_TRUE(ds.Locate("ID;PRICE", {TVariant(7), TVariant(7.5)}));
    EXPECT_EQ(Id(), 7);
    EXPECT_TRUE(ds.Locate("NAME", TVariant("name4"), {false, true}));
    EXPECT_EQ(Id(), 4);
    // Giving fewer values than named fields, or naming an unknown field, is an error rather than a
    // miss.
    EXPECT_THROW(ds.Locate("ID;NAME", {TVariant(1)}), EDatabaseError);
    EXPECT_THROW(ds.Locate("NOSUCH", TVariant(1)), EDatabaseError);

    ds.GotoBookmark(mark);
    EXPECT_EQ(Id(), 30);
    table[29][1] = TVariant("fresh");
    // Refresh rereads the current row from the source and keeps its bookmark.
    ds.Refresh();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "fresh");
    EXPECT_EQ(ds.GetBookmark(), mark);
    ds.First();
    ds.GotoBookmark(mark);
    EXPECT_EQ(Id(), 30);
    EXPECT_TRUE(ds.Locate("NAME", TVariant("fresh")));

    // A row gone from the source leaves the buffer on refresh.
    table.erase(table.begin() + 29);
    // ID 30 is gone from the source. The cursor lands on the next row, ID 31, and the old bookmark
    // no longer leads anywhere.
    ds.Refresh();
    EXPECT_EQ(Id(), 31);
    EXPECT_FALSE(ds.BookmarkValid(mark));
    EXPECT_THROW(ds.GotoBookmark(mark), EDatabaseError);
}

TEST_F(DataSetTest, RowScopeReadsOtherRowsWithoutMoving)
{
    ds.Open();
    ds.FetchAll();
    {
        // Index 3 counts from zero, so the row read is ID 4. The scope makes it current for
        // reading only and restores row 1 when it ends.
        TDataSet::TRowScope scope(ds, 3);
        EXPECT_EQ(Id(), 4);
        EXPECT_THROW(ds.FieldByName("ID").SetAsInteger(1), EDatabaseError);
    }
    EXPECT_EQ(Id(), 1);
    // An index past the buffered rows raises a database error.
    EXPECT_THROW(TDataSet::TRowScope(ds, 99), EDatabaseError);
}

namespace {

// Reads the ids of the buffered rows from first to last, leaving the cursor.
std::vector<int> IdsInOrder(TDataSet& d)
{
    std::vector<int> ids;
    // Indexes follow the buffer's current order, so after a sort this lists the rows as sorted.
    for (int i = 0; i < d.RecordCount(); ++i) {
        TDataSet::TRowScope scope(d, i);
        ids.push_back(d.FieldByName("ID").AsInteger());
    }
    return ids;
}

} // namespace

TEST_F(DataSetTest, SortOrderOrdersEveryRowAndKeepsTheCurrentOne)
{
    table = {{TVariant(1), TVariant("beta"), TVariant(TBcd{200, 2}), TVariant(1.0)},
             {TVariant(2), TVariant("Alpha"), TVariant(TBcd{100, 2}), TVariant(2.0)},
             {TVariant(3), TVariant::Null(), TVariant(TBcd{200, 2}), TVariant(3.0)},
             {TVariant(4), TVariant("alpha"), TVariant(TBcd{300, 2}), TVariant(4.0)},
             {TVariant(5), TVariant("Gamma"), TVariant(TBcd{100, 2}), TVariant(5.0)}};
    struct Case
    {
        const char* name;
        std::vector<TSortKey> keys;
        std::vector<int> ids;
    };
    // NAME rising: 3 (Null) first, then Alpha and alpha, equal regardless of case and kept as 2,
    // 4, then beta and Gamma. PRICE 1.00 holds 2 and 5, 2.00 holds 1 and 3, and 3.00 holds 4.
    // Within each price QTY falls, so 5 comes before 2 and 3 before 1. Falling names still keep 2
    // before 4.
    const Case cases[] = {
        {"a text rises without regard to case, empty first", {{"NAME", false}}, {3, 2, 4, 1, 5}},
        {"a text falls, empty last", {{"NAME", true}}, {5, 1, 2, 4, 3}},
        {"a number rises, equal values keep their order", {{"PRICE", false}}, {2, 5, 1, 3, 4}},
        {"two keys, the second falling", {{"PRICE", false}, {"QTY", true}}, {5, 2, 3, 1, 4}},
        {"a key naming no field is passed over", {{"NOSUCH", false}, {"QTY", true}}, {5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the source's order with only part of the table read and row 2
        // current.
        ds.Close();
        ds.SetSortOrder({});
        ds.Open();
        ds.Next(); // row 2 is current, and only what was needed is read
        ASSERT_LT(ds.RecordCount(), 5);
        // Sorting reads every remaining row first, so all five take part.
        ds.SetSortOrder(c.keys);
        EXPECT_TRUE(ds.AllFetched());
        EXPECT_EQ(c.ids, IdsInOrder(ds));
        EXPECT_EQ(2, Id()) << "the current row stays current";
        // The cursor walks the new order.
        ds.First();
        std::vector<int> walked;
        for (; !ds.Eof(); ds.Next())
            walked.push_back(Id());
        EXPECT_EQ(c.ids, walked);
    }
}

TEST_F(DataSetTest, SortOrderHoldsThroughReopenAfterAfterOpen)
{
    ds.Open();
    ds.SetSortOrder({{"ID", true}});
    std::vector<int> seenInAfterOpen;
    // AfterOpen runs before the kept order is applied, so it sees ID 1. The open then moves to the
    // sorted first row.
    ds.AfterOpen = [&](TDataSet* d) { seenInAfterOpen.push_back(d->FieldByName("ID").AsInteger()); };
    ds.Close();
    ds.Open();
    EXPECT_EQ((std::vector<int>{1}), seenInAfterOpen) << "AfterOpen sees the source's first row";
    EXPECT_EQ((std::vector<int>{5, 4, 3, 2, 1}), IdsInOrder(ds));
    EXPECT_EQ(5, Id()) << "an open starts on the first row of the order";
    EXPECT_TRUE(ds.Bof());

    // No keys: the source's order comes back with the next open.
    ds.SetSortOrder({});
    ds.Close();
    ds.Open();
    ds.FetchAll();
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), IdsInOrder(ds));
}

TEST_F(DataSetTest, SortOrderPostsAPendingEditAndAFailingKeyMovesNoRow)
{
    ds.Open();
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("zzz");
    // Changing the order posts the pending edit. "zzz" reaches the table, ID 1 stays current and
    // sorts after the other names.
    ds.SetSortOrder({{"NAME", false}});
    EXPECT_EQ(TDataSetState::dsBrowse, ds.State());
    EXPECT_EQ("zzz", table[0][1].AsString());
    EXPECT_EQ(1, ds.FieldByName("ID").AsInteger());
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 1}), IdsInOrder(ds));

    ds.Close();
    auto fails = std::make_unique<TFloatField>();
    fails->SetFieldName("FAILS");
    fails->SetFieldKind(TFieldKind::fkCalculated);
    ds.AddField(std::move(fails));
    ds.SetSortOrder({});
    ds.Open();
    ds.FetchAll();
    // The FAILS field's calculation raises for ID 4 only, so the sort fails partway through
    // computing keys.
    ds.OnCalcFields = [](TDataSet* d) {
        if (d->FieldByName("ID").AsInteger() == 4)
            throw EDatabaseError("no");
    };
    EXPECT_THROW(ds.SetSortOrder({{"FAILS", false}, {"ID", true}}), EDatabaseError);
    ds.OnCalcFields = nullptr;
    // The failed sort left the rows in the source's order.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), IdsInOrder(ds));
}

namespace {

// Notes every scroll in the test's log before the normal link handling. log must be set before the
// data set scrolls, since it is used unchecked.
class TestLink : public TFieldDataLink
{
public:
    std::vector<std::string>* log = nullptr;

protected:
    void DataSetScrolled() override
    {
        log->push_back("scrolled");
        TFieldDataLink::DataSetScrolled();
    }
};

} // namespace

TEST_F(DataSetTest, DataSourceAndLinksFollowTheDataSet)
{
    TDataSource source;
    source.SetDataSet(&ds);
    std::vector<std::string> events;
    source.OnStateChange = [&](TDataSource* s) { events.push_back("state " + std::to_string(int(s->State()))); };
    source.OnDataChange = [&](TDataSource*, TField* f) { events.push_back(f ? "data " + f->FieldName() : "data"); };

    TestLink link;
    link.log = &events;
    std::string controlText;
    link.OnDataChange = [&](TDataSource*) {
        controlText = link.Field() ? link.Field()->AsString() : "";
    };
    link.OnUpdateData = [&](TDataSource*) { link.Field()->SetAsString(controlText); };
    link.SetFieldName("NAME");
    // Attaching the link to the source binds it to NAME. Its data-change handler copies the field
    // into controlText, standing in for a control.
    link.SetDataSource(&source);

    ds.Open();
    EXPECT_EQ(controlText, "name1");
    // Open reports one state change, then a data change with no field named.
    EXPECT_EQ(events, (std::vector<std::string>{"state 1", "data"}));
    events.clear();

    ds.Next();
    EXPECT_EQ(controlText, "name2");
    // A cursor move reaches the link as a scroll, then as a data change for the whole row.
    EXPECT_EQ(events, (std::vector<std::string>{"scrolled", "data"}));

    // The user types: the link puts the data set into edit mode, and Post
    // writes the control's value before posting.
    EXPECT_TRUE(link.Edit());
    controlText = "typed";
    // Marks the control as changed, so the coming Post first calls OnUpdateData, which writes
    // "typed" into NAME.
    link.Modified();
    ds.Post();
    EXPECT_EQ(table[1][1].AsString(), "typed");

    events.clear();
    // While controls are disabled, moves notify neither the source's handlers nor the link.
    ds.DisableControls();
    ds.First();
    ds.Next();
    ds.Next();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(controlText, "typed"); // the control is not told while disabled
    // Enabling again sends a single data change for the row now current, ID 3.
    ds.EnableControls();
    EXPECT_EQ(controlText, "name3");
    EXPECT_EQ(events, (std::vector<std::string>{"data"}));

    source.SetAutoEdit(false);
    // With AutoEdit off the link can no longer put the data set into edit.
    EXPECT_FALSE(link.Edit());
    ds.Close();
    // Closing drops the default fields, so the link loses its field and goes inactive.
    EXPECT_EQ(link.Field(), nullptr);
    EXPECT_FALSE(link.Active());
}

// Someone deciding between Post and Cancel asks Modified: a value typed into
// a bound control and not yet written counts, and is in the field by then.
TEST_F(DataSetTest, ModifiedWritesWhatBoundControlsHoldFirst)
{
    TDataSource source;
    source.SetDataSet(&ds);
    TFieldDataLink link;
    std::string controlText;
    int writes = 0;
    link.OnDataChange = [&](TDataSource*) { controlText = link.Field() ? link.Field()->AsString() : ""; };
    link.OnUpdateData = [&](TDataSource*) {
        ++writes;
        link.Field()->SetAsString(controlText);
        // A handler asking again while the value is written: once is enough.
        EXPECT_TRUE(ds.Modified());
    };
    link.SetFieldName("NAME");
    link.SetDataSource(&source);
    ds.Open();

    // Nothing typed: the row being edited is not modified.
    ds.Edit();
    EXPECT_FALSE(ds.Modified());
    EXPECT_EQ(0, writes);
    ds.Cancel();

    // Names when DisableControls comes: never, between Edit and the typing, or after the typing.
    enum Disabled { Never, BeforeTyping, AfterTyping };
    const struct
    {
        const char* what;
        Disabled disabled;
        bool modified;
        const char* field;
    } cases[] = {
        {"typed, not written", Never, true, "typed"},
        {"typed while the controls are disabled: not asked", BeforeTyping, false, "name1"},
        // Whoever disables them goes on to move or post the row.
        {"typed, then the controls disabled: written as they are cut off", AfterTyping, true, "typed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(link.Edit());
        if (c.disabled == BeforeTyping)
            ds.DisableControls();
        controlText = "typed";
        link.Modified();
        if (c.disabled == AfterTyping)
            ds.DisableControls();
        EXPECT_EQ(c.modified, ds.Modified());
        EXPECT_EQ(c.field, ds.FieldByName("NAME").AsString());
        if (c.disabled != Never)
            ds.EnableControls();
        // Cancel restores NAME, and the data change it sends puts "name1" back into controlText.
        ds.Cancel();
        EXPECT_EQ("name1", ds.FieldByName("NAME").AsString());
        EXPECT_EQ("name1", controlText);
    }
    // Two writes: the first and last cases. A value typed while controls were disabled was never
    // asked for.
    EXPECT_EQ(2, writes);
    EXPECT_EQ("name1", table[0][1].AsString()) << "asking stores nothing";
}

TEST_F(DataSetTest, CachedUpdatesApplyAllOrNothing)
{
    ds.Open();
    // The cached-update mode can only change while closed.
    EXPECT_THROW(ds.SetCachedUpdates(true), EDatabaseError); // only while closed
    ds.Close();
    ds.SetCachedUpdates(true);
    ds.Open();
    // Kept to prove that nothing reaches the table before ApplyUpdates succeeds.
    Table before = table;

    ds.Edit();
    ds.FieldByName("NAME").SetAsString("edited");
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
    ds.Next();
    ds.Delete();
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(20);
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usInserted);
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(21);
    ds.Post();
    ds.Delete(); // an inserted row deleted again leaves nothing to apply
    EXPECT_TRUE(ds.UpdatesPending());
    EXPECT_EQ(table, before);
    // Every change so far sits in the buffer, and no write has been made.
    EXPECT_EQ(ds.Writes, 0);

    // The server refuses the last change: nothing stays written, all stays pending.
    ds.FailOnKey = TVariant(20);
    // The insert of ID 20 is refused. The edit and delete applied before it are undone, so the
    // table matches the snapshot.
    EXPECT_THROW(ds.ApplyUpdates(), EDatabaseError);
    EXPECT_EQ(table, before);
    EXPECT_TRUE(ds.UpdatesPending());

    ds.FailOnKey = TVariant::Null();
    ds.ApplyUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    // Five rows: ID 2 deleted, ID 20 added, and ID 21 never written. The table now reads 1
    // (edited), 3, 4, 5, 20.
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0][1].AsString(), "edited");
    EXPECT_EQ(table[1][0].AsInteger(), 3);
    EXPECT_EQ(table[4][0].AsInteger(), 20);

    // Cancelling puts the buffer back as the source has it.
    ds.First();
    ds.Edit();
    ds.FieldByName("NAME").SetAsString("again");
    ds.Post();
    ds.Delete();
    ds.Insert();
    ds.FieldByName("ID").SetAsInteger(30);
    ds.Post();
    // Drops the edit, delete and insert made since the last apply. The buffer returns to the five
    // applied rows, and ID 30 is gone.
    ds.CancelUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    ds.First();
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "edited");
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_FALSE(ds.Locate("ID", TVariant(30)));
}

TEST_F(DataSetTest, ReadOnlyDataSetRefusesChanges)
{
    ds.ReadOnlySet = true;
    // A read-only data set opens but refuses edit, insert and delete, staying in browse.
    ds.Open();
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    EXPECT_THROW(ds.Insert(), EDatabaseError);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
}

TEST(FieldKinds, ValuesConvertToTheFieldsKind)
{
    Table table;
    TMemoryDataSet ds({{"S", TFieldType::ftSmallint},
                       {"L", TFieldType::ftLargeint},
                       {"D", TFieldType::ftDate},
                       {"T", TFieldType::ftTime},
                       {"B", TFieldType::ftBoolean},
                       {"M", TFieldType::ftMemo},
                       {"X", TFieldType::ftBlob}},
                      &table);
    ds.Open();
    ds.Insert();
    TField& s = ds.FieldByName("S");
    // 40000 is out of range for a smallint.
    EXPECT_THROW(s.SetAsInteger(40000), EDatabaseError);
    s.SetAsFloat(12.6);
    EXPECT_EQ(s.Value().Type(), orv::platform::base::TVarType::Smallint);
    // 12.6 is rounded to 13 and stored with the smallint type.
    EXPECT_EQ(s.AsInteger(), 13);
    TField& l = ds.FieldByName("L");
    l.SetAsString("9007199254740993");
    // 2⁵³ + 1 cannot be held exactly by a double. Reading the text into an Int64 keeps the last
    // digit.
    EXPECT_EQ(l.AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(l.Value().Type(), orv::platform::base::TVarType::Int64);
    TField& d = ds.FieldByName("D");
    d.SetAsDateTime(EncodeDate(2024, 3, 1) + 0.5);
    // The date field drops the half day, and its text runs day, month, year.
    EXPECT_EQ(d.AsDateTime(), EncodeDate(2024, 3, 1));
    EXPECT_EQ(d.Text(), "01.03.2024");
    TField& t = ds.FieldByName("T");
    t.SetText("10:30");
    // A time typed without seconds reads back with them.
    EXPECT_EQ(t.Text(), "10:30:00");
    TField& b = ds.FieldByName("B");
    b.SetText("y");
    EXPECT_TRUE(b.AsBoolean());
    EXPECT_THROW(b.SetText("maybe"), EDatabaseError);
    TField& m = ds.FieldByName("M");
    // An empty memo shows the type name as written here. Once it holds text it shows it
    // upper-cased, while Text gives the content.
    EXPECT_EQ(m.DisplayText(), "(Memo)");
    m.SetAsString("text");
    EXPECT_EQ(m.DisplayText(), "(MEMO)");
    EXPECT_EQ(m.Text(), "text");
    TField& x = ds.FieldByName("X");
    // The explicit length keeps the zero byte inside the string, and the blob stores both bytes as
    // Bytes.
    x.SetAsString(std::string("\0\xFF", 2));
    EXPECT_EQ(x.Value().Type(), orv::platform::base::TVarType::Bytes);
    EXPECT_EQ(x.AsString(), std::string("\0\xFF", 2));
    EXPECT_TRUE(x.IsBlob());
}

TEST(DataComponents, FieldsHeldByAFormAndPublishedProperties)
{
    using namespace orv::platform::component;
    // Registers the data classes so FindClass can create fields and data sets by class name, as a
    // form's stream would.
    RegisterDataClasses();
    Table table = MakeTable(3);
    auto form = std::make_unique<TComponent>(nullptr);
    // The data set is made without an owner, and only the source belongs to the form.
    auto* ds = new TMemoryDataSet(Defs(), &table);
    auto* source = new TDataSource(form.get());
    SetObjectProp(*source, "DataSet", ds);
    EXPECT_EQ(source->DataSet(), ds);

    // Fields made by the form's stream: created by class name, owned by the form.
    ASSERT_NE(FindClass("TIBDataSet"), nullptr);
    const TClassInfo* cls = FindClass("TIntegerField");
    ASSERT_NE(cls, nullptr);
    // The field is created through its class information with the form as owner, and is then
    // named, configured and attached by property.
    auto* id = static_cast<TField*>(cls->CreateInstance(form.get()));
    id->SetName("tbID");
    SetStrProp(*id, "FieldName", "ID");
    SetStrProp(*id, "DisplayLabel", "Number");
    SetOrdProp(*id, "DisplayWidth", 7);
    id->SetDataSet(ds);
    auto* calc = new TStringField(form.get());
    SetStrProp(*calc, "FieldName", "LABEL");
    SetOrdProp(*calc, "Calculated", 1);
    calc->SetDataSet(ds);
    ds->OnCalcFields = [](TDataSet* d) { d->FieldByName("LABEL").SetAsString("#" + d->FieldByName("ID").AsString()); };
    ds->Open();
    EXPECT_EQ(ds->FieldCount(), 2); // persistent fields only
    EXPECT_EQ(id->DisplayLabel(), "Number");
    EXPECT_EQ(id->DisplayWidth(), 7);
    EXPECT_EQ(calc->AsString(), "#1");
    EXPECT_EQ(form->FindComponent("tbID"), id);

    // The data set goes first: the form's fields stay, detached.
    delete ds;
    EXPECT_EQ(id->DataSet(), nullptr);
    EXPECT_EQ(source->DataSet(), nullptr);
    // A field left without a data set raises a database error when read.
    EXPECT_THROW(id->AsInteger(), EDatabaseError);
    form.reset(); // frees the fields and the source without touching the data set
}

TEST(DataComponents, AFieldFreedByItsOwnerLeavesTheDataSet)
{
    Table table = MakeTable(2);
    TMemoryDataSet ds(Defs(), &table);
    {
        orv::platform::component::TComponent form(nullptr);
        // The form owns the field, and the data set only lists it.
        auto* name = new TStringField(&form);
        name->SetFieldName("NAME");
        name->SetDataSet(&ds);
        EXPECT_EQ(ds.FieldCount(), 1);
    }
    // Freeing the field removes it from the data set. The next Open makes default fields for the
    // four columns again.
    EXPECT_EQ(ds.FieldCount(), 0);
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 4); // back to fields made from the columns
}

namespace {

// A window that hangs handlers on a data set and a source it owns. Its
// handlers capture only the test's log: what matters is whether they run
// after the window's own destructor.
class TWindowLike : public orv::platform::component::TComponent
{
public:
    TWindowLike(Table* table, std::vector<std::string>& log, bool& ended)
        : TComponent(nullptr), m_ended(ended)
    {
        // InsertComponent makes the window owner of the data set, and the source is owned through
        // its constructor.
        Data = new TMemoryDataSet(Defs(), table);
        InsertComponent(Data);
        Source = new TDataSource(this);
        Source->SetDataSet(Data);
        // Each handler adds its name and, when the window's destructor has begun, a marker saying
        // so.
        auto note = [&log, &ended](const char* what) {
            return [&log, &ended, what](auto&&...) { log.push_back(std::string(what) + (ended ? " after the end" : "")); };
        };
        Data->BeforeClose = note("BeforeClose");
        Data->AfterClose = note("AfterClose");
        Source->OnStateChange = note("StateChange");
    }
    // The derived destructor body runs before the base destructor frees the owned data set and
    // source, so any handler fired during that freeing would log the marker.
    ~TWindowLike() override { m_ended = true; }

    TMemoryDataSet* Data = nullptr;
    TDataSource* Source = nullptr;

private:
    bool& m_ended;
};

} // namespace

TEST(DataSetLifetime, AnOpenDataSetFreedWithItsWindowFiresNothingIntoIt)
{
    Table table = MakeTable(3);
    std::vector<std::string> log;
    bool ended = false;
    auto window = std::make_unique<TWindowLike>(&table, log, ended);
    window->Data->Open();
    // Closed while the window lives, the data set reports to it as ever.
    window->Data->Close();
    // Close reports through both the source and the data set's own handlers, in this order.
    EXPECT_EQ((std::vector<std::string>{"StateChange", "BeforeClose", "StateChange", "AfterClose"}), log);

    window->Data->Open();
    log.clear();
    // The data set is still open, yet freeing it with the window fires no handler, not even one
    // marked as after the end.
    window.reset();
    EXPECT_EQ(std::vector<std::string>{}, log);
}
