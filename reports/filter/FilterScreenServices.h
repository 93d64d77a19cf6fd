#pragma once

// The filter-parameter screen where other windows ask for it: the
// transaction list's filter, the account detail window's printing and the
// report list's print command.

#include "accounting/TfmDetail.h"
#include "accounting/TfmTransactions.h"
#include "objects/explorer/TfmExplorer.h"
#include "reports/filter/TViewClassMenu.h"
#include "reports/filter/TfmEditScreen.h"

#include <memory>
#include <string>

namespace orv::reports::filter {

// The transaction list's screen: the period and the three level objects,
// the fixed ones read-only.
class TTransactionFilterScreen : public accounting::ITransactionFilterScreen
{
public:
    TTransactionFilterScreen();
    bool Execute(platform::ui::TCustomForm* caller, double& fromDate, double& toDate,
                 const int fixedObj[3]) override;
    void SetNote(const std::string& note) override;
    void ClearLevels() override;
    int LevelObject(int level) const override;

    TfmEditScreen* Screen() const { return m_hold.Screen; }

private:
    TEditScreenHold m_hold;
};

// The detail window's print menu.
class TDetailPrinter : public accounting::IDetailPrinter
{
public:
    TDetailPrinter() : m_menu(nullptr) {}
    void Print(accounting::TfmDetail& window) override;

    TViewClassMenu& Menu() { return m_menu; }
    TfmEditScreen* Screen() const { return m_hold.Screen; }

private:
    TViewClassMenu m_menu;
    TEditScreenHold m_hold;
};

// The explorer's filter of a view and its print entries.
class TExplorerFilterScreen : public objects::IExplorerFilterScreen
{
public:
    TExplorerFilterScreen();
    void Clear() override;
    bool LoadFilter(const objects::TClassConfiguration& viewClass, int filterID, objects::TSharedConf& conf,
                    platform::base::TDateTime date) override;
    void ShowFor(objects::TfmExplorer* explorer, const std::string& caption, std::function<void()> onOk,
                 std::function<void(bool ok)> onClose) override;
    void ApplyToQuery(objects::TSharedConf& conf) override;
    void SetParams(platform::data::TDataSet& dataSet) override;
    script::TPrivateVariables* Variables() override;
    std::vector<std::pair<std::string, platform::base::TVariant>> EqualValues() override;
    void RunReport(objects::TfmExplorer* explorer, const objects::TClassConfiguration& entry) override;

    TfmEditScreen* Screen() const { return m_hold.Screen; }

private:
    TEditScreenHold m_hold;
};

// Fills the accounting windows', the explorer's and the report list's slots.
void RegisterFilterScreens();

} // namespace orv::reports::filter
