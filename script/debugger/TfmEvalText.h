#pragma once

#include "core/TfmT2Def.h"
#include "script/debugger/EvalHighlighter.h"
#include "script/debugger/EvalHistory.h"

#include <string>
#include <vector>

namespace orv::platform::editor {
class TSourceEdit;
}
namespace orv::platform::ui {
class TButton;
class TListBox;
class TMenuItem;
class TPanel;
class TPopupMenu;
}

namespace orv::script {

class TSystemEval;

// The command window: script text run in one evaluator, the display text
// of each result listed below, and the shared history of what was run.
class TfmEvalText : public core::TfmT2Def
{
    ORV_CLASS(TfmEvalText, core::TfmT2Def)

public:
    TfmEvalText(platform::component::TComponent* owner, TSystemEval* evaluator);
    ~TfmEvalText() override;

    platform::editor::TSourceEdit* mmEvalText;
    platform::ui::TListBox* liEvalResults;
    platform::ui::TPanel* pnButtons;
    platform::ui::TButton* btEvalRun;
    platform::ui::TButton* btEvalPrev;
    platform::ui::TButton* btEvalNext;
    platform::ui::TPopupMenu* ppText;
    platform::ui::TMenuItem* imEval;
    platform::ui::TMenuItem* imStep;
    platform::ui::TMenuItem* imEvalPrev;
    platform::ui::TMenuItem* imEvalNext;
    platform::ui::TMenuItem* imDelAll;

    TSystemEval* Evaluator() const { return m_evaluator; }
    const TEvalHistoryBrowser& History() const { return m_history; }

    // The commands.
    void Eval();
    void StepRun();
    void Prev();
    void Next();
    void DelAll();
    bool ShortCutCommand(int key, unsigned shift);

    void Activate() override;

    // The open command windows.
    static const std::vector<TfmEvalText*>& OpenWindows();

protected:
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    void UpdateButtons();

    TSystemEval* m_evaluator;
    TEvalHistoryBrowser m_history;
    TEvalHighlighter m_highlighter;
};

// Shows the command window of the evaluator, making one when none is open.
TfmEvalText* ShowEvalText(TSystemEval* evaluator);

} // namespace orv::script
