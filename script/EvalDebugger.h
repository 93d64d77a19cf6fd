#pragma once

#include <string>

namespace orv::script {

class TSystemEval;
struct TEvalState;

// The script debugger as the engine sees it. The executor offers it each
// statement of a stepping run and the message of a failing one; the run's
// state carries the line, the column, the text and the calling chain.
class TEvalDebugger
{
public:
    virtual ~TEvalDebugger() = default;
    // Showing a stop (and not busy evaluating watches).
    virtual bool IsActive() = 0;
    // Step into: the next run to start stops at its first statement.
    virtual bool GetStepMode() = 0;
    virtual void SetStepMode(bool step) = 0;
    // A stop before the statement at the state's current token; message is
    // empty for a step and the error text for a failed statement. True when
    // the stop showed the user that message.
    virtual bool DebugStatement(TSystemEval* eval, TEvalState* state, const std::string& message) = 0;
    virtual void HideDebugger() = 0;
};

} // namespace orv::script
