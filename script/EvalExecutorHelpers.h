// Where the reader stands and which structure it is in, asked alike by the
// statement executor (EvalExecutor.cpp) and by the loop lines it runs from
// the cache (EvalLoopLines.cpp).
#pragma once

#include "script/SystemEval.h"

#include "script/EvalCache.h"

namespace orv::script {

inline bool IsDelim(const TEvalState& s, char c)
{
    return s.Tok.Kind == tkDelim && s.Tok.Text[0] == c;
}

inline bool AtEnd(const TEvalState& s)
{
    return s.Tok.Kind == tkNone && s.Text[s.Cur] == 0;
}

inline bool Complete(const TEvalStructRec* r)
{
    return (r->Flags & TEvalStructRec::fComplete) != 0;
}

inline void Close(TEvalState& s)
{
    s.CurStruct = s.CurStruct->Parent;
}

inline bool Logical(TEvalValue& v)
{
    EvalDeref(v);
    return v.Type == evLogical;
}

using TLine = TEvalSourceCache::TLine;

// The line after this one is an expression line learnt before, which
// replaces the run's result whichever way the executor takes it.
inline bool ReplacesResult(const TEvalSourceCache& cache, const TLine& line)
{
    if (line.EndsText || size_t(line.NextCur) >= cache.LineAt.size())
        return false;
    const TLine* next = cache.LineAt[size_t(line.NextCur)];
    return next && next->Kind == TEvalSourceCache::lnExpr;
}

} // namespace orv::script
