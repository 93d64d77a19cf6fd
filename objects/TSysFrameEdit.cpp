/*
 * An editing frame for one object's fields. When FieldsAutoCreation is set, Activate builds one
 * labelled row per dictionary field, or Date/Number/Title rows when there is no table, and
 * Deactivate deletes every owned component again. StartRow and FinishRow place each row at RowPos
 * and advance it by RowHeight, which grows to the tallest control so far. PrepareFields asks the
 * shared configuration to query the fields the controls name, and LinkData binds the controls to
 * the data source by those names. ApplyActionSettings copies limit group, name space and drop-down
 * style from matching actions onto object controls, then refreshes their lists.
 */
#include "objects/TSysFrameEdit.h"

#include "objects/GroupCache.h"
#include "objects/KsContainers.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "objects/ViewConfiguration.h"

#include "core/TTableSet.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Form.h"

#include <cmath>
#include <vector>

namespace orv::objects {

using namespace orv::platform;

ORV_IMPLEMENT_CLASS(TSysFrameEdit, TfrGroupFrame)

void TSysFrameEdit::DeclareProperties(component::TPropertyTable<TSysFrameEdit>&) {}

namespace {

// Halves go to the even neighbour, so that stored layouts keep their numbers.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// SQL type codes of the dictionary's columns.
enum : int16_t {
    // AutoLayout's switch picks an edit kind for each of these codes; a field with any other code
    // gets no row.
    sqlInteger = 8,
    sqlFloat = 10,
    sqlDouble = 11,
    sqlDate = 12,
    sqlInt64 = 16,
    sqlDecFloat = 27,
    sqlTimestamp = 35,
    sqlVarchar = 37,
};

// Frame-owned components that are data controls, with a field name.
std::vector<IKsFormControl*> FormControls(component::TComponent& frame)
{
    // Only the frame's direct components are scanned. Controls with an empty field name are left
    // out, so they are never queried or bound.
    std::vector<IKsFormControl*> list;
    for (int i = 0; i < frame.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<IKsFormControl*>(frame.Components(i)); c && !c->GetFieldName().empty())
            list.push_back(c);
    return list;
}

int AverageCharWidth(ui::TControl& control)
{
    ui::TCanvas canvas;
    canvas.Font().Assign(*control.Font());
    static const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Example: if the 52 letters measure 520 pixels, 520 / 26 gives 20, the width of one upper-
    // and lower-case pair, and (20 + 1) / 2 gives 10 per letter, rounded up.
    return (canvas.TextWidth(letters) / 26 + 1) / 2;
}

} // namespace

TSysFrameEdit::TSysFrameEdit(component::TComponent* owner) : TfrGroupFrame(owner) {}

// Always 0 for this frame.
int TSysFrameEdit::GetCurrentID() { return 0; }

int TSysFrameEdit::UsableWidth() const { return Width() - ScrollBarWidth; }

void TSysFrameEdit::Activate()
{
    // The layout runs before the action settings, so newly created controls receive those settings
    // as well.
    if (FieldsAutoCreation)
        AutoLayout();
    ApplyActionSettings();
}

void TSysFrameEdit::Deactivate()
{
    // The base frame is deactivated while its controls still exist; only then are they deleted.
    TfrGroupFrame::Deactivate();
    if (FieldsAutoCreation)
        ClearControls();
}

void TSysFrameEdit::PrepareFields()
{
    if (!SharedConf || !SharedConf->TableConf)
        return;
    for (IKsFormControl* c : FormControls(*this)) {
        // The lookup uses the upper-cased name, but the dictionary's own spelling, f->Name, is
        // what gets queried.
        const std::string name = base::UpperCase(c->GetFieldName());
        if (core::TKsDicField* f = SharedConf->TableConf->FindField(name))
            SharedConf->AddQueryField(f->Name);
    }
}

void TSysFrameEdit::LinkData(data::TDataSource* dataSource)
{
    for (IKsFormControl* c : FormControls(*this)) {
        c->SetDataSource(dataSource);
        // A null source also clears the data field, so an unlinked control keeps no field binding.
        if (!dataSource) {
            c->SetDataField("");
            continue;
        }
        c->SetDataField(c->GetFieldName());
        // For object controls, the display field comes from the matching action's TitleField.
        if (auto* o = dynamic_cast<IKsObjectControl*>(c); o && SharedConf)
            if (TActionsCollectionItem* item = SharedConf->Actions->FindAction(c->GetFieldName()))
                o->SetDisplayField(item->TitleField);
    }
}

// ------------------------------------------------------------------ layout

void TSysFrameEdit::ClearControls()
{
    // The form's active control is cleared if this frame owns it, so the form never points at a
    // control about to be deleted.
    if (ui::TCustomForm* form = ParentForm())
        if (ui::TWinControl* active = form->ActiveControl(); active && active->Owner() == this)
            form->SetActiveControl(nullptr);
    // The loop ends only because each delete removes the component from the list. Deleting from
    // the end keeps the indices valid.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    // RowHeight and LabelWidth keep their values until the next BeginLayout.
    RowPos = 0;
}

void TSysFrameEdit::BeginLayout(int rowHeight, double labelRatio)
{
    RowHeight = rowHeight != 0 ? rowHeight : 24;
    RowPos = 0;
    // Example: Width 416 gives a usable width of 400; with ratio 0.4 the labels get 160 pixels.
    LabelWidth = RoundEven(UsableWidth() * labelRatio);
}

// Example: RowHeight 24 with factor 0.5 moves RowPos down by 12.
void TSysFrameEdit::AdvanceRow(double factor) { RowPos += RoundEven(RowHeight * factor); }

TKsLabel* TSysFrameEdit::AddLabel(const std::string& caption, ui::TAlignment alignment, int left, int width)
{
    auto* label = new TKsLabel(this);
    label->SetAlignment(alignment);
    // A centred caption is set before the bounds. Other alignments set it after, so an auto-sized
    // label can be moved back to the right edge it was given.
    if (alignment == ui::taCenter)
        label->SetCaption(caption);
    label->SetBounds(left, RowPos + 4, width, 15);
    if (alignment != ui::taCenter) {
        // An auto-sized right-aligned label keeps its right edge.
        const int right = left + width;
        label->SetCaption(caption);
        // Example: left 3 and width 150 give a right edge of 153; an auto-sized label 60 wide is
        // moved to left 93.
        if (alignment == ui::taRightJustify && label->AutoSize())
            label->SetLeft(right - label->Width());
    }
    label->SetParent(this);
    if (label->Left() < 3)
        label->SetLeft(3);
    return label;
}

void TSysFrameEdit::StartRow(ui::TWinControl* control, component::TComponent*, const std::string& caption,
                             const std::string& fieldName)
{
    // The label spans from 3 to LabelWidth - 7, leaving a 7-pixel gap before the control, which
    // starts at LabelWidth.
    TKsLabel* label = AddLabel(caption, ui::taRightJustify, 3, LabelWidth - 10);
    if (auto* f = dynamic_cast<TKsFieldControl*>(control)) {
        f->SetAutoLabel(label);
        f->SetFieldName(fieldName);
    } else if (auto* combo = dynamic_cast<TKsComboEdit*>(control)) {
        combo->SetAutoLabel(label);
        combo->SetFieldName(fieldName);
    }
    // The height is fixed at 23 before FinishRow compares it with RowHeight.
    control->SetHeight(23);
    control->SetLeft(LabelWidth);
    control->SetTop(RowPos);
    control->SetParent(this);
}

void TSysFrameEdit::FinishRow(ui::TWinControl* control, bool overlap, bool fillRowHeight)
{
    ui::TControl* label = nullptr;
    if (auto* f = dynamic_cast<TKsFieldControl*>(control))
        label = f->AutoLabel();
    // Only a TKsFieldControl's label is checked. If the label runs past the control's left edge,
    // the control moves to the right of the usable width, 4 pixels in.
    if (overlap && label && label->Left() + label->Width() > control->Left())
        control->SetLeft(UsableWidth() - control->Width() - 4);
    // RowHeight stays grown after this row, so every later row is spaced at least as tall.
    if (control->Height() > RowHeight)
        RowHeight = control->Height();
    if (fillRowHeight && control->Height() < RowHeight)
        control->SetHeight(RowHeight);
    RowPos += RowHeight;
}

TKsEdit* TSysFrameEdit::AddEdit(const std::string& caption, const std::string& fieldName, int maxLength)
{
    CheckAutoFields();
    auto* edit = new TKsEdit(this);
    StartRow(edit, edit, caption, fieldName);
    edit->SetMaxLength(maxLength);
    // Example: 7 pixels per character and maxLength 20 give 140 pixels. A 100-character title is
    // cut to the space left after the labels, less 4.
    int width = AverageCharWidth(*edit) * maxLength;
    width = std::min(width, UsableWidth() - LabelWidth - 4);
    edit->SetWidth(width);
    FinishRow(edit, true, false);
    return edit;
}

TKsDateEdit* TSysFrameEdit::AddDateEdit(const std::string& caption, const std::string& fieldName)
{
    CheckAutoFields();
    auto* edit = new TKsDateEdit(this);
    StartRow(edit, edit, caption, fieldName);
    // Example: Width 300 and LabelWidth 114 leave 169. If the edit is wider than that, it becomes
    // 300 / 2 - 16 - 1 = 133.
    if (Width() - LabelWidth - ScrollBarWidth - 1 < edit->Width())
        edit->SetWidth(Width() / 2 - ScrollBarWidth - 1);
    FinishRow(edit, true, false);
    return edit;
}

TKsComboEdit* TSysFrameEdit::AddComboEdit(const std::string& caption, const std::string& fieldName, int limitGroup)
{
    CheckAutoFields();
    auto* combo = new TKsComboEdit(this);
    StartRow(combo, combo, caption, fieldName);
    // The drop-down style starts off. AutoLayout or ApplyActionSettings may set it from an action
    // afterwards.
    combo->SetCallerForm(ParentForm());
    combo->SetStyleDropDown(false);
    combo->SetLimitGroup(limitGroup);
    // The combo fills the rest of the row, so FinishRow is told not to check for overlap.
    combo->SetWidth(UsableWidth() - LabelWidth - 4);
    FinishRow(combo, false, false);
    return combo;
}

IKsFormControl* TSysFrameEdit::AddCurrencyEdit(const std::string& caption, const std::string& fieldName, int,
                                               int decimals)
{
    CheckAutoFields();
    auto* edit = new TKsCurrEdit(this);
    StartRow(edit, edit, caption, fieldName);
    // A negative decimals value gives no zeros. Example: decimals 2 gives the format
    // "0.00.;-0.00.".
    const std::string zeros(static_cast<size_t>(std::max(decimals, 0)), '0');
    edit->SetDisplayFormat("0." + zeros + ".;-0." + zeros + ".");
    edit->SetDecimalPlaces(decimals);
    // The row grows to the control first, then the control to the row.
    if (edit->Height() > RowHeight)
        RowHeight = edit->Height();
    if (edit->Height() < RowHeight)
        edit->SetHeight(RowHeight);
    if (Width() - LabelWidth - ScrollBarWidth - 1 < edit->Width())
        edit->SetWidth(Width() / 2 - ScrollBarWidth - 1);
    FinishRow(edit, true, false);
    return edit;
}

void TSysFrameEdit::ApplyActionSettings()
{
    // The controls are collected first, and lists are refreshed only after every setting is
    // applied, so each list is built with its final limit group and name space.
    std::vector<IKsObjectControl*> controls;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* o = dynamic_cast<IKsObjectControl*>(Components(i)))
            controls.push_back(o);
    for (IKsObjectControl* o : controls)
        if (SharedConf)
            if (TActionsCollectionItem* item = SharedConf->Actions->FindAction(o->GetFieldName())) {
                o->SetLimitGroup(item->LimitGroup);
                o->SetNameSpace(item->NameSpace);
                o->SetStyleDropDown(item->StyleDropDown);
            }
    for (IKsObjectControl* o : controls)
        o->RefreshList();
}

void TSysFrameEdit::FocusContent()
{
    ui::TCustomForm* form = ParentForm();
    // Nothing is focused when no child can take the keys or the frame has no parent form.
    if (ui::TWinControl* first = FirstControl(); first && form)
        form->SetActiveControl(first);
}

ui::TWinControl* TSysFrameEdit::FirstControl()
{
    ui::TWinControl* best = nullptr;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* w = dynamic_cast<ui::TWinControl*>(Controls(i));
        if (!w || !w->TabStop() || !w->CanFocus())
            continue;
        // When tab orders are equal, the first control found is kept.
        if (!best || w->TabOrder() < best->TabOrder())
            best = w;
    }
    return best;
}

void TSysFrameEdit::AutoLayout()
{
    // The frame is hidden while rows are added and is then restored to its earlier visibility.
    const bool wasVisible = Visible();
    SetVisible(false);
    // Labels take 40% of the usable width, rows default to 24 pixels, and the first row starts 12
    // pixels down.
    BeginLayout(0, 0.4);
    AdvanceRow(0.5);
    if (!SharedConf || SharedConf->ShownTableName.empty() || !SharedConf->TableConf) {
        const TGroupInfo* info = GetGroupInfo(GetGroupID());
        // With no group info the flags count as 0, so only the Title row is made.
        const int32_t flags = info ? info->Flags : 0;
        if (flags & 8)
            AddDateEdit("Date", "XDATE");
        if (flags & 16)
            AddEdit("Number", "NUMBER", 20);
        AddEdit("Title", "TITLE", 100);
    } else {
        core::TTableConf& t = *SharedConf->TableConf;
        for (int i = 0; i < t.FieldCount(); ++i) {
            core::TKsDicField* f = t.GetField(i);
            // System fields, the reference field and fields with a negative Number get no row.
            if (f->IsSystemField() || f->Name == SharedConf->RefObjField || f->Number < 0)
                continue;
            TActionsCollectionItem* item = SharedConf->Actions->FindAction(f->Name);
            // An action with a non-zero LimitGroup takes precedence over the field type. The combo
            // binds to the action's FieldName() rather than to f->Name.
            if (item && item->LimitGroup != 0) {
                TKsComboEdit* combo = AddComboEdit(f->Title, item->FieldName(), item->LimitGroup);
                combo->SetNameSpace(item->NameSpace);
                combo->SetStyleDropDown(item->StyleDropDown);
                combo->SetActionItem(item);
                continue;
            }
            switch (f->FieldType) {
            case sqlInteger:
                // A scaled number stored as an integer (NUMERIC(9,2)) keeps
                // its decimals: with none a price would be typed and shown
                // in whole units.
                AddCurrencyEdit(f->Title, f->Name, 12, f->FieldDec);
                break;
            case sqlFloat:
            case sqlDouble:
            case sqlInt64:
            case sqlDecFloat:
                AddCurrencyEdit(f->Title, f->Name, f->FieldLen, f->FieldDec);
                break;
            case sqlDate:
            case sqlTimestamp:
                AddDateEdit(f->Title, f->Name);
                break;
            case sqlVarchar:
                // The dictionary's FieldLength becomes the edit's maximum length and also sets its
                // width.
                AddEdit(f->Title, f->Name, f->FieldLength);
                break;
            default:
                break;
            }
        }
    }
    SetVisible(wasVisible);
}

// ------------------------------------------------------- the script class

TSysFrameEditVMT::TSysFrameEditVMT(const std::string& name, const script::TEvalNativeClass* nativeClass,
                                   script::TEvalInstanceFactory instanceClass)
    : TKsAbstObjectVMT(name, nativeClass ? nativeClass : TSysFrameEdit::StaticClass(), instanceClass)
{
}

std::unique_ptr<script::TEvalObjVMT> TSysFrameEditVMT::NewSame(const std::string& name) const
{
    // The copy keeps this VMT's native class and instance factory; only the name changes.
    return std::make_unique<TSysFrameEditVMT>(name, NativeClass, InstanceClass);
}

} // namespace orv::objects
