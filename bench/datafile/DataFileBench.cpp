// Rendering and parsing a data file of about 20 MB: the exchange document
// (typed elements, full escaping, the identity list) against the plain XML
// tree with generic elements reading the same text, in the same run.

#include "config/exchange/TDataFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

using namespace orv;

namespace {

// 20 MiB, that is 20971520 bytes.
constexpr size_t kTargetBytes = 20u << 20;

// OBJECT elements with identities, titles, a data row and entries.
std::string BuildText(int& elements)
{
    config::TDataFile file;
    file.OpenDataText("<xml />");
    // own is the number this identity gets in the file; every object reference and ID element
    // below carries it.
    const int own = file.DatabaseNumber("{A0000000-0000-0000-0000-00000000000A}", "GEN_OBJ", "Bench");
    core::TXMLNode* section = file.GetSection("OBJECT");
    elements = 0;
    size_t bytes = 0;
    // Stops on an estimate, not on measured text: at 520 bytes an object the loop makes 40330
    // objects, IDs 1000 to 41329, and elements ends at 282310.
    for (int id = 1000; bytes < kTargetBytes; ++id) {
        auto* obj = static_cast<config::TXMLObject*>(core::XMLAddChild(section, "OBJ"));
        obj->SetStr("GID", config::MakeObjectRef(own, 100 + id % 50));
        obj->SetBool("FG", false);
        obj->SetDateTime("DATE", 45000 + id % 365);
        obj->SetStr("NUMBER", std::to_string(id));
        obj->SetStr("USNAME", "SYSDBA");
        auto* ident = static_cast<config::TXMLID*>(core::XMLAddChild(obj, "ID"));
        ident->SetInt("ID", id);
        ident->SetInt("DB", own);
        // The tab here, the quotes and ampersand below, and the CR LF in NOTES all need escaping
        // in the rendered text.
        ident->SetStr("TITLE", "Document number " + std::to_string(id) + "\twith a tab");
        auto* tr = static_cast<config::TXMLTranslate*>(core::XMLAddChild(obj, "TRANSLATE"));
        tr->SetStr("LANG", "ENG");
        tr->SetStr("TITLE", "Document \"" + std::to_string(id) + "\" & more");
        core::TXMLNode* data = core::XMLAddChild(obj, "DATA");
        data->SetAttribute("ID", std::to_string(id));
        data->SetAttribute("AMOUNT", std::to_string(id * 3) + ".25");
        data->SetAttribute("NOTES", "line one\r\nline two");
        for (int k = 0; k < 2; ++k) {
            auto* t = static_cast<config::TXMLTRANSACTION*>(core::XMLAddChild(obj, "TRANSACTION"));
            t->SetInt("ISAUTO", 1);
            t->SetDateTime("XDATE", 45000 + id % 365);
            t->SetDouble("XSUM", id * 1.5 + k);
            t->SetStr("DR", config::MakeObjectRef(own, 31));
            t->SetStr("CR", config::MakeObjectRef(own, 32 + k));
        }
        // Seven per object toward the elements count that every rate is based on.
        elements += 7;
        bytes += 520; // about what one object renders to
    }
    return file.SaveToString();
}

struct TInput
{
    // Declared before text, so it is already zero when BuildText writes to it during text's
    // initialization.
    int elements = 0;
    std::string text = BuildText(elements);
};

TInput& Input()
{
    // Built on the first call only; main calls Input() before the benchmarks, so building the text
    // is timed by none of them.
    static TInput input;
    return input;
}

// Bytes glibc's malloc has handed out and not taken back, process wide.
size_t HeapInUse() { return mallinfo2().uordblks; }

struct TFigures
{
    double parseRate = 0, renderRate = 0;
    size_t documentBytes = 0;
};
// Filled by the benchmarks of each kind and compared in main after they all run.
TFigures g_exchange, g_generic;

template <class Document, class Open>
void Parse(benchmark::State& state, TFigures& figures, Open open)
{
    const TInput& in = Input();
    double seconds = 0;
    int64_t elements = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        auto start = std::chrono::steady_clock::now();
        {
            Document doc;
            open(doc, in.text);
            // Stopped while doc still exists, so destroying the document is not timed.
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // Heap growth while doc is alive: what the parsed document holds.
            figures.documentBytes = HeapInUse() - before;
        }
        // Each iteration counts the whole file's elements.
        elements += in.elements;
    }
    // The library divides by its own measured time; parseRate below uses only the summed open
    // time.
    state.counters["elements/s"] = benchmark::Counter(static_cast<double>(elements), benchmark::Counter::kIsRate);
    state.counters["MB held"] = static_cast<double>(figures.documentBytes) / (1 << 20);
    figures.parseRate = seconds > 0 ? elements / seconds : 0;
}

template <class Document, class Open>
void Render(benchmark::State& state, TFigures& figures, Open open)
{
    const TInput& in = Input();
    // Parsed once outside the loop, so only SaveToString is timed.
    Document doc;
    open(doc, in.text);
    double seconds = 0;
    int64_t elements = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::string text = doc.SaveToString();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Keeps the rendered text from being optimized away.
        benchmark::DoNotOptimize(text.data());
        elements += in.elements;
    }
    state.counters["elements/s"] = benchmark::Counter(static_cast<double>(elements), benchmark::Counter::kIsRate);
    figures.renderRate = seconds > 0 ? elements / seconds : 0;
}

// Adapters giving both document kinds one open signature for the templates.
void OpenExchange(config::TDataFile& file, const std::string& text) { file.OpenDataText(text); }
void OpenGeneric(core::TXMLTree& tree, const std::string& text) { tree.LoadFromString(text); }

void BM_ParseExchange(benchmark::State& state) { Parse<config::TDataFile>(state, g_exchange, OpenExchange); }
void BM_ParseGeneric(benchmark::State& state) { Parse<core::TXMLTree>(state, g_generic, OpenGeneric); }
void BM_RenderExchange(benchmark::State& state) { Render<config::TDataFile>(state, g_exchange, OpenExchange); }
void BM_RenderGeneric(benchmark::State& state) { Render<core::TXMLTree>(state, g_generic, OpenGeneric); }

} // namespace

// Three iterations each, run in this order, the plain tree before the exchange document.
BENCHMARK(BM_ParseGeneric)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseExchange)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderGeneric)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenderExchange)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Input();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Taken after all benchmarks, so ru_maxrss covers the whole run.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("Data file of %.1f MB, %d elements\n", Input().text.size() / 1048576.0, Input().elements);
    // A rate stays 0 when its benchmark was filtered out, and then the line is skipped.
    if (g_generic.parseRate > 0 && g_exchange.parseRate > 0)
        std::printf("Parse: exchange %.0f elements/s, plain tree %.0f elements/s, ratio %.2f\n",
                    g_exchange.parseRate, g_generic.parseRate, g_exchange.parseRate / g_generic.parseRate);
    if (g_generic.renderRate > 0 && g_exchange.renderRate > 0)
        std::printf("Render: exchange %.0f elements/s, plain tree %.0f elements/s, ratio %.2f\n",
                    g_exchange.renderRate, g_generic.renderRate, g_exchange.renderRate / g_generic.renderRate);
    // Only the divisor is checked before the ratio.
    if (g_generic.documentBytes > 0)
        std::printf("Document in memory: exchange %.1f MB, plain tree %.1f MB, ratio %.2f; process peak %.1f MB\n",
                    g_exchange.documentBytes / 1048576.0, g_generic.documentBytes / 1048576.0,
                    static_cast<double>(g_exchange.documentBytes) / g_generic.documentBytes,
                    usage.ru_maxrss / 1024.0);
    return 0;
}
