#pragma once

#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/base/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::platform::data {
class TDataSet;
class TDataSource;
class TIBDataSet;
} // namespace orv::platform::data
namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
} // namespace orv::platform::db
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TTabSheet;
class TTreeNode;
class TTreeView;
} // namespace orv::platform::ui

namespace orv::objects {

class TCustomDBMemo;
class TObjTranslateScroll;

// Flag bits of a group behind the dialog's check boxes.
namespace gf {
enum : int32_t {
    DateFilter = 1,
    ShowDate = 8,
    ShowNumber = 16,
    ShowNames = 256,
    TranslateItems = 512,
};
}

// "Object properties": what the database keeps about one object besides its
// table row.
class TfmObjectProperty : public core::TfmT2Def, public core::IUnsavedWork
{
    ORV_CLASS(TfmObjectProperty, core::TfmT2Def)

public:
    explicit TfmObjectProperty(platform::component::TComponent* owner);
    ~TfmObjectProperty() override;

    // One grid page: its data set on the window's transaction.
    struct TGridPage
    {
        platform::ui::TTabSheet* Sheet = nullptr;
        platform::data::TIBDataSet* Data = nullptr;
        platform::data::TDataSource* Source = nullptr;
        platform::grid::TDBGrid* Grid = nullptr;
    };

    platform::ui::TPageControl* pcMain;
    platform::ui::TTabSheet* tsCommon;
    platform::ui::TEdit* edCaption;
    platform::ui::TEdit* edHardCode;
    platform::ui::TEdit* edLinkTo;
    platform::ui::TEdit* edModifiedBy;
    platform::ui::TEdit* edLastChange;
    platform::ui::TCheckBox* cbShowDate;
    platform::ui::TCheckBox* cbShowNumber;
    platform::ui::TCheckBox* cbDateFilter;
    platform::ui::TCheckBox* cbTranslate;
    platform::ui::TTabSheet* tsSecurity;
    platform::ui::TButton* btAccess;
    platform::ui::TButton* btDateAccess;
    platform::ui::TTabSheet* tsTables;
    platform::ui::TComboBox* cbKind;
    platform::ui::TComboBox* cbMaster;
    platform::ui::TComboBox* cbStyle;
    platform::ui::TTreeView* tvTables;
    platform::ui::TButton* btTransactions;
    platform::ui::TButton* btRepository;
    TGridPage Notes;
    // The current note's text, bound to NOTETEXT.
    TCustomDBMemo* mmNote;
    // Over the notes: a new note (Ins in the grid does the same).
    platform::ui::TButton* btNewNote = nullptr;
    TGridPage DateRange;
    TGridPage Names;
    platform::ui::TComboBox* cbNameSpace;
    platform::ui::TCheckBox* cbShowNames;
    TGridPage Variables;
    platform::ui::TTabSheet* tsTranslate;
    TObjTranslateScroll* Translate;
    TGridPage DBLink;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;
    platform::ui::TButton* btApply;
    // Over the variables grid when the object's folder has no variable
    // space: why nothing can be kept there.
    platform::ui::TLabel* lbNoVariables = nullptr;

    void LoadObject(int id);
    void Apply();
    // OK: what every page holds typed is stored, then the window closes; a
    // refused row keeps it open.
    void Ok();
    // Stores the typed rows of the grid pages, the typed note, the typed
    // translations and the common page.
    void StoreTyped();
    // Whether any page holds what was typed and not stored; the cell editors
    // and the note text write into their rows first.
    bool HasUnsavedWork();
    bool SaveOrDropUnsavedWork() override;
    // Refills "Kind" and "Style" for the master chosen in "Master".
    void MasterChanged();
    void ShowPage(platform::ui::TTabSheet* page);
    void ExpandTable(platform::ui::TTreeNode* node);

    int ObjectID() const { return m_id; }
    bool IsFolder() const { return m_isFolder; }
    int GroupID() const { return m_group; }
    int LedgerID() const { return m_ledger; }
    int LinkTo() const { return m_linkTo; }
    int32_t GroupFlags() const { return m_flags; }
    int ViewID() const { return m_viewID; }
    int StyleID() const { return m_styleID; }
    const std::string& MasterName() const { return m_master; }
    // The view and style ids behind the items of "Kind" and "Style".
    const std::vector<int>& KindIDs() const { return m_kindIDs; }
    const std::vector<int>& StyleIDs() const { return m_styleIDs; }
    platform::db::TIBTransaction& Transaction() { return *m_transaction; }

protected:
    // The title bar's X and Esc ask about what was typed; OK has stored it
    // and Cancel forgets it.
    void DoClose(platform::ui::TCloseAction& action) override;
    void DoHide() override;
    bool DoKeyDown(int& key, platform::ui::TShiftState shift) override;

private:
    void BuildControls();
    TGridPage MakeGridPage(const char* name, const char* caption);
    void OpenGridPage(TGridPage& page);
    void CommitPage();
    // A note being typed is kept before its page's transaction commits.
    void PostNote();
    // The page's typed row (cell editor included) posted, or a new row
    // nobody typed into dropped.
    void PostPage(TGridPage& page);
    // Every typed row and the typed translations forgotten: Cancel.
    void DropTyped();
    // A row typed on a grid page, as it stood before OK posted it.
    struct TTypedRow
    {
        TGridPage* Page = nullptr;
        bool Inserted = false;
        int RecNo = 0;
        std::vector<std::pair<std::string, platform::base::TVariant>> Values;
    };
    // The rows OK posted taken back when the rest of its storing is
    // refused: the database is as before, the rows are typed again.
    void TakeBack(const std::vector<TTypedRow>& posted);
    // The pages whose rows a person types.
    std::vector<TGridPage*> EditPages();
    // What Apply writes, as the common and tables pages show it.
    struct TCommonChange
    {
        bool Group = false;
        int32_t Flags = 0;
        int ViewID = 0;
        int StyleID = 0;
        int NameSpace = 0;
        bool Title = false;
        std::string TitleText;
        int ListView = 0;
    };
    TCommonChange CommonChange() const;
    // The change's statements, in the transaction of the given statement;
    // the caller commits.
    void WriteCommon(platform::db::TIBSQL& write, const TCommonChange& change);
    // After the commit: the window, the group cache and the explorers show
    // what is stored now.
    void CommonWritten(const TCommonChange& change);
    // The typed row of the page being left posted; a refusal keeps the
    // page, with the error shown.
    void LeavePage(bool& allowChange);
    void PostLastPage();
    // A new variable belongs to the variable space and key shown.
    void NewVariable(platform::data::TDataSet* dataSet);
    int VariableKey() const;
    void FillLists();
    void BuildTableTree();
    void FillNameSpaces();
    int32_t CheckedFlags() const;
    void SetChanged();
    int SelectedNameSpace() const;
    int SelectedView() const;
    int SelectedStyle() const;

    int m_id = 0;
    bool m_isFolder = false;
    int m_parent = 0;
    int m_group = 0;
    int m_ledger = 0;
    int m_linkTo = 0;
    int32_t m_flags = 0;
    int m_viewID = 0;
    int m_styleID = 0;
    // What "Kind" and "Style" showed when loaded or applied. A shortcut's
    // lists are its target's and may not hold its folder's view: only a
    // choice the person made is written.
    int m_shownViewID = 0;
    int m_shownStyleID = 0;
    int m_varSpace = 0;
    int m_nameSpace = 0;
    std::string m_master;
    std::string m_title;
    bool m_namesEditable = false;
    std::string m_firstCaption;
    std::vector<int> m_kindIDs;
    std::vector<int> m_styleIDs;
    std::vector<int> m_nameSpaceIDs;
    std::unique_ptr<platform::db::TIBTransaction> m_transaction;
    platform::ui::TTabSheet* m_lastPage = nullptr;
    bool m_loading = false;
    // OK or Cancel decided what becomes of the typed input: no question.
    bool m_decided = false;
    // While OK stores the pages, their posts wait for one commit.
    bool m_holdCommits = false;
};

// The table configuration's windows behind "Transactions" (the posting
// rules of a folder's table) and "Repository" (a table's fields); the
// table configuration part fills them.
using TTableRulesOpener = std::function<void(int folderID, const std::string& tableName)>;
using TTableRepositoryOpener = std::function<void(const std::string& tableName)>;
void SetTableWindowOpeners(TTableRulesOpener rules, TTableRepositoryOpener repository);

// Every open properties window, for ShowObjectProperties.
const std::vector<TfmObjectProperty*>& OpenPropertyWindows();

} // namespace orv::objects
