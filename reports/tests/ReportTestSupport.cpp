/*
 * Gives report tests an in-memory data source for data bands and a fixture that starts, configures
 * and stops the report engine around each test. TMemoryDataset reads its band's SQL text in Open
 * as a table name with an optional column pair. Filter keeps the indices of matching rows, and
 * First calls Filter again so a detail band follows the master band's current record.
 * ReportTest::SetUp resets the engine's global settings and installs a factory that builds
 * TMemoryDataset over the fixture's tables, and TearDown clears that factory before shutting the
 * evaluator down. The other helpers build reports, render prepared pages as text and write byte
 * layouts.
 */
#include "reports/tests/ReportTestSupport.h"

#include "platform/base/FormatText.h"
#include "platform/base/Text.h"
#include "script/SysLib.h"
#include "script/SystemEval.h"

#include "testsupport/Command.h"

#include <cstdio>

namespace orv::reports::test {

using platform::base::TVariant;

TMemoryDataset::TMemoryDataset(TfrDataBandView* view, std::map<std::string, TTable>* tables)
    : TfrDataset(view), m_tables(tables)
{}

void TMemoryDataset::Open(script::TPrivateVariables* variables, const std::string& sql)
{
    TfrDataset::Open(variables, sql);
    // Trailing CR, LF and blanks are stripped, so a memo line such as "T\r\n" names table "T".
    std::string text = sql;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // "D/ID=MID" splits into table D, column ID and master column MID. Without '=', eq is npos and
    // npos + 1 wraps to 0, so "D/ID" sets both columns to "ID".
    size_t slash = text.find('/');
    m_table = text.substr(0, slash);
    if (slash != std::string::npos) {
        std::string cond = text.substr(slash + 1);
        size_t eq = cond.find('=');
        m_column = cond.substr(0, eq);
        m_masterColumn = cond.substr(eq + 1);
    }
    // The base Open has already run when an unknown table throws.
    if (!m_tables->count(m_table))
        throw platform::base::Exception("Table unknown: " + m_table);
    Filter();
}

void TMemoryDataset::Filter()
{
    m_rows.clear();
    const TTable& t = m_tables->at(m_table);
    TVariant master;
    // An empty m_column means no "/" part was given, and every row is kept.
    bool filtered = !m_column.empty();
    if (filtered) {
        // A sub-detail band takes its master value from the detail band and not from the master
        // band. If that band, its data set or the field is missing, the early return leaves m_rows
        // empty, so the dataset has no records.
        TfrBand* b = View && View->ParentPage ? View->ParentPage->Bands[btMasterData] : nullptr;
        if (View && View->Parent && View->Parent->Typ == btSubDetailData)
            b = View->ParentPage->Bands[btDetailData];
        if (!b || !b->DataSet || !b->DataSet->FieldValue(m_masterColumn, master))
            return;
    }
    // Columns are matched ignoring case. An unknown column leaves col equal to the column count,
    // so the row loop below keeps nothing.
    size_t col = 0;
    if (filtered)
        for (; col < t.Columns.size() && !platform::base::SameText(t.Columns[col], m_column); ++col) {
        }
    // Values are compared as text, so the number 1 matches the string "1".
    for (size_t i = 0; i < t.Rows.size(); ++i)
        if (!filtered || (col < t.Columns.size() && t.Rows[i][col].AsString() == master.AsString()))
            m_rows.push_back(i);
}

void TMemoryDataset::First()
{
    // Filtering again here picks up the master band's new current record.
    Filter();
    m_pos = 0;
    TfrDataset::First();
}

void TMemoryDataset::Next()
{
    // m_pos stops at m_rows.size(), which is the one-past-the-end position that Eof tests.
    if (m_pos < int(m_rows.size()))
        ++m_pos;
    TfrDataset::Next();
}

void TMemoryDataset::Prior()
{
    if (m_pos > 0)
        --m_pos;
    TfrDataset::Prior();
}

bool TMemoryDataset::Eof()
{
    // The base class can decide the end itself (a record count or a GetEOF handler, for example),
    // and that answer then wins over the row position.
    bool decided;
    bool eof = BaseEof(decided);
    return decided ? eof : m_pos >= int(m_rows.size());
}

bool TMemoryDataset::FieldValue(const std::string& name, TVariant& value)
{
    const TTable& t = m_tables->at(m_table);
    for (size_t c = 0; c < t.Columns.size(); ++c)
        if (platform::base::SameText(t.Columns[c], name)) {
            // A known column past the last row still returns true, with a Null value.
            value = m_pos < int(m_rows.size()) ? t.Rows[m_rows[size_t(m_pos)]][c] : TVariant::Null();
            return true;
        }
    return false;
}

void ReportTest::SetUp()
{
    StartEngine();
    // The factory captures this and hands out a pointer to tables, so StopEngine must clear it
    // before the fixture goes away.
    DataSourceClass() = [this](TfrDataBandView* view) { return std::make_unique<TMemoryDataset>(view, &tables); };
}

void ReportTest::StartEngine()
{
    // Shutting down first and resetting the eval and format settings keeps one test's engine state
    // from leaking into the next.
    script::EvalEngineShutdown();
    script::EvalSettings() = script::TEvalSettings{};
    platform::base::FormatSettings() = platform::base::TFormatSettings{};
    script::EvalEngineStart();
    script::RegisterSysLib();
    StartReportEngine();
    SetReportTextMetrics(std::make_unique<TfrFixedTextMetrics>(7));
    SetReportPrinter(std::make_unique<TfrFakePrinter>());
    SetReportUI(std::make_unique<TfrHeadlessUI>());
    // Resetting the engine state and the object counter makes each test start from the same state.
    frEngine() = TfrEngineState{};
    frObjectCounter() = 0;
}

void ReportTest::TearDown() { StopEngine(); }

void ReportTest::StopEngine()
{
    // Every factory and the main evaluator are cleared before DoneReportScript and the engine
    // shutdown, so nothing the fixture captured is called during teardown.
    DataSourceClass() = nullptr;
    ReportClass() = nullptr;
    BandSQLGenerator() = nullptr;
    script::MainEvaluator() = nullptr;
    DoneReportScript();
    script::EvalEngineShutdown();
}

TfrHeadlessUI& ReportTest::UI() { return static_cast<TfrHeadlessUI&>(ReportUI()); }

std::unique_ptr<TfrReport> ReportTest::NewReport()
{
    auto r = std::make_unique<TfrReport>(nullptr);
    r->SetName("Report1");
    r->ShowProgress = false;
    return r;
}

TfrPage* ReportTest::AddPage(TfrReport& r)
{
    TfrPage* p = r.Pages.Add();
    p->SetName("Page" + std::to_string(r.Pages.Count()));
    return p;
}

bool ReportTest::Prepare(TfrReport& r, TfrPage*& page)
{
    // The index is found before Prepare because Prepare replaces the pages. If page is not in r,
    // index equals Count and page becomes nullptr.
    int index = 0;
    while (index < r.Pages.Count() && r.Pages[index] != page)
        ++index;
    const bool prepared = r.Prepare();
    page = index < r.Pages.Count() ? r.Pages[index] : nullptr;
    return prepared;
}

TfrBandView* ReportTest::AddBand(TfrPage* page, int kind, const std::string& name, int top, int height)
{
    TfrBandView* b = CreateBandViewByKind(kind, page->Owner());
    b->SetName(name);
    b->SetBounds(0, top, 600, height);
    b->SetParentComponent(page);
    return b;
}

TfrMemoView* ReportTest::AddMemo(TfrPage* page, const std::string& name, int x, int y, int w, int h,
                                 const std::string& formula)
{
    auto* m = static_cast<TfrMemoView*>(CreateViewByKind(gtMemo, "", page->Owner()));
    m->SetName(name);
    m->SetBounds(x, y, w, h);
    m->Memo.List().Add(formula);
    m->SetParentComponent(page);
    return m;
}

TfrSubReportView* ReportTest::AddSubReport(TfrPage* page, const std::string& name, int x, int y, int subPage)
{
    auto* v = static_cast<TfrSubReportView*>(CreateViewByKind(gtSubReport, "", page->Owner()));
    v->SetName(name);
    v->SetBounds(x, y, 200, 20);
    v->SubPage = subPage;
    v->SetParentComponent(page);
    return v;
}

std::string ReportTest::Dump(TfrReport& r)
{
    std::string out;
    for (int i = 0; i < r.EMFPages.Count(); ++i) {
        TfrPage* p = r.EMFPages.ObjectsToPage(i);
        out += "page " + std::to_string(i + 1) + "\n";
        for (TfrView* v : p->Objects) {
            char buf[96];
            // Each object line shows its type number, position and size, e.g. "  0 0,12 200x16".
            std::snprintf(buf, sizeof buf, "  %d %d,%d %dx%d", int(v->Typ), v->x, v->y, v->dx, v->dy);
            out += buf;
            std::string text;
            for (const auto& line : v->Memo.List().Items()) {
                std::string l = line;
                // '\1' characters are removed from each memo line, and the lines are joined with
                // '|'.
                std::erase(l, '\1');
                text += (text.empty() ? "" : "|") + l;
            }
            if (!text.empty())
                out += " " + text;
            out += "\n";
        }
    }
    return out;
}

// Output of a command (the poppler tools check our PDF files).
std::string Command(const std::string& cmd)
{
    const std::string out = orv::testing::CommandOutput(cmd);
    // Runs of blanks become one: the tools align their columns.
    std::string squeezed;
    for (char c : out)
        if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' '))
            squeezed += c;
    return squeezed;
}

std::string Bytes(const std::string& data)
{
    std::string out;
    // Four bytes fit the two hex digits, the blank and the terminator; byte 10 gives "0A ".
    char buf[4];
    for (unsigned char c : data) {
        std::snprintf(buf, sizeof buf, "%02X ", c);
        out += buf;
    }
    return out;
}

std::string MetafileLayoutFile(const std::string& printers, const std::vector<TOldPage>& pages)
{
    // Writes v as little-endian, low byte first: 0x0102 with 2 bytes gives bytes 02 01.
    auto le = [](std::string& d, uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k)
            d += char((v >> (8 * k)) & 0xFF);
    };
    std::string d;
    // The length byte is printers.size() cast to char.
    d += char(printers.size());
    d += printers;
    le(d, uint32_t(pages.size()), 4);
    for (const auto& p : pages) {
        // next is the absolute offset just past this page's picture: the current size plus the 16
        // header bytes plus the picture. For printers "HP 51" and a 100-byte picture, the first
        // page gives 10 + 16 + 100 = 126.
        uint32_t next = uint32_t(d.size() + 4 + 2 + 4 + 4 + 1 + 1 + p.Picture.size());
        le(d, next, 4);
        le(d, uint32_t(p.Size), 2);
        le(d, uint32_t(p.Width), 4);
        le(d, uint32_t(p.Height), 4);
        d += char(p.Orientation);
        d += char(p.UseMargins ? 1 : 0);
        d += p.Picture;
    }
    return d;
}

} // namespace orv::reports::test
