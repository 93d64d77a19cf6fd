#pragma once
// The view classes of a view, one class mode at a time: the statements of
// the pane's data set over the language view KSN$VL_TABLEVIEW_CLASS, and
// the filter and style lists its cells choose from.

#include "core/Tdm.h"

#include <string>

namespace orv::config::tables {

// The class modes in the order of the pane's tabs.
constexpr const char ClassModes[] = {'P', 'G', 'I', 'E', 'A', 'S'};
constexpr int ClassModeCount = 6;

struct TViewClassSQL
{
    std::string Select;
    std::string Refresh;
    std::string Modify;
    std::string Insert;
    std::string Delete;
};

class TViewClassService
{
public:
    explicit TViewClassService(core::Tdm& dm) : m_dm(dm) {}

    // The repository class every class of the mode descends from.
    static std::string ModeParent(char mode);
    // Which of the table tree's class lists a mode offers ('I' offers 'E').
    static char ListOfMode(char mode);
    static bool HasFilter(char mode) { return mode == 'G' || mode == 'P'; }
    // The data set's statements; mode must be one of ClassModes.
    static TViewClassSQL BuildSQL(char mode, int langID);

    // The filters of the view's table and the shared filters.
    core::TNameIdList FilterList(int viewID);
    // The styles of the view's master.
    core::TNameIdList StyleList(int viewID);
    std::string ViewTitle(int viewID);

    // The id of the entry named text; an empty text gives -1 (none).
    static int IdOf(const core::TNameIdList& list, const std::string& text, const std::string& notFound);

private:
    core::Tdm& m_dm;
};

} // namespace orv::config::tables
