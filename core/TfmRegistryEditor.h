#pragma once

#include "core/Tdm.h"

#include "core/TfmT2Def.h"

#include <memory>
#include <string>

namespace orv::platform::ui {
class TTreeView;
class TTreeNode;
class TListView;
class TComboBox;
class TStatusBar;
class TPopupMenu;
class TMenuItem;
} // namespace orv::platform::ui

namespace orv::core {

class TKsRegistry;
class TSystemUsers;

// A base form that lists the key tree of the settings registry and the values of a key for
// one user; a value can be deleted.
class TfmRegistryEditor : public TfmT2Def
{
    ORV_CLASS(TfmRegistryEditor, TfmT2Def)

public:
    explicit TfmRegistryEditor(platform::component::TComponent* owner);
    ~TfmRegistryEditor() override;

    // The editor keeps the registry; users fill the user list.
    void Setup(std::unique_ptr<TKsRegistry> registry, TSystemUsers* users);

    platform::ui::TTreeView* tvKeys;
    platform::ui::TListView* lvValues;
    platform::ui::TComboBox* cbUser;
    platform::ui::TStatusBar* sbPath;
    platform::ui::TPopupMenu* pmValues;
    platform::ui::TMenuItem* miDelete;
    platform::ui::TMenuItem* miModify;
    platform::ui::TPopupMenu* pmTree;
    platform::ui::TMenuItem* miExport;

    // The node texts from the root node down, joined with "\".
    static std::string NodePath(platform::ui::TTreeNode* node);
    void RefreshValues();
    void DeleteSelectedValue();
    void SelectUser(int index);

protected:
    // Never kept as a spare: closed, it goes.
    void DoClose(platform::ui::TCloseAction& action) override;

private:
    void OpenNodeKey(platform::ui::TTreeNode* node);
    void OpenSelectedKey();
    void FillChildren(platform::ui::TTreeNode* node);

    std::unique_ptr<TKsRegistry> m_registry;
    TNameIdList m_users;
    platform::ui::TTreeNode* m_root = nullptr;
    platform::ui::TTreeNode* m_popupNode = nullptr;
};

} // namespace orv::core
