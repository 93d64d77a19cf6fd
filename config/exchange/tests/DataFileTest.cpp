/*
 * Round-trip tests for the exchange data file. Each tag in Tags is built in a section and given
 * one sample value per schema attribute. The file is then saved to text, reopened and checked
 * attribute by attribute and byte for byte. Other cases pin the fixed text forms of numbers and
 * date-times, escaping of control bytes, how object references split, how objects are found by
 * reference, the layout of a new file, and how ImportData runs registered section handlers pass by
 * pass and undoes every pass when one of them throws.
 */
#include "config/exchange/DataExchange.h"
#include "config/exchange/TDataFile.h"

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "schema/testing/SchemaFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace orv::config;
using orv::core::TXMLNode;
using orv::platform::base::Exception;

namespace {

// A sample text for an attribute of each kind.
std::string Sample(const TAttrDef& def, int i)
{
    // Each value is picked to work its kind's parser. The string mixes non-ASCII bytes with quotes
    // and markup characters that must be escaped. Integers go negative (i=0 gives -1, i=2 gives
    // -15). The date-time ends in the seconds digit i % 10, so neighbouring attributes differ.
    switch (def.Kind) {
    case TAttrKind::String:
        return "v" + std::to_string(i) + " \xC8\xE2 \"<&>\"";
    case TAttrKind::Integer:
        return std::to_string(-7 * i - 1);
    case TAttrKind::Boolean:
        return i % 2 ? "True" : "False";
    case TAttrKind::DateTime:
        return "20240131T17:05:0" + std::to_string(i % 10);
    case TAttrKind::Double:
        return "0." + std::to_string(i + 1);
    case TAttrKind::Enum:
        // Enum takes the last allowed value, so every enum attribute in the schema must list at
        // least one value, or back() reads past an empty vector.
        return def.Values.back();
    }
    // Fallback for a kind the switch does not name, so that every path returns a value.
    return {};
}

// The check on the reopened file indexes this array by child position. The section must therefore
// keep its children in exactly this order through save and open.
const char* const Tags[] = {"DB",         "ID",         "NOTIFY",    "OBJ",       "OBJECT_NAME", "TRANSLATE",
                            "OBJECT_GROUP", "GROUP_CLASS", "VAR",     "ACCOUNT",   "TRANSACTION", "DATA_TABLE",
                            "TABLECONF",  "FIELD",      "MASTER",    "TABLE",     "VIEW",        "VIEW_CLASS",
                            "TABLERULE",  "FILTER",     "FILTER_ITEM", "PROJECT", "PROJECT_ITEM"};

} // namespace

TEST(ExchangeElements, EveryClassRendersAndParsesBack)
{
    TDataFile file;
    file.OpenDataText("<xml />");
    TXMLNode* section = file.GetSection("T");
    for (const char* tag : Tags) {
        // XMLAddChild must create the exchange class for the tag. A null cast means the tag gave a
        // node without a schema.
        auto* e = dynamic_cast<TXMLExchangeNode*>(orv::core::XMLAddChild(section, tag));
        ASSERT_NE(e, nullptr) << tag;
        int i = 0;
        // i counts attributes within one element, so the same position gives the same sample again
        // when the parsed file is checked below.
        for (const TAttrDef& def : e->Schema().Attributes)
            ASSERT_TRUE(e->SetAttribute(def.Name, Sample(def, i++))) << tag << "." << def.Name;
    }
    const std::string text = file.SaveToString();

    TDataFile back;
    back.OpenDataText(text);
    // FindSection is used instead of GetSection, so a section lost in the round trip shows up as
    // null rather than being created anew.
    TXMLNode* again = back.FindSection("T");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetChildCount(), static_cast<int>(std::size(Tags)));
    for (int k = 0; k < again->GetChildCount(); ++k) {
        SCOPED_TRACE(Tags[k]);
        auto* e = dynamic_cast<TXMLExchangeNode*>(again->GetChild(k));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetTagName(), Tags[k]);
        int i = 0;
        for (const TAttrDef& def : e->Schema().Attributes)
            EXPECT_EQ(e->GetAttribute(def.Name), Sample(def, i++)) << def.Name;
    }
    // Saving the reopened file must give the first text exactly, so neither parsing nor rendering
    // may change any value's form.
    EXPECT_EQ(back.SaveToString(), text);
}

TEST(ExchangeElements, ValuesTravelInFixedForms)
{
    TXMLTRANSACTION t;
    t.SetDouble("XSUM", 1234.5);
    // Day number 45322.5 must render as the fixed form YYYYMMDDThh:mm:ss, with the half day giving
    // 12:00:00.
    t.SetDateTime("XDATE", 45322 + 0.5);
    EXPECT_EQ(t.GetAttribute("XSUM"), "1234.5");
    EXPECT_EQ(t.GetAttribute("XDATE"), "20240131T12:00:00");
    // A day number is read as a date-time; an empty text is absent.
    EXPECT_TRUE(t.SetAttribute("xdate", "45322.5"));
    EXPECT_EQ(t.DateTime("XDATE"), 45322.5);
    // Setting XSUM to the empty text removes it, so WriteAttributes emits only XDATE, with one
    // leading space before the attribute.
    EXPECT_TRUE(t.SetAttribute("XSUM", ""));
    std::string attrs;
    t.WriteAttributes(attrs);
    EXPECT_EQ(attrs, " XDATE=\"20240131T12:00:00\"");
    // A name outside the schema is refused with false rather than with an exception.
    EXPECT_FALSE(t.SetAttribute("NOPE", "1"));

    TXMLFIELD f;
    // LEN refuses a fraction, a non-number, 2^32 (one past the 32-bit unsigned range) and a comma
    // separator. Each one throws.
    for (const char* bad : {"1.5", "x", "4294967296", "1,5"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(f.SetAttribute("LEN", bad), Exception);
    }
    TXMLObject o;
    // FG is a boolean. A text outside its True/False forms, here yes, throws.
    EXPECT_THROW(o.SetAttribute("FG", "yes"), Exception);
    // Doubles need a point as the decimal separator. Unlike the empty text, the comma form throws.
    EXPECT_THROW(t.SetAttribute("XSUM", "1,5"), Exception);
}

// A data file keeps every date it opens with: a date without a time opens,
// saves in the full form and opens again to the same value; a text that is
// no date is refused when the file is opened, not lost when it is saved.
TEST(ExchangeElements, DatesOfEveryFormOpenSaveAndOpenAgain)
{
    const std::string head = "<xml><DATA_SECTION NAME=\"OBJECT\">";
    const std::string tail = "</DATA_SECTION></xml>";
    TDataFile file;
    // The OBJ carries a date without a time and a bare day number. Both must be accepted at open
    // and then rewritten in the full form on save.
    file.OpenDataText(head + "<OBJ GID=\"1.5\" DATE=\"20261214\" USDATE=\"45351.5\">"
                             "<ID ID=\"7\" DB=\"1\" DATE=\"20261214T10:20:30\" /></OBJ>" + tail);
    const std::string saved = file.SaveToString();
    // A date-only text is saved with a zero time appended.
    EXPECT_NE(saved.find("DATE=\"20261214T00:00:00\""), std::string::npos) << saved;
    // The day number is saved as date-time text, not as the number it arrived as.
    EXPECT_NE(saved.find("USDATE=\"20240229T12:00:00\""), std::string::npos) << saved;
    TDataFile again;
    ASSERT_NO_THROW(again.OpenDataText(saved));
    auto* obj = dynamic_cast<TXMLObject*>(again.FindSection("OBJECT")->GetChild(0));
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->DateTime("DATE"), orv::platform::base::EncodeDate(2026, 12, 14));
    EXPECT_EQ(obj->DateTime("USDATE"), 45351.5);
    // A second open and save gives identical text, so the rewriting is stable.
    EXPECT_EQ(again.SaveToString(), saved);

    // Each bad text fails for its own reason: month 13, month 99, an all-zero date with a time, a
    // trailing space, and exponent notation. Each must abort OpenDataText with a message quoting
    // the text.
    for (const char* bad : {"20261314", "99999999", "00000000T00:00:00", "20261214T10:20:30 ", "1e9"}) {
        SCOPED_TRACE(bad);
        TDataFile refused;
        try {
            refused.OpenDataText(head + "<OBJ DATE=\"" + bad + "\" />" + tail);
            ADD_FAILURE() << "opened";
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find("'" + std::string(bad) + "' is not a valid date and time"), std::string::npos)
                << e.Message();
        }
        // A refused open leaves the file closed rather than half loaded.
        EXPECT_FALSE(refused.IsOpen());
    }
    // Column values of data rows take the same forms, and a fraction.
    EXPECT_EQ(DateTimeFromText("20261214"), orv::platform::base::EncodeDate(2026, 12, 14));
    // Column values may carry a fraction of a second, which DateTimeText renders with four
    // fraction digits.
    EXPECT_EQ(DateTimeText(DateTimeFromText("20261214T10:20:30.5")), "20261214T10:20:30.5000");
    EXPECT_THROW(DateTimeFromText("20261214T10:20:30x"), Exception);
    // A day number beyond the range the text form can hold throws instead of yielding text.
    EXPECT_THROW(DateTimeText(1e9), Exception);
}

TEST(ExchangeElements, EveryControlByteIsEscapedAndComesBack)
{
    std::string value;
    // value holds all 32 bytes below space, then DEL, the XML special characters and a high byte,
    // so every escape path is used.
    for (int c = 0; c < 0x20; ++c)
        value += static_cast<char>(c);
    value += "\x7F \"&<>' \xFF";
    TDataFile file;
    file.OpenDataText("<xml />");
    TXMLNode* section = file.GetSection("S");
    // The same value goes through SetStr on a TRANSLATE node and through SetAttribute on a DATA
    // node, so both paths must escape it.
    static_cast<TXMLTranslate*>(orv::core::XMLAddChild(section, "TRANSLATE"))->SetStr("TITLE", value);
    orv::core::XMLAddChild(section, "DATA")->SetAttribute("NOTES", value);
    const std::string text = file.SaveToString();

    // Only the line breaks of the layout remain as raw control bytes.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // CR and LF pass only because the layout ends lines with CR LF. Inside values they must
        // appear as character references.
        EXPECT_TRUE((u >= 0x20 && u != 0x7F) || c == '\r' || c == '\n') << static_cast<int>(u);
    }
    // Control bytes are written as two-digit upper-case hexadecimal character references.
    EXPECT_NE(text.find("&#x00;&#x01;&#x02;"), std::string::npos);
    EXPECT_NE(text.find("&#x7F;"), std::string::npos);

    TDataFile back;
    back.OpenDataText(text);
    // The section was created as S and is found as s, so section names compare without regard to
    // case.
    TXMLNode* s = back.FindSection("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetChild(0)->GetAttribute("TITLE"), value);
    EXPECT_EQ(s->GetChild(1)->GetAttribute("NOTES"), value);
}

TEST(ExchangeElements, ObjectReferencesSplitAtTheFirstPoint)
{
    struct
    {
        const char* ref;
        int db, id;
    } cases[] = {{"", 0, 0},         {"0.0", 0, 0},     {"3.1452", 3, 1452}, {"12", 0, 0},
                 {"x.5", 0, 5},      {"1.abc", 1, 0},   {"2.7.9", 2, 0},     {"1.2147483647", 1, 2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        int db = -1, id = -1;
        ParseObjectRef(c.ref, db, id);
        EXPECT_EQ(db, c.db);
        EXPECT_EQ(id, c.id);
    }
    // Parts beyond int range throw rather than wrap, including an id whose digits after many
    // leading zeros still exceed that range.
    for (const char* bad : {"1.2147483648", "99999999999.1", "1.000000000000000000009999999999"}) {
        SCOPED_TRACE(bad);
        int db = 0, id = 0;
        EXPECT_THROW(ParseObjectRef(bad, db, id), Exception);
    }
}

TEST(ExchangeElements, IdentitiesAreFoundUnderObjectsOnly)
{
    TDataFile file;
    file.OpenDataText("<xml><DATA_SECTION NAME=\"OBJECT\">"
                      "<OBJ GID=\"1.5\"><ID ID=\"7\" DB=\"1\" /><ID ID=\"70\" DB=\"2\" /></OBJ>"
                      "<OBJ FG=\"True\"><ID ID=\"5\" DB=\"1\" /><OBJECT_GROUP /></OBJ>"
                      "<DATA><ID ID=\"8\" DB=\"1\" /></DATA></DATA_SECTION></xml>");
    // Both identities of the first OBJ resolve to the same object. The ID under DATA is not
    // indexed, and 2.7, which mixes the two identities, matches nothing.
    TXMLObject* obj = ObjectByRef("1.7");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(ObjectByRef("2.70"), obj);
    EXPECT_EQ(ObjectByRef("1.8"), nullptr);
    EXPECT_EQ(ObjectByRef("2.7"), nullptr);
    // GID 1.5 names the FG object, which becomes the parent. obj has no OBJECT_GROUP of its own,
    // so the group definition found is the parent's.
    ASSERT_NE(obj->ParentObject(), nullptr);
    EXPECT_EQ(obj->ParentObject(), ObjectByRef("1.5"));
    EXPECT_EQ(obj->GroupDefinition()->GetTagName(), "OBJECT_GROUP");
    // No ACCOUNT element exists, so asking for the account definition throws.
    EXPECT_THROW(obj->AccountDefinition(), Exception);

    // Moving an identity away and freeing the document leave nothing behind.
    std::unique_ptr<TXMLNode> taken = obj->RemoveChildNode(obj->GetChild(0));
    EXPECT_EQ(ObjectByRef("1.7"), nullptr);
    file.CloseDataFile();
    EXPECT_EQ(ObjectByRef("2.70"), nullptr);
}

TEST(DataFile, AnObjectNamedTwiceIsRefusedAtLoad)
{
    TDataFile file;
    try {
        file.OpenDataText("<xml><DATA_SECTION NAME=\"OBJECT\"><OBJ><ID ID=\"7\" DB=\"1\" /></OBJ>"
                          "<OBJ><ID ID=\"7\" DB=\"1\" /></OBJ></DATA_SECTION></xml>");
        FAIL() << "loaded";
    } catch (const Exception& e) {
        // The duplicate is reported by its db.id reference, and the open is undone without leaving
        // a lookup entry for 1.7.
        EXPECT_EQ(e.Message(), "The data file names an object twice: 1.7");
    }
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ObjectByRef("1.7"), nullptr);
}

TEST(DataFile, ANewFileHasTheDeclarationAndAnEmptyDatabaseSection)
{
    orv::platform::db::test::TTempFolder folder;
    const std::string path = folder.File("new.xml");
    TDataFile file;
    file.OpenDataFile(folder.ProgramFile("new.xml"));
    file.SaveDataFile();
    file.CloseDataFile();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A new file gets the XML declaration, CR LF line ends, two-space indent and an empty DATABASE
    // section.
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                    "<xml>\r\n  <DATA_SECTION NAME=\"DATABASE\" />\r\n</xml>\r\n");

    // Reopened, sections are found without regard to case and keep their content.
    file.OpenDataFile(folder.ProgramFile("new.xml"));
    TXMLNode* tree = file.GetSection("Tables Tree");
    orv::core::XMLAddChild(tree, "MASTER")->SetAttribute("NAME", "M");
    EXPECT_EQ(file.GetSection("TABLES TREE"), tree);
    // GetSection stores the name it was given in NAME upper-cased.
    EXPECT_EQ(tree->GetAttribute("NAME"), "TABLES TREE");
    EXPECT_EQ(tree->GetChildCount(), 1);
    // DatabaseNumber hands out 1, 2, and so on for each new GUID, and returns the same number when
    // a GUID repeats.
    EXPECT_EQ(file.DatabaseNumber("{A}", "GEN_OBJ", "A"), 1);
    EXPECT_EQ(file.DatabaseNumber("{B}", "GEN_OBJ", "B"), 2);
    EXPECT_EQ(file.DatabaseNumber("{A}", "GEN_OBJ", "A"), 1);
}

TEST(DataFile, TopLevelElementsAreTheSectionsWithoutAnXmlRoot)
{
    TDataFile file;
    // Without an xml root, the top-level elements themselves are the sections.
    file.OpenDataText("<DATA_SECTION NAME=\"A\" /><DATA_SECTION NAME=\"B\" />");
    EXPECT_NE(file.FindSection("b"), nullptr);
    file.OpenDataText("<XML><DATA_SECTION NAME=\"A\" /></XML>");
    EXPECT_EQ(file.FindSection("A"), nullptr); // "xml" is matched exactly
}

// ------------------------------------------------------------- the passes

class SectionPassTest : public orv::schema::test::SchemaTest
{
};

TEST_F(SectionPassTest, SectionsRunPassByPassInDocumentOrder)
{
    TSectionRegistry registry;
    std::vector<std::string> calls;
    // handler(order) records order:name plus the N attribute, so the calls string shows which pass
    // ran which section.
    auto handler = [&calls](int order) {
        return [&calls, order](TImportRun&, const std::string& name, TXMLNode* section) {
            calls.push_back(std::to_string(order) + ":" + name + section->GetAttribute("N"));
        };
    };
    // A file without a "DATABASE" section gets an empty one at its end.
    // Registered as the system does: the older, smaller orders first.
    for (auto [name, order] : std::initializer_list<std::pair<const char*, int>>{
             {"Tables Config", 17}, {"Filter", 19}, {"Tables Tree", 20}, {"REGISTRY", 21}, {"Tables Config", 60},
             {"Tables Tree", 61}, {"Filter", 63}, {"DATABASE", 0}, {"OBJECT", 50}})
        registry.Register(name, order, handler(order));

    // Handlers run by ascending order, and within one order in document order. A name registered
    // twice runs in each of its passes. Names match without regard to case. Elements other than an
    // exact DATA_SECTION tag, including data_section, are skipped.
    struct
    {
        const char* name;
        const char* sections;
        const char* calls;
    } cases[] = {
        {"object before database", R"(<DATA_SECTION NAME="OBJECT" /><DATA_SECTION NAME="DATABASE" />)",
         "0:DATABASE 50:OBJECT "},
        {"two object sections", R"(<DATA_SECTION NAME="OBJECT" N="1" /><DATA_SECTION NAME="OBJECT" N="2" />)",
         "0:DATABASE 50:OBJECT1 50:OBJECT2 "},
        {"lower case name", R"(<DATA_SECTION NAME="object" />)", "0:DATABASE 50:object "},
        {"registry only", R"(<DATA_SECTION NAME="REGISTRY" />)", "0:DATABASE 21:REGISTRY "},
        {"other elements ignored", R"(<COMMENT /><DATA_SECTION NAME="Filter" /><data_section NAME="X" />)",
         "0:DATABASE 19:Filter 63:Filter "},
        {"configuration", R"(<DATA_SECTION NAME="Tables Tree" /><DATA_SECTION NAME="Tables Config" />)",
         "0:DATABASE 17:Tables Config 20:Tables Tree 60:Tables Config 61:Tables Tree "},
        {"nothing", "", "0:DATABASE "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        TDataFile file;
        file.OpenDataText(std::string("<xml>") + c.sections + "</xml>");
        file.ImportData(Db(), {}, false, registry);
        std::string got;
        for (const std::string& call : calls)
            got += call + " ";
        EXPECT_EQ(got, c.calls);
    }
}

TEST_F(SectionPassTest, AnUnknownSectionStopsBeforeAnyHandlerRuns)
{
    TSectionRegistry registry;
    int called = 0;
    registry.Register("DATABASE", 0, [&called](TImportRun&, const std::string&, TXMLNode*) { ++called; });
    TDataFile file;
    file.OpenDataText(R"(<xml><DATA_SECTION NAME="DATABASE" /><DATA_SECTION NAME="DATA" /></xml>)");
    try {
        file.ImportData(Db(), {}, false, registry);
        FAIL() << "imported";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xE0\xFF \xF1\xE5\xEA\xF6\xE8\xFF DATA");
    }
    // The check for unregistered sections covers the whole file before any pass, so even the
    // DATABASE handler never runs.
    EXPECT_EQ(called, 0);
}

TEST_F(SectionPassTest, AFailingHandlerRollsBackEveryPass)
{
    TSectionRegistry registry;
    registry.Register("DATABASE", 0, [](TImportRun&, const std::string&, TXMLNode*) {});
    registry.Register("A", 1, [](TImportRun& run, const std::string&, TXMLNode*) {
        // Handler A writes a row through the import transaction, and the later failure must undo
        // it.
        run.AddTouchedTable("nothing");
        orv::platform::db::TIBSQL q(run.Transaction().DefaultDatabase(),
                                    &run.Transaction());
        q.SetSQL("insert into KSN$VAR (OwnerID, KeyID, VarName, UpVarName, Number, xData) values "
                 "(-5, 0, 'PASS_ONE', 'PASS_ONE', 0, 'x')");
        q.ExecQuery();
    });
    registry.Register("B", 2, [this, &registry](TImportRun& run, const std::string&, TXMLNode*) {
        run.LogWarning("about to fail");
        // B has order 2, so it runs after A although it comes first in the file. A nested
        // ImportData on the same file throws, and B then fails the whole import.
        EXPECT_THROW(run.File().ImportData(Db(), {}, false, registry), Exception);
        throw Exception("second pass failed");
    });
    std::vector<std::string> log;
    TDataFile file;
    file.OnLog = [&log](const std::string& line, bool) { log.push_back(line); };
    file.OpenDataText(R"(<xml><DATA_SECTION NAME="B" /><DATA_SECTION NAME="A" /></xml>)");
    EXPECT_THROW(file.ImportData(Db(), {}, false, registry), Exception);
    // A's row is gone, so every pass shared one transaction that was rolled back.
    EXPECT_EQ(Value("select count(*) from KSN$VAR where OwnerID = -5"), "0");
    EXPECT_TRUE(file.WarningLogged());
    // The log starts with a File line before the handler's warning. WarningLogged records that a
    // warning was written.
    EXPECT_EQ(log, (std::vector<std::string>{"File ", "about to fail"}));
}
