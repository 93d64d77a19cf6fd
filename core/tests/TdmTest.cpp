/*
 * Tests the Tdm session module. The first tests cover its pure helpers: the image index from flag
 * bits, the debit and credit labels, amount and quantity formatting with given separators, and the
 * cached current language. They also cover the identifier check on generator names and the handler
 * that vets a new current reflection. A fixture then opens a bare database with none of the system
 * tables, to check that Connect reports a foreign database, refuses another schema version and
 * turns a declined login into EAbort, leaving DB disconnected each time. The last test drives
 * tmCommitTimer, which acts only once ReadSQLChanged is set and no registered read cursor or
 * qeRead is open.
 */
#include "core/Tdm.h"
#include "platform/db/SQLIdentifier.h"

#include "platform/base/Exception.h"
#include "platform/component/PropAccess.h"
#include "platform/db/IBError.h"
#include "platform/db/testing/DatabaseFixture.h"
#include "testsupport/CommaLocale.h"
#include "platform/ui/ExtCtrls.h"

#include <gtest/gtest.h>

using namespace orv::core;
using namespace orv::platform::base;
using namespace orv::platform::db;

TEST(Tdm, ObjectImageIndexFollowsTheFlagBits)
{
    // Each pair is flags and the expected index. -1 sets every bit and gives 0, and 1 gives the
    // same as 0. 20 is 16|4 yet gives 38, not the 4 + 36 of its single bits, and 6 gives the same
    // as 2, so combinations are looked up rather than summed.
    const std::pair<int, int> cases[] = {{0, 5}, {4, 36}, {8, 2}, {16, 4}, {32, 6}, {48, 8}, {2, 3},
                                         {6, 3}, {-1, 0}, {20, 38}, {52, 42}, {1, 5}};
    for (auto [flags, index] : cases) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(Tdm::ObjectImageIndex(flags), index);
    }
}

TEST(Tdm, NumberTexts)
{
    // Zero gets no label; any negative value, even -0.01, is Cr, and a positive one is Dr.
    EXPECT_EQ(DrCrText(0), "");
    EXPECT_EQ(DrCrText(-0.01), "Cr");
    EXPECT_EQ(DrCrText(5), "Dr");
    // The separators are the format settings' (the user's locale's): an
    // English and a Russian machine.
    TFormatSettings english;
    english.ThousandSeparator = ",";
    english.DecimalSeparator = '.';
    EXPECT_EQ(FormatAmount(1234567.891, english), "   1,234,567.89");
    EXPECT_EQ(FormatAmount(-0.001, english), "           0.00");
    EXPECT_EQ(FormatAmount(-12.5, english), "         -12.50");
    EXPECT_EQ(FormatQty(0.5, english), "          0.500");
    EXPECT_EQ(FormatAmount(1e15, english), "1,000,000,000,000,000.00");
    TFormatSettings russian;
    russian.ThousandSeparator = " ";
    russian.DecimalSeparator = ',';
    // With the scope's comma locale active, the separators must still come only from the settings
    // passed in.
    ORV_IN_COMMA_LOCALE(locale);
    EXPECT_EQ(FormatAmount(1234567.891, russian), "   1 234 567,89");
    EXPECT_EQ(FormatAmount(-12.5, russian), "         -12,50");
}

TEST(Tdm, CurLangIsFixedAtItsFirstReading)
{
    TEvalLanguage lang;
    // The callback is read on the first CurLang call and its result is uppercased; later
    // SetShortName and SetDefaultLangName leave that cached value alone.
    lang.LocaleLanguage = [] { return std::string("rus"); };
    EXPECT_EQ(lang.CurLang(), "RUS");
    lang.SetShortName("ENG");
    lang.SetDefaultLangName("DEU");
    EXPECT_EQ(lang.CurLang(), "RUS");

    // Without a LocaleLanguage callback, CurLang reports the default language name. The values are
    // also reachable as published properties by name, where ID is read-only, so SetOrdProp throws.
    TEvalLanguage other;
    other.SetDefaultLangName("DEU");
    other.SetID(7);
    EXPECT_EQ(orv::platform::component::GetStrProp(other, "CurLang"), "DEU");
    EXPECT_EQ(orv::platform::component::GetOrdProp(other, "ID"), 7);
    EXPECT_THROW(orv::platform::component::SetOrdProp(other, "ID", 8), Exception);
}

TEST(Tdm, GeneratorNamesMustBeIdentifiers)
{
    // Rejected: empty, leading digit, punctuation carrying more SQL, a space, quotes; '$' and
    // digits after the first character are allowed.
    for (const char* bad : {"", "1gen", "gen_obj,1) from RDB$DATABASE; --", "a b", "\"quoted\""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(orv::platform::db::IsPlainIdentifier(bad));
    }
    for (const char* good : {"gen_obj", "KSN$GEN_SYSTEM", "G1"})
        EXPECT_TRUE(orv::platform::db::IsPlainIdentifier(good));
    Tdm session;
    // GenId checks the name first, so a non-identifier throws even though the session has no
    // connection.
    EXPECT_THROW(session.GenId("gen_obj,1) x from RDB$DATABASE --"), Exception);
}

TEST(Tdm, CurrentLedgerChangesOnlyToOneTheCalendarLists)
{
    Tdm session;
    // Without an OnSelectReflection handler, every change is refused and the id stays 0.
    session.SetReflection(3);
    EXPECT_EQ(session.ReflectionId(), 0);
    std::vector<int> offered;
    // The handler sees every requested id in order and its answer decides; only 3 is accepted
    // here, so 4 and 9 leave the current id as it was.
    session.OnSelectReflection = [&](int id) {
        offered.push_back(id);
        return id == 3;
    };
    session.SetReflection(4);
    EXPECT_EQ(session.ReflectionId(), 0);
    session.SetReflection(3);
    EXPECT_EQ(session.ReflectionId(), 3);
    session.SetReflection(9);
    EXPECT_EQ(session.ReflectionId(), 3);
    EXPECT_EQ(offered, (std::vector<int>{4, 3, 9}));
}

namespace {

// A plain database without the system's schema.
class TdmPlainDatabase : public test::DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base fixture provides the empty database at DatabasePath() before the session is
        // built to point at it.
        DatabaseTest::SetUp();
        session = std::make_unique<Tdm>();
        session->DB->SetDatabaseName(DatabasePath());
        session->DB->SetUserName("SYSDBA");
    }
    void TearDown() override
    {
        // The session is reset first so its connection closes before the base fixture tears down.
        session.reset();
        DatabaseTest::TearDown();
    }
    std::unique_ptr<Tdm> session;
};

} // namespace

TEST_F(TdmPlainDatabase, ConnectToAForeignDatabaseSaysSoAndDisconnects)
{
    try {
        session->Connect();
        FAIL() << "connected";
    } catch (const Exception& e) {
        // The heading is 31 characters, so the size check requires the database error's own text
        // after it, and the exception must be the database error type.
        EXPECT_EQ(e.Message().rfind("Orvenda database not found.\r\n\r\n", 0), 0u) << e.Message();
        EXPECT_GT(e.Message().size(), 31u);
        EXPECT_NE(dynamic_cast<const EIBError*>(&e), nullptr);
    }
    EXPECT_FALSE(session->DB->Connected());
}

TEST_F(TdmPlainDatabase, ConnectRefusesAnotherSchemaVersion)
{
    // Just enough of the system tables for Connect to read a version row; 0.94 is not the expected
    // version, so the message names it and the connection is dropped.
    ExecSQL("create table KSN$DATABASE (DBGUID varchar(38), VERSION varchar(10), TITLE varchar(80), "
            "DEFAULT_LANGUAGE integer)");
    ExecSQL("create table VL_LANGUAGE (ID integer, LANGID integer, LANG_CODE varchar(3))");
    ExecSQL("insert into KSN$DATABASE values ('', '0.94', 'T', 0)");
    try {
        session->Connect();
        FAIL() << "connected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Incorrect Orvenda version 0.94");
    }
    EXPECT_FALSE(session->DB->Connected());
}

TEST_F(TdmPlainDatabase, CancelledLoginIsTheSilentAbort)
{
    // A login handler returning false cancels; Connect throws EAbort, the silent exception, rather
    // than an error with a message.
    session->OnLogin = [](TIBDatabase&) { return false; };
    EXPECT_THROW(session->Connect(), EAbort);
    EXPECT_FALSE(session->DB->Connected());
}

TEST_F(TdmPlainDatabase, PeriodicCommitWaitsForNewSqlAndClosedCursors)
{
    session->DB->Open();
    session->trRead->StartTransaction();
    ExecSQL("create table T (ID integer)");

    // Nothing new since the start: the snapshot stays.
    session->tmCommitTimer();
    EXPECT_TRUE(session->trRead->InTransaction());

    TIBSQL& q = *session->qeRead;
    q.SetSQL("select ID from T");
    // Setting new SQL on qeRead raises ReadSQLChanged, the condition the timer waits for.
    EXPECT_TRUE(session->ReadSQLChanged());
    q.ExecQuery();
    EXPECT_TRUE(q.Eof());
    q.Close();

    // A cursor of another module reading on trRead holds the commit back.
    TIBSQL other(session->DB.get(), session->trRead.get());
    other.SetSQL("select 1 from RDB$DATABASE union all select 2 from RDB$DATABASE");
    other.ExecQuery();
    // While other is registered and open, the timer does nothing: the flag stays set, and the
    // cursor keeps its position and yields its second row.
    session->AddReadCursor(&other);
    session->tmCommitTimer();
    EXPECT_TRUE(session->ReadSQLChanged());
    ASSERT_TRUE(other.Open());
    EXPECT_TRUE(other.Next());
    EXPECT_EQ(other.Fields(0).AsInteger(), 2);
    other.Close();
    // Unregistered before other goes out of scope.
    session->RemoveReadCursor(&other);

    // The shared read statement open: no commit either.
    q.ExecQuery();
    session->tmCommitTimer();
    EXPECT_TRUE(session->ReadSQLChanged());
    q.Close();

    // The module's timer runs it once a minute.
    EXPECT_EQ(session->tmCommit->Interval(), 60000);
    EXPECT_TRUE(session->tmCommit->Enabled());
    // Firing the timer's own OnTimer runs tmCommitTimer; with nothing open, the flag is cleared
    // and trRead is active again afterwards.
    session->tmCommit->OnTimer(session->tmCommit.get());
    EXPECT_FALSE(session->ReadSQLChanged());
    EXPECT_TRUE(session->trRead->InTransaction());
}
