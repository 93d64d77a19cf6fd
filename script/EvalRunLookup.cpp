#include "script/EvalRunLookup.h"

#include "script/EvalState.h"

#include <cstring>

namespace orv::script {

TEvalState* detail::innermostRun = nullptr;

// A run left while runs it began are still entered (their ends not yet
// run): they leave with it, as the runs above it no longer stand on it.
void detail::LeaveRunOutOfOrder(TEvalState& s)
{
    TEvalState* st = innermostRun;
    while (st && st != &s && st->Level > s.Level)
        st = st->Below;
    if (st != &s)
        return;  // gone already with a run below it
    for (TEvalState* above = innermostRun; above != &s;) {
        TEvalState* next = above->Below;
        above->Floor = -1;
        above = next;
    }
    innermostRun = s.Below;
}

namespace {

TEvalVariable* FindShared(TEvalState* st, const std::string& name)
{
    if (st->Obj && st->Obj->SharedData)
        return st->Obj->SharedData->Find(name);
    return nullptr;
}

// Every run up the chain of callers, PRIVATEs first, then shared variables.
TEvalVariable* Walk(TEvalState* state, const std::string& name)
{
    for (TEvalState* st = state; st; st = st->Parent)
        if (st->Privates)
            if (TEvalVariable* v = st->Privates->Find(name))
                return v;
    for (TEvalState* st = state; st; st = st->Parent)
        if (TEvalVariable* v = FindShared(st, name))
            return v;
    return nullptr;
}

// What a lookup of one name found for one run (the anchor), whose callers
// are the runs of the levels from Floor up to it: the variable and the
// level of the run that holds it (-1 for none). While the name's epoch and
// the context epoch stay, no set of a run under way gained or lost that
// name and no run's script object or shared variables changed, so the
// answer holds for the anchor's callers that already ran when it was found
// and are above the holder, and for runs called later under the anchor
// once their own levels are looked at.
constexpr size_t MaxAnswerName = 31;
struct TAnswer
{
    uint64_t epoch = 0;
    uint64_t context = 0;
    uint64_t anchorSerial = 0;
    // the last run numbered when the answer was found
    uint64_t madeAt = 0;
    TEvalVariable* var = nullptr;
    int anchorLevel = -1;
    int floor = -1;
    int holderLevel = -1;
    bool shared = false;
    uint8_t length = 0;
    char name[MaxAnswerName];
};

// One answer per name; names that share a slot push each other out.
constexpr unsigned AnswerBits = 10;
TAnswer answers[1u << AnswerBits];

bool SameName(const TAnswer& a, const std::string& name)
{
    return a.length == name.size() && std::memcmp(a.name, name.data(), name.size()) == 0;
}

TEvalVariable* Keep(TAnswer& a, const TEvalState& s, const std::string& name, uint64_t epoch, TEvalVariable* var,
                    int holder, bool shared)
{
    // The answer is also the caller's when the run's own level gave
    // nothing: kept for the caller, it serves the caller's next calls too
    // (a small procedure called in a loop, reading its caller's PRIVATE).
    const bool own = (var && holder == s.Level) || s.Level == s.Floor;
    const TEvalState& anchor = own ? s : *s.Below;
    a.epoch = epoch;
    a.context = EvalContextEpoch();
    a.anchorSerial = anchor.Serial;
    a.madeAt = detail::stateSerial;
    a.var = var;
    a.anchorLevel = anchor.Level;
    a.floor = s.Floor;
    a.holderLevel = var ? holder : -1;
    a.shared = shared;
    a.length = uint8_t(name.size());
    std::memcpy(a.name, name.data(), name.size());
    return var;
}

} // namespace

TEvalVariable* FindInRuns(TEvalState* state, const std::string& name)
{
    if (!state)
        return nullptr;
    TEvalState& s = *state;
    // a run no run called looks at itself alone: remembering costs more
    if (s.Floor < 0 || s.Level == s.Floor || name.size() > MaxAnswerName) [[unlikely]]
        return Walk(state, name);
    const uint32_t hash = NameHash(name);
    const uint64_t epoch = NameEpoch(hash);
    TAnswer& a = answers[hash & ((1u << AnswerBits) - 1)];
    const int level = s.Level;
    // the levels from the run down to `from` are looked at; an answer kept
    // for a run beneath them (the anchor, when it is still the same run)
    // stands for the rest
    int from = s.Floor;
    int anchor = -1;
    if (a.epoch == epoch && a.context == EvalContextEpoch() && a.floor == s.Floor && SameName(a, name)) {
        if (level <= a.anchorLevel) {
            // a caller of the anchor, then as now
            if (s.Serial <= a.madeAt && a.holderLevel <= level)
                return a.var;
        } else {
            anchor = a.anchorLevel;
        }
    }
    TEvalState* st = &s;
    for (int k = level; k >= from; --k, st = st->Below) {
        if (k == anchor) {
            if (st->Serial == a.anchorSerial) {
                from = anchor + 1;
                break;
            }
            anchor = -1;
        }
        if (st->Privates)
            if (TEvalVariable* v = st->Privates->Find(name))
                return Keep(a, s, name, epoch, v, k, false);
    }
    if (from > s.Floor && !a.shared && a.var)
        return Keep(a, s, name, epoch, a.var, a.holderLevel, false);
    st = &s;
    for (int k = level; k >= from; --k, st = st->Below)
        if (TEvalVariable* v = FindShared(st, name))
            return Keep(a, s, name, epoch, v, k, true);
    if (from > s.Floor)
        return Keep(a, s, name, epoch, a.var, a.holderLevel, a.shared);
    return Keep(a, s, name, epoch, nullptr, -1, false);
}

} // namespace orv::script
