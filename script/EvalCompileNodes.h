// The nodes compiled expressions are made of: the node base, values and
// the helpers every node uses. Names and assignments follow in
// EvalCompileNames.h, operators in EvalCompileOperators.h, and the nodes
// that call out or reach into a value in EvalCompileCalls.h. All are
// EvalCompile.cpp's own and included there alone: the nodes keep the
// internal linkage of its unit, so the compiler sees every path whole and
// inlines it as it did (giving them linkage made calls and assignments
// measurably slower).
#pragma once

#include "script/EvalCache.h"

#include "script/SystemEval.h"

namespace orv::script {

using platform::base::Exception;

namespace {

using TPos = TEvalPos;

TPos PosOf(const TEvalState& s)
{
    return {s.TokenPos, s.Line, s.Col};
}

inline void MoveTo(TEvalState& s, const TPos& p)
{
    s.TokenPos = p.TokenPos;
    s.Line = p.Line;
    s.Col = p.Col;
}

[[noreturn]] void FailAt(TSystemEval& e, TEvalState& s, const TPos& p, const std::string& message)
{
    MoveTo(s, p);
    e.Fail(s, message);
}

// A number into a value that holds nothing else, without building and
// moving a whole value; a value that holds more is replaced out of line,
// keeping the callers' quick paths small.
[[gnu::noinline]] void ReplaceByNumber(TEvalValue& v, double d)
{
    v = TEvalValue::FromNumber(d);
}

[[gnu::noinline]] void ReplaceByBool(TEvalValue& v, bool b)
{
    v = TEvalValue::FromBool(b);
}

[[gnu::always_inline]] inline void SetNumber(TEvalValue& v, double d)
{
    if ((v.Type == evNumber || v.Type == evNull) && !v.Shared && v.Text.empty()) [[likely]] {
        v.Type = evNumber;
        v.Number = d;
        v.Logical = 0;
    } else {
        ReplaceByNumber(v, d);
    }
}

[[gnu::always_inline]] inline void SetBool(TEvalValue& v, bool b)
{
    if ((v.Type == evLogical || v.Type == evNumber || v.Type == evNull) && !v.Shared && v.Text.empty()) [[likely]] {
        v.Type = evLogical;
        v.Logical = b ? -1 : 0;
        v.Number = 0;
    } else {
        ReplaceByBool(v, b);
    }
}

// Changes of what names mean inside "->(...)" and around a caller's context
// swap: remembered lookups are made again.
struct TContextGuard
{
    TEvalState& s;
    TCustomEvalObject* o;
    TNativeObject* i;
    TEvalObjVMT* d;
    ~TContextGuard()
    {
        s.Obj = o, s.Instance = i, s.Vmt = d;
        BumpBindingEpoch();
    }
};

} // namespace

// Trees are evaluated recursively, so a long chain ("1+1+...") that the
// reader walks in a loop stays with the reader.
inline constexpr int MaxTreeHeight = 256;

namespace {

using PNode = std::unique_ptr<TEvalNode>;

struct TConst : TEvalNode
{
    TEvalValue V;
    void Eval(TSystemEval&, TEvalState&, TEvalValue& out) override { out = V; }
    bool Number(TSystemEval&, TEvalState&, double& d) override
    {
        if (V.Type != evNumber)
            return false;
        d = V.Number;
        return true;
    }
};

// A number literal the conversion refuses: an error only when evaluated.
struct TBadNumber : TEvalNode
{
    std::string Text;
    void Eval(TSystemEval&, TEvalState&, TEvalValue&) override
    {
        throw Exception("'" + Text + "' is not a valid floating point value");
    }
};

struct TBlockConst : TEvalNode
{
    std::shared_ptr<TEvalCodeBlock> Block;
    void Eval(TSystemEval&, TEvalState&, TEvalValue& out) override
    {
        out = TEvalValue();
        out.Type = evCodeBlock;
        out.Shared = Block;
    }
};

[[gnu::always_inline]] inline TEvalObjVMT* ClassOf(const TEvalState& s)
{
    return s.Obj ? s.Obj->Vmt : s.Vmt;
}

[[gnu::always_inline]] inline TNativeObject* InstanceOf(const TEvalState& s)
{
    return s.Obj ? s.Obj->Instance() : s.Instance;
}

} // namespace

} // namespace orv::script
