#pragma once

#include "reports/TfrDataset.h"
#include "reports/TfrReport.h"

#include <functional>
#include <map>
#include <memory>

namespace orv::platform::db {
class TIBDatabase;
class TIBTransaction;
}
namespace orv::platform::data {
class TIBDataSet;
}
namespace orv::script {
class TKsTransaction;
}
namespace orv::core {
class TGenSQL;
class TTableSet;
}

namespace orv::reports {

// The database each report opens its own transaction on, and the table
// dictionary generated band SQL is built from; the main window sets both.
platform::db::TIBDatabase*& ReportDatabase();
core::TTableSet*& ReportTableSet();
// The title sub-select of the session for an id expression (empty alias).
std::function<std::string(const std::string& idExpr)>& ReportTitleSelect();

// The database report: its own transaction, started by the outermost
// preparation and committed when it ends; adds the caller's conditions to
// generated band SQL.
class TfrIBReport : public TfrReport
{
    ORV_CLASS(TfrIBReport, TfrReport)

public:
    explicit TfrIBReport(TComponent* owner);
    ~TfrIBReport() override;

    platform::db::TIBTransaction& Transaction() { return *m_transaction; }
    std::function<void(TfrIBReport*, core::TGenSQL*)> OnBandSQL;

    void AdjustBandSQL(core::TGenSQL* builder, TfrDataBandView* view) override;
    void BeforePrepare() override;
    void AfterPrepare() override;

private:
    std::unique_ptr<platform::db::TIBTransaction> m_transaction;
    // The transaction as scripts see it ("_TRANSACTION").
    std::unique_ptr<script::TKsTransaction> m_scriptTransaction;
    int m_depth = 0;
};

// Rows of a band's SQL, read on its report's transaction.
class TfrDataset_IBDATASET : public TfrDataset
{
public:
    explicit TfrDataset_IBDATASET(TfrDataBandView* view);
    ~TfrDataset_IBDATASET() override;

    platform::data::TDataSet* DataSet() override;
    void Open(script::TPrivateVariables* variables, const std::string& sql) override;
    void Close() override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;
    bool FieldValue(const std::string& name, platform::base::TVariant& value) override;
    bool SetFieldValue(const std::string& name, const platform::base::TVariant& value) override;
    bool CanEnd() const override { return true; }

private:
    std::unique_ptr<platform::data::TIBDataSet> m_dataSet;
    // Values scripts gave fields, by record number and upper-cased field
    // name: the report reads them, the database never sees them.
    std::map<std::pair<int, std::string>, platform::base::TVariant> m_assigned;
};

// The select for a band with AutoCreateSQL.
std::string GenerateBandSQL(TfrDataBandView* view);

} // namespace orv::reports
