#pragma once
// The System Designer's small dialogs: a name (classes, projects,
// repositories, renames), a class's version history, and the check-in.

#include "platform/ui/Form.h"

#include <functional>
#include <string>

namespace orv::platform::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TListView;
class TMemo;
}

namespace orv::repository {
class IDesignClassLoader;
}

namespace orv::repository::designer {

class TfmOvDlgName : public platform::ui::TForm
{
    ORV_CLASS(TfmOvDlgName, platform::ui::TForm)

public:
    explicit TfmOvDlgName(platform::component::TComponent* owner);

    platform::ui::TComboBox* cbTop;
    platform::ui::TLabel* lbName;
    platform::ui::TComboBox* edName;
    platform::ui::TCheckBox* cbReference;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;

    // Runs on OK with the typed name; when it raises, the error is shown
    // and the dialog stays open with the name to correct.
    using TAcceptName = std::function<void(const std::string& name)>;
    // True on OK; the name is edName's text.
    bool Execute(const std::string& caption, const std::string& name, TAcceptName accept = {});
    // With the parent class shown greyed above the name.
    bool ExecuteWithParent(const std::string& caption, const std::string& parentName, const std::string& name,
                           TAcceptName accept = {});
    // With the kind list ("Project" chosen, fixed) above the name.
    bool ExecuteProject(const std::string& caption, const std::string& name, TAcceptName accept = {});
    std::string Name() const;
    bool ProjectMode() const { return m_projectMode; }

protected:
    void DoHide() override;

private:
    bool m_projectMode = false;
    TAcceptName m_accept;
};

// The one name dialog, made on first use.
TfmOvDlgName* fmOvDlgName();
void FreeNameDialog();

class TfmPrHistory : public platform::ui::TForm
{
    ORV_CLASS(TfmPrHistory, platform::ui::TForm)

public:
    explicit TfmPrHistory(platform::component::TComponent* owner);

    platform::ui::TLabel* lbHistory;
    platform::ui::TListView* lvMain;
    platform::ui::TButton* btClose;
    platform::ui::TButton* Button2;  // "View"
    platform::ui::TButton* Button1;  // "Rollback"

    void Fill(IDesignClassLoader& repository, const std::string& name);
};

class TfmOvCommitDlg : public platform::ui::TForm
{
    ORV_CLASS(TfmOvCommitDlg, platform::ui::TForm)

public:
    explicit TfmOvCommitDlg(platform::component::TComponent* owner);

    platform::ui::TLabel* lbComment;
    platform::ui::TMemo* mmComment;
    platform::ui::TCheckBox* cbKeepEdit;
    platform::ui::TButton* btOK;
    platform::ui::TButton* btCancel;
};

} // namespace orv::repository::designer
