// Thousands of random posting steps on a small chart, each checked against a
// plain recalculation from the posted entries: staging is empty, turnovers
// and snapshots equal the entries, snapshots telescope, level rows add up to
// their parents, and the reading procedures agree. A step the schema refuses
// leaves every table as it was.

#include "schema/tests/LedgerInvariants.h"
#include "schema/tests/LedgerModel.h"
#include "schema/tests/LedgerTest.h"

#include "platform/db/IBError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace orv::schema::test {
namespace {

// Steps per parametrised run. The final expectations need more than 500 committed steps and more
// than 20 refused steps.
constexpr int kSteps = 1000;

// One SQL statement with its parameters, in the order of the ? markers.
struct TStmt
{
    std::string sql;
    std::vector<P> params;
};

// One side of a staged entry: account, three object levels, consignment and two quantities. The
// quantities are written through Milli.
struct TSide
{
    int acc = 0;
    int obj[3] = {0, 0, 0};
    int cng = 0;
    std::int64_t q1 = 0, q2 = 0;
};

// Drives random ledger steps against m_model, the expected state after the last committed step.
// Each step copies m_model into m_next and applies its expected effect there. Run copies m_next
// back only when the final statement commits, so refused or failed steps leave the model
// unchanged.
class TPostingDriver
{
public:
    // m_dates starts with 1900-01-01 and is passed to the table checks as the set of snapshot
    // dates. Ten documents are created and committed before any step runs. Random dates fall in
    // the first half of 2026, and the March window [m_marchFrom, m_marchTo) is where account 4
    // refuses postings.
    TPostingDriver(TLedgerSession& s, const TChart& chart, unsigned seed) : m_s(s), m_c(chart), m_rng(seed)
    {
        m_dates.insert(DayOf(1900, 1, 1));
        for (int i = 0; i < 10; ++i)
            m_docs.push_back(m_s.NewObject(m_c.docFolder, false, "Doc " + std::to_string(i)));
        m_s.Commit();
        m_first = DayOf(2026, 1, 1);
        m_last = DayOf(2026, 6, 30);
        m_marchFrom = DayOf(2026, 3, 1);
        m_marchTo = DayOf(2026, 4, 1);
    }

    // One random step; returns a description for failure messages.
    std::string Step();
    // Every invariant; "" when all hold.
    std::string Check();

    int committed = 0;
    int refused = 0;

private:
    // Both bounds are inclusive.
    int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    int RandomDate() { return Rand(m_first, m_last); }
    // A multiple of 25 cents from 25 to 200000, negative in 15% of draws. For example, a draw of 4
    // gives 100.
    std::int64_t RandomSum() { return 25 * static_cast<std::int64_t>(Rand(1, 8000)) * (Chance(0.15) ? -1 : 1); }
    // From -5000 to 10000 in steps of 500, so 0 is possible.
    std::int64_t RandomQty() { return 500 * static_cast<std::int64_t>(Rand(-10, 20)); }
    // Linear search over the chart; an unknown id throws logic_error.
    const TAccountDef& Account(int id) const
    {
        for (const TAccountDef& a : m_c.accounts)
            if (a.id == id)
                return a;
        throw std::logic_error("no such account");
    }
    // Draws from chart indexes 0 to 4 only.
    const TAccountDef& RandomAccount() { return m_c.accounts[static_cast<size_t>(Rand(0, 4))]; }
    int RandomObject(int level) { return m_c.objects[level][static_cast<size_t>(Rand(0, static_cast<int>(m_c.objects[level].size()) - 1))]; }

    TSide RandomSide(const TAccountDef& a, bool allowEmpty);
    TSide Normalised(const TSide& raw) const;
    bool TouchesClosed(const TEntryKey& k) const;

    TStmt StageStmt(int doc, int date, int isAuto, const TSide& d, const TSide& c, std::int64_t sum) const;
    static TStmt KeyStmt(const std::string& head, const TEntryKey& k, std::vector<P> params);
    static void Merge(TEntries& entries, const std::map<TEntryKey, TEntryValues>& deltas);

    // Runs prep and the final statement; commits when no refusal is
    // expected, else checks the refusal and that nothing changed.
    std::string Run(const std::vector<TStmt>& prep, const TStmt& final, const std::string& refusal);

    std::string PostDocument();
    std::string StageMissingLevel();
    std::string UndoAutomatic();
    std::string ChangeEntry();
    std::string DeleteEntry();
    std::string DeleteDocument();
    std::string OpeningBalance();
    std::string AddSnapshotDate();
    std::string PostLink();

    std::string CheckReading();

    TLedgerSession& m_s;
    const TChart& m_c;
    std::mt19937 m_rng;
    TLedgerModel m_model;
    TLedgerModel m_next;
    std::set<int> m_dates;
    std::vector<int> m_docs;
    int m_first = 0, m_last = 0, m_marchFrom = 0, m_marchTo = 0;
};

// Fills the account's own levels with objects. A level is left 0 in 20% of draws, but only when
// allowEmpty is set and the account has the AccEmpty flag for that level. The consignment is 0 or
// one of the two chart consignments for consignment accounts; other accounts get a stray cng[0] in
// 10% of draws, which the schema must drop.
TSide TPostingDriver::RandomSide(const TAccountDef& a, bool allowEmpty)
{
    TSide s;
    s.acc = a.id;
    for (int k = 0; k < 3; ++k) {
        if (k < a.levels)
            s.obj[k] = allowEmpty && (a.flags & (AccEmpty1 << k)) && Chance(0.2) ? 0 : RandomObject(k);
        else
            s.obj[k] = Chance(0.1) ? RandomObject(k) : 0; // dropped by the normalisation
    }
    s.cng = a.consignments ? (Chance(0.4) ? 0 : m_c.cng[Rand(0, 1)]) : (Chance(0.1) ? m_c.cng[0] : 0);
    s.q1 = RandomQty();
    s.q2 = RandomQty();
    return s;
}

// Predicts what the schema stores for a raw side. Quantities are kept only under AccQty1 or
// AccQty2, and the consignment only for consignment accounts. An empty level within the account's
// depth becomes 1, and levels beyond the depth become 0. Example: a two-level account with raw
// objects {7, 0, 9} becomes {7, 1, 0}.
TSide TPostingDriver::Normalised(const TSide& raw) const
{
    const TAccountDef& a = Account(raw.acc);
    TSide s = raw;
    s.q1 = (a.flags & AccQty1) ? raw.q1 : 0;
    s.q2 = (a.flags & AccQty2) ? raw.q2 : 0;
    s.cng = a.consignments ? raw.cng : 0;
    for (int k = 0; k < 3; ++k)
        s.obj[k] = k < a.levels ? (raw.obj[k] ? raw.obj[k] : 1) : 0;
    return s;
}

// True for keys dated inside the March window whose EntryLevel is below 1 and that debit or credit
// the fifth chart account.
bool TPostingDriver::TouchesClosed(const TEntryKey& k) const
{
    int closed = m_c.accounts[4].id;
    return k.date >= m_marchFrom && k.date < m_marchTo && EntryLevel(k) < 1 && (k.dr == closed || k.cr == closed);
}

// Writes the raw, unnormalised sides, so the schema itself must drop or fill the fields that
// Normalised predicts.
TStmt TPostingDriver::StageStmt(int doc, int date, int isAuto, const TSide& d, const TSide& c, std::int64_t sum) const
{
    return {"insert into KSN$TRN (ObjID, xDate, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, QC1, "
            "QC2, xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {Int(doc), Day(date), Int(isAuto), Int(d.acc), Int(d.obj[0]), Int(d.obj[1]), Int(d.obj[2]), Int(d.cng),
            Milli(d.q1), Milli(d.q2), Int(c.acc), Int(c.obj[0]), Int(c.obj[1]), Int(c.obj[2]), Int(c.cng), Milli(c.q1),
            Milli(c.q2), Cents(sum)}};
}

// Appends a where clause matching all thirteen key columns. The caller's params fill the ? markers
// in head, so they come first and the key values follow in where-clause order.
TStmt TPostingDriver::KeyStmt(const std::string& head, const TEntryKey& k, std::vector<P> params)
{
    TStmt st;
    st.sql = head +
        " where ObjID = ? and xDate = ? and IsAuto = ? and DR = ? and OD1 = ? and OD2 = ? and OD3 = ? and CD = ? "
        "and CR = ? and OC1 = ? and OC2 = ? and OC3 = ? and CC = ?";
    st.params = std::move(params);
    for (P p : {Int(k.doc), Day(k.date), Int(k.isAuto), Int(k.dr), Int(k.od[0]), Int(k.od[1]), Int(k.od[2]),
             Int(k.cd), Int(k.cr), Int(k.oc[0]), Int(k.oc[1]), Int(k.oc[2]), Int(k.cc)})
        st.params.push_back(p);
    return st;
}

// Adds deltas into the expected entries. A zero delta is skipped so it never creates an entry, and
// an entry whose values sum to zero is erased. For example, +100 merged into an existing -100
// removes the key.
void TPostingDriver::Merge(TEntries& entries, const std::map<TEntryKey, TEntryValues>& deltas)
{
    for (const auto& [k, d] : deltas) {
        if (d.Zero())
            continue;
        auto it = entries.find(k);
        if (it == entries.end()) {
            entries[k] = d;
            continue;
        }
        TEntryValues& v = it->second;
        v.qd1 += d.qd1;
        v.qd2 += d.qd2;
        v.qc1 += d.qc1;
        v.qc2 += d.qc2;
        v.sum += d.sum;
        if (v.Zero())
            entries.erase(it);
    }
}

std::string TPostingDriver::Run(const std::vector<TStmt>& prep, const TStmt& final, const std::string& refusal)
{
    // The full state is read before any preparing statement only when a refusal is expected.
    TState before;
    if (!refusal.empty())
        before = ReadLedgerState(m_s);
    try {
        for (const TStmt& st : prep)
            m_s.Exec(st.sql, st.params);
    } catch (const std::exception& e) {
        // A failing preparing statement ends the step as a failure, whether or not a refusal was
        // expected.
        m_s.Rollback();
        return std::string("a preparing statement failed: ") + e.what();
    }
    if (refusal.empty()) {
        try {
            m_s.Exec(final.sql, final.params);
            m_s.Commit();
        } catch (const std::exception& e) {
            m_s.Rollback();
            return std::string("refused unexpectedly: ") + e.what();
        }
        // The model advances only after the commit succeeds.
        m_model = m_next;
        ++committed;
        return {};
    }
    // State after the preparing statements: the refused final statement must leave exactly this
    // behind.
    TState prepared = ReadLedgerState(m_s);
    std::string message;
    // Only EIBError counts as a refusal here; any other exception propagates out of Step.
    try {
        m_s.Exec(final.sql, final.params);
    } catch (const platform::db::EIBError& e) {
        message = e.what();
    }
    if (message.empty()) {
        m_s.Rollback();
        return "not refused, expected: " + refusal;
    }
    // The expected text only needs to appear somewhere in the error message.
    if (message.find(refusal) == std::string::npos) {
        m_s.Rollback();
        return "refused with \"" + message + "\", expected: " + refusal;
    }
    // The refused statement undid its own work inside the transaction.
    if (ReadLedgerState(m_s) != prepared) {
        m_s.Rollback();
        return "the refused statement left changes behind";
    }
    m_s.Rollback();
    // After rollback the tables must match the state read before the preparing statements.
    if (ReadLedgerState(m_s) != before)
        return "the tables changed across a refused step";
    m_s.Commit();
    ++refused;
    return {};
}

// Stages one to three entries on a random document, then applies them with KSN$ApplyTRN. Deltas
// are keyed by the normalised key, so staged rows that differ only in fields the schema drops fold
// into one expected entry.
std::string TPostingDriver::PostDocument()
{
    int doc = m_docs[static_cast<size_t>(Rand(0, static_cast<int>(m_docs.size()) - 1))];
    std::vector<TStmt> stage;
    std::map<TEntryKey, TEntryValues> deltas;
    // In about 5% of calls the first entry debits the closed account inside March, so the refusal
    // path gets exercised.
    bool forceClosed = Chance(0.05);
    int count = Rand(1, 3);
    for (int i = 0; i < count; ++i) {
        const TAccountDef& da = forceClosed && i == 0 ? m_c.accounts[4] : RandomAccount();
        const TAccountDef& ca = RandomAccount();
        TSide d = RandomSide(da, true);
        TSide c = RandomSide(ca, true);
        int date = forceClosed && i == 0 ? Rand(m_marchFrom, m_marchTo - 1) : RandomDate();
        int isAuto = Rand(0, 1);
        std::int64_t sum = RandomSum();
        TSide nd = Normalised(d), nc = Normalised(c);
        TEntryKey k{doc, date, isAuto, nd.acc, {nd.obj[0], nd.obj[1], nd.obj[2]}, nd.cng, nc.acc,
            {nc.obj[0], nc.obj[1], nc.obj[2]}, nc.cng};
        // A row staged twice must post as one entry with doubled values; for example, sum 100
        // staged twice is expected as 200.
        int times = Chance(0.2) ? 2 : 1;
        for (int t = 0; t < times; ++t) {
            stage.push_back(StageStmt(doc, date, isAuto, d, c, sum));
            TEntryValues& v = deltas[k];
            v.qd1 += nd.q1;
            v.qd2 += nd.q2;
            v.qc1 += nc.q1;
            v.qc2 += nc.q2;
            v.sum += sum;
        }
        // The reversing rows negate the raw quantities and sum, so the key's delta returns to zero
        // and Merge leaves the model untouched.
        if (Chance(0.1)) {
            // The same entry staged back out: its summed delta is 0.
            TSide rd = d, rc = c;
            rd.q1 = -rd.q1;
            rd.q2 = -rd.q2;
            rc.q1 = -rc.q1;
            rc.q2 = -rc.q2;
            for (int t = 0; t < times; ++t) {
                stage.push_back(StageStmt(doc, date, isAuto, rd, rc, -sum));
                TEntryValues& v = deltas[k];
                v.qd1 -= nd.q1;
                v.qd2 -= nd.q2;
                v.qc1 -= nc.q1;
                v.qc2 -= nc.q2;
                v.sum -= sum;
            }
        }
    }
    std::string refusal;
    // A refusal is expected only for a key with a nonzero delta, so a closed-window entry that was
    // staged back out does not trigger one.
    for (const auto& [k, d] : deltas)
        if (!d.Zero() && TouchesClosed(k))
            refusal = "Access denied on Account \"A4\"";
    m_next = m_model;
    Merge(m_next.entries, deltas);
    return Run(stage, {"execute procedure KSN$ApplyTRN ?", {Int(doc)}}, refusal);
}

// Stages an entry whose debit side on account index 3 has one level cleared, and expects the
// refusal message for that level. Half the time a valid row with account index 3 on the credit
// side is staged first on the same document. That row must survive the refused statement inside
// the transaction.
std::string TPostingDriver::StageMissingLevel()
{
    const TAccountDef& a3 = m_c.accounts[3];
    std::vector<TStmt> prep;
    int doc = m_docs[0];
    if (Chance(0.5))
        prep.push_back(StageStmt(doc, RandomDate(), 0, RandomSide(m_c.accounts[1], true), RandomSide(a3, false), 100));
    TSide bad = RandomSide(a3, false);
    int level = Rand(0, 2);
    bad.obj[level] = 0;
    static const char* const texts[] = {"Unassigned level 1 detail of Account A3", "Unassigned level 2 detail of Account  A3",
        "Unassigned level 3 detail of Account A3"};
    return Run(prep, StageStmt(doc, RandomDate(), 1, bad, RandomSide(m_c.accounts[0], true), 100),
        texts[level]);
}

// Reverses the document's entries with IsAuto 1, using keys with both consignments zeroed. Entries
// that differ only in consignment therefore add into one delta. If the document has any IsAuto 3
// entry, KSN$UndoTRN alone is expected to be refused with ISAUTO in the message. Otherwise undo
// runs as the preparing statement, followed by apply.
std::string TPostingDriver::UndoAutomatic()
{
    int doc = m_docs[static_cast<size_t>(Rand(0, static_cast<int>(m_docs.size()) - 1))];
    bool hasLinkAuto = false;
    std::map<TEntryKey, TEntryValues> deltas;
    for (const auto& [k, v] : m_model.entries) {
        if (k.doc != doc)
            continue;
        if (k.isAuto == 3)
            hasLinkAuto = true;
        if (k.isAuto != 1)
            continue;
        // Reversals are staged without consignments.
        TEntryKey r = k;
        r.cd = 0;
        r.cc = 0;
        TEntryValues& d = deltas[r];
        d.qd1 -= v.qd1;
        d.qd2 -= v.qd2;
        d.qc1 -= v.qc1;
        d.qc2 -= v.qc2;
        d.sum -= v.sum;
    }
    m_next = m_model;
    if (hasLinkAuto)
        return Run({}, {"execute procedure KSN$UndoTRN ?", {Int(doc)}}, "ISAUTO");
    Merge(m_next.entries, deltas);
    return Run({{"execute procedure KSN$UndoTRN ?", {Int(doc)}}}, {"execute procedure KSN$ApplyTRN ?", {Int(doc)}}, {});
}

// Rewrites a random entry by its key; an empty ledger falls back to PostDocument.
std::string TPostingDriver::ChangeEntry()
{
    if (m_model.entries.empty())
        return PostDocument();
    auto it = m_model.entries.begin();
    std::advance(it, Rand(0, static_cast<int>(m_model.entries.size()) - 1));
    const TEntryKey k = it->first;
    TEntryValues v = it->second;
    TEntryKey nk = k;
    if (Chance(0.2)) {
        // 30% of date changes land in March, to reach the closed window.
        nk.date = Chance(0.3) ? Rand(m_marchFrom, m_marchTo - 1) : RandomDate();
        // A date that would collide with another existing entry is reset to the old date, so the
        // key never merges into another row.
        if (nk.date != k.date && m_model.entries.count(nk))
            nk.date = k.date;
    }
    // In 15% of calls only the date changes and the values are kept.
    if (!Chance(0.15)) {
        const TAccountDef& da = Account(k.dr);
        const TAccountDef& ca = Account(k.cr);
        v.sum = RandomSum();
        v.qd1 = (da.flags & AccQty1) ? RandomQty() : 0;
        v.qd2 = (da.flags & AccQty2) ? RandomQty() : 0;
        // Link entries within one account move equal quantities.
        v.qc1 = (k.isAuto & 2) && k.dr == k.cr ? v.qd1 : (ca.flags & AccQty1) ? RandomQty() : 0;
        v.qc2 = (k.isAuto & 2) && k.dr == k.cr ? v.qd2 : (ca.flags & AccQty2) ? RandomQty() : 0;
    }
    m_next = m_model;
    m_next.entries.erase(k);
    m_next.entries[nk] = v;
    // Only the new key is checked against the closed window.
    std::string refusal = TouchesClosed(nk) ? "Access denied on Account \"A4\"" : "";
    return Run({},
        KeyStmt("update TRN set xDate = ?, QD1 = ?, QD2 = ?, QC1 = ?, QC2 = ?, xSum = ?", k,
            {Day(nk.date), Milli(v.qd1), Milli(v.qd2), Milli(v.qc1), Milli(v.qc2), Cents(v.sum)}),
        refusal);
}

// Deletes one entry's row by its full key; no refusal is expected.
std::string TPostingDriver::DeleteEntry()
{
    if (m_model.entries.empty())
        return PostDocument();
    auto it = m_model.entries.begin();
    std::advance(it, Rand(0, static_cast<int>(m_model.entries.size()) - 1));
    m_next = m_model;
    m_next.entries.erase(it->first);
    return Run({}, KeyStmt("delete from TRN", it->first, {}), {});
}

// Removes every TRN row of a random document, and every matching entry from the model.
std::string TPostingDriver::DeleteDocument()
{
    int doc = m_docs[static_cast<size_t>(Rand(0, static_cast<int>(m_docs.size()) - 1))];
    m_next = m_model;
    std::erase_if(m_next.entries, [doc](const auto& e) { return e.first.doc == doc; });
    return Run({}, {"delete from TRN where ObjID = ?", {Int(doc)}}, {});
}

// Calls KSN$ChangeBalance with the raw side and expects the model's opening row to come from the
// normalised side. For a three-level account, clearing level 3 in 20% of calls is expected to be
// refused with the A3 message.
std::string TPostingDriver::OpeningBalance()
{
    const TAccountDef& a = RandomAccount();
    TSide raw = RandomSide(a, true);
    bool bad = a.levels == 3 && Chance(0.2);
    if (bad)
        raw.obj[2] = 0;
    TSide s = Normalised(raw);
    std::int64_t sum = RandomSum();
    TStmt st{"execute procedure KSN$ChangeBalance ?, ?, ?, ?, ?, ?, ?, ?",
        {Int(a.id), Int(raw.obj[0]), Int(raw.obj[1]), Int(raw.obj[2]), Int(raw.cng), Milli(raw.q1), Milli(raw.q2),
            Cents(sum)}};
    m_next = m_model;
    if (bad)
        return Run({}, st, "Unassigned level 3 detail of Account A3");
    m_next.AddOpening(a, s.obj, s.cng, {sum, s.q1, s.q2});
    return Run({}, st, {});
}

// Adds a snapshot date to DateRange while fewer than eight are known. A candidate already present
// falls back to PostDocument.
std::string TPostingDriver::AddSnapshotDate()
{
    if (m_dates.size() >= 8)
        return PostDocument();
    // The date falls before the earliest known date in 15% of draws, otherwise in December 2025 in
    // 20% of draws, otherwise inside the random range.
    int date = Chance(0.15) ? *m_dates.begin() - Rand(1, 400) : Chance(0.2) ? DayOf(2025, 12, Rand(1, 31)) : RandomDate();
    if (m_dates.count(date))
        return PostDocument();
    m_next = m_model;
    std::string failure =
        Run({}, {"insert into DateRange (xDate, RID) values (?, ?)", {Day(date), Int(m_c.ledger)}}, {});
    // The date enters m_dates only when the insert commits.
    if (failure.empty())
        m_dates.insert(date);
    return failure;
}

// Inserts a link entry with IsAuto 2 or 3 directly into TRN, including RID. In 60% of calls both
// sides use one account from chart indexes 1 to 4. Otherwise two different random accounts are
// used. A key already in the model falls back to PostDocument.
std::string TPostingDriver::PostLink()
{
    int doc = m_docs[static_cast<size_t>(Rand(0, static_cast<int>(m_docs.size()) - 1))];
    int isAuto = Rand(2, 3);
    TSide d, c;
    if (Chance(0.6)) {
        // Within one account: the path differs at one level, or only the
        // consignment differs; both sides move the same quantities.
        const TAccountDef& a = m_c.accounts[static_cast<size_t>(Rand(1, 4))];
        d = Normalised(RandomSide(a, false));
        c = d;
        // level == a.levels means swapping only the consignment, which is drawable only for
        // consignment accounts. Example: two levels with consignments gives level 0, 1 or 2.
        int level = Rand(0, a.levels - (a.consignments ? 0 : 1));
        if (level < a.levels) {
            // Redraws until the credit path differs at the chosen level.
            while (c.obj[level] == d.obj[level])
                c.obj[level] = RandomObject(level);
        } else {
            c.cng = d.cng == m_c.cng[0] ? m_c.cng[1] : m_c.cng[0];
        }
    } else {
        const TAccountDef& da = RandomAccount();
        const TAccountDef* ca = &RandomAccount();
        while (ca->id == da.id)
            ca = &RandomAccount();
        d = Normalised(RandomSide(da, false));
        c = Normalised(RandomSide(*ca, false));
    }
    int date = RandomDate();
    std::int64_t sum = RandomSum();
    TEntryKey k{doc, date, isAuto, d.acc, {d.obj[0], d.obj[1], d.obj[2]}, d.cng, c.acc, {c.obj[0], c.obj[1], c.obj[2]},
        c.cng};
    if (m_model.entries.count(k))
        return PostDocument();
    TEntryValues v{d.q1, d.q2, c.q1, c.q2, sum};
    m_next = m_model;
    m_next.entries[k] = v;
    return Run({},
        {"insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, CR, OC1, OC2, OC3, CC, QC1, "
         "QC2, xSum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {Int(doc), Day(date), Int(m_c.ledger), Int(isAuto), Int(d.acc), Int(d.obj[0]), Int(d.obj[1]),
                Int(d.obj[2]), Int(d.cng), Milli(d.q1), Milli(d.q2), Int(c.acc), Int(c.obj[0]), Int(c.obj[1]),
                Int(c.obj[2]), Int(c.cng), Milli(c.q1), Milli(c.q2), Cents(sum)}},
        TouchesClosed(k) ? "Access denied on Account \"A4\"" : "");
}

// Picks one step kind from weights indexed 0 to 8; index 7 falls to the default, PostLink.
std::string TPostingDriver::Step()
{
    // Keep the ledger small enough that checking every step stays quick.
    bool big = m_model.entries.size() > 60;
    // Above 60 entries, DeleteEntry and DeleteDocument rise to weight 20 each, which shrinks the
    // ledger.
    std::discrete_distribution<int> kind({34, 4, 5, 14, big ? 20.0 : 8.0, 8, 4, 12, big ? 20.0 : 1.0});
    switch (kind(m_rng)) {
    case 8: return DeleteDocument();
    case 0: return PostDocument();
    case 1: return StageMissingLevel();
    case 2: return UndoAutomatic();
    case 3: return ChangeEntry();
    case 4: return DeleteEntry();
    case 5: return OpeningBalance();
    case 6: return AddSnapshotDate();
    default: return PostLink();
    }
}

std::string TPostingDriver::Check()
{
    if (std::string e = CheckLedgerTables(m_s, m_c, m_model, m_dates); !e.empty())
        return e;
    return CheckReading();
}

// Compares GetDetailAmount, GetTurnOver and GetAccountDetails with sums recomputed from the model,
// for one random account and a random or snapshot date.
std::string TPostingDriver::CheckReading()
{
    const TAccountDef& a = RandomAccount();
    // In 20% of draws the date is one of the snapshot dates, so reads land exactly on a snapshot.
    int date = Chance(0.2) ? *std::next(m_dates.begin(), Rand(0, static_cast<int>(m_dates.size()) - 1))
                           : RandomDate();
    std::map<TRowKey, TSums3> balances = m_model.Balances(date);

    // A balance row of this account, or one that has none.
    std::vector<TRowKey> keys;
    for (const auto& [k, v] : balances)
        if (k.acc == a.id)
            keys.push_back(k);
    // The all-zero path with no model row must read as zeros, since want defaults to an empty
    // TSums3.
    TRowKey key = keys.empty() || Chance(0.1) ? TRowKey{a.id, 0, 0, 0, 0} : keys[static_cast<size_t>(Rand(0, static_cast<int>(keys.size()) - 1))];
    std::vector<Row> amount = m_s.Rows("select xSum, Qty1, Qty2 from GetDetailAmount(?, ?, ?, ?, ?, ?)",
        {Int(a.id), Day(date), Int(key.o1), Int(key.o2), Int(key.o3), Int(key.cng)});
    TSums3 want = balances.count(key) ? balances[key] : TSums3{};
    if (amount.size() != 1 || TSums3{AsCents(amount[0][0]), AsMilli(amount[0][1]), AsMilli(amount[0][2])} != want)
        return "GetDetailAmount of " + Describe(key) + " at day " + std::to_string(date) + " differs";

    int from = RandomDate();
    // The interval is inclusive, at most 61 days long, and clamped to m_last.
    int to = std::min(m_last, from + Rand(0, 60));
    TLedgerModel::TTurnovers turnovers = m_model.Turnovers();
    TSums6 sum{};
    // Turnovers are keyed by day and row key; only the chosen row inside [from, to] is summed.
    for (const auto& [k, v] : turnovers)
        if (k.second == key && k.first >= from && k.first <= to)
            for (size_t i = 0; i < 6; ++i)
                sum[i] += v[i];
    std::vector<Row> t = m_s.Rows("select DR, QD1, QD2, CR, QC1, QC2 from GetTurnOver(?, ?, ?, ?, ?, ?, ?)",
        {Int(a.id), Day(from), Day(to), Int(key.o1), Int(key.o2), Int(key.o3), Int(key.cng)});
    if (t.size() != 1 ||
        TSums6{AsCents(t[0][0]), AsMilli(t[0][1]), AsMilli(t[0][2]), AsCents(t[0][3]), AsMilli(t[0][4]), AsMilli(t[0][5])} != sum)
        return "GetTurnOver of " + Describe(key) + " differs";

    // Account details below a path of depth 0..levels-1 (given innermost first).
    if (a.levels == 0)
        return {};
    // depth given levels select rows at level depth + 1. A path level is 1 in 20% of draws, the
    // value Normalised uses for an empty level.
    int depth = Rand(0, a.levels - 1);
    int path[3] = {0, 0, 0}; // outer first
    for (int k = 0; k < depth; ++k)
        path[k] = Chance(0.2) ? 1 : RandomObject(k);
    // Reverses the path; for example, depth 2 with path {5, 9} gives {9, 5, 0}.
    int given[3] = {0, 0, 0}; // innermost first
    for (int k = 0; k < depth; ++k)
        given[k] = path[depth - 1 - k];
    // Per (o1, cng): three balance sums at from, then the six turnover sums for [from, to].
    std::map<std::pair<int, int>, std::array<std::int64_t, 9>> rows;
    std::map<TRowKey, TSums3> atFrom = m_model.Balances(from);
    // Rows of the account at level depth + 1 whose o2 and o3 equal given[0] and given[1].
    auto below = [&](const TRowKey& k) {
        if (k.acc != a.id || k.Level() != depth + 1)
            return false;
        return k.o2 == given[0] && k.o3 == given[1];
    };
    for (const auto& [k, v] : atFrom)
        if (below(k))
            for (size_t i = 0; i < 3; ++i)
                rows[{k.o1, k.cng}][i] += v[i];
    for (const auto& [k, v] : turnovers)
        if (below(k.second) && k.first >= from && k.first <= to)
            for (size_t i = 0; i < 6; ++i)
                rows[{k.second.o1, k.second.cng}][i + 3] += v[i];
    std::vector<std::array<std::int64_t, 11>> wantRows, haveRows;
    // All-zero rows are left out. Map order by (Obj, Cng) matches the query's order by 1, 2.
    for (const auto& [k, v] : rows)
        if (!IsZero(v))
            wantRows.push_back({k.first, k.second, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
    for (const Row& r : m_s.Rows("select Obj, Cng, xSum, Qty1, Qty2, Debit, QD1, QD2, Credit, QC1, QC2 "
                                 "from GetAccountDetails(?, ?, ?, ?, ?, ?) order by 1, 2",
             {Int(a.id), Day(from), Day(to), Int(given[0]), Int(given[1]), Int(given[2])}))
        haveRows.push_back({Id(r[0]), Id(r[1]), AsCents(r[2]), AsMilli(r[3]), AsMilli(r[4]), AsCents(r[5]), AsMilli(r[6]),
            AsMilli(r[7]), AsCents(r[8]), AsMilli(r[9]), AsMilli(r[10])});
    if (haveRows != wantRows)
        return "GetAccountDetails of account " + a.name + " below depth " + std::to_string(depth) + " differs (" +
            std::to_string(haveRows.size()) + " rows, expected " + std::to_string(wantRows.size()) + ")";
    return {};
}

class PostingRandomTest : public LedgerDialectTest
{
};

TEST_P(PostingRandomTest, RandomStepsKeepTurnoversAndSnapshotsEqualToTheEntries)
{
    TLedgerSession s(Db());
    TChart chart = BuildChart(s);
    // The fixed base seed plus the dialect parameter makes each run reproducible.
    TPostingDriver driver(s, chart, 20261214u + static_cast<unsigned>(GetParam()));
    for (int step = 1; step <= kSteps; ++step) {
        std::string failure = driver.Step();
        // The first failing step or check stops the run, and the message reports its step number.
        ASSERT_EQ(failure, "") << "step " << step;
        failure = driver.Check();
        ASSERT_EQ(failure, "") << "after step " << step;
    }
    // The mix must have exercised both outcomes.
    EXPECT_GT(driver.committed, kSteps / 2);
    EXPECT_GT(driver.refused, kSteps / 50);
}

// Runs the whole random sequence once for parameter 3 and once for parameter 1, named by
// DialectName.
INSTANTIATE_TEST_SUITE_P(Dialects, PostingRandomTest, ::testing::Values(3, 1),
    DialectName);

} // namespace
} // namespace orv::schema::test
