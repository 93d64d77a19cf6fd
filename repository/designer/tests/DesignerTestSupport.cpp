/*
 * Supplies the designer tests with small designable component classes, helpers that make a
 * designer and add or find its controls, a view that answers the editor's questions from queues,
 * and the fixture's setup. SetUp runs the repository base's setup first. It then restarts the
 * evaluation engine with default settings, a NEW system function and rps as class loader,
 * registers the SYSFRAMEGRID factory and builds the editor and hub. TearDown undoes these in
 * reverse order before the base's teardown.
 */
#include "repository/designer/tests/DesignerTestSupport.h"

#include "platform/base/Text.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/PropertyTable.h"
#include "platform/component/TypeInfo.h"
#include "platform/db/IBDatabase.h"
#include "script/EvalClassLoader.h"
#include "script/SystemEval.h"

namespace orv::repository::designer::test {

using namespace orv::platform;
using namespace orv::script;
namespace types = component::types;

ORV_IMPLEMENT_CLASS(TTestColumn, component::TCollectionItem)
ORV_IMPLEMENT_CLASS(TTestControl, component::TComponent)
ORV_IMPLEMENT_CLASS(TTestFrame, component::TComponent)

void TTestColumn::DeclareProperties(component::TPropertyTable<TTestColumn>& p)
{
    p.String("FieldName", &TTestColumn::FieldName, &TTestColumn::SetFieldName);
    // Declared as an object id, so a designer save records it as an object-id property; Default(0)
    // matches the field's initial value.
    p.Integer("LimitGroup", &TTestColumn::LimitGroup, &TTestColumn::SetLimitGroup, types::KS_OBJECT_ID()).Default(0);
}

// The control owns a collection whose items are TTestColumn.
TTestControl::TTestControl(component::TComponent* owner)
    : TComponent(owner), m_columns(std::make_unique<component::TCollection>(TTestColumn::StaticClass(), this))
{
}

void TTestControl::DeclareProperties(component::TPropertyTable<TTestControl>& p)
{
    p.String("Caption", &TTestControl::Caption, &TTestControl::SetCaption);
    p.Integer("Width", &TTestControl::Width, &TTestControl::SetWidth).Default(64);
    // An object-id property, as the gate tests store and restore through SetObjectIDProps.
    p.Integer("ObjectId", &TTestControl::ObjectId, &TTestControl::SetObjectId, types::KS_OBJECT_ID()).Default(0);
    p.Object("Columns", &TTestControl::Columns);
}

void TTestFrame::DeclareProperties(component::TPropertyTable<TTestFrame>& p)
{
    p.Integer("Color", &TTestFrame::Color, &TTestFrame::SetColor).Default(0);
}

void RegisterTestDesignClasses()
{
    // Registered so that form text naming these classes can be read back into components.
    component::RegisterClasses({TTestFrame::StaticClass(), TTestControl::StaticClass(), TTestColumn::StaticClass()});
}

IKestrinClassInterface* NewTestDesigner(component::TComponent* owner)
{
    // The root has no owner and is named AbstractFrame, the name stored forms begin with.
    auto* root = new TTestFrame(nullptr);
    root->SetName("AbstractFrame");
    return new TComponentDesigner(owner, root);
}

TTestControl* AddControl(IKestrinClassInterface* designer, const std::string& name)
{
    // Owned by the designer's root, so Control finds it by name there.
    auto* c = new TTestControl(designer->GetRoot());
    c->SetName(name);
    return c;
}

TTestControl* Control(IKestrinClassInterface* designer, const std::string& name)
{
    return component::ObjectAs<TTestControl>(designer->GetRoot()->FindComponent(name));
}

TSaveAnswer TScriptedView::AskSave(const std::string& question)
{
    // Each question is recorded before it is answered. An empty queue throws, so an unplanned
    // dialog fails the test.
    Asked.push_back(question);
    if (SaveAnswers.empty())
        throw base::Exception("unexpected question: " + question);
    TSaveAnswer a = SaveAnswers.front();
    SaveAnswers.pop_front();
    return a;
}

bool TScriptedView::Confirm(const std::string& question)
{
    Asked.push_back(question);
    if (ConfirmAnswers.empty())
        throw base::Exception("unexpected question: " + question);
    bool a = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return a;
}

void DesignerTestBase::SetUp()
{
    RepositoryTestBase::SetUp();
    RegisterTestDesignClasses();
    // Shut down first in case an earlier test left the engine running; the settings return to
    // defaults before the new start.
    EvalEngineShutdown();
    EvalSettings() = TEvalSettings{};
    EvalEngineStart();
    RegisterSystemFunctions([](TEvalObjVMT& d) {
        // NEW(name) creates an eval object of the named class, runs its constructor with no
        // arguments and returns the object.
        d.AddMethod("NEW", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
            std::shared_ptr<TEvalObject> obj = CreateEvalObject(args.AsString(0));
            TEvalFuncArgs rest;
            obj->CallConstructor(info.Evaluator, &rest, info.State);
            result = TEvalValue::FromObject(obj);
        });
    });
    EvalClassLoader() = rps;
    // Cleared so no earlier test's factories remain; SYSFRAMEGRID is the only factory every test
    // starts with.
    ClearDesignerFactories();
    RegisterDesignerFactory("SYSFRAMEGRID", 3, NewTestDesigner);
    editor = std::make_unique<TClassEditorCore>(&view);
    // The hub reaches the editor through a lambda, so it follows a replaced editor.
    SetSysDesigner(std::make_unique<TSysDesigner>([this] { return editor.get(); }));
}

void DesignerTestBase::TearDown()
{
    // The hub goes first, because its lambda refers to the editor freed next.
    SetSysDesigner(nullptr);
    editor.reset();
    ClearDesignerFactories();
    EvalClassLoader().reset();
    EvalEngineShutdown();
    RepositoryTestBase::TearDown();
}

void DesignerTestBase::Define(const std::string& name, const std::string& parent, const TClassItems& items,
                              bool keepOut)
{
    rps->CreateClass(name, parent);
    rps->SaveFunctions(name, items);
    // Published, and checked out again only when keepOut is set, so the class can be edited.
    rps->CheckIn(name, "", 0);
    if (keepOut)
        rps->CheckOut(name, "", 0);
}

std::string DesignerTestBase::StoredForm(const std::string& name, int isLock)
{
    // Committed first so the query sees the last save. The name is matched upper-cased, only for
    // the current row (History 0).
    store->Commit();
    return Value("select FormData from KSN$RPS_OBJ where UPPER(Name)='" + base::UpperCase(name) +
                 "' and History=0 and IsLock=" + std::to_string(isLock));
}

std::string DesignerTestBase::Run(const std::string& text)
{
    TSystemEval eval;
    TEvalSource source;
    // Line ends become CRLF before running.
    source.Text = base::ToCrLf(text);
    TEvalValue result;
    eval.Execute(source, nullptr, result);
    return EvalToDisplay(result);
}

} // namespace orv::repository::designer::test
