#pragma once

// The account detail: a frame listing, for the month of a work date, the
// objects of an account's next analytic level with their balances (or the
// accounts one object is used in), with a summary of the current row and
// drill-down into the next level, the row's entries and its balance; and
// the window around it.

#include "accounting/AccountDetailQuery.h"
#include "core/TfmT2Def.h"
#include "objects/TfrGroupFrame.h"
#include "script/EvalValue.h"

#include <functional>
#include <memory>

namespace orv::platform::db {
class TIBSQL;
class TIBTransaction;
}
namespace orv::platform::data {
class TDataSource;
class TIBDataSet;
}
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::os {
class TTimer;
}
namespace orv::platform::ui {
class TButton;
class TLabel;
class TMenuItem;
class TPanel;
class TPopupMenu;
}

namespace orv::accounting {

class TfrAccountDetail : public objects::TfrGroupFrame
{
    ORV_CLASS(TfrAccountDetail, objects::TfrGroupFrame)

public:
    explicit TfrAccountDetail(platform::component::TComponent* owner);
    ~TfrAccountDetail() override;

    platform::grid::TDBGrid* Grid = nullptr;
    platform::data::TIBDataSet* tb = nullptr;
    platform::data::TDataSource* DataSource1 = nullptr;
    platform::ui::TPanel* pnDetail = nullptr;
    // Summary boxes: opening balance, debit, credit of the amount, cost 1,
    // quantity 1, cost 2, quantity 2.
    platform::ui::TPanel* pnSum = nullptr;
    platform::ui::TPanel* pnDebit = nullptr;
    platform::ui::TPanel* pnCredit = nullptr;
    platform::ui::TPanel* pnPS1 = nullptr;
    platform::ui::TPanel* pnPD1 = nullptr;
    platform::ui::TPanel* pnPC1 = nullptr;
    platform::ui::TPanel* pnQty1 = nullptr;
    platform::ui::TPanel* pnQD1 = nullptr;
    platform::ui::TPanel* pnQC1 = nullptr;
    platform::ui::TPanel* pnPS2 = nullptr;
    platform::ui::TPanel* pnPD2 = nullptr;
    platform::ui::TPanel* pnPC2 = nullptr;
    platform::ui::TPanel* pnQty2 = nullptr;
    platform::ui::TPanel* pnQD2 = nullptr;
    platform::ui::TPanel* pnQC2 = nullptr;
    platform::os::TTimer* SummaryTimer = nullptr;
    platform::ui::TPopupMenu* PopupMenu1 = nullptr;
    platform::ui::TMenuItem* imDetail = nullptr;
    platform::ui::TMenuItem* imPrintDetail = nullptr;
    platform::ui::TMenuItem* imObjectDetail = nullptr;
    platform::ui::TMenuItem* imDebit = nullptr;
    platform::ui::TMenuItem* imCredit = nullptr;
    platform::ui::TMenuItem* imFilter = nullptr;
    platform::ui::TMenuItem* imFind = nullptr;
    platform::ui::TMenuItem* imRefresh = nullptr;
    platform::ui::TMenuItem* imGroup = nullptr;
    platform::ui::TMenuItem* imTitle = nullptr;
    platform::ui::TMenuItem* imDate = nullptr;
    platform::ui::TMenuItem* imNumber = nullptr;
    platform::ui::TMenuItem* imMoreInfo = nullptr;
    platform::ui::TMenuItem* imInsertAmount = nullptr;
    platform::ui::TMenuItem* imEditAmount = nullptr;
    platform::ui::TMenuItem* imObjectProperties = nullptr;

    // The window that hosts the frame: caption target, caller of the
    // windows opened from it.
    platform::ui::TCustomForm* HostForm = nullptr;
    TAccountDetailQuery Query;

    void OpenDetail(bool firstOpen);
    void CloseDetail();
    void ClearPath();
    // The current row as the query reads it; false on an empty list.
    bool CurrentRow(TDetailRow& row) const;
    // The account's own balance at the end of the month, path empty.
    double AccountClosingBalance();
    bool RowPath(int& account, int path[3]) const;
    // The summary of the current row, as the timer reads it.
    void ReadSummary();
    // The menu's enabling for the current row.
    void UpdateMenu();
    void DetailClick();

    // In the explorer: the folder's account for the explorer's date.
    void Activate() override;
    void Deactivate() override;
    int GetCurrentID() override { return Query.ACCN; }
    int32_t GetAllowedActions() override { return 0x1FC9F7; }
    void RefreshData() override;
    // Also "LEVEL1" and "LEVEL2", the path's outer objects, unless a script
    // already declared them.
    void SetVariables(script::TObjectVariables& vars) override;
    void SetWorkDate(int ledgerID, platform::base::TDateTime date) override;
    void GetWorkDate(platform::base::TDateTime& date, int& ledgerID) override;
    platform::base::TDateTime GetCurrentDate() override { return Query.Date; }
    int GetCurrentLedger() override { return Query.RID; }
    void InsertObject() override;
    void EditObject() override;
    void ShowBalance() override;
    // The explorer's Find, Search Next, Search Prior and Filter buttons.
    void Find() override;
    void FindNext() override;
    void FindPrior() override;
    void ShowFilter() override;
    void FocusContent() override;

private:
    void AfterOpen();
    void AddPriceFields();
    void RowChanged();
    void ToggleView(platform::ui::TMenuItem* item);
    void ClearSummary();
    void Amount(bool edit);

    std::unique_ptr<platform::db::TIBTransaction> tr;
    std::unique_ptr<platform::db::TIBSQL> SQL;
};

class TfmDetail;

// The window's printing: the view classes of mode 'P' of the frame's view,
// run through the filter-parameter screen. The reports part fills the
// factory; without it printing does nothing. The window keeps its printer
// (and with it the printer's screen) until it goes.
class IDetailPrinter
{
public:
    virtual ~IDetailPrinter() = default;
    virtual void Print(TfmDetail& window) = 0;
};
using TDetailPrinterFactory = std::function<std::unique_ptr<IDetailPrinter>()>;
void SetDetailPrinterFactory(TDetailPrinterFactory factory);

class TfmDetail : public core::TfmT2Def
{
    ORV_CLASS(TfmDetail, core::TfmT2Def)

public:
    explicit TfmDetail(platform::component::TComponent* owner);

    TfrAccountDetail* AccDetail = nullptr;
    platform::ui::TPanel* Panel1 = nullptr;
    platform::ui::TButton* btPrint = nullptr;
    platform::ui::TButton* btFind = nullptr;
    platform::ui::TButton* btSearchNext = nullptr;
    platform::ui::TButton* btSearchPrior = nullptr;
    platform::ui::TButton* btFilter = nullptr;
    platform::ui::TButton* btInsert = nullptr;
    platform::ui::TButton* btEdit = nullptr;
    platform::ui::TPanel* pnBottom = nullptr;
    platform::ui::TLabel* lbDate = nullptr;
    platform::ui::TButton* btOK = nullptr;
    platform::ui::TButton* btCancel = nullptr;

    // The object whose row is selected after the first open.
    int LocateID = 0;
    // What a script left to run on OK ("OnOk" of the script class).
    script::TEvalValue OnOkValue;
    // The script object OK tells ("_AFTEREDIT"): an object value, kept alive
    // here, or an object reference; NIL when the script gave none.
    script::TEvalValue SelectTarget;

    // "Print Detail" and btPrint.
    void PrintClick();

    // Selection mode: the OK panel shows, Enter and a double click confirm.
    void ShowSelect();
    bool Selecting() const;
    // Runs OnOkValue, tells the target and closes.
    void SelectOK();

    static TfmDetail* ShowAccountDetail(platform::ui::TCustomForm* caller, int accountId, int obj1, int obj2,
                                        int obj3, double date);
    static TfmDetail* ShowObjectDetail(platform::ui::TCustomForm* caller, int ledgerId, int objectId, double date);

    void AfterFindOrCreate() override;
    // Without a date edit in focus the calendar's date and ledger go to the
    // frame, which reads the list again.
    bool GetActiveDate(platform::base::TDateTime& date, int& ledgerId) override;
    bool SetActiveDate(int ledgerId, platform::base::TDateTime date) override;

protected:
    void DoShow() override;
    void DoHide() override;
    bool DoKeyDown(int& key, platform::ui::TShiftState shift) override;

private:
    std::unique_ptr<IDetailPrinter> m_printer;
};

// Fills the object layer's object-detail slot with the detail window.
void RegisterDetailWindow();

} // namespace orv::accounting
