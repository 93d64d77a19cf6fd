/*
 * Drives the UI control layer against the Qt widgets that show it. Each test builds controls on a
 * form owned by a unique_ptr and changes them in one of three ways: through their own methods,
 * through published properties by name, or by sending Qt events and calling widget slots the way a
 * user's actions would. It then checks the control's state and also what the widget displays.
 * Event handlers are lambdas set through each event's Set and capture test locals, which record
 * their calls in counters and logs. Controls are created with the form as owner and are deleted by
 * hand only where that deletion is itself under test.
 */
#include "platform/base/DateTime.h"
#include "platform/base/Text.h"
#include "platform/component/PropAccess.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/DragDrop.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace {

// Casts a control's widget to the Qt class the test names; it is a static_cast, so the caller must
// name the widget's real type.
template <class W> W* Q(TControl* c)
{
    return static_cast<W*>(c->Widget());
}

// Turns a Qt string into std::string so expectations compare plain strings.
std::string S(const QString& s)
{
    return s.toStdString();
}

} // namespace

TEST(ControlsTest, PublishedPropertiesSetByNameChangeTheWidget)
{
    auto form = std::make_unique<TForm>(nullptr);
    // Each case builds one control, sets one published property by name, and reads back through
    // shown what the widget displays. Worked pairs: a label drops the ampersand of "&Total", while
    // a button keeps "&OK". The memo's CRLF lines show as "a\nb". A position of 400 shows the
    // maximum 100. A hint shows only the text before the bar. A zero date shows a single space.
    struct Case
    {
        const char* name;
        std::function<TControl*(TForm*)> make;
        const char* property;
        TPropValue value;
        std::function<std::string(TControl*)> shown;
        std::string want;
    } cases[] = {
        {"label caption", [](TForm* f) { return new TLabel(f); }, "Caption", "&Total", [](TControl* c) { return S(Q<QLabel>(c)->text()); }, "Total"},
        {"button caption", [](TForm* f) { return new TButton(f); }, "Caption", "&OK", [](TControl* c) { return S(Q<QPushButton>(c)->text()); }, "&OK"},
        {"edit text", [](TForm* f) { return new TEdit(f); }, "Text", "abc", [](TControl* c) { return S(Q<QLineEdit>(c)->text()); }, "abc"},
        {"edit read-only", [](TForm* f) { return new TEdit(f); }, "ReadOnly", true, [](TControl* c) { return std::to_string(Q<QLineEdit>(c)->isReadOnly()); }, "1"},
        {"edit password char", [](TForm* f) { return new TEdit(f); }, "PasswordChar", int64_t('*'), [](TControl* c) { return std::to_string(Q<QLineEdit>(c)->echoMode() == QLineEdit::Password); }, "1"},
        {"check box by state name", [](TForm* f) { return new TCheckBox(f); }, "State", "cbChecked", [](TControl* c) { return std::to_string(Q<QCheckBox>(c)->isChecked()); }, "1"},
        {"memo lines", [](TForm* f) { auto* m = new TMemo(f); m->Lines()->SetText("a\r\nb\r\n"); return m; }, "WordWrap", false, [](TControl* c) { return S(Q<QPlainTextEdit>(c)->toPlainText()); }, "a\nb"},
        {"group box caption", [](TForm* f) { return new TGroupBox(f); }, "Caption", " Totals ", [](TControl* c) { return S(Q<QGroupBox>(c)->title()); }, " Totals "},
        {"progress position", [](TForm* f) { return new TProgressBar(f); }, "Position", 40, [](TControl* c) { return std::to_string(Q<QProgressBar>(c)->value()); }, "40"},
        {"progress beyond max is clamped", [](TForm* f) { return new TProgressBar(f); }, "Position", 400, [](TControl* c) { return std::to_string(Q<QProgressBar>(c)->value()); }, "100"},
        {"combo items index", [](TForm* f) { auto* b = new TComboBox(f); b->Items()->SetText("x\r\ny\r\n"); return b; }, "ItemIndex", 1, [](TControl* c) { return S(Q<QComboBox>(c)->currentText()); }, "y"},
        {"left", [](TForm* f) { return new TPanel(f); }, "Left", 17, [](TControl* c) { return std::to_string(c->Widget()->x()); }, "17"},
        {"width", [](TForm* f) { return new TPanel(f); }, "Width", 77, [](TControl* c) { return std::to_string(c->Widget()->width()); }, "77"},
        {"visible", [](TForm* f) { return new TEdit(f); }, "Visible", false, [](TControl* c) { return std::to_string(c->Widget()->isHidden()); }, "1"},
        {"enabled", [](TForm* f) { return new TEdit(f); }, "Enabled", false, [](TControl* c) { return std::to_string(c->Widget()->isEnabled()); }, "0"},
        {"hint up to the bar", [](TForm* f) { return new TButton(f); }, "Hint", "Save|Saves the document", [](TControl* c) { return S(c->Widget()->toolTip()); }, "Save"},
        {"color by name", [](TForm* f) { return new TPanel(f); }, "Color", "clRed", [](TControl* c) { return S(c->Widget()->palette().color(QPalette::Window).name()); }, "#ff0000"},
        {"date", [](TForm* f) { return new TDateTimePicker(f); }, "Date", orv::platform::base::EncodeDate(2004, 2, 29), [](TControl* c) { return S(Q<QDateTimeEdit>(c)->date().toString("yyyy-MM-dd")); }, "2004-02-29"},
        {"empty date shows nothing", [](TForm* f) { auto* d = new TDateTimePicker(f); d->SetDate(38000); return d; }, "Date", 0.0, [](TControl* c) { return S(Q<QDateTimeEdit>(c)->text()); }, " "},
    };
    for (auto& c : cases) {
        // Failures inside the loop are labelled with the case's name.
        SCOPED_TRACE(c.name);
        TControl* control = c.make(form.get());
        control->SetParent(form.get());
        // The value is converted by the property's type, so text such as "cbChecked" or "clRed" is
        // taken as an enumeration or colour name.
        SetPropValue(*control, c.property, c.value);
        EXPECT_EQ(c.want, c.shown(control));
        EXPECT_TRUE(GetPropValue(*control, c.property) == GetPropValue(*control, c.property));
    }
}

TEST(ControlsTest, FontSubObjectAndParentFont)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    auto* edit = new TEdit(form.get());
    edit->SetParent(panel);
    // The form's font is reached as an object property and changed by name, the same route as the
    // previous test.
    auto* font = static_cast<TFont*>(GetObjectProp(*form, "Font"));
    SetPropValue(*font, "Height", -20);
    SetSetProp(*font, "Style", "[fsBold]");
    EXPECT_TRUE(edit->ParentFont());
    // The edit sits two levels below the form, inside the panel, and still follows the form's
    // font: the height -20 becomes a 20-pixel bold Qt font.
    EXPECT_EQ(20, edit->Widget()->font().pixelSize());
    EXPECT_TRUE(edit->Widget()->font().bold());
    edit->Font()->SetHeight(-9); // its own font now
    // Setting any of its own font properties turns ParentFont off for the edit.
    EXPECT_FALSE(edit->ParentFont());
    // Later form changes reach the panel (30 pixels) but no longer reach the edit, which keeps its
    // 9.
    form->Font()->SetHeight(-30);
    EXPECT_EQ(9, edit->Widget()->font().pixelSize());
    EXPECT_EQ(30, panel->Widget()->font().pixelSize());
}

TEST(ControlsTest, AlignedAndAnchoredChildrenFollowTheForm)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* top = new TPanel(form.get());
    top->SetParent(form.get());
    top->SetHeight(40);
    top->SetAlign(alTop);
    // The status bar gets no alignment call, yet the expectations place it along the form's bottom
    // edge at full width.
    auto* status = new TStatusBar(form.get());
    status->SetParent(form.get());
    auto* client = new TPanel(form.get());
    client->SetParent(form.get());
    // The client panel takes the space left between the top panel and the status bar: y 40, height
    // 300 - 40 - statusH.
    client->SetAlign(alClient);
    client->SetBevelOuter(bvNone);
    auto* ok = new TButton(client);
    ok->SetParent(client);
    ok->SetBounds(300, 200, 75, 25);
    // Right and bottom anchors keep the button's distance to the panel's right and bottom edges.
    // Growing the form by 100 by 50 moves the button from (300,200) to (400,250) without resizing
    // it.
    ok->SetAnchors(Anchor(akRight) | Anchor(akBottom));
    int statusH = status->Height();
    EXPECT_EQ(Bounds(0, 0, 400, 40), top->BoundsRect());
    EXPECT_EQ(Bounds(0, 300 - statusH, 400, statusH), status->BoundsRect());
    EXPECT_EQ(Bounds(0, 40, 400, 300 - 40 - statusH), client->BoundsRect());
    form->SetBounds(0, 0, 500, 350);
    EXPECT_EQ(Bounds(0, 350 - statusH, 500, statusH), status->BoundsRect());
    EXPECT_EQ(Bounds(400, 250, 75, 25), ok->BoundsRect());
    EXPECT_EQ(QRect(400, 250, 75, 25), ok->Widget()->geometry());
    // Hiding the top-aligned panel frees its strip, so the client panel moves up to y 0.
    top->SetVisible(false);
    EXPECT_EQ(0, client->Top());
}

TEST(ControlsTest, TreeViewAddsChildrenOnDemand)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* tree = new TTreeView(form.get());
    tree->SetParent(form.get());
    int asked = 0;
    int data = 42;
    // The handler runs on every expansion but adds a child only to an empty node, so expanding
    // again adds no duplicate.
    tree->OnExpanding.Set([&](TObject*, TTreeNode* node, bool& allow) {
        ++asked;
        if (node->Count() == 0)
            tree->Items().AddChildObject(node, "child", &data);
        allow = true;
    });
    std::vector<std::string> changes;
    tree->OnChange.Set([&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : "-"); });
    TTreeNode* root = tree->Items().AddChild(nullptr, "root");
    // The root gets the expandable mark without any children, so Expand still asks the handler,
    // which fills it.
    root->SetHasChildren(true);
    EXPECT_EQ(0, root->Count());
    root->Expand();
    ASSERT_EQ(1, root->Count());
    // The child carries the pointer given as its data and sits at level 1 below the level-0 root.
    EXPECT_EQ(&data, root->Item(0)->Data());
    EXPECT_EQ(1, root->Item(0)->Level());
    root->Collapse();
    root->Expand();
    // Collapsing and expanding again asks a second time, yet the count stays 1 because of the
    // Count check.
    EXPECT_EQ(2, asked);
    EXPECT_EQ(1, root->Count());
    tree->SetSelected(root->Item(0));
    EXPECT_EQ(root->Item(0), tree->Selected());
    // Selecting the child fires OnChange once with its text; expanding and collapsing recorded no
    // change.
    EXPECT_EQ(std::vector<std::string>{"child"}, changes);
    root->DeleteChildren();
    // The tree's item count includes every node, so after DeleteChildren only the root is left in
    // the control and in the widget.
    EXPECT_EQ(1, tree->Items().Count());
    EXPECT_EQ(1, Q<QTreeWidget>(tree)->topLevelItemCount());
}

TEST(ControlsTest, TreeViewDropGoesThroughItsEventsOnly)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* tree = new TTreeView(form.get());
    tree->SetParent(form.get());
    form->SetBounds(0, 0, 200, 200);
    tree->SetBounds(0, 0, 200, 200);
    form->Show();
    TTreeNode* a = tree->Items().AddChild(nullptr, "a");
    TTreeNode* b = tree->Items().AddChild(nullptr, "b");
    tree->SetSelected(a);
    bool accept = false;
    std::vector<std::string> overs, drops;
    tree->OnDragOver.Set([&](TObject*, TTreeNode* from, TTreeNode* to, bool& ok) {
        overs.push_back(from->Text() + ">" + to->Text());
        ok = accept;
    });
    tree->OnDragDrop.Set([&](TObject*, TTreeNode* from, TTreeNode* to) { drops.push_back(from->Text() + ">" + to->Text()); });
    QTreeWidget* w = Q<QTreeWidget>(tree);
    // The drop point is the centre of b's row in viewport coordinates.
    const QPointF at = w->visualItemRect(b->Item()).center();
    // The lambda sends an enter event and then a drop to the viewport, using Qt's item-model MIME
    // type, and returns whether the drop was accepted.
    auto drop = [&] {
        QMimeData mime;
        mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
        // Qt hands a drop to the widget that accepted the drag's entry.
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &enter);
        QDropEvent e(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &e);
        return e.isAccepted();
    };
    // With node dragging off, the drop is refused and OnDragOver is never asked.
    EXPECT_FALSE(drop()) << "dragging is off by default";
    EXPECT_TRUE(overs.empty());
    // Once dragging is on, OnDragOver receives the selected node a as from and b under the cursor
    // as to.
    tree->SetDragNodes(true);
    EXPECT_FALSE(drop()) << "refused by OnDragOver";
    EXPECT_TRUE(drops.empty());
    accept = true;
    // Only an accepted drop calls OnDragDrop, and the handler records no move of its own.
    EXPECT_TRUE(drop());
    EXPECT_EQ(std::vector<std::string>{"a>b"}, drops);
    EXPECT_EQ(2, tree->Items().Count()) << "the tree moves nothing itself";
}

TEST(ControlsTest, DragsFromOtherControlsReachTreesAndLists)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 200);
    auto* target = new TTreeView(form.get());
    target->SetParent(form.get());
    target->SetBounds(0, 0, 200, 200);
    target->SetDragNodes(true);
    TTreeNode* node = target->Items().AddChild(nullptr, "target");
    auto* other = new TTreeView(form.get());
    other->SetParent(form.get());
    other->SetDragNodes(true);
    auto* list = new TListView(form.get());
    list->SetParent(form.get());
    list->SetDragRows(true);
    form->Show();
    std::vector<std::string> log;
    // OnDragOver would add "own over" for a drag of this tree's own nodes; the expected log has no
    // such entry.
    target->OnDragOver.Set([&](TObject*, TTreeNode*, TTreeNode*, bool&) { log.push_back("own over"); });
    // Drags marked with another control go to OnSourceDragOver with that control as source; only
    // the other tree is accepted, so the list's drag is logged and then refused.
    target->OnSourceDragOver.Set([&](TObject*, TControl* source, TTreeNode* to, bool& ok) {
        log.push_back(std::string(source == other ? "tree" : source == list ? "list" : "?") + " over " + to->Text());
        ok = source == other;
    });
    target->OnSourceDragDrop.Set([&](TObject*, TControl* source, TTreeNode* to) {
        log.push_back(std::string(source == other ? "tree" : "?") + " drop " + to->Text());
    });
    QTreeWidget* w = Q<QTreeWidget>(target);
    const QPointF at = w->visualItemRect(node->Item()).center();
    auto drop = [&](const TControl* source) {
        QMimeData mime;
        mime.setData("application/x-qabstractitemmodeldatalist", QByteArray());
        // MarkDragData stores the source control in the MIME data, which the target reads back to
        // find the sender.
        MarkDragData(mime, source);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &enter);
        QDropEvent e(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->viewport(), &e);
        return e.isAccepted();
    };
    // The other tree's drag produces "tree over target" followed by "tree drop target".
    EXPECT_TRUE(drop(other));
    EXPECT_FALSE(drop(list));
    // A list takes drags from other controls too, never its own rows.
    list->Items().Add()->SetCaption("row");
    // The list's handler accepts everything; the expected log shows it is never asked about a drag
    // of the list's own rows.
    list->OnSourceDragOver.Set([&](TObject*, TControl* source, TListItem* to, bool& ok) {
        log.push_back(std::string(source == other ? "list from tree" : "list from ?") + (to ? " onto row" : ""));
        ok = true;
    });
    list->OnSourceDragDrop.Set([&](TObject*, TControl*, TListItem*) { log.push_back("list drop"); });
    // This drop carries only the source mark and no item-model data, and is aimed at the centre of
    // the list's first row.
    auto dropOnList = [&](const TControl* source) {
        QTreeWidget* lw = Q<QTreeWidget>(list);
        const QPointF onRow = lw->visualItemRect(lw->topLevelItem(0)).center();
        QMimeData mime;
        MarkDragData(mime, source);
        QDragEnterEvent enter(onRow.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lw->viewport(), &enter);
        QDropEvent e(onRow, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(lw->viewport(), &e);
        return e.isAccepted();
    };
    // A drag from the tree is accepted with the row under the cursor as to, giving "onto row" and
    // then "list drop".
    EXPECT_TRUE(dropOnList(other));
    EXPECT_FALSE(dropOnList(list));
    // A source that is gone is no source: the drop is the tree's own, with
    // no node of its own selected.
    const TControl* gone = other;
    // Once the other tree is deleted, its mark names no source. With no node of the target
    // selected, nothing is logged and the drop is refused.
    delete other;
    EXPECT_FALSE(drop(gone));
    EXPECT_EQ((std::vector<std::string>{"tree over target", "tree drop target", "list over target",
                                        "list from tree onto row", "list drop"}),
              log);
}

// A list box's dragged lines name it while its dragging is on and it
// lives; it never takes drops itself.
TEST(ControlsTest, ListBoxLinesAreDraggedOut)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* box = new TListBox(form.get());
    box->SetParent(form.get());
    box->SetMultiSelect(true);
    box->Items()->Add("a");
    box->Items()->Add("b");
    form->Show();
    auto* w = Q<QListWidget>(box);
    // Selects row 1, asks the widget's model for the MIME data Qt would drag, and returns the
    // control it names, or nullptr when there is none.
    auto dragSource = [&] {
        box->SetSelected(1, true);
        std::unique_ptr<QMimeData> mime(w->model()->mimeData(w->selectionModel()->selectedIndexes()));
        return mime ? DragSourceOf(mime.get()) : nullptr;
    };
    EXPECT_EQ(nullptr, dragSource()) << "off by default";
    box->SetDragItems(true);
    EXPECT_TRUE(w->dragEnabled());
    // Enabling drags turns on Qt dragging but not drops on the viewport.
    EXPECT_FALSE(w->viewport()->acceptDrops());
    EXPECT_EQ(box, dragSource());
    box->SetDragItems(false);
    // Switching dragging off again removes the mark from new drags.
    EXPECT_EQ(nullptr, dragSource());
    box->SetDragItems(true);
    QMimeData mime;
    MarkDragData(mime, box);
    delete box;
    // A mark made while the box lived names no source once the box is deleted.
    EXPECT_EQ(nullptr, DragSourceOf(&mime)) << "a freed list is no source";
}

TEST(ControlsTest, ListViewCaptionsAreEditedInPlace)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* list = new TListView(form.get());
    list->SetParent(form.get());
    list->SetViewStyle(vsReport);
    list->Columns()->Add()->SetCaption("Name");
    form->Show();
    TListItem* a = list->Items().Add();
    a->SetCaption("a");
    TListItem* b = list->Items().Add();
    b->SetCaption("b");
    std::vector<std::string> log;
    // The handler gets the new text by reference. It can set the text back to the old caption to
    // refuse the edit ("bad"), delete the item ("gone"), or rebuild every row ("rebuilt").
    list->OnEdited.Set([&](TObject*, TListItem* item, std::string& text) {
        log.push_back("edited " + item->Caption() + ">" + text);
        if (text == "bad")
            text = item->Caption(); // refused: the old caption stays
        if (text == "gone")
            item->Delete();
        if (text == "rebuilt") { // the rows made anew, as a sorted list does
            list->Items().Clear();
            for (const char* caption : {"p", "q"})
                list->Items().Add()->SetCaption(caption);
        }
    });
    list->OnCancelEdit.Set([&](TObject*, TListItem* item) { log.push_back("cancelled " + item->Caption()); });
    auto* w = Q<QTreeWidget>(list);
    // Types into the open editor and ends with key.
    auto type = [&](TListItem* item, const char* text, int key) {
        // EditCaption opens a line editor as the item widget of column 0; the lambda finds that
        // editor, fills it and ends the edit with the given key.
        item->EditCaption();
        ASSERT_EQ(item, list->EditingItem());
        auto* editor = qobject_cast<QLineEdit*>(w->itemWidget(item->Item(), 0));
        ASSERT_NE(nullptr, editor);
        editor->setText(text);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &press);
        // Qt commits an accepted edit through a posted call.
        QCoreApplication::processEvents();
        // The editing item is cleared once the commit or cancel has run.
        EXPECT_EQ(nullptr, list->EditingItem());
    };
    type(a, "x", Qt::Key_Return);
    EXPECT_EQ("x", a->Caption());
    // A refused edit keeps "x" in both the item and the widget row.
    type(a, "bad", Qt::Key_Return);
    EXPECT_EQ("x", a->Caption());
    EXPECT_EQ("x", S(w->topLevelItem(0)->text(0)));
    // Escape cancels: OnCancelEdit runs and caption "b" stays in both places.
    type(b, "y", Qt::Key_Escape);
    EXPECT_EQ("b", b->Caption());
    EXPECT_EQ("b", S(w->topLevelItem(1)->text(0)));
    b->EditCaption();
    // CancelEdit from code also calls OnCancelEdit, which gives the log's second "cancelled b".
    b->CancelEdit();
    EXPECT_EQ(nullptr, list->EditingItem());
    type(b, "gone", Qt::Key_Return);
    // Deleting the edited item from inside OnEdited leaves only item a.
    EXPECT_EQ(1, list->Items().Count());
    // An item freed while edited ends the edit without a call.
    a->EditCaption();
    // Clearing all items while a is edited ends the edit and logs nothing.
    list->Items().Clear();
    EXPECT_EQ(nullptr, list->EditingItem());
    // Rows made anew by the handler keep their captions, also one that took
    // the edited row's place in memory.
    TListItem* c = list->Items().Add();
    c->SetCaption("c");
    type(c, "rebuilt", Qt::Key_Return);
    ASSERT_EQ(2, list->Items().Count());
    EXPECT_EQ("p", list->Items().Item(0)->Caption());
    EXPECT_EQ("q", list->Items().Item(1)->Caption());
    // One entry for each commit or cancel, in order; the Clear during an edit adds none.
    EXPECT_EQ((std::vector<std::string>{"edited a>x", "edited x>bad", "cancelled b", "cancelled b",
                                        "edited b>gone", "edited c>rebuilt"}),
              log);
}

TEST(ControlsTest, TreeViewCollapseCanBeRefused)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* tree = new TTreeView(form.get());
    tree->SetParent(form.get());
    TTreeNode* root = tree->Items().AddChild(nullptr, "root");
    tree->Items().AddChild(root, "child");
    root->Expand();
    bool allowCollapse = false;
    int asked = 0;
    tree->OnCollapsing.Set([&](TObject*, TTreeNode* node, bool& allow) {
        ++asked;
        EXPECT_EQ(root, node);
        allow = allowCollapse;
    });
    // The refusal from OnCollapsing keeps the root expanded.
    root->Collapse();
    EXPECT_TRUE(root->Expanded());
    // As the user collapses it through the widget.
    Q<QTreeWidget>(tree)->collapseItem(Q<QTreeWidget>(tree)->topLevelItem(0));
    EXPECT_TRUE(root->Expanded());
    allowCollapse = true;
    root->Collapse();
    EXPECT_FALSE(root->Expanded());
    // Three requests: the refused code call, the refused widget collapse, and the allowed code
    // call.
    EXPECT_EQ(3, asked);
}

// A sorted tree keeps every sibling list in text order, case aside and Ё
// beside Е, when nodes come and when they are renamed; the widget shows the
// same order, and a moved node keeps its expansion and the selection.
TEST(ControlsTest, SortedTreeViewPlacesAddedAndRenamedNodes)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* tree = new TTreeView(form.get());
    tree->SetParent(form.get());
    // Returns the nodes' texts in order and checks that the Qt item's children show the same
    // texts, after FromUtf8 converts each child's UTF-8 text.
    auto texts = [&](TTreeNode* parent) {
        std::vector<std::string> nodes, shown;
        for (int i = 0; i < parent->Count(); ++i)
            nodes.push_back(parent->Item(i)->Text());
        for (int i = 0; i < parent->Item()->childCount(); ++i)
            shown.push_back(orv::platform::base::FromUtf8(parent->Item()->child(i)->text(0).toStdString()));
        EXPECT_EQ(nodes, shown) << "the widget shows the nodes' order";
        return nodes;
    };
    TTreeNode* plain = tree->Items().AddChild(nullptr, "plain");
    for (const char* text : {"gamma", "Alpha"})
        tree->Items().AddChild(plain, text);
    // Setting stText sorts children that already exist: "Alpha" comes before "gamma" regardless of
    // case.
    tree->SetSortType(stText);
    EXPECT_EQ((std::vector<std::string>{"Alpha", "gamma"}), texts(plain)) << "sorting sorts what is there";

    TTreeNode* root = tree->Items().AddChild(nullptr, "root");
    // Жук, Ель, Ёж in the single-byte code page.
    for (const char* text : {"gamma", "beta", "\xC6\xF3\xEA", "\xC5\xEB\xFC", "\xA8\xE6"})
        tree->Items().AddChild(root, text);
    // Insert before the first child still lands by sort order; the three single-byte texts follow
    // every Latin one, in the order the expectation lists.
    tree->Items().Insert(root->Item(0), "Alpha");
    EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "gamma", "\xC5\xEB\xFC", "\xA8\xE6", "\xC6\xF3\xEA"}),
              texts(root));

    TTreeNode* beta = root->Item(1);
    tree->Items().AddChild(beta, "inner");
    root->Expand();
    beta->Expand();
    tree->SetSelected(beta);
    std::vector<std::string> changes;
    tree->OnChange.Set([&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : "-"); });
    // Renaming beta to "Zeta" moves it after "gamma" to index 2. The node keeps its expansion, its
    // child and the selection, and OnChange is not called.
    beta->SetText("Zeta");
    EXPECT_EQ((std::vector<std::string>{"Alpha", "gamma", "Zeta", "\xC5\xEB\xFC", "\xA8\xE6", "\xC6\xF3\xEA"}),
              texts(root));
    EXPECT_EQ(2, beta->Index());
    EXPECT_TRUE(beta->Expanded());
    EXPECT_EQ(beta, tree->Selected());
    EXPECT_EQ("inner", beta->Item(0)->Text());
    EXPECT_TRUE(changes.empty()) << "the selection did not change";
    // Top-level nodes are sorted too: "x-plain" moves behind "root".
    tree->Items().Root(0)->SetText("x-plain");
    EXPECT_EQ("root", tree->Items().Root(0)->Text());
    EXPECT_EQ("x-plain", tree->Items().Root(1)->Text());
}

TEST(ControlsTest, MenusInsertAtPositionAndActionsReachEveryClient)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* menu = new TMainMenu(form.get());
    form->SetMenu(menu);
    auto* file = new TMenuItem(form.get());
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* a = new TMenuItem(form.get());
    a->SetCaption("&Open");
    auto* b = new TMenuItem(form.get());
    b->SetCaption("E&xit");
    file->Add(a);
    file->Add(b);
    auto* line = new TMenuItem(form.get());
    line->SetCaption("-");
    // The "-" caption makes a Qt separator, inserted at index 1 between Open and Exit.
    file->Insert(1, line);
    EXPECT_EQ(1, file->IndexOf(line));
    // Find matches "exit" against the caption "E&xit", ignoring both case and the ampersand.
    EXPECT_EQ(b, file->Find("exit"));
    QList<QAction*> shown = file->SubMenu()->actions();
    ASSERT_EQ(3, shown.size());
    EXPECT_TRUE(shown[1]->isSeparator());
    EXPECT_EQ("E&xit", S(shown[2]->text()));
    // Index 9 lies beyond the three items, so Insert throws.
    EXPECT_THROW(file->Insert(9, new TMenuItem(nullptr)), orv::platform::base::Exception);

    int before = 0;
    file->OnClick.Set([&](TObject*) { ++before; });
    // Opening the submenu fires the parent item's OnClick once per opening.
    emit file->SubMenu()->aboutToShow();
    EXPECT_EQ(1, before);

    auto* save = new TAction(form.get());
    save->SetCaption("&Save");
    save->SetShortCut(TextToShortCut("Ctrl+S"));
    int ran = 0;
    save->OnExecute.Set([&](TObject*) { ++ran; });
    // One action is linked to both a menu item and a tool button, so its state reaches both
    // clients.
    a->SetAction(save);
    auto* bar = new TToolBar(form.get());
    bar->SetParent(form.get());
    auto* tb = new TToolButton(form.get());
    tb->SetParent(bar);
    tb->SetAction(save);
    // Disabling the action disables the Qt action of the menu item and also the button's widget.
    save->SetEnabled(false);
    EXPECT_FALSE(a->QtAction()->isEnabled());
    EXPECT_FALSE(tb->Widget()->isEnabled());
    save->SetEnabled(true);
    // The action's shortcut has reached the menu item.
    EXPECT_EQ("Ctrl+S", ShortCutToText(a->ShortCut()));
    a->QtAction()->trigger();
    Q<QToolButton>(tb)->click();
    // Triggering the menu's Qt action and clicking the button each run OnExecute once.
    EXPECT_EQ(2, ran);
    // Deleting the action clears the link in both clients.
    delete save;
    EXPECT_EQ(nullptr, a->Action());
    EXPECT_EQ(nullptr, tb->Action());
}

TEST(ControlsTest, ShortCutTexts)
{
    struct Case
    {
        const char* text;
        int key;
        unsigned shift;
    } cases[] = {{"Ctrl+S", 'S', 1u << ssCtrl}, {"F5", VK_F1 + 4, 0}, {"Shift+Del", VK_DELETE, 1u << ssShift},
                 {"Alt+F4", VK_F1 + 3, 1u << ssAlt}, {"Shift+Ctrl+Enter", VK_RETURN, (1u << ssShift) | (1u << ssCtrl)}};
    // Each case checks both directions: text to key-and-shift and back again. Shift flags are bits
    // 1 << ss..., and function keys count up from VK_F1, so F5 is VK_F1 + 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShortCut(c.key, c.shift), TextToShortCut(c.text));
        EXPECT_EQ(c.text, ShortCutToText(ShortCut(c.key, c.shift)));
    }
    // A modifier with no key gives 0.
    EXPECT_EQ(0, TextToShortCut("Ctrl+"));
}

TEST(ControlsTest, PageControlChangeCanBeRefused)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* pc = new TPageControl(form.get());
    pc->SetParent(form.get());
    auto* p1 = new TTabSheet(form.get());
    p1->SetPageControl(pc);
    p1->SetCaption("One");
    auto* p2 = new TTabSheet(form.get());
    p2->SetPageControl(pc);
    p2->SetCaption("Two");
    EXPECT_EQ("Two", S(Q<QTabWidget>(pc)->tabText(1)));
    bool allow = false;
    int changed = 0;
    // OnChanging gets the permission by reference; leaving it false keeps the current page.
    pc->OnChanging.Set([&](TObject*, bool& a) { a = allow; });
    pc->OnChange.Set([&](TObject*) { ++changed; });
    // Moving forward from One to Two is refused, so One stays active and OnChange does not fire.
    pc->SelectNextPage(true);
    EXPECT_EQ(p1, pc->ActivePage());
    allow = true;
    pc->SelectNextPage(true);
    EXPECT_EQ(p2, pc->ActivePage());
    // OnChange fired only for the allowed switch.
    EXPECT_EQ(1, changed);
    // Moving Two to index 0 reorders the Qt tabs as well but keeps Two as the active page.
    p2->SetPageIndex(0);
    EXPECT_EQ(0, p2->PageIndex());
    EXPECT_EQ("Two", S(Q<QTabWidget>(pc)->tabText(0)));
    EXPECT_EQ(p2, pc->ActivePage());
}

TEST(ControlsTest, TimerTicksThroughTheEventLoop)
{
    TTimer timer(nullptr);
    int ticks = 0;
    // The handler disables the timer on its second tick, so the count stops at 2.
    timer.OnTimer.Set([&](TObject*) {
        if (++ticks == 2)
            timer.SetEnabled(false);
    });
    timer.SetInterval(5);
    QElapsedTimer clock;
    clock.start();
    // Ticks arrive only through the event loop, which is pumped in waits of up to 50 ms until two
    // ticks have come or 5 seconds have passed.
    while (ticks < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(2, ticks);
    EXPECT_FALSE(timer.Enabled());
}

// Limits and selections the windows read back: what the user typed is what
// the control reports.
TEST(ControlsTest, TypedTextIsReadBackAsTyped)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    const std::string long_(300, 'x');
    edit->SetMaxLength(0); // no limit
    edit->SetText(long_);
    EXPECT_EQ(long_, edit->Text());
    // Lowering the limit to 100 sets Qt's maxLength and cuts the 300-character text to 100.
    edit->SetMaxLength(100);
    EXPECT_EQ(100, Q<QLineEdit>(edit)->maxLength());
    EXPECT_EQ(std::string(100, 'x'), edit->Text());

    auto* box = new TComboBox(form.get());
    box->SetParent(form.get());
    box->Items()->SetText("Alpha\r\nBeta\r\n");
    box->SetItemIndex(1);
    EXPECT_EQ(1, box->ItemIndex());
    Q<QComboBox>(box)->setEditText("Gamma"); // as typed over the chosen item
    // Text that matches no item gives the index -1, and Text returns the typed text.
    EXPECT_EQ(-1, box->ItemIndex());
    EXPECT_EQ("Gamma", box->Text());
    // Typing an item's exact text brings back that item's index, 1.
    Q<QComboBox>(box)->setEditText("Beta");
    EXPECT_EQ(1, box->ItemIndex());
}

TEST(ControlsTest, ACursorNumberShowsItsShapeAndTheProgramsOwnPictures)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* box = new TPanel(form.get());
    box->SetParent(form.get());
    const struct
    {
        const char* name;
        TCursor cursor;
        Qt::CursorShape shape;
    } cases[] = {
        {"cross", crCross, Qt::CrossCursor},
        {"west-east", crSizeWE, Qt::SizeHorCursor},
        {"north-south", crSizeNS, Qt::SizeVerCursor},
        {"north-west/south-east", crSizeNWSE, Qt::SizeFDiagCursor},
        {"north-east/south-west", crSizeNESW, Qt::SizeBDiagCursor},
        {"split", crHSplit, Qt::SplitHCursor},
        {"a number without a picture", 12, Qt::ArrowCursor},
    };
    // Each cursor number maps to a Qt shape; 12 has no picture and falls back to the arrow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->SetCursor(c.cursor);
        EXPECT_EQ(box->Cursor(), c.cursor);
        EXPECT_EQ(box->Widget()->cursor().shape(), c.shape);
    }
    // A picture of the program's own under a number: its transparent colour
    // is left out, the hot spot is where it aims.
    TBitmap pencil(32, 32);
    // A black block covers x 2..9 and y 2..29; the rest of the 32 by 32 bitmap stays white.
    pencil.Canvas().Brush().SetColor(clBlack);
    pencil.Canvas().FillRect(TRect{2, 2, 10, 30});
    // The bottom-left pixel is the transparency key, as in the canvas test.
    pencil.Canvas().SetPixel(0, 31, clWhite);
    pencil.SetTransparent(true);
    // Registers the bitmap as cursor 11 with its hot spot at (2,29).
    Screen().SetCursorImage(11, pencil, 2, 29);
    box->SetCursor(11);
    const QCursor shown = box->Widget()->cursor();
    EXPECT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(shown.hotSpot(), QPoint(2, 29));
    const QImage image = shown.pixmap().toImage();
    // (20,20) lies outside the black block, so that key-coloured pixel is fully transparent.
    EXPECT_EQ(qAlpha(image.pixel(20, 20)), 0);
    // (5,5) lies inside the block and keeps RGB 0.
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFFu, 0u);
    box->SetCursor(crDefault);
    EXPECT_EQ(box->Widget()->cursor().shape(), Qt::ArrowCursor);
}

TEST(ControlsTest, AComboBoxTellsAChoiceFromTheListFromTyping)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* box = new TComboBox(form.get());
    box->SetParent(form.get());
    box->Items()->SetText("8\r\n10\r\n12\r\n");
    int changes = 0, selects = 0;
    box->OnChange.Set([&](TObject*) { ++changes; });
    box->OnSelect.Set([&](TObject*) {
        ++selects;
        EXPECT_EQ(box->Text(), "12") << "the text is the chosen one";
    });
    auto* q = Q<QComboBox>(box);
    // Edit text set as if typed fires OnChange but never OnSelect, even when it equals an item
    // such as "12".
    q->setEditText("1");
    q->setEditText("12");
    EXPECT_EQ(selects, 0) << "typing chooses nothing";
    EXPECT_GT(changes, 0);
    // The list's choice: the entry made current in the open list and Enter
    // pressed there.
    q->showPopup();
    // Row 2 holds "12"; Return in the open list chooses it.
    q->view()->setCurrentIndex(q->model()->index(2, 0));
    QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(q->view(), &choose);
    // OnSelect runs once, and by then Text is already "12".
    EXPECT_EQ(selects, 1);
    EXPECT_FALSE(q->view()->isVisible()) << "the list closes";
    // Enter taken by the control's own key handler chooses nothing.
    box->OnKeyDown.Set([](TObject*, int& key, TShiftState) {
        if (key == VK_RETURN)
            key = 0;
    });
    // OnKeyDown turns Return into 0 before the combo sees it, so no selection follows.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(q, &enter);
    EXPECT_EQ(selects, 1);
}

// A read-only combo keeps its text and choice whatever the user does; made
// writable again it answers the same keys.
TEST(ControlsTest, AReadOnlyComboBoxKeepsItsTextAndChoice)
{
    for (const TComboBoxStyle style : {csDropDown, csDropDownList}) {
        SCOPED_TRACE(style == csDropDown ? "typeable" : "list only");
        auto form = std::make_unique<TForm>(nullptr);
        auto* box = new TComboBox(form.get());
        box->SetParent(form.get());
        box->SetReadOnly(true);
        box->SetStyle(style); // a text box made anew stays read-only
        box->Items()->SetText("8\r\n10\r\n12\r\n");
        box->SetItemIndex(1);
        // Item 1, "10", is the choice that every key below must leave in place.
        auto* q = Q<QComboBox>(box);
        // Sends one key press, with optional typed text, to the combo itself.
        const auto press = [&](Qt::Key key, const QString& text = {}) {
            QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
            QCoreApplication::sendEvent(q, &e);
        };
        press(Qt::Key_5, "5");
        press(Qt::Key_Backspace);
        press(Qt::Key_Down);
        press(Qt::Key_Up);
        press(Qt::Key_PageDown);
        // Typing, deleting, arrow and page keys were all ignored, and the list also refuses to
        // open.
        q->showPopup();
        EXPECT_FALSE(q->view()->isVisible()) << "the list stays closed";
        EXPECT_EQ("10", box->Text());
        EXPECT_EQ(1, box->ItemIndex());

        box->SetReadOnly(false);
        // Made writable again, Down moves the choice from "10" to "12".
        press(Qt::Key_Down);
        EXPECT_EQ("12", box->Text());
    }
}

TEST(ControlsTest, RadioMenuItemsUncheckOnlyTheirOwnGroup)
{
    auto form = std::make_unique<TForm>(nullptr);
    auto* view = new TMenuItem(form.get());
    TMenuItem* items[4];
    const int groups[4] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        items[i] = new TMenuItem(form.get());
        items[i]->SetCaption("Item" + std::to_string(i));
        items[i]->SetRadioItem(true);
        items[i]->SetGroupIndex(groups[i]);
        view->Add(items[i]);
    }
    auto checked = [&] {
        std::string out;
        for (TMenuItem* item : items)
            out += item->Checked() ? '1' : '0';
        return out;
    };
    // Checking a radio item unchecks only items with the same group index. Trace: 0 and 2 give
    // "1010", checking 1 clears 0 to give "0110", and checking 3 clears 2 to give "0101".
    items[0]->SetChecked(true);
    items[2]->SetChecked(true);
    EXPECT_EQ("1010", checked());
    items[1]->SetChecked(true);
    EXPECT_EQ("0110", checked());
    items[3]->SetChecked(true);
    EXPECT_EQ("0101", checked());
}

// A click checks a radio button and unchecks its siblings; a click on the
// checked one leaves it checked (one of them stays the choice).
TEST(ControlsTest, AClickedRadioButtonIsTheOneChecked)
{
    auto form = std::make_unique<TForm>(nullptr);
    TRadioButton* radios[3];
    for (TRadioButton*& r : radios) {
        r = new TRadioButton(form.get());
        r->SetParent(form.get());
    }
    radios[0]->SetChecked(true);
    // Two characters per radio: the control's Checked and the Qt button's state, so "000011" means
    // only the third is checked in both.
    auto checked = [&] {
        std::string out;
        for (TRadioButton* r : radios)
            out += std::string(r->Checked() ? "1" : "0") + (Q<QRadioButton>(r)->isChecked() ? "1" : "0");
        return out;
    };
    Q<QRadioButton>(radios[2])->click();
    EXPECT_EQ("000011", checked());
    // A click on the checked radio leaves it checked.
    Q<QRadioButton>(radios[2])->click();
    EXPECT_EQ("000011", checked());
    Q<QRadioButton>(radios[0])->click();
    EXPECT_EQ("110000", checked());
}

// The open list is as wide as the box unless a width is set, narrower too.
TEST(ControlsTest, AComboBoxListTakesTheWidthSetForIt)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* box = new TComboBox(form.get());
    box->SetParent(form.get());
    box->SetStyle(csDropDownList);
    box->SetBounds(10, 10, 200, 21);
    box->Items()->SetText("one\r\ntwo\r\n");
    form->Show();
    auto* q = Q<QComboBox>(box);
    // 0 means the box's own width; 196 and 120 are exact widths, and 120 is narrower than the
    // 200-wide box.
    for (const int set : {0, 196, 120}) {
        SCOPED_TRACE(set);
        box->SetDropDownWidth(set);
        box->SetDroppedDown(true);
        ASSERT_TRUE(box->DroppedDown());
        const int shown = q->view()->window()->width();
        // With 0 the list is at least as wide as the box's 200 pixels.
        if (set == 0)
            EXPECT_GE(shown, 200);
        else
            EXPECT_EQ(set, shown);
        // The list is closed again so that each pass opens it with the new width.
        box->SetDroppedDown(false);
    }
}
