#pragma once

#include "platform/ui/Form.h"
#include "script/debugger/EvalDebugSession.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::ui {
class TButton;
class TEdit;
class TListBox;
class TListView;
class TMenuItem;
class TPanel;
class TPopupMenu;
}

namespace orv::script {

// Asking for a text to find and telling that it was not found; the find
// dialog of the object layer fills these in when it exists.
struct TEvalFindService
{
    std::function<bool(std::string& text)> Ask;
    std::function<void(const std::string& text)> NotFound;
    // The text Find Next looks for; without it, the one last asked for.
    std::function<std::string()> Text;
};
TEvalFindService& EvalFindService();

// The debugger window: the running text with the current line flagged, the
// current line, the watches and the calling chain. One instance lives for
// the program's run, hidden between stops.
class TfmEvalDebugger : public platform::ui::TForm, public IEvalDebuggerView
{
    ORV_CLASS(TfmEvalDebugger, platform::ui::TForm)

public:
    explicit TfmEvalDebugger(platform::component::TComponent* owner);
    ~TfmEvalDebugger() override;

    platform::ui::TListView* lvPoints;
    platform::ui::TListBox* liEvalText;
    platform::ui::TPanel* Panel1;
    platform::ui::TEdit* edCurLine;
    // The stop's commands beside the current line, with their keys.
    platform::ui::TPanel* pnRunButtons;
    platform::ui::TButton* btRun;
    platform::ui::TButton* btStep;
    platform::ui::TButton* btStepIn;
    platform::ui::TListBox* liStack;
    platform::ui::TPopupMenu* ppPoints;
    platform::ui::TMenuItem* imAddPoint;
    platform::ui::TMenuItem* imDelPoint;
    platform::ui::TMenuItem* imModifyPoint;
    platform::ui::TMenuItem* Find1;
    platform::ui::TMenuItem* FindNext1;
    platform::ui::TMenuItem* imStack;
    platform::ui::TMenuItem* imRun;
    platform::ui::TMenuItem* StepIN1;
    platform::ui::TMenuItem* imStep;

    TEvalDebugSession& Session() { return m_session; }
    bool StatementHook(TSystemEval* eval, TEvalState* state, const std::string& message)
    {
        return m_session.DebugStatement(eval, state, message);
    }
    // Runs the command of a shortcut of the window's menu; false when none.
    bool ShortCutCommand(int key, unsigned shift);

    // Where nobody can answer (tests), each wait of a stop runs the next
    // queued answer instead of dispatching messages; a stop left without
    // one ends with an error.
    static void AnswerStop(std::function<void(TfmEvalDebugger& debugger)> answer);
    static int PendingStopAnswers();

    // IEvalDebuggerView
    bool ViewShown() const override { return Visible(); }
    void ShowStop() override;
    void HideStop() override;
    void ShowError(const std::string& message) override;
    void Refresh() override;
    void Wait(const std::function<bool()>& waiting) override;

protected:
    void DoHide() override;

private:
    void AddPointClick();
    void DelPointClick();
    void ModifyPointClick();
    void FindClick();
    void FindNextClick();
    void StackClick();
    void PopupOpening();
    void SelectSourceLine();

    TEvalDebugSession m_session;
    platform::ui::TCustomForm* m_previousActive = nullptr;
    std::vector<platform::ui::TCustomForm*> m_disabled;
    std::string m_findText;
    bool m_hiding = false;
    bool m_refreshing = false;
};

// The debugger window of the program, when it was created.
extern TfmEvalDebugger* fmEvalDebugger;

// The program's start-up creates the window once (owner: the application);
// it is hidden until the first stop.
TfmEvalDebugger* CreateEvalDebugger(platform::component::TComponent* owner);

// The hook the engine's evaluators take: forwards to the window, and does
// nothing while there is none.
class TSystemDebugger : public TEvalDebugger
{
public:
    bool IsActive() override;
    bool GetStepMode() override;
    void SetStepMode(bool step) override;
    bool DebugStatement(TSystemEval* eval, TEvalState* state, const std::string& message) override;
    void HideDebugger() override;
};

// Makes a TSystemDebugger the engine's EvalDebuggerHook (evaluators made
// afterwards take it); Stop takes it away and frees it.
void StartEvalDebugger();
void StopEvalDebugger();

} // namespace orv::script
