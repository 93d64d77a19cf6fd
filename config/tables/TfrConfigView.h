#pragma once
// The view-classes pane: the classes a view offers in one class mode at a
// time, edited in a grid through the language view of view classes.

#include "core/Tdm.h"
#include "core/UnsavedWork.h"
#include "platform/ui/Frame.h"

#include <memory>

namespace orv::platform::data {
class TDataSource;
class TIBDataSet;
}
namespace orv::platform::db {
class TIBTransaction;
}
namespace orv::platform::grid {
class TDBGrid;
}
namespace orv::platform::ui {
class TMenuItem;
class TPopupMenu;
class TTabControl;
}
namespace orv::repository::designer {
class TfmOvProjExpl;
}

namespace orv::config::tables {

class TfrConfigView : public platform::ui::TFrame, public core::IUnsavedWork
{
    ORV_CLASS(TfrConfigView, platform::ui::TFrame)

public:
    explicit TfrConfigView(platform::component::TComponent* owner);
    ~TfrConfigView() override;

    platform::ui::TTabControl* tc;
    platform::grid::TDBGrid* grd;
    platform::data::TIBDataSet* tb;
    platform::data::TDataSource* ds;
    platform::ui::TPopupMenu* ppGrid;
    platform::ui::TMenuItem* imNewClass;
    platform::ui::TMenuItem* imOpenClass;

    char ClassMode = 'P';
    int ViewID = 0;
    core::TNameIdList FilterList;
    core::TNameIdList StyleList;

    // The System Designer whose status bar, repository and class windows
    // the pane uses (none: no status, no class commands).
    void SetDesigner(repository::designer::TfmOvProjExpl* designer) { m_designer = designer; }

    void ShowView(int viewID);
    void HideView();
    void SetModeFromTab();
    // Ctrl+Tab and Ctrl+Shift+Tab, with wrap-around.
    void NextTab(bool forward);
    void tcChange();
    void tcGetImageIndex(int tab, int& image);
    void imNewClassClick();
    void imOpenClassClick();
    void ppGridChange();
    // Another node is chosen: the row being typed is posted; one the
    // database refuses is said and kept in edit, and false is given.
    bool PostOrSay();
    // Closing the program: the row being typed is posted; one the database
    // refuses is said and the program asks whether to close without it.
    bool SaveOrDropUnsavedWork() override;

private:
    void BuildSQL();
    // Posts the row being typed, before the grid closes.
    void PostPending();
    void tbAfterOpen();
    void Status(int panel, const std::string& text);

    std::unique_ptr<platform::db::TIBTransaction> tr;
    repository::designer::TfmOvProjExpl* m_designer = nullptr;
};

} // namespace orv::config::tables
