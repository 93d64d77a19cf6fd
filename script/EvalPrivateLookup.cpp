#include "script/EvalPrivateLookup.h"

#include "script/EvalState.h"

#include <cstring>

namespace orv::script {

namespace {

// What walking up from one run gave for one name. While the run lives its
// callers and their sets stay, so only an item of that name coming, going
// or being renamed in some set can change the answer, and that moves the
// name's epoch. Runs are never numbered twice: an ended run's answers are
// never asked for again.
constexpr size_t MaxMemoName = 31;
struct TMemo
{
    uint64_t serial = 0;
    uint64_t epoch = 0;
    TEvalVariable* var = nullptr;
    uint8_t length = 0;
    char name[MaxMemoName];
};

// A few answers per run are kept; one pushed out is walked for again.
constexpr unsigned MemoBits = 9;
TMemo memos[1u << MemoBits];

TMemo& MemoOf(uint64_t serial, uint32_t hash)
{
    uint64_t k = (serial ^ (uint64_t(hash) << 32)) * 0x9E3779B97F4A7C15ull;
    return memos[k >> (64 - MemoBits)];
}

bool Answers(const TMemo& m, uint64_t serial, uint64_t epoch, const std::string& name)
{
    if (m.serial != serial || m.epoch != epoch || m.length != name.size())
        return false;
    // names are short: compared in place
    for (size_t i = 0; i < name.size(); ++i)
        if (m.name[i] != name[i])
            return false;
    return true;
}

TEvalVariable* Walk(TEvalState* state, const std::string& name)
{
    for (TEvalState* st = state; st; st = st->Parent)
        if (st->Privates)
            if (TEvalVariable* v = st->Privates->Find(name))
                return v;
    return nullptr;
}

} // namespace

TEvalVariable* FindPrivate(TEvalState* state, const std::string& name)
{
    if (name.size() > MaxMemoName) [[unlikely]]
        return Walk(state, name);
    const uint32_t hash = NameHash(name);
    const uint64_t epoch = NameEpoch(hash);
    TEvalVariable* found = nullptr;
    // the first run up the chain that need not remember the answer
    TEvalState* known = nullptr;
    for (TEvalState* st = state; st; st = st->Parent) {
        const TMemo& m = MemoOf(st->Serial, hash);
        if (Answers(m, st->Serial, epoch, name)) {
            found = m.var;
            known = st;
            break;
        }
        if (st->Privates)
            if ((found = st->Privates->Find(name))) {
                known = st->Parent;
                break;
            }
    }
    // A run without PRIVATEs of its own answers as its caller, who now
    // remembers: the run that asks is mostly a new one, asking once.
    TEvalState* first = state;
    if (!state->Privates && state->Parent && known != state)
        first = state->Parent;
    for (TEvalState* st = first; st != known; st = st->Parent) {
        TMemo& m = MemoOf(st->Serial, hash);
        m.serial = st->Serial;
        m.epoch = epoch;
        m.var = found;
        m.length = uint8_t(name.size());
        std::memcpy(m.name, name.data(), name.size());
    }
    return found;
}

} // namespace orv::script
