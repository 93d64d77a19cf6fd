/*
 * Builds three designer dialogs in code: a shared name dialog, a class version-history list and a
 * check-in comment form. Two helpers place standard buttons and labels. The name dialog is a
 * single instance made on first use through fmOvDlgName and released by FreeNameDialog. Its
 * Execute variants set up the optional top combo box, store an accept callback and show the dialog
 * modally. Its close query runs the callback and keeps the dialog open while that fails, and
 * DoHide resets every per-call setting, so the next caller starts from the constructor's layout.
 */
#include "repository/designer/DesignDialogs.h"

#include "platform/base/FormatText.h"
#include "platform/base/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Edits.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Lists.h"
#include "repository/DesignClassLoader.h"

#include <memory>

namespace orv::repository::designer {

using namespace orv::platform;
using namespace orv::platform::ui;
using component::TComponent;
using component::TObject;

namespace {

// Every button is 75 by 25 pixels. An mrOk result makes it the default button that Enter presses;
// any other result, mrNone included, marks it as a Cancel button for Escape.
TButton* DialogButton(TForm* form, const char* caption, TModalResult result, int left, int top)
{
    auto* b = new TButton(form);
    b->SetParent(form);
    b->SetCaption(caption);
    b->SetBounds(left, top, 75, 25);
    b->SetModalResult(result);
    if (result == mrOk)
        b->SetDefault(true);
    else
        b->SetCancel(true);
    return b;
}

TLabel* DialogLabel(TForm* form, const char* caption, int left, int top)
{
    auto* l = new TLabel(form);
    l->SetParent(form);
    l->SetCaption(caption);
    l->SetLeft(left);
    l->SetTop(top);
    return l;
}

// A function-local static holder, so the dialog is made on first use rather than at load time. It
// is empty until fmOvDlgName fills it, and empty again after FreeNameDialog.
std::unique_ptr<TfmOvDlgName>& NameDialog()
{
    static std::unique_ptr<TfmOvDlgName> dialog;
    return dialog;
}

} // namespace

// ---------------------------------------------------------------- name dialog

ORV_IMPLEMENT_CLASS(TfmOvDlgName, TForm)
void TfmOvDlgName::DeclareProperties(component::TPropertyTable<TfmOvDlgName>&) {}

TfmOvDlgName::TfmOvDlgName(TComponent* owner) : TForm(owner)
{
    SetName("fmOvDlgName");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(290);
    SetClientHeight(128);
    // cbTop starts hidden and disabled. Only ExecuteWithParent and ExecuteProject show it, and
    // DoHide hides it again.
    cbTop = new TComboBox(this);
    cbTop->SetName("cbTop");
    cbTop->SetParent(this);
    cbTop->SetBounds(60, 8, 220, 21);
    cbTop->SetText("cbTop");
    cbTop->SetEnabled(false);
    cbTop->SetVisible(false);
    lbName = DialogLabel(this, "Name", 8, 40);
    lbName->SetName("lbName");
    lbName->SetAlignment(taRightJustify);
    edName = new TComboBox(this);
    edName->SetName("edName");
    edName->SetParent(this);
    edName->SetBounds(60, 36, 220, 21);
    edName->SetText("edName");
    cbReference = new TCheckBox(this);
    cbReference->SetName("cbReference");
    cbReference->SetParent(this);
    cbReference->SetCaption("Apply to References");
    cbReference->SetBounds(60, 64, 220, 17);
    // cbReference starts checked but hidden. Nothing in this file shows it, and DoHide re-hides
    // and disables it after each showing.
    cbReference->SetChecked(true);
    cbReference->SetVisible(false);
    btOK = DialogButton(this, "&OK", mrOk, 124, 94);
    btOK->SetName("btOK");
    btCancel = DialogButton(this, "&Cancel", mrCancel, 205, 94);
    btCancel->SetName("btCancel");
    // Leaving the top combo empties the name box's drop-down items.
    cbTop->OnExit.Set([this](TObject*) { edName->Items()->Clear(); });
    OnCloseQuery.Set([this](TObject*, bool& canClose) {
        // Only an OK close with an accept callback is checked; Cancel, or no callback, closes at
        // once.
        if (ModalResult() != mrOk || !m_accept)
            return;
        // Guarded's result decides whether the dialog may close. When it refuses, focus returns to
        // the name with its text selected, so the name can be corrected in place.
        canClose = Guarded([this] { m_accept(Name()); });
        if (!canClose) {
            edName->SetFocus();
            edName->SelectAll();
        }
    });
}

bool TfmOvDlgName::Execute(const std::string& caption, const std::string& name, TAcceptName accept)
{
    // An empty accept leaves m_accept as it is. DoHide empties m_accept after every showing, so no
    // callback carries over from an earlier call.
    if (accept)
        m_accept = std::move(accept);
    SetCaption(caption);
    edName->SetText(name);
    SetActiveControl(edName);
    return ShowModal() == mrOk;
}

bool TfmOvDlgName::ExecuteWithParent(const std::string& caption, const std::string& parentName,
                                     const std::string& name, TAcceptName accept)
{
    // The parent name is shown on a button-face background. The combo stays disabled, as the
    // constructor or DoHide left it, so it is for display only.
    cbTop->SetColor(clBtnFace);
    cbTop->SetVisible(true);
    cbTop->SetStyle(csDropDown);
    cbTop->SetText(parentName);
    return Execute(caption, name, std::move(accept));
}

bool TfmOvDlgName::ExecuteProject(const std::string& caption, const std::string& name, TAcceptName accept)
{
    // Unlike Execute, accept is always stored, empty or not. m_projectMode stays true until
    // DoHide, so ProjectMode() reads true only while this dialog is up.
    m_accept = std::move(accept);
    m_projectMode = true;
    cbTop->Items()->Clear();
    cbTop->SetVisible(true);
    cbTop->SetEnabled(false);
    // A drop-down list accepts only its own items; with index 0 chosen and the control disabled,
    // "Project" is fixed.
    cbTop->SetStyle(csDropDownList);
    cbTop->Items()->Add("Project");
    cbTop->Items()->Add("Object");
    cbTop->SetItemIndex(0);
    SetActiveControl(edName);
    edName->SetText(name);
    SetCaption(caption);
    return ShowModal() == mrOk;
}

std::string TfmOvDlgName::Name() const
{
    // DoHide does not clear edName's text, so this still returns the typed name after ShowModal
    // has returned.
    return edName->Text();
}

void TfmOvDlgName::DoHide()
{
    // Each caller sets up what it shows; nothing carries over.
    m_projectMode = false;
    m_accept = nullptr;
    cbTop->SetColor(clWindow);
    cbTop->SetVisible(false);
    cbTop->SetEnabled(false);
    cbReference->SetVisible(false);
    cbReference->SetEnabled(false);
    edName->SetColor(clWindow);
    TForm::DoHide();
}

TfmOvDlgName* fmOvDlgName()
{
    // Creates the dialog with no owner, so the unique_ptr alone owns it. A call after
    // FreeNameDialog makes a fresh dialog.
    if (!NameDialog())
        NameDialog() = std::make_unique<TfmOvDlgName>(nullptr);
    return NameDialog().get();
}

void FreeNameDialog()
{
    NameDialog().reset();
}

// -------------------------------------------------------------------- history

ORV_IMPLEMENT_CLASS(TfmPrHistory, TForm)
void TfmPrHistory::DeclareProperties(component::TPropertyTable<TfmPrHistory>&) {}

TfmPrHistory::TfmPrHistory(TComponent* owner) : TForm(owner)
{
    SetName("fmPrHistory");
    SetCaption("History of");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(460);
    SetClientHeight(300);
    lbHistory = DialogLabel(this, "History", 8, 8);
    lvMain = new TListView(this);
    lvMain->SetName("lvMain");
    lvMain->SetParent(this);
    lvMain->SetBounds(8, 24, 444, 232);
    lvMain->SetViewStyle(vsReport);
    lvMain->SetRowSelect(true);
    lvMain->SetMultiSelect(true);
    lvMain->SetReadOnly(true);
    // Widths are in pixels; report style shows these four columns, with one row per history entry.
    for (const auto& [caption, width] : std::vector<std::pair<const char*, int>>{
             {"Version", 60}, {"User", 70}, {"Date", 100}, {"Comment", 200}}) {
        TListColumn* c = lvMain->Columns()->Add();
        c->SetCaption(caption);
        c->SetWidth(width);
    }
    btClose = DialogButton(this, "Close", mrCancel, 377, 266);
    // View and Rollback are created disabled and get no modal result, so pressing them does not
    // close the form.
    Button2 = DialogButton(this, "View", mrNone, 8, 266);
    Button2->SetEnabled(false);
    Button1 = DialogButton(this, "Rollback", mrNone, 89, 266);
    Button1->SetEnabled(false);
}

void TfmPrHistory::Fill(IDesignClassLoader& repository, const std::string& name)
{
    // The class name is appended to the current caption, e.g. "History of" becomes "History of
    // Orders".
    SetCaption(Caption() + " " + name);
    int classID = 0;
    {
        // Only the first row's OBJID is used. With no row, classID stays 0 and the history is read
        // for id 0.
        std::unique_ptr<script::TDataLoader> cursor = repository.ReadClass(name, 0, 18);
        if (!cursor->Eof())
            classID = cursor->ReadInteger("OBJID");
        cursor->Close();
    }
    // Existing rows are cleared before the new ones are added.
    lvMain->Items().Clear();
    std::unique_ptr<script::TDataLoader> cursor = repository.GetHistory(classID);
    for (; !cursor->Eof(); cursor->Next()) {
        TListItem* item = lvMain->Items().Add();
        item->SetCaption(std::to_string(cursor->ReadInteger("HISTORY")));
        item->AddSubItem(cursor->ReadString("USNAME"));
        item->AddSubItem(base::DateTimeToStr(cursor->ReadFloat("USDATE")));
        // OBJCHANGES may hold several lines. Only its first line goes in the Comment column, and
        // an empty value gives an empty cell.
        base::TStringList comment;
        comment.SetText(cursor->ReadString("OBJCHANGES"));
        item->AddSubItem(comment.Count() > 0 ? comment[0] : std::string());
    }
    cursor->Close();
}

// ---------------------------------------------------------------------- commit

ORV_IMPLEMENT_CLASS(TfmOvCommitDlg, TForm)
void TfmOvCommitDlg::DeclareProperties(component::TPropertyTable<TfmOvCommitDlg>&) {}

TfmOvCommitDlg::TfmOvCommitDlg(TComponent* owner) : TForm(owner)
{
    SetName("fmOvCommitDlg");
    SetCaption("Commit");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Key preview lets the form's OnKeyDown see keys before the memo that holds focus.
    SetKeyPreview(true);
    SetClientWidth(360);
    SetClientHeight(200);
    lbComment = DialogLabel(this, "Version comment", 8, 8);
    mmComment = new TMemo(this);
    mmComment->SetName("mmComment");
    mmComment->SetParent(this);
    mmComment->SetBounds(8, 24, 344, 110);
    cbKeepEdit = new TCheckBox(this);
    cbKeepEdit->SetName("cbKeepEdit");
    cbKeepEdit->SetParent(this);
    cbKeepEdit->SetCaption("Keep Edit");
    cbKeepEdit->SetBounds(8, 140, 150, 17);
    auto* bevel = new TBevel(this);
    bevel->SetParent(this);
    bevel->SetBounds(8, 162, 344, 2);
    btOK = DialogButton(this, "&OK", mrOk, 196, 170);
    btCancel = DialogButton(this, "&Cancel", mrCancel, 277, 170);
    SetActiveControl(mmComment);
    OnKeyDown.Set([this](TObject*, int& key, TShiftState shift) {
        const bool ctrl = shift & (1u << ssCtrl);
        // Ctrl+Enter confirms, while Enter without Ctrl is not handled here. Setting key to 0
        // stops the focused control from handling the key as well.
        if (key == VK_RETURN && ctrl) {
            key = 0;
            SetModalResult(mrOk);
        } else if (key == VK_ESCAPE && !(shift & ((1u << ssCtrl) | (1u << ssShift) | (1u << ssAlt)))) {
            key = 0;
            SetModalResult(mrCancel);
        }
    });
}

} // namespace orv::repository::designer
