// libFuzzer target for the report's two stream formats. Any bytes read as a
// design (component stream) or as prepared pages end in a clean error or in
// a report that saves, reads back and saves to the same bytes; prepared
// pages (of today's layout and of the older one whose pages are pictures)
// also unpack, measure and export to PDF, where every size read ends up in
// arithmetic and every picture (bitmap, metafile, icon) is decoded or
// played record by record.

#include "reports/FrEngine.h"
#include "reports/ReportScript.h"
#include "reports/TfrPdfExport.h"
#include "reports/TfrReport.h"

#include "platform/base/Exception.h"
#include "platform/base/Stream.h"
#include "script/SysLib.h"
#include "script/SystemEval.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace orv::reports;
using orv::platform::base::Exception;
using orv::platform::base::TMemoryStream;

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// The engine as the tests start it: fixed text metrics, the fake printer,
// a UI that never waits.
void StartEngine()
{
    static const bool started = [] {
        orv::script::EvalEngineStart();
        orv::script::RegisterSysLib();
        StartReportEngine();
        SetReportTextMetrics(std::make_unique<TfrFixedTextMetrics>(7));
        SetReportPrinter(std::make_unique<TfrFakePrinter>());
        SetReportUI(std::make_unique<TfrHeadlessUI>());
        return true;
    }();
    (void)started;
}

// In its default state, as the product loads a report: a property set
// before the load would stand wherever the stream leaves its default.
std::unique_ptr<TfrReport> NewReport()
{
    return std::make_unique<TfrReport>(nullptr);
}

std::string SaveDesign(TfrReport& r)
{
    TMemoryStream s;
    r.SaveDesign(s);
    return s.Data();
}

std::string SavePrepared(TfrReport& r)
{
    TMemoryStream s;
    r.SavePrepared(s);
    return s.Data();
}

void Design(const std::string& data)
{
    auto report = NewReport();
    try {
        TMemoryStream in(data);
        report->LoadDesign(in);
    } catch (const Exception&) {
        return;
    }
    std::string saved;
    try {
        saved = SaveDesign(*report);
    } catch (const Exception&) {
        return; // a tree the writer refuses, by name
    }
    auto again = NewReport();
    TMemoryStream in(saved);
    again->LoadDesign(in);
    Check(SaveDesign(*again) == saved);
}

void Prepared(const std::string& data)
{
    auto report = NewReport();
    try {
        TMemoryStream in(data);
        report->LoadPrepared(in);
        for (int i = 0; i < report->EMFPages.Count(); ++i) {
            report->EMFPages.ObjectsToPage(i);
            report->EMFPages.PageToObjects(i);
        }
    } catch (const Exception&) {
        return;
    }
    const std::string saved = SavePrepared(*report);
    auto again = NewReport();
    TMemoryStream in(saved);
    again->LoadPrepared(in);
    Check(SavePrepared(*again) == saved);
    try {
        (void)PreparedToPdf(*again);
    } catch (const Exception&) {
        // a picture that cannot be read, named
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    StartEngine();
    const std::string data(reinterpret_cast<const char*>(bytes), size);
    Design(data);
    Prepared(data);
    return 0;
}
