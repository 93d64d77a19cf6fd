#include "config/tables/tests/TablesFixture.h"

#include "config/tables/MasterService.h"
#include "config/tables/TableConfiguration.h"
#include "config/tables/TableTreeHooks.h"
#include "config/tables/TableTreeItems.h"
#include "config/tables/TfmEditTableName.h"
#include "config/tables/TfmEditView.h"
#include "config/tables/TfrConfigView.h"
#include "testsupport/GridTyping.h"
#include "core/UnsavedWork.h"
#include "config/tables/TfrTableList.h"
#include "config/tables/TfrTableTree.h"
#include "objects/explorer/TranslateScroll.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/UpDown.h"
#include "platform/ui/TreeView.h"
#include "repository/IBaseRPSLoader.h"
#include "repository/designer/DesignDialogs.h"
#include "repository/designer/TfmOvProjExpl.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <functional>
#include <QDropEvent>
#include <QMimeData>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include "testsupport/PageVisits.h"
#include "testsupport/WidgetShot.h"

namespace orv::config::tables::test {
namespace {

using namespace orv::platform::ui;
using repository::designer::TfmOvProjExpl;

class TableTreeWindowTest : public TablesTest
{
protected:
    void SetUp() override
    {
        TablesTest::SetUp();
        TDialogService::Reset();
        TCustomForm::ResetModalAnswers();
        TableTreeHooks() = {};
        root = BuildMaster();
        OpenWindow();
    }
    void OpenWindow()
    {
        store = std::make_unique<repository::TIBaseRPSLoader>(session->DB.get());
        window = std::make_unique<TfmOvProjExpl>(nullptr, store.get());
        pages = AddTableConfiguration(*window);
        window->SetBounds(0, 0, 760, 520);
        window->pcMain->SetWidth(380);
        window->Show();
        tree = pages.Tree;
    }
    void TearDown() override
    {
        // A test's hooks capture its locals, gone by now: the window must not
        // call them as it goes.
        TableTreeHooks() = {};
        window.reset();
        store.reset();
        // The shared name dialog goes with the test, not after the application.
        repository::designer::FreeNameDialog();
        EXPECT_EQ(0, TDialogService::PendingAnswers());
        EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
        TDialogService::Reset();
        TCustomForm::ResetModalAnswers();
        TablesTest::TearDown();
    }
    void ShowPage(const std::string& caption)
    {
        for (int i = 0; i < window->pcMain->PageCount(); ++i)
            if (window->pcMain->Pages(i)->Caption() == caption)
                window->pcMain->SetActivePageIndex(i);
        window->pcMain->OnChange(window->pcMain);
    }
    TTreeNode* Find(const std::string& text, TTreeNode* under = nullptr)
    {
        for (TTreeNode* node : tree->Tree->Items().AllNodes())
            if (node->Text() == text && (!under || node->Parent() == under))
                return node;
        return nullptr;
    }
    std::vector<std::string> Children(TTreeNode* node)
    {
        std::vector<std::string> out;
        for (int i = 0; i < node->Count(); ++i)
            out.push_back(node->Item(i)->Text() + ":" + std::to_string(node->Item(i)->ImageIndex()));
        return out;
    }
    // A right click on node: the node is selected and the popup opens.
    void Popup(TTreeNode* node)
    {
        tree->Tree->SetSelected(node);
        tree->ppTreePopup();
    }
    void Shot(const char* file) { EXPECT_TRUE(orv::testing::SaveShot(window->Widget(), file)); }

    int root = 0;
    std::unique_ptr<repository::TIBaseRPSLoader> store;
    std::unique_ptr<TfmOvProjExpl> window;
    TTableConfigurationPages pages;
    TfrTableTree* tree = nullptr;
};

TEST_F(TableTreeWindowTest, AMasterExpandsIntoTablesViewsAndFilters)
{
    AddFilter("DOCS", "Open documents");
    AddFilter("", "Shared one");
    AddView("DOC", root, 3, "Sales");
    ShowPage("Table Tree");
    ASSERT_EQ(frTableTree(), tree);
    EXPECT_EQ("Shared Filters", tree->Tree->Items().Root(0)->Text());
    TTreeNode* master = Find("DOC");
    ASSERT_NE(nullptr, master);
    EXPECT_EQ(1, master->ImageIndex());
    master->Expand();
    EXPECT_EQ((std::vector<std::string>{"DOCS:4", "Documents:11"}), Children(master));
    TTreeNode* docs = Find("DOCS", master);
    docs->Expand();
    EXPECT_EQ((std::vector<std::string>{"Open documents:13", "DOCLINE:2", "VDOCS:36"}), Children(docs));
    TTreeNode* view = Find("Documents", master);
    view->Expand();
    EXPECT_EQ((std::vector<std::string>{"3, Sales:11"}), Children(view));

    // The popup switches the commands of the current item's kind.
    struct Case
    {
        const char* node;
        bool addView, linkView, addTable;
    } cases[] = {{"DOC", true, false, false}, {"DOCS", false, false, true}, {"Documents", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Popup(Find(c.node));
        EXPECT_EQ(c.addView, tree->imAddView->Enabled());
        EXPECT_EQ(c.linkView, tree->imLinkView->Enabled());
        EXPECT_EQ(c.addTable, tree->imAddTable->Enabled());
        EXPECT_FALSE(tree->imAddFilter->Enabled()); // no filter dialog wired
        EXPECT_FALSE(tree->imPermissions->Enabled());
    }

    // Selecting a view shows its classes beside the tree, 300 ms later.
    tree->Tree->SetSelected(view);
    window->ShowPendingStatus();
    EXPECT_TRUE(pages.ViewClasses->Visible());
    EXPECT_EQ(root, pages.ViewClasses->ViewID);
    Shot("table-tree.png");
    tree->Tree->SetSelected(master);
    EXPECT_FALSE(pages.ViewClasses->Visible());

    // Leaving the page empties the tree; coming back reads it again.
    ShowPage("Class tree");
    EXPECT_EQ(0, tree->Tree->Items().Count());
    ShowPage("Table Tree");
    EXPECT_NE(nullptr, Find("DOC"));
}

TEST_F(TableTreeWindowTest, CreateAndEditMasters)
{
    ShowPage("Table Tree");
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmEditTableName&>(f);
        EXPECT_EQ("Master properties", d.Caption());
        EXPECT_FALSE(d.cbRefObj->Visible());
        // The fields take no more than their columns hold.
        d.edMaster->SetText(std::string(40, 'M'));
        EXPECT_EQ(std::string(31, 'M'), d.edMaster->Text());
        d.edTitle->SetText(std::string(101, 'T'));
        EXPECT_EQ(std::string(100, 'T'), d.edTitle->Text());
        EXPECT_EQ(d.edMaster, d.ActiveControl());
        // Typed as the name is stored, upper-cased.
        d.edMaster->SetText("inv");
        EXPECT_EQ("INV", d.edMaster->Text());
        EXPECT_TRUE(d.btOK->Enabled());
        d.edTitle->SetText("Invoices");
        d.cbTables->SetText("DOCSERV");
        // Styles typed for the new master get ids and its name on OK.
        d.pc->SetActivePage(d.tsStyle);
        d.tsStyleShow();
        for (const char* style : {"Red", "Blue"}) {
            d.tb->Append();
            d.tb->FieldByName("STYLENAME").SetAsString(style);
            d.tb->Post();
        }
        d.btOKClick();
    });
    tree->imCreateMasterClick();
    TTreeNode* inv = tree->Tree->Selected();
    ASSERT_NE(nullptr, inv);
    EXPECT_EQ("INV", inv->Text());
    EXPECT_EQ(nullptr, inv->Parent());
    EXPECT_EQ("Invoices", Scalar("select T.TITLE from KSN$TABLEVIEW V join KSN$TRANSLATE_SYS T on T.ID=V.VIEWID "
                                 "where V.MASTERNAME='INV' and V.PARENTVIEW=0 and T.LANGID=" +
                                 std::to_string(session->Lang().ID())));

    // The same name again is refused and the dialog stays open.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmEditTableName&>(f);
        d.edMaster->SetText("INV");
        try {
            d.btOKClick();
            ADD_FAILURE() << "not refused";
        } catch (const platform::base::Exception& e) {
            EXPECT_STREQ("Master INV already exists.", e.what());
        }
        EXPECT_EQ(mrNone, d.ModalResult());
        d.btCancel->Click();
    });
    tree->imCreateMasterClick();
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLEVIEW where MASTERNAME='INV'"));
    EXPECT_EQ((std::vector<std::string>{"INV|Blue", "INV|Red"}),
              Rows("select MASTERNAME, STYLENAME from KSN$TABLESTYLE where ID > 0 order by 2"));

    // Properties: a new name and description.
    Popup(inv);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmEditTableName&>(f);
        EXPECT_EQ("INV", d.edMaster->Text());
        EXPECT_EQ("DOCSERV", d.cbTables->Text());
        d.edMaster->SetText("BILL");
        d.btOKClick();
    });
    tree->imTreePropClick();
    EXPECT_EQ("BILL", inv->Text());
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLEMASTER where NAME='BILL'"));
    EXPECT_EQ(2, Count("select count(*) from KSN$TABLESTYLE where MASTERNAME='BILL'"));

    // A master its views still name cannot go; the node stays.
    Popup(inv);
    TDialogService::AnswerMessage(mrYes);
    EXPECT_THROW(tree->imDeleteClick(), platform::base::Exception);
    EXPECT_EQ(inv, Find("BILL"));
    EXPECT_EQ("Delete master \r\nBILL", TDialogService::Shown().back().text);
}

// A master's OK refused at the commit, after its style rows were written,
// stores nothing and keeps the rows typed pending: the next OK stores them.
// A commit trigger refuses the first commit that wrote a style.
TEST_F(TableTreeWindowTest, AMasterRefusedAtTheCommitStoresItsStylesOnTheNextOK)
{
    Exec("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values ('DOC', 9001, 'Old')");
    Exec("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values ('DOC', 9002, 'Gone')");
    // An attachment runs the database triggers there were when it connected.
    window.reset();
    store.reset();
    session->Disconnect();
    Exec("create exception E_REFUSED 'The commit is refused'");
    Exec("create sequence G_REFUSED");
    Exec("create trigger T_STYLED for KSN$TABLESTYLE after insert or update or delete as begin "
         "rdb$set_context('USER_TRANSACTION', 'STYLED', '1'); end");
    Exec("create trigger T_REFUSED on transaction commit as begin "
         "if (rdb$get_context('USER_TRANSACTION', 'STYLED') is not null) then "
         "if (gen_id(G_REFUSED, 1) = 1) then exception E_REFUSED; end");
    session->Connect();
    OpenWindow();
    ShowPage("Table Tree");
    const auto styles = [&](const char* master) {
        return Rows("select STYLENAME from KSN$TABLESTYLE where MASTERNAME='" + std::string(master) +
                    "' order by 1");
    };
    const struct
    {
        const char* name;
        std::function<void()> open;
        const char* master;  // as typed and stored
        std::vector<std::string> before, after;
    } cases[] = {
        {"a new master", [&] { tree->imCreateMasterClick(); }, "INV", {}, {"Blue", "Red"}},
        {"an edited master", [&] { Popup(Find("DOC")); tree->imTreePropClick(); }, "DOC", {"Gone", "Old"},
         {"Blue", "New", "Red"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("alter sequence G_REFUSED restart with 0");
        TCustomForm::AnswerModal([&](TCustomForm& f) {
            auto& d = static_cast<TfmEditTableName&>(f);
            d.edMaster->SetText(c.master);
            d.edTitle->SetText("Titled");
            d.cbTables->SetText("DOCS");
            d.pc->SetActivePage(d.tsStyle);
            d.tsStyleShow();
            if (d.tb->Locate("STYLENAME", platform::base::TVariant(std::string("Old")), {})) {
                d.tb->Edit();
                d.tb->FieldByName("STYLENAME").SetAsString("New");
                d.tb->Post();
            }
            if (d.tb->Locate("STYLENAME", platform::base::TVariant(std::string("Gone")), {}))
                d.tb->Delete();
            for (const char* style : {"Red", "Blue"}) {
                d.tb->Append();
                d.tb->FieldByName("STYLENAME").SetAsString(style);
            }
            try {
                d.btOKClick();
                ADD_FAILURE() << "not refused";
            } catch (const std::exception& e) {
                EXPECT_NE(std::string::npos, std::string(e.what()).find("The commit is refused"));
            }
            EXPECT_EQ(mrNone, d.ModalResult());
            EXPECT_EQ(c.before, styles(c.master));
            EXPECT_TRUE(d.tb->UpdatesPending());
            d.btOKClick();
            EXPECT_EQ(mrOk, d.ModalResult());
        });
        c.open();
        EXPECT_EQ(c.after, styles(c.master));
        EXPECT_EQ("Titled", TMasterService(*session).ReadMaster(c.master).TITLE);
    }
}

// A style row refused as OK's walk posts it: the grid still follows its
// rows, so a style typed next shows in it, and the next OK takes that style
// from the cell editor it is still open in. A handler of the data set
// refuses the first post of the walk.
TEST_F(TableTreeWindowTest, AStyleRefusedInOKsWalkLeavesTheGridFollowingItsRows)
{
    ShowPage("Table Tree");
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        auto& d = static_cast<TfmEditTableName&>(f);
        d.edMaster->SetText("INV");
        d.cbTables->SetText("DOCS");
        d.pc->SetActivePage(d.tsStyle);
        d.tsStyleShow();
        d.tb->Append();
        d.tb->FieldByName("STYLENAME").SetAsString("Red");
        d.tb->Post();
        d.tb->BeforePost = [refusals = 1](platform::data::TDataSet*) mutable {
            if (refusals-- > 0)
                throw platform::base::Exception("The style is refused");
        };
        EXPECT_THROW(d.btOKClick(), platform::base::Exception);
        EXPECT_EQ(mrNone, d.ModalResult());
        EXPECT_FALSE(d.tb->ControlsDisabled()) << "the grid no longer follows its rows";

        ASSERT_TRUE(d.grdStyle->GridKey(VK_INSERT, 0));
        EXPECT_EQ(2, d.grdStyle->View()->model()->rowCount()) << "the new row is not shown";
        EXPECT_TRUE(orv::testing::TypeIntoCell(*d.grdStyle, "STYLENAME", "Blue"));
        EXPECT_NO_THROW(d.btOKClick());
        EXPECT_EQ(mrOk, d.ModalResult());
        if (d.ModalResult() != mrOk)
            d.btCancel->Click();
    });
    tree->imCreateMasterClick();
    EXPECT_EQ((std::vector<std::string>{"Blue", "Red"}),
              Rows("select STYLENAME from KSN$TABLESTYLE where MASTERNAME='INV' order by 1"));
}

// The master dialog's X and Esc ask Save / Discard / Cancel when something
// was typed, style rows not yet stored included; its Cancel button drops
// what was typed; Cancel in the question keeps the dialog.
TEST_F(TableTreeWindowTest, MasterAndViewDialogsAskBeforeDroppingWhatWasTyped)
{
    ShowPage("Table Tree");
    const auto x = [](TCustomForm& d) { d.Close(); };
    const auto esc = [](TCustomForm& d) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d.ActiveControl() ? d.ActiveControl()->Widget() : d.Widget(), &press);
    };
    const auto cancelButton = [](TCustomForm& d) {
        if (auto* m = dynamic_cast<TfmEditTableName*>(&d))
            m->btCancel->Click();
        else
            dynamic_cast<TfmEditView&>(d).btCancel->Click();
    };
    const auto title = [](const char* text) {
        return [text](TCustomForm& d) {
            if (auto* m = dynamic_cast<TfmEditTableName*>(&d))
                m->edTitle->SetText(text);
            else
                dynamic_cast<TfmEditView&>(d).edTitle->SetText(text);
        };
    };
    const auto style = [](const char* name) {
        return [name](TCustomForm& f) {
            auto& d = dynamic_cast<TfmEditTableName&>(f);
            d.pc->SetActivePage(d.tsStyle);
            d.tsStyleShow();
            d.tb->Append();
            d.tb->FieldByName("STYLENAME").SetAsString(name);
            d.tb->Post();
        };
    };
    const auto masterTitle = [&] { return TMasterService(*session).ReadMaster("DOC").TITLE; };
    const auto styles = [&] { return Scalar("select list(STYLENAME) from KSN$TABLESTYLE where MASTERNAME='DOC'"); };
    const auto viewTitle = [&] {
        return Scalar("select TITLE from KSN$TRANSLATE_SYS where TABLE_NAME='KSN$TABLEVIEW' and ID=" +
                      std::to_string(root) + " and LANGID=" + std::to_string(session->Lang().ID()));
    };
    TTreeNode* master = Find("DOC");
    ASSERT_NE(nullptr, master);
    master->Expand();
    TTreeNode* view = Find("Documents", master);
    ASSERT_NE(nullptr, view);
    const struct
    {
        const char* name;
        TTreeNode* node;
        std::function<void(TCustomForm&)> type;
        std::function<void(TCustomForm&)> leave;
        std::vector<TModalResult> answers;
        std::function<std::string()> stored;
        std::string expected;
    } cases[] = {
        {"master: nothing typed, X", master, [](TCustomForm&) {}, x, {}, masterTitle, "Documents"},
        {"master: a style row, X, Save", master, style("Green"), x, {mrYes}, styles, "Green"},
        {"master: description, Esc, Discard", master, title("Bills"), esc, {mrNo}, masterTitle, "Documents"},
        {"master: description, Cancel button", master, title("Bills"), cancelButton, {}, masterTitle,
         "Documents"},
        {"master: description, X, Cancel keeps the dialog; then its Cancel button", master, title("Bills"),
         [&](TCustomForm& d) {
             EXPECT_FALSE(d.CloseQuery());
             EXPECT_TRUE(d.Visible());
             cancelButton(d);
         },
         {mrCancel}, masterTitle, "Documents"},
        {"master: description, Esc, Save", master, title("Bills"), esc, {mrYes}, masterTitle, "Bills"},
        {"view: description, X, Save", view, title("Archive"), x, {mrYes}, viewTitle, "Archive"},
        {"view: description, Esc, Discard", view, title("Other"), esc, {mrNo}, viewTitle, "Archive"},
        {"view: emptied description, X, Save keeps the dialog; then Discard", view, title(""),
         [&](TCustomForm& d) {
             EXPECT_FALSE(d.CloseQuery());
             EXPECT_TRUE(d.Visible());
             d.Close();
         },
         {mrYes, mrNo}, viewTitle, "Archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDialogService::Reset();
        for (TModalResult a : c.answers)
            TDialogService::AnswerMessage(a);
        Popup(c.node);
        TCustomForm::AnswerModal([&](TCustomForm& d) {
            c.type(d);
            c.leave(d);
        });
        tree->imTreePropClick();
        EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
        EXPECT_EQ(0, TDialogService::PendingAnswers()) << "asked otherwise than expected";
        EXPECT_EQ(c.expected, c.stored());
    }
}

// A page or tab merely opened is no typing: in a database of two languages
// (the translation rows load as the "Translate" page opens) every dialog of
// the tree, all its pages opened and nothing typed, closes by X and by Esc
// without a question and stores nothing.
TEST_F(TableTreeWindowTest, DialogsWithEveryPageOpenedAndNothingTypedCloseWithoutAQuestion)
{
    Exec("insert into VL_LANGUAGE (GID, LANG_CODE, LANGID, TITLE) values (0, 'QQ', 0, 'Other')");
    Exec("insert into KSN$TRANSLATE_SYS (TABLE_NAME, ID, LANGID, TITLE) select 'KSN$TABLEVIEW', " +
         std::to_string(root) + ", ID, 'In ' || ID from KSN$LANGUAGE where ID<>" +
         std::to_string(session->Lang().ID()));
    ASSERT_GE(Count("select count(*) from KSN$LANGUAGE"), 2);
    const int linkedID = AddView("DOC", root, 0, "Documents", root);
    ShowPage("Table Tree");
    TTreeNode* master = Find("DOC");
    master->Expand();
    TTreeNode* docs = Find("DOCS", master);
    TTreeNode* view = Find("Documents", master);
    ASSERT_NE(nullptr, view);
    view->Expand();
    TTreeNode* linked = nullptr;
    for (int i = 0; i < view->Count(); ++i)
        if (static_cast<TUnion_Item*>(view->Item(i)->Data())->ViewID == linkedID)
            linked = view->Item(i);
    ASSERT_NE(nullptr, linked);
    const auto x = [](TCustomForm& d) { d.Close(); };
    const auto esc = [](TCustomForm& d) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d.ActiveControl() ? d.ActiveControl()->Widget() : d.Widget(), &press);
    };
    const struct
    {
        const char* name;
        TTreeNode* node;
        void (TfrTableTree::*command)();
        int pages; // the tabs a person can open
    } dialogs[] = {
        {"create master", master, &TfrTableTree::imCreateMasterClick, 3},
        {"master properties", master, &TfrTableTree::imTreePropClick, 3},
        {"add table", docs, &TfrTableTree::imAddTableClick, 2},
        {"add view", master, &TfrTableTree::imAddViewClick, 2},
        {"view properties", view, &TfrTableTree::imTreePropClick, 2},
        {"linked view properties", linked, &TfrTableTree::imTreePropClick, 3},
    };
    const std::string stored = "select (select count(*) from KSN$TABLEVIEW) || '|' || (select count(*) from "
                               "KSN$TABLETREE) || '|' || (select count(*) from KSN$TABLEMASTER) || '|' || (select "
                               "list(TITLE, ',') from KSN$TRANSLATE_SYS) || '|' || (select count(*) from "
                               "KSN$TABLESTYLE) from RDB$DATABASE";
    const std::string before = Scalar(stored);
    for (const auto& d : dialogs)
        for (const auto& leave : {std::make_pair("X", std::function<void(TCustomForm&)>(x)),
                                  std::make_pair("Esc", std::function<void(TCustomForm&)>(esc))}) {
            SCOPED_TRACE(std::string(d.name) + ", " + leave.first);
            TDialogService::Reset();
            // Were the question asked all the same, No lets the dialog go.
            TDialogService::AnswerMessage(mrNo);
            Popup(d.node);
            int pages = 0;
            TCustomForm::AnswerModal([&](TCustomForm& f) {
                auto* pc = dynamic_cast<TfmEditView*>(&f) ? static_cast<TfmEditView&>(f).pc
                                                           : dynamic_cast<TfmEditTableName&>(f).pc;
                for (int i = 0; i < pc->PageCount(); ++i)
                    pages += pc->Pages(i)->TabVisible();
                orv::testing::OpenEveryPage(f);
                // Down on the last style row opens a new one; left untouched
                // it is no typing (the grid drops it when it is left).
                if (auto* t = dynamic_cast<TfmEditTableName*>(&f); t && t->tb->Active())
                    t->tb->Append();
                if (auto* v = dynamic_cast<TfmEditView*>(&f)) {
                    EXPECT_TRUE(v->Translations->Loaded_());
                    EXPECT_GE(v->Translations->RowCount(), 1);
                }
                leave.second(f);
            });
            (tree->*d.command)();
            EXPECT_EQ(d.pages, pages);
            EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
            EXPECT_TRUE(TDialogService::Shown().empty())
                << "asked: " << (TDialogService::Shown().empty() ? "" : TDialogService::Shown().front().text);
            EXPECT_EQ(before, Scalar(stored));
            TDialogService::Reset();
        }
}

TEST_F(TableTreeWindowTest, AddTablesViewsAndLinkedViewsThenDelete)
{
    ShowPage("Table Tree");
    TTreeNode* master = Find("DOC");
    master->Expand();
    TTreeNode* docs = Find("DOCS", master);
    docs->Expand();

    // A base table needs its owner field.
    Popup(docs);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmEditTableName&>(f);
        EXPECT_EQ("Table properties", d.Caption());
        EXPECT_EQ("DOC", d.edMaster->Text());
        d.cbTables->SetText("DOCSERV");
        d.btOKClick();
        EXPECT_EQ(mrNone, d.ModalResult());
        d.cbRefObjEnter();
        EXPECT_EQ(2, d.cbRefObj->Items()->Count());
        d.cbRefObj->SetText("ID");
        d.btOKClick();
    });
    tree->imAddTableClick();
    EXPECT_EQ("DOCSERV", tree->Tree->Selected()->Text());
    EXPECT_EQ(5, tree->Tree->Selected()->ImageIndex());
    EXPECT_EQ("ID", Scalar("select FIELD_REFOBJ from KSN$TABLETREE where TABLENAME='DOCSERV'"));

    // A new view under the master, then a view linked under it.
    Popup(master);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmEditView&>(f);
        EXPECT_EQ("Insert View", d.Caption());
        EXPECT_EQ(d.edName, d.ActiveControl());
        EXPECT_FALSE(d.btOK->Enabled());
        EXPECT_EQ(31, d.edName->MaxLength());
        EXPECT_EQ(100, d.edTitle->MaxLength());
        d.edName->SetText("ARCH");
        d.edTitle->SetText("Archive");
        d.edPosition->SetText("2");
        d.btOKClick();
    });
    tree->imAddViewClick();
    TTreeNode* archive = tree->Tree->Selected();
    ASSERT_EQ("Archive", archive->Text());
    const int archiveID = static_cast<TUnion_Item*>(archive->Data())->ViewID;
    EXPECT_EQ("2|ARCH", Scalar("select VIEWPOS || '|' || VIEWNAME from KSN$TABLEVIEW where VIEWID=" +
                               std::to_string(archiveID)));

    archive->Expand();
    Popup(archive);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& picker = static_cast<TformTableTree&>(f);
        EXPECT_EQ("Select View", picker.Caption());
        // Masters show only their views there, and no shared filters.
        TTreeNode* m = nullptr;
        for (TTreeNode* n : picker.tree->Tree->Items().AllNodes())
            if (n->Text() == "DOC")
                m = n;
        ASSERT_NE(nullptr, m);
        EXPECT_NE("Shared Filters", picker.tree->Tree->Items().Root(0)->Text());
        m->Expand();
        picker.tree->Tree->SetSelected(m);
        EXPECT_FALSE(picker.btOK->Enabled());
        TTreeNode* documents = nullptr;
        for (int i = 0; i < m->Count(); ++i) {
            EXPECT_NE("DOCS", m->Item(i)->Text());
            if (m->Item(i)->Text() == "Documents")
                documents = m->Item(i);
        }
        ASSERT_NE(nullptr, documents);
        picker.tree->Tree->SetSelected(documents);
        EXPECT_TRUE(picker.btOK->Enabled());
        EXPECT_EQ(frTableTree(), picker.tree);
        picker.btOK->Click();
    });
    tree->imLinkViewClick();
    EXPECT_EQ(tree, frTableTree());
    ASSERT_EQ(1, archive->Count());
    TTreeNode* linked = archive->Item(0);
    EXPECT_EQ("Documents", linked->Text());
    EXPECT_EQ(12, linked->ImageIndex());
    // Properties of the new view: the node follows position and title.
    Popup(archive);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<TfmEditView&>(f);
        EXPECT_EQ("View Properties", d.Caption());
        EXPECT_EQ(d.edTitle, d.ActiveControl());
        EXPECT_EQ("Archive", d.edTitle->Text());
        EXPECT_EQ(100, d.edTitle->MaxLength());
        EXPECT_FALSE(d.tsLink->TabVisible());
        d.edPosition->SetText("x");
        EXPECT_THROW(d.btOKClick(), platform::base::Exception);
        // The up-down beside the position steps the number typed.
        d.edPosition->SetText("4");
        d.udPosition->Click(platform::ui::btNext);
        EXPECT_TRUE(orv::testing::SaveShot(d.Widget(), "view-position.png"));
        d.edTitle->SetText("Old papers");
        d.btOKClick();
    });
    tree->imTreePropClick();
    EXPECT_EQ("5, Old papers", archive->Text());

    // Read again, the level shows the same linked view.
    archive->Collapse();
    archive->Expand();
    ASSERT_EQ(1, archive->Count());
    linked = archive->Item(0);
    EXPECT_EQ(12, linked->ImageIndex());
    Popup(linked);
    EXPECT_EQ(linked, tree->Tree->Selected());
    EXPECT_FALSE(tree->imAddView->Enabled());
    EXPECT_FALSE(tree->imLinkView->Enabled());

    // Delete asks first; No keeps everything.
    Popup(archive);
    TDialogService::AnswerMessage(mrNo);
    tree->imDeleteClick();
    EXPECT_NE(nullptr, Find("5, Old papers"));
    TDialogService::AnswerMessage(mrYes);
    tree->imDeleteClick();
    EXPECT_EQ(nullptr, Find("5, Old papers"));
    // The linked view went with it.
    EXPECT_EQ(0, Count("select count(*) from KSN$TABLEVIEW where VIEWID=" + std::to_string(archiveID) +
                       " or PARENTVIEW=" + std::to_string(archiveID)));
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLEVIEW where MASTERNAME='DOC'"));

    // The detail table leaves the master's tree wherever it stands there.
    Exec("insert into KSN$TABLETREE (TABLENAME, PARENTNAME, FIELD_REFOBJ) values ('DOCSERV', 'DOCLINE', 'ID')");
    TTreeNode* serv = Find("DOCSERV", docs);
    Popup(serv);
    TDialogService::AnswerMessage(mrYes);
    tree->imDeleteClick();
    EXPECT_EQ(nullptr, Find("DOCSERV", docs));
    EXPECT_EQ(0, Count("select count(*) from KSN$TABLETREE where TABLENAME='DOCSERV'"));
}

// Only a base table needs the field that ties its rows to their owner: a
// registered view goes under the master without one.
TEST_F(TableTreeWindowTest, TheOwnerFieldIsAskedOfBaseTablesOnly)
{
    Exec("update KSN$TABLE set SOURCE_TABLE='' where TABLENAME='VDOCS'");
    ShowPage("Table Tree");
    TTreeNode* master = Find("DOC");
    master->Expand();
    TTreeNode* docs = Find("DOCS", master);
    docs->Expand();
    ASSERT_EQ(nullptr, Find("VDOCS", docs));
    const struct
    {
        const char* table;
        TModalResult result;
    } cases[] = {{"DOCSERV", mrNone}, {"VDOCS", mrOk}};
    Popup(docs);
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        auto& d = static_cast<TfmEditTableName&>(f);
        EXPECT_EQ(d.cbTables, d.ActiveControl());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.table);
            d.cbTables->SetText(c.table);
            d.cbRefObj->SetText("");
            d.btOKClick();
            EXPECT_EQ(c.result, d.ModalResult());
        }
    });
    tree->imAddTableClick();
    EXPECT_EQ("VDOCS", tree->Tree->Selected()->Text());
    EXPECT_EQ("DOCS", Scalar("select SOURCE_TABLE from KSN$TABLE where TABLENAME='VDOCS'"));
    EXPECT_EQ(0, Count("select count(*) from KSN$TABLETREE where TABLENAME='VDOCS'"));
}

// Add Table stores in the dialog's OK: a table the database refuses keeps
// the dialog open with what was typed and stores nothing, by the OK button
// and by X's "Save" alike; the name put right, the next OK stores it.
TEST_F(TableTreeWindowTest, AddTableRefusedKeepsTheDialogWithWhatWasTyped)
{
    ShowPage("Table Tree");
    TTreeNode* master = Find("DOC");
    master->Expand();
    TTreeNode* docs = Find("DOCS", master);
    docs->Expand();
    const auto ok = [](TfmEditTableName& d) {
        try {
            d.btOKClick();
            ADD_FAILURE() << "not refused";
        } catch (const platform::base::Exception&) {
        }
    };
    const auto xSave = [](TfmEditTableName& d) {
        // Yes to the question; the refusal's box takes its OK by itself.
        TDialogService::AnswerMessage(mrYes);
        EXPECT_FALSE(d.CloseQuery());
        EXPECT_EQ(0, TDialogService::PendingAnswers());
    };
    const struct
    {
        const char* name;
        const char* table;
        const char* refObj;
        std::function<void(TfmEditTableName&)> leave;
    } refused[] = {
        {"already under the table, OK", "DOCLINE", "ID", ok},
        {"already under the table, X, Save", "docline", "ID", xSave},
        {"neither a base table nor a registered view, OK", "NOSUCH", "", ok},
        {"neither a base table nor a registered view, X, Save", "NOSUCH", "", xSave},
    };
    const auto stored = [&] {
        return Scalar("select list(TABLENAME || '<' || PARENTNAME, ' ') from KSN$TABLETREE") + "|" +
               Scalar("select list(TABLENAME || '<' || SOURCE_TABLE, ' ') from KSN$TABLE where SOURCE_TABLE > ''");
    };
    const std::string before = stored();
    Popup(docs);
    TCustomForm::AnswerModal([&](TCustomForm& f) {
        auto& d = static_cast<TfmEditTableName&>(f);
        for (const auto& c : refused) {
            SCOPED_TRACE(c.name);
            d.cbTables->SetText(c.table);
            d.cbRefObj->SetText(c.refObj);
            d.mmNotes->Lines()->SetText("typed notes");
            c.leave(d);
            EXPECT_EQ(mrNone, d.ModalResult());
            EXPECT_TRUE(d.Visible());
            EXPECT_EQ(c.table, d.cbTables->Text());
            EXPECT_EQ(c.refObj, d.cbRefObj->Text());
            EXPECT_EQ("typed notes", platform::base::Trim(d.mmNotes->Lines()->Text()));
            EXPECT_EQ(before, stored());
        }
        d.cbTables->SetText("DOCSERV");
        d.cbRefObj->SetText("ID");
        d.btOKClick();
        EXPECT_EQ(mrOk, d.ModalResult());
    });
    tree->imAddTableClick();
    EXPECT_EQ(0, TCustomForm::PendingModalAnswers());
    EXPECT_EQ("DOCSERV", tree->Tree->Selected()->Text());
    EXPECT_EQ(docs, tree->Tree->Selected()->Parent());
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLETREE where TABLENAME='DOCSERV' and PARENTNAME='DOCS' and "
                       "FIELD_REFOBJ='ID' and cast(NOTES as varchar(100)) starting with 'typed notes'"));
}

TEST_F(TableTreeWindowTest, TableListRegistersAndAsksBeforeUnregistering)
{
    std::vector<std::string> opened;
    TableTreeHooks().OpenTableRepository = [&](const std::string& table) { opened.push_back(table); };
    ShowPage("Table List");
    TfrTableList* list = pages.List;
    auto item = [&](const std::string& name) -> TListItem* {
        for (int i = 0; i < list->List->Items().Count(); ++i)
            if (list->List->Items().Item(i)->Caption() == name)
                return list->List->Items().Item(i);
        return nullptr;
    };
    // One column of names, without a header row.
    EXPECT_FALSE(list->List->ShowColumnHeaders());
    ASSERT_NE(nullptr, item("LOOSE"));
    EXPECT_EQ(3, item("LOOSE")->ImageIndex());
    list->List->SetSelected(item("LOOSE"));
    list->ppListPopup();
    EXPECT_TRUE(list->imRegister->Enabled());
    EXPECT_FALSE(list->imUnRegister->Enabled());
    list->imRegisterClick();
    EXPECT_EQ(5, item("LOOSE")->ImageIndex());
    EXPECT_EQ((std::vector<std::string>{"LOOSE"}), opened);

    list->ppListPopup();
    EXPECT_TRUE(list->imUnRegister->Enabled());
    TDialogService::AnswerMessage(mrNo);
    list->imUnRegisterClick();
    EXPECT_EQ(1, Count("select count(*) from KSN$TABLE where TABLENAME='LOOSE'"));
    TDialogService::AnswerMessage(mrYes);
    list->imUnRegisterClick();
    EXPECT_EQ(0, Count("select count(*) from KSN$TABLE where TABLENAME='LOOSE'"));
    EXPECT_EQ(3, item("LOOSE")->ImageIndex());
    EXPECT_NE(std::string::npos, TDialogService::Shown().back().text.find("Unregister table LOOSE?"));
}

TEST_F(TableTreeWindowTest, ViewClassesPaneEditsOneModeAtATime)
{
    Exec("insert into KSN$TABLESTYLE (MASTERNAME, ID, STYLENAME) values ('DOC', 77001, 'Red')");
    const int filter = AddFilter("DOCS", "Open");
    TfrConfigView* pane = pages.ViewClasses;
    pane->ShowView(root);
    EXPECT_EQ('P', pane->ClassMode);
    ASSERT_NE(nullptr, pane->tb->FindField("FILTERTITLE"));
    pane->tb->Append();
    pane->tb->FieldByName("XCLASS").SetAsString("RepDocs");
    pane->tb->FieldByName("TITLE").SetAsString("Documents report");
    pane->tb->FieldByName("STYLENAME").SetText("Red");
    pane->tb->FieldByName("FILTERTITLE").SetText("Open");
    pane->tb->Post();
    EXPECT_EQ("P|77001|" + std::to_string(filter),
              Scalar("select CLASSMODE || '|' || STYLEID || '|' || FILTERID from KSN$TABLEVIEW_CLASS"));
    EXPECT_THROW(pane->tb->FieldByName("STYLENAME").SetText("Blue"), platform::base::Exception);
    pane->tb->Cancel();
    // Cleared cells store no style and no filter.
    pane->tb->Edit();
    pane->tb->FieldByName("STYLENAME").SetText("");
    pane->tb->FieldByName("FILTERTITLE").SetText("");
    pane->tb->Post();
    EXPECT_EQ("1", Scalar("select count(*) from KSN$TABLEVIEW_CLASS where STYLEID is null and FILTERID is null"));

    // Grid, Insert: Ctrl+Tab moves on, wrapping after the last tab.
    pane->NextTab(true);
    EXPECT_EQ('G', pane->ClassMode);
    EXPECT_EQ(0, pane->tb->RecordCount());
    pane->NextTab(true);
    EXPECT_EQ('I', pane->ClassMode);
    EXPECT_EQ(nullptr, pane->tb->FindField("FILTERTITLE"));
    for (int i = 0; i < 4; ++i)
        pane->NextTab(true);
    EXPECT_EQ('P', pane->ClassMode);
    EXPECT_EQ(1, pane->tb->RecordCount());
    pane->NextTab(false);
    EXPECT_EQ('S', pane->ClassMode);

    // "Open Class" on a class nobody holds asks whether to check it out.
    ASSERT_NE(nullptr, window->Repository());
    window->Repository()->CreateClass("RepDocs", "Report");
    window->Repository()->CheckIn("RepDocs", "", 0);
    store->Commit();
    pane->NextTab(true);
    EXPECT_EQ('P', pane->ClassMode);
    pane->ppGridChange();
    EXPECT_TRUE(pane->imOpenClass->Enabled());
    EXPECT_TRUE(pane->imNewClass->Enabled());
    // "New Class" refuses a name the designers cannot take, as the System
    // Designer does, before anything is created.
    TCustomForm::AnswerModal([](TCustomForm& f) {
        auto& d = static_cast<repository::designer::TfmOvDlgName&>(f);
        d.edName->SetText("Rep docs");
        d.btOK->Click();
    });
    EXPECT_THROW(pane->imNewClassClick(), platform::base::Exception);
    EXPECT_EQ(0, Count("select count(*) from KSN$RPS_OBJ where upper(Name)='REP DOCS'"));
    TDialogService::AnswerMessage(mrCancel);
    pane->imOpenClassClick();
    ASSERT_FALSE(TDialogService::Shown().empty());
    EXPECT_EQ("Check out class RepDocs ?", TDialogService::Shown().back().text);
    EXPECT_EQ("UNION", window->StatusBar->Panels()->Items(0)->Text());
    pane->HideView();
    EXPECT_EQ("", window->StatusBar->Panels()->Items(0)->Text());
    EXPECT_FALSE(pane->Visible());
}

// Each class mode's tab carries its icon from the shared image list; the
// tabs hang under the grid.
TEST_F(TableTreeWindowTest, ViewClassesTabsCarryTheirIcons)
{
    TfrConfigView* pane = pages.ViewClasses;
    pane->ShowView(root);
    auto* bar = pane->tc->Widget()->findChild<QTabBar*>();
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(QTabBar::RoundedSouth, bar->shape());
    EXPECT_GE(pane->tc->Top(), pane->grd->Top() + pane->grd->Height());
    const auto image = [](const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32); };
    const struct
    {
        const char* tab;
        int icon;
    } cases[] = {{"Print", 23}, {"Grid", 26}, {"Insert", 20}, {"Edit", 20}, {"Action", 29}, {"Shortcut", 32}};
    ASSERT_EQ(static_cast<int>(std::size(cases)), bar->count());
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(cases[i].tab);
        EXPECT_EQ(cases[i].tab, bar->tabText(i).toStdString());
        EXPECT_EQ(cases[i].icon, pane->tc->GetImageIndex(i));
        const QIcon icon = bar->tabIcon(i);
        ASSERT_FALSE(icon.isNull());
        const QPixmap want = core::dm->ilMain->Pixmap(cases[i].icon);
        EXPECT_EQ(image(want), image(icon.pixmap(want.size())));
    }
    Shot("view-classes.png");
}

// A row still being typed when the pane changes tab or view is kept, not
// dropped with the closed grid.
TEST_F(TableTreeWindowTest, ViewClassesPaneKeepsTheRowBeingTyped)
{
    TfrConfigView* pane = pages.ViewClasses;
    pane->ShowView(root);
    struct Step
    {
        const char* name;
        const char* cls;
        bool inCell; // still in the cell editor, not confirmed
        std::function<void()> leave;
    } steps[] = {
        {"tab clicked", "ByTab", false, [&] { pane->tc->SetTabIndex(1); pane->tcChange(); }},
        {"typed into the cell, tab clicked", "ByCellTab", true, [&] { pane->tc->SetTabIndex(0); pane->tcChange(); }},
        {"Ctrl+Tab", "ByKey", false, [&] { pane->NextTab(true); }},
        {"typed into the cell, Ctrl+Tab", "ByCellKey", true, [&] { pane->NextTab(true); }},
        {"typed into the cell, program closed", "ByQuit", true,
         [&] {
             auto* holder = dynamic_cast<core::IUnsavedWork*>(static_cast<platform::ui::TCustomForm*>(window.get()));
             ASSERT_NE(nullptr, holder) << "the System Designer's panes are not asked when the program closes";
             EXPECT_TRUE(holder->SaveOrDropUnsavedWork());
         }},
        {"view left", "ByHide", false, [&] { pane->HideView(); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        pane->tb->Append();
        pane->tb->FieldByName("XCLASS").SetAsString(s.cls);
        if (s.inCell) {
            ASSERT_TRUE(orv::testing::TypeIntoCell(*pane->grd, "TITLE", s.cls));
        }
        s.leave();
        EXPECT_EQ(1, Count(std::string("select count(*) from KSN$TRANSLATE_SYS where EXTRA1='") + s.cls + "'" +
                           (s.inCell ? std::string(" and TITLE='") + s.cls + "'" : std::string())));
    }

    // A row the database refuses keeps the pane on its tab, the row in edit.
    pane->ShowView(root);
    pane->tc->SetTabIndex(0);
    pane->tcChange();
    pane->tb->Append();
    pane->tb->FieldByName("XCLASS").SetAsString(std::string(300, 'X'));
    pane->tc->SetTabIndex(1);
    EXPECT_THROW(pane->tcChange(), std::exception);
    EXPECT_EQ('P', pane->ClassMode);
    EXPECT_EQ(0, pane->tc->TabIndex());
    EXPECT_TRUE(pane->tb->State() == platform::data::TDataSetState::dsInsert);
    // Leaving the view drops it with the error shown.
    const size_t shown = TDialogService::Shown().size();
    pane->HideView();
    EXPECT_EQ(shown + 1, TDialogService::Shown().size());
    EXPECT_FALSE(pane->Visible());
    EXPECT_EQ(6, Count("select count(*) from KSN$TABLEVIEW_CLASS"));
}

// A pane's row the database refuses keeps its node chosen when another node
// is clicked: the error is said and the row stays in edit, with what was
// typed. The table and filter panes are asked through the program's slot.
TEST_F(TableTreeWindowTest, ARefusedRowKeepsItsNode)
{
    ShowPage("Table Tree");
    TTreeNode* master = Find("DOC");
    ASSERT_NE(nullptr, master);
    master->Expand();
    TTreeNode* view = Find("Documents", master);
    ASSERT_NE(nullptr, view);
    tree->Tree->SetSelected(view);
    window->ShowPendingStatus();
    TfrConfigView* pane = pages.ViewClasses;
    ASSERT_TRUE(pane->Visible());
    pane->tb->Append();
    pane->tb->FieldByName("XCLASS").SetAsString(std::string(2000, 'X'));
    const size_t shown = TDialogService::Shown().size();
    tree->Tree->SetSelected(master);
    EXPECT_EQ(view, tree->Tree->Selected());
    EXPECT_TRUE(pane->Visible());
    EXPECT_TRUE(pane->tb->State() == platform::data::TDataSetState::dsInsert);
    EXPECT_EQ(std::string(2000, 'X'), pane->tb->FieldByName("XCLASS").AsString());
    EXPECT_EQ(shown + 1, TDialogService::Shown().size());
    // Corrected, the row is stored as the node is left.
    pane->tb->FieldByName("XCLASS").SetAsString("Fixed");
    tree->Tree->SetSelected(master);
    EXPECT_EQ(master, tree->Tree->Selected());
    EXPECT_FALSE(pane->Visible());
    EXPECT_EQ(1, Count("select count(*) from KSN$TRANSLATE_SYS where EXTRA1='Fixed'"));

    // The other panes refuse through the slot.
    bool refuse = true;
    TableTreeHooks().PostPanes = [&] { return !refuse; };
    tree->Tree->SetSelected(view);
    EXPECT_EQ(master, tree->Tree->Selected());
    // So does another page of the window while a pane's row is refused.
    window->ShowPendingStatus();
    // as a click on the tab does
    for (int i = 0; i < window->pcMain->PageCount(); ++i)
        if (window->pcMain->Pages(i)->Caption() == "Table List")
            static_cast<QTabWidget*>(window->pcMain->Widget())->setCurrentIndex(i);
    EXPECT_EQ("Table Tree", window->pcMain->ActivePage()->Caption());
    EXPECT_EQ(master, tree->Tree->Selected());
    refuse = false;
    tree->Tree->SetSelected(view);
    EXPECT_EQ(view, tree->Tree->Selected());
}

// The table list keeps its table chosen while a pane's row is refused by
// the database: hiding the pane would drop the row after the error is said.
// Another table of the list and another page of the window are both kept
// from it; once the row can be stored, both go on. The panes are asked
// through the program's slot.
TEST_F(TableTreeWindowTest, ARefusedRowKeepsTheTableListOnItsTable)
{
    using Calls = std::vector<std::string>;
    Calls calls;
    bool refuse = false;
    TTableTreeHooks& hooks = TableTreeHooks();
    hooks.ShowTable = [&](const std::string& table) { calls.push_back("show " + table); };
    hooks.HideTablePane = [&] { calls.push_back("hide"); };
    hooks.PostPanes = [&] {
        calls.push_back("post");
        return !refuse;
    };
    ShowPage("Table List");
    TfrTableList* list = pages.List;
    auto click = [&](const std::string& name) {
        for (int i = 0; i < list->List->Items().Count(); ++i)
            if (list->List->Items().Item(i)->Caption() == name)
                list->List->SetSelected(list->List->Items().Item(i));
        ASSERT_EQ(name, list->SelectedName());
        calls.clear();
        list->ListClick();
    };
    // as a click on the tab does
    auto clickTab = [&](const std::string& caption) {
        calls.clear();
        for (int i = 0; i < window->pcMain->PageCount(); ++i)
            if (window->pcMain->Pages(i)->Caption() == caption)
                static_cast<QTabWidget*>(window->pcMain->Widget())->setCurrentIndex(i);
    };
    click("DOCS");
    EXPECT_EQ((Calls{"hide", "show DOCS"}), calls);

    refuse = true;
    click("DOCLINE");
    EXPECT_EQ((Calls{"post"}), calls);
    EXPECT_EQ("DOCS", list->SelectedName());
    Shot("table-list-refused.png");
    clickTab("Table Tree");
    EXPECT_EQ("Table List", window->pcMain->ActivePage()->Caption());
    EXPECT_EQ((Calls{"post"}), calls);
    EXPECT_EQ("DOCS", list->SelectedName());

    refuse = false;
    click("DOCLINE");
    EXPECT_EQ((Calls{"post", "hide", "show DOCLINE"}), calls);
    EXPECT_EQ("DOCLINE", list->SelectedName());
    clickTab("Table Tree");
    EXPECT_EQ("Table Tree", window->pcMain->ActivePage()->Caption());
    EXPECT_EQ((Calls{"post", "hide"}), calls);
    // Nothing shown by the list: its page is left without asking.
    refuse = true;
    clickTab("Table List");
    clickTab("Class tree");
    EXPECT_EQ("Class tree", window->pcMain->ActivePage()->Caption());
}

// A master of the table tree dragged onto a System Designer project becomes
// an item of style 'M' there; its tables and the tree's roots are not taken.
TEST_F(TableTreeWindowTest, MastersAreDraggedIntoProjects)
{
    window->Repository()->NewProject("Sales", 0);
    store->Commit();
    TTreeNode* projects = window->tvProj->Items().Root(0);
    projects->Collapse();
    projects->Expand();
    ASSERT_EQ(1, projects->Count());
    TTreeNode* sales = projects->Item(0);
    ShowPage("Table Tree");
    Find("DOC")->Expand();

    // The data the tree's own drag starts with names the tree.
    auto dragData = [&](TTreeNode* node) {
        tree->Tree->SetSelected(node);
        QTreeWidget* w = tree->Tree->Tree();
        return std::unique_ptr<QMimeData>(w->model()->mimeData({w->currentIndex()}));
    };
    QTreeWidget* target = window->tvProj->Tree();
    auto drop = [&](TTreeNode* dragged, TTreeNode* onto) {
        std::unique_ptr<QMimeData> mime = dragData(dragged);
        if (!mime || DragSourceOf(mime.get()) != tree->Tree)
            return false;
        const QPointF at = target->visualItemRect(onto->Item()).center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target->viewport(), &enter);
        QDropEvent e(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target->viewport(), &e);
        return e.isAccepted();
    };
    struct Case
    {
        const char* node;
        bool ontoProject;  // else onto the project root, which takes it only to say why not
        bool taken;
    } cases[] = {
        {"DOC", false, true},
        {"Shared Filters", true, false},
        {"DOCS", true, false},
        {"Documents", true, false},
        {"DOC", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + (c.ontoProject ? " onto Sales" : " onto the root"));
        TTreeNode* node = Find(c.node);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(c.taken, drop(node, c.ontoProject ? sales : projects));
    }
    store->Commit();
    EXPECT_EQ(1, Count("select count(*) from KSN$RPS_ITEM I join KSN$RPS_PROJ P on P.ID=I.ProjID "
                       "where P.Name='Sales' and I.ObjName='DOC' and I.ObjStyle='M'"));
    EXPECT_EQ(1, Count("select count(*) from KSN$RPS_ITEM"));
    // A dropped master adds no node at once: the project shows it when it
    // is read from the store again.
    EXPECT_EQ(0, sales->Count());
    sales->Collapse();
    sales->Expand();
    ASSERT_EQ(1, sales->Count());
    EXPECT_EQ("DOC", sales->Item(0)->Text());
    EXPECT_NE(nullptr, dynamic_cast<TMaster_Item*>(static_cast<repository::designer::TDefaultItem*>(sales->Item(0)->Data())));
}

} // namespace
} // namespace orv::config::tables::test
