// The same workloads in our script language and in Lua 5.4: a numeric loop,
// string building, procedure calls with recursion, an array sort with a code
// block, and a PRIVATE variable read from deep in a call chain. Prints each
// time and the ratio ours/Lua.
#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"
#include "platform/base/Text.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orv::script;

namespace {

struct Workload
{
    const char* name;
    const char* ours;  // the text run by the evaluator
    const char* lua;   // a Lua function body returning the result
};

const Workload workloads[] = {
    {"numeric loop", "s := 0\nFOR i := 1 STEP i := i + 1 WHILE i <= 20000\ns := s + i * 2\nENDFOR\nRETURN s",
     "local s = 0 for i = 1, 20000 do s = s + i * 2 end return s"},
    {"string building", "s := ''\nFOR i := 1 STEP i := i + 1 WHILE i <= 2000\ns := s + 'x'\nENDFOR\nRETURN s",
     "local s = '' for i = 1, 2000 do s = s .. 'x' end return s"},
    {"calls and recursion", "RETURN FIB(16)", "return fib(16)"},
    {"sort with code block", "a := MAKEARRAY(1000)\nASORT(a, {|x, y| x < y})\nRETURN a[1]",
     "local a = makearray(1000) table.sort(a, function(x, y) return x < y end) return a[1]"},
    {"deep PRIVATE lookup", "PRIVATE X := 1\nRETURN DEEP(40)", "X = 1 return deep(40)"},
};

const char* luaPrelude =
    "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function makearray(n) local a = {} local v = 7 for i = 1, n do v = (v * 31 + 11) % 1000 a[i] = v end "
    "return a end\n"
    "function deep(n) if n > 0 then return deep(n - 1) end local s = 0 for i = 1, 2000 do s = s + X end "
    "return s end\n";

// Merge sort: a block that is not a strict ordering can give a strange order
// but never reads outside the array. Its buffer is kept between sorts, as
// Lua's sort works in place: otherwise the allocator hands the pages back
// and faulting them in again outweighs the block calls measured here.
void MergeSort(TSystemEval& eval, std::vector<TEvalValue>& v, const TEvalValue& block, TEvalState* state)
{
    static std::vector<TEvalValue> tmp;
    tmp.resize(v.size());
    TEvalFuncArgs args;
    args.AddValue();
    args.AddValue();
    for (size_t width = 1; width < v.size(); width *= 2) {
        for (size_t lo = 0; lo < v.size(); lo += 2 * width) {
            size_t mid = std::min(lo + width, v.size()), hi = std::min(lo + 2 * width, v.size());
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                args.Raw(0) = v[j];
                args.Raw(1) = v[i];
                TEvalValue r;
                eval.EvalBlock(block, &args, nullptr, nullptr, nullptr, state, r);
                tmp[k++] = std::move(r.Type == evLogical && r.Logical ? v[j++] : v[i++]);
            }
            while (i < mid)
                tmp[k++] = std::move(v[i++]);
            while (j < hi)
                tmp[k++] = std::move(v[j++]);
        }
        v.swap(tmp);
    }
}

class Engines
{
public:
    Engines()
    {
        EvalEngineStart();
        RegisterSystemFunctions([](TEvalObjVMT& d) {
            d.AddMethod("MAKEARRAY", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue& result) {
                auto a = std::make_shared<TEvalArray>();
                int v = 7;
                for (int i = 0; i < args.AsInteger(0); ++i) {
                    v = (v * 31 + 11) % 1000;
                    a->AddValue() = TEvalValue::FromNumber(v);
                }
                result = TEvalValue::FromArray(a);
            });
            d.AddMethod("ASORT", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue&) {
                std::shared_ptr<TEvalArray> a = args.AsArray(0);
                MergeSort(*info.Evaluator, a->Values(), args.GetItem(1), info.State);
            });
        });
        auto loader = std::make_shared<TMemoryClassLoader>();
        loader->AddClass("SysLib", "SystemEval");
        loader->AddProcedure("SysLib", "FIB", "n", "IF n < 2\nRETURN n\nENDIF\nRETURN FIB(n - 1) + FIB(n - 2)");
        loader->AddProcedure("SysLib", "DEEP", "n",
                             "IF n > 0\nRETURN DEEP(n - 1)\nENDIF\nLOCAL s := 0\n"
                             "FOR i := 1 STEP i := i + 1 WHILE i <= 2000\ns := s + X\nENDFOR\nRETURN s");
        EvalClassLoader() = loader;
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));

        L = luaL_newstate();
        luaL_openlibs(L);
        if (luaL_dostring(L, luaPrelude) != LUA_OK)
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        for (size_t i = 0; i < std::size(workloads); ++i) {
            std::string fn = "function w" + std::to_string(i) + "() " + workloads[i].lua + " end";
            if (luaL_dostring(L, fn.c_str()) != LUA_OK)
                std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        }
    }
    ~Engines() { lua_close(L); }

    std::string RunOurs(size_t i)
    {
        TEvalSource source;
        source.Text = orv::platform::base::ToCrLf(workloads[i].ours);
        TEvalValue result;
        eval->Execute(source, nullptr, result);
        return EvalToDisplay(result);
    }
    std::string RunLua(size_t i)
    {
        lua_getglobal(L, ("w" + std::to_string(i)).c_str());
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::string err = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + err;
        }
        std::string r = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return r;
    }

    std::unique_ptr<TSystemEval> eval;
    lua_State* L = nullptr;
};

Engines& TheEngines()
{
    static Engines engines;
    return engines;
}

void BM_Ours(benchmark::State& state)
{
    size_t i = size_t(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TheEngines().RunOurs(i));
    state.SetLabel(workloads[i].name);
}

void BM_Lua(benchmark::State& state)
{
    size_t i = size_t(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TheEngines().RunLua(i));
    state.SetLabel(workloads[i].name);
}

BENCHMARK(BM_Ours)->DenseRange(0, std::size(workloads) - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lua)->DenseRange(0, std::size(workloads) - 1)->Unit(benchmark::kMicrosecond);

// Collects the times so the ratios can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            std::string name = r.benchmark_name();
            size_t slash = name.find('/');
            times[name.substr(slash + 1)][name.substr(0, slash)] = r.GetAdjustedRealTime();
        }
    }
    std::map<std::string, std::map<std::string, double>> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    for (size_t i = 0; i < std::size(workloads); ++i) {
        std::string ours = TheEngines().RunOurs(i), lua = TheEngines().RunLua(i);
        if (ours.size() > 40)
            ours = std::to_string(ours.size()) + " chars";
        if (lua.size() > 40)
            lua = std::to_string(lua.size()) + " chars";
        std::printf("%-22s ours=%s lua=%s\n", workloads[i].name, ours.c_str(), lua.c_str());
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-22s %14s %14s %10s\n", "workload", "ours (us)", "Lua (us)", "ours/Lua");
    for (size_t i = 0; i < std::size(workloads); ++i) {
        auto& t = reporter.times[std::to_string(i)];
        if (!t.count("BM_Ours") || !t.count("BM_Lua"))
            continue;
        std::printf("%-22s %14.1f %14.1f %10.1f\n", workloads[i].name, t["BM_Ours"], t["BM_Lua"],
                    t["BM_Ours"] / t["BM_Lua"]);
    }
    benchmark::Shutdown();
    return 0;
}
