// The explorer's edit pane and what is typed in it: OK posts the object and
// the rows of its cards, Cancel drops them, Esc asks; the ways out of the
// window, a folder and a tab post or ask about them likewise.
#include "objects/explorer/TfmExplorer.h"

#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"

#include "platform/base/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetRow.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExceptionGuard.h"

#include <algorithm>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

std::vector<TfrGroupFrame*> TfmExplorer::PaneFrames() const
{
    std::vector<TfrGroupFrame*> frames;
    for (TExplTabContainer* c = ActiveContainer ? ActiveContainer->Detail : nullptr; c; c = c->Detail)
        for (TClassConfiguration* conf : c->TabObjects())
            if (conf->Frame && std::find(frames.begin(), frames.end(), conf->Frame) == frames.end())
                frames.push_back(conf->Frame);
    return frames;
}

std::string TfmExplorer::CardRowRefusedText() const
{
    return "The object is saved, but a row of its card in \"" + Caption() + "\" cannot be saved.";
}

void TfmExplorer::PostObjectAndCards(const std::function<void()>& postObject)
{
    data::TDataSet* ds = SharedConf->MainDataSet;
    const auto editing = [ds] { return ds && ds->Active() && data::IsEditing(ds->State()); };
    const auto inserting = [ds] { return ds && ds->Active() && ds->State() == data::TDataSetState::dsInsert; };
    const bool wasEditing = EditMode();
    const bool insertMode = SharedConf->InsertMode;
    const bool objectEdited = editing();
    try {
        // Asking writes what the cards' cells show into their rows (a
        // field's own check refuses there). A card's row typed for a new
        // object makes the object typed: it is stored as OK stores it, not
        // dropped as a grid's untouched row.
        bool cardsTyped = false;
        for (TfrGroupFrame* f : PaneFrames())
            cardsTyped = f->OwnRowsTyped() || cardsTyped;
        // What a card's row would refuse of itself refuses before anything
        // is stored: the common slip leaves the object's change typed too.
        for (TfrGroupFrame* f : PaneFrames())
            f->CheckOwnRows();
        if (cardsTyped && inserting())
            ds->Post();
        // The object first: the cards' rows refer to it, and a card's post
        // commits, so a refused object must find none of them stored.
        postObject();
        try {
            for (TfrGroupFrame* f : PaneFrames())
                f->PostOwnRows();
        } catch (base::Exception& e) {
            // Refused as it was stored (the server's check): the person is
            // told the object went, so Cancel is known to drop only the row.
            if (objectEdited && !editing())
                e.SetMessage(CardRowRefusedText() + "\r\n" + e.Message());
            throw;
        }
        // A refused card row kept the pane in edit over a stored object:
        // with nothing left typed, the edit ends as the object's post ends it.
        if (EditMode() && !editing())
            SetEditMode(false);
    } catch (...) {
        // A stored row's AfterPost ends the edit mode: what is still typed
        // keeps the pane's OK and Cancel.
        if (wasEditing && !EditMode()) {
            SetEditMode(true);
            SharedConf->InsertMode = insertMode && inserting();
        }
        throw;
    }
}

void TfmExplorer::PostEdit()
{
    // Each row with the cell being typed.
    data::TDataSet* ds = SharedConf->MainDataSet;
    PostObjectAndCards([ds] {
        if (ds)
            ds->Post();
    });
    SetEditMode(false);
    if (!MainContainer->IsEnabled())
        Close();
}

void TfmExplorer::CancelEdit()
{
    if (data::TDataSet* ds = SharedConf->MainDataSet)
        ds->Cancel();
    for (TfrGroupFrame* f : PaneFrames())
        f->CancelOwnRows();
    SetEditMode(false);
    if (!MainContainer->IsEnabled())
        Close();
    else
        MainContainer->PostFocus();
}

void TfmExplorer::EscapeEdit()
{
    data::TDataSet* ds = SharedConf->MainDataSet;
    // Asking whether the row changed writes the bound edits into it first.
    bool typed = ds && ds->Active() && data::IsEditing(ds->State()) && ds->Modified();
    for (TfrGroupFrame* f : PaneFrames())
        typed = typed || f->OwnRowsTyped();
    if (!typed)
        return CancelEdit();
    switch (TDialogService::MessageDlg("Save data changes?", mtConfirmation, mbYesNoCancel)) {
    case mrYes: Guarded([this] { PostEdit(); }); break;
    case mrNo: CancelEdit(); break;
    default: break;
    }
}

bool TfmExplorer::SaveOrDropUnsavedWork()
{
    return SaveOrDropRow("Close the program without it?");
}

bool TfmExplorer::SaveOrDropRow(const std::string& question)
{
    data::TDataSet* ds = SharedConf->MainDataSet;
    const auto editing = [ds] { return ds && ds->Active() && data::IsEditing(ds->State()); };
    // The frames take what is typed into their cells, the edit pane's
    // fields are written as the row is asked about; the row and the rows
    // of the pane's cards then post as the window's OK posts them.
    const bool objectTyped = editing();
    const bool saved = Guarded([&] {
        PostObjectAndCards([&] {
            for (TExplTabContainer* c = MainContainer.get(); c; c = c->Detail)
                if (c->CurrentFrame)
                    c->CurrentFrame->PostEditedRow();
            if (editing() && ds->Modified())
                ds->Post();
        });
    });
    if (saved) {
        if (EditMode() && !editing())
            SetEditMode(false);
        return SaveOrDropHeld();
    }
    // The object is stored before its cards' rows: only a card's row is
    // then what cannot be saved.
    const std::string what = objectTyped && !editing() ? CardRowRefusedText()
                                                       : "The row being edited in \"" + Caption() + "\" cannot be saved.";
    if (TDialogService::MessageDlg(what + "\r\n" + question, mtConfirmation, mbYesNo) != mrYes)
        return false;
    if (editing())
        ds->Cancel();
    for (TfrGroupFrame* f : PaneFrames())
        f->CancelOwnRows();
    if (EditMode())
        SetEditMode(false);
    return SaveOrDropHeld();
}

bool TfmExplorer::SettleFrames(TExplTabContainer* container)
{
    const auto postFrames = [container] {
        for (TExplTabContainer* c = container; c; c = c->Detail)
            if (c->CurrentFrame)
                c->CurrentFrame->PostEditedRow();
    };
    // The edit pane's cards go with the main frames: their rows are posted
    // as the object's row is. A side tab only hides its card; its rows stay
    // typed for the pane's OK or Cancel.
    const bool posted = Guarded([&] {
        if (container == LeftContainer_.get())
            postFrames();
        else
            PostObjectAndCards(postFrames);
    });
    return posted && SaveOrDropHeld(container);
}

bool TfmExplorer::SaveOrDropHeld(TExplTabContainer* container)
{
    for (TExplTabContainer* c = container ? container : MainContainer.get(); c; c = c->Detail) {
        bool kept = true;
        if (c->CurrentFrame && (!Guarded([&] { kept = c->CurrentFrame->SaveOrDropHeld(); }) || !kept))
            return false;
    }
    return true;
}

} // namespace orv::objects
