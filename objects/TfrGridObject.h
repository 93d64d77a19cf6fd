#pragma once

#include "objects/KsFrameScript.h"
#include "objects/TfrGroupFrame.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv::platform::data {
class TDataSet;
class TDataSource;
class TField;
} // namespace orv::platform::data
namespace orv::platform::grid {
class TColumn;
class TDBGrid;
} // namespace orv::platform::grid
namespace orv::platform::ui {
class TMenuItem;
class TPopupMenu;
} // namespace orv::platform::ui
namespace orv::script {
class TKsDataSet;
}

namespace orv::objects {

class IExplorerWindow;
class TActionsCollectionItem;
class TFieldsContainer;
struct TGroupInfo;

// Told when a row of a table without a key is changed or deleted.
std::string NoKeyMessage(const std::string& tableName);

// The rows of a view's table for the open folder in a data grid. Its
// statements come from the view's shared query, which every frame of the
// view fills; the data set runs on the view's own transaction, committed
// after each post and delete, on every reopen and when the frame goes.
class TfrGridObject : public TfrGroupFrame
{
    ORV_CLASS(TfrGridObject, TfrGroupFrame)

public:
    explicit TfrGridObject(platform::component::TComponent* owner);
    ~TfrGridObject() override;

    platform::grid::TDBGrid* Grid;
    platform::data::TDataSource* dsMain;
    script::TKsDataSet* tb;
    platform::ui::TPopupMenu* ppObject;
    platform::ui::TMenuItem* miDetail;
    platform::ui::TMenuItem* miSearch;
    platform::ui::TMenuItem* miFilter;
    platform::ui::TMenuItem* miFind;
    platform::ui::TMenuItem* miSearchAgain;
    platform::ui::TMenuItem* miTools;
    platform::ui::TMenuItem* miRefresh;
    platform::ui::TMenuItem* miCachedUpdates;
    platform::ui::TMenuItem* miApplyUpdates;
    platform::ui::TMenuItem* miCancelUpdates;
    platform::ui::TMenuItem* miExport;
    platform::ui::TMenuItem* miView;
    platform::ui::TMenuItem* miQuickView;
    platform::ui::TMenuItem* miToolBar;
    platform::ui::TMenuItem* miCut;
    platform::ui::TMenuItem* miPaste;
    platform::ui::TMenuItem* miDelete;
    platform::ui::TMenuItem* miProperties;

    // The alias of a reference's title column, followed by the item's index.
    static constexpr const char* TitleAliasPrefix = "KSN$TITLE$FIELD";

    // The table has an id column: its rows are objects.
    bool IsObjectTable = false;
    // The id reserved for the row being inserted; 0 when none.
    int NewRowID = 0;
    // The designed columns (a designed class's stored form goes here).
    TFieldsContainer* FieldsContainer;

    void PrepareFields() override;
    void PrepareData() override;
    void Activate() override;
    void Deactivate() override;
    void PostEditedRow() override;
    bool SaveOrDropHeld() override;
    void DropHeld() override;
    void SetReadOnly(bool value) override;
    void RefreshData() override;
    void ObjectChanged(int objectID) override;
    int GetCurrentID() override;
    int32_t GetAllowedActions() override;
    void InsertObject() override;
    void EditObject() override;
    void Find() override;
    void FindNext() override;
    void FindPrior() override;
    void ShowFilter() override;
    void LoadTitles() override;
    void SetWorkDate(int ledgerID, platform::base::TDateTime date) override;
    void UpdateQuickView(bool available) override;
    void FocusContent() override;
    // A reference's id is filled through its title column.
    const platform::data::TField* FilledThrough(const platform::data::TField& field) const override;

    // The current row's object: its id column in an object table, else
    // the object the container edits.
    int CurrentObjectID();
    // Asks to save pending cached updates first; Cancel aborts silently.
    void Reopen(bool cachedUpdates, std::optional<platform::base::TDateTime> date = std::nullopt);
    void DoReopen(bool cachedUpdates, bool cancel, std::optional<platform::base::TDateTime> date = std::nullopt);
    // Stores an object reference and its title; a shortcut stores the
    // object it points to.
    void SetReferenceValue(TActionsCollectionItem* item, int id);
    // The grid's edit button on a column.
    void EditButtonDown(platform::grid::TColumn* column, bool& handled);
    void ExportObjects();
    // The name under which the user's title-click order of the view is kept.
    std::string SortOrderKey() const;

protected:
    // The folder's cache record (flags), or a neutral one.
    const TGroupInfo& GroupInfo();
    platform::ui::TMenuItem* AddItem(platform::ui::TMenuItem* parent, const std::string& name,
                                     const std::string& caption, int shortCut = 0,
                                     std::function<void()> action = {});
    IExplorerWindow* Explorer() const;
    bool InExplorer() const { return Explorer() != nullptr; }
    std::string IDField() const;
    // A text handler of reference title columns.
    void SetupField(bool direct, platform::data::TField* field, TActionsCollectionItem* item);

    virtual void tbAfterOpen(platform::data::TDataSet* ds);
    virtual void tbBeforePost(platform::data::TDataSet* ds);

private:
    void tbBeforeOpen();
    void tbAfterClose();
    void tbBeforeInsert();
    void tbBeforeEdit();
    void tbAfterCancel();
    void tbAfterPost();
    void tbAfterDelete();
    void tbNewRecord();
    void GridDblClick();
    void DetailClick();
    void FilterClick();
    void ToolsPopup();
    void ToolBarClick();
    void ApplyDateRange(platform::base::TDateTime date);
    void DropDownText(platform::data::TField* field, const std::string& text, TActionsCollectionItem* item);
    void SymbolicText(platform::data::TField* field, const std::string& text, TActionsCollectionItem* item);
    platform::grid::TColumn* ColumnOf(const std::string& fieldName) const;

    // The object ids of the drop-down reference columns' entries, by title field.
    std::map<std::string, std::vector<int>> m_pickIds;
};

// "SysFrameGrid": a designed class's stored form is read into the frame's
// field container, not into the frame.
class TGridObjectVMT : public TKsAbstObjectVMT
{
public:
    explicit TGridObjectVMT(const std::string& name = "SysFrameGrid",
                            const script::TEvalNativeClass* nativeClass = nullptr,
                            script::TEvalInstanceFactory instanceClass = nullptr);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    script::TNativeObject* CreateInstance(script::TSystemEval* eval, script::TEvalObject* obj,
                                          script::TEvalFuncArgs* args, script::TEvalState* state) override;
};

// The first and last day of the month of date.
void MonthRange(platform::base::TDateTime date, platform::base::TDateTime& first, platform::base::TDateTime& last);

} // namespace orv::objects
