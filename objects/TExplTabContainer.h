#pragma once

#include "platform/base/DateTime.h"
#include "platform/base/Variant.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orv::platform::data {
class TDataSource;
}
namespace orv::platform::ui {
class TForm;
class TTabControl;
} // namespace orv::platform::ui

namespace orv::objects {

class TClassConfiguration;
class TfrGroupFrame;
class TSharedConf;

// One tab strip of the explorer and the frames behind its tabs; it drives
// the frames' life cycle in the order the view switcher asks.
class TExplTabContainer
{
public:
    TExplTabContainer(platform::ui::TForm* form, TSharedConf* sharedConf);

    enum : uint8_t { cfClosed = 2 };
    uint8_t Flags = 0;
    char Mode = 'G';
    platform::ui::TForm* Form;
    std::string LastClassName;
    bool ReadOnly = false;
    bool QuickView = true;
    platform::ui::TTabControl* TabControl = nullptr;
    TfrGroupFrame* CurrentFrame = nullptr;
    int EditObjectID = 0;
    TExplTabContainer* Detail = nullptr;
    TSharedConf* SharedConf;
    bool SelectPending = false;
    bool ShowPending = false;
    bool ActivatePending = false;
    bool FocusPending = false;

    // The class configuration behind each tab.
    const std::vector<TClassConfiguration*>& TabObjects() const { return m_tabObjects; }

    void BuildTabs(char mode);
    void SelectFrame();
    void PrepareFrame();
    void ActivateFrame();
    void LinkFrames(platform::data::TDataSource* dataSource);
    void ShowFrames();
    void DeactivateFrames();
    void HideCurrent();
    void ReleaseFrame();
    void CloseFrames();
    void PrepareAllFields();
    void BroadcastWorkDate(int ledgerID, platform::base::TDateTime date);
    void LoadTitles();
    void PostFocus();
    void SetEnabled(bool value);
    // Shows or hides the detail container (the explorer's side pane).
    void SetQuickView(bool shown);
    bool IsEnabled() const { return !(Flags & cfClosed); }
    void GetFieldValue(int index, platform::base::TVariant& value);
    int FindFieldIndex(const std::string& name);
    void SetFieldValue(int index, const platform::base::TVariant& value);
    bool GetEditMode() const;
    void SetEditMode(bool value);
    int ShownRealView() const;

private:
    void ClearTabs();
    std::vector<TClassConfiguration*> m_tabObjects;
};

} // namespace orv::objects
