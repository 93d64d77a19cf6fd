/*
 * Sets up the data set's fields and the grid's columns after each open, and turns what the user
 * types, picks or chooses into stored object references. tbAfterOpen hides key columns and labels
 * a generic table's columns. It hands each action-backed field to SetupField, then rebuilds the
 * grid's columns, filling each drop-down pick list and m_pickIds side by side. SetupField routes
 * text typed into a reference's title column to DropDownText, which maps a pick-list position to
 * an id, or to SymbolicText, which looks a name up in a name space. EditButtonDown opens the
 * object chooser for title columns and stores its answer through SetReferenceValue, which writes
 * both the id field and the title field.
 */
#include "objects/TfrGridObject.h"

#include "objects/FilterVariables.h"
#include "objects/KsContainers.h"
#include "objects/KsControls.h"
#include "objects/ViewConfiguration.h"

#include "core/CloseGuard.h"
#include "core/TTableSet.h"
#include "core/Tdm.h"
#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/Field.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/grid/DBGrid.h"
#include "script/bindings/KsDbComponents.h"

// The grid's columns: how each field is shown and set up, and how object
// references are chosen, typed and stored.

namespace orv::objects {

using namespace orv::platform;
using data::TDataSet;
using data::TField;

namespace {

// The current language's id; it selects which title row of V_OBJ is read.
int LangID() { return core::dm->Lang().ID(); }

} // namespace

void TfrGridObject::tbAfterOpen(TDataSet*)
{
    // Without the view's shared configuration, the fields and the grid's columns are left exactly
    // as the open made them.
    if (!SharedConf)
        return;
    TSharedConf& s = *SharedConf;
    core::TTableConf& t = *s.TableConf;
    // Hides a key column and drops its required flag, so that a post does not fail on a value the
    // program itself fills in tbBeforePost; an empty name, or a name the data set lacks, is
    // skipped.
    auto hide = [&](const std::string& name) {
        if (name.empty())
            return;
        if (TField* f = tb->FindField(name)) {
            f->SetVisible(false);
            f->SetRequired(false);
        }
    };
    hide(t.IDField());
    hide(t.LangIDField());
    hide(t.GIDField());
    hide(s.RefObjField);
    // An empty ShownTableName gets fixed labels for XDATE, NUMBER, OBJ_NAME and TITLE; a width of
    // 0 keeps the field's own width.
    if (s.ShownTableName.empty()) {
        auto caption = [&](const char* name, const char* text, int width) {
            if (TField* f = tb->FindField(name)) {
                f->SetDisplayLabel(text);
                if (width)
                    f->SetDisplayWidth(width);
            }
        };
        caption("XDATE", "Date", 0);
        caption("NUMBER", "Number", 0);
        caption("OBJ_NAME", "Object name", 15);
        caption("TITLE", "Title", 45);
    } else {
        hide(t.ItemIDField());
        hide(t.FlagsField());
        TActionsContainer& a = *s.Actions;
        // A title column is named TitleAliasPrefix followed by its action's index: for example
        // KSN$TITLE$FIELD3 is set up with action 3 and direct false. An index outside the action
        // count leaves the field untouched.
        const std::string prefix = TitleAliasPrefix;
        for (int i = 0; i < tb->FieldCount(); ++i) {
            TField* f = tb->Fields(i);
            const std::string& name = f->FieldName();
            if (TActionsCollectionItem* item = a.FindAction(name)) {
                SetupField(true, f, item);
            } else if (name.compare(0, prefix.size(), prefix) == 0) {
                const int n = std::atoi(name.c_str() + prefix.size());
                if (n >= 0 && n < a.ActionCount())
                    SetupField(false, f, a.GetAction(n));
            } else if (core::TKsDicField* d = t.FindField(name); d && d->Number < 0) {
                f->SetVisible(false);
            }
        }
    }
    // Explicit columns, so that each carries the settings of its field.
    grid::TDBGridColumns* cols = Grid->Columns();
    // Columns are rebuilt on every open, in field order, and only for visible fields, so a hidden
    // field never gets a column.
    cols->Clear();
    for (int i = 0; i < tb->FieldCount(); ++i) {
        TField* f = tb->Fields(i);
        if (!f->Visible())
            continue;
        grid::TColumn* col = cols->Add();
        col->SetFieldName(f->FieldName());
        // Each column's edit button calls EditButtonDown with that column; the drop-down branch
        // below may replace this handler.
        col->OnEditButtonDown.Set([this, col](component::TObject*, bool& handled) { EditButtonDown(col, handled); });
        if (f->IsBlob())
            col->SetButtonStyle(grid::ebsEllipsis);
        const std::string prefix = TitleAliasPrefix;
        TActionsCollectionItem* item = nullptr;
        if (f->FieldName().compare(0, prefix.size(), prefix) == 0) {
            const int n = std::atoi(f->FieldName().c_str() + prefix.size());
            if (n >= 0 && n < s.Actions->ActionCount())
                item = s.Actions->GetAction(n);
        } else {
            item = s.Actions->FindAction(f->FieldName());
        }
        // The designed width is looked up under the action's FieldName for a title column, that is
        // under the id field's name, and otherwise under the data set field's own name.
        if (TFieldsCollectionItem* designed = FieldsContainer->FindField(item ? item->FieldName() : f->FieldName()))
            if (designed->DisplayWidth() > 0)
                col->SetWidth(designed->DisplayWidth());
        if (item && item->LimitGroup != 0) {
            if (item->StyleDropDown) {
                col->SetButtonStyle(grid::ebsDropDown);
                // m_pickIds keeps ids at the same positions as the pick-list entries, so that
                // DropDownText can turn an entry's index into an id. For example, titles A and B
                // with ids 7 and 9 give the pick list [A, B] and the ids [7, 9].
                std::vector<int>& ids = m_pickIds[f->FieldName()];
                ids.clear();
                // With an OnLookupLoad handler, only a blank entry with id 0 is added, and the
                // edit-button handler is emptied so that EditButtonDown is not reached for this
                // column.
                if (item->OnLookupLoad) {
                    col->PickList().Add(" ");
                    ids.push_back(0);
                    col->OnEditButtonDown.Set([](component::TObject*, bool&) {});
                } else {
                    core::TNameIdList list;
                    core::dm->GetChildTitles(item->LimitGroup, list);
                    for (const auto& [title, id] : list) {
                        col->PickList().Add(title);
                        ids.push_back(id);
                    }
                }
            } else {
                col->SetButtonStyle(grid::ebsEllipsis);
            }
        } else if (item && item->DicField && item->DicField->Domain == "KSN$DM_BOOL") {
            col->SetYesNo(true);
            col->PickList().Add(grid::YesText());
            col->PickList().Add(grid::NoText());
            col->SetAlignment(ui::taLeftJustify);
        }
    }
}

void TfrGridObject::SetupField(bool direct, TField* f, TActionsCollectionItem* item)
{
    // direct is true when f is the action's own field, and false when f is the action's title
    // alias column.
    TSharedConf& s = *SharedConf;
    // A filter that fixes the field hides it: the variable is the item's.
    item->FilterVariable = nullptr;
    // FilterVariable is reset first so that a reopen keeps no stale variable. Every filter
    // variable that fixes a field of the same name, compared case-insensitively, hides the field;
    // the last match is the one kept.
    if (s.FilterVariables)
        for (int i = 0; i < s.FilterVariables->Count(); ++i)
            if (auto* v = dynamic_cast<TFilterVariable*>(s.FilterVariables->Var(i));
                v && v->FixesField() && base::SameText(v->FieldName, f->FieldName())) {
                item->FilterVariable = v;
                f->SetVisible(false);
            }
    // The field's validate, change and set-text events go to the action item; a reference's title
    // column has its set-text handler replaced further down.
    f->OnValidate = [item](TField*) { item->DoValidate(item); };
    f->OnChange = [item](TField*) { item->DoChange(item); };
    f->OnSetText = [item](TField* field, const std::string& text) { item->DoSetText(field, text); };
    TFieldsCollectionItem* designed = FieldsContainer->FindField(item->FieldName());
    // A designed caption wins over the dictionary title. Only when there is no designed caption
    // does a negative dictionary Number hide the field and skip the rest, including the read-only
    // flag and the formats.
    if (designed && !designed->Caption().empty()) {
        f->SetDisplayLabel(designed->Caption());
    } else if (item->DicField) {
        if (!item->DicField->Title.empty())
            f->SetDisplayLabel(item->DicField->Title);
        if (item->DicField->Number < 0) {
            f->SetVisible(false);
            return;
        }
    }
    f->SetReadOnly(item->ReadOnly);
    // For a reference (nonzero LimitGroup), the id field itself is hidden and not required, and
    // the user edits the title column, whose typed text is turned into an id.
    if (item->LimitGroup != 0) {
        if (direct) {
            f->SetVisible(false);
            f->SetRequired(false);
            return;
        }
        if (item->StyleDropDown)
            f->OnSetText = [this, item](TField* field, const std::string& text) { DropDownText(field, text, item); };
        else
            f->OnSetText = [this, item](TField* field, const std::string& text) { SymbolicText(field, text, item); };
        if (designed && designed->DisplayWidth() > 0)
            f->SetDisplayWidth(designed->DisplayWidth());
        else if (item->DicField && item->DicField->FieldLen > 0)
            f->SetDisplayWidth(item->DicField->FieldLen);
        return;
    }
    // For example, DecimalPlaces 2 on a float, currency or BCD field gives both display and edit
    // format 0.00; fields of other types keep their formats.
    if (item->DecimalPlaces > 0) {
        using data::TFieldType;
        const TFieldType k = f->DataType();
        if (k == TFieldType::ftFloat || k == TFieldType::ftCurrency || k == TFieldType::ftBCD) {
            const std::string format = "0." + std::string(static_cast<size_t>(item->DecimalPlaces), '0');
            f->SetDisplayFormat(format);
            f->SetEditFormat(format);
        }
    }
    if (f->DataType() == data::TFieldType::ftString) {
        if (designed && designed->DisplayWidth() > 0)
            f->SetDisplayWidth(designed->DisplayWidth());
        else if (item->DicField && item->DicField->FieldLen > 0)
            f->SetDisplayWidth(item->DicField->FieldLen);
    }
}
// ------------------------------------------------------ reference values

const TField* TfrGridObject::FilledThrough(const TField& field) const
{
    // Only fields of this frame's data set are filled through another field. The result is also
    // null when the action is not a reference or names no title field.
    if (field.DataSet() != tb || !SharedConf || !SharedConf->Actions)
        return nullptr;
    const TActionsCollectionItem* item = SharedConf->Actions->FindAction(field.FieldName());
    if (!item || item->LimitGroup == 0 || item->TitleField.empty())
        return nullptr;
    return tb->FindField(item->TitleField);
}

void TfrGridObject::SetReferenceValue(TActionsCollectionItem* item, int id)
{
    TField* direct = tb->FindField(item->FieldName());
    TField* title = item->TitleField.empty() ? nullptr : tb->FindField(item->TitleField);
    // For id 7 with a title field, V_OBJ is read for id 7 in the current language and its TITLE is
    // stored. A nonzero REALID, such as 12, is stored instead of 7. When no row matches, 7 is
    // stored and the title is left unchanged.
    if (id != 0) {
        if (title) {
            db::TIBSQL& q = *core::dm->qeRead;
            core::CloseGuard guard{q};
            q.SetSQL("select O.RealID, TITLE from V_OBJ O where O.ID=" + std::to_string(id) +
                     " and LangID=" + std::to_string(LangID()));
            q.ExecQuery();
            if (!q.Eof()) {
                title->SetAsString(q.FieldByName("TITLE").AsString());
                if (const int real = q.FieldByName("REALID").AsInteger())
                    id = real;
            }
        }
        if (direct)
            direct->SetAsInteger(id);
        return;
    }
    // Id 0 clears the reference: the title is cleared, and the id field gets 0 when the dictionary
    // field is NotNull, otherwise null.
    if (title)
        title->Clear();
    if (direct) {
        if (item->DicField && item->DicField->NotNull)
            direct->SetAsInteger(0);
        else
            direct->Clear();
    }
}

void TfrGridObject::DropDownText(TField* field, const std::string& text, TActionsCollectionItem* item)
{
    // Empty text clears the reference. Otherwise the text's position in the column's pick list
    // indexes m_pickIds; text that is not in the list, or a field with no column, yields id 0,
    // which clears both fields.
    if (text.empty()) {
        SetReferenceValue(item, 0);
        return;
    }
    grid::TColumn* col = ColumnOf(field->FieldName());
    const std::vector<int>& ids = m_pickIds[field->FieldName()];
    int id = 0;
    if (col) {
        const int index = col->PickList().IndexOf(text);
        if (index >= 0 && index < static_cast<int>(ids.size()))
            id = ids[static_cast<size_t>(index)];
    }
    SetReferenceValue(item, id);
}

void TfrGridObject::SymbolicText(TField*, const std::string& text, TActionsCollectionItem* item)
{
    if (text.empty()) {
        SetReferenceValue(item, 0);
        return;
    }
    db::TIBSQL& q = *SharedConf->SQL;
    // The shared query's transaction is started here if it is not already running.
    if (!q.Transaction()->InTransaction())
        q.Transaction()->StartTransaction();
    core::CloseGuard guard{q};
    // The typed text is upper-cased and looked up as an object name within the item's NameSpace
    // group; the title is read with LangID 0, not the current language as in SetReferenceValue.
    q.SetSQL("select N.OBJID,(select O.TITLE from V_OBJ O where O.ID=N.OBJID and O.LangID=0 ) TITLE from "
             "KSN$OBJNAME N, KSN$OBJNAMEGROUP G where G.ID=N.GROUPID and G.NAME=:GROUPNAME and N.NAME=:OBJNAME");
    q.ParamByName("GROUPNAME").SetAsString(item->NameSpace);
    q.ParamByName("OBJNAME").SetAsString(base::UpperCase(text));
    q.ExecQuery();
    // A name that is not found throws with the text and the name space, and neither field is
    // changed.
    if (q.Eof())
        throw base::Exception(text + "\r\nNot found in\r\n" + item->NameSpace);
    const int id = q.FieldByName("OBJID").AsInteger();
    const std::string title = q.FieldByName("TITLE").AsString();
    q.Close();
    if (TField* t = tb->FindField(item->TitleField))
        t->SetAsString(title);
    if (TField* d = tb->FindField(item->FieldName()))
        d->SetAsInteger(id);
}

grid::TColumn* TfrGridObject::ColumnOf(const std::string& fieldName) const
{
    // Case-insensitive search by field name; returns null when the field has no column, for
    // example because it is hidden.
    grid::TDBGridColumns* cols = Grid->Columns();
    for (int i = 0; i < cols->Count(); ++i)
        if (base::SameText(cols->Items(i)->FieldName(), fieldName))
            return cols->Items(i);
    return nullptr;
}

void TfrGridObject::EditButtonDown(grid::TColumn* column, bool& handled)
{
    TField* f = column ? column->Field() : nullptr;
    if (!f || !SharedConf)
        return;
    // A press on a row that is not being edited starts editing: an insert when the data set is
    // empty and the grid allows inserts, otherwise an edit if the grid allows updates, and neither
    // when both are disallowed.
    if (!data::IsEditing(tb->State())) {
        if (tb->IsEmpty() && Grid->Allows(grid::alopInsert))
            tb->Insert();
        else if (Grid->Allows(grid::alopUpdate))
            tb->Edit();
    }
    TActionsContainer& a = *SharedConf->Actions;
    // For a blob, the only effect here is that a read-only action sets handled.
    if (f->IsBlob()) {
        TActionsCollectionItem* item = a.FindAction(f->FieldName());
        if (item && item->ReadOnly)
            handled = true;
        return; // the grid's own text editor takes it
    }
    // Only title alias columns go on to the chooser; any other column, or an alias whose index is
    // out of range, returns with handled unchanged.
    const std::string prefix = TitleAliasPrefix;
    if (f->FieldName().compare(0, prefix.size(), prefix) != 0)
        return;
    const int n = std::atoi(f->FieldName().c_str() + prefix.size());
    if (n < 0 || n >= a.ActionCount())
        return;
    TActionsCollectionItem* item = a.GetAction(n);
    // A drop-down column opens its list itself.
    if (item->StyleDropDown)
        return;
    // From here on handled is set, even when the item is read-only and nothing else happens.
    handled = true;
    if (item->ReadOnly)
        return;
    // The item's own button handler may take over by setting itemHandled; otherwise the chooser
    // opens at the id field's current value, or 0 when the field is missing.
    bool itemHandled = false;
    item->DoButtonDown(item, itemHandled);
    if (itemHandled)
        return;
    TField* direct = tb->FindField(item->FieldName());
    // The callback stores the chosen id through SetReferenceValue when fieldName names an action,
    // otherwise straight into that field, then fires the actions' after-edit event. A positive
    // LimitGroup allows only objects; 0 or below also allows folders.
    SelectObjectForField(ParentForm(), item->FieldName(), direct ? direct->AsInteger() : 0, item->LimitGroup,
                         [this](component::TObject*, int id, const std::string& fieldName) {
                             if (TActionsCollectionItem* it = SharedConf->Actions->FindAction(fieldName))
                                 SetReferenceValue(it, id);
                             else if (TField* target = tb->FindField(fieldName))
                                 target->SetAsInteger(id);
                             SharedConf->Actions->DoActiveAfterEdit();
                         },
                         item->LimitGroup > 0 ? TPickKind::Object : TPickKind::ObjectOrFolder);
}

} // namespace orv::objects
