// The floor: the rows posting leaves, computed here from the rows already
// written and written directly, each changed row once.
#include "BenchLedger.h"

#include <algorithm>
#include <stdexcept>

namespace orv::bench {

// Writes the rows posting leaves for documents [first, last), computed
// here, and commits; returns the seconds it took.
double TBenchLedger::Floor(const std::vector<TEntry>& entries, size_t first, size_t last)
{
    if (!m_writer)
        PrepareFloor();
    double start = Now();
    for (size_t d = first; d < last; ++d) {
        size_t from = d * kEntriesPerDocument, to = std::min(entries.size(), from + kEntriesPerDocument);
        WriteDocument(m_docs[d], entries.data() + from, to - from);
    }
    Commit();
    return Now() - start;
}

// The floor's statements, and the rows already written, which the
// client keeps to compute the new values.
void TBenchLedger::PrepareFloor()
{
    m_writer = std::make_unique<TFloorWriter>(&m_db, m_tr.get());
    db::TIBSQL q(&m_db, m_tr.get());
    q.SetSQL("select xDate from DateRange where RID = " + std::to_string(m_ledger) + " order by xDate");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        m_snapshots.push_back(static_cast<int>(std::lround(q.Fields(0).AsDateTime())));
    q.Close();
    q.SetSQL("select xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, QD1, QD2, Credit, QC1, QC2 from TRO");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        m_turnovers[Key(q)] = {q.Fields(6).AsScaled(-2), q.Fields(7).AsScaled(-3), q.Fields(8).AsScaled(-3),
                               q.Fields(9).AsScaled(-2), q.Fields(10).AsScaled(-3), q.Fields(11).AsScaled(-3)};
    q.Close();
    q.SetSQL("select xDate, ACCN, Obj1, CNG, Obj2, Obj3, xSum, Qty1, Qty2 from Detail");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        m_balances[Key(q)] = {q.Fields(6).AsScaled(-2), q.Fields(7).AsScaled(-3), q.Fields(8).AsScaled(-3)};
    q.Close();
}

TRowKey TBenchLedger::Key(db::TIBSQL& q)
{
    return {static_cast<int>(std::lround(q.Fields(0).AsDateTime())), q.Fields(1).AsInteger(),
            q.Fields(2).AsInteger(), q.Fields(3).AsInteger(), q.Fields(4).AsInteger(), q.Fields(5).AsInteger()};
}

// An entry side as staging normalises it: an object only on the
// account's levels (an empty one where the account lets it be empty),
// a quantity only where the account keeps it.
TSide TBenchLedger::Normalise(int accn, int o1, int o2, std::int64_t qty) const
{
    const TAccount& a = m_accounts.at(accn);
    TSide s;
    s.accn = accn;
    const int given[3] = {o1, o2, 0};
    for (int k = 0; k < 3; ++k)
        if (a.gid[k]) {
            s.obj[k] = given[k];
            if (!s.obj[k]) {
                if (!(a.flags & (4 << k)))
                    throw std::runtime_error("an entry leaves a level of its account empty");
                s.obj[k] = 1;
            }
        }
    s.qty1 = (a.flags & 1) ? qty : 0;
    return s;
}

// One document's rows: its entries summed per key as the staging view
// sums them, each turnover row it moves and each snapshot row at every
// later snapshot date, written once with its new values.
void TBenchLedger::WriteDocument(int doc, const TEntry* e, size_t n)
{
    struct TTrnKey
    {
        int date, isAuto;
        TSide dr, cr;
        auto operator<=>(const TTrnKey&) const = default;
    };
    std::map<TTrnKey, TTrnRow> entries;
    for (size_t i = 0; i < n; ++i) {
        TSide dr = Normalise(e[i].dr, e[i].od1, e[i].od2, e[i].qty);
        TSide cr = Normalise(e[i].cr, e[i].oc1, e[i].oc2, e[i].qty);
        auto [it, added] = entries.try_emplace({e[i].date, e[i].isAuto & 3, dr, cr});
        TTrnRow& row = it->second;
        if (added) {
            row = {doc, e[i].date, m_accounts.at(dr.accn).rid, e[i].isAuto & 3, dr, cr, 0};
            row.dr.qty1 = row.dr.qty2 = row.cr.qty1 = row.cr.qty2 = 0;
        }
        row.dr.qty1 += dr.qty1;
        row.dr.qty2 += dr.qty2;
        row.cr.qty1 += cr.qty1;
        row.cr.qty2 += cr.qty2;
        row.sum += e[i].cents;
    }
    std::map<TRowKey, TTurnover> turnovers;
    std::map<TRowKey, TBalance> net;
    const int lastSnapshot = m_snapshots.empty() ? 0 : m_snapshots.back();
    for (const auto& entry : entries) {
        const TTrnRow& row = entry.second;
        if (row.dr.qty1 == 0 && row.dr.qty2 == 0 && row.cr.qty1 == 0 && row.cr.qty2 == 0 && row.sum == 0)
            continue;
        m_writer->Trn(row);
        for (int side = 0; side < 2; ++side) {
            const TSide& d = side == 0 ? row.dr : row.cr;
            ForLevels(d, [&](int o1, int o2, int o3, int cng) {
                TRowKey key{row.date, d.accn, o1, cng, o2, o3};
                TTurnover& t = turnovers[key];
                if (side == 0) {
                    t.debit += row.sum;
                    t.qd1 += d.qty1;
                    t.qd2 += d.qty2;
                } else {
                    t.credit += row.sum;
                    t.qc1 += d.qty1;
                    t.qc2 += d.qty2;
                }
                if (row.date < lastSnapshot) {
                    TBalance& b = net[key];
                    int sign = side == 0 ? 1 : -1;
                    b.sum += sign * row.sum;
                    b.qty1 += sign * d.qty1;
                    b.qty2 += sign * d.qty2;
                }
            });
        }
    }
    for (auto& [key, delta] : turnovers) {
        TTurnover& t = m_turnovers[key];
        t.debit += delta.debit;
        t.qd1 += delta.qd1;
        t.qd2 += delta.qd2;
        t.credit += delta.credit;
        t.qc1 += delta.qc1;
        t.qc2 += delta.qc2;
        m_writer->Row({TFloorRow::Turnover, key, 0, {t.debit, t.qd1, t.qd2, t.credit, t.qc1, t.qc2}});
    }
    // A level row that comes to 0 goes, a total row stays; a net 0
    // changes no present row, and only a total row is written for it.
    for (auto& [key, delta] : net) {
        const bool total = key.obj1 == 0 && key.obj2 == 0 && key.obj3 == 0 && key.cng == 0;
        const int rid = m_accounts.at(key.accn).rid;
        for (auto d = std::upper_bound(m_snapshots.begin(), m_snapshots.end(), key.date); d != m_snapshots.end(); ++d) {
            TRowKey at{*d, key.accn, key.obj1, key.cng, key.obj2, key.obj3};
            auto found = m_balances.find(at);
            if (found == m_balances.end() && delta.Zero() && !total)
                continue;
            if (found != m_balances.end() && delta.Zero())
                continue;
            TBalance& b = found != m_balances.end() ? found->second : m_balances[at];
            b.sum += delta.sum;
            b.qty1 += delta.qty1;
            b.qty2 += delta.qty2;
            if (!total && b.Zero()) {
                m_writer->Row({TFloorRow::DropBalance, at, rid, {}});
                m_balances.erase(at);
            } else {
                m_writer->Row({TFloorRow::Balance, at, rid, {b.sum, b.qty1, b.qty2, 0, 0, 0}});
            }
        }
    }
}

} // namespace orv::bench
