// The posting bench's databases: made alike, filled with the same chart and
// documents, then posted to or written directly.
#pragma once

#include "FloorWriter.h"

#include "platform/base/DateTime.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::bench {

using namespace orv::platform;

constexpr int kEntriesPerDocument = 4;
constexpr int kDocumentsPerCommit = 250;

struct TEntry
{
    int date;
    int isAuto;
    int dr, od1, od2, cr, oc1, oc2;
    std::int64_t qty;   // thousandths
    std::int64_t cents;
    bool operator==(const TEntry&) const = default;
};

struct TAccount
{
    int rid = 0;
    int gid[3] = {};
    int flags = 0;
};

double Now();

// A chart of a small trading firm: goods in stores, customers, suppliers,
// cash, bank, sales and costs, with snapshot dates on the first of every
// month; a year of purchase, sale, cost and payment documents. With locked
// set the ledger is locked once the chart is made (the floor's database).
class TBenchLedger
{
public:
    explicit TBenchLedger(bool locked = false);
    ~TBenchLedger();
    double Post(const std::vector<TEntry>& entries, size_t first, size_t last);
    double Floor(const std::vector<TEntry>& entries, size_t first, size_t last);
    double Insert(const std::vector<TEntry>& entries);
    std::vector<TEntry> Entries(int count, int first, int days);
    size_t Documents() const { return m_docs.size(); }
    std::vector<std::string> Contents();
    static int Day(int y, int m, int d) { return static_cast<int>(std::lround(base::EncodeDate(y, m, d))); }

private:
    void Commit();
    std::unique_ptr<db::TIBSQL> Statement(const std::string& sql);
    static void Bind(db::TIBSQL& q, int doc, const TEntry& e);
    void Exec(const std::string& sql);
    int NextId(const char* generator);
    int NewObject(int gid, bool folder);
    std::vector<int> Objects(int folder, int count);
    int Account(const std::string& name, int gid1, int gid2, int flags);
    void BuildChart();
    // the floor
    void PrepareFloor();
    static TRowKey Key(db::TIBSQL& q);
    TSide Normalise(int accn, int o1, int o2, std::int64_t qty) const;
    void WriteDocument(int doc, const TEntry* e, size_t n);

    std::string m_folder;
    db::TIBDatabase m_db;
    std::unique_ptr<db::TIBTransaction> m_tr;
    int m_ledger = 0, m_docFolder = 0, m_accFolder = 0;
    int m_stock = 0, m_payables = 0, m_receivables = 0, m_sales = 0, m_costs = 0;
    std::vector<int> m_money, m_goods, m_stores, m_customers, m_suppliers, m_docs;
    std::map<int, TAccount> m_accounts;
    // posting
    std::unique_ptr<db::TIBSQL> m_stage, m_apply;
    // the floor
    std::unique_ptr<TFloorWriter> m_writer;
    std::vector<int> m_snapshots;
    std::map<TRowKey, TTurnover> m_turnovers;
    std::map<TRowKey, TBalance> m_balances;
};

} // namespace orv::bench
