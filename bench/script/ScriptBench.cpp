// The same workloads in our script language and in Lua 5.4: a numeric loop,
// string building, procedure calls with recursion, an array sort with a code
// block, and a PRIVATE variable read from deep in a call chain. Prints each
// time and the ratio ours/Lua.
//
// Both sides do the same work: the sort is one merge sort on both sides
// (each calls its own comparison block, and both count the calls), and the
// deep read happens in a procedure called on every turn, so each turn looks
// the name up anew (a run remembers a name it found until the run ends).
//
// The same recursive procedure run to two depths shows whether a level
// costs the same however deep the run already is: each level declares a
// PRIVATE, reads it back and reads a PUBLIC that no level declared.
//
// Our runs and Lua's take turns in rounds, timed on the thread's processor
// clock: on a machine shared with other work the wall clock also counts the
// time others held the core, which doubled either side's time whenever one
// more process was scheduled on it.
#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"
#include "platform/base/Text.h"
#include "../BenchClock.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace orv::script;
using orv::bench::ThreadSeconds;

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
     "local a = makearray(1000) msort(a, function(x, y) return x < y end) return a[1]"},
    {"deep PRIVATE lookup", "PRIVATE X := 1\nRETURN DEEP(40)", "X = 1 return deep(40)"},
};

const char* luaPrelude =
    "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function makearray(n) local a = {} local v = 7 for i = 1, n do v = (v * 31 + 11) % 1000 a[i] = v end "
    "return a end\n"
    "function getx() return X end\n"
    "function deep(n) if n > 0 then return deep(n - 1) end local s = 0 for i = 1, 2000 do s = s + getx() end "
    "return s end\n";

// Comparison blocks called by the last sort on each side.
long oursComparisons = 0;
long luaComparisons = 0;

// Bottom-up merge sort over a sequence that holds a source and a target
// buffer: Less(j, i) asks the block whether source item j goes before source
// item i, Move(k, i) puts source item i at target position k, Flip swaps the
// buffers' roles. A block that is not a strict ordering gives a strange order
// but never reads outside the items.
template <class Seq> void MergeSort(Seq& seq, size_t n)
{
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                seq.Move(k++, seq.Less(j, i) ? j++ : i++);
            while (i < mid)
                seq.Move(k++, i++);
            while (j < hi)
                seq.Move(k++, j++);
        }
        seq.Flip();
    }
}

// Our array's values with a buffer kept between sorts, as the Lua side keeps
// its own: otherwise the allocator hands the pages back and faulting them in
// again outweighs the block calls measured here.
struct TOurSeq
{
    TSystemEval& eval;
    const TEvalValue& block;
    TEvalState* state;
    std::vector<TEvalValue>& v;
    std::vector<TEvalValue>& tmp;
    TEvalFuncArgs args;

    bool Less(size_t j, size_t i)
    {
        ++oursComparisons;
        args.Raw(0) = v[j];
        args.Raw(1) = v[i];
        TEvalValue r;
        eval.EvalBlock(block, &args, nullptr, nullptr, nullptr, state, r);
        return r.Type == evLogical && r.Logical;
    }
    void Move(size_t k, size_t i) { tmp[k] = std::move(v[i]); }
    void Flip() { v.swap(tmp); }
};

void OurSort(TSystemEval& eval, std::vector<TEvalValue>& v, const TEvalValue& block, TEvalState* state)
{
    static std::vector<TEvalValue> tmp;
    tmp.resize(v.size());
    TOurSeq seq{eval, block, state, v, tmp, {}};
    seq.args.AddValue();
    seq.args.AddValue();
    oursComparisons = 0;
    MergeSort(seq, v.size());
}

// The same sort over a Lua table (stack index 1) with the block at index 2
// and a buffer table at index 3; items are numbered from 1.
struct TLuaSeq
{
    lua_State* L;
    int from = 1, to = 3;

    bool Less(size_t j, size_t i)
    {
        ++luaComparisons;
        lua_pushvalue(L, 2);
        lua_rawgeti(L, from, lua_Integer(j + 1));
        lua_rawgeti(L, from, lua_Integer(i + 1));
        lua_call(L, 2, 1);
        bool less = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return less;
    }
    void Move(size_t k, size_t i)
    {
        lua_rawgeti(L, from, lua_Integer(i + 1));
        lua_rawseti(L, to, lua_Integer(k + 1));
    }
    void Flip() { std::swap(from, to); }
};

int LuaSort(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    size_t n = size_t(luaL_len(L, 1));
    // the buffer, kept between sorts in the registry
    if (lua_getfield(L, LUA_REGISTRYINDEX, "msort.buffer") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_createtable(L, int(n), 0);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, "msort.buffer");
    }
    TLuaSeq seq{L};
    luaComparisons = 0;
    MergeSort(seq, n);
    // the sorted items ended in the buffer: back into the array
    if (seq.from != 1)
        for (size_t k = 0; k < n; ++k) {
            lua_rawgeti(L, 3, lua_Integer(k + 1));
            lua_rawseti(L, 1, lua_Integer(k + 1));
        }
    return 0;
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
                OurSort(*info.Evaluator, a->Values(), args.GetItem(1), info.State);
            });
        });
        auto loader = std::make_shared<TMemoryClassLoader>();
        loader->AddClass("SysLib", "SystemEval");
        loader->AddProcedure("SysLib", "FIB", "n", "IF n < 2\nRETURN n\nENDIF\nRETURN FIB(n - 1) + FIB(n - 2)");
        loader->AddProcedure("SysLib", "GETX", "", "RETURN X");
        loader->AddProcedure("SysLib", "DEEP", "n",
                             "IF n > 0\nRETURN DEEP(n - 1)\nENDIF\nLOCAL s := 0\n"
                             "FOR i := 1 STEP i := i + 1 WHILE i <= 2000\ns := s + GETX()\nENDFOR\nRETURN s");
        loader->AddProcedure("SysLib", "LEVEL", "n",
                             "PRIVATE r := n\nIF n > 0\nr := r + LEVEL(n - 1)\nENDIF\nRETURN r + BASE");
        EvalClassLoader() = loader;
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
        RunText("PUBLIC BASE := 1");

        L = luaL_newstate();
        luaL_openlibs(L);
        lua_register(L, "msort", LuaSort);
        if (luaL_dostring(L, luaPrelude) != LUA_OK)
            std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        for (size_t i = 0; i < std::size(workloads); ++i) {
            std::string fn = "function w" + std::to_string(i) + "() " + workloads[i].lua + " end";
            if (luaL_dostring(L, fn.c_str()) != LUA_OK)
                std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
        }
    }
    ~Engines() { lua_close(L); }

    // A view: the workloads' texts are runs of their own, timed without a
    // copy of them made first.
    std::string RunText(std::string_view text)
    {
        TEvalSource source;
        source.Text = orv::platform::base::ToCrLf(text);
        TEvalValue result;
        eval->Execute(source, nullptr, result);
        return EvalToDisplay(result);
    }
    std::string RunOurs(size_t i) { return RunText(workloads[i].ours); }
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

constexpr int kRounds = 21;
constexpr double kBatchSeconds = 0.004;

// Seconds per run of a batch of n runs.
template <class Run> double PerRun(Run run, int n)
{
    double start = ThreadSeconds();
    for (int k = 0; k < n; ++k)
        benchmark::DoNotOptimize(run());
    return (ThreadSeconds() - start) / n;
}

// Runs in a batch of about kBatchSeconds.
template <class Run> int BatchSize(Run run)
{
    double once = PerRun(run, 1);
    return std::max(1, int(kBatchSeconds / std::max(once, 1e-7)));
}

struct TTimes
{
    double ours = 0;   // fastest batch, seconds per run
    double lua = 0;
    double median = 0; // median of the rounds' ratios
};
TTimes times[std::size(workloads)];

// Rounds of a batch of our runs and a batch of Lua's, the first one taking
// turns, so that both sides meet the same moments of the machine.
void BM_OursAgainstLua(benchmark::State& state)
{
    size_t i = size_t(state.range(0));
    Engines& en = TheEngines();
    auto ours = [&] { return en.RunOurs(i); };
    auto lua = [&] { return en.RunLua(i); };
    TTimes& t = times[i];
    for (auto _ : state) {
        int oursBatch = BatchSize(ours), luaBatch = BatchSize(lua);
        std::vector<double> ratios;
        t.ours = t.lua = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            double o = 0, l = 0;
            if (round % 2 == 0) {
                o = PerRun(ours, oursBatch);
                l = PerRun(lua, luaBatch);
            } else {
                l = PerRun(lua, luaBatch);
                o = PerRun(ours, oursBatch);
            }
            t.ours = std::min(t.ours, o);
            t.lua = std::min(t.lua, l);
            ratios.push_back(o / l);
        }
        std::nth_element(ratios.begin(), ratios.begin() + kRounds / 2, ratios.end());
        t.median = ratios[kRounds / 2];
    }
    state.SetLabel(workloads[i].name);
    state.counters["ours_us"] = t.ours * 1e6;
    state.counters["lua_us"] = t.lua * 1e6;
    state.counters["ratio"] = t.ours / t.lua;
}

const int depths[] = {200, 1600};
double perLevel[std::size(depths)];

// The recursion to one depth: the fastest of the rounds, per level.
void BM_RecursionDepth(benchmark::State& state)
{
    size_t d = size_t(state.range(0));
    Engines& en = TheEngines();
    const std::string text = "RETURN LEVEL(" + std::to_string(depths[d]) + ")";
    auto run = [&] { return en.RunText(text); };
    for (auto _ : state) {
        int batch = BatchSize(run);
        double best = 1e9;
        for (int round = 0; round < kRounds; ++round)
            best = std::min(best, PerRun(run, batch));
        perLevel[d] = best / depths[d];
    }
    state.counters["depth"] = depths[d];
    state.counters["ns_per_level"] = perLevel[d] * 1e9;
}

BENCHMARK(BM_RecursionDepth)->DenseRange(0, std::size(depths) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursAgainstLua)->DenseRange(0, std::size(workloads) - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (size_t i = 0; i < std::size(workloads); ++i) {
        std::string ours = TheEngines().RunOurs(i), lua = TheEngines().RunLua(i);
        if (ours.size() > 40)
            ours = std::to_string(ours.size()) + " chars";
        if (lua.size() > 40)
            lua = std::to_string(lua.size()) + " chars";
        std::printf("%-22s ours=%s lua=%s\n", workloads[i].name, ours.c_str(), lua.c_str());
    }
    for (int depth : depths)
        std::printf("%-22s %s\n", ("levels " + std::to_string(depth)).c_str(),
                    TheEngines().RunText("RETURN LEVEL(" + std::to_string(depth) + ")").c_str());
    std::printf("%-22s ours=%ld lua=%ld\n", "sort comparisons", oursComparisons, luaComparisons);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nFastest batch of %d alternating rounds on the thread's clock (median of the rounds' ratios "
                "beside)\n", kRounds);
    std::printf("%-22s %14s %14s %10s %10s\n", "workload", "ours (us)", "Lua (us)", "ours/Lua", "median");
    for (size_t i = 0; i < std::size(workloads); ++i) {
        const TTimes& t = times[i];
        if (t.ours <= 0 || t.lua <= 0 || t.ours >= 1e9)
            continue;
        std::printf("%-22s %14.1f %14.1f %10.2f %10.2f\n", workloads[i].name, t.ours * 1e6, t.lua * 1e6,
                    t.ours / t.lua, t.median);
    }
    std::printf("\nThe same recursive procedure to two depths (fastest of %d rounds)\n", kRounds);
    std::printf("%-22s %14s\n", "levels", "ns per level");
    for (size_t d = 0; d < std::size(depths); ++d)
        if (perLevel[d] > 0)
            std::printf("%-22d %14.1f\n", depths[d], perLevel[d] * 1e9);
    benchmark::Shutdown();
    return 0;
}
