#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/Variant.h"
#include "platform/ui/Frame.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv::platform::data {
class TDataSet;
class TDataSource;
class TField;
} // namespace orv::platform::data
namespace orv::platform::ui {
class TForm;
}
namespace orv::script {
class TEvalObject;
class TObjectVariables;
} // namespace orv::script

namespace orv::objects {

class TExplTabContainer;
class TSharedConf;

// Bits of the command mask a frame answers to the explorer's tool buttons:
// a "visible" bit shows a button, an "enabled" bit enables it.
namespace cmd {
enum : int32_t {
    PrintVisible = 1 << 0,
    InsertVisible = 1 << 1,
    EditVisible = 1 << 2,
    DeleteVisible = 1 << 3,
    TransactionsVisible = 1 << 4,
    BalanceVisible = 1 << 5,
    PrintEnabled = 1 << 6,
    InsertEnabled = 1 << 7,
    EditEnabled = 1 << 8,
    DeleteEnabled = 1 << 9,
    TransactionsEnabled = 1 << 10,
    BalanceEnabled = 1 << 11,
    RunVisible = 1 << 12,
    RunEnabled = 1 << 13,
    FindVisible = 1 << 14,
    NextVisible = 1 << 15,
    PriorVisible = 1 << 16,
    FilterVisible = 1 << 17,
    FindEnabled = 1 << 18,
    NextEnabled = 1 << 19,
    PriorEnabled = 1 << 20,
    FilterEnabled = 1 << 21,
    // Every button but Filter.
    Default = 0x1DFFFF,
};
} // namespace cmd

// The base of every view that shows a folder's content or edits an object.
// Its virtual operations are the contract with the explorer; each keeps the
// base behaviour where a frame does not override it.
class TfrGroupFrame : public platform::ui::TFrame
{
    ORV_CLASS(TfrGroupFrame, platform::ui::TFrame)

public:
    explicit TfrGroupFrame(platform::component::TComponent* owner);
    ~TfrGroupFrame() override;

    enum : uint8_t { ffActivated = 1 };
    uint8_t FrameFlags = 0;
    // The script class has no stored form: the frame builds its own fields.
    bool FieldsAutoCreation = false;
    TExplTabContainer* ViewContainer = nullptr;
    TSharedConf* SharedConf = nullptr;
    script::TEvalObject* ScriptObject = nullptr;
    // Keeps the script object alive while the frame is in use; the object
    // owns the frame, so releasing the frame breaks this cycle.
    std::shared_ptr<script::TEvalObject> ScriptHolder;
    platform::ui::TForm* OwnerForm = nullptr;

    bool Activated() const { return FrameFlags & ffActivated; }

    virtual void LinkData(platform::data::TDataSource* dataSource) {}
    virtual void PrepareFields() {}
    virtual int FindFieldIndex(const std::string& name) { return -1; }
    virtual void SetFieldValue(int index, const platform::base::TVariant& value) {}
    virtual void GetFieldValue(int index, platform::base::TVariant& value) {}
    virtual void FocusContent() {}
    virtual void ShowFrame();
    virtual void HideFrame();
    virtual void UpdateQuickView(bool available) {}
    virtual void PrepareData() {}
    virtual void Activate() {}
    virtual void Deactivate();
    virtual void SetReadOnly(bool value) {}
    virtual void RefreshData() {}
    // An object was stored elsewhere (its title in the properties, an
    // account's balance set by hand): a frame that shows it reads it again.
    virtual void ObjectChanged(int objectID) {}
    virtual int GetCurrentID() = 0;
    virtual int32_t GetAllowedActions() { return cmd::Default; }
    virtual bool Print() { return false; }
    virtual void InsertObject() {}
    virtual void EditObject() {}
    virtual void DeleteObject(bool confirm) {}
    virtual void ShowBalance() {}
    virtual void ShowTransactions() {}
    virtual void Find() {}
    virtual void FindNext() {}
    virtual void FindPrior() {}
    virtual void ShowFilter() {}
    virtual void LoadTitles() {}
    virtual void SetVariables(script::TObjectVariables& vars);
    virtual void SetWorkDate(int ledgerID, platform::base::TDateTime date) {}
    virtual void GetWorkDate(platform::base::TDateTime& date, int& ledgerID) {}
    virtual platform::base::TDateTime GetCurrentDate();
    virtual int GetCurrentLedger();
    // The program is ending: the row the frame has open for editing is
    // saved with what is typed into it; raises when it cannot be.
    virtual void PostEditedRow() {}
    // The rows being edited in the frame's own data sets (a designed card's
    // detail grid), not the view's main one: saved with what is typed, an
    // open cell editor included, by the edit pane's OK with the object; a
    // new row a grid opened and nobody typed into is dropped, one a script
    // inserted is posted. Raises when one is refused.
    void PostOwnRows();
    // What those rows' own posts would refuse before anything is stored: a
    // required value left empty where a person types it (a writable grid
    // column, a bound edit), a reference the row's table needs left empty
    // where a person picks it (an object combo, a grid's title column),
    // named as the person sees it. Raises as the post would.
    void CheckOwnRows();
    // For a field of the frame's own rows that a person fills through
    // another field the frame shows for it (a reference's id through its
    // title column): that field; null for any other.
    virtual const platform::data::TField* FilledThrough(const platform::data::TField& field) const
    {
        return nullptr;
    }
    // The same rows dropped: the edit pane's Cancel.
    void CancelOwnRows();
    // Whether one of those rows holds what was typed.
    bool OwnRowsTyped();
    // Changes the frame holds beyond its row (a grid's cached updates),
    // asked about before they would go: "Save data changes?" Yes stores
    // them, No drops them. False when the person cancels: nothing changes.
    // The row being typed is the caller's to post first.
    virtual bool SaveOrDropHeld() { return true; }
    // The window goes with no one left to ask (its close has asked): the
    // held changes are dropped.
    virtual void DropHeld() {}

    // The frame's own data sets with a row being edited; not the view's
    // main data set, which is posted or cancelled as the view's row.
    std::vector<platform::data::TDataSet*> OwnEditedRows() const;

    // The folder whose views are shown; 0 without a shared view state.
    int GetGroupID() const;
    void CheckAutoFields() const;

private:
    // Whether PostOwnRows posts the row (else it drops it).
    bool OwnRowGoes(platform::data::TDataSet* d);
};

} // namespace orv::objects
