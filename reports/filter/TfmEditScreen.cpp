/*
 * A dialog that gathers a filter's variables and runs an action, usually a report, with them.
 * LoadFilter picks or keeps an edit frame of a script class, reads the filter's items and the
 * user's stored values from the database, takes fixed values from a data set, sets the date and
 * language variables, builds one control per variable when no frame class was named, and shows the
 * values. ShowScreen opens it without blocking; OK takes typed text, checks required values, runs
 * OnOK and only then stores changed values per var space and user. PrintReport prepares a report
 * on a copy of the variables and keeps it alive while a non-modal preview stays open.
 */
#include "reports/filter/TfmEditScreen.h"

#include "reports/filter/FilterConditions.h"
#include "reports/filter/OpenReports.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "core/TGenSQL.h"
#include "objects/FilterVariables.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "objects/KsFrameScript.h"
#include "objects/SaveOrDrop.h"
#include "objects/TSysFrameEdit.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Label.h"
#include "platform/ui/Messages.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Screen.h"
#include "platform/print/PreviewWindow.h"
#include "reports/ReportScript.h"
#include "reports/TfrIBReport.h"
#include "reports/views/FrReportViews.h"
#include "script/EvalClassLoader.h"
#include "script/EvalObjVMT.h"
#include "script/EvalValue.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace orv::platform;
using namespace orv::platform::ui;
using namespace orv::platform::component;

namespace orv::reports::filter {

ORV_IMPLEMENT_CLASS(TfmEditScreen, core::TfmT2Def)

void TfmEditScreen::DeclareProperties(TPropertyTable<TfmEditScreen>&) {}

namespace {

// Posted to a screen by TEditScreenHold::Release; its handler calls the screen's Release from the
// message queue, outside any event of the caller that is going.
constexpr unsigned WM_FREE_SCREEN = WM_USER + 1;

void SetVariableValue(script::TEvalVariable& v, script::TEvalValue value)
{
    v.SetValue(nullptr, nullptr, value, true);
}

// Text of only spaces counts as empty, so a required text filter holding "  " is refused; other
// types go by EvalIsEmpty.
bool IsEmptyValue(objects::TFilterVariable& v)
{
    const script::TEvalValue& c = v.Cell();
    if (c.Type == script::evString)
        return base::Trim(c.Text).empty();
    return script::EvalIsEmpty(c);
}

} // namespace

void TEditScreenHold::Release()
{
    // The caller is going: its actions must not be run by a screen that
    // outlives it until the message arrives.
    if (Handle && FindMessageTarget(Handle) && Screen) {
        // Screen is dereferenced only while its handle still finds a message target.
        Screen->OnOK = nullptr;
        Screen->OnClose = nullptr;
    }
    // The free is posted even when the callbacks were not cleared; the handler ignores the WParam.
    if (Handle)
        PostMessage(Handle, WM_FREE_SCREEN, Owner);
    // Emptied so the next PrepareScreen on this hold makes a new screen.
    Screen = nullptr;
    Handle = 0;
}

// Buttons sit in a right-aligned panel inside the bottom panel: >> moves focus, OK runs btOKClick,
// Cancel sets mrCancel and closes through DoClose.
TfmEditScreen::TfmEditScreen(TComponent* owner) : TfmT2Def(owner), Variables(std::make_unique<objects::TFilterVariables>())
{
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(358);
    SetClientHeight(200);

    pnBottom = new TPanel(this);
    pnBottom->SetName("pnBottom");
    pnBottom->SetCaption("");
    pnBottom->SetParent(this);
    pnBottom->SetHeight(30);
    pnBottom->SetAlign(alBottom);
    pnBottom->SetBevelOuter(bvLowered);
    pnButton = new TPanel(this);
    pnButton->SetName("pnButton");
    pnButton->SetCaption("");
    pnButton->SetParent(pnBottom);
    pnButton->SetBevelOuter(bvNone);
    pnButton->SetWidth(194);
    pnButton->SetAlign(alRight);
    auto* next = new objects::TKsButton(this);
    btNext = next;
    btNext->SetName("btNext");
    btNext->SetParent(pnButton);
    btNext->SetCaption(">>");
    btNext->SetBounds(2, 3, 34, 24);
    btNext->OnClick.Set([this](TObject*) { FocusNextControl(); });
    btOK = new TButton(this);
    btOK->SetName("btOK");
    btOK->SetParent(pnButton);
    btOK->SetCaption("&OK");
    btOK->SetDefault(true);
    btOK->SetBounds(38, 3, 75, 24);
    btOK->OnClick.Set([this](TObject*) { btOKClick(); });
    btCancel = new TButton(this);
    btCancel->SetName("btCancel");
    btCancel->SetParent(pnButton);
    btCancel->SetCaption("&Cancel");
    btCancel->SetCancel(true);
    btCancel->SetModalResult(mrCancel);
    btCancel->SetBounds(116, 3, 75, 24);
    btCancel->OnClick.Set([this](TObject*) {
        SetModalResult(mrCancel);
        Close();
    });
    lbNote = new TLabel(this);
    lbNote->SetName("lbNote");
    lbNote->SetParent(pnBottom);
    lbNote->SetBounds(6, 8, 150, 15);
    // Hidden until SetNote gives it text.
    lbNote->SetVisible(false);
    // Kept for DoShow, which restores this width for frames whose fields are created
    // automatically.
    DesignWidth = Width();
    SetMessageHandler(WM_FREE_SCREEN, [this](TMessage&) { Release(); });
}

TfmEditScreen::~TfmEditScreen()
{
    // A screen freed without passing DoClose still reports its close once; clearing Shown first
    // keeps DoClose and this from both calling OnClose.
    if (Shown && !Application().Terminated() && OnClose) {
        Shown = false;
        OnClose(this);
    }
    // Variables lose their control pointers before the frame and its controls go.
    FreeFrame();
}

void TfmEditScreen::PrepareScreen(TEditScreenHold& hold)
{
    if (!hold.Screen) {
        // Owned by the application, not the caller, and created only once per hold; Kept makes
        // DoClose hide it instead of freeing it, so the same screen is reused.
        hold.Screen = new TfmEditScreen(&Application());
        hold.Handle = hold.Screen->Handle();
    }
    TfmEditScreen& s = *hold.Screen;
    s.Kept = true;
    s.SetKeepCallerHidden(true);
    s.btNext->SetVisible(false);
    s.btOK->SetDefault(true);
}

// ---------------------------------------------------------------- frame

const script::TEvalObjVMT* TfmEditScreen::FrameClassOf(const std::string& className)
{
    // An empty class name means the base SysFrameEdit class.
    script::TEvalObjVMT* cls = script::FindEvalClass(className.empty() ? "SysFrameEdit" : className);
    // Only edit frames hold the controls; another kind of view frame is
    // refused here, before the screen's own frame goes.
    if (!dynamic_cast<objects::TKsAbstObjectVMT*>(cls) || !cls->NativeClass ||
        !cls->NativeClass->InheritsFrom(objects::TSysFrameEdit::StaticClass()))
        throw base::Exception("Invalid class typecast");
    return cls;
}

void TfmEditScreen::CreateFrame(const script::TEvalObjVMT* cls)
{
    // On a wrong instance type the new object is freed and the throw leaves Frame and
    // m_frameObject as they were.
    std::shared_ptr<script::TEvalObject> obj = script::CreateEvalObject(cls->Name);
    script::TNativeObject* inst = obj->GetInstance(script::MainEvaluator(), nullptr, nullptr);
    auto* frame = dynamic_cast<objects::TSysFrameEdit*>(inst);
    if (!frame) {
        obj->Free();
        throw base::Exception("Invalid class typecast");
    }
    m_frameObject = obj;
    Frame = frame;
    frame->ScriptObject = obj.get();
    frame->SetParent(this);
    frame->SetAlign(alClient);
    frame->SetVisible(true);
    frame->OwnerForm = this;
    // The script constructor runs last, after the frame is parented, aligned and bound to this
    // form.
    obj->CallConstructor(script::MainEvaluator(), nullptr, nullptr);
}

void TfmEditScreen::DetachControls()
{
    // Every filter variable forgets its control, so none keeps pointing at a control that
    // ClearControls or FreeFrame is about to destroy.
    for (int i = 0; i < Variables->Count(); ++i)
        if (auto* v = dynamic_cast<objects::TFilterVariable*>(Variables->Var(i)))
            v->Control = nullptr;
}

void TfmEditScreen::FreeFrame()
{
    DetachControls();
    if (!Frame)
        return;
    objects::TSysFrameEdit* frame = Frame;
    Frame = nullptr;
    // Focus leaves a control of the frame before the frame is unparented.
    if (ActiveControl() && frame->ContainsControl(ActiveControl()))
        SetActiveControl(nullptr);
    frame->SetParent(nullptr);
    frame->OwnerForm = nullptr;
    frame->ScriptObject = nullptr;
    // The script object owns its frame.
    std::shared_ptr<script::TEvalObject> obj = std::move(m_frameObject);
    // A frame still held as the object's instance is detached from it; one that is not is deleted
    // here.
    if (obj && obj->Instance() == frame)
        obj->SetInstance(nullptr);
    else
        delete frame;
}

void TfmEditScreen::SetFrameClass(const std::string& className)
{
    // Looked up before the old frame is freed, so a bad name throws with the current frame intact.
    const script::TEvalObjVMT* cls = FrameClassOf(className);
    FreeFrame();
    CreateFrame(cls);
}

void TfmEditScreen::FocusNextControl()
{
    // The controls of the active one's parent, tab stops or not.
    TWinControl* active = ActiveControl();
    // Without an active control the frame's own children are cycled.
    TWinControl* parent = active && active->Parent() ? active->Parent() : Frame;
    if (!parent)
        return;
    std::vector<TWinControl*> list;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i)); w && w->Visible() && w->Enabled())
            list.push_back(w);
    if (list.empty())
        return;
    auto it = std::find(list.begin(), list.end(), active);
    // With A, B, C visible and enabled: B goes to C, C wraps to A, and an active control outside
    // the list goes to A.
    SetActiveControl(it == list.end() || it + 1 == list.end() ? list.front() : *(it + 1));
}

// ---------------------------------------------------------------- loading

void TfmEditScreen::LoadFilter(const std::string& frameClass, int filterID, int varSpace,
                               base::TDateTime workDate, data::TDataSet* dataSet)
{
    // The class is looked up first, so a bad name leaves the screen as it was.
    const script::TEvalObjVMT* cls = FrameClassOf(frameClass);
    // Filter 0 frees the current frame; LoadVariables then leaves the variables empty.
    if (filterID == 0 && Frame)
        FreeFrame();
    auto frameIsOf = [&] { return Frame && m_frameObject && m_frameObject->Vmt == cls; };
    bool rebuild = false;
    // No class named and the frame already of the base class: its controls are cleared to be
    // rebuilt for the new variables.
    if (frameClass.empty() && frameIsOf()) {
        DetachControls();
        Frame->ClearControls();
        rebuild = true;
    }
    // Nothing changes when the filter is the same and the frame, if any, is of the class.
    // Otherwise a frame not of the class is replaced or created, a frame of the class is kept, and
    // controls are rebuilt only when no class was named.
    if (!(filterID == FilterID && (!Frame || frameIsOf()))) {
        if (!frameIsOf()) {
            FreeFrame();
            CreateFrame(cls);
        }
        rebuild = frameClass.empty();
        FilterID = filterID;
    }
    LoadVariables(filterID, varSpace);
    // Fixed variables take the data set's values before the controls and values are shown.
    if (dataSet)
        ReadDataSetValues(*dataSet);
    if (rebuild && Frame)
        BuildControls();
    const base::DateParts d = base::DecodeDate(workDate);
    SetDateVariable("DATE", workDate);
    SetDateVariable("FROM_DATE", base::EncodeDate(d.year, d.month, 1));
    // For day 15 of month 3, FROM_DATE is day 1 of month 3 and TO_DATE is day 1 of month 4 less
    // one day; for month 12 the next month is month 1 of the following year, giving the last day
    // of month 12.
    SetDateVariable("TO_DATE", base::EncodeDate(d.month == 12 ? d.year + 1 : d.year, d.month % 12 + 1, 1) - 1);
    if (core::dm)
        SetMissingIntVariable("LANGID", core::dm->Lang().ID());
    if (Frame)
        ShowValues();
    if (GroupFrame)
        GroupFrame->SetVariables(*Variables);
}

void TfmEditScreen::LoadVariables(int filterID, int varSpace)
{
    DetachControls();
    Variables->Clear();
    if (filterID == 0 || !core::dm)
        return;
    // Values are stored per var space; 0 means the filter's own ID.
    VarSpace = varSpace != 0 ? varSpace : filterID;
    core::Tdm& dm = *core::dm;
    db::TIBSQL& q = *dm.qeRead;
    core::CloseGuard guard{q};
    q.SetSQL("select I.SourceName, I.FLAGS, I.VarType, I.xOperator, I.FieldName, I.TableAlias, I.GID, V.xData, "
             "V.ObjID, V.xType, V.Number,  (select TITLE from KSN$TRANSLATE_SYS where ID=I.ID and LangID=" +
             std::to_string(dm.Lang().ID()) +
             ") TITLE"
             " from KSN$FILTER_ITEM I"
             " left outer join KSN$GetVar(:VarSpace, :USERID, I.SourceName, " +
             std::to_string(filterID) +
             ") V on 1=1"
             " where I.FilterID=:FilterID"
             " order by I.VarPosition, I.ID, V.Number");
    q.ParamByName("FILTERID").SetAsInteger(filterID);
    q.ParamByName("USERID").SetAsInteger(dm.UserID());
    q.ParamByName("VARSPACE").SetAsInteger(VarSpace);
    q.ExecQuery();
    objects::TFilterVariable* last = nullptr;
    for (; !q.Eof(); q.Next()) {
        // A text longer than a piece goes on in the pieces that follow.
        if (q.FieldByName("NUMBER").AsInteger() != 0) {
            // Pieces follow their item ordered by V.Number, so for pieces 0, 1 and 2 the text is
            // their xData joined in that order; a piece is appended only when the last item and
            // the piece are both of type C.
            if (last && last->VarType == "C" && base::Trim(q.FieldByName("XTYPE").AsString()) == "C")
                last->xData += q.FieldByName("XDATA").AsString();
            continue;
        }
        objects::TFilterVariable* v =
            Variables->AddFilterVariable(base::UpperCase(base::Trim(q.FieldByName("SOURCENAME").AsString())));
        v->TITLE = q.FieldByName("TITLE").AsString();
        v->VarType = base::Trim(q.FieldByName("VARTYPE").AsString());
        v->FLAGS = q.FieldByName("FLAGS").AsInteger();
        v->TableAlias = base::Trim(q.FieldByName("TABLEALIAS").AsString());
        v->FieldName = base::Trim(q.FieldByName("FIELDNAME").AsString());
        v->xOperator = base::Trim(q.FieldByName("XOPERATOR").AsString());
        v->GID = q.FieldByName("GID").AsInteger();
        // A value stored for another type than the item's current one is stale.
        if (base::Trim(q.FieldByName("XTYPE").AsString()) == v->VarType) {
            v->xData = q.FieldByName("XDATA").AsString();
            v->ObjID = q.FieldByName("OBJID").AsInteger();
        }
        last = v;
    }
}

void TfmEditScreen::ReadDataSetValues(data::TDataSet& dataSet)
{
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        data::TField* f = dataSet.Fields(i);
        objects::TFilterVariable* v = Variables->FindFilterVariable(base::UpperCase(f->FieldName()));
        // Only Fixed variables take values from the data set; others keep what was stored.
        if (!v || !v->HasFlag(objects::TFilterVariable::Fixed))
            continue;
        // An object filter takes the field as an ID, any other type as text.
        if (v->VarType == "O")
            v->ObjID = f->AsInteger();
        else
            v->xData = f->AsString();
    }
}

void TfmEditScreen::SetDateVariable(const std::string& name, base::TDateTime date)
{
    script::TEvalVariable* v = Variables->Find(name);
    if (!v)
        v = Variables->AddVariable(name);
    // Always overwrites, unlike SetMissingIntVariable.
    SetVariableValue(*v, script::TEvalValue::FromDate(date));
}

void TfmEditScreen::SetMissingIntVariable(const std::string& name, int value)
{
    if (Variables->Find(name))
        return;
    SetVariableValue(*Variables->AddVariable(name), script::TEvalValue::FromNumber(value));
}

// ---------------------------------------------------------------- controls

void TfmEditScreen::BuildControls()
{
    if (!Frame)
        return;
    DetachControls();
    Frame->ClearControls();
    Frame->BeginLayout(0, 0.4);
    Frame->AdvanceRow(0.7);
    for (int i = 0; i < Variables->Count(); ++i) {
        // Each handler holds the variable's shared pointer, so the variable lives while its
        // control's handler can still fire, even after Variables is cleared.
        auto holder = std::dynamic_pointer_cast<objects::TFilterVariable>(Variables->VarPtr(i));
        if (!holder)
            continue;
        objects::TFilterVariable* v = holder.get();
        // Only types C, D and O get a control; a variable of any other type stays without one.
        if (v->VarType == "C") {
            objects::TKsEdit* edit = Frame->AddEdit(v->TITLE, v->Name(), 35);
            edit->ChangeEvent.Set([holder](TObject* sender) { holder->EditChanged(sender); });
            v->Control = edit;
        } else if (v->VarType == "D") {
            objects::TKsDateEdit* edit = Frame->AddDateEdit(v->TITLE, v->Name());
            edit->ChangeEvent.Set([holder](TObject* sender) {
                bool handled = false;
                holder->DateEditChanged(sender, handled);
            });
            v->Control = edit;
        } else if (v->VarType == "O") {
            objects::TKsComboEdit* combo = Frame->AddComboEdit(v->TITLE, v->Name(), v->GID);
            combo->SetStyleDropDown(v->HasFlag(objects::TFilterVariable::DropDown));
            combo->OnObjectChanged.Set([holder](TObject* sender, TObject* source, int id, std::string field) {
                holder->ObjectPicked(sender, source, id, field);
            });
            // Leaving the combo takes its typed text at once.
            combo->OnExit.Set([combo](TObject*) { combo->TakeTypedText(); });
            v->Control = combo;
        }
    }
}

void TfmEditScreen::ShowValues()
{
    if (Frame)
        Frame->ApplyActionSettings();
    for (int i = 0; i < Variables->Count(); ++i) {
        auto* v = dynamic_cast<objects::TFilterVariable*>(Variables->Var(i));
        if (!v)
            continue;
        // A date variable, or an object one with ObjID 0, keeps the cell it had.
        if (v->VarType == "C")
            SetVariableValue(*v, script::TEvalValue::FromString(v->xData));
        else if (v->VarType == "O" && v->ObjID != 0)
            SetVariableValue(*v, script::TEvalValue::FromNumber(v->ObjID));
        // Showing values is not an edit: only later changes count for HasUnsavedWork and
        // SaveValues.
        v->Changed = false;
        if (auto* c = dynamic_cast<TControl*>(v->Control))
            c->SetEnabled(!v->HasFlag(objects::TFilterVariable::Fixed));
    }
    TWinControl* first = Frame ? Frame->FirstControl() : nullptr;
    // Focus goes to the frame's first control, or to OK when there is none.
    SetActiveControl(first ? first : btOK);
}

void TfmEditScreen::ClearScreen()
{
    DetachControls();
    if (Frame)
        Frame->ClearControls();
    Variables->Clear();
}

void TfmEditScreen::SetNote(const std::string& note)
{
    lbNote->SetCaption(note);
    lbNote->SetHint(note);
    lbNote->SetShowHint(!note.empty());
    lbNote->SetVisible(!note.empty());
}

bool TfmEditScreen::NeedsInput()
{
    if (!Frame)
        return false;
    // Only the frame's direct children count; with none visible and enabled, RunFilterReport
    // prints without showing the screen.
    for (int i = 0; i < Frame->ControlCount(); ++i) {
        TControl* c = Frame->Controls(i);
        if (dynamic_cast<objects::IKsFormControl*>(c) && c->Visible() && c->Enabled())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- showing

void TfmEditScreen::ShowScreen(TCustomForm* callerForm, std::function<void(TfmEditScreen*)> onOK,
                               std::function<void(TfmEditScreen*)> onClose)
{
    OnOK = std::move(onOK);
    OnClose = std::move(onClose);
    Shown = true;
    // A kept screen leaves its caller as it is when cancelled (a caller not
    // yet shown decides itself whether it opens); OK brings the caller back.
    SetKeepCallerHidden(Kept);
    SetModalResult(mrNone);
    SetCallerForm(callerForm);
    Show();
}

TModalResult TfmEditScreen::ShowModal()
{
    Shown = true;
    SetCallerForm(nullptr);
    return TfmT2Def::ShowModal();
}

void TfmEditScreen::DoShow()
{
    TfmT2Def::DoShow();
    int bottom = 0, right = 0;
    if (Frame)
        for (int i = 0; i < Frame->ControlCount(); ++i) {
            TControl* c = Frame->Controls(i);
            bottom = std::max(bottom, c->Top() + c->Height());
            right = std::max(right, c->Left() + c->Width());
        }
    // Height is the border plus the bottom panel plus the lowest control's bottom plus 20, at most
    // half the screen: border 30, panel 30 and controls ending at 200 give 280.
    const int height = std::min(Height() - ClientHeight() + pnBottom->Height() + bottom + 20, Screen().Height() / 2);
    SetHeight(height);
    SetTop((Screen().Height() - height) / 2);
    if (Frame && !Frame->FieldsAutoCreation) {
        // A designed frame: as wide as its controls, beside a scroll bar.
        const int width = std::min(objects::TSysFrameEdit::ScrollBarWidth + right + 10, Screen().Width() / 2);
        SetWidth(width);
        SetLeft((Screen().Width() - width) / 2);
    } else {
        SetWidth(DesignWidth);
    }
}

void TfmEditScreen::DoClose(TCloseAction& action)
{
    TfmT2Def::DoClose(action);
    // Kept or script-owned screens are only hidden so they can be shown again; any other is freed.
    action = Kept || ScriptOwned ? caHide : caFree;
    // Kept screens report their close here; others report it from the destructor when freed.
    if (Kept && Shown && !Application().Terminated()) {
        Shown = false;
        if (OnClose)
            OnClose(this);
    }
}

// ---------------------------------------------------------------- OK

bool TfmEditScreen::CheckRequired()
{
    for (int i = 0; i < Variables->Count(); ++i) {
        auto* v = dynamic_cast<objects::TFilterVariable*>(Variables->Var(i));
        // The first required variable that is empty gets focus and stops OK.
        if (!v || !v->HasFlag(objects::TFilterVariable::Required) || !IsEmptyValue(*v))
            continue;
        if (auto* c = dynamic_cast<TWinControl*>(v->Control))
            SetActiveControl(c);
        return false;
    }
    return true;
}

void TfmEditScreen::TakeTypedText()
{
    // An emptied object filter means no object, a typed title the one
    // object it names; other text, and a date filter's text that is no
    // date, are refused where they stand.
    for (int i = 0; i < Variables->Count(); ++i) {
        auto* v = dynamic_cast<objects::TFilterVariable*>(Variables->Var(i));
        auto* combo = v ? dynamic_cast<objects::TKsComboEdit*>(v->Control) : nullptr;
        // The first refused control gets focus and its refusal text becomes the exception, so OK
        // stops before CheckRequired.
        if (combo && !combo->TakeTypedText()) {
            SetActiveControl(combo);
            throw base::Exception(combo->TypedTextRefusal());
        }
        // A date filter whose text is no date would filter on nothing.
        auto* date = v ? dynamic_cast<objects::TKsDateEdit*>(v->Control) : nullptr;
        if (date && !date->TextIsDate()) {
            SetActiveControl(date);
            throw base::Exception("'" + date->Text() + "' is not a valid date.");
        }
    }
}

void TfmEditScreen::btOKClick()
{
    const TBusyCursor cursor;
    // Throws on refused text, leaving the screen open and nothing stored.
    TakeTypedText();
    if (!CheckRequired())
        return;
    if (OnOK) {
        // An edit in progress reaches its variable when its control loses focus.
        SetActiveControl(nullptr);
        SetKeepCallerHidden(false);
        OnOK(this);
    }
    // After the action: a report that fails leaves the values unstored and
    // the window open.
    SaveValues();
    // A screen without an OK action only sets the modal result; one with an action closes itself.
    SetModalResult(mrOk);
    if (OnOK)
        Close();
}

bool TfmEditScreen::HasUnsavedWork() const
{
    // Nothing is unsaved on a hidden screen, without a session, or without a var space to store
    // into.
    if (!Visible() || !core::dm || VarSpace == 0)
        return false;
    for (int i = 0; i < Variables->Count(); ++i) {
        auto* v = dynamic_cast<objects::TFilterVariable*>(Variables->Var(i));
        if (!v || v->HasFlag(objects::TFilterVariable::Fixed) || (v->VarType != "O" && v->VarType != "C"))
            continue;
        auto* combo = dynamic_cast<objects::TKsComboEdit*>(v->Control);
        // A combo whose typed text was not yet taken counts as unsaved even before its variable
        // changed.
        if (v->Changed || (combo && !combo->TextTaken()))
            return true;
    }
    return false;
}

bool TfmEditScreen::SaveOrDropUnsavedWork()
{
    if (!HasUnsavedWork())
        return true;
    // Saving takes typed text first, so refused text throws out of the save.
    return objects::AskSaveOrDrop(Caption(), [this] {
        TakeTypedText();
        SaveValues();
    }, nullptr);
}

void TfmEditScreen::SaveValues()
{
    // Values are kept per filter; a caller's own variables have no filter.
    if (!core::dm || VarSpace == 0)
        return;
    core::Tdm& dm = *core::dm;
    // Opened only when a value is to be written, and committed once after all of them.
    std::unique_ptr<db::WriteGuard> guard;
    for (int i = 0; i < Variables->Count(); ++i) {
        auto* v = dynamic_cast<objects::TFilterVariable*>(Variables->Var(i));
        if (!v || v->HasFlag(objects::TFilterVariable::Fixed) || !v->Changed)
            continue;
        if (v->VarType != "O" && v->VarType != "C")
            continue;
        if (!guard)
            guard = std::make_unique<db::WriteGuard>(*dm.trWrite);
        const script::TEvalValue& c = v->Cell();
        if (v->VarType == "O") {
            // A null object cell is stored as ID 0; a number is rounded, so 12.0 stores 12.
            const int id = c.Type == script::evNull ? 0 : static_cast<int>(std::lround(c.Number));
            dm.SetVarObject(*dm.qeWrite, VarSpace, dm.UserID(), v->Name(), id);
        } else {
            script::TEvalValue copy = c;
            base::TVariant text;
            script::EvalToVariant(copy, false, text);
            // A null text is stored as empty text.
            dm.SetVarText(*dm.qeWrite, VarSpace, dm.UserID(), v->Name(), text.IsNull() ? "" : text.AsString());
        }
    }
    if (guard)
        guard->Commit();
}

// ---------------------------------------------------------------- queries

void TfmEditScreen::AddConditions(core::TGenSQL& gen)
{
    if (!core::dm)
        throw base::Exception("No session to check the filter's names against");
    // Names in the conditions are checked against the session's read transaction.
    TFilterNameCheck check(*core::dm->trRead);
    AddFilterConditions(*Variables, gen, check);
}

void TfmEditScreen::SetParams(data::TParams& params) { SetFilterParams(*Variables, params); }

void TfmEditScreen::ReportSQLHook(TfrIBReport* report, core::TGenSQL* gen)
{
    // Checked against the report's own transaction instead.
    TFilterNameCheck check(report->Transaction());
    AddFilterConditions(*Variables, *gen, check);
}

// ---------------------------------------------------------------- reports

void TfmEditScreen::PrintReport()
{
    std::shared_ptr<script::TEvalObject> obj = script::CreateEvalObject(PrintClass);
    // The object is freed before the throw, since no guard holds it yet.
    if (!dynamic_cast<TEvalReport*>(obj.get())) {
        obj->Free();
        throw base::Exception("Invalid class typecast");
    }
    // The report's data sources take their parameters from the variables by
    // name, so an upper-cased LIKE must find its pattern there, as SetParams
    // gives it to other queries; the screen's own values stay as entered.
    // Made before the report, so they outlive it.
    std::shared_ptr<objects::TFilterVariables> params = ReportParameters(*Variables);
    // Frees the report object on every exit unless ownership moves out of o, as it does to
    // KeepWhilePreviewed.
    struct FreeGuard
    {
        std::shared_ptr<script::TEvalObject> o;
        ~FreeGuard()
        {
            if (o)
                o->Free();
        }
    } guard{obj};
    obj->SharedData = SharedVars;
    auto* report = dynamic_cast<TfrReport*>(obj->GetInstance(script::MainEvaluator(), nullptr, nullptr));
    if (!report)
        throw base::Exception("Invalid class typecast");
    report->Variables = params.get();
    if (auto* ib = dynamic_cast<TfrIBReport*>(report))
        ib->OnBandSQL = [vars = params.get()](TfrIBReport* r, core::TGenSQL* gen) {
            TFilterNameCheck check(r->Transaction());
            AddFilterConditions(*vars, *gen, check);
        };
    // The engine has shown its error already; stop without storing values.
    // A preparation the user cancelled (or a script stopped) ended without
    // an error: the screen closes with its values, as after a report.
    if (!report->Prepare()) {
        if (!frEngine().ErrorText.empty())
            base::Abort();
        return;
    }
    report->ShowPrepared();
    // A preview that is not modal is still open: the report stays with it.
    if (!report->ModalPreview)
        if (platform::print::TPreviewWindow* preview = ReportPreview(*report); preview && preview->Visible())
            KeepWhilePreviewed(std::move(guard.o), params, *preview);
}

void RunFilterReport(const std::string& caption, const std::string& frameClass, int filterID,
                     const std::string& printClass, std::shared_ptr<script::TPrivateVariables> sharedVars,
                     base::TDateTime workDate,
                     objects::TfrGroupFrame* groupFrame, TCustomForm* callerForm, TfmEditScreen& screen)
{
    screen.SetCaption(caption);
    screen.PrintClass = printClass;
    screen.SharedVars = std::move(sharedVars);
    screen.GroupFrame = groupFrame;
    // Var space 0 stores values under the filter's ID, and without a data set there are no fixed
    // values to take.
    screen.LoadFilter(frameClass, filterID, 0, workDate, nullptr);
    // A frame with nothing to edit prints at once; otherwise printing becomes the OK action and no
    // close callback is set.
    if (screen.NeedsInput())
        screen.ShowScreen(callerForm, [](TfmEditScreen* s) { s->PrintReport(); }, nullptr);
    else
        screen.PrintReport();
}

} // namespace orv::reports::filter
