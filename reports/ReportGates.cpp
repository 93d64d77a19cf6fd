/*
 * Holds the designer factory entries and hands them to the registrar in whichever order the two
 * arrive. If the registrar is set first, RegisterReportGates passes on the new entries itself. If
 * the entries come first, SetDesignerRegistrar replays the stored list. RegisterReportGates also
 * installs the database report class, its data source and band SQL generation as the engine's
 * factories.
 */
#include "reports/ReportGates.h"

#include "reports/ReportScript.h"
#include "reports/TfrIBReport.h"


namespace orv::reports {

namespace {

std::vector<TDesignerFactoryEntry>& Entries()
{
    static std::vector<TDesignerFactoryEntry> entries;
    return entries;
}

TDesignerRegistrar& Registrar()
{
    static TDesignerRegistrar registrar;
    return registrar;
}

} // namespace

void SetDesignerRegistrar(TDesignerRegistrar registrar)
{
    Registrar() = std::move(registrar);
    // An empty registrar is stored but never called, so the entries wait for a real one.
    if (Registrar())
        for (const auto& e : Entries())
            Registrar()(e);
}

const std::vector<TDesignerFactoryEntry>& DesignerFactories() { return Entries(); }

void RegisterReportGates()
{
    // The list is replaced, not added to.
    Entries() = {
        {"SysFrameEdit", 1, nullptr},
        {"Report", 2, [](platform::component::TComponent* owner) -> platform::component::TComponent* {
             return new TfrIBReport(owner);
         }},
        {"SYSFRAMEGRID", 3, nullptr},
        {"SysAction", 4, nullptr},
    };
    if (Registrar())
        for (const auto& e : Entries())
            Registrar()(e);
    // From here on, scripts and the engine create database reports instead of plain TfrReport
    // objects.
    ReportClass() = [] { return new TfrIBReport(nullptr); };
    DataSourceClass() = [](TfrDataBandView* view) { return std::make_unique<TfrDataset_IBDATASET>(view); };
    BandSQLGenerator() = GenerateBandSQL;
}

} // namespace orv::reports
