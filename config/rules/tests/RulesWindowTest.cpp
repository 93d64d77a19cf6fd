// The posting-rules window and trigger viewer on the offscreen platform,
// end to end: a rule defined in the window, saved with the triggers
// rebuilt, a document inserted through SQL posts its entry.

#include "config/rules/ConfigControls.h"
#include "config/rules/TfmTableProp.h"
#include "config/rules/tests/RulesFixture.h"
#include "testsupport/GridTyping.h"

#include "core/TFormsControl.h"
#include "core/UnsavedWork.h"
#include "objects/KsControls.h"
#include "objects/tests/QueuedPicker.h"
#include "platform/base/Exception.h"
#include "platform/editor/SourceEdit.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/UpDown.h"
#include "platform/data/IBDataSet.h"
#include "platform/data/Field.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/IBDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <deque>
#include "testsupport/WidgetShot.h"

namespace orv::config::rules::test {
namespace {

using platform::ui::TCustomForm;

class RulesWindowTest : public RulesTest
{
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        forms = std::make_unique<core::TFormsControl>();
        objects::test::SetQueuedPicker(picks, &roots);
        platform::ui::TDialogService::Reset();
    }
    void TearDown() override
    {
        objects::SetObjectPicker(nullptr);
        TCustomForm::ResetModalAnswers();
        delete &TriggerView();
        // Closed windows free themselves on a posted message: before the session goes.
        platform::ui::Application().ProcessMessages();
        forms.reset();
        RulesTest::TearDown();
    }
    static void Shot(TCustomForm& form, const std::string& name)
    {
        EXPECT_TRUE(orv::testing::SaveShot(form.Widget(), name));
    }

    std::unique_ptr<core::TFormsControl> forms;
    std::deque<int> picks;
    std::vector<int> roots;
};

TEST_F(RulesWindowTest, RuleDefinedInTheWindowPostsADocument)
{
    TfmTableProp* w = OpenTransactionRules(Id("F"), "DOC");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Transactions Rules");
    EXPECT_EQ(OpenTransactionRules(Id("F"), "DOC"), w);
    EXPECT_FALSE(w->imOwner->Enabled());
    EXPECT_EQ(w->imFields->Count(), 6);

    // A new rule: the amount typed, the date proposed, accounts picked.
    w->edSum->SetText("%AMOUNT");
    EXPECT_EQ(w->edDate->Text(), "%DDATE");
    w->dgRules->SetCellText(w->dgRules->VisibleColumn(0), "1");
    picks = {Id("CASH"), Id("REV")};
    w->btObj[0]->Click();
    w->btObj[4]->Click();
    EXPECT_EQ(roots, (std::vector<int>{session->AccountRootId(), session->AccountRootId()}));
    EXPECT_EQ(w->edObj[0]->Text(), "CASH");
    EXPECT_EQ(w->edObj[4]->Text(), "REV");
    EXPECT_TRUE(w->lbDollar[0]->Visible());
    EXPECT_FALSE(w->lbDollar[1]->Visible());
    // The fields menu fills the first debit object with a row column.
    w->ppFields->SetPopupComponent(w->edObj[1]);
    w->imFields->Items(1)->Click();
    EXPECT_EQ(w->edObj[1]->Text(), "%GID");
    w->edObj[1]->SetText("");
    w->mmTitle->SetText("'Invoice ' || %NUM");
    w->Rules().Rules().Post(); // as leaving the row in the grid does
    EXPECT_EQ(w->edObj[0]->Text(), "CASH");
    Shot(*w, "issue30-rules.png");

    // The viewer shows the generated texts without running them.
    std::string insertText;
    TCustomForm::AnswerModal([&](TCustomForm& form) {
        auto& view = dynamic_cast<TfmTriggerView&>(form);
        EXPECT_EQ(view.Caption(), "Trigger View");
        insertText = view.mm[0]->Text();
        view.btClose->Click();
    });
    w->btView->Click();
    EXPECT_NE(insertText.find("KSN$TRN"), std::string::npos);
    EXPECT_EQ(IntValue("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$DOC$'"), 0);

    w->btOK->Click();
    EXPECT_EQ(IntValue("select count(*) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'KSN$DOC$'"), 5);
    ExecSQL("insert into DOC (GID, DDATE, NUM, AMOUNT) values (" + N("F") + ", '2026-03-01', 12, 250)");
    EXPECT_EQ(Rows("select DR, CR, xSum from TRN"), std::vector<std::string>{N("CASH") + "|" + N("REV") + "|250.00"});
    EXPECT_EQ(Value("select TITLE from obj where ID = (select ID from DOC)"), "Invoice 12");
}

TEST_F(RulesWindowTest, TypingOverAFixedAccountAndCancelling)
{
    ExecSQL("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR) values (" +
            N("F") + ", 'DOC', 1, 0, '%DDATE', '%AMOUNT', " + N("CASH") + ", " + N("REV") + ")");
    TfmTableProp* w = OpenTransactionRules(Id("F"), "DOC");
    EXPECT_EQ(w->edObj[0]->Text(), "CASH");
    // The grid shows a fixed account by its title.
    platform::grid::TColumn* debit = w->dgRules->VisibleColumn(1);
    EXPECT_EQ(debit->CellText(*debit->Field()), "CASH");
    EXPECT_TRUE(w->lbDollar[0]->Visible());
    w->edObj[0]->SetText("%GID");
    EXPECT_FALSE(w->lbDollar[0]->Visible());
    // Ctrl+Enter in the edit picks as its ellipsis does; Enter alone does not.
    picks = {Id("CASH")};
    int key = platform::ui::VK_RETURN;
    w->edObj[0]->OnKeyDown(w->edObj[0], key, 0);
    EXPECT_EQ(w->edObj[0]->Text(), "%GID");
    w->edObj[0]->OnKeyDown(w->edObj[0], key, 1u << platform::ui::ssCtrl);
    EXPECT_EQ(w->edObj[0]->Text(), "CASH");
    EXPECT_TRUE(w->lbDollar[0]->Visible());
    w->edPosition->SetText("");
    w->cbUseDef->SetChecked(true);
    EXPECT_EQ(w->Texts().DefGroup, Id("F"));
    w->btCancel->Click();
    EXPECT_EQ(Value("select ID_DR from KSN$TableRule"), N("CASH"));
    // The lines of the same folder: the document is their owner table.
    TfmTableProp* lines = OpenTransactionRules(Id("F"), "DOCLINE");
    EXPECT_TRUE(lines->imOwner->Enabled());
    lines->ppFields->SetPopupComponent(lines->edSum);
    lines->imOwner->Items(5)->Click();
    EXPECT_EQ(lines->edSum->Text(), "DOC.AMOUNT");
    platform::ui::TDialogService::AnswerMessage(platform::ui::mrNo);
    lines->Close();
    EXPECT_EQ(0, platform::ui::TDialogService::PendingAnswers());
    EXPECT_EQ(IntValue("select count(*) from KSN$TableRule where TableName = 'DOCLINE'"), 0);
}

// A stored rule's number typed over in its cell and confirmed by OK's
// accelerator key, or by OK with the focus still in the cell, is stored:
// the first key put the rule into edit mode, so the save takes the cell.
TEST_F(RulesWindowTest, ARuleTypedOverAndConfirmedByOKIsStored)
{
    ExecSQL("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR) values (" +
            N("F") + ", 'DOC', 1, 0, '%DDATE', '%AMOUNT', " + N("CASH") + ", " + N("REV") + ")");
    const struct
    {
        const char* what;
        const char* typed;
        std::function<void(TfmTableProp&)> confirm;
    } cases[] = {
        {"Alt+O", "7",
         [](TfmTableProp& w) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
             // The button shows its press for a moment before it clicks.
             EXPECT_TRUE(QTest::qWaitFor([&] { return !w.Visible(); }, 5000));
         }},
        {"OK", "8", [](TfmTableProp& w) { w.btOK->Click(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TfmTableProp* w = OpenTransactionRules(Id("F"), "DOC");
        w->Show();
        QApplication::setActiveWindow(w->Widget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w->Widget()));
        QTableView* view = w->dgRules->View();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClicks(view, c.typed);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(view, editor) << "the number is still in its cell editor";
        ASSERT_TRUE(view->isAncestorOf(editor));
        c.confirm(*w);
        EXPECT_FALSE(w->Visible()) << "the window closed";
        EXPECT_EQ(c.typed, Value("select NumRule from KSN$TableRule where TableName = 'DOC'"));
        EXPECT_EQ(0u, platform::ui::TDialogService::Shown().size());
        platform::ui::Application().ProcessMessages();
    }
}

TEST_F(RulesWindowTest, TriggerPositionIsASmallWholeNumber)
{
    ExecSQL("insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR) values (" +
            N("F") + ", 'DOC', 1, 0, '%DDATE', '%AMOUNT', " + N("CASH") + ", " + N("REV") + ")");
    TfmTableProp* w = OpenTransactionRules(Id("F"), "DOC");
    const std::string stored = Value("select TRIGGER_POS from KSN$TABLE where TableName = 'DOC'");
    // The server keeps the position as a small number: whatever it cannot
    // take is refused with a message, and nothing is written.
    for (const char* text : {"abc", "12x", "1.5", "-1", "32768", "99999999999"}) {
        SCOPED_TRACE(text);
        w->edPosition->SetText(text);
        try {
            w->btApply->Click();
            ADD_FAILURE() << "saved";
        } catch (const platform::base::Exception& e) {
            EXPECT_EQ(e.Message(), "The trigger position must be a whole number from 0 to 32767.");
        }
        EXPECT_EQ(Value("select TRIGGER_POS from KSN$TABLE where TableName = 'DOC'"), stored);
    }
    EXPECT_TRUE(w->Visible());
    // The up-down beside it steps the number, from what is typed.
    EXPECT_EQ(w->udPosition->Associate(), w->edPosition);
    w->edPosition->SetText(" 24 ");
    w->udPosition->Click(platform::ui::btNext);
    EXPECT_EQ(w->edPosition->Text(), "25");
    w->pc->SetActivePage(w->tsProperties);
    Shot(*w, "rules-position.png");
    w->btOK->Click();
    EXPECT_EQ(IntValue("select TRIGGER_POS from KSN$TABLE where TableName = 'DOC'"), 25);
    EXPECT_EQ(IntValue("select min(RDB$TRIGGER_SEQUENCE) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with "
                       "'KSN$DOC$'"),
              25);
}

// The "%" button opens the fields menu for the edit that has the focus,
// whichever edit was right-clicked before; with the focus elsewhere the
// menu fills nothing.
TEST_F(RulesWindowTest, TheFieldsButtonServesTheFocusedEdit)
{
    TfmTableProp* w = OpenTransactionRules(Id("F"), "DOC");
    ASSERT_TRUE(QTest::qWaitForWindowActive(w->Widget()));
    auto clickButton = [w] {
        // A mouse click: the button takes the focus as it is pressed.
        QTest::mouseClick(w->btFields->Widget(), Qt::LeftButton);
        EXPECT_TRUE(w->btFields->Focused());
        // The menu opens under the button, not at its place in its parent.
        const QWidget* button = w->btFields->Widget();
        EXPECT_EQ(w->ppFields->MenuWidget()->pos(), button->mapToGlobal(QPoint(0, button->height())));
        w->ppFields->MenuWidget()->hide();
    };
    struct TCase
    {
        const char* Name;
        TFieldEdit* RightClicked;
        TFieldEdit* Focused;
    };
    const TCase cases[] = {
        {"nothing right-clicked before", nullptr, w->edSum},
        {"another edit right-clicked before", w->edObj[1], w->edObj[5]},
        {"the focused edit right-clicked before", w->edQty[2], w->edQty[2]},
    };
    int item = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.RightClicked)
            w->ppFields->SetPopupComponent(c.RightClicked); // as its context menu does
        const std::string before = c.RightClicked && c.RightClicked != c.Focused ? c.RightClicked->Text() : "";
        c.Focused->SetFocus();
        clickButton();
        w->imFields->Items(item)->Click();
        EXPECT_EQ(c.Focused->Text(), "%" + w->imFields->Items(item)->Caption());
        if (c.RightClicked && c.RightClicked != c.Focused) {
            EXPECT_EQ(c.RightClicked->Text(), before);
        }
        ++item;
    }
    // The focus in the grid: no edit is filled.
    w->ppFields->SetPopupComponent(w->edValid);
    w->dgRules->SetFocus();
    clickButton();
    w->imFields->Items(4)->Click();
    EXPECT_EQ(w->edValid->Text(), "");
    w->btCancel->Click();
}

// An untouched title or group calculation is not written back, whatever
// line breaks the stored text has: a text saved by another window since
// stays, with the triggers built from it.
TEST_F(RulesWindowTest, UntouchedGroupTextsAreNotWrittenBack)
{
    struct TCase
    {
        const char* Name;
        const char* Column;
        std::string Stored, Saved;
    };
    const TCase cases[] = {
        {"title with a final line break", "ObjText", "'Doc ' ||\r\n%NUM\r\n", "'Bill ' || %NUM"},
        {"title with bare line feeds", "ObjText", "'Doc ' ||\n%NUM", "'Bill ' || %NUM"},
        {"calculation with bare line feeds", "CalcText", "/* one */\n/* two */", "/* three */"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string column = c.Column;
        const std::string select = "select " + column + " from KSN$GROUP where ID = " + N("F");
        {
            platform::db::TIBTransaction tr(session->DB.get());
            tr.StartTransaction();
            platform::db::TIBSQL q(session->DB.get(), &tr);
            q.SetSQL("update KSN$GROUP set ObjText = null, CalcText = null where ID = " + N("F"));
            q.ExecQuery();
            q.Close();
            q.SetSQL("update KSN$GROUP set " + column + " = :T where ID = " + N("F"));
            q.ParamByName("T").SetAsString(c.Stored);
            q.ExecQuery();
            tr.Commit();
        }
        TfmTableProp* w = OpenTransactionRules(Id("F"), "DOC");
        {
            TPostingRules other(*session);
            other.Init(Id("F"), "DOC");
            TRuleTexts texts = other.LoadTexts();
            (column == "ObjText" ? texts.GroupObjText : texts.GroupCalcText) = c.Saved;
            other.Save(texts);
        }
        // A rule of the window's own.
        w->edSum->SetText("%AMOUNT");
        w->dgRules->SetCellText(w->dgRules->VisibleColumn(0), "1");
        picks = {Id("CASH"), Id("REV")};
        w->btObj[0]->Click();
        w->btObj[4]->Click();
        w->btOK->Click();
        EXPECT_EQ(Value(select), c.Saved);
        EXPECT_EQ(IntValue("select count(*) from KSN$TableRule where TableName = 'DOC'"), 1);
        ExecSQL("delete from KSN$TableRule");
        platform::ui::Application().ProcessMessages();
    }
}

// The title bar's X and the program's close ask Save / Discard / Cancel
// when anything changed: a rule or variable typed into a cell and not
// confirmed too, and one confirmed with Enter (posted, not yet saved);
// Cancel keeps the window with its changes.
TEST_F(RulesWindowTest, ClosingWithChangesAsksSaveDiscardOrCancel)
{
    using platform::ui::TDialogService;
    using platform::ui::TModalResult;
    const std::string position = "select TRIGGER_POS from KSN$TABLE where TableName = 'DOC'";
    const std::string rules = "select count(*) from KSN$TableRule where TableName = 'DOC'";
    const std::string vars = "select count(*) from KSN$FIELDS where TableName = 'DOC' and FieldMode = 'V'";
    const std::string before = Value(position);
    // Enter in the cell's editor, as a person confirms the row.
    const auto confirm = [](platform::grid::TDBGrid& grid) {
        QTableView* view = grid.View();
        QWidget* editor = view->indexWidget(view->currentIndex());
        ASSERT_NE(nullptr, editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_EQ(platform::data::TDataSetState::dsBrowse, grid.DataSet()->State()) << "the row was not posted";
    };
    const auto close = [](TfmTableProp& w) { w.Close(); };
    const auto quit = [](TfmTableProp& w) {
        auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<TCustomForm*>(&w));
        ASSERT_NE(nullptr, holder) << "the window is not asked when the program closes";
        if (holder->SaveOrDropUnsavedWork())
            w.Close();
    };
    const struct
    {
        const char* name;
        std::function<void(TfmTableProp&)> change;
        std::function<void(TfmTableProp&)> leave;
        std::vector<TModalResult> answers;
        bool closed;
        std::string select, stored;
    } cases[] = {
        {"nothing changed, X", [](TfmTableProp&) {}, close, {}, true, position, before},
        {"position, X, Yes", [](TfmTableProp& w) { w.edPosition->SetText("5"); }, close, {platform::ui::mrYes}, true,
         position, "5"},
        {"rule typed into its cell, X, No",
         [](TfmTableProp& w) {
             w.Rules().Rules().Append();
             ASSERT_TRUE(orv::testing::TypeIntoCell(*w.dgRules, "NUMRULE", "3"));
         },
         close, {platform::ui::mrNo}, true, rules, "0"},
        {"rule confirmed with Enter, X, No",
         [&](TfmTableProp& w) {
             w.Rules().Rules().Append();
             ASSERT_TRUE(orv::testing::TypeIntoCell(*w.dgRules, "NUMRULE", "4"));
             confirm(*w.dgRules);
         },
         close, {platform::ui::mrNo}, true, rules, "0"},
        {"variable confirmed with Enter, program closed, No",
         [&](TfmTableProp& w) {
             w.pc->SetActivePage(w.tsVariables);
             w.Rules().Vars().Append();
             ASSERT_TRUE(orv::testing::TypeIntoCell(*w.dgVars, "FIELDNAME", "RATE"));
             confirm(*w.dgVars);
         },
         quit, {platform::ui::mrNo}, true, vars, "0"},
        {"variable typed into its cell, X, Cancel keeps it",
         [](TfmTableProp& w) {
             w.pc->SetActivePage(w.tsVariables);
             w.Rules().Vars().Append();
             ASSERT_TRUE(orv::testing::TypeIntoCell(*w.dgVars, "FIELDNAME", "RATE"));
         },
         close, {platform::ui::mrCancel}, false, vars, "0"},
        {"the same, program closed, No", [](TfmTableProp&) {}, quit, {platform::ui::mrNo}, true, vars, "0"},
        {"default title, program closed, Cancel", [](TfmTableProp& w) { w.mmDefTitle->SetText("'Doc'"); }, quit,
         {platform::ui::mrCancel}, false, position, "5"},
        {"the same, program closed, Yes", [](TfmTableProp&) {}, quit, {platform::ui::mrYes}, true,
         "select OBJTEXT from KSN$TABLE where TableName = 'DOC'", "'Doc'"},
    };
    TfmTableProp* w = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogService::Reset();
        if (!w)
            w = OpenTransactionRules(Id("F"), "DOC");
        w->Show();
        c.change(*w);
        for (TModalResult a : c.answers)
            TDialogService::AnswerMessage(a);
        c.leave(*w);
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(c.answers.size(), TDialogService::Shown().size());
        if (!c.answers.empty()) {
            EXPECT_EQ("Save data changes?", TDialogService::Shown().back().text);
        }
        EXPECT_EQ(c.closed, !w->Visible());
        EXPECT_EQ(c.stored, Value(c.select));
        if (c.closed) {
            platform::ui::Application().ProcessMessages();
            w = nullptr;
        }
    }
}

} // namespace
} // namespace orv::config::rules::test
