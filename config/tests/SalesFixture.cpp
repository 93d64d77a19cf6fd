/*
 * Implements the SalesTest fixture: SQL helpers that each run one statement in a committed
 * transaction of its own, the construction of a small sales ledger and its table configuration,
 * placeholder substitution of named ids, and the checks of posted entries. BuildSales must run
 * before Rebuild, and BuildObjects before BuildConfiguration, because the rules' {NAME}
 * placeholders resolve ids that BuildObjects records in m_ids. RunPostingScenario changes
 * documents step by step and checks TRN against expected entries after each step. LedgerMismatch
 * checks that the ledger's turnovers in TRO and its balance snapshots in DETAIL agree with TRN.
 */
#include "config/tests/SalesFixture.h"

#include "platform/db/IBSQL.h"
#include "platform/db/IBTransaction.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <tuple>
#include <array>
#include <regex>
#include <sstream>

using namespace orv::platform::db;

namespace orv::config::test {

namespace {

// One step of the posting scenario: the statements to run and the entries TRN must hold
// afterwards.
struct TStep
{
    const char* name;
    std::vector<std::string> sql;
    std::vector<std::string> entries; // DOC|DATE|DR|OD1|CR|OC1|QD1|QC1|SUM
    bool held = false;                // entries stay staged
};

} // namespace

// Gives parameterised test names such as Dialect3 and Dialect1.
std::string DialectName(const ::testing::TestParamInfo<int>& info)
{
    return "Dialect" + std::to_string(info.param);
}

void SalesTest::SetUp()
{
    SchemaTest::SetUp();
}

// Creates a KSN$OBJ row with an id from gen_obj; FG is 1 for a folder and 0 otherwise, and LinkTo
// is 0.
int SalesTest::NewObject(int gid, bool folder)
{
    const int id = IntValue("select gen_id(gen_obj, 1) from rdb$database");
    ExecSQL("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + std::to_string(id) + ", " + (folder ? "1" : "0") +
            ", 0, " + std::to_string(gid) + ")");
    return id;
}

namespace {

// Runs one statement in a transaction of its own and commits; rows of a
// select go to row().
template <class Row>
void RunOn(TIBDatabase& db, const std::string& sql, Row row)
{
    // A transaction per statement commits each change, so the triggers' effects are visible to the
    // next call.
    TIBTransaction tr(&db);
    TIBSQL q(&db, &tr);
    // Turns off parameter parsing so the SQL is sent as written, including colon names such as
    // ':VBONUS' in the rule texts.
    q.SetParamCheck(false);
    q.SetSQL(sql);
    tr.StartTransaction();
    q.ExecQuery();
    const auto type = q.SQLType();
    // Only selects have rows to walk. Other statement kinds are executed and then committed.
    if (type == TIBSQLTypes::Select || type == TIBSQLTypes::SelectForUpdate)
        for (; !q.Eof(); q.Next())
            row(q);
    q.Close();
    tr.Commit();
}

} // namespace

void SalesTest::ExecSQL(const std::string& sql)
{
    // Used for DDL and DML alike; any rows a statement returns are discarded.
    RunOn(Current(), sql, [](TIBSQL&) {});
}

// Joins the cells of each row with '|' and writes null as <null>; for example, NUM 7 and a null
// ITEMID give "7|<null>".
std::vector<std::string> SalesTest::Rows(const std::string& sql)
{
    std::vector<std::string> out;
    RunOn(Current(), sql, [&out](TIBSQL& q) {
        std::string line;
        for (int i = 0; i < q.FieldCount(); ++i)
            line += (i > 0 ? "|" : "") + (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString());
        out.push_back(line);
    });
    return out;
}

// Keeps the first column of the first row only. No rows, or a null in that first cell, gives an
// empty string.
std::string SalesTest::Value(const std::string& sql)
{
    std::string value;
    bool first = true;
    RunOn(Current(), sql, [&](TIBSQL& q) {
        if (first && !q.Fields(0).IsNull())
            value = q.Fields(0).AsString();
        first = false;
    });
    return value;
}

int SalesTest::IntValue(const std::string& sql)
{
    const std::string v = Value(sql);
    // An empty value reads as 0, so a missing row counts as 0. A non-numeric value makes stoi
    // throw.
    return v.empty() ? 0 : std::stoi(v);
}

void SalesTest::BuildSales()
{
    BuildObjects();
    BuildConfiguration();
}

void SalesTest::BuildObjects()
{
    ExecSQL("create table DOC (ID integer, GID integer, FLAGS integer default 0, DDATE date, NUM integer, "
            "AMOUNT numeric(15,2))");
    ExecSQL("create table DOCLINE (DOCID integer, ITEMID integer, GOOD integer, QTY numeric(15,3), "
            "PRICE numeric(15,2))");
    ExecSQL("create table DOCSERV (DOCID integer, ITEMID integer, FLAGS integer default 0, AMOUNT numeric(15,2))");
    // DOCSERV's ITEM_GENERATOR names this generator, which numbers services across all documents.
    ExecSQL("create generator GEN_SERV");

    // Ledger, goods and accounts.
    const int currency = NewObject(0, false);
    ExecSQL("insert into KSN$CURRENCY (ID, GID) values (" + std::to_string(currency) + ", 0)");
    // The ledger is a KSN$REFLECTION in the currency just created. Its id is the RID of every
    // account and of the snapshot.
    m_ledger = NewObject(0, false);
    ExecSQL("insert into KSN$REFLECTION (ID, GID, Currency) values (" + std::to_string(m_ledger) + ", 0, " +
            std::to_string(currency) + ")");
    // The goods folder holds G1 and G2. It also serves as the level-1 folder of REV, STOCK and
    // SERVACC.
    const int goods = NewObject(0, true);
    m_ids["G1"] = NewObject(goods, false);
    m_ids["G2"] = NewObject(goods, false);
    const int chart = NewObject(0, true);
    // name, level-1 folder, flags (1: quantity 1 counted)
    const std::tuple<const char*, int, int> accounts[] = {
        {"CASH", 0, 0}, {"REV", goods, 0}, {"COGS", 0, 0}, {"STOCK", goods, 1}, {"SERVACC", goods, 0}};
    // Account ids come from gen_obj as well. Each account is recorded in m_ids under its name so
    // that rules can refer to {CASH} and the like.
    for (const auto& [name, level1, flags] : accounts) {
        const int id = IntValue("select gen_id(gen_obj, 1) from rdb$database");
        ExecSQL("insert into ACCOUNT (ID, Name, RID, GID, CNG, GID1, GID2, GID3, Flags, LevelFields) values (" +
                std::to_string(id) + ", '" + name + "', " + std::to_string(m_ledger) + ", " + std::to_string(chart) +
                ", null, " + std::to_string(level1) + ", 0, 0, " + std::to_string(flags) + ", 0)");
        m_ids[name] = id;
    }
    // A balance snapshot between the documents' dates.
    ExecSQL("insert into DateRange (xDate, RID) values ('11-JAN-2026', " + std::to_string(m_ledger) + ")");
    // F is created last. BuildConfiguration places it in view 900, and every rule and document
    // uses it as GID.
    m_ids["F"] = NewObject(0, true);
}

void SalesTest::BuildConfiguration()
{
    // Maps DOC's columns to the object's id, folder, flags, date and number. CalcText sets VBONUS
    // to a tenth of AMOUNT, and ObjText makes the title, such as "Doc 7" for NUM 7.
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID, FIELD_FLAGS, FIELD_DATE, FIELD_NUMBER, "
            "CalcText, ObjText) values ('DOC', 'ID', 'GID', 'FLAGS', 'DDATE', 'NUM', 'VBONUS = %AMOUNT / 10;', "
            "'''Doc '' || %NUM')");
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('DOCLINE', 'ITEMID')");
    // DOCSERV has a flags column of its own, which lets a single service line be held back.
    ExecSQL("insert into KSN$TABLE (TableName, FIELD_ITEMID, FIELD_FLAGS, ITEM_GENERATOR) values "
            "('DOCSERV', 'ITEMID', 'FLAGS', 'gen_serv')");
    ExecSQL("insert into KSN$TableMaster (NAME, TableName) values ('SALES', 'DOC')");
    // DOCLINE and DOCSERV are children of DOC through DOCID. Their rules can therefore read
    // DOC.DDATE, and deleting a document takes its lines along.
    ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('DOCLINE', 'DOC', 'DOCID')");
    ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('DOCSERV', 'DOC', 'DOCID')");
    ExecSQL("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values "
            "(900, 0, 'SALES', 'DOC', '{sales}')");
    ExecSQL(Sub("update KSN$GROUP set ViewID = 900 where ID = {F}"));
    ExecSQL("insert into KSN$FIELDS (ID, TableName, FieldName, FieldMode, xType, FieldLen, GID) values "
            "(null, 'DOC', 'VBONUS', 'V', 'numeric(15,2)', 0, 0)");
    // VOBJ is a variable of DOCSERV whose GID is G2. Rule DOCSERV 1 uses it as debit object, which
    // shows up as SERVACC|G2 in the entries.
    ExecSQL(Sub("insert into KSN$FIELDS (ID, TableName, FieldName, FieldMode, xType, FieldLen, GID) values "
                "(null, 'DOCSERV', 'VOBJ', 'V', 'integer', 0, {G2})"));

    // Worked numbers: for AMOUNT 150, rule 1 posts 150.00 (15000) and rule 3 posts VBONUS 15.00
    // (1500). For AMOUNT 80 rule 3 is not valid. The quoted '{COGS}' becomes the account id
    // written as text.
    const char* rules[] = {
        // Fixed accounts and a fixed credit object.
        "insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR, ID_OC1) "
        "values ({F}, 'DOC', 1, 0, '%DDATE', '%AMOUNT', {CASH}, {REV}, {G1})",
        // Disabled: never staged.
        "insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR) "
        "values ({F}, 'DOC', 2, 1, '%DDATE', '%AMOUNT*100', {CASH}, {COGS})",
        // Guarded, with a rule variable and an account written as text.
        "insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, RuleValid, xDate, xSum, DR, ID_CR) "
        "values ({F}, 'DOC', 3, 0, '%AMOUNT > 100', '%DDATE', ':VBONUS', '{COGS}', {CASH})",
        // The document's date through a reference, objects and quantities of the row.
        "insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, ID_CR, OC1, QC1) "
        "values ({F}, 'DOCLINE', 1, 0, 'DOC.DDATE', '%QTY*%PRICE', {COGS}, {STOCK}, '%GOOD', '%QTY')",
        // A rule variable with an initial object as debit object.
        "insert into KSN$TableRule (GID, TableName, NumRule, Is_Disable, xDate, xSum, ID_DR, OD1, ID_CR) "
        "values ({F}, 'DOCSERV', 1, 0, 'doc.ddate', '%AMOUNT', {SERVACC}, ':VOBJ', {CASH})",
    };
    for (const char* rule : rules)
        ExecSQL(Sub(rule));
}

// Regenerates the table's triggers inside one transaction and commits them before any rows are
// written.
void SalesTest::Rebuild(const std::string& table)
{
    TIBTransaction tr(&Current());
    tr.StartTransaction();
    RebuildTableTriggers(table, tr);
    tr.Commit();
}

// Returns "name:source" for each trigger of the table, ordered by trigger name.
std::vector<std::string> SalesTest::TriggerSources(const std::string& table)
{
    return Rows("select trim(RDB$TRIGGER_NAME) || ':' || RDB$TRIGGER_SOURCE from RDB$TRIGGERS where "
                "RDB$RELATION_NAME = '" + table + "' order by RDB$TRIGGER_NAME");
}

int SalesTest::Id(const std::string& name)
{
    // A name like D7 is resolved at call time to the ID of the DOC row whose NUM is 7, or to 0
    // when no such row exists. Such names never reach m_ids.
    if (name.size() > 1 && name[0] == 'D' && std::isdigit(static_cast<unsigned char>(name[1])))
        return IntValue("select ID from DOC where NUM = " + name.substr(1));
    const auto found = m_ids.find(name);
    if (found == m_ids.end())
        throw std::runtime_error("no object named " + name);
    return found->second;
}

std::string SalesTest::Sub(const std::string& text)
{
    // Only upper-case letters and digits between braces match, so literals such as '{sales}' are
    // left alone.
    static const std::regex placeholder(R"(\{([A-Z0-9]+)\})");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), placeholder);
    size_t last = 0;
    // Copies the text between matches and replaces each match with its decimal id; for example,
    // "({F}, 1)" with F = 12 becomes "(12, 1)".
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out += text.substr(last, it->position() - last);
        out += std::to_string(Id((*it)[1]));
        last = it->position() + it->length();
    }
    return out + text.substr(last);
}

std::vector<std::string> SalesTest::Entries()
{
    // Maps ids to names so that entries read as "D1|1-10|CASH|-|REV|G1|0|0|15000"; id 0 shows as
    // "-".
    std::map<std::string, std::string> names{{"0", "-"}};
    for (const auto& [name, id] : m_ids)
        names[std::to_string(id)] = name;
    // Document ids are mapped to "D" followed by NUM, and this overrides any name in m_ids.
    for (const std::string& row : Rows("select ID || '|D' || NUM from DOC")) {
        const size_t bar = row.find('|');
        names[row.substr(0, bar)] = row.substr(bar + 1);
    }
    std::vector<std::string> out;
    for (const std::string& row :
         Rows("select ObjID, IsAuto, extract(month from xDate) || '-' || extract(day from xDate), DR, OD1, CR, OC1, "
              "cast(QD1 * 1000 as integer), cast(QC1 * 1000 as integer), cast(xSum * 100 as integer) from TRN")) {
        std::vector<std::string> cells;
        std::stringstream ss(row);
        for (std::string cell; std::getline(ss, cell, '|');)
            cells.push_back(cell);
        std::string line;
        for (size_t i = 0; i < cells.size(); ++i) {
            // IsAuto is left out when it is 1. Any other value is appended as "|IsAuto=x", which
            // makes the row differ from every expected entry.
            if (i == 1) {
                if (cells[i] != "1")
                    line += "|IsAuto=" + cells[i];
                continue;
            }
            std::string cell = cells[i];
            // Cell 0 is ObjID and cells 3 to 6 are DR, OD1, CR and OC1. Ids with no name print as
            // "#id".
            if (i == 0 || (i >= 3 && i <= 6)) {
                const auto n = names.find(cell);
                cell = n == names.end() ? "#" + cell : n->second;
            }
            line += (line.empty() ? "" : "|") + cell;
        }
        out.push_back(line);
    }
    // Sorting makes the comparison independent of the order of TRN rows.
    std::sort(out.begin(), out.end());
    return out;
}

// Returns an empty string when TRO and DETAIL agree with TRN. Otherwise it returns a description
// of each side for each mismatch.
std::string SalesTest::LedgerMismatch()
{
    // Turns a date into a whole number of days since 30-DEC-1899, so dates compare and key as
    // plain integers.
    const std::string day = "datediff(day from cast('30-DEC-1899' as date) to xDate)";
    const std::string ledger = std::to_string(m_ledger);
    std::map<int, int> levels;
    // MaxLevel decides whether an account also keeps totals per level-1 object.
    for (const std::string& row : Rows("select ID || '|' || MaxLevel from ACCOUNT where RID = " + ledger)) {
        const size_t bar = row.find('|');
        levels[std::stoi(row.substr(0, bar))] = std::stoi(row.substr(bar + 1));
    }
    struct TEntry
    {
        int date, dr, od1, cr, oc1, qd1, qc1, sum;
    };
    std::vector<TEntry> entries;
    for (const std::string& row : Rows("select " + day + ", DR, OD1, CR, OC1, cast(QD1 * 1000 as integer), "
                                       "cast(QC1 * 1000 as integer), cast(xSum * 100 as integer) from TRN")) {
        TEntry e{};
        std::stringstream ss(row);
        char bar;
        ss >> e.date >> bar >> e.dr >> bar >> e.od1 >> bar >> e.cr >> bar >> e.oc1 >> bar >> e.qd1 >> bar >> e.qc1 >>
            bar >> e.sum;
        entries.push_back(e);
    }
    using TKey = std::string;
    // Joins the parts with '/'; for example, account 5 with object 0 on day d gives "d/5/0/".
    auto key = [](std::initializer_list<int> parts) {
        std::string k;
        for (int p : parts)
            k += std::to_string(p) + "/";
        return k;
    };
    // Removes all-zero totals, so a key that sums to zero on one side still matches an absent key
    // on the other.
    auto dropZeros = [](std::map<TKey, std::array<long, 4>>& m) {
        for (auto it = m.begin(); it != m.end();)
            it = it->second == std::array<long, 4>{} ? m.erase(it) : std::next(it);
    };
    // Prints each key as "key=debit,qdebit,credit,qcredit".
    auto describe = [](const std::map<TKey, std::array<long, 4>>& m) {
        std::string s;
        for (const auto& [k, v] : m)
            s += k + "=" + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
                 std::to_string(v[3]) + " ";
        return s;
    };
    std::string result;

    // Daily turnovers: the total row and the level-1 row of each side.
    std::map<TKey, std::array<long, 4>> want, have;
    // Each entry adds its sum and quantity to the debit account's total row (object 0) in columns
    // 0 and 1, and to the credit account's total row in columns 2 and 3. Accounts with MaxLevel of
    // at least 1 also get a row keyed by OD1 or OC1. An account missing from levels reads as level
    // 0.
    for (const TEntry& e : entries) {
        want[key({e.date, e.dr, 0})][0] += e.sum;
        want[key({e.date, e.dr, 0})][1] += e.qd1;
        want[key({e.date, e.cr, 0})][2] += e.sum;
        want[key({e.date, e.cr, 0})][3] += e.qc1;
        if (levels[e.dr] >= 1) {
            want[key({e.date, e.dr, e.od1})][0] += e.sum;
            want[key({e.date, e.dr, e.od1})][1] += e.qd1;
        }
        if (levels[e.cr] >= 1) {
            want[key({e.date, e.cr, e.oc1})][2] += e.sum;
            want[key({e.date, e.cr, e.oc1})][3] += e.qc1;
        }
    }
    for (const std::string& row :
         Rows("select " + day + ", ACCN, Obj1, Obj2, Obj3, CNG, cast(Debit * 100 as integer), "
              "cast(QD1 * 1000 as integer), cast(Credit * 100 as integer), cast(QC1 * 1000 as integer) from TRO "
              "where ACCN in (select ID from ACCOUNT where RID = " + ledger + ")")) {
        std::stringstream ss(row);
        int date, acc, o1, o2, o3, cng;
        long d, qd, c, qc;
        char bar;
        ss >> date >> bar >> acc >> bar >> o1 >> bar >> o2 >> bar >> o3 >> bar >> cng >> bar >> d >> bar >> qd >>
            bar >> c >> bar >> qc;
        // Only Obj1 is expected to be used. A nonzero Obj2, Obj3 or CNG is reported as a mismatch
        // of its own.
        if (o2 || o3 || cng)
            result += "unexpected TRO row " + row + "; ";
        auto& v = have[key({date, acc, o1})];
        v = {v[0] + d, v[1] + qd, v[2] + c, v[3] + qc};
    }
    dropZeros(want);
    dropZeros(have);
    if (want != have)
        result += "turnovers: want " + describe(want) + "have " + describe(have) + "; ";

    // Balance snapshots: entries dated before each snapshot date.
    for (const std::string& snap : Rows("select " + day + " from DateRange where RID = " + ledger)) {
        const int date = std::stoi(snap);
        std::map<TKey, std::array<long, 4>> wantB, haveB;
        for (const TEntry& e : entries) {
            // Only entries dated strictly before the snapshot count, so an entry on the snapshot
            // day is left out.
            if (e.date >= date)
                continue;
            auto add = [&](int acc, int obj, long sum, long qty) {
                auto& v = wantB[key({acc, obj})];
                v[0] += sum;
                v[1] += qty;
            };
            // Debit adds and credit subtracts. For example, 150.00 from CASH to REV gives CASH
            // +15000 and REV -15000 at object 0.
            add(e.dr, 0, e.sum, e.qd1);
            add(e.cr, 0, -e.sum, -e.qc1);
            if (levels[e.dr] >= 1)
                add(e.dr, e.od1, e.sum, e.qd1);
            if (levels[e.cr] >= 1)
                add(e.cr, e.oc1, -e.sum, -e.qc1);
        }
        for (const std::string& row :
             Rows("select ACCN, OBJ1, cast(xSum * 100 as integer), cast(QTY1 * 1000 as integer) from DETAIL "
                  "where RID = " + ledger + " and " + day + " = " + snap)) {
            std::stringstream ss(row);
            int acc, o1;
            long sum, qty;
            char bar;
            ss >> acc >> bar >> o1 >> bar >> sum >> bar >> qty;
            auto& v = haveB[key({acc, o1})];
            v[0] += sum;
            v[1] += qty;
        }
        dropZeros(wantB);
        dropZeros(haveB);
        if (wantB != haveB)
            result += "balances at " + snap + ": want " + describe(wantB) + "have " + describe(haveB) + "; ";
    }
    // Collects every mismatch rather than stopping at the first one.
    return result;
}

// Documents posting themselves through their generated triggers: each step
// changes rows, and the posted entries are compared with rows written by
// hand. After every step the staging table and the document flags are empty
// (unless the step holds entries back) and the ledger's turnovers and
// balance snapshots agree with the posted entries.
void SalesTest::RunPostingScenario()
{
    // The lines after the date moves to the 12th: G1, 3 at 10, gives QC1 3000 and sum 3000; G2, 2
    // at 5, gives 2000 and 1000; the service of 7 gives 700 with OD1 G2 taken from VOBJ.
    const std::vector<std::string> linesAt12 = {
        "D1|1-12|COGS|-|STOCK|G1|0|3000|3000",
        "D1|1-12|COGS|-|STOCK|G2|0|2000|1000",
        "D1|1-12|SERVACC|G2|CASH|-|0|0|700",
    };
    // Takes a by value and returns it with b appended.
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // G1's quantity of 4 makes both QC1 and the sum 4000.
    const std::vector<std::string> linesAfterChange = {
        "D1|1-12|COGS|-|STOCK|G1|0|4000|4000",
        "D1|1-12|COGS|-|STOCK|G2|0|2000|1000",
        "D1|1-12|SERVACC|G2|CASH|-|0|0|700",
    };
    // AMOUNT 300 gives 30000 from rule 1 and 3000 from rule 3 (VBONUS 30.00).
    const std::vector<std::string> at300 =
        with({"D1|1-12|CASH|-|REV|G1|0|0|30000", "D1|1-12|COGS|-|CASH|-|0|0|3000"}, linesAfterChange);
    // AMOUNT 50 is not over 100, so only rule 1 posts, 5000, on 1 February.
    const std::vector<std::string> d2 = {"D2|2-1|CASH|-|REV|G1|0|0|5000"};

    // Under FLAGS 2 the entries stay as they were while new ones wait in KSN$TRN. FLAGS 1 removes
    // the document's and its lines' entries. Moving a line reposts it under D2 and D2's date.
    // Changing a held service line posts its document.
    const TStep steps[] = {
        {"insert a document",
         {"insert into DOC (GID, DDATE, NUM, AMOUNT) values ({F}, '10-JAN-2026', 1, 150)"},
         {"D1|1-10|CASH|-|REV|G1|0|0|15000", "D1|1-10|COGS|-|CASH|-|0|0|1500"}},
        {"add lines",
         {"insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D1}, {G1}, 3, 10)",
          "insert into DOCLINE (DOCID, GOOD, QTY, PRICE) values ({D1}, {G2}, 2, 5)",
          "insert into DOCSERV (DOCID, AMOUNT) values ({D1}, 7)"},
         {"D1|1-10|CASH|-|REV|G1|0|0|15000", "D1|1-10|COGS|-|CASH|-|0|0|1500",
          "D1|1-10|COGS|-|STOCK|G1|0|3000|3000", "D1|1-10|COGS|-|STOCK|G2|0|2000|1000",
          "D1|1-10|SERVACC|G2|CASH|-|0|0|700"}},
        {"change the document's amount and date",
         {"update DOC set AMOUNT = 200, DDATE = '12-JAN-2026' where NUM = 1"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|20000", "D1|1-12|COGS|-|CASH|-|0|0|2000"}, linesAt12)},
        {"change a line",
         {"update DOCLINE set QTY = 4 where GOOD = {G1}"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|20000", "D1|1-12|COGS|-|CASH|-|0|0|2000"}, linesAfterChange)},
        {"flags 2 stage without posting",
         {"update DOC set FLAGS = 2, AMOUNT = 300 where NUM = 1"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|20000", "D1|1-12|COGS|-|CASH|-|0|0|2000"}, linesAfterChange),
         true},
        {"flags 0 posts once", {"update DOC set FLAGS = 0 where NUM = 1"}, at300},
        {"flags 1 holds the document and its lines", {"update DOC set FLAGS = 1 where NUM = 1"}, {}},
        {"flags 0 again", {"update DOC set FLAGS = 0 where NUM = 1"}, at300},
        {"RuleValid false",
         {"update DOC set AMOUNT = 80 where NUM = 1"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|8000"}, linesAfterChange)},
        {"delete a line",
         {"delete from DOCLINE where GOOD = {G2}"},
         {"D1|1-12|CASH|-|REV|G1|0|0|8000", "D1|1-12|COGS|-|STOCK|G1|0|4000|4000",
          "D1|1-12|SERVACC|G2|CASH|-|0|0|700"}},
        {"a second document with its own id",
         {"insert into DOC (ID, GID, DDATE, NUM, AMOUNT) values (gen_id(gen_obj, 1), {F}, '01-FEB-2026', 2, 50)"},
         with({"D1|1-12|CASH|-|REV|G1|0|0|8000", "D1|1-12|COGS|-|STOCK|G1|0|4000|4000",
               "D1|1-12|SERVACC|G2|CASH|-|0|0|700"},
              d2)},
        {"move a line to another document",
         {"update DOCLINE set DOCID = {D2} where GOOD = {G1}"},
         {"D1|1-12|CASH|-|REV|G1|0|0|8000", "D1|1-12|SERVACC|G2|CASH|-|0|0|700", "D2|2-1|CASH|-|REV|G1|0|0|5000",
          "D2|2-1|COGS|-|STOCK|G1|0|4000|4000"}},
        {"delete the document",
         {"delete from DOC where NUM = 1"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000"}},
        {"insert a document held back by flags 2",
         {"insert into DOC (GID, DDATE, NUM, AMOUNT, FLAGS) values ({F}, '03-FEB-2026', 3, 120, 2)"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000"},
         true},
        {"release it",
         {"update DOC set FLAGS = 0 where NUM = 3"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000", "D3|2-3|CASH|-|REV|G1|0|0|12000",
          "D3|2-3|COGS|-|CASH|-|0|0|1200"}},
        {"a line held back by its own flags",
         {"insert into DOCSERV (DOCID, AMOUNT, FLAGS) values ({D2}, 9, 2)"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000", "D3|2-3|CASH|-|REV|G1|0|0|12000",
          "D3|2-3|COGS|-|CASH|-|0|0|1200"},
         true},
        {"changing the held line posts its document",
         {"update DOCSERV set AMOUNT = 11 where DOCID = {D2}"},
         {"D2|2-1|CASH|-|REV|G1|0|0|5000", "D2|2-1|COGS|-|STOCK|G1|0|4000|4000", "D2|2-1|SERVACC|G2|CASH|-|0|0|1100",
          "D3|2-3|CASH|-|REV|G1|0|0|12000", "D3|2-3|COGS|-|CASH|-|0|0|1200"}},
    };

    for (const TStep& step : steps) {
        SCOPED_TRACE(step.name);
        // Placeholders are resolved just before each statement runs, so {D1} and {D2} find
        // documents inserted by earlier steps.
        for (const std::string& sql : step.sql)
            ExecSQL(Sub(sql));
        std::vector<std::string> expected = step.entries;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, Entries());
        // The staging table is non-empty exactly when the step holds entries back.
        EXPECT_EQ(step.held, IntValue("select count(*) from KSN$TRN") > 0);
        EXPECT_EQ(0, IntValue("select count(*) from KSN$ObjFlag"));
        EXPECT_EQ("", LedgerMismatch());
        // Later steps build on the state left by earlier ones, so checks after a first failure
        // would only repeat it.
        if (HasFailure())
            break;
    }
    // Only the bit of value 1 is kept in the flags column.
    EXPECT_EQ(0, IntValue("select count(*) from DOC where FLAGS <> 0"));
    // The deleted document took its lines and its object along.
    EXPECT_EQ(0, IntValue("select count(*) from DOCSERV where DOCID not in (select ID from DOC)"));
    // No object titled "Doc ..." is left without its DOC row.
    EXPECT_EQ(0, IntValue("select count(*) from KSN$OBJ where ID not in (select ID from DOC) and ID in "
                          "(select ObjID from KSN$TRANSLATE where Title starting with 'Doc ')"));
}

} // namespace orv::config::test
