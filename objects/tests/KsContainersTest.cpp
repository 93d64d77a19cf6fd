/*
 * Tests for the actions and fields containers and their collection items. They cover button-down
 * and change handling, name lookup, streaming, filling items from the field dictionary, the
 * update-level rule that decides when OnCalcFields runs, and per-language column captions. The
 * first tests need no database. The KsContainersDbTest tests create tables and dictionary rows,
 * then call Start before touching the containers. Streaming tests register the classes first so
 * the stream reader can find them.
 */
#include "objects/KsContainers.h"

#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "objects/tests/ObjectsFixture.h"
#include "platform/base/Exception.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentStream.h"
#include "platform/data/FieldKinds.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBTransaction.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::objects;
using namespace orv::platform;

namespace {

TEST(KsContainersTest, ButtonDownOnReadOnlyItemsAndChangeReentry)
{
    // A container with no owner; AddAction creates an item named by its field.
    TActionsContainer actions(nullptr);
    TActionsCollectionItem* supplier = actions.AddAction("SUPPLIER");
    int afterEdit = 0;
    // AfterEdit counts calls, and the button handler always claims the press.
    supplier->AfterEdit.Set([&](component::TObject*) { ++afterEdit; });
    supplier->OnButtonDown.Set([](component::TObject*, bool& handled) { handled = true; });

    bool handled = false;
    // An accepted press makes the item the container's active one, and DoActiveAfterEdit then
    // forwards to it.
    supplier->DoButtonDown(supplier, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(supplier, actions.ActiveItem);
    actions.DoActiveAfterEdit();
    EXPECT_EQ(1, afterEdit);

    supplier->ReadOnly = true;
    handled = false;
    // A read-only item still reports the press as handled but clears the active item, so the next
    // DoActiveAfterEdit reaches nobody.
    supplier->DoButtonDown(supplier, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(nullptr, actions.ActiveItem);
    actions.DoActiveAfterEdit();
    EXPECT_EQ(1, afterEdit) << "nothing active after a refused button";

    int changes = 0;
    // The handler calls DoChange again from inside. InChange keeps that second call from running
    // OnChange and is clear again once the outer call returns.
    supplier->OnChange.Set([&](component::TObject* sender) {
        ++changes;
        static_cast<TActionsCollectionItem*>(sender)->DoChange(sender); // re-entry is ignored
    });
    supplier->DoChange(nullptr);
    EXPECT_EQ(1, changes);
    EXPECT_FALSE(supplier->InChange);
}

TEST(KsContainersTest, LookupAndDisplayNames)
{
    TActionsContainer actions(nullptr);
    actions.AddAction("PRICE");
    // FindAction ignores case, so price finds PRICE, and it returns null for an unknown name;
    // ActionByName throws instead.
    EXPECT_EQ(actions.GetAction(0), actions.FindAction("price"));
    EXPECT_EQ(nullptr, actions.FindAction("QTY"));
    try {
        actions.ActionByName("QTY");
        FAIL();
    } catch (const base::Exception& e) {
        EXPECT_STREQ("Action \"QTY\" not found.", e.what());
    }
    EXPECT_EQ("PRICE", actions.GetAction(0)->DisplayName());
    // An item with no field name shows its kind, Action or Field, as its display name.
    EXPECT_EQ("Action", actions.AddAction("")->DisplayName());
    TFieldsContainer fields(nullptr);
    auto* column = static_cast<TFieldsCollectionItem*>(fields.Fields()->Add());
    EXPECT_EQ("Field", column->DisplayName());
    EXPECT_EQ("Grid", fields.DesignName);
    EXPECT_EQ("Actions", actions.DesignName);

    // Narrowed operations and an assigned event show that ResetActions clears the items, restores
    // AllOperations and unassigns the event.
    actions.AllowedOperations = 1u << alopInsert;
    actions.OnCalcFields.Set([](component::TObject*) {});
    actions.ResetActions();
    EXPECT_EQ(0, actions.ActionCount());
    EXPECT_EQ(AllOperations, actions.AllowedOperations);
    EXPECT_FALSE(actions.OnCalcFields.Assigned());
}

TEST(KsContainersTest, StreamKeepsItemsAndAllowedOperations)
{
    // Registration lets ReadComponent find the class when reading the stream back.
    component::RegisterClass(TActionsContainer::StaticClass());
    TActionsContainer source(nullptr);
    source.SetName("Actions1");
    TActionsCollectionItem* a = source.AddAction("SUPPLIER");
    a->LimitGroup = 42;
    a->NameSpace = "SYS";
    a->StyleDropDown = true;
    a->DataType = 7;
    source.AllowedOperations = (1u << alopInsert) | (1u << alopDelete);
    const std::string data = component::WriteComponentBinary(&source);
    // The text form names the set member, so AllowedOperations is written as a set of names.
    EXPECT_NE(std::string::npos, component::ObjectBinaryToText(data).find("alopInsert"));

    TActionsContainer copy(nullptr);
    // Reading into a fresh container must restore every item field set above and exactly the two
    // allowed operations.
    component::ReadComponent(data, &copy);
    ASSERT_EQ(1, copy.ActionCount());
    EXPECT_EQ("SUPPLIER", copy.GetAction(0)->FieldName());
    EXPECT_EQ(42, copy.GetAction(0)->LimitGroup);
    EXPECT_EQ("SYS", copy.GetAction(0)->NameSpace);
    EXPECT_TRUE(copy.GetAction(0)->StyleDropDown);
    EXPECT_EQ(7, copy.GetAction(0)->DataType);
    EXPECT_TRUE(copy.Allows(alopInsert));
    EXPECT_FALSE(copy.Allows(alopUpdate));
    EXPECT_TRUE(copy.Allows(alopDelete));
}

class KsContainersDbTest : public test::ObjectsTest
{
};

TEST_F(KsContainersDbTest, InitItemFillsFromTheDictionary)
{
    // The data table, its KSN$TABLE entry and one KSN$FIELDS row per column make up the dictionary
    // that InitItem reads.
    Exec("create table PARTS_DOC (ID integer not null primary key, SUPPLIER integer, PRICE numeric(18,2))");
    Exec("insert into KSN$TABLE (TableName, FIELD_ID) values ('PARTS_DOC', 'ID')");
    const int suppliers = NewObject(0, true, "Suppliers");
    // SUPPLIER gets a group, FLAGS, a namespace and a length; PRICE gets only two decimals.
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, GID, FLAGS, NAME_SPACE, FIELDLEN) "
         "values (gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'SUPPLIER', 'F', 1, " +
         std::to_string(suppliers) + ", 1, 'SUP', 30)");
    Exec("insert into KSN$FIELDS (ID, TABLENAME, FIELDNAME, FieldMode, Number, FIELDDEC) "
         "values (gen_id(KSN$GEN_SYSTEM, 1), 'PARTS_DOC', 'PRICE', 'F', 2, 2)");
    Start();

    TActionsContainer actions(nullptr);
    auto* a = actions.AddAction("");
    // From the SUPPLIER row the item takes its field name, LimitGroup from GID, StyleDropDown set,
    // and the namespace from NAME_SPACE.
    actions.InitItem(a, "PARTS_DOC", "SUPPLIER");
    EXPECT_EQ("SUPPLIER", a->FieldName());
    EXPECT_EQ(suppliers, a->LimitGroup);
    EXPECT_TRUE(a->StyleDropDown);
    EXPECT_EQ("SUP", a->NameSpace);
    auto* p = actions.AddAction("");
    actions.InitItem(p, "PARTS_DOC", "PRICE");
    // PRICE has no GID, so LimitGroup stays 0.
    EXPECT_EQ(2, p->DecimalPlaces);
    EXPECT_EQ(0, p->LimitGroup);

    auto* none = actions.AddAction("KEEP");
    // Names match exactly, so a lower-case field or an unknown table leaves the item as it was.
    actions.InitItem(none, "PARTS_DOC", "price"); // names are exact
    actions.InitItem(none, "NO_TABLE", "PRICE");
    EXPECT_EQ("KEEP", none->FieldName());

    TFieldsContainer fields(nullptr);
    auto* f = static_cast<TFieldsCollectionItem*>(fields.Fields()->Add());
    // A grid column reads the same row. With no title, the caption is the field name, and FIELDLEN
    // 30 becomes the display width.
    fields.InitItem(f, "PARTS_DOC", "SUPPLIER");
    EXPECT_EQ("SUPPLIER", f->Caption()) << "no title: the field name";
    EXPECT_EQ(30, f->DisplayWidth());
}

TEST_F(KsContainersDbTest, SetTextRunsCalcFieldsOnlyAfterTheOutermostChange)
{
    Exec("create table NOTES (ID integer not null primary key, NOTE varchar(20))");
    Exec("insert into NOTES (ID, NOTE) values (1, 'a')");
    Start();
    // A dataset on its own transaction, put in edit so DoSetText can write NOTE.
    db::TIBTransaction tr(session->DB.get());
    data::TIBDataSet ds;
    ds.SetDatabase(session->DB.get());
    ds.SetTransaction(&tr);
    ds.SelectSQL().SetText("select ID, NOTE from NOTES");
    ds.ModifySQL().SetText("update NOTES set NOTE = :NOTE where ID = :OLD_ID");
    ds.Open();
    ds.Edit();
    data::TField& field = ds.FieldByName("NOTE");
    TActionsContainer actions(nullptr);
    TActionsCollectionItem* price = actions.AddAction("NOTE");
    int afterEdit = 0, calc = 0;
    // AfterEdit must already see the new value in the field.
    price->AfterEdit.Set([&](component::TObject* sender) {
        EXPECT_EQ(price, sender);
        EXPECT_EQ("12", field.AsString()) << "the value is in place first";
        ++afterEdit;
    });
    actions.OnCalcFields.Set([&](component::TObject* sender) {
        EXPECT_EQ(&actions, sender);
        ++calc;
    });

    // At update level zero, writing the text runs AfterEdit, then OnCalcFields once, and leaves
    // the level at 0 again.
    price->DoSetText(&field, "12");
    EXPECT_EQ(1, afterEdit);
    EXPECT_EQ(1, calc);
    EXPECT_EQ(0, actions.UpdateCount);

    // Inside an outer BeginUpdate the write runs AfterEdit but not OnCalcFields. EndUpdate alone
    // does not run it either: calc stays 1 until the explicit DoCalcFields.
    actions.BeginUpdate(); // an outer change, as a new record's set-up
    price->DoSetText(&field, "12");
    EXPECT_EQ(2, afterEdit);
    EXPECT_EQ(1, calc) << "not inside an open update";
    actions.EndUpdate();
    actions.DoCalcFields();
    EXPECT_EQ(2, calc);

    // A failing conversion still closes the update level.
    price->AfterEdit.Set([](component::TObject*) { throw base::Exception("bad"); });
    // The throwing AfterEdit propagates, but the level taken by DoSetText is released on the way
    // out.
    EXPECT_THROW(price->DoSetText(&field, "x"), base::Exception);
    EXPECT_EQ(0, actions.UpdateCount);
}

} // namespace

namespace {

TEST(FieldCaptionsTest, ColumnsTakeTheirLanguageAndKeepCaptionsInStreams)
{
    using namespace orv::objects;
    // The container and both caption classes are registered so the stream reader can build the
    // caption collection.
    component::RegisterClasses({TFieldsContainer::StaticClass(), TCaptionCollection::StaticClass(),
                                TCaptionCollectionItem::StaticClass()});
    TFieldsContainer grid(nullptr);
    grid.SetName("Grid1");
    auto* price = static_cast<TFieldsCollectionItem*>(grid.Fields()->Add());
    price->SetFieldName("PRICE");
    price->SetCaption("Price");
    auto* plain = static_cast<TFieldsCollectionItem*>(grid.Fields()->Add());
    plain->SetFieldName("NOTE");
    plain->SetCaption("Note");
    // The grid owns the column's captions, and only PRICE gets a German one.
    EXPECT_EQ(&grid, price->GetCaptionOwner());
    TCaptionCollectionItem* ger = price->GetCaptions()->Add();
    ger->SetLanguage("GER");
    ger->SetCaption("Preis");

    const std::string data = component::WriteComponentBinary(&grid);
    const std::string text = component::ObjectBinaryToText(data);
    // CaptionTranslate appears exactly once in the text, for the one column with captions.
    EXPECT_EQ(text.find("CaptionTranslate"), text.rfind("CaptionTranslate")) << "only the column with captions";
    EXPECT_NE(std::string::npos, text.find("CaptionTranslate"));

    TFieldsContainer copy(nullptr);
    component::ReadComponent(data, &copy);
    // Language codes match without regard to case, so ger selects the GER caption.
    copy.SetLanguage("ger");
    EXPECT_EQ("Preis", copy.FindField("PRICE")->Caption());
    EXPECT_EQ("Note", copy.FindField("NOTE")->Caption()) << "no caption in that language keeps it";
    // No column has a FRA entry, so each caption stays as the last language left it.
    copy.SetLanguage("FRA");
    EXPECT_EQ("Preis", copy.FindField("PRICE")->Caption());
}

} // namespace
