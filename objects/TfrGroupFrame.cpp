#include "objects/TfrGroupFrame.h"

#include "objects/ExplorerWindow.h"
#include "objects/KsControls.h"
#include "objects/KsEdits.h"
#include "objects/TExplTabContainer.h"
#include "objects/ViewConfiguration.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/component/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/Field.h"
#include "platform/data/FieldDefs.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Form.h"
#include "platform/ui/Messages.h"
#include "script/EvalVariables.h"

#include <memory>

namespace orv::objects {

using namespace orv::platform;

ORV_IMPLEMENT_CLASS(TfrGroupFrame, ui::TFrame)

void TfrGroupFrame::DeclareProperties(component::TPropertyTable<TfrGroupFrame>&) {}

TfrGroupFrame::TfrGroupFrame(component::TComponent* owner) : ui::TFrame(owner)
{
    // The container posts this after activating the frame, so that focusing
    // waits until the current message is handled.
    SetMessageHandler(ui::WM_USER + 1, [this](ui::TMessage&) { FocusContent(); });
}

TfrGroupFrame::~TfrGroupFrame() = default;

void TfrGroupFrame::ShowFrame()
{
    SetVisible(true);
    UpdateQuickView(ViewContainer && ViewContainer->Detail);
}

void TfrGroupFrame::HideFrame() { SetVisible(false); }

void TfrGroupFrame::Deactivate()
{
    LinkData(nullptr);
    FrameFlags &= ~ffActivated;
}

namespace {

void CollectEditedRows(const component::TComponent& owner, const data::TDataSet* main,
                       std::vector<data::TDataSet*>& rows)
{
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        component::TComponent* c = owner.Components(i);
        if (auto* d = dynamic_cast<data::TDataSet*>(c); d && d != main && d->Active() && data::IsEditing(d->State()))
            rows.push_back(d);
        CollectEditedRows(*c, main, rows);
    }
}

} // namespace

std::vector<data::TDataSet*> TfrGroupFrame::OwnEditedRows() const
{
    std::vector<data::TDataSet*> rows;
    CollectEditedRows(*this, SharedConf ? SharedConf->MainDataSet : nullptr, rows);
    return rows;
}

namespace {

// A grid of the frame opened the row itself and nobody typed into it.
bool GridsOwnNewRow(const component::TComponent& owner, const data::TDataSet* d)
{
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        component::TComponent* c = owner.Components(i);
        if (auto* g = dynamic_cast<grid::TDBGrid*>(c); g && g->DataSet() == d && g->OpenedNewRow())
            return true;
        if (GridsOwnNewRow(*c, d))
            return true;
    }
    return false;
}

// A person could have typed the field in a control of the frame: a
// writable column of a grid over its data set, or a bound edit.
bool Typable(const component::TComponent& owner, const data::TField& field)
{
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        component::TComponent* c = owner.Components(i);
        if (auto* g = dynamic_cast<grid::TDBGrid*>(c); g && g->DataSet() == field.DataSet() && !g->ReadOnly()) {
            for (int k = 0; k < g->VisibleColumnCount(); ++k)
                if (g->VisibleColumn(k)->Field() == &field && !g->VisibleColumn(k)->ReadOnly())
                    return true;
        }
        if (auto* e = dynamic_cast<TKsFieldControl*>(c); e && e->Field() == &field)
            return true;
        if (Typable(*c, field))
            return true;
    }
    return false;
}

// The row cannot be stored without the field's value: the field says so,
// or its column is declared not null where a frame cleared the field's
// mark because a person fills it through another field.
bool Needed(const data::TField& field)
{
    if (field.Required())
        return true;
    data::TDataSet* d = field.DataSet();
    const int i = d ? d->FieldDefs().IndexOf(field.FieldName()) : -1;
    return i >= 0 && d->FieldDefs()[i].Required;
}

// The name a person sees for the field where a control of the frame fills
// it through another (an object combo over its row, a frame's title
// column for a reference); empty when no such control takes typing.
std::string FilledAs(const TfrGroupFrame& root, const component::TComponent& owner, const data::TField& field)
{
    if (&owner == &root)
        if (const data::TField* shown = root.FilledThrough(field); shown && Typable(root, *shown))
            return shown->DisplayName();
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        component::TComponent* c = owner.Components(i);
        if (auto* combo = dynamic_cast<TKsComboEdit*>(c);
            combo && !combo->ReadOnly() && combo->DataLink().DataSet() == field.DataSet() &&
            base::SameText(combo->FieldName(), field.FieldName())) {
            const data::TField* shown = combo->DataLink().Field();
            return (shown ? shown : &field)->DisplayName();
        }
        if (auto* frame = dynamic_cast<const TfrGroupFrame*>(c))
            if (const data::TField* shown = frame->FilledThrough(field); shown && Typable(root, *shown))
                return shown->DisplayName();
        if (std::string name = FilledAs(root, *c, field); !name.empty())
            return name;
    }
    return {};
}

} // namespace

bool TfrGroupFrame::OwnRowGoes(data::TDataSet* d)
{
    // Asking whether a row changed writes what its controls show into it,
    // a grid's open cell editor included. An untouched row the grid opened
    // goes, as the grid itself drops it; one a script inserted is its own.
    return d->Modified() || (d->State() == data::TDataSetState::dsInsert && !GridsOwnNewRow(*this, d));
}

void TfrGroupFrame::CheckOwnRows()
{
    // Only what a person fills: a row's link to its object is set as the
    // row posts, after the object, and the post checks it then.
    for (data::TDataSet* d : OwnEditedRows()) {
        if (!OwnRowGoes(d))
            continue;
        d->CheckRequiredFields([this](const data::TField& f) { return Typable(*this, f); });
        // A reference is picked by its title: an empty one is refused by
        // the name the person sees, not by its hidden id column's.
        for (int i = 0; i < d->FieldCount(); ++i) {
            const data::TField& f = *d->Fields(i);
            if (f.ReadOnly() || f.Calculated() || !f.IsNull() || !Needed(f))
                continue;
            if (const std::string name = FilledAs(*this, *this, f); !name.empty())
                data::DatabaseError("Field '" + name + "' must have a value");
        }
    }
}

void TfrGroupFrame::PostOwnRows()
{
    for (data::TDataSet* d : OwnEditedRows()) {
        if (OwnRowGoes(d))
            d->Post();
        else
            d->Cancel();
    }
}

void TfrGroupFrame::CancelOwnRows()
{
    for (data::TDataSet* d : OwnEditedRows())
        d->Cancel();
}

bool TfrGroupFrame::OwnRowsTyped()
{
    for (data::TDataSet* d : OwnEditedRows())
        if (d->Modified())
            return true;
    return false;
}

namespace {

void SetIntVariable(script::TObjectVariables& vars, const std::string& name, int value)
{
    auto* v = dynamic_cast<script::TVariable*>(vars.Find(name));
    if (!v)
        v = vars.AddVariable(name);
    if (v) {
        script::TEvalValue n = script::TEvalValue::FromNumber(value);
        v->SetValue(nullptr, nullptr, n, false);
    }
}

} // namespace

void TfrGroupFrame::SetVariables(script::TObjectVariables& vars)
{
    if (const int id = GetCurrentID())
        SetIntVariable(vars, "ID", id);
    if (const int gid = GetGroupID())
        SetIntVariable(vars, "GID", gid);
}

base::TDateTime TfrGroupFrame::GetCurrentDate()
{
    if (ViewContainer)
        if (IExplorerWindow* e = AsExplorer(ViewContainer->Form))
            return e->CurrentDate();
    return 0;
}

int TfrGroupFrame::GetCurrentLedger()
{
    if (ViewContainer)
        if (IExplorerWindow* e = AsExplorer(ViewContainer->Form))
            return e->CurrentLedger();
    return 0;
}

int TfrGroupFrame::GetGroupID() const { return SharedConf ? SharedConf->ViewGroupID : 0; }

void TfrGroupFrame::CheckAutoFields() const
{
    if (!FieldsAutoCreation)
        throw base::Exception("Fields list not autocreation mode.");
}

} // namespace orv::objects
