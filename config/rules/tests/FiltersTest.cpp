// Filters and their items with stored values per group link and user.

#include "config/rules/Filters.h"
#include "config/rules/tests/RulesFixture.h"

#include "platform/base/Exception.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"

#include <gtest/gtest.h>

namespace orv::config::rules::test {
namespace {

using platform::data::TIBDataSet;

// Tests SaveFilter and LoadFilter for filter definitions, and TFilterItems for a filter's items
// and the values stored for them in KSN$VAR. The fixture saves one filter on DOC and picks the
// first user by name. Each test then shows that filter in a TFilterItems, appends items with
// AddItem, edits XDATA and reads the stored rows back through Stored. Error runs a callable and
// returns a platform Exception's message, or "" when nothing throws, so a refused post can be
// compared with an empty string; exceptions of any other type are not caught.
std::string Error(const std::function<void()>& f)
{
    try {
        f();
    } catch (const platform::base::Exception& e) {
        return e.Message();
    }
    return "";
}

class FiltersTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        TFilterDef f;
        f.TableName = "DOC";
        f.Title = "By amount";
        f.ClassName = "SysFilterFrame";
        // SaveFilter returns the filter's ID, which serves as the owner of stored values.
        filter = SaveFilter(*session, f);
        user = IntValue("select first 1 ID from KSN$USER order by NAME");
    }
    // Appends and posts one item, leaving the cursor on it, so the caller can edit it next without
    // a Locate.
    void AddItem(TFilterItems& items, const std::string& field, int position)
    {
        TIBDataSet& d = items.Items();
        d.Append();
        d.FieldByName("VARPOSITION").SetAsInteger(position);
        d.FieldByName("TITLE").SetAsString(field);
        d.FieldByName("FIELDNAME").SetAsString(field);
        d.Post();
    }
    // Joins the KSN$VAR rows of one filter (owner) and one user (key, 0 for all users) as
    // VarName:Number:xData:ObjID, ordered by name and then by piece number, with commas between
    // them; gives "" when there are none, e.g. "AMOUNT:0:100:0".
    std::string Stored(int owner, int key)
    {
        const auto rows = Rows("select VarName || ':' || Number || ':' || xData || ':' || ObjID from KSN$VAR where "
                               "OwnerID = " + std::to_string(owner) + " and KeyID = " + std::to_string(key) +
                               " order by UpVarName, Number");
        std::string out;
        for (const std::string& r : rows)
            out += (out.empty() ? "" : ",") + r;
        return out;
    }
    int filter = 0;
    int user = 0;
};

TEST_F(FiltersTest, FilterIsCreatedAndEdited)
{
    // The generated GUID is stored in braces.
    EXPECT_EQ(Value("select FilterGUID from KSN$FILTER where ID = " + std::to_string(filter)).front(), '{');
    TFilterDef f = LoadFilter(*session, filter);
    EXPECT_EQ(f.Title, "By amount");
    EXPECT_EQ(f.ClassName, "SysFilterFrame");
    EXPECT_EQ(f.TableName, "DOC");
    f.Title = "Amounts";
    f.TableName = "";
    bool othersSaved = false;
    // The callback receives the saved filter's ID and is used to save the other languages.
    EXPECT_EQ(SaveFilter(*session, f, [&](int id) { othersSaved = id == filter; }), filter);
    EXPECT_TRUE(othersSaved);
    // The emptied table name is stored as no value, which coalesce shows as '-'.
    EXPECT_EQ(Value("select coalesce(TableName, '-') || T.Title from KSN$FILTER F join KSN$TRANSLATE_SYS T on T.ID = "
                    "F.ID where F.ID = " + std::to_string(filter)),
              "-Amounts");
    // A failing save of the other languages keeps the filter as it was.
    f.Title = "Lost";
    // The callback's exception reaches the caller with its message unchanged.
    EXPECT_EQ(Error([&] { SaveFilter(*session, f, [](int) { throw platform::base::Exception("no"); }); }), "no");
    EXPECT_EQ(LoadFilter(*session, filter).Title, "Amounts");
}

TEST_F(FiltersTest, ItemsWithTheirStoredValues)
{
    TFilterItems items(*session);
    EXPECT_EQ(items.ShowFilter(filter), "By amount");
    // Users() pairs hold the ID second; the first pair's ID of 0 stands for all users.
    EXPECT_EQ(items.Users().front().second, 0);
    EXPECT_EQ(items.GroupLinks().size(), 1u);
    EXPECT_EQ(items.FieldNames().front(), "ID");
    AddItem(items, "AMOUNT", 1);
    TIBDataSet& d = items.Items();
    // New items: source name follows the field, string, alias M, "=", per user.
    EXPECT_EQ(d.FieldByName("SOURCENAME").AsString(), "AMOUNT");
    EXPECT_EQ(d.FieldByName("VARTYPE").DisplayText(), "String");
    EXPECT_EQ(d.FieldByName("FORUSER").DisplayText(), "Yes");
    EXPECT_EQ(d.FieldByName("XOPERATOR").AsString() + d.FieldByName("TABLEALIAS").AsString(), "=M");

    // 84 characters, which the expected rows split into pieces 0, 1 and 2 of 40, 40 and 4
    // characters.
    const std::string longText = std::string(40, 'a') + std::string(40, 'b') + "tail";
    // As long as a value may be: every piece full.
    std::string longest, longestStored;
    for (int piece = 0; piece < FilterValuePieces; ++piece) {
        // Each piece uses its own letter from 'c' on, so pieces stored out of order or duplicated
        // would show in the comparison.
        const std::string part(FilterValuePieceLength, static_cast<char>('c' + piece));
        longest += part;
        longestStored += (piece ? ",AMOUNT:" : "AMOUNT:") + std::to_string(piece) + ":" + part + ":0";
    }
    struct Step
    {
        const char* name;
        int user;  // 0: all users
        std::string value;
        std::string stored; // of that user, after the post
    };
    // The steps run in order on one item; "shorter again" checks that the pieces left from the
    // longer value are deleted, and "emptied" that no row at all remains.
    const Step steps[] = {
        {"short value", 0, "100", "AMOUNT:0:100:0"},
        {"value of a user", 1, "5", "AMOUNT:0:5:0"},
        {"long value in pieces", 0, longText,
         "AMOUNT:0:" + std::string(40, 'a') + ":0,AMOUNT:1:" + std::string(40, 'b') + ":0,AMOUNT:2:tail:0"},
        {"value of the maximum length", 0, longest, longestStored},
        {"shorter again", 0, "7", "AMOUNT:0:7:0"},
        {"emptied", 0, "", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Selects the user whose values XDATA shows; the second call after the post reloads the
        // value from storage to test the round trip.
        items.SetUser(s.user ? user : 0);
        ASSERT_FALSE(d.IsEmpty());
        d.Edit();
        d.FieldByName("XDATA").SetAsString(s.value);
        ASSERT_EQ(Error([&] { d.Post(); }), "");
        EXPECT_EQ(Stored(filter, s.user ? user : 0), s.stored);
        items.SetUser(s.user ? user : 0);
        EXPECT_EQ(d.FieldByName("XDATA").AsString(), s.value);
    }
    // Values of one user are not another's.
    items.SetUser(user);
    // The user's value from the second step survives every later all-users step.
    EXPECT_EQ(d.FieldByName("XDATA").AsString(), "5");

    d.Edit();
    // One character over FilterValueMaxLength makes the post fail, and Cancel drops the edit.
    d.FieldByName("XDATA").SetAsString(std::string(FilterValueMaxLength + 1, 'x'));
    EXPECT_NE(Error([&] { d.Post(); }), "");
    d.Cancel();
}

TEST_F(FiltersTest, FlagsTypesObjectsAndDuplicates)
{
    TFilterItems items(*session);
    items.ShowFilter(filter);
    AddItem(items, "GID", 1);
    TIBDataSet& d = items.Items();
    d.Edit();
    // SetText accepts yes, no and the type in any letter case.
    d.FieldByName("REQUIRED").SetText("y");
    d.FieldByName("FORUSER").SetText("no");
    d.FieldByName("IS_DROPDOWN").SetText("YES");
    d.FieldByName("VARTYPE").SetText("object");
    d.FieldByName("FIELDNAME").SetAsString("NUM"); // the source name follows
    items.PickLimitGroup(Id("F"));
    items.PickValueObject(Id("CASH"));
    // An object value displays the object's name; the item stores an empty xData and the object's
    // ID in ObjID.
    EXPECT_EQ(d.FieldByName("XDATA").DisplayText(), "CASH");
    d.Post();
    // Required and dropdown on with per-user off give FLAGS 9, type 'O' and the source name NUM
    // that followed FIELDNAME.
    EXPECT_EQ(Value("select FLAGS || VarType || SourceName || GID from KSN$FILTER_ITEM"), "9ONUM" + N("F"));
    // Renamed with its value: stored under the new name only.
    EXPECT_EQ(Stored(filter, 0), "NUM:0::" + N("CASH"));
    // Emptied, an object item's value names no object and none is stored.
    d.Edit();
    d.FieldByName("XDATA").SetText("");
    EXPECT_EQ(d.FieldByName("XDATA").DisplayText(), "");
    d.Post();
    EXPECT_EQ(Stored(filter, 0), "");
    AddItem(items, "AMOUNT", 2);
    d.Append();
    d.FieldByName("FIELDNAME").SetAsString("amount");
    // "amount" clashes with the AMOUNT item although its case differs, and the refused post leaves
    // the row in insert mode for correction.
    EXPECT_NE(Error([&] { d.Post(); }), "");
    EXPECT_EQ(d.State(), platform::data::TDataSetState::dsInsert);
    d.Cancel();
    // Only GID and the first AMOUNT item remain.
    EXPECT_EQ(IntValue("select count(*) from KSN$FILTER_ITEM"), 2);
    // A shared filter offers no field names.
    TFilterDef shared;
    // This filter has no table name.
    shared.Title = "Shared";
    TFilterItems other(*session);
    other.ShowFilter(SaveFilter(*session, shared));
    EXPECT_TRUE(other.FieldNames().empty());
}

// A post the database refuses (a source name another item has) leaves the
// stored values as they were, also after the pane's next commit: the other
// item's value is not overwritten, nor the edited item's deleted.
TEST_F(FiltersTest, ARefusedItemLeavesTheStoredValuesAsTheyWere)
{
    TFilterItems items(*session);
    items.ShowFilter(filter);
    AddItem(items, "AMOUNT", 1);
    AddItem(items, "NUM", 2);
    AddItem(items, "ID", 3);
    TIBDataSet& d = items.Items();
    for (const char* name : {"AMOUNT", "NUM"}) {
        ASSERT_TRUE(d.Locate("SOURCENAME", std::string(name)));
        d.Edit();
        d.FieldByName("XDATA").SetAsString(std::string(name) == "AMOUNT" ? "100" : "7");
        d.Post();
    }
    const std::string before = Stored(filter, 0);
    ASSERT_EQ(before, "AMOUNT:0:100:0,NUM:0:7:0");
    const struct
    {
        const char* name;
        bool inserting;
    } cases[] = {{"renamed onto another item", false}, {"new item of another's name", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.inserting) {
            d.Append();
            d.FieldByName("VARPOSITION").SetAsInteger(4);
        } else {
            ASSERT_TRUE(d.Locate("SOURCENAME", std::string("NUM")));
            d.Edit();
        }
        // The source name is set directly here, overriding the one that follows the field.
        d.FieldByName("SOURCENAME").SetAsString("AMOUNT");
        d.FieldByName("XDATA").SetAsString("999");
        EXPECT_NE(Error([&] { d.Post(); }), "");
        d.Cancel();
        // A third item's post commits the pane's transaction.
        ASSERT_TRUE(d.Locate("SOURCENAME", std::string("ID")));
        d.Edit();
        d.FieldByName("TITLE").SetAsString(c.name);
        d.Post();
        EXPECT_EQ(Stored(filter, 0), before);
    }
    // Hiding the filter ends the pane, and the stored values still match the state before both
    // refusals.
    items.HideFilter();
    EXPECT_EQ(Stored(filter, 0), before);
}

} // namespace
} // namespace orv::config::rules::test
