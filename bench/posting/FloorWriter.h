// The floor's side of the posting bench: the rows posting leaves as the
// client computes them, and the statements that write them directly.
#pragma once

#include "platform/db/IBDatabase.h"
#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <compare>
#include <cstdint>
#include <memory>
#include <string>

namespace orv::bench {

using namespace orv::platform;

// One side of an entry as staging leaves it: the objects the account keeps,
// the quantities its flags keep. None of these accounts keeps consignments.
struct TSide
{
    int accn = 0;
    int obj[3] = {};
    int cng = 0;
    std::int64_t qty1 = 0, qty2 = 0;
    auto operator<=>(const TSide&) const = default;
};

// A turnover or snapshot row's key: the account and the path innermost
// first, as the schema stores it.
struct TRowKey
{
    int date, accn, obj1, cng, obj2, obj3;
    auto operator<=>(const TRowKey&) const = default;
};

struct TTurnover
{
    std::int64_t debit = 0, qd1 = 0, qd2 = 0, credit = 0, qc1 = 0, qc2 = 0;
};

struct TBalance
{
    std::int64_t sum = 0, qty1 = 0, qty2 = 0;
    bool Zero() const { return sum == 0 && qty1 == 0 && qty2 == 0; }
};

// Calls f(obj1, obj2, obj3, cng) for the rows one side of an entry moves:
// the total, then levels 3, 2 and 1; the consignment on the deepest level.
template <class F> void ForLevels(const TSide& s, F f)
{
    int cngLevel = s.obj[2] ? 3 : s.obj[1] ? 2 : 1;
    f(0, 0, 0, 0);
    if (s.obj[2])
        f(s.obj[2], s.obj[1], s.obj[0], cngLevel == 3 ? s.cng : 0);
    if (s.obj[1])
        f(s.obj[1], s.obj[0], 0, cngLevel == 2 ? s.cng : 0);
    if (s.obj[0])
        f(s.obj[0], 0, 0, cngLevel == 1 ? s.cng : 0);
}

// An entry as the floor writes it into TRN; its sides carry the summed
// quantities.
struct TTrnRow
{
    int doc = 0, date = 0, rid = 0, isAuto = 0;
    TSide dr, cr;
    std::int64_t sum = 0;
};

// A turnover row with its values (Debit, QD1, QD2, Credit, QC1, QC2), a
// snapshot row with its (xSum, Qty1, Qty2), or a snapshot row to delete.
struct TFloorRow
{
    enum : int { Turnover = 1, Balance, DropBalance };
    int kind;
    TRowKey key;
    int rid;
    std::int64_t v[6];
};

// The floor's statements, one per row and kind: "update or insert" on each
// table's key, and the delete of a snapshot row that came to 0. Blocks of
// rows per call ("execute block" with slots of parameters, 1 to 32 rows)
// were measured: they cost the floor 25-35% more processor time than
// these statements, so the floor writes row by row.
class TFloorWriter
{
public:
    TFloorWriter(db::TIBDatabase* database, db::TIBTransaction* tr)
    {
        auto make = [&](const std::string& sql) {
            auto q = std::make_unique<db::TIBSQL>(database, tr);
            q->SetSQL(sql);
            return q;
        };
        const std::string key = " matching (Obj1, xDate, ACCN, CNG, Obj2, Obj3)";
        m_trn = make("update or insert into TRN (ObjID, xDate, RID, IsAuto, DR, OD1, OD2, OD3, CD, QD1, QD2, "
                     "CR, OC1, OC2, OC3, CC, QC1, QC2, xSum) "
                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                     "matching (ObjID, xDate, IsAuto, DR, OD1, CD, OD2, OD3, CR, OC1, CC, OC2, OC3)");
        m_rows[TFloorRow::Turnover] = make("update or insert into TRO (xDate, ACCN, Obj1, CNG, Obj2, Obj3, Debit, "
                                           "QD1, QD2, Credit, QC1, QC2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" +
                                           key);
        m_rows[TFloorRow::Balance] = make("update or insert into Detail (xDate, ACCN, RID, Obj1, CNG, Obj2, Obj3, "
                                          "xSum, Qty1, Qty2) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)" + key);
        m_rows[TFloorRow::DropBalance] = make("delete from Detail where xDate = ? and ACCN = ? and Obj1 = ? "
                                              "and CNG = ? and Obj2 = ? and Obj3 = ?");
    }

    void Trn(const TTrnRow& r)
    {
        db::TIBSQL& q = *m_trn;
        q.Params(0).SetAsInteger(r.doc);
        q.Params(1).SetAsDateTime(r.date);
        q.Params(2).SetAsInteger(r.rid);
        q.Params(3).SetAsInteger(r.isAuto);
        int at = 4;
        for (const TSide* d : {&r.dr, &r.cr}) {
            q.Params(at).SetAsInteger(d->accn);
            q.Params(at + 1).SetAsInteger(d->obj[0]);
            q.Params(at + 2).SetAsInteger(d->obj[1]);
            q.Params(at + 3).SetAsInteger(d->obj[2]);
            q.Params(at + 4).SetAsInteger(d->cng);
            q.Params(at + 5).SetAsScaled(d->qty1, -3);
            q.Params(at + 6).SetAsScaled(d->qty2, -3);
            at += 7;
        }
        q.Params(at).SetAsScaled(r.sum, -2);
        q.ExecQuery();
    }

    void Row(const TFloorRow& r)
    {
        db::TIBSQL& q = *m_rows[r.kind];
        // Detail's RID comes after ACCN
        const int gap = r.kind == TFloorRow::Balance ? 1 : 0;
        q.Params(0).SetAsDateTime(r.key.date);
        q.Params(1).SetAsInteger(r.key.accn);
        if (gap)
            q.Params(2).SetAsInteger(r.rid);
        q.Params(2 + gap).SetAsInteger(r.key.obj1);
        q.Params(3 + gap).SetAsInteger(r.key.cng);
        q.Params(4 + gap).SetAsInteger(r.key.obj2);
        q.Params(5 + gap).SetAsInteger(r.key.obj3);
        static const int scales[6] = {-2, -3, -3, -2, -3, -3};
        int values = r.kind == TFloorRow::Turnover ? 6 : r.kind == TFloorRow::Balance ? 3 : 0;
        for (int i = 0; i < values; ++i)
            q.Params(6 + gap + i).SetAsScaled(r.v[i], scales[i]);
        q.ExecQuery();
    }

private:
    std::unique_ptr<db::TIBSQL> m_trn, m_rows[4];
};

} // namespace orv::bench
