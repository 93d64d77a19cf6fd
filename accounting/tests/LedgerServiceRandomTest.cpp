// The ledger and account services driven at random on a small chart:
// entries posted, edited and deleted through the staging, balances changed,
// snapshot dates added, accounts created, split, deleted and restructured
// (levels added, removed, made required or optional), with stale and
// refused steps mixed in. After every step the ledger
// tables must equal a plain recalculation; a refused step must leave them as
// they were.

#include "accounting/AccountService.h"
#include "accounting/LedgerService.h"

#include "schema/tests/LedgerInvariants.h"
#include "schema/tests/LedgerModel.h"
#include "schema/tests/LedgerTest.h"

#include "platform/db/IBError.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace orv::accounting {
namespace {

using namespace orv::schema::test;

// With this many steps the test at the end expects more than 500 committed steps and more than 20
// refused ones.
constexpr int kSteps = 1000;
// RandomSide puts this object on an optional level it leaves empty, and Rekey replaces only this
// object when such a level is made required.
constexpr int kNullObject = 1;

// The level change applied to an outer-first object of one entry side.
int Rekey(int obj, int code, int target)
{
    // Example: with LevelMadeRequired and target 7, object 1 becomes 7 and object 5 stays 5; with
    // LevelAdded only an unset slot (0) takes the target; with LevelRemoved every object on that
    // level is cleared.
    switch (code) {
    case LevelMadeRequired: return obj == kNullObject ? target : obj;
    case LevelAdded: return obj == 0 ? target : obj;
    case LevelRemoved: return 0;
    default: return obj;
    }
}

// What restructuring an account does, on the model: entries re-keyed and
// merged, and the opening balance rows moved as the snapshots are.
void RestructureModel(TLedgerModel& m, int acc, const int code[3], const int target[3])
{
    // A fresh map is built because re-keyed entries can collide: two entries that differed only in
    // a removed level get the same key, and their values are summed into one.
    TEntries entries;
    for (const auto& [key, v] : m.entries) {
        TEntryKey k = key;
        for (int i = 0; i < 3; ++i) {
            // Debit and credit sides are checked separately, so an entry with the account on both
            // sides has both re-keyed; entry objects are outer-first, so index i is level i + 1,
            // the same index as code and target.
            if (k.dr == acc)
                k.od[i] = Rekey(k.od[i], code[i], target[i]);
            if (k.cr == acc)
                k.oc[i] = Rekey(k.oc[i], code[i], target[i]);
        }
        // operator[] starts a new key at zero, so the first entry is copied and later ones are
        // added, e.g. sums of 10.00 and -10.00 land in one key with 0.
        TEntryValues& e = entries[k];
        e.qd1 += v.qd1, e.qd2 += v.qd2, e.qc1 += v.qc1, e.qc2 += v.qc2, e.sum += v.sum;
    }
    // Merged entries whose values all cancel are dropped, the same rule Add applies after each
    // change.
    for (auto it = entries.begin(); it != entries.end();)
        it = it->second.Zero() ? entries.erase(it) : std::next(it);
    m.entries = entries;

    // Opening rows keep their objects innermost first (o1 innermost), unlike entries.
    auto& rows = m.openings;
    // Adds v times sign into the row, creating it at zero when it is absent.
    auto add = [&](const TRowKey& k, const TSums3& v, int sign) {
        TSums3& s = rows[k];
        for (size_t i = 0; i < 3; ++i)
            s[i] += sign * v[i];
    };
    // Returns copies of this account's rows at the given Level(), so the loops below can erase and
    // add rows without breaking their own iteration.
    auto mine = [&](int level) {
        std::vector<std::pair<TRowKey, TSums3>> r;
        for (const auto& [k, v] : rows)
            if (k.acc == acc && k.Level() == level)
                r.push_back({k, v});
        return r;
    };
    // Removed levels are handled from level 3 outward. A row on a removed level below level 1 that
    // carries a consignment moves its amounts from the parent row without consignment (the key
    // without o1) to the parent row with it; every such row is then erased.
    for (int level = 3; level >= 1; --level) {
        if (code[level - 1] != LevelRemoved)
            continue;
        for (const auto& [k, v] : mine(level)) {
            if (level > 1 && k.cng != 0) {
                add({acc, k.o2, k.o3, 0, 0}, v, -1);
                add({acc, k.o2, k.o3, 0, k.cng}, v, 1);
            }
            rows.erase(k);
        }
    }
    // For each level made required, every row at that depth or deeper is looked at; the level's
    // object sits at index depth - level, so with level 1 and a depth-3 row it is o3.
    for (int level = 1; level <= 3; ++level) {
        if (code[level - 1] != LevelMadeRequired)
            continue;
        for (int depth = level; depth <= 3; ++depth)
            for (const auto& [k, v] : mine(depth)) {
                int pos = depth - level; // stored innermost first
                int o[3] = {k.o1, k.o2, k.o3};
                // Only rows that hold the empty-level object are moved, to the target, merging
                // with any row already there.
                if (o[pos] != kNullObject)
                    continue;
                o[pos] = target[level - 1];
                rows.erase(k);
                add({acc, o[0], o[1], o[2], k.cng}, v, 1);
            }
    }
    // For an added level, each row one level up gets a copy with the new object as innermost and
    // its objects shifted outward; a row with a consignment is then replaced by the same row
    // without one.
    for (int level = 1; level <= 3; ++level) {
        if (code[level - 1] != LevelAdded)
            continue;
        for (const auto& [k, v] : mine(level - 1)) {
            add({acc, target[level - 1], k.o1, k.o2, k.cng}, v, 1);
            if (k.cng != 0) {
                rows.erase(k);
                add({acc, k.o1, k.o2, k.o3, 0}, v, 1);
            }
        }
    }
}

// Runs random service calls against the database while keeping m_model, the expected ledger, and
// m_c, its own view of the chart, in step with every call that succeeds.
class TServiceDriver
{
public:
    // Needs a chart of at least four accounts: the first four start open, Restructure picks among
    // the first three and RandomSide uses the fourth for the missing level.
    TServiceDriver(TLedgerSession& s, const TChart& chart, unsigned seed)
        : m_s(s), m_c(chart), m_rng(seed), m_service(*s.Transaction().DefaultDatabase()),
          m_accounts(*s.Transaction().DefaultDatabase(), Id(s.Value("select min(ID) from KSN$LANGUAGE")))
    {
        for (int i = 0; i < 4; ++i)
            m_open.push_back(m_c.accounts[static_cast<size_t>(i)].id);
        // The first snapshot date; SnapshotDate stops adding once six are held.
        m_dates.insert(DayOf(1900, 1, 1));
        for (int i = 0; i < 6; ++i)
            m_docs.push_back(m_s.NewObject(m_c.docFolder, false, "Doc " + std::to_string(i)));
        m_s.Commit();
        m_first = DayOf(2026, 1, 1);
        m_last = DayOf(2026, 6, 30);
    }

    std::string Step();
    std::string Check()
    {
        // Empty when the ledger tables equal a recalculation from the model and the snapshot
        // dates, otherwise a description of the difference.
        std::string r = CheckLedgerTables(m_s, m_c, m_model, m_dates);
        return r;
    }

    // Counts steps that went through Run without refusal, plus deletes and folds of accounts.
    int committed = 0;
    // Counts refusals that were expected, plus refused account deletes.
    int refused = 0;
    std::string last;  // the kind of the last step, for a failure's report
    std::map<std::string, int> done;  // steps that went through, by kind

private:
    // Both bounds are inclusive, so Rand(0, 5) gives one of six values.
    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    // Throws for an id the driver's chart does not hold; callers pass only ids taken from it.
    TAccountDef& Account(int id)
    {
        for (TAccountDef& a : m_c.accounts)
            if (a.id == id)
                return a;
        throw std::logic_error("no such account");
    }
    // level is 0-based: 0 draws from the level-1 objects.
    int RandomObject(int level)
    {
        const auto& objs = m_c.objects[level];
        return objs[static_cast<size_t>(Rand(0, static_cast<int>(objs.size()) - 1))];
    }
    // A side of one of the open accounts A0-A3, every used level filled,
    // except that A3's level 3 is left empty when missing is set.
    TEntrySide RandomSide(bool missing)
    {
        // With missing set the side is always on A3; otherwise any open account may be drawn.
        const TAccountDef& a =
            missing ? m_c.accounts[3] : Account(m_open[static_cast<size_t>(Rand(0, int(m_open.size()) - 1))]);
        TEntrySide s;
        s.account = a.id;
        for (int k = 0; k < a.levels; ++k)
            s.obj[k] = (a.flags & (AccEmpty1 << k)) && Chance(0.2) ? kNullObject : RandomObject(k);
        // Post and Edit expect the service to refuse this side with "Unassigned level 3".
        if (missing)
            s.obj[2] = 0;
        s.cng = a.consignments ? m_c.cng[Rand(0, 1)] : 0;
        // Quantities run from -2 to 10 in steps of 0.5, only on accounts that carry them.
        s.qty1 = (a.flags & AccQty1) ? Rand(-4, 20) * 0.5 : 0;
        s.qty2 = (a.flags & AccQty2) ? Rand(-4, 20) * 0.5 : 0;
        return s;
    }
    TEntry RandomEntry(int doc, bool missing)
    {
        TEntry e;
        e.doc = doc;
        e.date = Rand(m_first, m_last);
        // With missing set, the debit is the missing side half the time; otherwise the credit is
        // when the debit has a level-3 object, and the next lines redraw the credit as missing
        // whenever the debit is not on A3.
        e.dr = RandomSide(missing && Chance(0.5));
        e.cr = RandomSide(missing && e.dr.obj[2] != 0);
        if (missing && e.dr.account != m_c.accounts[3].id)
            e.cr = RandomSide(true);
        // Sums run from 0.25 to 2000 in quarter steps, negative one time in ten.
        e.sum = Rand(1, 8000) * 0.25 * (Chance(0.1) ? -1 : 1);
        return e;
    }
    static TEntryKey KeyOf(const TEntry& e, int isAuto)
    {
        // Fields follow TEntryKey's order: document, date, isAuto, then account, objects and
        // consignment for the debit and for the credit.
        return {e.doc, static_cast<int>(e.date), isAuto, e.dr.account, {e.dr.obj[0], e.dr.obj[1], e.dr.obj[2]},
            e.dr.cng, e.cr.account, {e.cr.obj[0], e.cr.obj[1], e.cr.obj[2]}, e.cr.cng};
    }
    static TEntryValues ValuesOf(const TEntry& e)
    {
        // Quantities are kept in thousandths and the sum in cents, as integers, so the model adds
        // them exactly.
        return {AsMilli(e.dr.qty1), AsMilli(e.dr.qty2), AsMilli(e.cr.qty1), AsMilli(e.cr.qty2), AsCents(e.sum)};
    }
    // Inverse of KeyOf and ValuesOf: e.g. a sum of 1234 cents gives 12.34.
    static TEntry EntryOf(const TEntryKey& k, const TEntryValues& v)
    {
        TEntry e;
        e.doc = k.doc;
        e.date = k.date;
        e.isAuto = k.isAuto;
        e.dr = {k.dr, {k.od[0], k.od[1], k.od[2]}, k.cd, v.qd1 / 1000.0, v.qd2 / 1000.0};
        e.cr = {k.cr, {k.oc[0], k.oc[1], k.oc[2]}, k.cc, v.qc1 / 1000.0, v.qc2 / 1000.0};
        e.sum = v.sum / 100.0;
        return e;
    }
    static void Add(TEntries& entries, const TEntryKey& k, const TEntryValues& v, int sign)
    {
        TEntryValues& e = entries[k];
        e.qd1 += sign * v.qd1;
        e.qd2 += sign * v.qd2;
        e.qc1 += sign * v.qc1;
        e.qc2 += sign * v.qc2;
        e.sum += sign * v.sum;
        // A key whose values return to zero is removed, so posting an entry and adding it back
        // with sign -1 leaves no trace.
        if (e.Zero())
            entries.erase(k);
    }
    // Picks a uniformly chosen model entry; callers first make sure the model has entries.
    std::pair<TEntryKey, TEntryValues> RandomPosted()
    {
        auto it = m_model.entries.begin();
        std::advance(it, Rand(0, static_cast<int>(m_model.entries.size()) - 1));
        return *it;
    }

    // Runs the service call; with an expected refusal the call must throw a
    // message containing it and leave every table as it was, else it must
    // succeed and the model becomes next.
    template <class F>
    std::string Run(F call, const std::string& refusal, const TLedgerModel& next)
    {
        // Committing on both sides of the read leaves the snapshot taken from committed data and
        // the call starting in a new transaction.
        m_s.Commit();
        TState before = ReadLedgerState(m_s);
        m_s.Commit();
        std::string error;
        try {
            call();
        } catch (const platform::base::Exception& e) {
            // An empty message is replaced so that an empty error still means the call succeeded.
            error = e.Message().empty() ? "(empty error)" : e.Message();
        }
        if (refusal.empty()) {
            if (!error.empty())
                return "refused unexpectedly: " + error;
            // The model moves on only here; a refused or failed step leaves m_model as it was.
            m_model = next;
            ++committed;
            return {};
        }
        ++refused;
        // The refusal is matched as a substring of the message.
        if (error.find(refusal) == std::string::npos)
            return "expected a refusal with \"" + refusal + "\", got \"" + error + "\"";
        if (ReadLedgerState(m_s) != before)
            return "a refused step changed the ledger tables";
        m_s.Commit();
        return {};
    }

    std::string Post();
    std::string Edit();
    std::string Delete();
    std::string Balance();
    std::string Direct();
    std::string SnapshotDate();

    std::string Restructure();
    std::string CreateAccount();
    std::string DeleteAccount();

    TLedgerSession& m_s;
    // A copy of the chart, changed by the driver as accounts are restructured, split, folded and
    // deleted.
    TChart m_c;
    std::mt19937 m_rng;
    TLedgerService m_service;
    TAccountService m_accounts;
    std::vector<int> m_open;      // accounts that entries are posted to
    std::vector<int> m_created;   // accounts made by the driver
    TLedgerModel m_model;
    std::set<int> m_dates;
    std::vector<int> m_docs;
    int m_first = 0, m_last = 0;
};

std::string TServiceDriver::Post()
{
    last = "Post";
    bool missing = Chance(0.1);
    // The document is one of the six made by the constructor.
    TEntry e = RandomEntry(m_docs[static_cast<size_t>(Rand(0, 5))], missing);
    TLedgerModel next = m_model;
    Add(next.entries, KeyOf(e, 0), ValuesOf(e), 1);
    // With a missing level the step must be refused, and next is then discarded by Run.
    return Run([&] { m_service.SaveEntry(e); }, missing ? "Unassigned level 3" : "", next);
}

std::string TServiceDriver::Edit()
{
    last = "Edit";
    // Falling back overwrites last, so a report names the step that actually ran.
    if (m_model.entries.empty())
        return Post();
    auto [k, v] = RandomPosted();
    TEntry shown = EntryOf(k, v);
    bool stale = Chance(0.1);
    if (stale)
        shown.sum += 0.25;
    bool missing = Chance(0.05);
    TEntry e = RandomEntry(k.doc, missing);
    // In three cases of ten only the sum changes and the key is kept; the posted objects are
    // complete, so missing no longer applies.
    if (Chance(0.3)) {
        // Keep the key: the entry changes in place.
        TEntry same = EntryOf(k, v);
        same.sum = e.sum;
        same.isAuto = 0;
        e = same;
        missing = false;
    }
    TLedgerModel next = m_model;
    // Order of refusals: an automatic entry first, then a stale one, then a missing level; link
    // entries are edited like service entries, as only the EntryAutomatic bit is tested.
    std::string refusal = (k.isAuto & EntryAutomatic) ? kAutomatedEntry : stale ? kEntryChanged
        : missing                                                      ? "Unassigned level 3"
                                                                       : "";
    if (refusal.empty()) {
        // Removing then adding also covers an unchanged key: sum 1000 taken away erases the key,
        // and the new 400 is added as a fresh key.
        Add(next.entries, k, v, -1);
        Add(next.entries, KeyOf(e, 0), ValuesOf(e), 1);
    }
    return Run([&] { m_service.SaveEntry(e, &shown); }, refusal, next);
}

std::string TServiceDriver::Delete()
{
    last = "Delete";
    if (m_model.entries.empty())
        return Post();
    auto [k, v] = RandomPosted();
    TEntry shown = EntryOf(k, v);
    bool stale = Chance(0.1);
    if (stale)
        shown.dr.qty1 += Account(k.dr).flags & AccQty1 ? 1 : 0, shown.sum -= 0.5;
    TLedgerModel next = m_model;
    next.entries.erase(k);
    // Link entries can be deleted; only automatic ones are refused besides stale ones.
    std::string refusal = (k.isAuto & EntryAutomatic) ? kAutomatedEntry : stale ? kEntryChanged : "";
    return Run([&] { m_service.DeleteEntry(shown); }, refusal, next);
}

std::string TServiceDriver::Balance()
{
    last = "Balance";
    TEntrySide side = RandomSide(false);
    const TAccountDef& a = Account(side.account);
    int day = Rand(m_first, m_last);
    TRowKey key{a.id, 0, 0, 0, 0};
    int inner[3] = {0, 0, 0};
    // Opening rows hold objects innermost first, so with two levels the side's objects {10, 20}
    // become {20, 10}.
    for (int i = 0; i < a.levels; ++i)
        inner[i] = side.obj[a.levels - 1 - i];
    // An account without levels keeps the key with no objects and no consignment.
    if (a.levels > 0)
        key = {a.id, inner[0], inner[1], inner[2], side.cng};
    // Sums come back in cents and quantities in thousandths, hence the divisions below.
    auto balances = m_model.Balances(day + 1);
    TSums3 had = balances.count(key) ? balances[key] : TSums3{};
    TLedgerService::TBalance shown{had[0] / 100.0, had[1] / 1000.0, had[2] / 1000.0};
    // The wanted balance moves the sum by up to 100 in quarter steps and each quantity by up to 2
    // in half steps.
    TLedgerService::TBalance wanted{shown.sum + Rand(-400, 400) * 0.25, shown.qty1 + Rand(-4, 4) * 0.5,
        shown.qty2 + Rand(-4, 4) * 0.5};
    bool stale = Chance(0.1);
    // Changed after wanted is drawn, so only the shown value goes stale and the service must
    // refuse with kBalanceChanged.
    if (stale)
        shown.sum += 1;
    TLedgerModel next = m_model;
    // Quantity changes count only for the quantities the account carries; the differences go into
    // the model as an opening row.
    std::int64_t dq1 = (a.flags & AccQty1) ? AsMilli(wanted.qty1) - AsMilli(shown.qty1) : 0;
    std::int64_t dq2 = (a.flags & AccQty2) ? AsMilli(wanted.qty2) - AsMilli(shown.qty2) : 0;
    next.AddOpening(a, side.obj, side.cng, {AsCents(wanted.sum) - AsCents(shown.sum), dq1, dq2});
    return Run([&] { m_service.ChangeBalance(a.id, side.obj, side.cng, wanted, shown, day); },
        stale ? kBalanceChanged : "", next);
}

// Automatic and link entries come from elsewhere: written to TRN directly.
std::string TServiceDriver::Direct()
{
    last = "Direct";
    int isAuto = Chance(0.5) ? EntryAutomatic : EntryLink;
    TEntry e = RandomEntry(m_docs[static_cast<size_t>(Rand(0, 5))], false);
    // A link entry uses A1 on both sides with the same objects except level 1, and equal
    // whole-number quantities from 1 to 10.
    if (isAuto == EntryLink) {
        // Within A1, from one level-1 object to another.
        const TAccountDef& a = m_c.accounts[1];
        if (a.levels == 0)
            return Post();
        e.dr = {a.id, {RandomObject(0), 0, 0}, 0, 0, 0};
        for (int k = 1; k < a.levels; ++k)
            e.dr.obj[k] = RandomObject(k);
        e.cr = e.dr;
        // The credit's level-1 object is redrawn until it differs from the debit's.
        while (e.cr.obj[0] == e.dr.obj[0])
            e.cr.obj[0] = RandomObject(0);
        e.dr.qty1 = e.cr.qty1 = Rand(1, 10);
    }
    TEntryKey k = KeyOf(e, isAuto);
    // The model below assigns instead of adding, so a key already held is skipped and a Post runs
    // instead.
    if (m_model.entries.count(k))
        return Post();
    TLedgerModel next = m_model;
    next.entries[k] = ValuesOf(e);
    return Run(
        [&] {
            // Written straight to TRN with the ledger's RID and the values as integer thousandths
            // and cents, bypassing the service; Check must still find the ledger tables
            // consistent.
            m_s.Exec("insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, "
                     "CC, QC1, QC2, xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {Int(e.doc), Day(k.date), Int(m_c.ledger), Int(isAuto), Int(k.dr), Int(k.od[0]), Int(k.od[1]),
                    Int(k.od[2]), Int(k.cd), Milli(AsMilli(e.dr.qty1)), Milli(AsMilli(e.dr.qty2)), Int(k.cr),
                    Int(k.oc[0]), Int(k.oc[1]), Int(k.oc[2]), Int(k.cc), Milli(AsMilli(e.cr.qty1)),
                    Milli(AsMilli(e.cr.qty2)), Cents(AsCents(e.sum))});
            m_s.Commit();
        },
        "", next);
}

std::string TServiceDriver::SnapshotDate()
{
    last = "SnapshotDate";
    // A date may lie up to 40 before the first entry date, so some snapshots come before every
    // entry.
    int date = Rand(m_first - 40, m_last);
    if (m_dates.size() >= 6 || m_dates.count(date))
        return Post();
    std::string failure = Run(
        [&] {
            m_s.Exec("insert into DateRange (xDate, RID) values (?, ?)", {Day(date), Int(m_c.ledger)});
            m_s.Commit();
        },
        "", m_model);
    // Only a date that was written is passed to Check; the model itself is unchanged by a
    // snapshot.
    if (failure.empty())
        m_dates.insert(date);
    return failure;
}

// A level change of A0, A1 or A2 (A3 and A4 keep theirs: the refusal of
// an empty required level and the closed period rely on them), or of an
// account the driver made.
std::string TServiceDriver::Restructure()
{
    last = "Restructure";
    // Created accounts count only while still open; a split's folder copy is never in m_created.
    std::vector<int> candidates = {m_c.accounts[0].id, m_c.accounts[1].id, m_c.accounts[2].id};
    for (int id : m_created)
        if (std::find(m_open.begin(), m_open.end(), id) != m_open.end())
            candidates.push_back(id);
    TAccountDef& a = Account(candidates[static_cast<size_t>(Rand(0, int(candidates.size()) - 1))]);
    TStoredAccount stored;
    if (!m_accounts.Load(a.id, stored))
        return "account " + std::to_string(a.id) + " cannot be loaded";
    TAccountChoice choice;
    choice.name = stored.name;
    choice.title = stored.title;
    choice.levelFields = stored.levelFields;
    choice.qty1 = (stored.flags & AccQty1) != 0;
    choice.qty2 = (stored.flags & AccQty2) != 0;
    for (int k = 0; k < 3; ++k) {
        choice.gid[k] = stored.gid[k];
        // A level is required when it is set and its AccEmpty flag is clear.
        choice.required[k] = stored.gid[k] && !(stored.flags & (AccEmpty1 << k));
    }
    // target holds the object each added or newly required level moves amounts to; 0 means none.
    int target[3] = {0, 0, 0};
    // Accounts with consignments keep at least one level: consignments
    // stand on level rows.
    int minLevels = a.consignments ? 1 : 0;
    // 0-1 adds levels, 2-3 removes, 4-5 toggles required; an account already at three levels with
    // op 0 or 1 falls through to removal, and then to the toggle when it cannot lose levels.
    int op = Rand(0, 5);
    std::string refusal;
    if (op <= 1 && a.levels < 3) {
        // Add one level, or two on an account without levels.
        int add = a.levels == 0 && op == 1 ? 2 : 1;
        for (int k = a.levels; k < a.levels + add; ++k) {
            choice.gid[k] = m_c.levelFolder[k];
            choice.required[k] = Chance(0.5);
            // A required new level always gets an object; an optional one gets one seven times in
            // ten.
            target[k] = choice.required[k] || Chance(0.7) ? RandomObject(k) : 0;
        }
    } else if (op <= 3 && a.levels > minLevels) {
        // Example: three levels, minLevels 1 and Rand giving 2 keeps one level and clears levels 2
        // and 3.
        int keep = std::max(minLevels, a.levels - Rand(1, 2));
        for (int k = keep; k < 3; ++k)
            choice.gid[k] = 0, choice.required[k] = false;
    } else {
        // Make a level required, or optional.
        if (a.levels == 0)
            return Post();
        int k = Rand(0, a.levels - 1);
        choice.required[k] = !choice.required[k];
        if (choice.required[k]) {
            // A level made required with no object to move to must be refused, and target stays 0.
            if (Chance(0.1))
                refusal = "No object to move the amounts to";
            else
                target[k] = RandomObject(k);
        }
    }
    if (Chance(0.2))
        choice.title = "Renamed " + std::to_string(Rand(0, 99));
    int code[3], applied[3];
    for (int k = 0; k < 3; ++k) {
        code[k] = LevelChange(stored, choice, k);
        // The model receives kNullObject where no target was given, while the service below
        // receives target as drawn.
        applied[k] = (code[k] == LevelAdded || code[k] == LevelMadeRequired) ? (target[k] ? target[k] : kNullObject)
                                                                             : 0;
    }
    TLedgerModel next = m_model;
    RestructureModel(next, a.id, code, applied);
    std::string failure = Run([&] { m_accounts.Save(stored, choice, target); }, refusal, next);
    // A failed or refused step leaves the driver's chart untouched.
    if (!failure.empty() || !refusal.empty())
        return failure;
    // Levels are counted from the highest set gid: gid[0] and gid[1] set gives 2.
    a.levels = choice.gid[2] ? 3 : choice.gid[1] ? 2 : choice.gid[0] ? 1 : 0;
    a.flags = choice.Flags();
    // After a save no ledger may be left locked.
    if (Id(m_s.Value("select count(*) from KSN$REFLECTION where LOCK_ACCN <> 0")) != 0)
        return "a ledger stayed locked";
    TStoredAccount now;
    // The reloaded row must carry the chosen flags, gids and title.
    m_accounts.Load(a.id, now);
    m_s.Commit();
    if (now.flags != choice.Flags() || now.gid[0] != choice.gid[0] || now.gid[1] != choice.gid[1] ||
        now.gid[2] != choice.gid[2] || now.title != choice.title)
        return "the account row was not saved as chosen";
    return {};
}

// A new account beside the chart's accounts, or below an account the driver
// made that has none yet (a split).
std::string TServiceDriver::CreateAccount()
{
    last = "CreateAccount";
    // At most six accounts are made; then a restructure runs instead.
    if (m_created.size() >= 6)
        return Restructure();
    TAccountChoice choice;
    choice.name = "N" + std::to_string(m_created.size());
    choice.title = "New " + std::to_string(m_created.size());
    int levels = Rand(0, 2);
    for (int k = 0; k < levels; ++k) {
        choice.gid[k] = m_c.levelFolder[k];
        choice.required[k] = Chance(0.5);
    }
    choice.qty1 = Chance(0.5);
    int parent = m_c.accFolder;
    // Only created accounts that are still open can be split.
    std::vector<int> leaves;
    for (int id : m_created)
        if (std::find(m_open.begin(), m_open.end(), id) != m_open.end())
            leaves.push_back(id);
    bool split = !leaves.empty() && Chance(0.5);
    if (split)
        parent = leaves[static_cast<size_t>(Rand(0, int(leaves.size()) - 1))];
    TLedgerModel next = m_model;
    // A new account holds nothing, so the model is unchanged whichever way it is made.
    TAccountDef def{0, choice.name, levels, 0, false};
    if (split) {
        // The account keeps its id, its levels and what it holds; the chosen
        // quantities and name are taken.
        const TAccountDef& old = Account(parent);
        levels = old.levels;
        def.levels = levels;
        for (int k = 0; k < 3; ++k) {
            choice.gid[k] = k < levels ? m_c.levelFolder[k] : 0;
            choice.required[k] = k < levels && !(old.flags & (AccEmpty1 << k));
        }
        // Quantities already stored stay counted.
        choice.qty1 = (old.flags & AccQty1) != 0;
    }
    int node = parent;
    int made = 0;
    // For a split, Create must return the leaf's own id and leave node holding a different id, the
    // folder the leaf now stands below.
    std::string failure = Run([&] { made = m_accounts.Create(node, m_c.ledger, choice); }, "", next);
    if (!failure.empty())
        return failure;
    def.flags = choice.Flags();
    if (split) {
        if (made != parent || node == parent)
            return "a split did not keep the account's id below a new folder";
        TAccountDef& kept = Account(parent);
        kept.levels = levels;
        kept.flags = choice.Flags();
        kept.name = choice.name;
        // The folder copy: no levels, no entries.
        m_c.accounts.push_back({node, "folder", 0, 0, false});
        // The split account stays open; it only moves to the end of m_open.
        m_open.erase(std::find(m_open.begin(), m_open.end(), parent));
        m_open.push_back(parent);
        // The ACCOUNT row's GID must now point at the new folder.
        if (Id(m_s.Value("select GID from ACCOUNT where ID = ?", {Int(parent)})) != node)
            return "the split account is not below its folder";
        m_s.Commit();
        return {};
    }
    // A plain new account joins the chart and both lists, so entries can be posted to it and it
    // can be deleted later.
    def.id = made;
    m_c.accounts.push_back(def);
    m_created.push_back(made);
    m_open.push_back(made);
    return {};
}

// Deleting an account the driver made: refused while entries use it.
std::string TServiceDriver::DeleteAccount()
{
    last = "DeleteAccount";
    std::vector<int> leaves;
    for (int id : m_created)
        if (std::find(m_open.begin(), m_open.end(), id) != m_open.end())
            leaves.push_back(id);
    // With no deletable account one is made instead.
    if (leaves.empty())
        return CreateAccount();
    int id = leaves[static_cast<size_t>(Rand(0, int(leaves.size()) - 1))];
    bool used = false;
    // An account counts as used by any entry on either side or any opening row that is not zero.
    for (const auto& [k, v] : m_model.entries)
        used = used || k.dr == id || k.cr == id;
    for (const auto& [k, v] : m_model.openings)
        used = used || (k.acc == id && !IsZero(v));
    // The only sub-account of a split account's folder folds back into its
    // place instead: it keeps what it holds and takes the folder's name.
    const int parent = Id(m_s.Value("select GID from ACCOUNT where ID = ?", {Int(id)}));
    // A fold happens when the account stands below a folder other than the chart's account folder
    // and is its only child.
    const bool folds = parent != m_c.accFolder &&
        Id(m_s.Value("select count(*) from ACCOUNT where GID = ?", {Int(parent)})) == 1;
    const std::string parentName = folds ? m_s.Text("select NAME from ACCOUNT where ID = ?", {Int(parent)}) : "";
    // A leaf split twice stands below two copies: it folds into the inner
    // one's place.
    const int grandparent = folds ? Id(m_s.Value("select GID from ACCOUNT where ID = ?", {Int(parent)})) : 0;
    m_s.Commit();
    TState before = ReadLedgerState(m_s);
    m_s.Commit();
    bool deleted = false;
    int node = 0;
    // node reports where the account ended up; it is checked when the account folds.
    try {
        deleted = m_accounts.Delete(id, node);
    } catch (const platform::base::Exception&) {
        // Turnover rows left at zero by entries deleted earlier hold an
        // account as well as entries do.
        if (ReadLedgerState(m_s) != before)
            return "a refused account delete changed the ledger tables";
        // A refusal is accepted even where the model saw no use, as the comment above explains;
        // the tables must still be unchanged.
        m_s.Commit();
        ++refused;
        return {};
    }
    if (!deleted)
        return "an account was not deleted and no reason given";
    // A fold keeps the account's id and amounts, so the model stays as it is; the account must now
    // stand below the grandparent, the folder row must be gone, and the name must be the folder's.
    if (folds) {
        if (node != id)
            return "the only sub-account did not fold back into its parent";
        if (Id(m_s.Value("select GID from ACCOUNT where ID = ?", {Int(id)})) != grandparent ||
            Id(m_s.Value("select count(*) from ACCOUNT where ID = ?", {Int(parent)})) != 0)
            return "the folded account does not stand where its parent stood";
        if (m_s.Text("select NAME from ACCOUNT where ID = ?", {Int(id)}) != parentName)
            return "the folded account did not take its parent's name";
        // The driver's chart drops the folder and renames the kept account to match.
        std::erase_if(m_c.accounts, [&](const TAccountDef& a) { return a.id == parent; });
        Account(id).name = parentName;
        ++committed;
        m_s.Commit();
        return {};
    }
    if (used)
        return "an account in use was deleted";
    ++committed;
    m_open.erase(std::find(m_open.begin(), m_open.end(), id));
    m_created.erase(std::find(m_created.begin(), m_created.end(), id));
    // Only zero rows can remain for an unused account, so dropping them keeps the model equal to
    // the tables.
    std::erase_if(m_model.openings, [&](const auto& row) { return row.first.acc == id; });
    if (Id(m_s.Value("select count(*) from Detail where ACCN = ?", {Int(id)})) != 0)
        return "a deleted account kept balance rows";
    // A second delete of the same id must report nothing deleted.
    if (m_accounts.Delete(id, node))
        return "a deleted account was deleted again";
    m_s.Commit();
    return {};
}

std::string TServiceDriver::Step()
{
    // Once the model holds more than 50 entries, weight moves from Post to Edit and Delete.
    bool big = m_model.entries.size() > 50;
    // Out of 100: restructure 6, create 2, delete account 1, then Post up to 35 (only value 9 when
    // big), Edit to 60, Delete to 70 (80 when big), Balance to 85, Direct to 97 and SnapshotDate
    // for the last 3.
    int r = Rand(0, 99);
    if (r < 6)
        return Restructure();
    if (r < 8)
        return CreateAccount();
    if (r == 8)
        return DeleteAccount();
    if (r < (big ? 10 : 35))
        return Post();
    if (r < 60)
        return Edit();
    if (r < (big ? 80 : 70))
        return Delete();
    if (r < 85)
        return Balance();
    if (r < 97)
        return Direct();
    return SnapshotDate();
}

class LedgerServiceRandomTest : public LedgerDialectTest
{
};

// The fixed seed makes every run take the same steps, so a failure names a step that can be
// replayed.
TEST_P(LedgerServiceRandomTest, RandomServiceStepsKeepTheLedgerTablesConsistent)
{
    TLedgerSession s(Db());
    TChart chart = BuildChart(s);
    TServiceDriver driver(s, chart, 20261214u);
    for (int step = 1; step <= kSteps; ++step) {
        std::string failure = driver.Step();
        ASSERT_EQ(failure, "") << "step " << step << " (" << driver.last << ")";
        // Counted by last, which after a fallback names the step that actually ran.
        ++driver.done[driver.last];
        failure = driver.Check();
        s.Commit();
        ASSERT_EQ(failure, "") << "after step " << step << " (" << driver.last << ")";
    }
    // Each kind of account change must have gone through more than five times, besides the
    // committed and refused counts.
    EXPECT_GT(driver.committed, kSteps / 2);
    EXPECT_GT(driver.refused, kSteps / 50);
    for (const char* kind : {"Restructure", "CreateAccount", "DeleteAccount"})
        EXPECT_GT(driver.done[kind], 5) << kind;
}

// The suite runs with one parameter value, named by DialectName.
INSTANTIATE_TEST_SUITE_P(Dialects, LedgerServiceRandomTest, ::testing::Values(3), DialectName);

} // namespace
} // namespace orv::accounting
