/*
 * Builds the SQL editor window in code and fills its table and field lists from two caller
 * callbacks. On first show a TPopulateThread runs PopulateJob, which reads the table names and the
 * fields of the first table and leaves them under m_mutex. A 50 ms timer on the window thread
 * notices the finished worker and moves the results into the list boxes. Clicks and buttons insert
 * names at the memo's caret through InsertSQLText. EditSQL and EditSQLStrings show the window
 * modally and hand the text back only on OK.
 */
#include "repository/sqledit/TSQLEditForm.h"

#include "core/AskOnClose.h"

#include "platform/component/Object.h"
#include "platform/editor/SourceEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Label.h"
#include "platform/ui/Lists.h"

#include <algorithm>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::repository {

namespace {

// Drops every carriage return, so "a\r\nb" becomes "a\nb"; the insert helpers index and compare
// this text.
std::string WithoutCr(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r')
            out += c;
    return out;
}

} // namespace

// m_thread is declared after both flags, so they exist before the thread starts; m_finished is
// raised only after the job returns.
TPopulateThread::TPopulateThread(std::function<void(TPopulateThread&)> job)
    : m_thread([this, job = std::move(job)] {
          job(*this);
          m_finished = true;
      })
{
}

TPopulateThread::~TPopulateThread()
{
    WaitFor();
}

void TPopulateThread::WaitFor()
{
    // The joinable test makes a second WaitFor do nothing, such as the destructor's after the
    // window's.
    if (m_thread.joinable())
        m_thread.join();
}

ORV_IMPLEMENT_CLASS(TSQLEditForm, TForm)

void TSQLEditForm::DeclareProperties(TPropertyTable<TSQLEditForm>&) {}

TSQLEditForm::TSQLEditForm(TComponent* owner, TableNamesCallback tableNames, FieldNamesCallback fieldNames)
    : TForm(owner), m_tableNames(std::move(tableNames)), m_fieldNames(std::move(fieldNames))
{
    SetName("SQLEditForm");
    SetCaption("CommandText Editor");
    SetClientWidth(524);
    SetClientHeight(323);
    Constraints()->SetMinWidth(300);
    Constraints()->SetMinHeight(200);
    SetPosition(poScreenCenter);

    // Top and bottom panels take size as their height, the others as their width when it is
    // nonzero. A client-aligned panel passes 0 and fills the rest.
    auto panel = [&](TWinControl* parent, TAlign align, int size) {
        auto* p = new TPanel(this);
        p->SetParent(parent);
        p->SetAlign(align);
        if (align == alTop || align == alBottom)
            p->SetHeight(size);
        else if (size)
            p->SetWidth(size);
        p->SetBevelOuter(bvNone);
        p->SetCaption("");
        return p;
    };
    auto label = [&](TWinControl* parent, const char* caption, int left, int top) {
        auto* l = new TLabel(this);
        l->SetParent(parent);
        l->SetCaption(caption);
        l->SetLeft(left);
        l->SetTop(top);
        return l;
    };
    auto button = [&](TWinControl* parent, const char* caption, std::function<void()> action) {
        auto* b = new TButton(this);
        b->SetParent(parent);
        b->SetCaption(caption);
        b->SetHeight(25);
        if (action)
            b->OnClick.Set([action](TObject*) { action(); });
        return b;
    };

    pnBottom = panel(this, alBottom, 36);
    SetHelpKeyword("sql-editor");
    btHelp = button(pnBottom, "&Help", [this] { Application().HelpKeyword(HelpKeyword()); });
    // The buttons are 75 wide with 5 between them; the last ends at 519, 5 short of the 524 client
    // width, and right anchors keep that gap on resize.
    btHelp->SetBounds(444, 6, 75, 25);
    btCancel = button(pnBottom, "Cancel", nullptr);
    btCancel->SetBounds(364, 6, 75, 25);
    btCancel->SetModalResult(mrCancel);
    btOK = button(pnBottom, "&OK", nullptr);
    btOK->SetBounds(284, 6, 75, 25);
    btOK->SetModalResult(mrOk);
    btOK->SetDefault(true);
    for (TButton* b : {btOK, btCancel, btHelp})
        b->SetAnchors(Anchor(akTop) | Anchor(akRight));

    pnTop = panel(this, alTop, 20);
    lbTables = label(pnTop, "&Tables:", 6, 4);
    lbSQL = label(pnTop, "&SQL:", 168, 4);

    pnLeft = panel(this, alLeft, 160);
    pnTables = panel(pnLeft, alTop, 150);
    btAddTable = button(pnTables, "Add T&able to SQL", [this] { AddTable(); });
    btAddTable->SetAlign(alBottom);
    TableList = new TListBox(this);
    TableList->SetParent(pnTables);
    TableList->SetAlign(alClient);
    TableList->OnClick.Set([this](TObject*) { FillFieldList(); });
    TableList->OnDblClick.Set([this](TObject*) { AddTable(); });
    spFields = new TSplitter(this);
    spFields->SetParent(pnLeft);
    spFields->SetAlign(alTop);
    spFields->SetHeight(4);
    spFields->SetMinSize(44);
    auto* pnFields = panel(pnLeft, alClient, 0);
    lbFields = label(pnFields, "&Fields:", 6, 2);
    auto* fieldsTop = panel(pnFields, alTop, 18);
    lbFields->SetParent(fieldsTop);
    btAddField = button(pnFields, "Add F&ield to SQL", [this] { AddFields(); });
    btAddField->SetAlign(alBottom);
    FieldList = new TListBox(this);
    FieldList->SetParent(pnFields);
    FieldList->SetAlign(alClient);
    FieldList->SetMultiSelect(true);
    FieldList->OnDblClick.Set([this](TObject*) { AddFields(); });

    spLeft = new TSplitter(this);
    spLeft->SetParent(this);
    spLeft->SetAlign(alLeft);
    spLeft->SetWidth(4);
    spLeft->SetMinSize(100);
    // The lists keep room for their buttons and the memo its width.
    spFields->OnMoved.Set([this](TObject*) {
        // max keeps clamp's upper bound at or above its lower one. With pnLeft 200 high the tables
        // panel stays within 45..134; on a 100-high pnLeft both bounds are 45.
        pnTables->SetHeight(std::clamp(pnTables->Height(), 45, std::max(45, pnLeft->Height() - 66)));
    });
    spLeft->OnMoved.Set([this](TObject*) {
        // The same guard applies to the width: at client width 524 the left panel stays within
        // 101..423. The SQL label then follows the memo's new left edge.
        pnLeft->SetWidth(std::clamp(pnLeft->Width(), 101, std::max(101, ClientWidth() - 101)));
        lbSQL->SetLeft(SQLMemo->Left());
    });

    SQLMemo = new editor::TSourceEdit(this);
    SQLMemo->SetParent(this);
    SQLMemo->SetAlign(alClient);
    SQLMemo->SetHighlighter(&m_highlighter);
    SQLMemo->SetKeepCaretVisible(true);
    lbTables->SetFocusControl(TableList);
    lbSQL->SetFocusControl(SQLMemo);
    lbFields->SetFocusControl(FieldList);

    // The first callback says whether the memo differs from the text seen at show time. The
    // second, taken when the user keeps the changes, closes the window as OK would.
    m_ask = std::make_unique<core::TAskOnClose>(*this, *btCancel, [this] { return SQLText() != m_shownSQL; },
                                                [this] {
                                                    SetModalResult(mrOk);
                                                    return true;
                                                });

    m_pickup = new TTimer(this);
    m_pickup->SetEnabled(false);
    m_pickup->SetInterval(50);
    // This tick polls the worker. Once the worker has finished, the timer stops, and
    // WaitForPopulate joins at once and takes the results on this thread.
    m_pickup->OnTimer.Set([this](TObject*) {
        if (m_thread && m_thread->Finished()) {
            m_pickup->SetEnabled(false);
            WaitForPopulate();
        }
    });
}

TSQLEditForm::~TSQLEditForm()
{
    // The job may still be in a callback: it is told to stop and waited
    // for before the lists it fills go away.
    if (m_thread) {
        m_thread->Terminate();
        m_thread->WaitFor();
        m_thread.reset();
    }
}

std::string TSQLEditForm::SQLText() const
{
    return SQLMemo->Text();
}

void TSQLEditForm::SetSQLText(const std::string& text)
{
    SQLMemo->SetText(text);
}

void TSQLEditForm::DoShow()
{
    TForm::DoShow();
    // Typing is what changes the text from here on, the list buttons too.
    m_shownSQL = SQLText();
    if (!m_thread)
        StartPopulate();
}

void TSQLEditForm::StartPopulate()
{
    // Only one worker is made per window; a second call changes nothing.
    if (m_thread)
        return;
    m_thread = std::make_unique<TPopulateThread>([this](TPopulateThread& t) { PopulateJob(t); });
    m_pickup->SetEnabled(true);
}

bool TSQLEditForm::Populating() const
{
    return m_thread && !m_thread->Finished();
}

void TSQLEditForm::PopulateJob(TPopulateThread& thread)
{
    base::TStringList tables;
    base::TStringList fields;
    // A callback's error ends the job where it happened: what was read by
    // then is shown, as nothing can carry the error off this thread.
    try {
        // Tables are asked for without system tables. The Terminated test returns before anything
        // is stored, so a window being destroyed gets no results and no field read.
        if (m_tableNames)
            m_tableNames(tables, false);
        if (thread.Terminated())
            return;
        // Only the first table's fields are read, matching the row TakePopulateResults selects;
        // "*" goes on top of them.
        if (tables.Count() > 0 && m_fieldNames) {
            m_fieldNames(tables[0], fields);
            fields.Insert(0, "*");
        }
    } catch (...) {
    }
    std::lock_guard lock(m_mutex);
    m_loadedTables = std::move(tables);
    m_loadedFields = std::move(fields);
    m_loaded = true;
}

void TSQLEditForm::WaitForPopulate()
{
    if (!m_thread)
        return;
    // Blocks the window thread until the job ends, then takes the results here unless the timer
    // already took them.
    m_thread->WaitFor();
    TakePopulateResults();
}

void TSQLEditForm::TakePopulateResults()
{
    base::TStringList tables;
    base::TStringList fields;
    {
        std::lock_guard lock(m_mutex);
        // m_loaded lets each set of results be taken once, since both the timer and a direct
        // WaitForPopulate reach this point.
        if (!m_loaded)
            return;
        m_loaded = false;
        tables = std::move(m_loadedTables);
        fields = std::move(m_loadedFields);
    }
    // The list boxes are filled outside the lock. The field list changes only when there are
    // tables, because fields come only with a first table.
    TableList->Items()->SetList(tables);
    if (tables.Count() > 0) {
        TableList->SetItemIndex(0);
        FieldList->Items()->SetList(fields);
    }
}

void TSQLEditForm::FillFieldList()
{
    // The callbacks may share one statement: never beside the worker.
    WaitForPopulate();
    int i = TableList->ItemIndex();
    if (i < 0 || i >= TableList->Items()->Count() || !m_fieldNames)
        return;
    base::TStringList fields;
    m_fieldNames(TableList->Items()->List()[i], fields);
    fields.Insert(0, "*");
    FieldList->Items()->SetList(fields);
}

void TSQLEditForm::InsertSQLText(std::string text, bool addComma)
{
    std::string s = WithoutCr(SQLMemo->Text());
    // The caret is clamped into the text. For text "a", caret 1 and new text "b", addComma gives
    // "a, b" with the caret at 4. After ',' only a blank is added. Nothing is added after ' ' or
    // '(', at the start, or before a text that begins with a blank.
    int p = std::clamp(SQLMemo->SelStart(), 0, static_cast<int>(s.size()));
    if (!s.empty() && p > 0) {
        char prev = s[p - 1];
        if (prev != ' ' && prev != '(' && (text.empty() || text[0] != ' '))
            text = (addComma && prev != ',' ? ", " : " ") + text;
    }
    s.insert(static_cast<size_t>(p), text);
    SQLMemo->SetText(s);
    SQLMemo->SetSelStart(p + static_cast<int>(text.size()));
}

void TSQLEditForm::AddTable()
{
    int i = TableList->ItemIndex();
    if (i < 0 || i >= TableList->Items()->Count())
        return;
    const std::string table = TableList->Items()->List()[i];
    std::string text = WithoutCr(SQLMemo->Text());
    bool blank = text.empty();
    // The test is case-sensitive and anchored at the start: "select ..." gets " from T", while
    // "SELECT a" or "update" get just the name. An empty memo gets " from T", then "select " at 0.
    // That gives "select  from T" with the caret at 7, between the blanks where fields go.
    if (blank || text.rfind("select", 0) == 0)
        InsertSQLText(" from " + table, false);
    else
        InsertSQLText(table, false);
    if (blank) {
        SQLMemo->SetSelStart(0);
        InsertSQLText("select ", false);
    }
}

void TSQLEditForm::AddFields()
{
    if (FieldList->ItemIndex() < 0)
        return;
    // An empty memo becomes "select" with the caret after it, at 6.
    if (WithoutCr(SQLMemo->Text()).empty()) {
        SQLMemo->SetText("select");
        SQLMemo->SetSelStart(6);
    }
    for (int i = 0; i < FieldList->Items()->Count(); ++i) {
        if (!FieldList->Selected(i))
            continue;
        const std::string field = FieldList->Items()->List()[i];
        // Selected fields go in list order. No comma is added while the memo is exactly "select",
        // nor for "*". With caret 7 in "select  from CUSTOMER", NAME then CITY give "select NAME,
        // CITY from CUSTOMER" with the caret at 17.
        InsertSQLText(field, WithoutCr(SQLMemo->Text()) != "select" && field != "*");
    }
}

bool EditSQL(std::string& sql, TableNamesCallback tableNames, FieldNamesCallback fieldNames)
{
    TSQLEditForm form(nullptr, std::move(tableNames), std::move(fieldNames));
    form.SetSQLText(sql);
    // Any result but OK leaves sql as it was.
    if (form.ShowModal() != mrOk)
        return false;
    sql = form.SQLText();
    return true;
}

bool EditSQLStrings(base::TStringList& lines, TableNamesCallback tableNames, FieldNamesCallback fieldNames)
{
    std::string sql = lines.Text();
    // One trailing CRLF is dropped, so the lines "select 1" and "from RDB$DATABASE" reach the memo
    // as "select 1\r\nfrom RDB$DATABASE".
    if (sql.size() >= 2 && sql.compare(sql.size() - 2, 2, "\r\n") == 0)
        sql.resize(sql.size() - 2);
    if (!EditSQL(sql, std::move(tableNames), std::move(fieldNames)))
        return false;
    lines.SetText(sql);
    return true;
}

} // namespace orv::repository
