// Lines the executor learnt before, run from the cache without reading
// them: loop heads and ends, IF and RETURN, and whole turns of a loop whose
// body is such lines.
#include "script/SystemEval.h"

#include "script/EvalCache.h"
#include "script/EvalExecutorHelpers.h"
#include "script/EvalNumTurn.h"

namespace orv::script {

namespace {

// The body of a loop as the executor would take it from the cache: lines
// that are one expression ending the line, and empty lines, up to the
// loop's end, which jumps back to this head. False while a line is not in
// the cache yet; the head is marked when the body can never run so.
bool PlanTurns(const TEvalState& s, TEvalSourceCache& cache, const TLine& head)
{
    const TEvalStructRec* rec = head.Rec;
    const TEvalExpr& cond = *head.Part[head.Kind == TEvalSourceCache::lnFor ? 2 : 0];
    head.Body.clear();
    if (!cond.EndsLine()) {
        head.Turns = TLine::tuNever;
        return false;
    }
    int p = cond.EndCur + (s.Text[cond.EndCur] == '\n' ? 1 : 0);
    for (int n = 0; n < 256; ++n) {
        if (size_t(p) >= cache.LineAt.size() || !cache.LineAt[size_t(p)])
            return false;
        const TLine* l = cache.LineAt[size_t(p)];
        head.Body.push_back(l);
        switch (l->Kind) {
        case TEvalSourceCache::lnEmpty: break;
        case TEvalSourceCache::lnExpr:
            if (l->EndsText || !l->Expr->EndsLine()) {
                head.Turns = TLine::tuNever;
                return false;
            }
            break;
        case TEvalSourceCache::lnLoopEnd:
            if (l->Keyword != (rec->Kind == skFor ? kwEndFor : kwEndDo) ||
                size_t(rec->Slot[0].Pos) >= cache.LineAt.size() || cache.LineAt[size_t(rec->Slot[0].Pos)] != &head) {
                head.Turns = TLine::tuNever;
                return false;
            }
            head.Turns = TLine::tuReady;
            {
                std::vector<TEvalExpr*> exprs;
                for (const TLine* b : head.Body)
                    if (b->Kind == TEvalSourceCache::lnExpr)
                        exprs.push_back(b->Expr);
                bool isFor = head.Kind == TEvalSourceCache::lnFor;
                head.Num = MakeNumTurn(cache, exprs, isFor ? head.Part[1] : nullptr, head.Part[isFor ? 2 : 0]);
                if (!head.Num)
                    head.NumHead = MakeNumHead(cache, isFor ? head.Part[1] : nullptr, head.Part[isFor ? 2 : 0]);
            }
            return true;
        default:
            head.Turns = TLine::tuNever;
            return false;
        }
        p = l->NextCur;
    }
    head.Turns = TLine::tuNever;
    return false;
}

} // namespace

// A loop head or end, an IF or a RETURN met before, run from what reading
// it left: the same steps as reading it, without the reading. False, with
// nothing done, where the line must be read (skipping, or the structure is
// not the one the line closes or opens here).
bool TSystemEval::RunLoopLine(TEvalState& s, const TEvalSourceCache::TLine& line, TEvalValue& result)
{
    if (s.Skip)
        return false;
    TEvalStructRec* rec = line.Kind == TEvalSourceCache::lnLoopEnd ? s.CurStruct : line.Rec;
    if (line.Kind == TEvalSourceCache::lnReturn) {
        // no structure of its own
    } else if (!rec || !Complete(rec)) {
        return false;
    } else if (line.Kind == TEvalSourceCache::lnLoopEnd) {
        uint8_t kind = line.Keyword == kwEndFor ? uint8_t(skFor) : line.Keyword == kwEndDo ? uint8_t(skWhile) : rec->Kind;
        if (rec->Kind != kind || (kind != skFor && kind != skWhile))
            return false;
    } else if (rec->Parent != s.CurStruct) {
        return false;
    }
    auto now = PollNow(s);
    bool turn = false;
    if (line.Kind == TEvalSourceCache::lnReturn) {
        bool allComplete = true;
        for (TEvalStructRec* r = s.CurStruct; r; r = r->Parent) {
            if (!Complete(r))
                allComplete = false;
            s.RunOf(r).SavedSkip = true;
        }
        if (allComplete)
            s.Stop = true;
        RunExpr(*this, s, *line.Part[0], result, false);
        if (!allComplete)
            s.Skip = true;
    } else if (line.Kind == TEvalSourceCache::lnIf) {
        s.CurStruct = rec;
        s.RunOf(rec).SavedSkip = false;
        TEvalValue v;
        RunExpr(*this, s, *line.Part[0], v, false);
        if (!Logical(v))
            Fail(s, msg::LogicExpected);
        if (!v.Logical) {
            RestorePosition(s, 0, rec);
            if (!(rec->Flags & TEvalStructRec::fHasElse))
                Close(s);
        }
        IsStatementIf = false;
        // the IF statement's value
        ResetValue(result);
    } else if (line.Kind == TEvalSourceCache::lnLoopEnd) {
        bool savedSkip = s.RunOf(rec).SavedSkip;
        RestorePosition(s, 0, rec);
        s.Skip = savedSkip;
        Close(s);
    } else {
        turn = true;
        s.CurStruct = rec;
        TEvalRunStruct& run = s.RunOf(rec);
        run.SavedSkip = false;
        TEvalValue v;
        if (line.Kind == TEvalSourceCache::lnFor) {
            // the condition's end is where the head leaves the reader
            RunExpr(*this, s, *line.Part[run.ForInit ? 1 : 0], v, false, false);
            run.ForInit = true;
        }
        TEvalExpr& condition = *line.Part[line.Kind == TEvalSourceCache::lnFor ? 2 : 0];
        RunExpr(*this, s, condition, v, false);
        if (!Logical(v))
            Fail(s, msg::LogicExpected);
        if (!v.Logical) {
            turn = false;
            RestorePosition(s, 1, rec);
            Close(s);
            if (line.Kind == TEvalSourceCache::lnFor)
                s.RunOf(rec).ForInit = false;
        }
    }
    PollDue(s, now);
    if (AtEnd(s))
        s.Stop = true;
    else if (IsDelim(s, '\r')) {
        if (s.Text[s.Cur] == '\n')
            ++s.Cur;
    } else {
        Fail(s, msg::CannotInterprete);
    }
    if (turn && line.Turns != TLine::tuNever && !s.Stop)
        RunLoopTurns(s, line, result);
    return true;
}

// Whole turns of a loop whose body is lines taken from the cache: the same
// steps as the executor's, line by line, without going round the executor.
// Returns after the loop's last turn, or as soon as the executor would not
// take the next line from the cache (the debugger steps, the cache was
// replaced, a line is no longer the one planned), with the reader where
// the executor carries on.
//
// What the executor re-derives on every line is checked here only where it
// can change. The lines are checked against the plan once: within a cache a
// position's line is recorded again only by a run that reads it, and then
// as it was. Whether the run stays on the cache is asked after each line
// that runs an expression, as only such a line calls out; the user's break
// is polled once a turn, at the loop's back-edge. Each line still puts the
// reader at its first token before it runs, so errors, and a debugger
// looking at the run from a callee, see the same position; where the
// reader stood after a line is set only where the turns stop.
void TSystemEval::RunLoopTurns(TEvalState& s, const TLine& first, TEvalValue& result)
{
    TEvalSourceCache* cache = SourceCache(s);
    if (!cache || EvalNoCompile || s.Skip || (s.Step && Debugger))
        return;
    // An indented head is first met at its line's start, then at its
    // keyword, where the loop's end jumps: the turns go by the latter.
    size_t jump = size_t(first.Rec->Slot[0].Pos);
    const TLine* at = jump < cache->LineAt.size() ? cache->LineAt[jump] : nullptr;
    const TLine& head = at && at->Kind == first.Kind && at->Rec == first.Rec ? *at : first;
    if (head.Turns != TLine::tuReady) {
        if (PlanTurns(s, *cache, head))
            ;
        else {
            if (head.Turns != TLine::tuNever && ++head.Turns >= TLine::tuTries)
                head.Turns = TLine::tuNever;
            return;
        }
    }
    TEvalStructRec* rec = head.Rec;
    const size_t count = head.Body.size();
    const TLine* const* body = head.Body.data();
    // the lines before the loop's end
    const TLine* const* bodyEnd = body + count - 1;
    const bool isFor = head.Kind == TEvalSourceCache::lnFor;
    TEvalExpr* step = head.Part[1];  // none for WHILE
    TEvalExpr& cond = *head.Part[isFor ? 2 : 0];
    TNumTurn* const num = head.NumHead;
    // where the loop's end leaves the reader: at the head, past a line end
    const int headCur = rec->Slot[0].Pos + (s.Text[rec->Slot[0].Pos] == '\n' ? 1 : 0);
    // where the head's condition leaves the reader: at the body, past the
    // line end
    const int bodyCur = cond.EndCur + (s.Text[cond.EndCur] == '\n' ? 1 : 0);
    // The lines are still the ones planned from the reader's position on.
    {
        const auto& lineAt = cache->LineAt;
        int p = s.Cur;
        for (size_t i = 0; i < count; ++i) {
            if (lineAt[size_t(p)] != body[i])
                return;
            p = body[i]->NextCur;
        }
        if (lineAt[size_t(rec->Slot[0].Pos)] != &head || lineAt[size_t(headCur)] != &head || s.CurStruct != rec)
            return;
    }
    // the loop's own flags in the run: body lines are expressions, which
    // touch no structure's flags, so the place stays
    TEvalRunStruct& run = s.RunOf(rec);
    TEvalValue v;
    // The executor takes the next line from this cache: the run goes on, no
    // debugger steps, and the cache still serves the run (TakenCache, with
    // what cannot change within the run taken once).
    const TEvalSource* source = s.Source;
    static const TEvalSettings& settings = EvalSettings();
    auto stays = [&] {
        return !(s.Stop | s.Skip) && !(s.Step && Debugger) && source->Cache.get() == cache &&
               cache->DecimalSeparator == settings.DecimalSeparator && s.Text == source->Text.c_str();
    };
    for (;;) {
        std::chrono::steady_clock::time_point now;
        double last;
        bool more;
        int turns = 0;
        if (head.Num)
            turns = RunNumTurns(*head.Num, s, 64, last, more);
        if (turns) {
            // Turns over numbers only: nothing in them calls out, declares
            // or fails, so the reader's state matters only where they stop,
            // before the head's condition, which is computed there once
            // more (it has no effects).
            ResetValue(result);
            result.Type = evNumber;
            result.Number = last;
            s.PollCount += unsigned(turns) * unsigned(count + 1);
            s.Cur = rec->Slot[0].Pos;
            now = AtLine(s, head);
            s.CurStruct = rec;
            run.SavedSkip = false;
            if (isFor)
                run.ForInit = true;
        } else {
            for (const TLine* const* at = body; at != bodyEnd; ++at) {
                const TLine& l = **at;
                s.TokenPos = l.TokenPos;
                s.Line = l.Line;
                s.Col = l.Col;
                if (l.Kind == TEvalSourceCache::lnEmpty) {
                    SetLineEnd(s.Tok);
                    s.Cur = l.NextCur;
                    // after each line, as the executor polls; a poll may
                    // ask for steps
                    if (ClockDue()) [[unlikely]] {
                        PollAfterStatements(s);
                        if (!stays())
                            return;
                    }
                    continue;
                }
                IsStatementIf = false;
                // ReplacesResult: the next line is the one planned
                s.Unused = l.Expr->Assigns && at[1]->Kind == TEvalSourceCache::lnExpr;
                RunExpr(*this, s, *l.Expr, result, false, false);
                s.Cur = l.NextCur;
                if (ClockDue()) [[unlikely]] {
                    LeavePosition(s, *l.Expr);
                    PollAfterStatements(s);
                }
                if (!stays()) {
                    LeavePosition(s, *l.Expr);
                    s.Cur = l.NextCur;
                    return;
                }
            }
            // The loop's end jumps back to the head's keyword; what it
            // leaves of the reader's position the head sets anew, and
            // nothing between can fail.
            if (s.CurStruct != rec) [[unlikely]] {
                if (count > 1 && bodyEnd[-1]->Kind == TEvalSourceCache::lnExpr) {
                    LeavePosition(s, *bodyEnd[-1]->Expr);
                    s.Cur = bodyEnd[-1]->NextCur;
                }
                return;
            }
            if (run.SavedSkip) [[unlikely]] {
                RestorePosition(s, 0, rec);
                s.Cur = headCur;
                s.Skip = true;
                Close(s);
                return;
            }
            // The jump leaves the line end token, and the head reads on
            // from its first token; the back-edge, where a turn polls for
            // the break.
            s.Tok.Kind = tkDelim;
            s.Tok.Keyword = 0;
            if (s.Tok.Text.size() != 1 || s.Tok.Text[0] != '\r') [[unlikely]]
                s.Tok.Text.assign(1, '\r');
            s.Cur = headCur;
            s.TokenPos = head.TokenPos;
            s.Line = head.Line;
            s.Col = head.Col;
            if (num && num->Head(s, more)) {
                // The counter over numbers, as the nodes' number paths go:
                // nothing called out. The condition ends its line, and the
                // loop's end left the line end token, as reading the
                // condition leaves it.
                if (more) [[likely]] {
                    // The poll (PollNow, then PollDue, with nothing
                    // between) reads the clock every few turns, and only
                    // then can be due; where the condition left the reader
                    // matters only then, or when no body line sets it anew.
                    if (count == 1 || ((s.PollCount + 1) & 31) == 0 ||
                        s.PollClock == std::chrono::steady_clock::time_point{}) [[unlikely]] {
                        LeavePosition(s, cond);
                        PollDue(s, PollNow(s));
                        // the poll may have asked for the debugger's steps:
                        // the executor then offers the body's first line
                        if (!stays()) [[unlikely]] {
                            s.Cur = bodyCur;
                            return;
                        }
                    } else {
                        ++s.PollCount;
                    }
                    s.Cur = bodyCur;
                    continue;
                }
                now = PollNow(s);
                LeavePosition(s, cond);
            } else {
                now = PollNow(s);
                if (isFor) {
                    RunExpr(*this, s, *step, v, false, false);
                    run.ForInit = true;
                }
                turns = -1;
            }
        }
        if (turns) {
            RunExpr(*this, s, cond, v, false);
            if (!Logical(v))
                Fail(s, msg::LogicExpected);
            more = v.Logical != 0;
        }
        if (!more) {
            RestorePosition(s, 1, rec);
            Close(s);
            if (isFor)
                s.RunOf(rec).ForInit = false;
        }
        PollDue(s, now);
        if (AtEnd(s)) {
            s.Stop = true;
            return;
        }
        if (!IsDelim(s, '\r'))
            Fail(s, msg::CannotInterprete);
        if (s.Text[s.Cur] == '\n')
            ++s.Cur;
        if (!more || !stays())
            return;
    }
}

} // namespace orv::script
