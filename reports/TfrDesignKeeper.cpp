/*
 * Snapshots a report's design at construction and reads it back on request. The constructor writes
 * the design to a memory stream and records by name each bound, named event handler of the report
 * and its components, and each named view's ID. Restore frees the current pages and reloads the
 * stream, reattaching handlers by name through the load callback and giving views their old IDs.
 * RestoreShowingError wraps Restore for places where nothing may be thrown.
 */
#include "reports/TfrDesignKeeper.h"

#include "reports/FrEngine.h"
#include "reports/TfrReport.h"

#include "platform/component/ClassInfo.h"
#include "platform/component/PropInfo.h"

namespace orv::reports {

TfrDesignKeeper::TfrDesignKeeper(TfrReport& report) : m_report(report)
{
    report.SaveDesign(m_design);
    // Only readable method-typed properties are looked at; a handler with an empty name or none
    // bound is skipped, and a later object with the same handler name overwrites the earlier
    // entry.
    auto keep = [this](platform::component::TObject& obj) {
        for (const auto* prop : obj.ClassType()->Properties())
            if (prop->Kind() == platform::component::TTypeKind::Method && prop->CanRead()) {
                auto m = prop->GetterFn()(obj).AsMethod();
                if (!m.Name.empty() && m.Handler.has_value())
                    m_handlers[m.Name] = m;
            }
    };
    keep(report);
    for (auto* c : report.ComponentList())
        keep(*c);
    // Unnamed views cannot be matched after reloading, so their IDs are not kept; of two views
    // sharing a name, the last one seen gives the ID.
    for (int i = 0; i < report.Pages.Count(); ++i)
        for (const TfrView* v : report.Pages[i]->Objects)
            if (!v->Name().empty())
                m_ids[v->Name()] = v->ID;
}

bool TfrDesignKeeper::Restore(std::string& errorText)
{
    try {
        for (int i = 0; i < m_report.Pages.Count(); ++i)
            m_report.Pages[i]->DoneReport();
        m_report.Pages.Clear();
        // The stream is read from its start each time, so the same snapshot can be restored more
        // than once.
        m_design.SetPosition(0);
        // Each event read back is replaced by the kept handler of the same name; names not kept
        // stay as the loader made them.
        m_report.LoadDesign(m_design, [this](platform::component::TMethod& m) {
            auto it = m_handlers.find(m.Name);
            if (it != m_handlers.end())
                m = it->second;
        });
        for (int i = 0; i < m_report.Pages.Count(); ++i)
            for (TfrView* v : m_report.Pages[i]->Objects)
                if (auto it = m_ids.find(v->Name()); it != m_ids.end())
                    v->ID = it->second;
    } catch (const std::exception& error) {
        errorText = std::string("The report design could not be restored: ") + error.what();
        return false;
    }
    return true;
}

void TfrDesignKeeper::RestoreShowingError() noexcept
{
    std::string errorText;
    if (Restore(errorText))
        return;
    // Showing the error may itself throw; that is swallowed so the noexcept promise holds.
    try {
        ReportUI().ShowError("Error", errorText);
    } catch (...) {
    }
}

} // namespace orv::reports
