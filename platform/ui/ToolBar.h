#pragma once

#include "platform/ui/WinControl.h"

namespace orv::platform::ui {

class TCustomImageList;
class TPopupMenu;
class TToolBar;
enum class TGlyph;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TControl
{
    ORV_CLASS(TToolButton, TControl)

public:
    explicit TToolButton(component::TComponent* owner);

    TToolButtonStyle Style() const { return m_style; }
    void SetStyle(TToolButtonStyle v);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int v);
    // A glyph of the icon theme, shown when the bar's image list has no
    // picture at the image index.
    void SetGlyph(TGlyph glyph);
    bool Down() const { return m_down; }
    void SetDown(bool v);
    bool Grouped() const { return m_grouped; }
    void SetGrouped(bool v) { m_grouped = v; }
    TPopupMenu* DropdownMenu() const { return m_dropdownMenu; }
    void SetDropdownMenu(TPopupMenu* menu);
    TToolBar* ToolBar() const;
    // The glyph drawn grey until the pointer rests on the button.
    bool GrayedInactive() const { return m_grayedInactive; }
    void SetGrayedInactive(bool v);
    // A colour button shows the colour it applies as a bar across the foot
    // of its glyph; clNone leaves the bar empty, clDefault (the start) draws
    // no bar.
    TColor Swatch() const { return m_swatch; }
    void SetSwatch(TColor colour);
    void Click() override;
    void ActionChanged() override;
    void UpdateLook();

    void Notification(component::TComponent* component, component::TOperation operation) override;

protected:
    void TextChanged() override;
    void EnabledChanged() override;

private:
    TToolButtonStyle m_style = tbsButton;
    int m_imageIndex = -1;
    int m_glyph = -1;
    bool m_down = false;
    bool m_grouped = false;
    bool m_grayedInactive = false;
    bool m_updating = false;
    TColor m_swatch = clDefault;
    TPopupMenu* m_dropdownMenu = nullptr;
};

// A row of tool buttons placed left to right in creation order.
class TToolBar : public TWinControl
{
    ORV_CLASS(TToolBar, TWinControl)

public:
    explicit TToolBar(component::TComponent* owner);

    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int v);
    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int v);
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool v);
    bool Flat() const { return m_flat; }
    void SetFlat(bool v) { m_flat = v; }
    TCustomImageList* Images() const { return m_images; }
    void SetImages(TCustomImageList* images);
    int ButtonCount() const;
    TToolButton* Buttons(int index) const;

    void Notification(component::TComponent* component, component::TOperation operation) override;

protected:
    bool LaysOut(const TControl* control) const override;
    void AfterRealign() override;

private:
    int m_buttonWidth = 23;
    int m_buttonHeight = 22;
    bool m_showCaptions = false;
    bool m_flat = true;
    TCustomImageList* m_images = nullptr;
};

} // namespace orv::platform::ui
