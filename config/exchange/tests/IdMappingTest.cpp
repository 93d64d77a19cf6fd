// Turning the references and identities of a data file into local ids, and
// the rows the id mapping writes.

#include "config/exchange/ExchangeQuery.h"
#include "config/exchange/TDataFile.h"
#include "config/exchange/TdmImp.h"

#include "platform/base/Exception.h"
#include "schema/testing/SchemaFixture.h"

#include <gtest/gtest.h>

using namespace orv::config;
using orv::core::TXMLNode;
using orv::platform::base::Exception;
using orv::platform::db::TIBTransaction;

namespace {

// The fixture gives this database the GUID {OWN} and creates one plain object and one folder
// object. A link row maps object 700 of generator 500 to the folder. The data file declares db 1
// as this database and db 2 as the other one. It also declares db 3, which carries this database's
// GUID under a different generator.
class IdMappingTest : public orv::schema::test::SchemaTest
{
protected:
    void SetUp() override
    {
        SchemaTest::SetUp();
        ExecSQL("update KSN$DATABASE set DBGUID = '{OWN}'");
        m_plain = NewObject();
        m_linked = NewObject(true);
        ExecSQL("insert into KSN$RPL_DATABASE (ID, GID, Title, DBGUID) values (null, 0, 'Other', '{OTHER}')");
        // Every replication database, including the one just inserted, gets generator 500 named
        // GEN_OBJ. The link row below depends on that number.
        ExecSQL("insert into KSN$RPL_GENERATOR (DB, ID, NAME) select ID, 500, 'GEN_OBJ' from KSN$RPL_DATABASE");
        ExecSQL("insert into KSN$RPL_OBJ (DBGEN, OBJID, OBJGROUP, DBOBJID) values (500, " + std::to_string(m_linked) +
                ", 0, 700)");
        // OnLog is set before OpenDataText, so the file's opening line reaches m_log as the first
        // expected entry.
        m_file.OnLog = [this](const std::string& line, bool) { m_log.push_back(line); };
        m_file.OpenDataText(R"(<xml><DATA_SECTION NAME="DATABASE">)"
                            R"(<DB ID="1" GUID="{OWN}" GENERATOR="GEN_OBJ" />)"
                            R"(<DB ID="2" GUID="{OTHER}" GENERATOR="GEN_OBJ" />)"
                            R"(<DB ID="3" GUID="{OWN}" GENERATOR="GEN_OTHER" />)"
                            R"(</DATA_SECTION><DATA_SECTION NAME="OBJECT">)"
                            R"(<OBJ><ID ID="800" DB="2" /></OBJ>)"
                            R"(</DATA_SECTION></xml>)");
        m_tr = std::make_unique<TIBTransaction>(&Db());
        m_tr->StartTransaction();
        // The importer reads the DATABASE section and the language list. Its warnings go through
        // the file's LogWarning, so they land in m_log.
        m_imp = std::make_unique<TdmImp>(*m_tr, m_file.DatabaseSection(), m_languages,
                                         [this](const std::string& text) { m_file.LogWarning(text); });
    }
    void TearDown() override
    {
        // The importer is released before the transaction it holds, and an open transaction is
        // rolled back so test rows do not outlive the test.
        m_imp.reset();
        if (m_tr->InTransaction())
            m_tr->Rollback();
        m_tr.reset();
        SchemaTest::TearDown();
    }
    int NewObject(bool folder = false)
    {
        // Takes the next gen_obj value as the id. folder sets FG to 1, and the other columns start
        // at 0.
        const int id = IntValue("select gen_id(gen_obj, 1) from rdb$database");
        ExecSQL("insert into KSN$OBJ (ID, FG, LinkTo, GID) values (" + std::to_string(id) + (folder ? ", 1" : ", 0") +
                ", 0, 0)");
        return id;
    }
    std::string InTransaction(const std::string& sql)
    {
        TExchangeQuery q(*m_tr, sql);
        return q.Open() ? q.Sql().Fields(0).AsString() : "<none>";
    }

    int m_plain = 0, m_linked = 0;
    TDataFile m_file;
    std::vector<std::string> m_log;
    TExchangeLanguages m_languages;
    std::unique_ptr<TIBTransaction> m_tr;
    std::unique_ptr<TdmImp> m_imp;
};

TEST_F(IdMappingTest, ReferencesMapToLocalIds)
{
    auto* inFile = static_cast<TXMLObject*>(m_file.FindSection("OBJECT")->GetChild(0));
    // The file's own object with identity 2.800 is given LocalId 4242, and references to it must
    // resolve to that id.
    inFile->LocalId = 4242;
    const std::string plain = std::to_string(m_plain);
    struct
    {
        std::string ref;
        int id;
    } cases[] = {
        {"", 0},        {"1." + plain, m_plain}, {"2.700", m_linked}, {"2.701", 0}, {"2.800", 4242},
        {"0.5", 0},     {"2.0", 0},              {"1.999999", 0},     {"3." + plain, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(m_imp->LocalObjectId(c.ref), c.id);
    }
    // A missing object of this database and a foreign database with this
    // database's GUID are reported.
    EXPECT_EQ(m_log, (std::vector<std::string>{
                         "File ", "Object 1.999999 of this database not found.",
                         "DataBase 3 of the data file (generator GEN_OTHER) has the GUID of this database; its "
                         "references are not mapped."}));
    try {
        // A db number absent from the DATABASE section throws rather than giving 0.
        m_imp->LocalObjectId("9.1");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "DataBase 9 ID not found.");
    }
}

TEST_F(IdMappingTest, IncomingObjectsMatchLocalOnesOfTheirKind)
{
    const std::string plain = std::to_string(m_plain);
    TXMLNode* section = m_file.GetSection("OBJECT");
    // add builds an OBJ with LINKTO and one ID child for each space-separated db.id reference in
    // ids.
    auto add = [section](const std::string& ids, const std::string& linkTo) {
        auto* obj = static_cast<TXMLObject*>(orv::core::XMLAddChild(section, "OBJ"));
        obj->SetStr("LINKTO", linkTo);
        for (size_t start = 0; start < ids.size();) {
            const size_t end = ids.find(' ', start);
            const std::string ref = ids.substr(start, end - start);
            auto* id = static_cast<TXMLID*>(orv::core::XMLAddChild(obj, "ID"));
            id->SetStr("DB", ref.substr(0, ref.find('.')));
            id->SetStr("ID", ref.substr(ref.find('.') + 1));
            start = end == std::string::npos ? ids.size() : end + 1;
        }
        return obj;
    };
    TXMLObject* own = add("1." + plain, "");
    // The same own identity with a LINKTO is not matched, so the match also depends on the
    // object's kind.
    TXMLObject* ownAsLink = add("1." + plain, "1.5");
    // Only the second identity, 2.700, has a link row, and that alone finds the folder.
    TXMLObject* foreign = add("2.701 2.700", "");
    TXMLObject* unknown = add("2.999", "");
    EXPECT_TRUE(m_imp->FindLocalObject(own));
    EXPECT_EQ(own->LocalId, m_plain);
    EXPECT_FALSE(m_imp->FindLocalObject(ownAsLink));
    EXPECT_TRUE(m_imp->FindLocalObject(foreign));
    EXPECT_EQ(foreign->LocalId, m_linked);
    EXPECT_FALSE(m_imp->FindLocalObject(unknown));

    // A new object takes its parent from the file and gets linked.
    unknown->SetStr("GID", "2.700");
    unknown->SetStr("NUMBER", "N-1");
    unknown->LocalId = m_imp->InsertObject(unknown);
    EXPECT_EQ(InTransaction("select GID || '|' || NUMBER from KSN$OBJ where ID = " + std::to_string(unknown->LocalId)),
              std::to_string(m_linked) + "|N-1");
    auto* ident = static_cast<TXMLID*>(unknown->GetChild(0));
    auto* db = m_imp->FindDatabase(2);
    // UpdateLink gives false while no link row exists. InsertLink adds one once and refuses a
    // second. After that UpdateLink succeeds, and 2.999 resolves to the inserted object.
    EXPECT_FALSE(m_imp->UpdateLink(unknown, ident, db));
    EXPECT_TRUE(m_imp->InsertLink(unknown, ident, db));
    EXPECT_FALSE(m_imp->InsertLink(unknown, ident, db));
    EXPECT_TRUE(m_imp->UpdateLink(unknown, ident, db));
    EXPECT_EQ(m_imp->LocalObjectId("2.999"), unknown->LocalId);
}

TEST_F(IdMappingTest, MissingFieldsAreAddedWithTheirTitles)
{
    ExecSQL("insert into vl_language (GID, LANG_CODE, LANGID, TITLE) values (0, 'RUS', 0, 'Russian')");
    const int rus = IntValue("select ID from vl_language where LANG_CODE = 'RUS' and LANGID = 0");
    ExecSQL("update KSN$DATABASE set DEFAULT_LANGUAGE = " + std::to_string(rus));
    ExecSQL("create table T1 (A integer, B integer)");
    ExecSQL("insert into KSN$TABLE (TableName) values ('T1')");
    ExecSQL("insert into KSN$FIELDS (ID, TableName, FieldName, FieldMode, FieldLen) values (null, 'T1', 'A', 'F', 4)");
    // Commit and restart, so ReadExchangeLanguages sees the new language and default in a fresh
    // transaction.
    m_tr->Commit();
    m_tr->StartTransaction();
    m_languages = ReadExchangeLanguages(*m_tr);
    EXPECT_EQ(m_languages.DefaultCode, "RUS");

    TDataFile file;
    // A already exists and keeps its stored length 4, not the file's 9. The name " B " is stored
    // trimmed. C has mode V and number 3. The TRANSLATE with the unknown language XXX is dropped.
    file.OpenDataText(R"(<xml><DATA_SECTION NAME="Tables Config"><TABLECONF NAME="T1">)"
                      R"(<FIELD NAME="A" FIELDMODE="F" LEN="9" />)"
                      R"(<FIELD NAME=" B " GID="1.5" XTYPE="integer">)"
                      R"(<TRANSLATE LANG="***" TITLE="Base" /><TRANSLATE LANG="RUS" TITLE="Rus" />)"
                      R"(<TRANSLATE LANG="XXX" TITLE="Unknown" /></FIELD>)"
                      R"(<FIELD NAME="C" FIELDMODE="V" NUMBER="3" /></TABLECONF></DATA_SECTION></xml>)");
    auto* conf = static_cast<TXMLTABLECONF*>(file.FindSection("Tables Config")->GetChild(0));
    m_imp->ImportTableFields(conf, "T1");
    m_tr->Commit();
    EXPECT_EQ(Rows("select FieldName, FieldMode, coalesce(Number, -1), FieldLen, GID, coalesce(xType, '-') from "
                   "KSN$FIELDS where TableName = 'T1' order by FieldName"),
              (std::vector<std::string>{"A|F|-1|4|<null>|-", "B|F|-1|<null>|1|integer", "C|V|3|<null>|0|-"}));
    // The base title takes the default language's text; unknown languages are left out.
    EXPECT_EQ(Rows("select t.LANGID, t.Title from KSN$TRANSLATE_SYS t join KSN$FIELDS f on f.ID = t.ID where "
                   "f.FieldName = 'B' order by 1"),
              (std::vector<std::string>{"0|Rus", std::to_string(rus) + "|Rus"}));
}

TEST_F(IdMappingTest, StylesAreFoundOrCreatedPerMaster)
{
    ExecSQL("insert into KSN$TABLEMASTER (NAME, TableName) values ('M1', '')");
    m_tr->Commit();
    m_tr->StartTransaction();
    // An empty style name gives 0. A named style is created on first use and reused after that,
    // and each name gets its own id.
    EXPECT_EQ(m_imp->StyleId("", "M1"), 0);
    const int wide = m_imp->StyleId("Wide", "M1");
    EXPECT_NE(wide, 0);
    EXPECT_EQ(m_imp->StyleId("Wide", "M1"), wide);
    EXPECT_NE(m_imp->StyleId("Narrow", "M1"), wide);
}

} // namespace
