#include "reports/views/TEditorForm.h"

#include "reports/TfrMemoView.h"

#include "core/AskOnClose.h"

#include "platform/base/Text.h"
#include "platform/component/Strings.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"

#include <memory>

namespace orv::reports {

using namespace platform::ui;
using platform::base::TStringList;
using platform::component::ObjectAs;
using platform::component::TComponent;
using platform::component::TObject;
using platform::component::TPropertyTable;
using platform::component::TStrings;

ORV_IMPLEMENT_CLASS(TEditorForm, TForm)

void TEditorForm::DeclareProperties(TPropertyTable<TEditorForm>&) {}

std::function<void()>& frAfterViewTextEdited()
{
    static std::function<void()> hook;
    return hook;
}

TEditorForm::TEditorForm(TComponent* owner) : TForm(owner)
{
    SetName("EditorForm");
    SetCaption("Text Editor");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetBounds(0, 0, 425, 228);
    M1 = new TMemo(this);
    M1->SetName("M1");
    M1->SetParent(this);
    M1->SetBounds(4, 4, 417, 189);
    M1->SetWordWrap(false);
    M1->SetScrollBars(ssNone);
    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetParent(this);
    // The caption is the Cyrillic "ОК", in the program's code page.
    Button1->SetCaption(platform::base::FromUtf8("&ОК"));
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    Button1->SetBounds(280, 200, 65, 24);
    Button2 = new TButton(this);
    Button2->SetName("Button2");
    Button2->SetParent(this);
    Button2->SetCaption("&Cancel");
    Button2->SetCancel(true);
    Button2->SetModalResult(mrCancel);
    Button2->SetBounds(352, 200, 65, 24);
    // Enter makes a new line in the text; Ctrl+Enter is OK. X and Escape
    // ask about a changed text; the Cancel button drops it.
    auto keys = [this](TObject*, int& key, TShiftState shift) {
        if (key == VK_RETURN && (shift & (1u << ssCtrl))) {
            key = 0;
            SetModalResult(mrOk);
        }
    };
    OnKeyDown.Set(keys);
    M1->OnKeyDown.Set(keys);
    m_ask = std::make_unique<core::TAskOnClose>(*this, *Button2, [this] { return m_ask->ControlsChanged(); },
                                                   [this] {
                                                       SetModalResult(mrOk);
                                                       return true;
                                                   });
    // The text has the keys from the moment the window shows, whether or
    // not the window system activates it (it was opened by a double click
    // on a window that still holds the mouse).
    SetActiveControl(M1);
}

TEditorForm::~TEditorForm() = default;

void TEditorForm::Load(const TStringList& lines)
{
    M1->Lines()->SetList(lines);
    m_ask->Remember();
}

void TEditorForm::Activate()
{
    TForm::Activate();
    SetActiveControl(M1);
}

namespace {

// Shows the editor over the lines; on OK the lines take the edit.
int RunEditor(TStringList& lines)
{
    auto form = std::make_unique<TEditorForm>(nullptr);
    form->Load(lines);
    int result = form->ShowModal();
    if (result == mrOk)
        lines = form->M1->Lines()->List();
    return result;
}

} // namespace

int EditViewText(TfrView* view)
{
    auto* memo = ObjectAs<TfrMemoView>(view);
    TStringList lines = view->Memo.List();
    int result = RunEditor(lines);
    if (result != mrOk)
        return result;
    if (memo)
        memo->SetFormulaText(lines);
    else
        view->Memo.List() = lines;
    if (frAfterViewTextEdited())
        frAfterViewTextEdited()();
    return result;
}

int EditStringsInEditor(TStrings* strings)
{
    TStringList lines = strings->List();
    int result = RunEditor(lines);
    if (result == mrOk)
        strings->List() = lines;
    return result;
}

int EditBlobFieldInEditor(platform::data::TDataSet* dataSet, platform::data::TField* field)
{
    TStringList lines;
    lines.SetText(field->AsString());
    int result = RunEditor(lines);
    if (result != mrOk)
        return result;
    if (dataSet->State() != platform::data::TDataSetState::dsEdit && dataSet->State() != platform::data::TDataSetState::dsInsert)
        dataSet->Edit();
    field->SetAsString(lines.Text());
    return result;
}

} // namespace orv::reports
