#pragma once

#include "reports/TfrReport.h"

#include "script/EvalObjVMT.h"

#include <functional>

namespace orv::reports {

// The script object of a report: the context in which the report's
// expressions run. It owns its report when the script made it.
class TEvalReport : public script::TEvalObject
{
    ORV_CLASS(TEvalReport, script::TEvalObject)

public:
    explicit TEvalReport(script::TEvalObjVMT* vmt);
    ~TEvalReport() override;

    TfrReport* Report() const;
    script::TNativeObject* Instance() const override;
    void CallIndexedMember(script::TSystemEval* eval, int index, script::TEvalFuncArgs& args, script::TEvalState* state,
                           script::TEvalValue& result) override;
    // A report not made by a script borrows a script object.
    void Attach(TfrReport* report) { m_report = report; }
    void ReportGone();

private:
    TfrReport* m_report = nullptr;
};

// "Report": aggregates, page and line functions, the report's components as
// members, and the fields of the current data band.
class TEvalReportVMT : public script::TEvalObjVMT
{
public:
    explicit TEvalReportVMT(const std::string& name = "Report");
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    script::TNativeObject* CreateInstance(script::TSystemEval* eval, script::TEvalObject* obj,
                                          script::TEvalFuncArgs* args, script::TEvalState* state) override;
    int IndexOfMember(script::TNativeObject* instance, const std::string& name) override;
    void GetMemberValue(script::TNativeObject* instance, int index, script::TEvalValue& result) override;
    void SetMemberValue(script::TNativeObject* instance, int index, script::TEvalValue& value) override;

private:
    std::vector<std::string> m_fieldNames;
};

// The descriptors of pages, views and bands.
class TfrViewVMT : public script::TEvalObjVMT
{
public:
    enum TKind { vkPage, vkView, vkPicture, vkDataBand };
    TfrViewVMT(const std::string& name, const script::TEvalNativeClass* nativeClass, TKind kind);
    std::unique_ptr<script::TEvalObjVMT> NewSame(const std::string& name) const override;
    void AddMembers() override;
    int IndexOfMember(script::TNativeObject* instance, const std::string& name) override;
    void GetMemberVariant(script::TNativeObject* instance, int index, script::TVariant& result) override;
    void SetMemberVariant(script::TNativeObject* instance, int index, const script::TVariant& value) override;

private:
    TKind m_kind;
    std::vector<std::string> m_fieldNames;
};

// The class that reports are made of (the database report once the gateway
// has started).
using TfrReportFactory = std::function<TfrReport*()>;
TfrReportFactory& ReportClass();

// Descriptors and the binding of group-condition events.
void RegisterReportScriptClasses();
// The descriptor for a page, view or band object.
script::TEvalObjVMT* FindReportVMT(const platform::component::TObject* obj);
// The evaluator expressions run in when the application has none.
void DoneReportScript();

// Everything the engine registers at start-up: streaming classes, band
// names, script classes.
void StartReportEngine();

} // namespace orv::reports
