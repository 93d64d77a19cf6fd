/*
 * Builds the debugger window and connects it to its TEvalDebugSession, which drives each stop
 * through the IEvalDebuggerView calls ShowStop, Refresh, Wait and HideStop, while the window's
 * menu items and buttons call back into the session. ShowStop disables the other visible, enabled
 * forms and makes this one input-modal; DoHide undoes that, tells the session, and gives the keys
 * back to the form that was active. Wait pumps messages until the session stops waiting or, when
 * unattended, runs the answers queued by AnswerStop. TSystemDebugger forwards the engine's hook
 * calls to the global fmEvalDebugger, and StartEvalDebugger and StopEvalDebugger install and
 * remove it as EvalDebuggerHook.
 */
#include "script/debugger/TfmEvalDebugger.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/Object.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "script/SystemEval.h"

#include <algorithm>
#include <deque>
#include <memory>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::script {

// The one window the hook forwards to: the first constructed window sets it only if it is empty,
// CreateEvalDebugger always overwrites it, and the destructor clears it only when it points at
// that instance.
TfmEvalDebugger* fmEvalDebugger = nullptr;

namespace {

// Function keys are taken as consecutive codes from VK_F1, so F7 is six past it and F8 seven.
constexpr int VK_F7 = VK_F1 + 6;
constexpr int VK_F8 = VK_F1 + 7;

// A static local so the queue is shared by every instance and outlives any one stop; AnswerStop
// appends and Wait takes from the front, so answers run in the order they were queued.
std::deque<std::function<void(TfmEvalDebugger&)>>& StopAnswers()
{
    static std::deque<std::function<void(TfmEvalDebugger&)>> answers;
    return answers;
}

// Owns the hook object between StartEvalDebugger and StopEvalDebugger; a second Start finds it set
// and reuses it instead of making another.
std::unique_ptr<TSystemDebugger>& SystemDebugger()
{
    static std::unique_ptr<TSystemDebugger> debugger;
    return debugger;
}

} // namespace

// The defaults prompt with an input box and show a message; Text is left null, so FindNextClick
// falls back to the window's own last search text. Callers get a reference, so replacing a member
// here changes it for every window.
TEvalFindService& EvalFindService()
{
    static TEvalFindService service{
        [](std::string& text) { return TDialogService::InputQuery("Find", "Text to find", text); },
        [](const std::string& text) {
            TDialogService::MessageDlg("String not found\r" + text, mtInformation, Btn(mbOK));
        },
        nullptr,
    };
    return service;
}

ORV_IMPLEMENT_CLASS(TfmEvalDebugger, TForm)

void TfmEvalDebugger::DeclareProperties(TPropertyTable<TfmEvalDebugger>&) {}

// The session is given this window as its view; the destructor detaches it again.
TfmEvalDebugger::TfmEvalDebugger(TComponent* owner) : TForm(owner), m_session(this)
{
    SetName("fmEvalDebugger");
    SetCaption("fmEvalDebugger");
    SetHelpKeyword("debugger");
    SetBounds(0, 0, 660, 460);
    SetPosition(poScreenCenter);

    ppPoints = new TPopupMenu(this);
    ppPoints->SetName("ppPoints");
    // Every command is a menu item with its shortcut, so ShortCutCommand and the buttons below
    // reach the same actions through ppPoints.
    auto item = [&](const char* name, const char* caption, TShortCut key, std::function<void()> action) {
        return NewMenuItem(this, ppPoints->Items(), name, caption, key, std::move(action));
    };
    imAddPoint = item("imAddPoint", "Add", ShortCut(VK_INSERT, 0), [this] { AddPointClick(); });
    imDelPoint = item("imDelPoint", "Del", ShortCut(VK_DELETE, 0), [this] { DelPointClick(); });
    imModifyPoint = item("imModifyPoint", "Modify", ShortCut(VK_RETURN, 0), [this] { ModifyPointClick(); });
    Find1 = item("Find1", "Find", ShortCut('F', 1u << ssCtrl), [this] { FindClick(); });
    FindNext1 = item("FindNext1", "Find Next", ShortCut('L', 1u << ssCtrl), [this] { FindNextClick(); });
    imStack = item("imStack", "Stack", ShortCut('S', 1u << ssCtrl), [this] { StackClick(); });
    // Escape is bound to Run, so leaving the stop with the key lets the script go on.
    imRun = item("imRun", "Run", ShortCut(VK_ESCAPE, 0), [this] { m_session.Run(); });
    StepIN1 = item("StepIN1", "Step IN", ShortCut(VK_F7, 0), [this] { m_session.StepIn(); });
    imStep = item("imStep", "Step", ShortCut(VK_F8, 0), [this] { m_session.Step(); });
    // Delete and Modify act on the selected watch row, so they are enabled only while a row is
    // selected.
    ppPoints->OnPopup.Set([this](TObject*) { PopupOpening(); });
    SetPopupMenu(ppPoints);

    lvPoints = new TListView(this);
    lvPoints->SetName("lvPoints");
    lvPoints->SetParent(this);
    lvPoints->SetAlign(alTop);
    lvPoints->SetHeight(120);
    lvPoints->SetViewStyle(vsReport);
    lvPoints->SetReadOnly(true);
    lvPoints->SetRowSelect(true);
    // The widths add up to 618, which fits inside the form's 660-pixel width.
    for (auto [caption, width] : {std::pair{"Expression", 106}, {"Type", 71}, {"Value", 441}}) {
        TListColumn* c = lvPoints->Columns()->Add();
        c->SetCaption(caption);
        c->SetWidth(width);
    }
    lvPoints->SetPopupMenu(ppPoints);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alBottom);
    Panel1->SetHeight(26);
    Panel1->SetCaption("");
    pnRunButtons = new TPanel(this);
    pnRunButtons->SetName("pnRunButtons");
    pnRunButtons->SetParent(Panel1);
    pnRunButtons->SetAlign(alRight);
    // Three 75-pixel buttons one pixel apart, starting at left 1: they sit at 1, 77 and 153, and
    // the last ends at 228, inside the 230-pixel panel.
    pnRunButtons->SetWidth(3 * 76 + 2);
    pnRunButtons->SetBevelOuter(bvNone);
    pnRunButtons->SetCaption("");
    int buttonLeft = 1;
    // A person finds the run commands on the window, not only in its menu;
    // their keys work anywhere in it.
    auto runButton = [&](const char* name, const char* caption, const char* hint, TMenuItem* item) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(pnRunButtons);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->SetTabStop(false);
        b->SetBounds(buttonLeft, 1, 75, 24);
        buttonLeft += 76;
        // A click runs the menu item itself, so the button and its key take one path.
        b->OnClick.Set([item](TObject*) { item->Click(); });
        return b;
    };
    btRun = runButton("btRun", "Run", "Run (Esc)", imRun);
    btStep = runButton("btStep", "Step", "Step (F8)", imStep);
    btStepIn = runButton("btStepIn", "Step IN", "Step IN (F7)", StepIN1);
    edCurLine = new TEdit(this);
    edCurLine->SetName("edCurLine");
    edCurLine->SetParent(Panel1);
    edCurLine->SetAlign(alClient);
    edCurLine->SetReadOnly(true);
    edCurLine->Font()->SetName("Courier New");

    liStack = new TListBox(this);
    liStack->SetName("liStack");
    liStack->SetParent(this);
    liStack->SetAlign(alLeft);
    liStack->SetWidth(80);
    // Hidden until StackClick turns it on; Refresh fills it only while it is visible.
    liStack->SetVisible(false);

    liEvalText = new TListBox(this);
    liEvalText->SetName("liEvalText");
    liEvalText->SetParent(this);
    liEvalText->SetAlign(alClient);
    liEvalText->Font()->SetName("Courier New");
    liEvalText->SetPopupMenu(ppPoints);
    liEvalText->OnClick.Set([this](TObject*) { SelectSourceLine(); });

    if (!fmEvalDebugger)
        fmEvalDebugger = this;
}

TfmEvalDebugger::~TfmEvalDebugger()
{
    // Clears the session's view pointer while the window is still whole.
    m_session.SetView(nullptr);
    if (fmEvalDebugger == this)
        fmEvalDebugger = nullptr;
}

bool TfmEvalDebugger::ShortCutCommand(int key, unsigned shift)
{
    return ppPoints->IsShortCut(key, shift);
}

void TfmEvalDebugger::PopupOpening()
{
    // Only a selected row gives Delete and Modify a watch to act on.
    bool selected = lvPoints->Selected() != nullptr;
    imDelPoint->SetEnabled(selected);
    imModifyPoint->SetEnabled(selected);
}

void TfmEvalDebugger::AnswerStop(std::function<void(TfmEvalDebugger&)> answer)
{
    StopAnswers().push_back(std::move(answer));
}

int TfmEvalDebugger::PendingStopAnswers()
{
    return static_cast<int>(StopAnswers().size());
}

void TfmEvalDebugger::ShowStop()
{
    // Remembered so DoHide can hand the keys back to it.
    m_previousActive = Screen().ActiveForm();
    // Only the forms this stop disabled are recorded, so DoHide re-enables these and leaves alone
    // any that were already disabled.
    m_disabled.clear();
    // Only the windows on the screen, as a modal window does: a hidden one
    // kept for later (the find window) must still open modally at the stop.
    for (TCustomForm* f : Screen().FormList())
        if (f != this && f->Visible() && f->Enabled()) {
            f->SetEnabled(false);
            m_disabled.push_back(f);
        }
    // The stop takes the input as a modal window does, also when it comes
    // from inside one (a modal window of the program, a report's progress
    // box): otherwise it opens greyed or behind and the program seems stuck.
    SetEnabled(true);
    SetInputModal(true);
    Show();
    // Lets the window appear and paint before control returns to the session.
    Application().ProcessMessages();
}

void TfmEvalDebugger::HideStop()
{
    // While DoHide is running, a HideStop from inside it does nothing.
    if (!m_hiding)
        Hide();
}

void TfmEvalDebugger::DoHide()
{
    // Input-modal is dropped on every hide, even a nested one; m_hiding makes the rest run once
    // per hide, so a nested hide or a HideStop during it returns early.
    TForm::DoHide();
    SetInputModal(false);
    if (m_hiding)
        return;
    m_hiding = true;
    // Hidden by the user or by a command: the run goes on without a stop.
    m_session.Hide();
    const auto& forms = Screen().FormList();
    // Only forms still in the screen's list are re-enabled; one freed during the stop would leave
    // a dangling pointer in m_disabled.
    for (TCustomForm* f : m_disabled)
        if (std::find(forms.begin(), forms.end(), f) != forms.end())
            f->SetEnabled(true);
    m_disabled.clear();
    // The window the user was in comes up with the keys, also over one
    // that came up during the stop.
    if (m_previousActive && std::find(forms.begin(), forms.end(), m_previousActive) != forms.end() &&
        m_previousActive->Visible()) {
        Screen().SetActiveForm(m_previousActive);
        // One that waits for a window of its own has that one come up.
        if (!m_previousActive->BringUpWaitedFor())
            m_previousActive->BringToFront();
    }
    // Cleared so a later hide without a stop has no stale form to bring up.
    m_previousActive = nullptr;
    m_hiding = false;
}

void TfmEvalDebugger::ShowError(const std::string& message)
{
    TDialogService::MessageDlg(message, mtError, Btn(mbOK));
}

void TfmEvalDebugger::Refresh()
{
    // While this is set, SelectSourceLine ignores clicks raised by the index changes below, so the
    // edit keeps the session's current line.
    m_refreshing = true;
    const auto& lines = m_session.SourceLines();
    TStrings* items = liEvalText->Items();
    // The rows are replaced only when the count or a line differs; text that has not changed keeps
    // its rows as they are.
    bool same = items->Count() == static_cast<int>(lines.size());
    for (int i = 0; same && i < items->Count(); ++i)
        same = items->List()[i] == lines[i];
    if (!same) {
        base::TStringList list;
        for (const std::string& l : lines)
            list.Add(l);
        items->SetList(list);
    }
    // A current line of -1 leaves the list's selection alone.
    if (m_session.CurrentLine() >= 0)
        liEvalText->SetItemIndex(m_session.CurrentLine());
    edCurLine->SetText(m_session.CurrentLineText());
    // At a stop the caret goes to the current column; focus moves only when the window is shown
    // and the edit can take it.
    if (m_session.Waiting()) {
        edCurLine->SetSelStart(m_session.CurrentColumn());
        if (Visible() && edCurLine->CanFocus())
            edCurLine->SetFocus();
    }

    const auto& watches = m_session.Watches();
    // The selected row is restored after the rebuild only if it still exists: with row 3 selected
    // and two watches left, nothing is selected.
    int selected = lvPoints->ItemIndex();
    lvPoints->Items().BeginUpdate();
    lvPoints->Items().Clear();
    for (const TEvalWatch& w : watches) {
        TListItem* li = lvPoints->Items().Add();
        li->SetCaption(w.Expression);
        li->AddSubItem(w.Type);
        li->AddSubItem(w.Value);
    }
    lvPoints->Items().EndUpdate();
    if (selected >= 0 && selected < static_cast<int>(watches.size()))
        lvPoints->SetItemIndex(selected);

    // Skipped while the stack is hidden; StackClick refreshes when it is shown, so it is never
    // displayed stale.
    if (liStack->Visible()) {
        base::TStringList list;
        for (const std::string& s : m_session.StackLines())
            list.Add(s);
        liStack->Items()->SetList(list);
    }
    m_refreshing = false;
}

void TfmEvalDebugger::Wait(const std::function<bool()>& waiting)
{
    // With nobody to answer, each round runs the oldest queued answer and then processes messages
    // so its effects land before waiting() is checked again. When the queue is empty and the stop
    // still waits, the session is set running before the throw so it is not left stopped.
    if (TDialogService::Unattended()) {
        while (waiting()) {
            if (StopAnswers().empty()) {
                m_session.Run();
                throw base::Exception("No answer ended the debugger's stop");
            }
            auto answer = std::move(StopAnswers().front());
            StopAnswers().pop_front();
            answer(*this);
            Application().ProcessMessages();
        }
        return;
    }
    // The interactive wait dispatches one message at a time; if the application is closing, the
    // session is set running so the script can finish and the loop ends.
    while (waiting()) {
        if (Application().Terminated()) {
            m_session.Run();
            break;
        }
        Application().HandleMessage();
    }
}

void TfmEvalDebugger::AddPointClick()
{
    std::string text;
    // A cancelled box adds nothing; the empty start text is what the user edits.
    if (TDialogService::InputQuery("Macro", "", text))
        m_session.AddWatch(text);
}

void TfmEvalDebugger::DelPointClick()
{
    m_session.DeleteWatch(lvPoints->ItemIndex());
}

void TfmEvalDebugger::ModifyPointClick()
{
    int index = lvPoints->ItemIndex();
    // The row index can be -1 or beyond the watches, and then nothing is asked.
    if (index < 0 || index >= static_cast<int>(m_session.Watches().size()))
        return;
    std::string text = m_session.Watches()[index].Expression;
    if (TDialogService::InputQuery("Macro", "", text))
        m_session.ModifyWatch(index, text);
}

void TfmEvalDebugger::FindClick()
{
    std::string text = m_findText;
    if (!EvalFindService().Ask(text) || base::Trim(text).empty())
        return;
    m_findText = text;
    int line = m_session.FindLine(text, 0);
    if (line < 0)
        EvalFindService().NotFound(text);
    else
        liEvalText->SetItemIndex(line);
}

void TfmEvalDebugger::FindNextClick()
{
    const TEvalFindService& find = EvalFindService();
    const std::string text = find.Text ? find.Text() : m_findText;
    if (base::Trim(text).empty()) {
        FindClick();
        return;
    }
    int line = m_session.FindLine(text, liEvalText->ItemIndex() + 1);
    if (line < 0)
        find.NotFound(text);
    else
        liEvalText->SetItemIndex(line);
}

void TfmEvalDebugger::StackClick()
{
    // Refresh is run because it fills the stack list only while the list is visible.
    imStack->SetChecked(!imStack->Checked());
    liStack->SetVisible(imStack->Checked());
    Refresh();
}

void TfmEvalDebugger::SelectSourceLine()
{
    // A click after Refresh shows the chosen row, less its first two characters, in the
    // current-line edit.
    if (m_refreshing)
        return;
    int i = liEvalText->ItemIndex();
    if (i >= 0 && i < liEvalText->Items()->Count())
        edCurLine->SetText(liEvalText->Items()->List()[i].substr(2));
}

TfmEvalDebugger* CreateEvalDebugger(TComponent* owner)
{
    auto* form = new TfmEvalDebugger(owner);
    // Overwrites the global even when another window already holds it.
    fmEvalDebugger = form;
    return form;
}

bool TSystemDebugger::IsActive()
{
    // Each forwarding method returns false or does nothing while no window exists, so the hook can
    // be installed before the window is made.
    return fmEvalDebugger && fmEvalDebugger->Session().IsActive();
}

bool TSystemDebugger::GetStepMode()
{
    return fmEvalDebugger && fmEvalDebugger->Session().GetStepMode();
}

void TSystemDebugger::SetStepMode(bool step)
{
    if (fmEvalDebugger)
        fmEvalDebugger->Session().SetStepMode(step);
}

bool TSystemDebugger::DebugStatement(TSystemEval* eval, TEvalState* state, const std::string& message)
{
    return fmEvalDebugger && fmEvalDebugger->StatementHook(eval, state, message);
}

void TSystemDebugger::HideDebugger()
{
    if (fmEvalDebugger)
        fmEvalDebugger->Session().HideDebugger();
}

void StartEvalDebugger()
{
    // The hook object is made on the first Start only and reused after that.
    if (!SystemDebugger())
        SystemDebugger() = std::make_unique<TSystemDebugger>();
    EvalDebuggerHook = SystemDebugger().get();
}

void StopEvalDebugger()
{
    // The hook is cleared only if it is still ours, so one installed since is kept; ours is freed
    // either way.
    if (EvalDebuggerHook == SystemDebugger().get())
        EvalDebuggerHook = nullptr;
    SystemDebugger().reset();
}

} // namespace orv::script
