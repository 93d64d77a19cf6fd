/*
 * Runs a debugger stop apart from its window. The engine calls DebugStatement, which enters
 * StatementHook: it loads the source, marks the stopped line, evaluates the watches and then
 * blocks in the view's Wait. The wait lasts until Run, Step, StepIn or Hide clears m_waiting.
 * While m_waiting or m_busy is set, a nested run (a watch, or script run by messages dispatched
 * during the wait) cannot stop, cannot take the step request and cannot end the stop. Source lines
 * carry a two-character margin whose first character shows CurrentMark on the current line.
 */
#include "script/debugger/EvalDebugSession.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "script/SystemEval.h"

using namespace orv::platform;

namespace orv::script {

bool TEvalDebugSession::IsActive()
{
    // The session is active only while a view is shown and no stop wait or watch run is in
    // progress.
    return m_view && m_view->ViewShown() && !m_busy && !m_waiting;
}

// A run started during a stop (a watch, a message handler) neither takes
// nor clears the step-into request the user made.
bool TEvalDebugSession::GetStepMode()
{
    return !m_waiting && !m_busy && m_stepInto;
}

void TEvalDebugSession::SetStepMode(bool step)
{
    if (!m_waiting && !m_busy)
        m_stepInto = step;
}

bool TEvalDebugSession::DebugStatement(TSystemEval* eval, TEvalState* state, const std::string& message)
{
    // A nested run is refused without stopping. Otherwise the result is true only when the
    // statement came with an error message.
    if (!m_view || m_busy || m_waiting)
        return false;
    StatementHook(eval, state, message);
    return !message.empty();
}

void TEvalDebugSession::HideDebugger()
{
    if (!m_waiting)
        Hide();
}

void TEvalDebugSession::StatementHook(TSystemEval* eval, TEvalState* state, const std::string& message)
{
    m_state = state;
    m_eval = eval;
    // m_waiting is set before ShowStop, so runs started while the window is being shown are
    // already refused. The message waits in m_pendingMessage until ShowStop returns.
    if (!m_view->ViewShown()) {
        m_pendingMessage = message;
        m_waiting = true;
        ShowSource(state->Text);
        MarkLine(state->Line, true);
        m_view->ShowStop();
        if (!m_pendingMessage.empty()) {
            std::string m = std::move(m_pendingMessage);
            m_pendingMessage.clear();
            m_view->ShowError(m);
        }
    } else {
        if (!message.empty())
            m_view->ShowError(message);
        // The source is reloaded only when the stopped text differs, so consecutive stops in one
        // script keep the same line list.
        if (state->Text != m_shownText)
            ShowSource(state->Text);
        m_waiting = true;
        MarkLine(state->Line, true);
    }
    m_currentColumn = state->Col;
    EvaluateWatches();
    WaitForCommand();
    // The mark is cleared on m_currentLine, the line that MarkLine last made current.
    MarkLine(m_currentLine, false);
}

void TEvalDebugSession::WaitForCommand()
{
    if (m_waiting)
        m_view->Wait([this] { return m_waiting; });
}

void TEvalDebugSession::ShowSource(const std::string& text)
{
    m_shownText = text;
    m_lines.clear();
    size_t i = 0;
    for (;;) {
        // Splits at CR, LF or CRLF. For example, "a\r\nb" gives "  a" and "  b". A trailing break
        // adds a final "  " line, and an empty text gives one "  " line.
        size_t e = text.find_first_of("\r\n", i);
        m_lines.push_back("  " + text.substr(i, e == std::string::npos ? std::string::npos : e - i));
        if (e == std::string::npos)
            break;
        i = e + 1;
        if (text[e] == '\r' && i < text.size() && text[i] == '\n')
            ++i;
    }
    m_currentLine = -1;
}

void TEvalDebugSession::MarkLine(int line, bool on)
{
    // A line out of range changes no text, but with on it still becomes the current line.
    if (line >= 0 && line < static_cast<int>(m_lines.size()))
        m_lines[line][0] = on ? CurrentMark : ' ';
    if (on)
        m_currentLine = line;
    if (m_view)
        m_view->Refresh();
}

std::string TEvalDebugSession::CurrentLineText() const
{
    if (m_currentLine < 0 || m_currentLine >= static_cast<int>(m_lines.size()))
        return {};
    return m_lines[m_currentLine].substr(2);
}

void TEvalDebugSession::Run()
{
    if (m_state) {
        // Clearing Step on the stopped state and on its parent lets both continue without stopping
        // at their next statement.
        m_state->Step = false;
        if (m_state->Parent)
            m_state->Parent->Step = false;
    }
    m_waiting = false;
    Hide();
}

void TEvalDebugSession::Step()
{
    // Step and StepIn only end the wait; m_stepInto then decides, through GetStepMode, whether a
    // called run steps too.
    m_stepInto = false;
    m_waiting = false;
}

void TEvalDebugSession::StepIn()
{
    m_stepInto = true;
    m_waiting = false;
}

void TEvalDebugSession::Hide()
{
    m_eval = nullptr;
    m_state = nullptr;
    m_waiting = false;
    if (m_view && m_view->ViewShown())
        m_view->HideStop();
}

void TEvalDebugSession::AddWatch(const std::string& expression)
{
    if (expression.empty())
        return;
    m_watches.push_back({expression, {}, {}});
    EvaluateWatches();
}

void TEvalDebugSession::ModifyWatch(int index, const std::string& expression)
{
    if (expression.empty() || index < 0 || index >= static_cast<int>(m_watches.size()))
        return;
    m_watches[index] = {expression, {}, {}};
    EvaluateWatches();
}

void TEvalDebugSession::DeleteWatch(int index)
{
    if (index >= 0 && index < static_cast<int>(m_watches.size()))
        m_watches.erase(m_watches.begin() + index);
    if (m_view)
        m_view->Refresh();
}

void TEvalDebugSession::EvaluateWatches()
{
    if (!m_state || !m_eval) {
        if (m_view)
            m_view->Refresh();
        return;
    }
    // A watch runs as a run of its own; the stopped run's error position
    // must survive it.
    const bool positioned = m_eval->ErrorPositioned;
    for (TEvalWatch& w : m_watches) {
        // m_busy keeps the watch's own run out of DebugStatement and step mode. Step is cleared
        // during the run and left true afterwards.
        m_busy = true;
        m_state->Step = false;
        // The frame shares the stopped state's object, instance, class and locals, so a watch sees
        // the same names as the stopped statement.
        TEvalFrame frame;
        frame.Obj = m_state->Obj;
        frame.Instance = m_state->Instance;
        frame.Vmt = m_state->Vmt;
        frame.ParentState = m_state;
        frame.Locals = m_state->Locals;
        TEvalSource source;
        source.Text = w.Expression;
        TEvalValue result;
        try {
            m_eval->Execute(source, &frame, result);
            w.Type = EvalTypeName(result.Type);
            w.Value = EvalToDisplay(result);
        } catch (const base::Exception& e) {
            w.Type.clear();
            w.Value = e.Message();
            // Line breaks in the error are flattened to spaces so the message fits one watch row.
            for (char& c : w.Value)
                if (c == '\r' || c == '\n')
                    c = ' ';
        }
        result = TEvalValue();
        m_busy = false;
        m_state->Step = true;
    }
    m_eval->ErrorPositioned = positioned;
    if (m_view)
        m_view->Refresh();
}

std::vector<std::string> TEvalDebugSession::StackLines() const
{
    std::vector<std::string> out;
    // The chain is listed innermost first: the stopped state, then each Parent outwards.
    for (const TEvalState* s = m_state; s; s = s->Parent)
        out.push_back(std::to_string(s->Line));
    return out;
}

int TEvalDebugSession::FindLine(const std::string& text, int from) const
{
    // An empty search text matches the first line from `from`, because finding an empty string
    // always succeeds at position 0.
    std::string what = base::UpperCase(base::Trim(text));
    for (int i = std::max(0, from); i < static_cast<int>(m_lines.size()); ++i)
        if (base::UpperCase(base::Trim(m_lines[i])).find(what) != std::string::npos)
            return i;
    return -1;
}

} // namespace orv::script
