/*
 * Runs script text in one evaluator and lists each run's display text, with Prev and Next walking
 * the history shared by every command window. Each window adds itself to a static list when built
 * and removes itself when destroyed; ShowEvalText searches that list to reuse an evaluator's
 * window. Eval records the text through TEvalHistoryBrowser and then sets the Prev/Next button and
 * menu states from its flags; StepRun sets the evaluator's StepRequest for one Eval, and a guard
 * clears it afterwards. Closing a window frees it.
 */
#include "script/debugger/TfmEvalText.h"

#include "platform/component/Object.h"
#include "platform/editor/SourceEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "script/SystemEval.h"

#include <algorithm>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::script {

namespace {

// Pointers to live windows, not owned; only the constructor and destructor change the list.
std::vector<TfmEvalText*>& Windows()
{
    static std::vector<TfmEvalText*> windows;
    return windows;
}

// Restores the step request however the run ends.
struct StepRequestGuard
{
    TSystemEval& eval;
    ~StepRequestGuard() { eval.StepRequest = false; }
};

} // namespace

ORV_IMPLEMENT_CLASS(TfmEvalText, core::TfmT2Def)

void TfmEvalText::DeclareProperties(TPropertyTable<TfmEvalText>&) {}

TfmEvalText::TfmEvalText(TComponent* owner, TSystemEval* evaluator)
    : core::TfmT2Def(owner), m_evaluator(evaluator), m_history(EvalHistory())
{
    SetName("fmEvalText");
    SetCaption("Eval window");
    SetHelpKeyword("command-window");
    SetBounds(0, 0, 560, 420);
    SetPosition(poScreenCenter);
    Font()->SetName("Courier New");

    ppText = new TPopupMenu(this);
    ppText->SetName("ppText");
    auto item = [&](const char* name, const char* caption, TShortCut key, std::function<void()> action) {
        return NewMenuItem(this, ppText->Items(), name, caption, key, std::move(action));
    };
    const unsigned ctrl = 1u << ssCtrl;
    imEval = item("imEval", "Eval", ShortCut(VK_RETURN, ctrl), [this] { Eval(); });
    // F1 plus seven is F8.
    imStep = item("imStep", "Step", ShortCut(VK_F1 + 7, 0), [this] { StepRun(); });
    imEvalPrev = item("imEvalPrev", "Prev", ShortCut('P', ctrl), [this] { Prev(); });
    imEvalNext = item("imEvalNext", "Next", ShortCut('N', ctrl), [this] { Next(); });
    imDelAll = item("imDelAll", "Del All", ShortCut(VK_DELETE, ctrl), [this] { DelAll(); });

    pnButtons = new TPanel(this);
    pnButtons->SetName("pnButtons");
    pnButtons->SetParent(this);
    pnButtons->SetAlign(alBottom);
    pnButtons->SetHeight(32);
    pnButtons->SetCaption("");
    auto button = [&](const char* name, const char* caption, int left, std::function<void()> action) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(pnButtons);
        b->SetCaption(caption);
        b->SetBounds(left, 4, 75, 24);
        b->OnClick.Set([action](TObject*) { action(); });
        return b;
    };
    btEvalRun = button("btEvalRun", "&Eval", 4, [this] { Eval(); });
    btEvalPrev = button("btEvalPrev", "&Prev", 84, [this] { Prev(); });
    btEvalNext = button("btEvalNext", "&Next", 164, [this] { Next(); });

    liEvalResults = new TListBox(this);
    liEvalResults->SetName("liEvalResults");
    liEvalResults->SetParent(this);
    liEvalResults->SetAlign(alBottom);
    liEvalResults->SetHeight(110);

    mmEvalText = new editor::TSourceEdit(this);
    mmEvalText->SetName("mmEvalText");
    mmEvalText->SetParent(this);
    mmEvalText->SetAlign(alClient);
    mmEvalText->SetHighlighter(&m_highlighter);
    mmEvalText->SetPopupMenu(ppText);
    mmEvalText->SetText("");

    // The text's menu has its keys through the memo; the results list,
    // which has no menu of its own, takes them too.
    liEvalResults->OnKeyDown.Set([this](TObject*, int& key, TShiftState shift) {
        // Setting the key to 0 keeps the list box from handling a key the menu already ran.
        if (ShortCutCommand(key, shift))
            key = 0;
    });
    // Typing goes into the text at once (a space on the Eval button would
    // run the empty text).
    SetActiveControl(mmEvalText);
    // The browser starts with both flags false, so Prev and Next start disabled.
    UpdateButtons();
    Windows().push_back(this);
}

TfmEvalText::~TfmEvalText()
{
    auto& w = Windows();
    // Erase-remove drops this window's entry, so the list never holds a destroyed window.
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

const std::vector<TfmEvalText*>& TfmEvalText::OpenWindows()
{
    return Windows();
}

bool TfmEvalText::ShortCutCommand(int key, unsigned shift)
{
    return ppText->IsShortCut(key, shift);
}

void TfmEvalText::UpdateButtons()
{
    btEvalPrev->SetEnabled(m_history.PrevEnabled());
    imEvalPrev->SetEnabled(m_history.PrevEnabled());
    btEvalNext->SetEnabled(m_history.NextEnabled());
    imEvalNext->SetEnabled(m_history.NextEnabled());
}

void TfmEvalText::Eval()
{
    std::string text = mmEvalText->Text();
    // The text is added before it runs, so a text that fails is still in the history.
    m_history.Add(text);
    UpdateButtons();
    // No earlier result stays marked as if it were this text's: a run that
    // fails leaves none marked.
    liEvalResults->SetItemIndex(-1);
    std::string display;
    // An error is not caught here: the application's handler shows it.
    EvaluateText(*m_evaluator, text, nullptr, display);
    liEvalResults->Items()->Add(display);
    // The newest result is the selected one.
    liEvalResults->SetItemIndex(liEvalResults->Items()->Count() - 1);
}

void TfmEvalText::StepRun()
{
    m_evaluator->StepRequest = true;
    // Eval lets errors through, so the guard's destructor is what clears the flag after a failed
    // run too.
    StepRequestGuard guard{*m_evaluator};
    Eval();
}

void TfmEvalText::Prev()
{
    // Checked again because a shortcut can reach this as well as the button.
    if (!m_history.PrevEnabled())
        return;
    mmEvalText->SetText(m_history.Prev());
    UpdateButtons();
}

void TfmEvalText::Next()
{
    if (!m_history.NextEnabled())
        return;
    mmEvalText->SetText(m_history.Next());
    UpdateButtons();
}

void TfmEvalText::DelAll()
{
    liEvalResults->Items()->Clear();
}

void TfmEvalText::Activate()
{
    core::TfmT2Def::Activate();
    // The history is shared, so other windows' runs can change what Prev and Next offer; browsing
    // restarts at the end and the controls follow the new flags.
    m_history.Activate();
    UpdateButtons();
}

void TfmEvalText::DoClose(TCloseAction& action)
{
    core::TfmT2Def::DoClose(action);
    // Closing frees the window, and its destructor removes it from the list, so the next
    // ShowEvalText for that evaluator makes a new one.
    action = caFree;
}

TfmEvalText* ShowEvalText(TSystemEval* evaluator)
{
    // An open window for the evaluator is restored if minimized and brought to the front instead
    // of making a second one.
    for (TfmEvalText* w : Windows())
        if (w->Evaluator() == evaluator) {
            if (w->WindowState() == wsMinimized)
                w->SetWindowState(wsNormal);
            w->Show();
            w->BringToFront();
            return w;
        }
    // A new window is owned by the application.
    auto* w = new TfmEvalText(&Application(), evaluator);
    w->Show();
    return w;
}

} // namespace orv::script
