#pragma once

// Two databases, A (the fixture's) and B, each with a table of goods ITEMS
// shown by a folder F and its line table ITEMLINES, found in both by name;
// objects travel between them through data files held in memory.

#include "config/exchange/ConfigImport.h"
#include "config/exchange/DataExchange.h"
#include "config/exchange/ExchangeQuery.h"
#include "config/TDataManager.h"
#include "config/exchange/tests/TwoDatabaseFixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace orv::config::test {

using orv::platform::db::TIBDatabase;
using orv::platform::db::TIBTransaction;

class DataExchangeTest : public TwoDatabaseTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        RegisterDataSections(m_registry);
        RegisterConfigSections(m_registry);
        ExecSQL("update KSN$DATABASE set DBGUID = '{A}', TITLE = 'A'");
        m_a = Prepare();
        OpenTarget("b.fdb");
        UseDatabase(m_target.get());
        ExecSQL("update KSN$DATABASE set DBGUID = '{B}', TITLE = 'B'");
        // Other ids here than in A.
        for (int i = 0; i < 7; ++i)
            NewObject(0, false);
        m_b = Prepare();
        UseDatabase(nullptr);
    }

    struct TSide
    {
        int Folder = 0;
        int Ledger = 0;
        int AccountsRoot = 0;
    };

    int NewAccount(int parent, const std::string& name, int level1, int flags)
    {
        const int id = IntValue("select gen_id(gen_obj, 1) from rdb$database");
        ExecSQL("insert into ACCOUNT (ID, Name, RID, GID, GID1, GID2, GID3, Flags, LevelFields) values (" +
                std::to_string(id) + ", '" + name + "', " + std::to_string(m_a.Ledger) + ", " + std::to_string(parent) +
                ", " + std::to_string(level1) + ", 0, 0, " + std::to_string(flags) + ", 5)");
        ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(id) + ", 0, 'Account " +
                name + "')");
        return id;
    }
    // Accounts with their parent, ledger, flags, level fields and levels.
    std::vector<std::string> Accounts()
    {
        return Rows("select A.NAME, coalesce(P.NAME, '-'), (select NAME from KSN$OBJNAME where ObjID=A.RID), "
                    "A.Flags, A.LevelFields, coalesce((select NAME from KSN$OBJNAME where ObjID=A.GID1), A.GID1), "
                    "A.GID2, A.GID3, (select TITLE from KSN$TRANSLATE where ObjID=A.ID and LangID=0) from ACCOUNT A "
                    "left outer join ACCOUNT P on P.ID=A.GID order by A.NAME");
    }
    // Balances by account, date and level-1 object, without empty ones.
    std::vector<std::string> Balances()
    {
        return Rows("select NAME, XDATE, OBJ, sum(XSUM) from (select A.NAME, D.XDATE, coalesce((select TITLE from "
                    "KSN$TRANSLATE where ObjID=D.OBJ1 and LangID=0), D.OBJ1) OBJ, D.XSUM from DETAIL D join ACCOUNT "
                    "A on A.ID=D.ACCN) group by NAME, XDATE, OBJ having sum(XSUM) <> 0 order by 1, 2, 3");
    }

    // A table of goods shown by the folder F, found in both databases by its
    // name in the name group TEST.
    TSide Prepare()
    {
        ExecSQL("create table ITEMS (ID integer not null, GID integer, NAME varchar(40), NOTE varchar(40), "
                "AMOUNT numeric(18,2), RATE double precision, STAMP timestamp, PIC blob sub_type 0, "
                "QTY integer default 0 not null)");
        ExecSQL("insert into KSN$TABLE (TableName, FIELD_ID, FIELD_GID) values ('ITEMS', 'ID', 'GID')");
        ExecSQL("insert into KSN$TableMaster (NAME, TableName) values ('GOODS', 'ITEMS')");
        ExecSQL("create table ITEMLINES (ITEMID integer, LINENO integer, QTY numeric(15,3), NOTE varchar(20))");
        ExecSQL("insert into KSN$TABLE (TableName, FIELD_ITEMID) values ('ITEMLINES', 'LINENO')");
        ExecSQL("insert into KSN$TableTree (TableName, ParentName, FIELD_REFOBJ) values ('ITEMLINES', 'ITEMS', "
                "'ITEMID')");
        ExecSQL("insert into KSN$TABLEVIEW (ViewID, ParentView, MasterName, TableName, ViewGUID) values "
                "(910, 0, 'GOODS', 'ITEMS', '{goods}')");
        TSide side;
        side.Folder = NewObject(0, true);
        ExecSQL("update KSN$GROUP set ViewID = 910 where ID = " + std::to_string(side.Folder));
        const int group = IntValue("select gen_id(gen_obj, 1) from rdb$database");
        ExecSQL("insert into KSN$OBJNAMEGROUP (ID, NAME, GID) values (" + std::to_string(group) + ", 'TEST', 0)");
        ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID) values (" + std::to_string(side.Folder) + ", 'F', " +
                std::to_string(group) + ")");
        // A view class of the goods' view: every folder of the view gets a
        // link for its variables.
        ExecSQL("insert into KSN$TABLEVIEW_CLASS (ViewID, ClassMode, ClassGUID, Name) values (910, 'C', '{cls}', "
                "'GOODSCLASS')");
        // The ledger, known in both databases by its name, with a balance date.
        const int currency = NewObject(0, false);
        ExecSQL("insert into KSN$CURRENCY (ID, GID) values (" + std::to_string(currency) + ", 0)");
        side.Ledger = NewObject(0, false);
        ExecSQL("insert into KSN$REFLECTION (ID, GID, Currency) values (" + std::to_string(side.Ledger) + ", 0, " +
                std::to_string(currency) + ")");
        ExecSQL("insert into KSN$OBJNAME (ObjID, NAME, GROUPID) values (" + std::to_string(side.Ledger) +
                ", 'LEDGER', " + std::to_string(group) + ")");
        ExecSQL("insert into DateRange (xDate, RID) values ('2026-02-01', " + std::to_string(side.Ledger) + ")");
        side.AccountsRoot = IntValue("select O.ID from KSN$GROUP G join KSN$OBJ O on O.ID=G.ID where "
                                     "G.GROUP_MASTER='ACCOUNT' and O.GID=0");
        return side;
    }

    int NewItem(const std::string& name, const std::string& values)
    {
        const int id = NewObject(m_a.Folder, false);
        ExecSQL("insert into ITEMS (ID, GID, NAME, NOTE, AMOUNT, RATE, STAMP) values (" + std::to_string(id) + ", " +
                std::to_string(m_a.Folder) + ", '" + name + "', " + values + ")");
        ExecSQL("insert into KSN$TRANSLATE (ObjID, LangID, Title) values (" + std::to_string(id) + ", 0, 'Title " +
                name + "')");
        return id;
    }

    // Lines of an item, each "LINENO, QTY, NOTE" as SQL values.
    void AddLines(int id, const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            ExecSQL("insert into ITEMLINES (ITEMID, LINENO, QTY, NOTE) values (" + std::to_string(id) + ", " + line +
                    ")");
    }

    // One object with only the detail rows the limitation lets through.
    std::string ExportLimited(TIBDatabase& db, int id, const TExportLimitation& limitation)
    {
        TDataFile file;
        file.OpenDataText("");
        TIBTransaction tr(&db);
        tr.StartTransaction();
        TDataExporter(file, tr).ExportObject(id, false, false, limitation);
        tr.Commit();
        return file.SaveToString();
    }

    // Lines as a multiset, without their numbers.
    std::vector<std::string> Lines()
    {
        auto rows = Rows("select T.TITLE, L.QTY, L.NOTE from ITEMLINES L join KSN$TRANSLATE T on T.ObjID=L.ITEMID "
                         "and T.LangID=0");
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::vector<std::string> Items()
    {
        auto rows = Rows("select I.NAME, I.NOTE, I.AMOUNT, I.RATE, I.STAMP, I.PIC, I.QTY, O.USNAME, "
                         "(select TITLE from KSN$TRANSLATE where ObjID=O.ID and LangID=0), "
                         "(select NAME from KSN$OBJNAMEGROUP where ID=O.GID) from ITEMS I join KSN$OBJ O on "
                         "O.ID=I.ID and O.GID=I.GID");
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    TSide m_a, m_b;
};

} // namespace orv::config::test
