#include "script/EvalRunLookup.h"

#include "script/EvalState.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv::script {

// The runs under way, by their level; never freed, as runs may still end
// while the program exits.
std::vector<TEvalState*>& detail::runs = *new std::vector<TEvalState*>;

namespace {

std::vector<TEvalState*>& Runs()
{
    return detail::runs;
}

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
    const int anchor = var && holder == s.Level ? s.Level : std::max(s.Level - 1, s.Floor);
    a.epoch = epoch;
    a.context = EvalContextEpoch();
    a.anchorSerial = Runs()[size_t(anchor)]->Serial;
    a.madeAt = detail::stateSerial;
    a.var = var;
    a.anchorLevel = anchor;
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
    const auto& runs = Runs();
    TEvalState& s = *state;
    if (s.Floor < 0 || size_t(s.Level) >= runs.size() || runs[size_t(s.Level)] != &s ||
        name.size() > MaxAnswerName) [[unlikely]]
        return Walk(state, name);
    const uint32_t hash = NameHash(name);
    const uint64_t epoch = NameEpoch(hash);
    TAnswer& a = answers[hash & ((1u << AnswerBits) - 1)];
    const int level = s.Level;
    int from = s.Floor;
    if (a.epoch == epoch && a.context == EvalContextEpoch() && a.floor == s.Floor && SameName(a, name)) {
        if (level <= a.anchorLevel && s.Serial <= a.madeAt) {
            // a caller of the anchor, then as now
            if (a.holderLevel <= level)
                return a.var;
        } else if (level > a.anchorLevel && runs[size_t(a.anchorLevel)]->Serial == a.anchorSerial) {
            // called under the anchor: only the levels since are new
            from = a.anchorLevel + 1;
        }
    }
    for (int k = level; k >= from; --k)
        if (TPrivateVariables* set = runs[size_t(k)]->Privates)
            if (TEvalVariable* v = set->Find(name))
                return Keep(a, s, name, epoch, v, k, false);
    if (from > s.Floor && !a.shared && a.var)
        return Keep(a, s, name, epoch, a.var, a.holderLevel, false);
    for (int k = level; k >= from; --k)
        if (TEvalVariable* v = FindShared(runs[size_t(k)], name))
            return Keep(a, s, name, epoch, v, k, true);
    if (from > s.Floor)
        return Keep(a, s, name, epoch, a.var, a.holderLevel, a.shared);
    return Keep(a, s, name, epoch, nullptr, -1, false);
}

} // namespace orv::script
