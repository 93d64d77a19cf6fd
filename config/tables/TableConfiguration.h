#pragma once
// Puts the table configuration into every System Designer window made from
// now on: the "Table Tree" and "Table List" pages, the view-classes pane
// and the masters as project rows of style 'M'.

namespace orv::repository::designer {
class TfmOvProjExpl;
}

namespace orv::config::tables {

class TfrConfigView;
class TfrTableList;
class TfrTableTree;

void RegisterTableConfiguration();

// What one window was given (for the program's wiring and for tests).
struct TTableConfigurationPages
{
    TfrTableTree* Tree = nullptr;
    TfrTableList* List = nullptr;
    TfrConfigView* ViewClasses = nullptr;
};
TTableConfigurationPages AddTableConfiguration(repository::designer::TfmOvProjExpl& window);

} // namespace orv::config::tables
