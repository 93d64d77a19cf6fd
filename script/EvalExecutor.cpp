// The statement executor: text runs line by line from its source; control
// structures are learnt while walking them and later passes jump.
#include "script/SystemEval.h"

#include "script/EvalCache.h"
#include "script/EvalExecutorHelpers.h"
#include "script/ScriptStack.h"

#include <algorithm>

namespace orv::script {

using platform::base::Exception;

TEvalDebugger* EvalDebuggerHook = nullptr;
bool EvalNoBreakPoll = false;
int EvalStopsShowing = 0;
TEvalPollKeys EvalPollKeys = nullptr;
int runningTexts = 0;
unsigned statementsRun = 0;
bool calledOut = false;

namespace {


// Matches only a token of keyword kind, so a token of another kind never matches even if its
// Keyword field happens to equal kw.
inline bool IsKeyword(const TEvalState& s, uint8_t kw)
{
    return s.Tok.Kind == tkKeyword && s.Tok.Keyword == kw;
}

// Finds or creates the record for the structure that starts at the current token and makes it
// current. The record lives in the source, so every later run reuses it with the places it has
// already learnt. An existing record at this position is taken without checking its kind.
TEvalStructRec* EnterStruct(TEvalState& s, uint8_t kind)
{
    // Siblings are kept in text order, so a record is found by halving.
    auto& list = s.CurStruct ? s.CurStruct->Children : s.Source->Root;
    // Example: siblings at positions 10 and 40 and a structure entered at 25 give an iterator to
    // 40, and the new record is inserted before it, which keeps the order that halving needs.
    auto it = std::lower_bound(list.begin(), list.end(), s.TokenPos,
                               [](const std::unique_ptr<TEvalStructRec>& r, int pos) { return r->Position < pos; });
    if (it != list.end() && (*it)->Position == s.TokenPos) {
        s.CurStruct = it->get();
        return it->get();
    }
    auto rec = std::make_unique<TEvalStructRec>();
    rec->Kind = kind;
    rec->Position = s.TokenPos;
    rec->Parent = s.CurStruct;
    // Ids are handed out by a counter kept per source, so each record of one source gets a
    // distinct id.
    rec->Id = s.Source->StructCount++;
    s.CurStruct = rec.get();
    list.insert(it, std::move(rec));
    return s.CurStruct;
}

// A record belongs to the text, so a procedure that calls itself before its
// first run has passed a structure's end meets the record half learnt and
// saves the same places again: a place a slot already holds is not saved
// twice.
void SavePosition(TEvalState& s)
{
    TEvalStructRec* r = s.CurStruct;
    // Once a structure's end has been passed, its places are fixed and later passes only jump.
    if (r->Flags & TEvalStructRec::fComplete)
        return;
    if (((r->Flags & TEvalStructRec::fSlot1) && r->Slot[0].Pos == s.TokenPos) ||
        ((r->Flags & TEvalStructRec::fSlot2) && r->Slot[1].Pos == s.TokenPos))
        return;
    // The first distinct place fills slot 0 and the second fills slot 1; a third throws
    // MacroStackFull. Loops keep their start in slot 0 and the place past their end in slot 1. An
    // IF keeps the place after ELSE (or after ENDIF) in slot 0 and the place after ENDIF in slot
    // 1.
    int slot;
    if (!(r->Flags & TEvalStructRec::fSlot1)) {
        slot = 0;
        r->Flags |= TEvalStructRec::fSlot1;
    } else if (!(r->Flags & TEvalStructRec::fSlot2)) {
        slot = 1;
        r->Flags |= TEvalStructRec::fSlot2;
    } else {
        throw Exception(msg::MacroStackFull);
    }
    // Line and column are saved with the position, so a jump also restores what errors report.
    r->Slot[slot] = {s.TokenPos, s.Line, s.Col};
}

// Where the executor began reading the statement that RunStatement runs.
int statementStart = 0;


// The compiled expression at the state's current token, if any.
TEvalExpr* PartAt(TEvalState& s)
{
    // Returns null when the source has no cache, or when no expression was compiled at this token.
    TEvalSourceCache* cache = SourceCache(s);
    return cache ? CompiledAt(*cache, s.TokenPos, s.Tok, s.Cur) : nullptr;
}

// Registers a learnt line under the offset where its reading began; ReadLines later finds it there
// before reading the first token.
void RecordLine(TEvalState& s, int lineStart, TEvalSourceCache::TLine line, int tokenPos, int lineNo, int col)
{
    TEvalSourceCache* cache = SourceCache(s);
    if (!cache)
        return;
    line.TokenPos = tokenPos;
    line.Line = lineNo;
    line.Col = col;
    // The index is sized one past the text so that any start offset up to the end of the text is a
    // valid slot; it holds pointers into Lines.
    if (cache->LineAt.empty())
        cache->LineAt.assign(s.Source->Text.size() + 1, nullptr);
    cache->Lines.push_back(line);
    cache->LineAt[size_t(lineStart)] = &cache->Lines.back();
}

} // namespace

// Handles both the inline form IF(cond, a, b), whose value is the chosen branch, and the statement
// form IF cond ... ELSE ... ENDIF, which only changes the skip flag or jumps.
void TSystemEval::ParseIf(TEvalState& s, TEvalValue& value, bool skip, bool& statementForm)
{
    TEvalStructRec* rec = EnterStruct(s, skIf);
    // Taken before this pass can complete anything, so only a record already completed by an
    // earlier pass makes the line cacheable.
    bool wasComplete = Complete(rec);
    NextToken(s);
    // Until the form is known, this looks ahead: it reads the first parenthesised expression
    // without carrying it out, and a comma after it marks the inline form. All reader state is
    // then put back so that the real parse starts at the '(' again.
    if (!Complete(rec) && s.Tok.Kind == tkLParen) {
        TEvalToken tok = s.Tok;
        int tokenPos = s.TokenPos, line = s.Line, col = s.Col, cur = s.Cur;
        TEvalStructRec* curStruct = s.CurStruct;
        NextToken(s);
        TEvalValue ignored;
        EvalExpression(s, ignored, true);
        if (IsDelim(s, ','))
            rec->Flags |= TEvalStructRec::fInlineIf;
        s.Tok = std::move(tok);
        s.TokenPos = tokenPos, s.Line = line, s.Col = col, s.Cur = cur;
        s.CurStruct = curStruct;
    }
    if (rec->Flags & TEvalStructRec::fInlineIf) {
        // Steps past the '('.
        NextToken(s);
        TEvalValue cond;
        EvalExpression(s, cond, skip);
        if (!IsDelim(s, ','))
            Fail(s, Fmt(msg::ExpectedFound, ",", s.Tok.Text));
        NextToken(s);
        bool c = false;
        if (skip) {
            TEvalValue ignored;
            EvalExpression(s, ignored, true);
        } else {
            // A non-logical condition is an error only when the IF is carried out.
            if (!Logical(cond))
                Fail(s, msg::LogicExpected);
            c = cond.Logical != 0;
            TEvalValue a;
            // Only the chosen branch is carried out; the other one is read in skip mode.
            EvalExpression(s, a, !c);
            if (c)
                value = std::move(a);
        }
        // The third argument is optional. Example: IF(x > 1, 'a') with x = 0 leaves value as the
        // caller passed it.
        if (IsDelim(s, ',')) {
            NextToken(s);
            TEvalValue b;
            EvalExpression(s, b, skip || c);
            if (!skip && !c)
                value = std::move(b);
        } else if (!IsDelim(s, ')')) {
            Fail(s, Fmt(msg::ExpectedFound, ")", s.Tok.Text));
        }
        NextToken(s, true, true);
        // The inline form needs no learnt places, so it is complete at once and is never looked
        // ahead again.
        rec->Flags |= TEvalStructRec::fComplete;
        // Closes only if the record entered above is still the current one.
        if (s.CurStruct == rec)
            Close(s);
        return;
    }
    statementForm = true;
    // The skip state outside the IF; ELSE and ENDIF restore it from here.
    s.RunOf(rec).SavedSkip = s.Skip;
    TEvalValue cond;
    // Looked up before evaluation moves the reader past the condition.
    TEvalExpr* condExpr = PartAt(s);
    bool skipped = s.Skip;
    EvalExpression(s, cond, s.Skip);
    // In statement form the condition must end the line.
    if (!IsDelim(s, '\r'))
        Fail(s, msg::CannotInterprete);
    // what the executor needs to run this line from the cache next time
    m_ifRec = rec;
    m_ifCond = condExpr;
    m_ifSource = s.Source;
    // The executor caches the line only when the record was already complete, the line was carried
    // out and a compiled condition exists.
    m_ifCacheable = wasComplete && !skipped && condExpr;
    if (!s.Skip) {
        if (!Logical(cond))
            Fail(s, msg::LogicExpected);
        // On a learnt IF a false condition jumps straight to slot 0. Without an ELSE that lands
        // past ENDIF, so the structure is closed here, because no ENDIF will be read to close it.
        if (!cond.Logical && Complete(rec)) {
            RestorePosition(s, 0, rec);
            if (!(rec->Flags & TEvalStructRec::fHasElse))
                Close(s);
        } else {
            // On a first pass, or when the condition is true, the branch is read in place; a false
            // condition skips the THEN part, and ELSE later toggles the flag.
            s.Skip = !cond.Logical;
        }
    }
}

// Returns whether the body runs; it is always false while skipping.
bool TSystemEval::LoopCondition(TEvalState& s, TEvalStructRec* rec)
{
    TEvalValue cond;
    EvalExpression(s, cond, s.Skip);
    if (s.Skip)
        return false;
    if (!Logical(cond))
        Fail(s, msg::LogicExpected);
    // A first pass has no end to jump to, so a false condition reads the body in skip mode until
    // the loop end is found and saved.
    if (!Complete(rec)) {
        s.Skip = !cond.Logical;
    } else if (!cond.Logical) {
        // A learnt loop with a false condition jumps past its end (slot 1) and closes.
        RestorePosition(s, 1, rec);
        Close(s);
    }
    return cond.Logical != 0;
}

void TSystemEval::RunStatement(TEvalState& s, TEvalValue& result)
{
    uint8_t kw = s.Tok.Keyword;
    // Copied at entry, since expressions in this statement may start other runs whose ReadLines
    // resets the shared value.
    int lineStart = statementStart;
    int firstPos = s.TokenPos, firstLine = s.Line, firstCol = s.Col;
    switch (kw) {
    // NIL as a statement: when carried out, it resets the result.
    case kwNil:
        // read without being carried out, it leaves the result alone
        if (!s.Skip)
            result = TEvalValue();
        NextToken(s);
        return;
    case kwElse:
    case kwEndIf:
    case kwEndDo:
    case kwEndFor:
    case kwEnd: {
        TEvalStructRec* rec = s.CurStruct;
        if (!rec)
            Fail(s, msg::MacroEmpty);
        // A plain END takes its meaning from the kind of the innermost open structure.
        if (kw == kwEnd)
            kw = rec->Kind == skIf ? kwEndIf : rec->Kind == skWhile ? kwEndDo : rec->Kind == skFor ? kwEndFor : 0;
        // Any structure kind that is not IF, WHILE or FOR has no END.
        if (!kw)
            Fail(s, msg::Internal);
        if ((kw == kwElse || kw == kwEndIf) && rec->Kind != skIf)
            Fail(s, Fmt(msg::Expected, "IF"));
        if (kw == kwEndDo && rec->Kind != skWhile)
            Fail(s, Fmt(msg::Expected, "WHILE LOOP"));
        if (kw == kwEndFor && rec->Kind != skFor)
            Fail(s, Fmt(msg::Expected, "END OF FOR"));
        bool savedSkip = s.RunOf(rec).SavedSkip;
        if (kw == kwElse) {
            // On a first pass ELSE flips the branch, unless the whole IF was skipped. It saves the
            // place after itself as slot 0, which is where a false condition jumps later.
            if (!Complete(rec)) {
                if (!savedSkip)
                    s.Skip = !s.Skip;
                AdvancePosition(s, s.Cur);
                rec->Flags |= TEvalStructRec::fHasElse;
                SavePosition(s);
            } else {
                // On a learnt IF, ELSE is only reached after the THEN branch ran, because a false
                // condition jumps past it; so control jumps past ENDIF.
                RestorePosition(s, 1, rec);
                s.Skip = savedSkip;
                Close(s);
            }
            NextToken(s);
        } else if (kw == kwEndIf) {
            AdvancePosition(s, s.Cur);
            if (!Complete(rec)) {
                SavePosition(s);
                // without ELSE a false condition jumps where ENDIF ends too
                if (!(rec->Flags & TEvalStructRec::fHasElse)) {
                    // Example: IF with no ELSE whose ENDIF ends at 120 gets slot 0 = slot 1 = 120.
                    rec->Slot[1] = rec->Slot[0];
                    rec->Flags |= TEvalStructRec::fSlot2;
                }
                rec->Flags |= TEvalStructRec::fComplete;
            }
            s.Skip = savedSkip;
            Close(s);
            NextToken(s);
        } else {
            // Loop end: the place after it is saved as slot 1, the exit place used by
            // LoopCondition and EXIT.
            AdvancePosition(s, s.Cur);
            SavePosition(s);
            rec->Flags |= TEvalStructRec::fComplete;
            NextToken(s);
            if (!s.Skip) {
                // A carried-out pass jumps back to the DO/WHILE or FOR line; a skipped pass just
                // falls through, leaving the loop.
                RestorePosition(s, 0, rec);
                TEvalSourceCache::TLine line;
                line.Kind = TEvalSourceCache::lnLoopEnd;
                line.Keyword = kw;
                RecordLine(s, lineStart, line, firstPos, firstLine, firstCol);
            }
            s.Skip = savedSkip;
            // The record is closed even when jumping back, because the loop line re-enters it
            // through EnterStruct, which finds the same record by position.
            Close(s);
        }
        return;
    }
    case kwDo:
    case kwWhile: {
        TEvalStructRec* rec = EnterStruct(s, skWhile);
        // Slot 0 is the DO/WHILE token itself, so the loop end returns to re-evaluate the
        // condition.
        SavePosition(s);
        if (kw == kwDo) {
            NextToken(s);
            if (!IsKeyword(s, kwWhile))
                Fail(s, Fmt(msg::Expected, "WHILE"));
        }
        s.RunOf(rec).SavedSkip = s.Skip;
        NextToken(s);
        TEvalExpr* cond = PartAt(s);
        bool wasComplete = Complete(rec), skipped = s.Skip;
        LoopCondition(s, rec);
        // Learnt only once the end is known, for a carried-out pass with a compiled condition.
        if (wasComplete && !skipped && cond) {
            TEvalSourceCache::TLine line;
            line.Kind = TEvalSourceCache::lnWhile;
            line.Rec = rec;
            line.Part[0] = cond;
            RecordLine(s, lineStart, line, firstPos, firstLine, firstCol);
        }
        return;
    }
    // FOR init STEP step WHILE cond. The per-run ForInit flag chooses which of init and step runs:
    // init on entry, step on every return from the loop end.
    case kwFor: {
        TEvalStructRec* rec = EnterStruct(s, skFor);
        SavePosition(s);
        s.RunOf(rec).SavedSkip = s.Skip;
        NextToken(s);
        TEvalExpr* part[3];
        part[0] = PartAt(s);
        TEvalValue v;
        // Example: FOR i := 1 STEP i := i + 1 WHILE i < 3 gives i = 1 on entry; the returns from
        // the end give 2 and then 3, where the condition fails.
        EvalExpression(s, v, s.Skip || s.RunOf(rec).ForInit);
        if (!IsKeyword(s, kwStep))
            Fail(s, Fmt(msg::Expected, "STEP"));
        NextToken(s);
        part[1] = PartAt(s);
        EvalExpression(s, v, s.Skip || !s.RunOf(rec).ForInit);
        if (!IsKeyword(s, kwWhile))
            Fail(s, Fmt(msg::Expected, "WHILE"));
        s.RunOf(rec).ForInit = true;
        NextToken(s);
        part[2] = PartAt(s);
        bool wasComplete = Complete(rec), skipped = s.Skip;
        // A false condition, or a skipped line, clears ForInit, so the next entry into the loop
        // runs init again.
        if (!LoopCondition(s, rec))
            s.RunOf(rec).ForInit = false;
        // All three parts must be compiled for the line to be cached.
        if (wasComplete && !skipped && part[0] && part[1] && part[2]) {
            TEvalSourceCache::TLine line;
            line.Kind = TEvalSourceCache::lnFor;
            line.Rec = rec;
            std::copy(part, part + 3, line.Part);
            RecordLine(s, lineStart, line, firstPos, firstLine, firstCol);
        }
        return;
    }
    case kwPublic:
    case kwPrivate:
    case kwLocal: {
        // a line of one name carried out is learnt, with its value
        TEvalSourceCache::TDeclaration decl;
        // Counts the names on the line; only a line of exactly one name is learnt.
        int names = 0;
        bool learnable = !s.Skip;
        do {
            NextToken(s);
            // A token of kind tkAssign is accepted as the name and marks that an initial value
            // follows it.
            if (s.Tok.Kind != tkName && s.Tok.Kind != tkAssign)
                Fail(s, Fmt(msg::Expected, "variable name"));
            if (++names == 1) {
                decl.Name = s.Tok.Text;
                decl.NameAt = {s.TokenPos, s.Line, s.Col};
            }
            std::shared_ptr<TVariable> var;
            if (!s.Skip) {
                const std::string& name = s.Tok.Text;
                var = NewFrameVariable();
                // Public names are declared without a duplicate check. Private and local names
                // must be new to their set.
                if (kw == kwPublic) {
                    Variables.Declare(name, var);
                } else {
                    TPrivateVariables& set = kw == kwPrivate ? s.EnsurePrivates() : s.EnsureLocals();
                    if (set.Find(name))
                        Fail(s, Fmt(msg::AlreadyDeclared, name));
                    set.Declare(name, var);
                }
            }
            bool assign = s.Tok.Kind == tkAssign;
            NextToken(s);
            if (assign) {
                if (names == 1) {
                    decl.ValueAt = {s.TokenPos, s.Line, s.Col};
                    decl.Value = PartAt(s);
                    // A value that was not compiled cannot be replayed, so the line is not learnt.
                    learnable = learnable && decl.Value;
                }
                TEvalValue v;
                EvalExpression(s, v, s.Skip);
                // var is null on a skipped line, where the value is only read.
                if (var)
                    var->SetValue(nullptr, nullptr, v, true);
            }
        } while (IsDelim(s, ','));
        TEvalSourceCache* cache = SourceCache(s);
        // A line already registered under this offset is not registered again.
        bool known = cache && size_t(lineStart) < cache->LineAt.size() && cache->LineAt[size_t(lineStart)];
        if (cache && learnable && !known && names == 1 && (AtEnd(s) || IsDelim(s, '\r'))) {
            decl.EndAt = {s.TokenPos, s.Line, s.Col};
            decl.EndCur = s.Cur;
            TEvalSourceCache::TLine line;
            line.Kind = TEvalSourceCache::lnDeclare;
            line.Keyword = kw;
            line.EndsText = AtEnd(s);
            // A line break is the delimiter '\r' here, and a following '\n' is stepped over, so
            // the next line starts after it.
            line.NextCur = s.Cur + (!line.EndsText && s.Text[s.Cur] == '\n' ? 1 : 0);
            line.Decl = cache->Declarations.emplace_back(std::make_unique<TEvalSourceCache::TDeclaration>(std::move(decl))).get();
            RecordLine(s, lineStart, line, firstPos, firstLine, firstCol);
        }
        return;
    }
    case kwReturn: {
        bool allComplete = true;
        // Every enclosing structure records that the code after it is skipped, so each END met
        // later keeps skipping.
        for (TEvalStructRec* r = s.CurStruct; r; r = r->Parent) {
            if (!Complete(r))
                allComplete = false;
            if (!s.Skip)
                s.RunOf(r).SavedSkip = true;
        }
        bool wasSkip = s.Skip;
        // With every enclosing end already known, the run can stop at once. Otherwise the
        // remaining text must still be read to learn those ends.
        if (allComplete && !s.Skip)
            s.Stop = true;
        NextToken(s);
        if (!AtEnd(s) && !IsDelim(s, '\r')) {
            if (s.Skip) {
                TEvalValue ignored;
                EvalExpression(s, ignored, true);
            } else {
                TEvalExpr* value = PartAt(s);
                // The result is reset first, so only the returned expression's value is left in
                // it.
                result = TEvalValue();
                EvalExpression(s, result, false);
                if (value && (AtEnd(s) || IsDelim(s, '\r'))) {
                    TEvalSourceCache::TLine line;
                    line.Kind = TEvalSourceCache::lnReturn;
                    line.Part[0] = value;
                    RecordLine(s, lineStart, line, firstPos, firstLine, firstCol);
                }
            }
        }
        // A bare RETURN inside a structure met for the first time also ends
        // the run: the rest of the text is read without being carried out.
        if (!allComplete && !wasSkip)
            s.Skip = true;
        return;
    }
    case kwExit: {
        if (s.Skip) {
            NextToken(s);
            return;
        }
        // EXIT leaves the nearest loop, passing over enclosing IFs, whose code after EXIT is
        // marked to be skipped.
        TEvalStructRec* loop = s.CurStruct;
        for (; loop && loop->Kind == skIf; loop = loop->Parent)
            s.RunOf(loop).SavedSkip = true;
        if (!loop)
            Fail(s, msg::CycleNotFound);
        NextToken(s);
        // Cleared so that the next entry into a FOR loop runs its init again.
        s.RunOf(loop).ForInit = false;
        if (Complete(loop)) {
            // A learnt loop jumps past its end. The IF records inside it are dropped by moving
            // straight to the loop's parent, without closing them one by one.
            RestorePosition(s, 1, loop);
            s.CurStruct = loop->Parent;
        } else {
            // With the end not yet known, the rest is read in skip mode; the loop end then
            // restores the loop's saved skip and does not jump back.
            s.Skip = true;
        }
        return;
    }
    case kwInherited: {
        NextToken(s);
        if (!s.Skip && s.Source->Inherited) {
            TEvalFuncArgs args;
            // Calls the source's inherited procedure with no arguments, on this run's object,
            // instance and table, and leaves its value in result.
            CallMember(result, s.Source->Inherited, args, s.Obj, s.Instance, s.Vmt, &s);
        }
        return;
    }
    default: Fail(s, msg::CannotInterprete);
    }
}

// Replays a learnt one-name declaration without reading it. Before each step it moves the position
// to the name, then to the value, so errors point where reading would have. It ends at the saved
// end position and cursor.
void TSystemEval::RunDeclaration(TEvalState& s, const TEvalSourceCache::TLine& line)
{
    const TEvalSourceCache::TDeclaration& d = *line.Decl;
    s.TokenPos = d.NameAt.TokenPos;
    s.Line = d.NameAt.Line;
    s.Col = d.NameAt.Col;
    std::shared_ptr<TVariable> var = NewFrameVariable();
    if (line.Keyword == kwPublic) {
        Variables.Declare(d.Name, var);
    } else {
        TPrivateVariables& set = line.Keyword == kwPrivate ? s.EnsurePrivates() : s.EnsureLocals();
        if (set.Find(d.Name))
            Fail(s, Fmt(msg::AlreadyDeclared, d.Name));
        set.Declare(d.Name, var);
    }
    if (d.Value) {
        s.TokenPos = d.ValueAt.TokenPos;
        s.Line = d.ValueAt.Line;
        s.Col = d.ValueAt.Col;
        TEvalValue v;
        RunExpr(*this, s, *d.Value, v, false, false);
        var->SetValue(nullptr, nullptr, v, true);
    }
    s.TokenPos = d.EndAt.TokenPos;
    s.Line = d.EndAt.Line;
    s.Col = d.EndAt.Col;
    s.Cur = d.EndCur;
}

// Out of line: the runs that nest pay nothing for the switch.
[[gnu::noinline, gnu::cold]] static void ExecuteOnScriptStack(TSystemEval& e, TEvalSource& source,
                                                               TEvalFrame* frame, TEvalValue& result)
{
    // Runs Execute again from inside the script stack, where the flag tested at its start is set.
    OnScriptStack([&] { e.Execute(source, frame, result); });
}

void TSystemEval::Execute(TEvalSource& source, TEvalFrame* frame, TEvalValue& result)
{
    // The outermost run moves to the script stack, and all it nests with it.
    if (!detail::onScriptStack) [[unlikely]] {
        // Only the run started off the script stack takes this path; runs nested in it are already
        // on it.
        ExecuteOnScriptStack(*this, source, frame, result);
        return;
    }
    ErrorPositioned = false;
    // The result starts empty, so a run that does nothing yields an empty value.
    result = TEvalValue();
    TEvalState s;
    s.Eval = this;
    s.Source = &source;
    s.Text = source.Text.c_str();
    if (frame) {
        s.Parent = frame->ParentState;
        s.Privates = frame->Privates;
        s.Locals = frame->Locals;
        // A frame with neither an object nor an instance takes the caller's object, instance and
        // table.
        if (!frame->Obj && !frame->Instance && frame->ParentState) {
            s.Obj = frame->ParentState->Obj;
            s.Instance = frame->ParentState->Instance;
            s.Vmt = frame->ParentState->Vmt;
        } else {
            s.Obj = frame->Obj;
            s.Instance = frame->Instance;
            s.Vmt = frame->Vmt;
        }
        bool debuggerStep = Debugger && Debugger->GetStepMode();
        // A called run steps when its caller steps or when the debugger asks for a step; a
        // top-level framed run uses StepRequest instead of a caller.
        s.Step = s.Parent ? (s.Parent->Step || debuggerStep) : (StepRequest || debuggerStep);
    }
    // A called run polls on its caller's clock: reading the clock for
    // every call would cost more than the call.
    if (s.Parent)
        s.PollClock = s.Parent->PollClock;
    // Without a frame the state keeps its defaults, including the step flag.
    Run(s, frame != nullptr, result);
}

void TSystemEval::Run(TEvalState& s, bool framed, TEvalValue& result)
{
    BeginRun(s);
    // Finishes the run when it leaves scope, on an error as well as on a normal return.
    TRunFinish finish{*this, s, framed};
    // Step mode is used up by the run now starting, so only this run stops at its first statement.
    if (Debugger)
        Debugger->SetStepMode(false);
    GuardRun(*this, s, result, [&] {
        // An empty text runs nothing and leaves the empty result.
        if (!s.Text[0])
            return;
        // A text met before runs from its plan as far as the plan goes.
        if (TEvalSourceCache* cache = SourceCache(s); cache && !EvalNoCompile && !(s.Step && Debugger))
            if (TEvalPlan* plan = PlanOf(s, *cache); plan && RunPlan(s, *cache, *plan, result))
                return;
        // The plan may be missing or may fail to carry the run to its end; the text is then read
        // line by line.
        ReadLines(s, result);
    });
}

void TSystemEval::ReadLines(TEvalState& s, TEvalValue& result)
{
    while (!s.Stop) {
        // fetched each line: a changed decimal separator replaces it
        TEvalSourceCache* cache = SourceCache(s);
        // Lines are learnt under the offset where their reading begins, before blanks are skipped.
        int lineStart = s.Cur;
        // A line that is one compiled expression runs without reading
        // its first token again (the debugger sees every line read).
        if (cache && !(s.Step && Debugger) && !EvalNoCompile && size_t(lineStart) < cache->LineAt.size())
            if (const TEvalSourceCache::TLine* cached = cache->LineAt[size_t(lineStart)]) {
                const TEvalSourceCache::TLine& line = *cached;
                s.TokenPos = line.TokenPos;
                s.Line = line.Line;
                s.Col = line.Col;
                if (line.Kind == TEvalSourceCache::lnDeclare) {
                    // skipped, it is read
                    if (!s.Skip) {
                        auto now = PollNow(s);
                        RunDeclaration(s, line);
                        PollDue(s, now);
                        if (line.EndsText)
                            break;
                        s.Cur = line.NextCur;
                        continue;
                    }
                } else if (line.Kind != TEvalSourceCache::lnExpr && line.Kind != TEvalSourceCache::lnEmpty) {
                    // When the loop line cannot be run from the cache, it falls through to
                    // ordinary reading.
                    if (RunLoopLine(s, line, result))
                        continue;
                } else {
                auto now = PollNow(s);
                if (line.Kind == TEvalSourceCache::lnEmpty) {
                    // the line end, as reading it leaves the reader
                    SetLineEnd(s.Tok);
                } else {
                // Cleared so that a stale flag from an earlier expression does not mark this one
                // as an IF.
                IsStatementIf = false;
                if (s.Skip) {
                    TEvalValue ignored;
                    RunExpr(*this, s, *line.Expr, ignored, true);
                } else {
                    // straight into the result: an error clears it anyway
                    s.Unused = line.Expr->Assigns && ReplacesResult(*cache, line);
                    RunExpr(*this, s, *line.Expr, result, false);
                }
                }
                PollDue(s, now);
                // The last line of the text has no following line to move to.
                if (line.EndsText)
                    break;
                s.Cur = line.NextCur;
                continue;
                }
            }
        // Published for RunStatement, which reads it as the start of its line.
        statementStart = lineStart;
        SkipBlanks(s.Text, s.Cur);
        NextToken(s);
        if (AtEnd(s))
            break;
        auto now = PollNow(s);
        bool debug = s.Step && !s.Skip && Debugger;
        bool oneExpression = false;
        int firstPos = s.TokenPos, firstEnd = s.Cur, firstLine = s.Line, firstCol = s.Col;
        TEvalToken first;
        // IF is left to expression parsing, because its inline form is an expression; ParseIf
        // reports the statement form through IsStatementIf.
        if (s.Tok.Kind == tkKeyword && s.Tok.Keyword != kwIf) {
            if (debug)
                Debugger->DebugStatement(this, &s, std::string());
            RunStatement(s, result);
        } else if (IsDelim(s, '\r')) {
            // an empty line, read without the reader next time
            TEvalSourceCache::TLine line;
            line.Kind = TEvalSourceCache::lnEmpty;
            // Example: "\r\n" sets NextCur one past the '\n'; a lone '\r' sets it at the current
            // cursor.
            line.NextCur = s.Cur + (s.Text[s.Cur] == '\n' ? 1 : 0);
            RecordLine(s, lineStart, line, s.TokenPos, s.Line, s.Col);
        } else {
            if (debug)
                Debugger->DebugStatement(this, &s, std::string());
            first.Kind = s.Tok.Kind;
            first.Keyword = s.Tok.Keyword;
            oneExpression = true;
            // Cleared so that ParseIf data left by another line cannot be cached under this one.
            m_ifCacheable = false;
            for (;;) {
                IsStatementIf = false;
                TEvalValue tmp;
                // taken before: an IF line sets the skip flag of its branch
                const bool carriedOut = !s.Skip;
                EvalExpression(s, tmp, s.Skip);
                // The IF is learnt only when it is the line's first and only expression, its
                // record starts at the line's first token, and the condition ends the line.
                if (IsStatementIf && oneExpression && m_ifCacheable && m_ifSource == s.Source &&
                    m_ifRec->Position == firstPos && IsDelim(s, '\r')) {
                    TEvalSourceCache::TLine line;
                    line.Kind = TEvalSourceCache::lnIf;
                    line.Rec = m_ifRec;
                    line.Part[0] = m_ifCond;
                    RecordLine(s, lineStart, line, firstPos, firstLine, firstCol);
                }
                // An IF statement's value is NIL; a line read without being
                // carried out leaves the result as it was.
                if (carriedOut)
                    result = IsStatementIf ? TEvalValue() : std::move(tmp);
                IsStatementIf = false;
                if (!IsDelim(s, ','))
                    break;
                // A line of several comma-separated expressions is not cached as one expression.
                oneExpression = false;
                NextToken(s);
            }
        }
        // Fetched again because running the line may have replaced the cache.
        cache = SourceCache(s);
        if (oneExpression && cache && (AtEnd(s) || IsDelim(s, '\r')))
            if (TEvalExpr* x = CompiledAt(*cache, firstPos, first, firstEnd)) {
                if (cache->LineAt.empty())
                    cache->LineAt.assign(s.Source->Text.size() + 1, nullptr);
                TEvalSourceCache::TLine& line = cache->Lines.emplace_back();
                line.Expr = x;
                line.TokenPos = firstPos;
                line.Line = firstLine;
                line.Col = firstCol;
                line.EndsText = AtEnd(s);
                line.NextCur = s.Cur + (!line.EndsText && s.Text[s.Cur] == '\n' ? 1 : 0);
                cache->LineAt[size_t(lineStart)] = &line;
            }
        PollDue(s, now);
        if (AtEnd(s))
            break;
        if (IsDelim(s, '\r')) {
            // Steps over the '\n' of a CR-LF pair so that the next line starts after it.
            if (s.Text[s.Cur] == '\n')
                ++s.Cur;
        } else {
            // Anything after a complete line other than a line end is an error.
            Fail(s, msg::CannotInterprete);
        }
    }
}

} // namespace orv::script
