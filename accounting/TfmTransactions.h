#pragma once

// The transaction list: the entries of one document, where its manual
// entries are added, edited and deleted, or the entries of an account on
// its debit or credit side within a period.

#include "accounting/LedgerService.h"
#include "accounting/TransactionQuery.h"
#include "core/TfmT2Def.h"

#include <functional>
#include <memory>
#include <string>

namespace orv::platform::db {
class TIBTransaction;
}
namespace orv::platform::data {
class TDataSource;
class TIBDataSet;
}
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::ui {
class TButton;
class TMenuItem;
class TPanel;
class TPopupMenu;
}

namespace orv::accounting {

// The list's filter screen as the Filter command shows it: the period and
// the level objects, the fixed ones read-only. False on Cancel.
class ITransactionFilterScreen : public ITransactionFilter
{
public:
    virtual bool Execute(platform::ui::TCustomForm* caller, double& fromDate, double& toDate,
                         const int fixedObj[3]) = 0;
    // What the list did not apply of the screen's values, "" when it applied
    // them all; the screen shows it to the user.
    virtual void SetNote(const std::string& note) = 0;
    // The level objects go back to none when the list shows.
    virtual void ClearLevels() {}
};
// Makes a list's filter screen; without one the lists run unfiltered and
// offer no Filter command.
using TTransactionFilterFactory = std::function<std::unique_ptr<ITransactionFilterScreen>()>;
void SetTransactionFilterFactory(TTransactionFilterFactory factory);

class TfmTransactions : public core::TfmT2Def
{
    ORV_CLASS(TfmTransactions, core::TfmT2Def)

public:
    explicit TfmTransactions(platform::component::TComponent* owner);
    ~TfmTransactions() override;

    platform::data::TIBDataSet* tb;
    platform::data::TDataSource* DataSource1;
    platform::grid::TDBGrid* Grid;
    platform::ui::TPanel* Panel1;
    platform::ui::TPanel* pnOD1;
    platform::ui::TPanel* pnOD2;
    platform::ui::TPanel* pnOD3;
    platform::ui::TPanel* pnOC1;
    platform::ui::TPanel* pnOC2;
    platform::ui::TPanel* pnOC3;
    platform::ui::TPanel* Panel2;
    // Over the grid, only for an account with sub-accounts: its entries
    // stand on them, so its own list is empty.
    platform::ui::TPanel* pnSubAccounts;
    platform::ui::TButton* btFind;
    platform::ui::TButton* btSearchNext;
    platform::ui::TButton* btSearchPrior;
    platform::ui::TButton* btFilter;
    platform::ui::TButton* btInsert;
    platform::ui::TButton* btEdit;
    platform::ui::TButton* btDelete;
    platform::ui::TPopupMenu* ppMain;
    platform::ui::TMenuItem* imObjectDetail;
    platform::ui::TMenuItem* imSearch;
    platform::ui::TMenuItem* imFilter;
    platform::ui::TMenuItem* imFind;
    platform::ui::TMenuItem* imSearchAgain;
    platform::ui::TMenuItem* imRefresh;
    platform::ui::TMenuItem* imInsert;
    platform::ui::TMenuItem* imEdit;
    platform::ui::TMenuItem* imDelete;

    int DocumentID = 0;
    int DebitAccount = 0;
    int CreditAccount = 0;
    int Obj[3] = {0, 0, 0};
    double DocumentDate = 0;
    double FromDate = 0, ToDate = 0;

    static TfmTransactions* ShowDocumentTransactions(platform::ui::TCustomForm* caller, int documentId);
    static TfmTransactions* ShowDebitTransactions(platform::ui::TCustomForm* caller, int accountId, int obj1,
                                                  int obj2, int obj3, double fromDate, double toDate);
    static TfmTransactions* ShowCreditTransactions(platform::ui::TCustomForm* caller, int accountId, int obj1,
                                                   int obj2, int obj3, double fromDate, double toDate);

    void AfterFindOrCreate() override;
    // Reads the entries again in a fresh read transaction.
    void OpenQuery();
    void RefreshList() { OpenQuery(); }
    // What the last statement noted about an ignored level filter.
    const std::string& FilterNote() const { return m_filterNote; }
    // The current row as an entry of the listed document.
    TEntry CurrentEntry() const;
    // Makes the row of that entry current (the first row when none is).
    void LocateEntry(const TEntry& entry);

    // The commands.
    void InsertClick();
    void EditClick();
    // Asks, then deletes the current entry.
    void DeleteClick();
    void FilterClick();
    void ObjectDetailClick();

protected:
    void DoShow() override;
    void DoHide() override;

private:
    TListMode Mode() const;
    void AfterOpen();
    void ShowSubAccounts(int account);
    void RowChanged();
    void PopupMenu();
    // Opens the editor with the list as caller.
    void OpenEditor(const TEntry& old);

    std::unique_ptr<platform::db::TIBTransaction> tr;
    std::unique_ptr<ITransactionFilterScreen> m_filter;
    std::string m_filterNote;
};

} // namespace orv::accounting
