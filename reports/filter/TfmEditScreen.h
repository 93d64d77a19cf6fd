#pragma once

// The window that asks for a filter's parameter values before a report runs
// or a view is filtered: an edit frame with one control per filter variable,
// OK running the caller's action and then storing the entered values per
// user.

#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/base/DateTime.h"
#include "platform/ui/Messages.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::core {
class TGenSQL;
}
namespace orv::platform::data {
class TDataSet;
class TParams;
} // namespace orv::platform::data
namespace orv::platform::ui {
class TButton;
class TLabel;
class TPanel;
} // namespace orv::platform::ui
namespace orv::script {
class TEvalObject;
class TPrivateVariables;
class TEvalObjVMT;
} // namespace orv::script
namespace orv::objects {
class TFilterVariables;
class TSysFrameEdit;
class TfrGroupFrame;
} // namespace orv::objects

namespace orv::reports {
class TfrIBReport;
}

namespace orv::reports::filter {

class TfmEditScreen;

// A caller's hold on its screen: made on first use, kept and reused; when
// the caller goes it posts WM_USER+1 with its own window handle to the
// screen, which then frees itself.
struct TEditScreenHold
{
    TfmEditScreen* Screen = nullptr;
    platform::ui::HWND Handle = 0;
    // The caller's own window handle, sent with the release.
    platform::ui::HWND Owner = 0;
    ~TEditScreenHold() { Release(); }
    void Release();
};

class TfmEditScreen : public core::TfmT2Def, public core::IUnsavedWork
{
    ORV_CLASS(TfmEditScreen, core::TfmT2Def)

public:
    explicit TfmEditScreen(platform::component::TComponent* owner);
    ~TfmEditScreen() override;

    platform::ui::TPanel* pnBottom;
    platform::ui::TPanel* pnButton;
    platform::ui::TButton* btNext;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;
    // What the caller did not apply of the values; hidden when empty.
    platform::ui::TLabel* lbNote;

    int FilterID = 0;
    int VarSpace = 0;
    std::string PrintClass;
    // The caller's shared script variables (an explorer's), which the
    // report's scripts see.
    std::shared_ptr<script::TPrivateVariables> SharedVars;
    objects::TfrGroupFrame* GroupFrame = nullptr;
    int DesignWidth = 0;
    bool Shown = false;
    bool Kept = false;
    // Made by a script ("FilterForm"), whose object frees it.
    bool ScriptOwned = false;
    std::function<void(TfmEditScreen*)> OnOK;
    std::function<void(TfmEditScreen*)> OnClose;
    objects::TSysFrameEdit* Frame = nullptr;
    std::unique_ptr<objects::TFilterVariables> Variables;

    // Makes the caller's screen on first use; resets it as a kept,
    // non-modal screen without the next-control button.
    static void PrepareScreen(TEditScreenHold& hold);

    void LoadFilter(const std::string& frameClass, int filterID, int varSpace, platform::base::TDateTime workDate,
                    platform::data::TDataSet* dataSet);
    bool NeedsInput();
    void ShowScreen(platform::ui::TCustomForm* callerForm, std::function<void(TfmEditScreen*)> onOK,
                    std::function<void(TfmEditScreen*)> onClose);
    void AddConditions(core::TGenSQL& gen);
    void SetParams(platform::data::TParams& params);
    void SetFrameClass(const std::string& className);
    void BuildControls();
    void ShowValues();
    void ClearScreen();
    void SetNote(const std::string& note);
    platform::ui::TModalResult ShowModal() override;

    // Runs the report class PrintClass with the variables as its parameters.
    void PrintReport();
    // The generated band SQL of a database report takes the conditions.
    void ReportSQLHook(TfrIBReport* report, core::TGenSQL* gen);

    // OK: checks required values, runs OnOK, then stores the values.
    void btOKClick();
    // False (and the control focused) when a required variable is empty.
    bool CheckRequired();
    // What was typed into the object filters, before OK reads them.
    void TakeTypedText();
    void SaveValues();
    // Values typed on the shown screen that OK would store for the user
    // (texts and objects under a filter; dates never are).
    bool HasUnsavedWork() const;
    // The program's close: Yes stores the values typed, without running
    // the caller's action; No drops them.
    bool SaveOrDropUnsavedWork() override;

    // Declares a plain variable unless one of that name exists; always sets it.
    void SetDateVariable(const std::string& name, platform::base::TDateTime date);
    void SetMissingIntVariable(const std::string& name, int value);

protected:
    void DoClose(platform::ui::TCloseAction& action) override;
    void DoShow() override;

private:
    const script::TEvalObjVMT* FrameClassOf(const std::string& className);
    void CreateFrame(const script::TEvalObjVMT* cls);
    void FreeFrame();
    // Variables forget controls that are about to go.
    void DetachControls();
    void FocusNextControl();
    void LoadVariables(int filterID, int varSpace);
    void ReadDataSetValues(platform::data::TDataSet& dataSet);

    std::shared_ptr<script::TEvalObject> m_frameObject;
};

// Runs a report item: loads the filter, asks when there is something to
// ask, else runs the report at once.
void RunFilterReport(const std::string& caption, const std::string& frameClass, int filterID,
                     const std::string& printClass, std::shared_ptr<script::TPrivateVariables> sharedVars,
                     platform::base::TDateTime workDate,
                     objects::TfrGroupFrame* groupFrame, platform::ui::TCustomForm* callerForm, TfmEditScreen& screen);

} // namespace orv::reports::filter
