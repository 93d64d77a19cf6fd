/*
 * Links the report engine to the script evaluator. The "Report" class offers the aggregates AVG to
 * SUM as indexed members and engine state (page, line, space left) as functions. Its member lookup
 * tries, in order, the report's components, the current data band's fields, a zero while
 * aggregates are being collected, and an error for the name being resolved. View and band classes
 * show their published properties; data bands also show the fields of the current record. Boolean
 * and group-condition events run script procedures. Each report gets its script object lazily
 * through ScriptObject, and DetachEvalObject cuts the link again.
 */
#include "reports/ReportScript.h"

#include "reports/TfrBand.h"
#include "reports/TfrDataset.h"
#include "reports/TfrMemoView.h"

#include "platform/base/Exception.h"
#include "platform/base/Text.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/Paths.h"

#include "script/SystemEval.h"

#include <cmath>
#include <memory>

namespace orv::reports {

using namespace script;
using platform::base::Exception;
using platform::component::ObjectAs;

namespace {

// Member indexes below kFieldBase are component positions. From kFieldBase up they are positions
// in m_fieldNames (the third field name is 1000002). kZeroMember always answers 0.
enum : int { kFieldBase = 1000000, kZeroMember = 2000000 };

std::unique_ptr<TSystemEval>& OwnEvaluator()
{
    static std::unique_ptr<TSystemEval> eval;
    return eval;
}

TSystemEval* Evaluator()
{
    // The main evaluator is used when there is one. Otherwise a private one is created on first
    // use and kept until DoneReportScript.
    if (MainEvaluator())
        return MainEvaluator();
    if (!OwnEvaluator())
        OwnEvaluator() = std::make_unique<TSystemEval>();
    return OwnEvaluator().get();
}

TfrReport* ReportOf(TNativeObject* instance) { return ObjectAs<TfrReport>(instance); }

std::shared_ptr<TEvalObject> MakeEvalReport(TEvalObjVMT* vmt) { return std::make_shared<TEvalReport>(vmt); }

// PageNo counts from zero, so the first page reads as 1.
double PageNumber() { return frEngine().PageNo + 1; }

TfrBand* CurBand() { return frEngine().CurBand; }

} // namespace

ORV_IMPLEMENT_CLASS_NO_PROPS(TEvalReport, TEvalObject)

TEvalReport::TEvalReport(TEvalObjVMT* vmt) : TEvalObject(vmt) {}

TEvalReport::~TEvalReport()
{
    // Freeing the script object first clears the report's link to it.
    if (TfrReport* r = Report())
        if (r->EvalObject == this)
            r->EvalObject = nullptr;
}

TfrReport* TEvalReport::Report() const { return ObjectAs<TfrReport>(Instance()); }

// The object bound by the evaluator wins. Otherwise m_report is used, which ReportGone clears.
TNativeObject* TEvalReport::Instance() const
{
    TNativeObject* own = TEvalObject::Instance();
    return own ? own : m_report;
}

void TEvalReport::ReportGone() { m_report = nullptr; }

void TEvalReport::CallIndexedMember(TSystemEval*, int index, TEvalFuncArgs& args, TEvalState*, TEvalValue& result)
{
    TfrReport* r = Report();
    // Only indexes 7 to 11 are aggregates (AVG, COUNT, MAX, MIN, SUM, as AddMembers registers
    // them). Any other index, or no report, gives an empty value.
    if (!r || index < 7 || index > 11) {
        result = TEvalValue();
        return;
    }
    // Missing arguments become empty strings, so SUM("x") calls Aggregate(11, "x", "").
    auto arg = [&](int i) { return i < args.Count() ? EvalToDisplay(args.Items(i)) : std::string(); };
    TVariant v = r->Aggregate(index, arg(0), arg(1));
    VariantToEval(v, result);
}

// ---- "Report"

TEvalReportVMT::TEvalReportVMT(const std::string& name) : TEvalObjVMT(name, TfrReport::StaticClass(), MakeEvalReport)
{
    EngineValueMembers = true;
}

std::unique_ptr<TEvalObjVMT> TEvalReportVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TEvalReportVMT>(name);
}

void TEvalReportVMT::AddMembers()
{
    TEvalObjVMT::AddMembers();
    AddIndexedMember("AVG", 7);
    AddIndexedMember("COUNT", 8);
    AddIndexedMember("MAX", 9);
    AddIndexedMember("MIN", 10);
    AddIndexedMember("SUM", 11);
    using TFn = std::function<void(TfrReport*, TEvalValue&)>;
    // Each function is registered twice with the same body, as a method and as a property, so both
    // Page() and Page work.
    auto function = [this](const std::string& name, TFn fn) {
        AddMethod(name, [fn](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
            fn(ReportOf(info.Instance), result);
        });
        // Also readable without parentheses, as memo formulas use them.
        AddCommonProperty(name, [fn](TCustomEvalObject* obj, TNativeObject*, TEvalValue& result) {
            fn(obj ? ReportOf(obj->Instance()) : nullptr, result);
        });
    };
    auto page = [] { return frEngine().CurPage; };
    function("Page", [](TfrReport*, TEvalValue& r) { r = TEvalValue::FromNumber(PageNumber()); });
    function("Line", [](TfrReport*, TEvalValue& r) {
        // Without a current band these functions give 0.
        r = TEvalValue::FromNumber(CurBand() ? CurBand()->LineNo(0) : 0);
    });
    function("LineThrough", [](TfrReport*, TEvalValue& r) {
        r = TEvalValue::FromNumber(CurBand() ? CurBand()->LineNo(1) : 0);
    });
    function("Column", [](TfrReport*, TEvalValue& r) { r = TEvalValue::FromNumber(frEngine().CrossColumn); });
    function("Current", [page](TfrReport*, TEvalValue& r) {
        r = TEvalValue::FromNumber(page() ? page()->CurrentRecord : 0);
    });
    function("TotalPages", [](TfrReport* rep, TEvalValue& r) {
        // The total is given only on a double-pass report or during the second pass; otherwise the
        // answer is 0.
        r = TEvalValue::FromNumber(rep && (rep->DoublePass || frEngine().SecondPass) ? frEngine().TotalPages : 0);
    });
    function("CurY", [page](TfrReport*, TEvalValue& r) { r = TEvalValue::FromNumber(page() ? page()->CurY : 0); });
    function("FreeSpace", [page](TfrReport*, TEvalValue& r) {
        // This is the distance between the current position and the page's bottom: with CurBottomY
        // 1000 and CurY 640 it gives 360. It is 0 without a page.
        r = TEvalValue::FromNumber(page() ? page()->CurBottomY - page()->CurY : 0);
    });
    function("PageHeight", [page](TfrReport*, TEvalValue& r) {
        r = TEvalValue::FromNumber(page() ? page()->CurBottomY : 0);
    });
    function("PageWidth", [page](TfrReport*, TEvalValue& r) {
        r = TEvalValue::FromNumber(page() ? page()->RightMargin() : 0);
    });
    function("FinalPass", [](TfrReport* rep, TEvalValue& r) { r = TEvalValue::FromBool(rep && rep->FinalPass); });
    function("CalcWidth", [](TfrReport*, TEvalValue& r) {
        TfrView* v = frEngine().CurView;
        double w = 0;
        // A memo is measured over its text lines. Any other view gives its width dx, and no
        // current view gives 0.
        if (auto* m = ObjectAs<TfrMemoView>(v))
            w = m->MeasureWidth(m->Memo1.List());
        else if (v)
            w = v->dx;
        r = TEvalValue::FromNumber(w);
    });
    AddMethod("StopReport", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) {
        // This stops the engine's current report, not necessarily the report the call was made on.
        if (frEngine().CurReport)
            frEngine().CurReport->Terminated = true;
    });
    AddMethod("ShowBand", [](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue&) {
        std::string name = args.Count() ? EvalToDisplay(args.Items(0)) : std::string();
        TfrPage* p = frEngine().CurPage;
        if (!p)
            return;
        // The first band on the current page whose view name matches, ignoring case, is shown.
        // With no page or no match nothing happens.
        for (auto& b : p->BandStore)
            if (b->View && platform::base::SameText(b->View->Name(), name)) {
                p->ShowBand(b.get());
                return;
            }
    });
    AddMethod("Show", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue&) {
        if (TfrReport* r = ReportOf(info.Instance))
            r->Show();
    });
    AddMethod("ShowPrepared", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue&) {
        if (TfrReport* r = ReportOf(info.Instance))
            r->ShowPrepared();
    });
    AddMethod("Prepare", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue&) {
        if (TfrReport* r = ReportOf(info.Instance))
            r->Prepare();
    });
    // Requests that band drawing never reads between its start and its fit
    // test: they change nothing, as documented.
    AddMethod("NewPage", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) {});
    AddMethod("NewColumn", [](TEvalFuncArgs&, TEvalCallInfo&, TEvalValue&) {});
    // BeforePrepare fills _OWNER and PARAMS.
    AddObjectVariable("PARAMS");
    AddObjectVariable("_TRANSACTION");
    AddObjectVariable("_OWNER");
}

TNativeObject* TEvalReportVMT::CreateInstance(TSystemEval*, TEvalObject* obj, TEvalFuncArgs*, TEvalState*)
{
    // Owned here until it is handed over: a stored design that cannot be
    // read must not leave the report behind.
    std::unique_ptr<TfrReport> report(ReportClass() ? ReportClass()() : new TfrReport(nullptr));
    // obj is the report's own script object only when it is of this class;
    // CREATE passes the calling object, which the report must not take.
    if (auto* er = dynamic_cast<TEvalReport*>(obj); er && er->Vmt == this)
        report->EvalObject = er;
    // The engine is put in design/loading mode (0) before the stored design is read.
    frEngine().DocMode = 0;
    // The design of the class being made, read from its parents down.
    ReadForm(report.get());
    // Paper settings are applied again once the whole design has been read.
    report->ReapplyPaper();
    // Ownership passes to the caller only after reading has succeeded.
    return report.release();
}

int TEvalReportVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    TfrReport* r = ReportOf(instance);
    if (!r)
        return -1;
    // Components come first, so a component and a field with the same name resolve to the
    // component.
    int i = r->ComponentIndexOf(name);
    if (i >= 0)
        return i;
    auto& e = frEngine();
    if (TfrBand* d = CurrentDataBand(); d && d->DataSet) {
        TVariant probe;
        if (d->DataSet->FieldValue(name, probe)) {
            // Field names are stored in upper case and only once, so "name" and "NAME" share one
            // index for as long as this class lives.
            auto it = std::find(m_fieldNames.begin(), m_fieldNames.end(), platform::base::UpperCase(name));
            if (it == m_fieldNames.end())
                it = m_fieldNames.insert(m_fieldNames.end(), platform::base::UpperCase(name));
            return kFieldBase + int(it - m_fieldNames.begin());
        }
    }
    // The engine asks back for the very text being resolved: nothing else knows it.
    if (e.AggrCollecting)
        return kZeroMember;
    // Raising the error here, instead of returning -1, stops the engine from asking again for the
    // text it is resolving.
    if (!e.NameUnderResolution.empty() && platform::base::SameText(name, e.NameUnderResolution))
        throw Exception("Undefined symbol \"" + e.NameUnderResolution + "\"");
    return -1;
}

void TEvalReportVMT::GetMemberValue(TNativeObject* instance, int index, TEvalValue& result)
{
    TfrReport* r = ReportOf(instance);
    result = TEvalValue();
    if (!r)
        return;
    // kZeroMember is checked before the field range because 2000000 is also at or above
    // kFieldBase.
    if (index == kZeroMember) {
        result = TEvalValue::FromNumber(0);
        return;
    }
    if (index >= kFieldBase) {
        size_t i = size_t(index - kFieldBase);
        TfrBand* d = CurrentDataBand();
        TVariant v;
        // The field is read again from whichever data band is current at the moment, not the one
        // that was current when the index was given out. If the field cannot be read, the value
        // stays empty.
        if (i < m_fieldNames.size() && d && d->DataSet && d->DataSet->FieldValue(m_fieldNames[i], v))
            VariantToEval(v, result);
        return;
    }
    if (index >= 0 && index < r->ComponentCount()) {
        auto* c = r->Components(index);
        // The component comes back as an object reference typed by the nearest registered script
        // class.
        result = TEvalValue::FromObjectRef(c, FindReportVMT(c));
    }
}

void TEvalReportVMT::SetMemberValue(TNativeObject* instance, int index, TEvalValue&)
{
    TfrReport* r = ReportOf(instance);
    std::string name = r && index >= 0 && index < r->ComponentCount() ? r->Components(index)->Name() : std::string();
    // Every assignment is refused. The message names the component, or is empty for field and zero
    // indexes.
    throw E_Eval(Fmt(msg::ReadOnly, name));
}

// ---- pages, views, bands

TfrViewVMT::TfrViewVMT(const std::string& name, const TEvalNativeClass* nativeClass, TKind kind)
    : TEvalObjVMT(name, nativeClass), m_kind(kind)
{}

std::unique_ptr<TEvalObjVMT> TfrViewVMT::NewSame(const std::string& name) const
{
    return std::make_unique<TfrViewVMT>(name, NativeClass, m_kind);
}

void TfrViewVMT::AddMembers()
{
    TEvalObjVMT::AddMembers();
    ImportPublishedProperties();
    // Pages get only their published properties. Every other kind also gets Show and Hide, which
    // set Visible.
    if (m_kind == vkPage)
        return;
    AddMethod("Show", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& r) {
        if (auto* v = ObjectAs<TfrView>(info.Instance))
            v->Visible = true;
        r = TEvalValue();
    });
    AddMethod("Hide", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& r) {
        if (auto* v = ObjectAs<TfrView>(info.Instance))
            v->Visible = false;
        r = TEvalValue();
    });
    if (m_kind == vkPicture)
        AddMethod("func_LoadFromFile", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& r) {
            auto* v = ObjectAs<TfrPictureView>(info.Instance);
            r = TEvalValue();
            if (!v)
                return;
            std::string file = args.Count() ? EvalToDisplay(args.Items(0)) : std::string();
            // The name is the program's (database code page, '\\' allowed),
            // as the picture reads it.
            if (!file.empty() && platform::base::FileExists(platform::os::NativePath(file)))
                v->Picture.LoadFromFile(file);
            else
                v->Picture.Clear();
        });
    if (m_kind == vkDataBand)
        AddMethod("NEXT", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& r) {
            auto* v = ObjectAs<TfrView>(info.Instance);
            // This advances the data set of the band that owns the view; a view without one does
            // nothing.
            if (v && v->Parent && v->Parent->DataSet)
                v->Parent->DataSet->Next();
            r = TEvalValue();
        });
}

static TfrDataset* BandSource(TNativeObject* instance)
{
    // Only data band views have a source: the data set of their parent band.
    auto* v = ObjectAs<TfrDataBandView>(instance);
    return v && v->Parent ? v->Parent->DataSet.get() : nullptr;
}

// A data band's members are the fields of its current record, whatever its
// source: names are kept in the descriptor, the index is the name's place.
int TfrViewVMT::IndexOfMember(TNativeObject* instance, const std::string& name)
{
    // Other kinds have no dynamic members. A name becomes a member only if the current source can
    // read a field with that name.
    if (m_kind != vkDataBand)
        return -1;
    TfrDataset* source = BandSource(instance);
    TVariant probe;
    if (!source || !source->FieldValue(name, probe))
        return -1;
    std::string upper = platform::base::UpperCase(name);
    auto it = std::find(m_fieldNames.begin(), m_fieldNames.end(), upper);
    if (it == m_fieldNames.end())
        it = m_fieldNames.insert(m_fieldNames.end(), upper);
    return int(it - m_fieldNames.begin());
}

void TfrViewVMT::GetMemberVariant(TNativeObject* instance, int index, TVariant& result)
{
    // The value starts as Null, so a missing source, a bad index or an unreadable field all give
    // Null.
    result = TVariant::Null();
    TfrDataset* source = BandSource(instance);
    if (source && index >= 0 && size_t(index) < m_fieldNames.size())
        source->FieldValue(m_fieldNames[size_t(index)], result);
}

// Only a source over a data set can take a value; the others are read-only.
void TfrViewVMT::SetMemberVariant(TNativeObject* instance, int index, const TVariant& value)
{
    TfrDataset* source = BandSource(instance);
    std::string name = index >= 0 && size_t(index) < m_fieldNames.size() ? m_fieldNames[size_t(index)] : std::string();
    // Both an unknown index and a source that refuses the write raise the read-only error.
    if (!source || name.empty() || !source->SetFieldValue(name, value))
        throw E_Eval(Fmt(msg::ReadOnly, name));
}

TfrReportFactory& ReportClass()
{
    // The factory stays empty until RegisterReportGates sets it; CreateInstance then falls back to
    // a plain TfrReport.
    static TfrReportFactory factory;
    return factory;
}

TEvalObjVMT* FindReportVMT(const platform::component::TObject* obj)
{
    if (!obj)
        return nullptr;
    // The search goes from the object's own class up through its parents, so a class with no
    // script class of its own uses its nearest registered ancestor's. It returns nullptr for null
    // or when nothing matches.
    for (const auto* cls = obj->ClassType(); cls; cls = cls->Parent())
        for (TEvalObjVMT* d : EvalRegistry())
            if (d->NativeClass == cls)
                return d;
    return nullptr;
}

// A Boolean event bound to a script procedure: a logical result answers, no
// result leaves the answer empty, anything else is an error.
static void RegisterBooleanEventBinder()
{
    RegisterEvalMethod(KestrinBooleanEventType(), [](std::weak_ptr<TEvalObject> obj,
                                                     std::shared_ptr<TEvalMember> member) {
        // The handler holds only a weak reference. When the object is gone, or the member has no
        // procedure, the answer is left as it was.
        TKestrinBooleanEvent::Handler h = [obj, member](std::optional<bool>& answer) {
            auto o = obj.lock();
            if (!o || !member->Source)
                return;
            TEvalFrame frame;
            frame.Obj = o.get();
            TEvalValue result;
            Evaluator()->Execute(*member->Source, &frame, result);
            // Only the dereferenced result is checked against logical and null.
            EvalDeref(result);
            if (result.Type == evLogical)
                answer = result.AsBool();
            else if (result.Type != evNull)
                throw E_Eval(Fmt(msg::ExpectedFound, "Boolean", EvalTypeName(result.Type)));
        };
        return std::any(h);
    });
}

void RegisterReportScriptClasses()
{
    using K = TfrViewVMT;
    TEvalObjVMT::Create<TEvalReportVMT>("Report");
    TEvalObjVMT::Create<TfrViewVMT>("frView", TfrView::StaticClass(), K::vkView);
    TEvalObjVMT::Create<TfrViewVMT>("frMemo", TfrMemoView::StaticClass(), K::vkView);
    TEvalObjVMT::Create<TfrViewVMT>("frPage", TfrPage::StaticClass(), K::vkPage);
    TEvalObjVMT::Create<TfrViewVMT>("frPicture", TfrPictureView::StaticClass(), K::vkPicture);
    TEvalObjVMT::Create<TfrViewVMT>("frSubReport", TfrSubReportView::StaticClass(), K::vkView);
    TEvalObjVMT::Create<TfrViewVMT>("frBand", TfrBandView::StaticClass(), K::vkView);
    // Every data band kind is registered as vkDataBand, so each gets NEXT and members for the
    // fields of its current record.
    TEvalObjVMT::Create<TfrViewVMT>("frDataBand", TfrDataBandView::StaticClass(), K::vkDataBand);
    TEvalObjVMT::Create<TfrViewVMT>("frMasterBand", TfrMasterBandView::StaticClass(), K::vkDataBand);
    struct B
    {
        const char* name;
        const TEvalNativeClass* cls;
        bool data;
    };
    const B bands[] = {
        {"frReportTitleBand", TfrReportTitleBandView::StaticClass(), false},
        {"frReportSummaryBand", TfrReportSummaryBandView::StaticClass(), false},
        {"frPageHeaderBand", TfrPageHeaderBandView::StaticClass(), false},
        {"frPageFooterBand", TfrPageFooterBandView::StaticClass(), false},
        {"frMasterHeaderBand", TfrMasterHeaderBandView::StaticClass(), false},
        {"frMasterDataBand", TfrMasterDataBandView::StaticClass(), true},
        {"frMasterFooterBand", TfrMasterFooterBandView::StaticClass(), false},
        {"frDetailHeaderBand", TfrDetailHeaderBandView::StaticClass(), false},
        {"frDetailDataBand", TfrDetailDataBandView::StaticClass(), true},
        {"frDetailFooterBand", TfrDetailFooterBandView::StaticClass(), false},
        {"frSubDetailHeaderBand", TfrSubDetailHeaderBandView::StaticClass(), false},
        {"frSubDetailDataBand", TfrSubDetailDataBandView::StaticClass(), true},
        {"frSubDetailFooterBand", TfrSubDetailFooterBandView::StaticClass(), false},
        {"frOverlayBand", TfrOverlayBandView::StaticClass(), false},
        {"frColumnHeaderBand", TfrColumnHeaderBandView::StaticClass(), false},
        {"frColumnFooterBand", TfrColumnFooterBandView::StaticClass(), false},
        {"frGroupHeaderBand", TfrGroupHeaderBandView::StaticClass(), false},
        {"frGroupFooterBand", TfrGroupFooterBandView::StaticClass(), false},
        {"frCrossHeaderBand", TfrCrossHeaderBandView::StaticClass(), false},
        {"frCrossDataBand", TfrCrossDataBandView::StaticClass(), true},
        {"frCrossFooterBand", TfrCrossFooterBandView::StaticClass(), false},
    };
    for (const auto& b : bands)
        TEvalObjVMT::Create<TfrViewVMT>(b.name, b.cls, b.data ? K::vkDataBand : K::vkView);
    RegisterBooleanEventBinder();

    // Group conditions: the procedure reads and sets the variable "Condition".
    RegisterEvalMethod(StringConditionEventType(), [](std::weak_ptr<TEvalObject> obj,
                                                      std::shared_ptr<TEvalMember> member) {
        // The procedure's own result is thrown away. What counts is the value that "Condition"
        // holds afterwards, returned as display text.
        TStringConditionEvent::Handler h = [obj, member](std::string& condition) {
            auto o = obj.lock();
            if (!o || !member->Source)
                return;
            TPrivateVariables privates;
            TVariable* var = privates.AddVariable("Condition");
            var->Cell() = TEvalValue::FromString(condition);
            TEvalFrame frame;
            frame.Obj = o.get();
            frame.Privates = &privates;
            TEvalValue result;
            Evaluator()->Execute(*member->Source, &frame, result);
            EvalClear(result);
            condition = EvalToDisplay(var->Cell());
        };
        return std::any(h);
    });
}

// Only the private evaluator is freed; the main one is left alone.
void DoneReportScript() { OwnEvaluator().reset(); }

TEvalReport* TfrReport::ScriptObject()
{
    // The script object is made lazily and owned through m_ownEvalObject. EvalObject may also
    // point to an object CreateInstance attached, which the report does not own. Before
    // StartReportEngine has registered "Report", this throws.
    if (!EvalObject) {
        TEvalObjVMT* vmt = FindRegisteredClass("Report");
        if (!vmt)
            throw Exception("The report engine is not started");
        auto obj = std::make_shared<TEvalReport>(vmt);
        obj->Attach(this);
        m_ownEvalObject = obj;
        EvalObject = obj.get();
    }
    return EvalObject;
}

TVariant TfrReport::EvaluateScript(const std::string& text)
{
    TEvalValue result;
    Evaluator()->EvaluateValue(text, ScriptObject(), nullptr, result);
    TVariant v;
    EvalToVariant(result, true, v);
    return v;
}

void TfrReport::DetachEvalObject()
{
    // The object is told the report is gone first, so its Instance no longer falls back to this
    // report; only then is the reference dropped.
    if (EvalObject)
        EvalObject->ReportGone();
    EvalObject = nullptr;
    m_ownEvalObject.reset();
}

void TfrReport::BeforePrepare()
{
    // ScriptObject makes sure EvalObject exists, which the next line relies on when it uses
    // EvalObject directly.
    ScriptObject()->SetObjectVariable("_OWNER", this);
    if (Variables)
        EvalObject->SetObjectVariable("PARAMS", Variables);
}

void TfrReport::AfterPrepare() {}

void StartReportEngine()
{
    RegisterReportClasses();
    InitBandTypeNames();
    // The script classes are registered only once; a second start finds "Report" already there.
    if (!FindRegisteredClass("Report"))
        RegisterReportScriptClasses();
}

} // namespace orv::reports
