/*
 * Builds the small pieces the configuration windows share: buttons and labels placed on a parent,
 * tab pages and grid columns, three ways of posting a grid's edited row, and TFieldEdit, which
 * mirrors one field of a data source's current row. The posting helpers run PostRow inside
 * ui::Guarded, so a refused post comes back as false instead of throwing; they differ only in what
 * they do next. TFieldEdit keeps two flags so that showing a value and writing typed text never
 * feed back into each other.
 */
#include "config/rules/ConfigControls.h"

#include "platform/component/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGridColumns.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

using namespace orv::platform;

namespace orv::config::rules {

ORV_IMPLEMENT_CLASS(TFieldEdit, ui::TEdit)

void TFieldEdit::DeclareProperties(component::TPropertyTable<TFieldEdit>&) {}

void AddOkCancel(ui::TCustomForm* dialog, int left, int top, std::function<void()> onOK, ui::TButton*& ok,
                 ui::TButton*& cancel)
{
    // Cancel sits 82 pixels right of OK: OK's width of 75 plus a gap of 7.
    ok = Place<ui::TButton>(dialog, dialog, "btOK", left, top, 75, 25);
    ok->SetCaption("&OK");
    ok->SetDefault(true);
    // The callback is moved into the click handler's lambda; Cancel needs no callback and only
    // ends the dialog with mrCancel.
    ok->OnClick.Set([onOK = std::move(onOK)](component::TObject*) { onOK(); });
    cancel = Place<ui::TButton>(dialog, dialog, "btCancel", left + 82, top, 75, 25);
    cancel->SetCaption("&Cancel");
    cancel->SetCancel(true);
    cancel->OnClick.Set([dialog](component::TObject*) { dialog->EndDialog(ui::mrCancel); });
}

bool PostOrDropRow(grid::TDBGrid* grid, const std::string& where, const std::string& question)
{
    // A successful post returns at once; only a refused one reaches the question.
    if (ui::Guarded([grid] { grid->PostRow(true); }))
        return true;
    if (ui::TDialogService::MessageDlg("The row being edited in \"" + where + "\" cannot be saved.\r\n" + question,
                                       ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    // On Yes the refused row is cancelled only while the data set is open and still editing, so a
    // closed or browsing set is left alone; the row counts as dealt with either way.
    data::TDataSet* ds = grid->DataSet();
    if (ds && ds->Active() && data::IsEditing(ds->State()))
        ds->Cancel();
    return true;
}

bool PostOrSay(grid::TDBGrid* grid)
{
    data::TDataSet* ds = grid->DataSet();
    // No data set, or a closed one, has nothing to post and counts as success; the short-circuit
    // keeps PostRow from running then.
    return !ds || !ds->Active() || ui::Guarded([grid] { grid->PostRow(true); });
}

void PostOrSayAndDrop(grid::TDBGrid* grid)
{
    data::TDataSet* ds = grid->DataSet();
    // Unlike PostOrDropRow nothing is asked: a refused row is cancelled straight away.
    if (!PostOrSay(grid) && ds && data::IsEditing(ds->State()))
        ds->Cancel();
}

ui::TLabel* StaticText(component::TComponent* owner, ui::TWinControl* parent, const std::string& text, int l, int t,
                    int w)
{
    auto* c = new ui::TLabel(owner);
    c->SetParent(parent);
    c->SetCaption(text);
    // The caption is moved 3 pixels below t and given a fixed height of 17 whatever its font.
    c->SetBounds(l, t + 3, w, 17);
    return c;
}

ui::TTabSheet* AddPage(component::TComponent* owner, ui::TPageControl* pages, const std::string& name,
                       const std::string& caption)
{
    auto* t = new ui::TTabSheet(owner);
    t->SetName(name);
    t->SetPageControl(pages);
    t->SetCaption(caption);
    return t;
}

grid::TColumn* AddColumn(grid::TDBGrid* g, const std::string& field, const std::string& caption, int width)
{
    grid::TColumn* c = g->Columns()->Add();
    c->SetFieldName(field);
    c->SetCaption(caption);
    // A width of 0, the default, leaves the column's own width.
    if (width)
        c->SetWidth(width);
    return c;
}

TFieldEdit::TFieldEdit(component::TComponent* owner) : ui::TEdit(owner) {}

void TFieldEdit::Bind(data::TDataSource* source, const std::string& fieldName)
{
    m_source = source;
    m_fieldName = fieldName;
    Refresh();
}

data::TField* TFieldEdit::Field() const
{
    // Null for no source, no data set or a closed one, and for a name the set does not have; every
    // caller checks for it before touching the field.
    if (!m_source || !m_source->DataSet() || !m_source->DataSet()->Active())
        return nullptr;
    return m_source->DataSet()->FindField(m_fieldName);
}

void TFieldEdit::Refresh()
{
    m_showing = true;
    data::TField* f = Field();
    // An empty data set in browse shows blank; an empty set in insert or edit, as right after
    // Append, still shows the field's display text.
    const bool rows = f && !(f->DataSet()->IsEmpty() && f->DataSet()->State() == data::TDataSetState::dsBrowse);
    const std::string text = rows ? f->DisplayText() : std::string();
    // Setting only a changed text keeps a redundant Change from being raised.
    if (text != Text())
        SetText(text);
    m_showing = false;
}

void TFieldEdit::Change()
{
    TEdit::Change();
    if (m_showing || m_writing)
        return;
    data::TField* f = Field();
    if (!f)
        return;
    // Starting the row refreshes the controls: keep what was typed.
    const std::string typed = Text();
    // The Reset guard clears m_writing on every way out, exceptions from Append, Edit or SetText
    // included, so a refused edit does not leave the control ignoring later typing.
    m_writing = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_writing};
    data::TDataSet* d = f->DataSet();
    // Only browse needs starting: an empty set gets a new row, otherwise the current row goes into
    // edit; a set already in edit or insert is written as it stands.
    if (d->State() == data::TDataSetState::dsBrowse) {
        if (d->IsEmpty())
            d->Append();
        else
            d->Edit();
    }
    f->SetText(typed);
}

} // namespace orv::config::rules
