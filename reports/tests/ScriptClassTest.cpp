#include "reports/tests/ReportTestSupport.h"

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentStream.h"
#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"
#include "platform/base/Text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace orv::reports::test {

using platform::base::TVariant;
using namespace script;

// A report made by the script class "Report", run in a main evaluator.
class ScriptClassTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        eval = std::make_unique<TSystemEval>();
        MainEvaluator() = eval.get();
        TTable t{{"N", "NAME"}, {}};
        for (int i = 1; i <= 3; ++i)
            t.Rows.push_back({TVariant(i), TVariant("n" + std::to_string(i))});
        tables["T"] = t;
        obj = TEvalObject::Create(FindRegisteredClass("Report"));
        report = ObjectAs<TfrReport>(obj->GetInstance(eval.get(), nullptr, nullptr));
        report->ShowProgress = false;
        page = AddPage(*report);
        master = static_cast<TfrDataBandView*>(AddBand(page, btMasterData, "MasterData1", 0, 20));
        master->Memo.List().Add("T");
        memo = AddMemo(page, "Memo1", 0, 2, 200, 16, "NAME");
    }
    void TearDown() override
    {
        obj.reset();
        eval.reset();
        ReportTest::TearDown();
    }

    template <class T>
    static T* ObjectAs(TNativeObject* o)
    {
        return platform::component::ObjectAs<T>(o);
    }

    // A script procedure bound to a Boolean event of the report's views.
    void BindBoolean(TKestrinBooleanEvent& event, const std::string& name, const std::string& text)
    {
        BindScript(event, KestrinBooleanEventType(), name, text);
    }

    template <class TEventType>
    void BindScript(TEventType& event, const platform::component::TTypeInfo* type, const std::string& name,
                    const std::string& text)
    {
        auto member = std::make_shared<TEvalMember>();
        member->Kind = mkScript;
        member->Source = std::make_shared<TEvalSource>();
        member->Source->Text = text;
        platform::component::TMethod m;
        m.Name = name;
        m.Handler = FindEvalMethod(type)->MakeHandler(obj, member);
        event.FromMethod(m);
    }

    // Rows of two groups; NAME repeats within a group and across its border.
    void UseGroupedRows()
    {
        TTable g{{"GRP", "NAME"}, {}};
        for (auto [grp, name] : {std::pair{"A", "x"}, {"A", "x"}, {"A", "y"}, {"B", "y"}})
            g.Rows.push_back({TVariant(grp), TVariant(name)});
        tables["G"] = g;
        master->Memo.List()[0] = "G";
        master->SetBounds(0, 30, 600, 20);
        memo->SetBounds(0, 32, 200, 16);
        AddBand(page, btGroupHeader, "GroupHeader1", 0, 20);
        AddMemo(page, "GroupMemo", 0, 2, 200, 16, "GRP");
    }

    TEvalValue Run(const std::string& text)
    {
        TEvalValue result;
        eval->EvaluateValue(text, obj.get(), nullptr, result);
        return result;
    }

    std::unique_ptr<TSystemEval> eval;
    std::shared_ptr<TEvalObject> obj;
    TfrReport* report = nullptr;
    TfrPage* page = nullptr;
    TfrDataBandView* master = nullptr;
    TfrMemoView* memo = nullptr;
};

TEST_F(ScriptClassTest, ComponentsAreMembersWithTheirDescriptors)
{
    TEvalValue v = Run("MEMO1");
    ASSERT_EQ(v.Type, evObjectRef);
    EXPECT_EQ(v.Vmt->Name, "frMemo");
    EXPECT_EQ(Run("MasterData1").Vmt->Name, "frMasterDataBand");
    EXPECT_EQ(Run("Page1").Vmt->Name, "frPage");
    // Show and Hide set Visible and give nothing back.
    EXPECT_EQ(Run("Memo1.Hide()").Type, evNull);
    EXPECT_FALSE(memo->Visible);
    Run("Memo1.Show()");
    EXPECT_TRUE(memo->Visible);
    // Published properties are script properties.
    Run("Memo1.Left := 33");
    EXPECT_EQ(memo->x, 33);
    EXPECT_THROW(Run("Memo1 := 1"), platform::base::Exception);
}

TEST_F(ScriptClassTest, DataBandFieldsAreMembersThroughTheDot)
{
    // The band's current record; a property of the band keeps its name
    // ("Name"), and a source without a data set takes no value.
    memo->Memo.List()[0] = "MasterData1.N * 10";
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    EXPECT_EQ(Dump(*report), "page 1\n  0 0,12 200x16 10\n  0 0,32 200x16 20\n  0 0,52 200x16 30\n");
    report->FindView("Memo1")->Memo.List()[0] = "MasterData1.name";
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    EXPECT_NE(Dump(*report).find("200x16 MasterData1\n"), std::string::npos) << Dump(*report);
    report->FindView("Memo1")->Memo.List()[0] = "MasterData1.N := 5";
    EXPECT_FALSE(report->Prepare());
    EXPECT_NE(UI().LastError.find("Variable \"N\"\n for read only"), std::string::npos) << UI().LastError;
    // Outside preparation the band has no record: no such member.
    EXPECT_THROW(Run("MasterData1.N"), platform::base::Exception);
}

// The report has no date members of its own: DATE() is the library's today
// whether or not the report was prepared, and whenever that was.
TEST_F(ScriptClassTest, DateIsTodayWithTheReportAsContext)
{
    const struct
    {
        const char* name;
        bool prepare;
        double lastStart;
    } cases[] = {
        {"never prepared", false, 0},
        {"prepared now", true, 0},
        {"prepared on an earlier day", true, 45000.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.prepare) {
            ASSERT_TRUE(report->Prepare()) << UI().LastError;
            if (c.lastStart)
                frEngine().StartDateTime = c.lastStart;
        }
        TVariant date = report->EvaluateScript("Date()");
        ASSERT_FALSE(date.IsNull());
        EXPECT_EQ(date.AsDouble(), platform::base::Today());
    }
}

TEST_F(ScriptClassTest, PictureLoadsFromAFileByTheProgramsNameAndClearsWithoutOne)
{
    auto* pic = static_cast<TfrPictureView*>(CreateViewByKind(gtPicture, "", report));
    pic->SetName("Picture1");
    pic->SetParentComponent(page);
    // A bitmap in a folder with a Russian name; scripts name it in the
    // database code page, with either folder separator.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
        ("orv-картинки-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string bitmap = "BM" + std::string(60, '\0');
    {
        std::ofstream out(folder / "logo.bmp", std::ios::binary);
        out << bitmap;
    }
    const std::string name = platform::base::FromUtf8((folder / "logo.bmp").string());
    std::string backslashed = name;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const struct
    {
        const char* what;
        std::string file;
        bool loaded;
    } cases[] = {
        {"a Russian folder", name, true},
        {"backslashes", backslashed, true},
        {"a missing file", name + ".none", false},
        {"a folder", platform::base::FromUtf8(folder.string()), false},
        {"no name", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pic->Picture.LoadFromBytes("BM" + std::string(30, '\0'));
        Run("Picture1.func_LoadFromFile(\"" + c.file + "\")");
        EXPECT_EQ(pic->Picture.Data, c.loaded ? bitmap : std::string()) << c.file;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(ScriptClassTest, GetEOFDecidesThePlainDataSource)
{
    // No SQL: the band's own events and GetEOF drive it.
    master->Memo.List().Clear();
    memo->Memo.List()[0] = "Line";
    master->RangeEnd = reCount;
    master->RangeEndCount = 2;
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    EXPECT_EQ(Dump(*report), "page 1\n  0 0,12 200x16 1\n  0 0,32 200x16 2\n");
    // Preparing reads the design back: views are new objects afterwards.
    auto band = [&] { return static_cast<TfrDataBandView*>(report->FindView("MasterData1")); };
    // The handler alone decides: a count no longer ends the records.
    BindBoolean(band()->GetEOF, "MasterData1.GetEOF", "Line > 3");
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    // Line is still 3 when the end is asked after the third record.
    EXPECT_EQ(Dump(*report), "page 1\n  0 0,12 200x16 1\n  0 0,32 200x16 2\n  0 0,52 200x16 3\n");
    // A handler that yields nothing answers "not at the end": the records
    // go on until the user cancels.
    BindBoolean(band()->GetEOF, "MasterData1.GetEOF", "NIL");
    report->ShowProgress = true;
    UI().CancelAfterSteps = 4;
    EXPECT_FALSE(report->Prepare());
    EXPECT_GT(UI().Steps, UI().CancelAfterSteps);
    report->ShowProgress = false;
    UI().CancelAfterSteps = -1;
    // A number is an error naming both types.
    BindBoolean(band()->GetEOF, "MasterData1.GetEOF", "1");
    EXPECT_FALSE(report->Prepare());
    EXPECT_NE(UI().LastError.find("Expected \"Boolean\", but is found \"Double\""), std::string::npos)
        << UI().LastError;
}

TEST_F(ScriptClassTest, GroupConditionFromTheScriptBreaksTheGroups)
{
    UseGroupedRows();
    auto* header = static_cast<TfrGroupHeaderBandView*>(report->FindView("GroupHeader1"));
    BindScript(header->OnGetCondition, StringConditionEventType(), "GroupHeader1.OnGetCondition",
               "Condition := MasterData1.GRP");
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    EXPECT_EQ(Dump(*report), "page 1\n"
                             "  0 0,12 200x16 A\n  0 0,32 200x16 x\n  0 0,52 200x16 x\n  0 0,72 200x16 y\n"
                             "  0 0,92 200x16 B\n  0 0,112 200x16 y\n");
    // The handler starts from the empty text and what it leaves is the value
    // (preparing read the design back: the view is a new object).
    header = static_cast<TfrGroupHeaderBandView*>(report->FindView("GroupHeader1"));
    BindScript(header->OnGetCondition, StringConditionEventType(), "GroupHeader1.OnGetCondition",
               "Condition := Condition + \"-\"");
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    EXPECT_EQ(Dump(*report).find("200x16 B"), std::string::npos) << Dump(*report);
}

TEST_F(ScriptClassTest, SuppressedMemoPrintsAValueOnceUntilItOrItsGroupChanges)
{
    UseGroupedRows();
    auto* header = static_cast<TfrGroupHeaderBandView*>(report->FindView("GroupHeader1"));
    BindScript(header->OnGetCondition, StringConditionEventType(), "GroupHeader1.OnGetCondition",
               "Condition := MasterData1.GRP");
    memo->SetFlag(TfrMemoView::flSuppress, true);
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    // The second "x" is left out; "y" prints again in the next group.
    EXPECT_EQ(Dump(*report), "page 1\n"
                             "  0 0,12 200x16 A\n  0 0,32 200x16 x\n  0 0,72 200x16 y\n"
                             "  0 0,92 200x16 B\n  0 0,112 200x16 y\n");
    // A second preparation starts afresh: the first row prints.
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    EXPECT_NE(Dump(*report).find("0 0,32 200x16 x"), std::string::npos) << Dump(*report);
}

TEST_F(ScriptClassTest, EndlessDataSourceNeedsACancel)
{
    master->Memo.List().Clear();
    EXPECT_FALSE(report->Prepare());
    EXPECT_NE(UI().LastError.find("Data band \"MasterData1\" has no end: give it SQL, a GetEOF handler or a record count"),
              std::string::npos)
        << UI().LastError;
    EXPECT_EQ(report->EMFPages.Count(), 0);
    // The design is back after the error.
    EXPECT_EQ(report->Pages.Count(), 1);
    EXPECT_TRUE(report->FindView("Memo1"));
    // With a Cancel button it runs until the user cancels.
    report->ShowProgress = true;
    static_cast<TfrBandView*>(report->FindView("MasterData1"))->SetFlag(flBandNewPageAfter, true);
    UI().CancelAfterSteps = 4;
    EXPECT_FALSE(report->Prepare());
    EXPECT_GT(UI().Steps, UI().CancelAfterSteps);
    EXPECT_GT(report->EMFPages.Count(), 1);
}

TEST_F(ScriptClassTest, ShowBandFindsABandWhateverTheCase)
{
    // ShowBand finds a band whatever the case of its name.
    AddBand(page, btReportSummary, "Summary1", 50, 20);
    AddMemo(page, "S", 0, 52, 100, 16, "\"sum\"")->SetFlag(flStretched, false);
    static_cast<TfrBandView*>(report->FindView("Summary1"))->Visible = false;
    memo->Memo.List()[0] = "IF(Line = 3, ShowBand(\"summary1\"), \"\")";
    ASSERT_TRUE(report->Prepare()) << UI().LastError;
    EXPECT_EQ(Dump(*report), "page 1\n  0 0,12 200x16\n  0 0,32 200x16\n  0 0,52 200x16\n");
}

TEST_F(ScriptClassTest, ProgressStepIsNotReenteredAndAClosedReportIsFreedAfterwards)
{
    report->ShowProgress = true;
    UI().CancelAfterSteps = 1000;
    int nested = 0;
    std::string refused;
    UI().OnMessages = [&] {
        ++nested;
        report->ProgressStep(99); // re-entry: ignored
        try {
            report->Prepare();
        } catch (const platform::base::Exception& e) {
            refused = e.Message();
        }
    };
    ASSERT_TRUE(report->Prepare());
    EXPECT_EQ(refused, "The report is being prepared");
    EXPECT_EQ(UI().Steps, nested);
    // Closing the report while its step processes messages frees it only after.
    auto* doomed = new TfrReport(nullptr);
    doomed->ShowProgress = true;
    TfrPage* p = AddPage(*doomed);
    AddBand(p, btReportTitle, "T", 0, 20);
    bool freedInside = false;
    UI().OnMessages = [&] {
        if (!freedInside) {
            freedInside = true;
            doomed->Release();
        }
    };
    EXPECT_FALSE(doomed->Prepare());
    UI().OnMessages = nullptr;
}

TEST_F(ScriptClassTest, DesignThatCannotBeReadBackIsAnErrorNotACrash)
{
    // The line's class goes away while the pages are built, so the saved
    // design no longer reads: Prepare reports it and returns.
    auto* line = CreateViewByKind(gtLine, "", report);
    line->SetName("Line1");
    line->SetParentComponent(page);
    report->ShowProgress = true;
    UI().CancelAfterSteps = 1000;
    struct TRegisterAgain
    {
        ~TRegisterAgain() { platform::component::RegisterClass(TfrLineView::StaticClass()); }
    } registerAgain;
    UI().OnMessages = [] { platform::component::UnRegisterClass(TfrLineView::StaticClass()); };
    EXPECT_FALSE(report->Prepare());
    UI().OnMessages = nullptr;
    EXPECT_NE(UI().LastError.find("The report design could not be restored: "), std::string::npos) << UI().LastError;
    EXPECT_EQ(report->EMFPages.Count(), 0);
}

} // namespace orv::reports::test

namespace orv::reports::test {

// A report that counts the live ones of its kind.
class TCountedReport : public TfrReport
{
public:
    explicit TCountedReport(int* live) : TfrReport(nullptr), m_live(live) { ++*m_live; }
    ~TCountedReport() override { --*m_live; }

private:
    int* m_live;
};

TEST_F(ScriptClassTest, ReportWhoseStoredDesignCannotBeReadIsNotLeftBehind)
{
    int live = 0;
    TfrReportFactory saved = ReportClass();
    ReportClass() = [&live] { return new TCountedReport(&live); };
    struct TRestore
    {
        TfrReportFactory f;
        ~TRestore() { ReportClass() = f; }
    } restore{saved};
    TEvalObjVMT* vmt = FindRegisteredClass("Report");
    ASSERT_NE(vmt, nullptr);
    auto keep = std::move(vmt->FormData);
    struct TPutBack
    {
        TEvalObjVMT* vmt;
        std::unique_ptr<platform::base::TMemoryStream>& keep;
        ~TPutBack() { vmt->FormData = std::move(keep); }
    } putBack{vmt, keep};
    const struct
    {
        const char* name;
        std::string data;
        bool reads;
    } designs[] = {
        {"no stored design", "", true},
        {"not a stored design", "TPF0garbage", false},
        {"cut short", std::string("TPF0\x08TfrReport\x07Report1", 22), false},
    };
    for (const auto& d : designs) {
        SCOPED_TRACE(d.name);
        vmt->FormData = std::make_unique<platform::base::TMemoryStream>(d.data);
        auto o = TEvalObject::Create(vmt);
        if (d.reads) {
            EXPECT_NE(o->GetInstance(eval.get(), nullptr, nullptr), nullptr);
            EXPECT_EQ(live, 1);
        } else {
            EXPECT_ANY_THROW(o->GetInstance(eval.get(), nullptr, nullptr));
            EXPECT_EQ(live, 0);
        }
        o.reset();
        EXPECT_EQ(live, 0);
    }
}

} // namespace orv::reports::test

namespace orv::reports::test {

// CREATE from another object's script makes the named class's report, with
// the design stored for that class (and its parents), not the caller's.
TEST_F(ScriptClassTest, CreateReadsTheDesignOfTheClassItMakes)
{
    auto design = NewReport();
    TfrPage* p = AddPage(*design);
    AddBand(p, btReportTitle, "Title1", 0, 20);
    AddMemo(p, "Made", 0, 2, 200, 16, "\"made by its class\"");
    TEvalObjVMT* vmt = FindRegisteredClass("Report")->Clone("SavedDesignReport");
    struct TDrop
    {
        TEvalObjVMT* vmt;
        ~TDrop() { UnregisterEvalClass(vmt); }
    } drop{vmt};
    vmt->FormData = std::make_unique<platform::base::TMemoryStream>(
        platform::component::WriteComponentBinary(design.get()));

    eval->Variables.AddVariable("R");
    // The caller is another report's script object, whose class has no design.
    std::shared_ptr<TEvalObject> caller = CreateEvalObject("Report");
    ASSERT_NE(dynamic_cast<TEvalReport*>(caller.get()), nullptr);
    TEvalValue made;
    eval->EvaluateValue("R := CREATE('SavedDesignReport')\r\nRETURN R", caller.get(), nullptr, made);
    ASSERT_EQ(made.Type, evObjectRef);
    auto* r = ObjectAs<TfrReport>(made.Native);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->EvalObject, nullptr);
    r->ShowProgress = false;
    ASSERT_EQ(r->Pages.Count(), 1);
    Run("R.Prepare()");
    EXPECT_EQ(Dump(*r), "page 1\n  0 0,12 200x16 made by its class\n");
    Run("R.Free()");
}

} // namespace orv::reports::test
