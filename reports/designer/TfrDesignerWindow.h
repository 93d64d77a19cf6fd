#pragma once

// The report designer window: menus, the six tool bars, the page tabs and
// the status bar around a scroll box holding the design surface, a paint
// box that shows the page image with the mouse shapes over it and hands
// every mouse event to the surface model.

#include "core/TfmT2Def.h"
#include "core/UnsavedWork.h"
#include "platform/component/ComponentPtr.h"
#include "platform/ui/Form.h"
#include "platform/ui/Glyphs.h"
#include "reports/views/FrPopupMenus.h"
#include "reports/designer/TfrDesignerForm.h"
#include "reports/designer/TfrDesignerPaint.h"
#include "reports/designer/TfrDesignerSettings.h"

#include <map>
#include <string>

namespace orv::platform::ui {
class TScrollBox;
class TPaintBox;
class TBitmap;
class TMainMenu;
class TMenuItem;
class TPopupMenu;
class TToolBar;
class TToolButton;
class TComboBox;
class TControl;
class TImageList;
class TPanel;
class TTabControl;
class TStatusBar;
} // namespace orv::platform::ui

namespace orv::reports::designer {

class TfrColorSelector;

// A working window of the program: it has its tab and its Window-menu entry.
class TfrDesignerWindow : public core::TfmT2Def, public core::IUnsavedWork
{
    ORV_CLASS(TfrDesignerWindow, core::TfmT2Def)

public:
    // With the options read from the user's settings, written back when the
    // window goes, tool-bar places included. reportMode false: the window
    // edits one prepared page, the report's only page, and offers no
    // command that adds pages, bands or sub-reports or previews.
    TfrDesignerWindow(platform::component::TComponent* owner, TfrReport* report, TfrDesignerHost* host,
                      bool reportMode = true);
    // With the options given; nothing is stored.
    TfrDesignerWindow(platform::component::TComponent* owner, TfrReport* report, TfrDesignerHost* host,
                      TfrDesignerOptions options, bool reportMode = true);
    ~TfrDesignerWindow() override;

    TfrDesignerForm& Designer() { return *m_designer; }
    platform::ui::TScrollBox* ScrollBox1 = nullptr;
    platform::ui::TPaintBox* Surface = nullptr;
    TfrSurfaceImage& Image() { return m_image; }

    // Tool bars: Panel1 frame, Panel2 standard, Panel3 text, Panel4 objects,
    // Panel5 alignment palette, Panel6 extra tools.
    platform::ui::TToolBar* Panel[7] = {};
    platform::ui::TComboBox *C2 = nullptr, *C3 = nullptr, *C4 = nullptr; // font name, size, frame width
    platform::ui::TPanel* LineStylePanel = nullptr;
    // Made at the first press on a colour button.
    TfrColorSelector* ColorSelector = nullptr;
    platform::ui::TMainMenu* MainMenu1 = nullptr;
    platform::ui::TPopupMenu* Popup1 = nullptr;   // objects
    platform::ui::TPopupMenu* TabPopup = nullptr; // page tabs
    platform::ui::TMenuItem* ToolbarsMenu = nullptr;
    platform::ui::TTabControl* Tab1 = nullptr;
    platform::ui::TStatusBar* StatusBar1 = nullptr;
    // Buttons and menu items by their names ("CutB", "FrB1", "Align4", "N_Cut").
    platform::ui::TToolButton* Button(const std::string& name) const;
    platform::ui::TMenuItem* MenuItem(const std::string& name) const;
    // One 16 x 16 glyph per tool button, by the button's image index; the
    // menus draw a command's glyph in their glyph column too.
    platform::ui::TImageList* Glyphs = nullptr;

    // Help: the contents of the designer's help page (F1), and the help tool
    // (Shift+F1, the "?" button): the next press on the window shows the
    // topic of the control under the mouse.
    void HelpContentsCommand();
    void HelpToolCommand();
    bool HelpToolActive() const { return m_helpTool; }
    // The help page's topic number of a control of the window.
    int HelpContext(const platform::ui::TControl* control) const;
    // The innermost visible control of the window under a screen point (the
    // window itself where no control lies; nullptr outside it).
    platform::ui::TControl* ControlAt(platform::ui::TPoint screen) const;
    // The designer's help page beside the program's help file.
    static std::string ReportHelpFile(const std::string& programHelpFile);

    // Places the surface in the scroll box after a size or page change.
    void PlaceSurface();
    // Scrolls so that the point (x, y) of the surface comes into view.
    void AutoScroll(int x, int y);
    // Prepares and previews the report; the design comes back as it was.
    void Preview();

    // The program's close asks here first, with the window's own question:
    // Yes saves as Save does, No leaves the changes unsaved, Cancel (false)
    // keeps them and the program open.
    bool SaveOrDropUnsavedWork() override;

    // Commands the buttons and menus run.
    void SaveCommand();
    void PageOptionsCommand();
    void ReportOptionsCommand();
    void OptionsCommand();
    void AddPageCommand();
    void FontCommand();
    void HighlightCommand();
    // Shows the colour selector under its button (5 fill, 17 font, 19
    // frame), or hides it when it already stands there.
    void ColorCommand(int tag);
    // The colour chosen in the selector, for the button it was shown under.
    void ColorSelected(int32_t colour);
    // Shows the line-style panel under its button, or hides it.
    void LineStyleCommand();
    void LeaveToolBars();
    // Shows or hides a tool bar by its menu tag (0-6; 5 is the inspector).
    void ShowToolbar(int tag, bool show);
    bool ToolbarShown(int tag) const;
    // The Toolbars menu's check marks from what is shown now.
    void UpdateToolbarChecks();
    // Inactive tool buttons drawn grey (the "grey buttons" option).
    void SetGrayedButtons(bool value);
    // The key map, as the window previews keys.
    void KeyDown(int& key, unsigned shift);
    // A key of the window or of one of its boxes, before the box sees it:
    // the key map takes what it handles (key 0), the rest goes on.
    void PreviewKey(int& key, platform::ui::TShiftState shift);
    // Tool bars as the selection and the enabling rules say.
    void UpdateControls();
    // Shows (enables) or hides (disables) a command's button or menu item as
    // the designer component asks.
    void SetControlState(const std::string& name, bool value);
    // Builds the objects' context menu as it pops up.
    void BuildObjectMenu();
    // An extra tool: a button on the extra-tools bar (the caption as its
    // hint) and an item under "Extra tools", both running the action.
    platform::ui::TToolButton* RegisterTool(const std::string& caption, platform::ui::TGlyph glyph,
                                            std::function<void()> action);

    // The report being freed: when it is the one designed here, the
    // selection goes, the window closes, the inspector lets go of it, and
    // the window is freed.
    void ReportDestroyed(TfrReport* report);
    // The engine's notification slot; nothing to do here.
    void IgnoreNotification(int) {}

protected:
    void DoShow() override;
    void DoHide() override;

private:
    void Paint();
    void AfterMouse();
    void Build();
    void BuildMenus();
    void BuildToolbars();
    void LoadPlaces();
    void SavePlaces();
    // The options and the tool bars' places, for the next window.
    void StoreOptions();
    platform::ui::TToolButton* AddButton(int bar, const std::string& name, const std::string& caption, int tag,
                                         std::function<void()> action, bool check = false);
    void BarToModel(int tag);
    void Format(int tag);
    void UpdateTabs();
    void UpdateStatus();
    void LinkMenuGlyphs();
    void HelpToolPress(int x, int y);
    void RestoreHelpFile();

    std::unique_ptr<TfrDesignerForm> m_designer;
    // The view commands of this window's report come here.
    TfrDesignerHooks m_hooks;
    TfrSurfaceImage m_image;
    std::unique_ptr<platform::ui::TBitmap> m_bitmap;
    std::map<std::string, platform::ui::TToolButton*> m_buttons;
    std::map<std::string, platform::ui::TMenuItem*> m_items;
    bool m_keepOptions = false;
    // The window that was open when this one came (a prepared page edited
    // from a report's preview): it is the open one again when this goes.
    platform::component::TComponentPtr<TfrDesignerWindow> m_previousWindow;
    bool m_updating = false;
    // The font name the box was last given from the selection: while the
    // box has the focus and the selection's name is still that one, the
    // box's text is the person's typing, kept until Enter or leaving it
    // applies it (a pointer move or an arrow key on the page keeps it too).
    std::string m_shownFontName;
    bool m_refreshFontName = false;
    bool m_helpTool = false;
    bool m_helpFileSet = false;
    // The button of the last press on the surface: a double click is that
    // button's.
    platform::ui::TMouseButton m_lastPress = platform::ui::mbLeft;
    // The last press on the status bar was on its units.
    bool m_unitsPressed = false;
    // The tag of the colour button the selector was last shown under.
    int m_colorTag = 0;
    std::string m_programHelpFile;
};

} // namespace orv::reports::designer
