// Editing one prepared page in the designer, in place of the design.

#include "reports/TfrReport.h"

#include "reports/FrStream.h"
#include "reports/TfrDesignKeeper.h"

namespace orv::reports {

namespace {

// The prepared page stands as the report's only designed page while the
// designer is open, and no other edit starts. However the editing ends, the
// page leaves the designed pages and its unpacked objects go (views the
// designer added are owned by the report and must not meet the design read
// back), and then the design is read back.
class TPageEditScope
{
public:
    TPageEditScope(TfrReport& report, int index, bool& editing)
        : m_report(report), m_index(index), m_editing(editing), m_design(report)
    {
        // Unpacked before the design goes: a page that cannot be read
        // leaves the report as it was.
        m_page = report.EMFPages.ObjectsToPage(index);
        report.Pages.Clear();
        report.Pages.Attach(m_page);
        m_editing = true;
    }
    TPageEditScope(const TPageEditScope&) = delete;
    TPageEditScope& operator=(const TPageEditScope&) = delete;
    ~TPageEditScope()
    {
        m_report.Pages.Detach(m_page);
        m_report.EMFPages[m_index].Page.reset();
        m_design.RestoreShowingError();
        // Back to the pages being shown.
        auto& e = frEngine();
        e.DocMode = 1;
        e.CurPage = nullptr;
        e.CurView = nullptr;
        frVersion() = m_version;
        m_editing = false;
    }

private:
    TfrReport& m_report;
    int m_index;
    bool& m_editing;
    uint8_t m_version = frVersion();
    TfrDesignKeeper m_design;
    TfrPage* m_page = nullptr;
};

} // namespace

bool TfrReport::EditPreparedPage(int index)
{
    const TfrPageDesigner& designer = PreparedPageDesigner();
    // One page at a time, and never while the design is in use elsewhere.
    if (!designer || index < 0 || index >= EMFPages.Count() || m_preparing || m_editingPage)
        return false;
    frEngine().CurReport = this;
    TPageEditScope scope(*this, index, m_editingPage);
    if (!designer(*this) || !ReportUI().Confirm("Save changes?", "Confirm"))
        return false;
    EMFPages.PageToObjects(index);
    return true;
}

} // namespace orv::reports
