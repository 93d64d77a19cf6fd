#pragma once

#include "reports/ReportScript.h"
#include "reports/TfrBand.h"
#include "reports/TfrBandView.h"
#include "reports/TfrDataset.h"
#include "reports/TfrMemoView.h"
#include "reports/TfrReport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::reports::test {

// Rows of an in-memory table: column names and values.
struct TTable
{
    std::vector<std::string> Columns;
    std::vector<std::vector<platform::base::TVariant>> Rows;
};

// A data source over named in-memory tables: the band's SQL text names the
// table. A table name followed by "/COL=MASTERCOL" keeps the rows whose COL
// equals the master band's current MASTERCOL.
class TMemoryDataset : public TfrDataset
{
public:
    TMemoryDataset(TfrDataBandView* view, std::map<std::string, TTable>* tables);
    void Open(script::TPrivateVariables* variables, const std::string& sql) override;
    void First() override;
    void Next() override;
    void Prior() override;
    bool Eof() override;
    bool FieldValue(const std::string& name, platform::base::TVariant& value) override;
    bool CanEnd() const override { return true; }

private:
    void Filter();
    std::map<std::string, TTable>* m_tables;
    std::string m_table, m_column, m_masterColumn;
    std::vector<size_t> m_rows;
    int m_pos = 0;
};

// Engine started, fixed text metrics (7 pixels per character), the fake A4
// printer and a headless UI; tables for the memory data source.
class ReportTest : public ::testing::Test
{
public:
    static void StartEngine();
    static void StopEngine();
    static TfrHeadlessUI& UI();
    static std::unique_ptr<TfrReport> NewReport();
    static TfrPage* AddPage(TfrReport& r);
    // Runs r. The run reads the design back when it ends, so its pages are
    // new: page, a page of r, becomes the new one at its place.
    static bool Prepare(TfrReport& r, TfrPage*& page);
    static TfrBandView* AddBand(TfrPage* page, int kind, const std::string& name, int top, int height);
    static TfrMemoView* AddMemo(TfrPage* page, const std::string& name, int x, int y, int w, int h,
                                const std::string& formula);
    // A sub-report on page, 200 x 20 at (x, y), showing the page numbered subPage.
    static TfrSubReportView* AddSubReport(TfrPage* page, const std::string& name, int x, int y, int subPage);
    // One line per prepared page and per object on it.
    static std::string Dump(TfrReport& r);

protected:
    void SetUp() override;
    void TearDown() override;


    std::map<std::string, TTable> tables;
};

std::string Bytes(const std::string& data);
// Output of a command, runs of blanks squeezed to one (the poppler tools
// check our PDF files).
std::string Command(const std::string& cmd);

// A prepared report in the older layout whose pages are pictures: the
// printer list (one string of CR LF lines, one-byte length), the page count,
// and per page its paper and its picture.
struct TOldPage
{
    int Size = 9, Width = 2100, Height = 2970;
    int Orientation = 0;
    bool UseMargins = false;
    std::string Picture;
};
std::string MetafileLayoutFile(const std::string& printers, const std::vector<TOldPage>& pages);

} // namespace orv::reports::test
