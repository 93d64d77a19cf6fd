/*
 * Tests how the editor hub and the class editor core save, close, commit and refresh open classes.
 * The fixture defines Held with one procedure, Value, returning 1, and opens it for editing. Edit
 * replaces that text and marks the class modified; Stored reads the saved text from the IsLock=1
 * row. The scripted view answers the editor's questions from the SaveAnswers and ConfirmAnswers
 * queues in order, and it records what was asked and reported in Asked and Errors. Tests check
 * that the queues end up empty, to show that each queued answer was used.
 */
#include "repository/designer/tests/DesignerTestSupport.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "repository/designer/DesignItems.h"

namespace orv::repository::designer::test {
namespace {

using platform::base::EAbort;

class SysDesignerTest : public DesignerTestBase
{
protected:
    void SetUp() override
    {
        DesignerTestBase::SetUp();
        TClassItems items;
        items.Functions.push_back({"", "Value", "RETURN 1", ""});
        Define("Held", "Object", items, true);
        store->Commit();
        obj = editor->OpenClass(rps, "Held", false);
        ASSERT_NE(nullptr, obj);
    }
    // Setting the modified flag is what makes the save and close paths treat the text as unsaved.
    void Edit(const std::string& text)
    {
        obj->Functions.Items(0)->Text = text;
        obj->SetModified(true);
    }
    std::string Stored() { return Value("select xText from KSN$RPS_FUNC where IsLock=1 and Name='Value'"); }
    TMyObjText* obj = nullptr;
};

TEST_F(SysDesignerTest, PrepareCommitSavesOrKeepsTheEditorsText)
{
    const struct
    {
        const char* what;
        bool modified;
        TSaveAnswer answer;
        bool keepEdit;
        const char* stored;
        const char* shown;
        bool readOnly;
    } cases[] = {
        {"unmodified, no keep", false, TSaveAnswer::Yes, false, "RETURN 1", "RETURN 1", true},
        {"saved, keep", true, TSaveAnswer::Yes, true, "RETURN 2", "RETURN 2", false},
        {"not saved, keep: edits stay editable", true, TSaveAnswer::No, true, "RETURN 1", "RETURN 2", false},
        {"not saved, no keep: the edits stay, read-only", true, TSaveAnswer::No, false, "RETURN 1", "RETURN 2", true},
    };
    // Each case first makes the class editable and saves "RETURN 1", so the cases do not depend on
    // one another; only modified cases queue a save answer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        obj->ReadOnly = false;
        Edit("RETURN 1");
        editor->SaveClass(false, obj);
        if (c.modified) {
            Edit("RETURN 2");
            view.SaveAnswers.push_back(c.answer);
        }
        // The lower-case name still finds Held, so the lookup does not depend on case.
        SysDesigner()->PrepareCommit(rps.get(), "held", c.keepEdit);
        EXPECT_TRUE(view.SaveAnswers.empty());
        store->Commit();
        EXPECT_EQ(c.stored, Stored());
        EXPECT_EQ(c.shown, obj->Functions.Items(0)->Text);
        EXPECT_EQ(c.readOnly, obj->ReadOnly);
        // Modified stays set exactly when the editor shows text the store lacks, as in the two
        // "not saved" cases, where RETURN 2 is shown and RETURN 1 is stored.
        EXPECT_EQ(std::string(c.stored) != c.shown, obj->Modified);
    }
    Edit("RETURN 3");
    obj->ReadOnly = false;
    // Cancel aborts the commit with EAbort and leaves the class editable.
    view.SaveAnswers.push_back(TSaveAnswer::Cancel);
    EXPECT_THROW(SysDesigner()->PrepareCommit(rps.get(), "Held", false), EAbort);
    EXPECT_FALSE(obj->ReadOnly);
}

TEST_F(SysDesignerTest, CheckOutAndUndoAskBeforeClosingAModifiedClass)
{
    // Cancel keeps the class open with its edits.
    Edit("RETURN 5");
    view.SaveAnswers.push_back(TSaveAnswer::Cancel);
    EXPECT_THROW(SysDesigner()->CloseClass(rps.get(), "Held"), EAbort);
    // The comma expression queues Cancel and then calls UndoClass, both inside the EXPECT_THROW.
    EXPECT_THROW((view.SaveAnswers.push_back(TSaveAnswer::Cancel), SysDesigner()->UndoClass(rps.get(), "Held")),
                 EAbort);
    // After both cancels Held is still the one open class.
    ASSERT_EQ(1u, editor->Classes().size());

    // Yes saves before closing.
    view.SaveAnswers.push_back(TSaveAnswer::Yes);
    // Closing by the upper-case name saves the edit, closes the class and clears the current
    // class.
    SysDesigner()->CloseClass(rps.get(), "HELD");
    EXPECT_TRUE(editor->Classes().empty());
    EXPECT_EQ(nullptr, editor->Current());
    store->Commit();
    EXPECT_EQ("RETURN 5", Stored());

    // A read-only copy cannot be saved: the user confirms the loss.
    obj = editor->OpenClass(rps, "Held", true);
    Edit("RETURN 6");
    // The read-only copy cannot be saved, so the user is asked to confirm losing the edit; false
    // aborts and true closes.
    view.ConfirmAnswers.push_back(false);
    EXPECT_THROW(SysDesigner()->CloseClass(rps.get(), "Held"), EAbort);
    view.ConfirmAnswers.push_back(true);
    SysDesigner()->CloseClass(rps.get(), "Held");
    EXPECT_TRUE(editor->Classes().empty());
    // Nothing open: nothing asked.
    SysDesigner()->UndoClass(rps.get(), "Held");
    EXPECT_TRUE(view.SaveAnswers.empty() && view.ConfirmAnswers.empty());
}

// A class closed through the hub lets its designer go also while an open
// class derives from it: the parent the derived class keeps gets a fresh
// designer over the stored form, and edits never saved go with the old one.
TEST_F(SysDesignerTest, AClosedClassFreesItsDesignerAlsoWhenItIsAParent)
{
    // The two passes use different class names, so the second pass does not meet the classes the
    // first one created.
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "UndoClass" : "CloseClass");
        rps->CreateClass(undo ? "Base2" : "Base", "SysFrameGrid");
        rps->CreateClass(undo ? "Derived2" : "Derived", undo ? "Base2" : "Base");
        store->Commit();
        TMyObjText* base = editor->OpenClass(rps, undo ? "Base2" : "Base", false);
        ASSERT_NE(nullptr, base);
        AddControl(base->Designer(), "Edit1");
        editor->SaveClass(false, base);
        TMyObjText* derived = editor->OpenClass(rps, undo ? "Derived2" : "Derived", false);
        ASSERT_NE(nullptr, derived);
        ASSERT_EQ(base, derived->Parent.get());
        // On the closed class's canvas, never saved.
        AddControl(base->Designer(), "Stray");
        if (undo)
            SysDesigner()->UndoClass(rps.get(), "Base2");
        else
            SysDesigner()->CloseClass(rps.get(), "Base");
        // The hub no longer lists the closed class, yet the derived class still has a parent, now
        // over the stored form.
        EXPECT_EQ(nullptr, editor->FindObjText(rps.get(), undo ? "Base2" : "Base"));
        ASSERT_NE(nullptr, derived->Parent);
        IKestrinClassInterface* parentDesigner = derived->Parent->Designer();
        ASSERT_NE(nullptr, parentDesigner);
        EXPECT_EQ(nullptr, Control(parentDesigner, "Stray")) << "the closed class kept its designer";
        EXPECT_NE(nullptr, Control(parentDesigner, "Edit1"));
        // The derived class still stores only its own differences.
        AddControl(derived->Designer(), "Own");
        editor->SaveClass(false, derived);
        store->Commit();
        const std::string form = StoredForm(undo ? "Derived2" : "Derived");
        EXPECT_NE(std::string::npos, form.find("object Own"));
        EXPECT_NE(std::string::npos, form.find("inherited Edit1")) << form;
        EXPECT_EQ(std::string::npos, form.find("object Edit1")) << form;
        // Removing the derived class leaves the editor empty for the next pass.
        editor->RemoveClass(derived);
    }
}

// Edits a commit left in the read-only copy (not saved, not kept checked
// out) go at the window's or the program's close only when the user says so.
TEST_F(SysDesignerTest, EditsLeftReadOnlyByACommitAreDroppedOnlyWhenConfirmed)
{
    Edit("RETURN 7");
    view.SaveAnswers.push_back(TSaveAnswer::No);
    // Answering No without keeping the class checked out leaves it both read-only and modified,
    // the state the rest of the test needs.
    SysDesigner()->PrepareCommit(rps.get(), "Held", false);
    ASSERT_TRUE(obj->ReadOnly && obj->Modified);
    view.Asked.clear();
    view.ConfirmAnswers.push_back(false);
    // Refusing the confirmation makes CloseAll return false with the class and its edit still
    // there and no error shown.
    EXPECT_FALSE(editor->CloseAll());
    EXPECT_EQ((std::vector<std::string>{"Unsaved changes to HELD will be lost. Continue?"}), view.Asked);
    EXPECT_TRUE(view.Errors.empty());
    ASSERT_EQ(1u, editor->Classes().size());
    EXPECT_EQ("RETURN 7", obj->Functions.Items(0)->Text);
    view.ConfirmAnswers.push_back(true);
    EXPECT_TRUE(editor->CloseAll());
    EXPECT_TRUE(editor->Classes().empty());
}

TEST_F(SysDesignerTest, ReadOnlyClassIsNeverWrittenAndSaveAsksOnlyWhenModified)
{
    // A read-only class refuses to save either way: the prompted save reports "Text Read Only" and
    // returns No, and the direct save throws; the store keeps RETURN 1.
    obj->ReadOnly = true;
    Edit("RETURN 9");
    EXPECT_EQ(TSaveAnswer::No, editor->SaveClass(true, obj));
    EXPECT_EQ((std::vector<std::string>{"Text Read Only"}), view.Errors);
    EXPECT_THROW(editor->SaveClass(false, obj), platform::base::Exception);
    store->Commit();
    EXPECT_EQ("RETURN 1", Stored());

    obj->ReadOnly = false;
    obj->SetModified(false);
    // An unmodified class returns No without asking anything.
    EXPECT_EQ(TSaveAnswer::No, editor->SaveClass(true, obj));
    EXPECT_TRUE(view.Asked.empty());
    Edit("RETURN 4");
    view.SaveAnswers.push_back(TSaveAnswer::Yes);
    EXPECT_EQ(TSaveAnswer::Yes, editor->SaveClass(true, obj));
    // The question names the class in upper case.
    EXPECT_EQ((std::vector<std::string>{"Save changes to HELD?"}), view.Asked);
}

TEST_F(SysDesignerTest, CloseAllStopsAtCancelAndKeepsEarlierAnswers)
{
    Define("Second", "Object", {}, true);
    Define("Third", "Object", {}, true);
    store->Commit();
    TMyObjText* second = editor->OpenClass(rps, "Second", false);
    TMyObjText* third = editor->OpenClass(rps, "Third", false);
    // All three classes are modified here; Held is the first to be asked.
    for (TMyObjText* o : {obj, second, third})
        editor->NewProc(o, "Added", "", "", "RETURN 0");
    view.SaveAnswers = {TSaveAnswer::Yes, TSaveAnswer::Cancel};
    // Yes saves Held, and Cancel on Second stops CloseAll, so Third is never asked and all three
    // stay open.
    EXPECT_FALSE(editor->CloseAll());
    EXPECT_EQ(3u, editor->Classes().size());
    EXPECT_FALSE(obj->Modified);
    EXPECT_TRUE(second->Modified && third->Modified);
    // Two answers are enough: Held was saved, so only Second and Third are asked.
    view.SaveAnswers = {TSaveAnswer::No, TSaveAnswer::No};
    EXPECT_TRUE(editor->CloseAll());
    EXPECT_TRUE(editor->Classes().empty());
}

TEST_F(SysDesignerTest, ParentsFollowACommitMadeElsewhere)
{
    rps->CreateClass("Base", "SysFrameGrid");
    rps->CreateClass("Derived", "Base");
    store->Commit();
    TMyObjText* derived = editor->OpenClass(rps, "Derived", false);
    ASSERT_NE(nullptr, derived->Parent);
    EXPECT_EQ(nullptr, Control(derived->Designer(), "Edit1"));

    // Another editor session changes and commits the parent.
    {
        TScriptedView otherView;
        TClassEditorCore other(&otherView);
        // The shared container is this session's: the other one reads its own.
        SetSysDesigner(std::make_unique<TSysDesigner>([&] { return &other; }));
        auto repo2 = store->OpenRepository("MAIN");
        TMyObjText* base = other.OpenClass(repo2, "Base", false);
        // The other session opens its own copy of Base, not the parent this session's derived
        // class holds.
        ASSERT_NE(derived->Parent.get(), base);
        AddControl(base->Designer(), "Edit1")->SetWidth(33);
        other.SaveClass(false, base);
        repo2->CheckIn("Base", "", 0);
        SetSysDesigner(std::make_unique<TSysDesigner>([this] { return editor.get(); }));
    }
    // The refresh, by the upper-case name, makes the derived class show the parent's committed
    // Edit1 with width 33.
    editor->RefreshClass(rps.get(), "BASE");
    ASSERT_NE(nullptr, Control(derived->Designer(), "Edit1"));
    EXPECT_EQ(33, Control(derived->Designer(), "Edit1")->Width());
}

TEST_F(SysDesignerTest, ClassesThatNameEachOtherAsParentOpenAndLetOthersCommit)
{
    // Renames without their references can leave two classes each naming
    // the other as parent.
    Define("Ring1", "Object");
    // Ring1 is parent of Ring2 and Ring2 of Ring3; renaming Ring1 away and Ring3 to Ring1 leaves
    // the new Ring1 under Ring2 while Ring2 still names Ring1 as parent.
    Define("Ring2", "Ring1");
    Define("Ring3", "Ring2");
    rps->RenameClass("Ring1", "Gone", false);
    rps->RenameClass("Ring3", "Ring1", false);
    store->Commit();
    // The class opens read-only and takes RING2 as parent without looping.
    TMyObjText* ring = editor->OpenClass(rps, "Ring1", true);
    ASSERT_NE(nullptr, ring);
    ASSERT_NE(nullptr, ring->Parent);
    EXPECT_EQ("RING2", ring->Parent->Name);

    // Another class published while the ring is open.
    Edit("RETURN 4");
    editor->SaveClass(false, obj);
    rps->CheckIn("Held", "", 0);
    // Refreshing Held while the ring is open keeps its committed text.
    editor->RefreshClass(rps.get(), "Held");
    EXPECT_EQ("RETURN 4", obj->Functions.Items(0)->Text);
    editor->RemoveClass(ring);
}

TEST_F(SysDesignerTest, RenamedComponentsCarryTheirEventProcedures)
{
    rps->CreateClass("Form", "SysFrameGrid");
    store->Commit();
    TMyObjText* form = editor->OpenClass(rps, "Form", false);
    TTestControl* button = AddControl(form->Designer(), "Button1");
    // Passing the button ties this procedure to the component; the "Gone" procedure names a
    // component that is not on the form.
    editor->NewProc(form, "OnClick", "Button1", "", "RETURN 1", button);
    editor->NewProc(form, "OnClick", "Gone", "", "RETURN 2");
    button->SetName("btOK");
    // Only the procedure tied to the renamed button takes the new name; the other keeps "Gone".
    SysDesigner()->ComponentsRenamed(form->Designer());
    EXPECT_EQ("btOK", form->Functions.Items(0)->VarName);
    EXPECT_EQ("Gone", form->Functions.Items(1)->VarName);
    EXPECT_EQ(form->Designer(), SysDesigner()->GetCurrentDesigner());
    // Saving through the hub writes the renamed procedure under btOK.
    SysDesigner()->SaveDesigner(form->Designer());
    store->Commit();
    EXPECT_EQ((std::vector<std::string>{"btOK|OnClick", "Gone|OnClick"}),
              Rows("select VarName, Name from KSN$RPS_FUNC where IsProp=0 and IsLock=1 and ObjID=(select ID from "
                   "KSN$RPS_OBJ where Name='Form' and IsLock=1) order by UpVarName"));
}

// A class becomes a component of its designer: a name the designers cannot
// take is refused when the class is made, and the message says the rule.
TEST(ClassName, ANameTheDesignersCannotTakeIsRefusedAtCreation)
{
    // A name with Cyrillic letters, one starting with a digit, one with a space and one with a
    // hyphen are each refused, and the message states the rule.
    for (const std::string& name : {platform::base::FromUtf8("ОтчётВалюты"), std::string("1st"),
                                   std::string("Rates report"), std::string("A-B")}) {
        SCOPED_TRACE(name);
        try {
            CheckClassName(name);
            ADD_FAILURE() << "accepted";
        } catch (const platform::base::Exception& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("starts with a Latin letter")) << e.what();
        }
    }
    // A leading underscore and a one-letter name are accepted.
    for (const char* name : {"CurrencyReport", "_Rates2", "x"})
        EXPECT_NO_THROW(CheckClassName(name)) << name;
}

} // namespace
} // namespace orv::repository::designer::test
