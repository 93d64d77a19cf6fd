#pragma once

#include "script/EvalDebugger.h"

#include <functional>
#include <string>
#include <vector>

namespace orv::script {

// What the debugger shows a stop in: the window, or a fake in tests.
class IEvalDebuggerView
{
public:
    virtual ~IEvalDebuggerView() = default;
    virtual bool ViewShown() const = 0;
    // Shows the view for a stop as a modal window would: the other windows
    // disabled and the active one remembered.
    virtual void ShowStop() = 0;
    // Hides it, re-enables the windows and activates the remembered one.
    virtual void HideStop() = 0;
    virtual void ShowError(const std::string& message) = 0;
    // The source, the current line, the watches or the stack changed.
    virtual void Refresh() = 0;
    // Dispatches the application's messages while waiting() holds.
    virtual void Wait(const std::function<bool()>& waiting) = 0;
};

struct TEvalWatch
{
    std::string Expression;
    std::string Type;
    std::string Value;
};

// The debugger's logic: the stop, the watches, the calling chain and the
// commands, apart from the window that shows them.
//
// While a stop waits, messages are dispatched, so a timer may run script in
// the same evaluator. Such a nested run is refused the debugger: it does
// not stop, does not take the step-into request, and its end does not hide
// the window or end the stop, which only the user's command ends.
class TEvalDebugSession : public TEvalDebugger
{
public:
    // Margin character of the current line (the code page's right guillemet).
    static constexpr char CurrentMark = char(187);

    explicit TEvalDebugSession(IEvalDebuggerView* view = nullptr) : m_view(view) {}
    void SetView(IEvalDebuggerView* view) { m_view = view; }

    // The engine's hook.
    bool IsActive() override;
    bool GetStepMode() override;
    void SetStepMode(bool step) override;
    bool DebugStatement(TSystemEval* eval, TEvalState* state, const std::string& message) override;
    void HideDebugger() override;

    // The commands.
    void Run();
    void Step();
    void StepIn();
    // Hiding by any means: forgets the run and ends the wait.
    void Hide();

    // Watches; each change evaluates them all at a stop.
    void AddWatch(const std::string& expression);
    void ModifyWatch(int index, const std::string& expression);
    void DeleteWatch(int index);
    void EvaluateWatches();
    const std::vector<TEvalWatch>& Watches() const { return m_watches; }

    // The calling chain from the stopped state out: each state's line
    // counter (from 0).
    std::vector<std::string> StackLines() const;
    // The source lines with their two-character margin.
    const std::vector<std::string>& SourceLines() const { return m_lines; }
    int CurrentLine() const { return m_currentLine; }
    // The current line without margin, and the caret column in it (from 0).
    std::string CurrentLineText() const;
    int CurrentColumn() const { return m_currentColumn; }
    // The first line from `from` on whose trimmed upper-cased text contains
    // the trimmed upper-cased text; -1 when none.
    int FindLine(const std::string& text, int from) const;

    bool Waiting() const { return m_waiting; }
    bool Busy() const { return m_busy; }
    bool Stopped() const { return m_state != nullptr; }
    TSystemEval* StoppedEvaluator() const { return m_eval; }

private:
    void StatementHook(TSystemEval* eval, TEvalState* state, const std::string& message);
    void ShowSource(const std::string& text);
    void MarkLine(int line, bool on);
    void WaitForCommand();

    IEvalDebuggerView* m_view;
    TSystemEval* m_eval = nullptr;
    TEvalState* m_state = nullptr;
    std::string m_shownText;
    std::vector<std::string> m_lines;
    int m_currentLine = -1;
    int m_currentColumn = 0;
    std::string m_pendingMessage;
    bool m_waiting = false;
    bool m_busy = false;
    bool m_stepInto = false;
    std::vector<TEvalWatch> m_watches;
};

} // namespace orv::script
