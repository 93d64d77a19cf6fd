#pragma once

#include "core/TfmT2Def.h"

#include <vector>

namespace orv::core {

// A main-type window that carries attached tool windows and tells them when
// it gains (2050, with its handle) and loses (2051) activation.
class TfmMultiMain : public TfmT2Def
{
    ORV_CLASS(TfmMultiMain, TfmT2Def)

public:
    static constexpr unsigned WM_OWNER_ACTIVATED = 2050;
    static constexpr unsigned WM_OWNER_DEACTIVATED = 2051;
    static constexpr unsigned WM_CHECK_DEACTIVATED = 2052;
    static constexpr unsigned WM_SHOW_OWNER = 2053;
    static constexpr unsigned WM_DETACH_CHILD = 2054;
    static constexpr unsigned WM_OWNER_PLACEMENT = 2055;

    explicit TfmMultiMain(platform::component::TComponent* owner);
    ~TfmMultiMain() override;

    // Attached windows; owned: hidden and freed when closed by CloseChildren.
    std::vector<platform::ui::TCustomForm*>& Children() { return m_children; }
    void CloseChildren();

    void Activate() override;
    void Deactivate() override;
    void AfterFindOrCreate() override;
    void WndProc(platform::ui::TMessage& message) override;

private:
    std::vector<platform::ui::TCustomForm*> m_children;
};

} // namespace orv::core
