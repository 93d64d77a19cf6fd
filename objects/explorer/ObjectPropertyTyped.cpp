// The object properties window's typed input: what OK stores, what Cancel
// forgets, what a page switch keeps and what the program's close asks about.
#include "objects/explorer/TfmObjectProperty.h"

#include "objects/SaveOrDrop.h"
#include "objects/explorer/TranslateScroll.h"

#include "platform/base/Exception.h"
#include "platform/base/ScopedFlag.h"
#include "platform/data/DataSetRow.h"
#include "platform/data/Field.h"
#include "platform/data/IBDataSet.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"
#include "platform/db/WriteGuard.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExceptionGuard.h"
#include "platform/ui/PageControl.h"

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

std::vector<TfmObjectProperty::TGridPage*> TfmObjectProperty::EditPages()
{
    return {&Notes, &DateRange, &Names, &Variables};
}

int TfmObjectProperty::VariableKey() const
{
    // A folder's variables are its group's own; an object's are keyed by
    // the object (the target of a shortcut).
    if (m_isFolder)
        return 0;
    return m_linkTo != 0 ? m_linkTo : m_id;
}

void TfmObjectProperty::NewVariable(data::TDataSet* dataSet)
{
    dataSet->FieldByName("OWNERID").SetAsInteger(m_varSpace);
    dataSet->FieldByName("KEYID").SetAsInteger(VariableKey());
    // No object and an empty value until the person gives them.
    dataSet->FieldByName("OBJID").SetAsInteger(0);
    dataSet->FieldByName("XDATA").SetAsString("");
}

void TfmObjectProperty::PostPage(TGridPage& page)
{
    if (!page.Data->Active())
        return;
    // The cell editor and the note text write into the row before it is
    // asked whether it changed.
    page.Grid->CommitEditor();
    if (data::IsEditing(page.Data->State()))
        page.Data->UpdateRecord();
    page.Grid->PostRow(true);
}

void TfmObjectProperty::PostLastPage()
{
    for (TGridPage* page : EditPages())
        if (m_lastPage == page->Sheet)
            PostPage(*page);
    if (m_lastPage == Notes.Sheet || m_lastPage == Names.Sheet || m_lastPage == DateRange.Sheet)
        CommitPage();
}

void TfmObjectProperty::LeavePage(bool& allowChange)
{
    allowChange = Guarded([this] { PostLastPage(); });
}

// The page's row being edited, with what its grid shows written into it;
// false when the page holds no such row.
static bool RowWritten(TfmObjectProperty::TGridPage& page)
{
    if (!page.Data->Active())
        return false;
    page.Grid->CommitEditor();
    if (!data::IsEditing(page.Data->State()))
        return false;
    page.Data->UpdateRecord();
    return true;
}

void TfmObjectProperty::StoreTyped()
{
    // All or nothing: the grid rows, the translations and the common page
    // are written in the window's transaction and committed at once. A
    // refusal rolls all of it back and takes the rows back typed; the
    // translations and the common page still show what was typed, so a
    // Cancel after it stores nothing and another OK stores everything.
    const bool translations = Translate->Loaded_() && Translate->AnyModified();
    const TCommonChange common = CommonChange();
    std::vector<TTypedRow> posted;
    // The guard then marks a savepoint, and the commit keeps the
    // transaction open for the pages, as every other post's commit does.
    if (!m_transaction->InTransaction())
        m_transaction->StartTransaction();
    try {
        const base::TScopedFlag hold(m_holdCommits);
        db::WriteGuard guard(*m_transaction);
        for (TGridPage* page : EditPages()) {
            if (!RowWritten(*page))
                continue;
            if (!page->Data->Modified()) {
                PostPage(*page);
                continue;
            }
            TTypedRow row{page, page->Data->State() == data::TDataSetState::dsInsert, page->Data->RecNo(), {}};
            for (data::TField* f : page->Data->FieldList())
                row.Values.emplace_back(f->FieldName(), f->Value());
            PostPage(*page);
            if (!data::IsEditing(page->Data->State()))
                posted.push_back(std::move(row));
        }
        db::TIBSQL write(m_transaction->DefaultDatabase(), m_transaction.get());
        if (translations)
            Translate->WriteTitles(write);
        WriteCommon(write, common);
        guard.Commit();
    } catch (base::Exception& refusal) {
        // The refusal is what the person must read; a take-back that fails
        // too is said after it.
        try {
            TakeBack(posted);
        } catch (const std::exception& failed) {
            refusal.SetMessage(refusal.Message() + "\r\nThe rows typed cannot be shown again: " + failed.what());
        }
        throw;
    } catch (...) {
        TakeBack(posted);
        throw;
    }
    m_transaction->CommitRetaining();
    if (translations)
        Translate->Saved();
    CommonWritten(common);
}

void TfmObjectProperty::TakeBack(const std::vector<TTypedRow>& posted)
{
    // The write guard has rolled the rows back to its savepoint: the
    // buffers still show them as stored.
    for (const TTypedRow& row : posted) {
        data::TDataSet& d = *row.Page->Data;
        d.Close();
        d.Open();
        if (row.Inserted) {
            d.Insert();
        } else {
            d.SetRecNo(row.RecNo);
            d.Edit();
        }
        for (const auto& [name, value] : row.Values) {
            data::TField* f = d.FindField(name);
            if (f && !f->ReadOnly() && !f->Calculated() && f->Value() != value)
                f->SetValue(value);
        }
    }
}

void TfmObjectProperty::Ok()
{
    StoreTyped();
    m_decided = true;
    Close();
}

void TfmObjectProperty::DropTyped()
{
    for (TGridPage* page : EditPages())
        if (page->Data->Active() && data::IsEditing(page->Data->State()))
            page->Data->Cancel();
}

bool TfmObjectProperty::HasUnsavedWork()
{
    if (btApply->Enabled() || (Translate->Loaded_() && Translate->AnyModified()))
        return true;
    for (TGridPage* page : EditPages())
        if (RowWritten(*page) && page->Data->Modified())
            return true;
    return false;
}

bool TfmObjectProperty::SaveOrDropUnsavedWork()
{
    // A typed cell its field refuses is shown as an error, and then asked
    // about as any other typed value.
    bool typed = true;
    if (Guarded([&] { typed = HasUnsavedWork(); }) && !typed)
        return true;
    return AskSaveOrDrop(Caption(), [this] { StoreTyped(); }, [this] { DropTyped(); });
}

} // namespace orv::objects
