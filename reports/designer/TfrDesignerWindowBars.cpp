// The designer window's menus, tool bars, page tabs and status bar, and how
// they follow the selection.

#include "reports/designer/TfrDesignerWindow.h"

#include "reports/FrEngine.h"
#include "reports/TfrReport.h"
#include "reports/designer/TfrDesignerMenuDraw.h"
#include "reports/designer/TfrDesignerPage.h"
#include "reports/views/FrPopupMenus.h"

#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ToolBar.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace orv::reports::designer {

using namespace platform::ui;
using platform::component::TObject;

namespace {

// Menu tags of the tool bars, in the Tools menu's order.
struct TfrBarEntry
{
    // The text the Toolbars menu shows for this bar; BuildMenus also uses it as the caption of the
    // item it makes for the entry.
    const char* Caption;
    // The tag ShowToolbar and ToolbarShown take: 0 to 6 map to the bars through their panel table,
    // 5 is the inspector, and 7 has no bar, so a click on its item only flips the check.
    int Tag;
};
// The menu items are named "N_Bar" plus the tag, so "Object Inspector" becomes "N_Bar5". Under
// panel[] in ToolbarShown and ShowToolbar, the tags map as Frame 0 to Panel1, Standard 1 to
// Panel2, Text 2 to Panel3, Objects 3 to Panel4, Alignment palette 4 to Panel5 and Extra tools 6
// to Panel6.
constexpr TfrBarEntry BarEntries[] = {{"Standard", 1},         {"Text", 2},        {"Frame", 0},
                                      {"Objects", 3},          {"Alignment palette", 4}, {"Extra tools", 6},
                                      {"Object Inspector", 5}, {"Insert DB fields", 7}};

// The text of the status bar's first panel: 1 gives "MM", 2 gives "Inches", and any other value, 0
// or out of range, falls to "Pixels".
const char* UnitsName(int units) { return units == 1 ? "MM" : units == 2 ? "Inches" : "Pixels"; }

// The glyph of each tool button; a button not named here keeps its caption.
const std::pair<const char*, TGlyph> ButtonGlyphs[] = {
    {"FileBtn3", TGlyph::Save},      {"FileBtn4", TGlyph::Preview},     {"CutB", TGlyph::Cut},
    {"CopyB", TGlyph::Copy},         {"PstB", TGlyph::Paste},           {"UndoB", TGlyph::Undo},
    {"RedoB", TGlyph::Redo},         {"ZB1", TGlyph::BringToFront},     {"ZB2", TGlyph::SendToBack},
    {"SelAllB", TGlyph::SelectAll},  {"PgB1", TGlyph::AddPage},         {"PgB2", TGlyph::DeletePage},
    {"PgB3", TGlyph::PageOptions},   {"GB1", TGlyph::ShowGrid},         {"GB2", TGlyph::SnapToGrid},
    {"GB3", TGlyph::FitToGrid},      {"HelpBtn", TGlyph::Help},         {"ExitB", TGlyph::Close},
    {"FnB1", TGlyph::Bold},          {"FnB2", TGlyph::Italic},          {"FnB3", TGlyph::Underline},
    {"AlB1", TGlyph::AlignLeft},     {"AlB3", TGlyph::AlignCenter},     {"AlB2", TGlyph::AlignRight},
    {"AlB8", TGlyph::Justify},       {"AlB4", TGlyph::Rotate},          {"AlB6", TGlyph::AlignTop},
    {"AlB5", TGlyph::AlignMiddle},   {"AlB7", TGlyph::AlignBottom},     {"ClB2", TGlyph::FontColor},
    {"HlB1", TGlyph::Highlight},     {"FrB1", TGlyph::FrameTop},        {"FrB2", TGlyph::FrameLeft},
    {"FrB3", TGlyph::FrameBottom},   {"FrB4", TGlyph::FrameRight},      {"FrB5", TGlyph::FrameAll},
    {"FrB6", TGlyph::FrameNone},     {"ClB1", TGlyph::FillColor},       {"ClB3", TGlyph::LineColor},
    {"StB1", TGlyph::LineStyle},     {"OB1", TGlyph::Select},           {"OB2", TGlyph::TextObject},
    {"OB3", TGlyph::Band},           {"OB4", TGlyph::Picture},          {"OB5", TGlyph::SubReport},
    {"OB6", TGlyph::Line},           {"Align1", TGlyph::AlignLeftEdges},
    {"Align2", TGlyph::AlignHorizontalCentres},                         {"Align3", TGlyph::CentreHorizontallyInPage},
    {"Align4", TGlyph::SpaceLeftEdges},                                 {"Align5", TGlyph::AlignRightEdges},
    {"Align6", TGlyph::AlignTopEdges},                                  {"Align7", TGlyph::AlignVerticalCentres},
    {"Align8", TGlyph::CentreVerticallyInPage},                         {"Align9", TGlyph::SpaceTopEdges},
    {"Align10", TGlyph::AlignBottomEdges},
};

// Hints naming the command where the caption is an abbreviation: the
// pointer resting on the glyph says what the button does.
const std::pair<const char*, const char*> ButtonHints[] = {
    {"FileBtn4", "Print preview"}, {"ZB1", "Bring to front"}, {"ZB2", "Send to back"},
    {"SelAllB", "Select all"},     {"PgB1", "Add page"},      {"PgB2", "Delete page"},
    {"PgB3", "Page options"},      {"GB1", "Show grid"},      {"GB2", "Align to grid"},
    {"GB3", "Fit to grid"},        {"HelpBtn", "Help tool"},  {"OB5", "Sub-report"},
    {"FnB1", "Bold"},              {"FnB2", "Italic"},        {"FnB3", "Underline"},
    {"AlB1", "Align left"},        {"AlB3", "Centre"},        {"AlB2", "Align right"},
    {"AlB8", "Justify"},           {"AlB4", "Rotate 90 degrees"},
    {"AlB6", "Align to top"},      {"AlB5", "Align to middle"},
    {"AlB7", "Align to bottom"},   {"ClB2", "Font colour"},   {"HlB1", "Highlight"},
    {"FrB1", "Top line"},          {"FrB2", "Left line"},     {"FrB3", "Bottom line"},
    {"FrB4", "Right line"},        {"FrB5", "All frame lines"},
    {"FrB6", "No frame"},          {"ClB1", "Fill colour"},   {"ClB3", "Line colour"},
    {"StB1", "Line style"},
};

} // namespace

// Looks up m_buttons, which AddButton fills. An unknown name gives nullptr, but most callers in
// this file dereference the result at once, so they must pass names that BuildToolbars or
// RegisterTool made.
TToolButton* TfrDesignerWindow::Button(const std::string& name) const
{
    auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

// Looks up m_items, which the item helper in BuildMenus and RegisterTool fill. The items
// BuildObjectMenu adds have no name and are never stored here.
TMenuItem* TfrDesignerWindow::MenuItem(const std::string& name) const
{
    auto it = m_items.find(name);
    return it == m_items.end() ? nullptr : it->second;
}

// The window owns the button, and Panel[bar] must already exist, which BuildToolbars makes sure of
// by creating all six bars before any button. Names must be distinct, because both the map key and
// the image index come from the name and the map's size.
TToolButton* TfrDesignerWindow::AddButton(int bar, const std::string& name, const std::string& caption, int tag,
                                          std::function<void()> action, bool check)
{
    auto* b = new TToolButton(this);
    b->SetName(name);
    b->SetParent(Panel[bar]);
    b->SetCaption(caption);
    b->SetTag(tag);
    // Each button has a glyph of its own, in the order the buttons are made.
    b->SetImageIndex(int(m_buttons.size()));
    if (check)
        b->SetStyle(tbsCheck);
    // Each table is scanned whole. A name found in neither table gets no hint and no glyph, so it
    // shows its caption text.
    for (const auto& [button, hint] : ButtonHints)
        if (name == button)
            b->SetHint(hint);
    for (const auto& [button, glyph] : ButtonGlyphs)
        if (name == button)
            SetGlyph(b, glyph);
    // A click that comes while m_updating is set is dropped, so UpdateControls and UpdateTabs can
    // write the controls' states without running commands.
    b->OnClick.Set([this, action = std::move(action)](TObject*) {
        if (!m_updating)
            action();
    });
    // The registration is what Button(), LinkMenuGlyphs and SetGrayedButtons use to reach the
    // button later.
    m_buttons[name] = b;
    return b;
}

// The order of the steps matters. Tab1 must exist before BuildMenus, which gives it TabPopup.
// LinkMenuGlyphs needs both the menus and every button of BuildToolbars.
void TfrDesignerWindow::Build()
{
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName("StatusBar1");
    StatusBar1->SetParent(this);
    StatusBar1->SetAlign(alBottom);
    // There are three panels: the units (75 px), the position (260 px) and the status text (400
    // px). UpdateStatus writes them in that order.
    StatusBar1->Panels()->Add()->SetWidth(75);
    StatusBar1->Panels()->Add()->SetWidth(260);
    StatusBar1->Panels()->Add()->SetWidth(400);
    // A press in the units area followed by a double click switches units.
    StatusBar1->OnMouseDown.Set([this](TObject*, TMouseButton, TShiftState, int x, int) { m_unitsPressed = x < 75; });
    StatusBar1->OnDblClick.Set([this](TObject*) {
        if (!m_unitsPressed)
            return;
        // NextUnits steps the designer to its next unit, and UpdateStatus then writes that unit's
        // name into panel 0.
        m_designer->NextUnits();
        UpdateStatus();
    });
    Tab1 = new TTabControl(this);
    Tab1->SetName("Tab1");
    Tab1->SetParent(this);
    Tab1->SetAlign(alBottom);
    Tab1->SetHeight(24);
    // Nothing happens while UpdateTabs is setting the index (m_updating), or when no tab is
    // selected (index -1).
    Tab1->OnChange.Set([this](TObject*) {
        if (!m_updating && Tab1->TabIndex() >= 0) {
            m_designer->SetCurrentPage(Tab1->TabIndex());
            PlaceSurface();
        }
    });
    // A tab dropped on a tab takes its page there; dropped on itself it
    // keeps the order, and either way counts as a change of the pages.
    Tab1->SetDragTabs(true);
    Tab1->OnTabDrop.Set([this](TObject*, int from, int to) {
        // The designer reorders the pages. UpdateTabs then rebuilds the captions and the selected
        // tab from its PageTabs and CurPageIndex.
        m_designer->MovePage(from, to);
        UpdateTabs();
        PlaceSurface();
    });
    BuildMenus();
    BuildToolbars();
    LinkMenuGlyphs();
}

// Must run after BuildToolbars and before any RegisterTool, because RegisterTool appends its glyph
// and relies on the list holding exactly one image per button made so far.
void TfrDesignerWindow::LinkMenuGlyphs()
{
    // A glyph per button, at the button's image index; the menus show the
    // glyph of the button that runs the same command.
    Glyphs = new TImageList(this);
    Glyphs->SetName("Glyphs");
    // Slot i belongs to the button whose ImageIndex is i. A slot whose button has no glyph in the
    // table gets an empty bitmap, so the later positions stay in line.
    std::vector<const TGlyph*> byIndex(m_buttons.size(), nullptr);
    for (const auto& [button, glyph] : ButtonGlyphs)
        if (TToolButton* b = Button(button))
            byIndex[size_t(b->ImageIndex())] = &glyph;
    for (const TGlyph* glyph : byIndex)
        if (glyph)
            AddGlyphImage(*Glyphs, *glyph);
        else
            Glyphs->Add(TBitmap());
    // The window draws its menus' items, each with its command's glyph.
    for (TMenu* menu : std::initializer_list<TMenu*>{MainMenu1, Popup1, TabPopup}) {
        menu->SetImages(Glyphs);
        OwnerDrawDesignerMenu(*menu);
    }
    // Pairs of a menu item and the button whose glyph it shares. Both names are dereferenced
    // directly, so each one must exist.
    const std::pair<const char*, const char*> same[] = {
        {"N_Save", "FileBtn3"},  {"N_Preview", "FileBtn4"},    {"N_Undo", "UndoB"},        {"N_Redo", "RedoB"},
        {"N_Cut", "CutB"},       {"N_Copy", "CopyB"},          {"N_Paste", "PstB"},        {"N_SelectAll", "SelAllB"},
        {"N_AddPage", "PgB1"},   {"N_DeletePage", "PgB2"},     {"N_PageOptions", "PgB3"},  {"N_Front", "ZB1"},
        {"N_Back", "ZB2"},       {"N_HelpTool", "HelpBtn"},    {"P_Cut", "CutB"},          {"P_Copy", "CopyB"},
        {"P_Paste", "PstB"},     {"P_SelectAll", "SelAllB"},   {"T_AddPage", "PgB1"},      {"T_DeletePage", "PgB2"},
        {"T_PageOptions", "PgB3"}};
    // For example, "N_Save" gets FileBtn3's index 0 and "P_Cut" gets CutB's index 2.
    for (const auto& [item, button] : same)
        MenuItem(item)->SetImageIndex(Button(button)->ImageIndex());
}

TToolButton* TfrDesignerWindow::RegisterTool(const std::string& caption, TGlyph glyph, std::function<void()> action)
{
    // Requires Build to have run: the item, Glyphs and Panel[6] are all dereferenced.
    TMenuItem* extra = MenuItem("N_ExtraTools");
    // The number is one past the items already under "Extra tools", so the first tool is
    // "ExtraTool1" and its item is "ExtraTool1Item".
    const std::string name = "ExtraTool" + std::to_string(extra->Count() + 1);
    // The button's image index is the next glyph of the list the menus share.
    TToolButton* b = AddButton(6, name, caption, 36, action);
    SetGlyph(b, glyph);
    b->SetHint(caption);
    // Appended last: the button's index equals the button count before it was added, which is also
    // the size of Glyphs at this point, so the new image lands on that index.
    AddGlyphImage(*Glyphs, glyph);
    TMenuItem* i = NewMenuItem(this, extra, name + "Item", caption, 0, std::move(action));
    i->SetImageIndex(b->ImageIndex());
    m_items[name + "Item"] = i;
    // This enables the submenu, which BuildMenus left disabled.
    extra->SetEnabled(true);
    // The bar is kept at least 26 x 26. Its visibility is left unchanged here; LoadPlaces shows it
    // only once it holds two or more controls.
    Panel[6]->SetWidth(std::max(26, Panel[6]->Width()));
    Panel[6]->SetHeight(std::max(26, Panel[6]->Height()));
    return b;
}

void TfrDesignerWindow::BuildMenus()
{
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    // d is a reference to *m_designer, captured by the command lambdas. They rely on the designer
    // living as long as the window's menus.
    auto& d = *m_designer;
    auto item = [this](TMenuItem* parent, const std::string& name, const std::string& caption, const char* key,
                       std::function<void()> action) {
        // A null key gives shortcut 0, an item with no shortcut key.
        TMenuItem* i = NewMenuItem(this, parent, name, caption, key ? TextToShortCut(key) : 0, std::move(action));
        m_items[name] = i;
        return i;
    };
    auto menu = [&](const std::string& name, const std::string& caption) {
        // Each top-level menu has no shortcut and an empty action; it only holds the items under
        // it.
        return item(MainMenu1->Items(), name, caption, nullptr, [] {});
    };
    TMenuItem* file = menu("N_File", "File");
    item(file, "N_Save", "Save", "Ctrl+S", [this] { SaveCommand(); });
    item(file, "N8", "Report options...", nullptr, [this] { ReportOptionsCommand(); });
    item(file, "N_PageOptions", "Page options...", nullptr, [this] { PageOptionsCommand(); });
    item(file, "N_Preview", "Print preview...", "Ctrl+P", [this] { Preview(); });
    item(file, "N_Exit", "Exit", nullptr, [this] { Close(); });
    TMenuItem* edit = menu("N_Edit", "Edit");
    // UpdateControls follows so the Undo, Redo and Save states match the new history. UndoB and
    // RedoB run this item through Click.
    item(edit, "N_Undo", "Undo", "Ctrl+Z", [this, &d] { d.Undo(); UpdateControls(); });
    item(edit, "N_Redo", "Redo", "Ctrl+Y", [this, &d] { d.Redo(); UpdateControls(); });
    item(edit, "N_Cut", "Cut", "Ctrl+X", [&d] { d.CutToClipboard(); });
    item(edit, "N_Copy", "Copy", "Ctrl+C", [&d] { d.Copy(); });
    // The designer's ScrollX and ScrollY are set from the scroll box just before Paste. PstB runs
    // this same item through Click, so both paths pass the current offsets.
    item(edit, "N_Paste", "Paste", "Ctrl+V", [this, &d] {
        d.ScrollX = ScrollBox1->HorzPosition();
        d.ScrollY = ScrollBox1->VertPosition();
        d.Paste();
    });
    // Deleting changes what the enabling rules see, so the tool bars are refreshed at once.
    item(edit, "N_Delete", "Delete", nullptr, [this, &d] { d.DeleteObjects(); UpdateControls(); });
    item(edit, "N_SelectAll", "Select all", "Ctrl+A", [&d] { d.SelectAllCommand(); });
    item(edit, "N_Edit1", "Edit...", nullptr, [&d] { d.ShowEditor(); });
    item(edit, "N_AddPage", "Add page", nullptr, [this] { AddPageCommand(); });
    // The engine has no dialog forms: the item is offered with the page
    // commands but does nothing.
    item(edit, "N_AddDialog", "Add dialog form", nullptr, [] {});
    // The page count drops, so UpdateTabs finds a different tab count and rebuilds the whole tab
    // list. PgB2 reaches this item through Click.
    item(edit, "N_DeletePage", "Delete page", nullptr, [this, &d] { d.DeletePageCommand(); UpdateTabs(); });
    item(edit, "N_Front", "Bring to front", nullptr, [&d] { d.BringToFront(); });
    item(edit, "N_Back", "Send to back", nullptr, [&d] { d.SendToBack(); });
    TMenuItem* tools = menu("N_Tools", "Tools");
    // Opening the menu shows what is shown now (the inspector may have been
    // closed on its own).
    ToolbarsMenu = item(tools, "N_Toolbars", "Toolbars", nullptr, [this] { UpdateToolbarChecks(); });
    for (const auto& e : BarEntries) {
        int tag = e.Tag;
        // The item is made with an empty action, and its OnClick is replaced just below by the
        // toggling handler.
        TMenuItem* i = item(ToolbarsMenu, std::string("N_Bar") + std::to_string(tag), e.Caption, nullptr, [] {});
        i->SetTag(tag);
        // The check is flipped first and then read back, so ShowToolbar gets the new state. For
        // the inspector (tag 5), the check is first reset from the host, so the click acts on what
        // is really shown. Tag 7 only flips its check.
        i->OnClick.Set([this, i, tag](TObject*) {
            // The inspector may have been closed on its own.
            if (tag == 5)
                i->SetChecked(m_designer->Host->InspectorVisible());
            i->SetChecked(!i->Checked());
            if (tag != 7)
                ShowToolbar(tag, i->Checked());
        });
    }
    // Enabled by the first tool registered.
    item(tools, "N_ExtraTools", "Extra tools", nullptr, [] {})->SetEnabled(false);
    // "N8" and "N14" are item names that other code can look up with MenuItem.
    item(tools, "N14", "Options...", nullptr, [this] { OptionsCommand(); });
    TMenuItem* help = menu("N_Help", "?");
    item(help, "N_HelpContents", "Help contents...", "F1", [this] { HelpContentsCommand(); });
    item(help, "N_HelpTool", "Help tool", "Shift+F1", [this] { HelpToolCommand(); });
    // Installs the menu bar on the window.
    SetMenu(MainMenu1);

    // The object menu's first seven items, Cut through Edit counting the separator, are fixed.
    // BuildObjectMenu deletes everything after the seventh before it adds the items for the
    // selection.
    Popup1 = new TPopupMenu(this);
    Popup1->SetName("Popup1");
    item(Popup1->Items(), "P_Cut", "Cut", "Ctrl+X", [&d] { d.CutToClipboard(); });
    item(Popup1->Items(), "P_Copy", "Copy", "Ctrl+C", [&d] { d.Copy(); });
    item(Popup1->Items(), "P_Paste", "Paste", "Ctrl+V", [this, &d] {
        d.ScrollX = ScrollBox1->HorzPosition();
        d.ScrollY = ScrollBox1->VertPosition();
        d.Paste();
    });
    item(Popup1->Items(), "P_Delete", "Delete", "Del", [this, &d] { d.DeleteObjects(); UpdateControls(); });
    item(Popup1->Items(), "P_SelectAll", "Select all", "Ctrl+A", [&d] { d.SelectAllCommand(); });
    // The caption "-" makes the item a separator; its action is empty.
    item(Popup1->Items(), "P_Line", "-", nullptr, [] {});
    item(Popup1->Items(), "P_Edit", "Edit...", nullptr, [&d] { d.ShowEditor(); });

    TabPopup = new TPopupMenu(this);
    TabPopup->SetName("TabPopup");
    item(TabPopup->Items(), "T_AddPage", "Add page", nullptr, [this] { AddPageCommand(); });
    item(TabPopup->Items(), "T_AddDialog", "Add dialog form", nullptr, [] {});
    item(TabPopup->Items(), "T_DeletePage", "Delete page", nullptr, [this, &d] { d.DeletePageCommand(); UpdateTabs(); });
    item(TabPopup->Items(), "T_PageOptions", "Page options", nullptr, [this] { PageOptionsCommand(); });
    // A right click on the tabs opens the page commands.
    Tab1->SetPopupMenu(TabPopup);
}


// Each bar gets the alTop alignment in the order listed, so the window shows Panel2, Panel3,
// Panel1, Panel5, Panel4 and Panel6 from the top down. Panel[0] is never set; only slots 1 to 6
// are used.
void TfrDesignerWindow::BuildToolbars()
{
    auto& d = *m_designer;
    // Created top down in the order they stand.
    const struct
    {
        int index;
        const char* name;
        int buttonWidth;
    } bars[] = {{2, "Panel2", 26}, {3, "Panel3", 26}, {1, "Panel1", 26}, {5, "Panel5", 40}, {4, "Panel4", 26},
                {6, "Panel6", 30}};
    for (const auto& b : bars) {
        // Glyphs on the buttons; a button without one shows its caption.
        auto* t = new TToolBar(this);
        t->SetName(b.name);
        t->SetParent(this);
        t->SetAlign(alTop);
        // The alignment palette's buttons are 40 px wide, the extra-tools buttons 30 and the rest
        // 26. Every bar is 26 high.
        t->SetButtonWidth(b.buttonWidth);
        t->SetHeight(26);
        Panel[b.index] = t;
    }
    // LoadPlaces hides it again unless it holds at least two controls.
    Panel[6]->SetVisible(false); // no extra tools are registered

    // Standard.
    AddButton(2, "FileBtn3", "Save", 42, [this] { SaveCommand(); });
    AddButton(2, "FileBtn4", "Prev", 43, [this] { Preview(); });
    AddButton(2, "CutB", "Cut", 44, [&d] { d.CutToClipboard(); });
    AddButton(2, "CopyB", "Copy", 45, [&d] { d.Copy(); });
    // Paste, Undo, Redo and Delete page run their menu items, so the extra steps those items take
    // (the scroll offsets, UpdateControls, UpdateTabs) are written only once.
    AddButton(2, "PstB", "Paste", 46, [this] { MenuItem("N_Paste")->Click(); });
    AddButton(2, "UndoB", "Undo", 47, [this] { MenuItem("N_Undo")->Click(); });
    AddButton(2, "RedoB", "Redo", 48, [this] { MenuItem("N_Redo")->Click(); });
    AddButton(2, "ZB1", "Front", 49, [&d] { d.BringToFront(); });
    AddButton(2, "ZB2", "Back", 50, [&d] { d.SendToBack(); });
    AddButton(2, "SelAllB", "All", 51, [&d] { d.SelectAllCommand(); });
    AddButton(2, "PgB1", "+Pg", 52, [this] { AddPageCommand(); });
    AddButton(2, "PgB2", "-Pg", 53, [this] { MenuItem("N_DeletePage")->Click(); });
    AddButton(2, "PgB3", "Page", 54, [this] { PageOptionsCommand(); });
    // A check-style button has already changed its Down state when OnClick runs, so the new grid
    // setting is read from it.
    AddButton(2, "GB1", "Grid", 55, [this, &d] { d.SetShowGrid(Button("GB1")->Down()); }, true);
    AddButton(2, "GB2", "Snap", 56, [this, &d] { d.SetGridAlign(Button("GB2")->Down()); }, true);
    AddButton(2, "GB3", "Fit", 57, [&d] { d.FitToGrid(); });
    AddButton(2, "HelpBtn", "?", 0, [this] { HelpToolCommand(); }, true);
    AddButton(2, "ExitB", "Close", 58, [this] { Close(); });

    // Text.
    auto format = [this](int tag) { return [this, tag] { Format(tag); }; };
    AddButton(3, "FnB1", "B", tagBold, format(tagBold), true);
    AddButton(3, "FnB2", "I", tagItalic, format(tagItalic), true);
    AddButton(3, "FnB3", "U", tagUnderline, format(tagUnderline), true);
    AddButton(3, "AlB1", "L", tagAlignLeft, format(tagAlignLeft), true);
    AddButton(3, "AlB3", "C", tagAlignCenter, format(tagAlignCenter), true);
    AddButton(3, "AlB2", "R", tagAlignRight, format(tagAlignRight), true);
    AddButton(3, "AlB8", "J", tagJustify, format(tagJustify), true);
    AddButton(3, "AlB4", "Rot", tagRotated, format(tagRotated), true);
    // The three vertical buttons share tagVAlign. Each writes its value, 0, 8 or 16, into the bar
    // before Format, and UpdateControls presses the one that matches.
    AddButton(3, "AlB6", "Top", tagVAlign, [this] { m_designer->Bar.VAlign = 0; Format(tagVAlign); }, true);
    AddButton(3, "AlB5", "Mid", tagVAlign, [this] { m_designer->Bar.VAlign = 8; Format(tagVAlign); }, true);
    AddButton(3, "AlB7", "Bot", tagVAlign, [this] { m_designer->Bar.VAlign = 16; Format(tagVAlign); }, true);
    AddButton(3, "ClB2", "A", tagFontColor, [this] { ColorCommand(tagFontColor); });
    AddButton(3, "HlB1", "Hl", 16, [this] { HighlightCommand(); });
    // x = 13 * 30 + 6 = 396. The font name box sits at 396 and is 150 wide, and the size box
    // starts 156 further, at 552.
    int x = 13 * 30 + 6;
    C2 = new TComboBox(this);
    C2->SetName("C2");
    C2->SetParent(Panel[3]);
    C2->SetBounds(x, 2, 150, 22);
    for (const char* f : {"Arial", "Courier New", "Times New Roman", "Tahoma", "Verdana"})
        C2->Items()->List().Add(f);
    C2->Items()->Changed();
    C2->SetTag(tagFontName);
    // A name takes effect when chosen from the list, or typed and confirmed
    // with Enter or by leaving the box: one change, not one per keystroke.
    C2->OnSelect.Set([this](TObject*) { Format(tagFontName); });
    // The window sees the boxes' keys first (PreviewKey): what its key map
    // leaves is the box's. Enter confirms a typed name here, as it applies
    // the other two boxes.
    C2->OnKeyDown.Set([this](TObject*, int& key, TShiftState s) {
        // A mask of the Shift, Ctrl and Alt bits. Enter with any of these held is not taken here
        // and goes on to PreviewKey.
        constexpr TShiftState modifiers =
            (1u << platform::ui::ssShift) | (1u << platform::ui::ssCtrl) | (1u << platform::ui::ssAlt);
        if (key == keyEnter && (s & modifiers) == 0) {
            // Setting the key to 0 means the box does nothing more with this Enter.
            key = 0;
            Format(tagFontName);
            return;
        }
        PreviewKey(key, s);
    });
    // Leaving applies a typed name only when the box is enabled and its text differs from the
    // bar's FontName, so leaving it unchanged sends no command.
    C2->OnExit.Set([this](TObject*) {
        if (C2->Enabled() && C2->Text() != m_designer->Bar.FontName)
            Format(tagFontName);
    });
    // A double click opens the font dialog.
    C2->OnDblClick.Set([this](TObject*) { FontCommand(); });
    C3 = new TComboBox(this);
    C3->SetName("C3");
    C3->SetParent(Panel[3]);
    C3->SetBounds(x + 156, 2, 50, 22);
    for (const char* s : {"8", "9", "10", "11", "12", "14", "16", "18", "20", "24"})
        C3->Items()->List().Add(s);
    C3->Items()->Changed();
    C3->SetTag(tagFontSize);
    // A size chosen from the list applies as Enter does.
    C3->OnSelect.Set([this](TObject*) { Format(tagFontSize); });
    // Every key of the size box goes to PreviewKey first; the box keeps what the key map leaves.
    C3->OnKeyDown.Set([this](TObject*, int& key, TShiftState s) { PreviewKey(key, s); });

    // Frame.
    AddButton(1, "FrB1", "Top", tagFrameTop, format(tagFrameTop), true);
    AddButton(1, "FrB2", "Left", tagFrameLeft, format(tagFrameLeft), true);
    AddButton(1, "FrB3", "Bot", tagFrameBottom, format(tagFrameBottom), true);
    AddButton(1, "FrB4", "Right", tagFrameRight, format(tagFrameRight), true);
    AddButton(1, "FrB5", "All", tagFrameAll, format(tagFrameAll));
    AddButton(1, "FrB6", "None", tagFrameNone, format(tagFrameNone));
    AddButton(1, "ClB1", "Fill", tagFillColor, [this] { ColorCommand(tagFillColor); });
    AddButton(1, "ClB3", "Line", tagFrameColor, [this] { ColorCommand(tagFrameColor); });
    AddButton(1, "StB1", "Style", 0, [this] { LineStyleCommand(); });
    C4 = new TComboBox(this);
    C4->SetName("C4");
    C4->SetParent(Panel[1]);
    // The frame width box sits at 9 * 36 + 6 = 330.
    C4->SetBounds(9 * 36 + 6, 2, 50, 22);
    for (double w : {1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0})
        C4->Items()->List().Add(FrameWidthText(w));
    C4->Items()->Changed();
    C4->SetTag(tagFrameWidth);
    C4->OnSelect.Set([this](TObject*) { Format(tagFrameWidth); });
    C4->OnKeyDown.Set([this](TObject*, int& key, TShiftState s) { PreviewKey(key, s); });
    LineStylePanel = new TPanel(this);
    LineStylePanel->SetName("LineStylePanel");
    LineStylePanel->SetParent(this);
    // The panel belongs to the window, not to a tool bar. It sits at x 288 and y 78 (2 * 26 + 26),
    // and is 240 wide, six buttons of 40, by 26 high. It stays hidden until LineStyleCommand.
    LineStylePanel->SetBounds(8 * 36, 2 * 26 + 26, 6 * 40, 26);
    LineStylePanel->SetVisible(false);
    const std::pair<const char*, TGlyph> styles[6] = {
        {"Solid", TGlyph::LineSolid},     {"Dash", TGlyph::LineDash},
        {"Dot", TGlyph::LineDot},         {"Dash dot", TGlyph::LineDashDot},
        {"Dash dot dot", TGlyph::LineDashDotDot}, {"Double", TGlyph::LineDouble},
    };
    for (int i = 0; i < 6; ++i) {
        auto* b = new TButton(this);
        b->SetName("StyleB" + std::to_string(i + 1));
        b->SetParent(LineStylePanel);
        b->SetBounds(i * 40, 1, 40, 24);
        b->SetCaption(styles[i].first);
        b->SetHint(styles[i].first);
        SetGlyph(b, styles[i].second);
        // Style i has tag tagLineStyle0 + i. A click hides the panel before Format sends that tag.
        b->SetTag(tagLineStyle0 + i);
        b->OnClick.Set([this, i](TObject*) {
            LineStylePanel->SetVisible(false);
            Format(tagLineStyle0 + i);
        });
    }

    // Alignment palette.
    const char* align[10] = {"Align left edges",    "Align horizontal centres", "Centre horizontally in page",
                             "Space left edges",    "Align right edges",        "Align top edges",
                             "Align vertical centres", "Centre vertically in page", "Space top edges",
                             "Align bottom edges"};
    // The buttons are named Align1 to Align10 and all share tag 60. Button i sends Align(i + 1),
    // so Align1 sends 1 and Align10 sends 10.
    for (int i = 0; i < 10; ++i)
        AddButton(5, "Align" + std::to_string(i + 1), align[i], 60, [this, i] {
            m_designer->Align(i + 1);
            UpdateControls();
        });

    // Objects: Shift with an object button makes insertions repeat.
    auto tool = [this](TfrTool t) {
        return [this, t] {
            m_designer->Tool = t;
            // Repeating insertion needs an insertion tool and Shift held in the keyboard state at
            // the moment of the click.
            m_designer->RepeatInsert = t != toolSelect && (KeyboardState() & (1u << platform::ui::ssShift));
            // Only the select tool turns select mode on; every insertion tool turns it off.
            m_designer->Surface().SelectToolMode = t == toolSelect;
            // The next move over the page shows this tool's own rectangle,
            // not the one the last insertion left under the cross.
            m_designer->Surface().Cursor = designer::crDefault;
            UpdateControls();
        };
    };
    // An insertion button's tag is the kind of object it places (text 0,
    // picture 1, band 2, sub-report 3, line 4); the select tool comes after
    // them, so each has a help topic of its own.
    AddButton(4, "OB1", "Select", 5, tool(toolSelect), true);
    AddButton(4, "OB2", "Text", 0, tool(toolText), true);
    AddButton(4, "OB3", "Band", 2, tool(toolBand), true);
    AddButton(4, "OB4", "Picture", 1, tool(toolPicture), true);
    AddButton(4, "OB5", "SubRep", 3, tool(toolSubReport), true);
    AddButton(4, "OB6", "Line", 4, tool(toolLine), true);
}

// ---- the tool bars and the selection

void TfrDesignerWindow::BarToModel(int tag)
{
    // Copies the state of the one control named by the tag into the format bar, which DoClick then
    // reads.
    TfrFormatBar& bar = m_designer->Bar;
    auto down = [this](const char* name) { return Button(name)->Down(); };
    switch (tag) {
    case tagFrameTop:
    case tagFrameLeft:
    case tagFrameBottom:
    case tagFrameRight: {
        // tag - 1 indexes both arrays, so the four frame tags are taken as 1 to 4: tagFrameTop
        // reads FrB1 and sets FrameLine[0].
        const char* names[4] = {"FrB1", "FrB2", "FrB3", "FrB4"};
        bar.FrameLine[tag - 1] = down(names[tag - 1]);
        break;
    }
    // The three boxes hand over their text as it stands, typed or picked from the list.
    case tagFrameWidth: bar.FrameWidth = C4->Text(); break;
    case tagFontName: bar.FontName = C2->Text(); break;
    case tagFontSize: bar.FontSize = C3->Text(); break;
    case tagBold: bar.Bold = down("FnB1"); break;
    case tagItalic: bar.Italic = down("FnB2"); break;
    case tagUnderline: bar.Underline = down("FnB3"); break;
    case tagRotated: bar.Rotated = down("AlB4"); break;
    // The pressed button stays down: the bar holds the alignment chosen.
    case tagAlignLeft:
    case tagAlignRight:
    // tag - tagAlignLeft gives HAlign 0, 1 or 2, so these three tags must be consecutive in that
    // order, as UpdateControls expects: AlB1 0, AlB2 1, AlB3 2, with justify 3.
    case tagAlignCenter: bar.HAlign = tag - tagAlignLeft; break;
    case tagJustify: bar.HAlign = 3; break;
    // Any other tag (the colours, line styles, vertical alignment, All and None) leaves the bar
    // unchanged. Their values are set before Format or by the designer.
    default: break;
    }
}

// No control of the window is active: the page takes Delete, the arrows and
// Esc again after a formatting box was used.
void TfrDesignerWindow::LeaveToolBars()
{
    // Clearing the active control takes the focus out of any box. The scroll box gets the focus
    // back only when the window is visible and the box can take it.
    SetActiveControl(nullptr);
    if (Visible() && ScrollBox1->CanFocus())
        ScrollBox1->SetFocus();
}

void TfrDesignerWindow::Format(int tag)
{
    // Nothing is sent while the window or the designer is writing the tool bars, so the controls
    // they change never echo back as commands.
    if (m_updating || m_designer->ToolbarUpdating)
        return;
    // The bar must hold the new value before DoClick, which applies it.
    BarToModel(tag);
    try {
        m_designer->DoClick(tag);
    } catch (...) {
        UpdateControls();
        throw;
    }
    // Only after success does the focus go back to the page, so Delete, the arrows and Esc reach
    // it again.
    LeaveToolBars();
    UpdateControls();
}

void TfrDesignerWindow::UpdateControls()
{
    // A call made while an update is already running does nothing. m_updating stays set through
    // all the writes below, so the clicks they cause are dropped.
    if (m_updating)
        return;
    m_updating = true;
    TfrDesignerForm& d = *m_designer;
    const TfrFormatBar& bar = d.Bar;
    // EnableControls returns which groups of commands the current selection allows.
    TfrControlState c = d.EnableControls();
    for (const char* n : {"FrB1", "FrB2", "FrB3", "FrB4", "FrB5", "FrB6", "ClB1", "ClB3", "StB1"})
        Button(n)->SetEnabled(c.Frame);
    C4->SetEnabled(c.Frame);
    for (const char* n : {"ClB2", "FnB1", "FnB2", "FnB3", "AlB1", "AlB2", "AlB3", "AlB4", "AlB5", "AlB6", "AlB7",
                          "AlB8", "HlB1"})
        Button(n)->SetEnabled(c.Text);
    C2->SetEnabled(c.Text);
    C3->SetEnabled(c.Text);
    // The Z-order flag governs the cut and copy buttons and Fit to grid as well. The menus' Cut,
    // Copy and Delete follow CutCopyDelete instead.
    for (const char* n : {"ZB1", "ZB2", "GB3", "CutB", "CopyB"})
        Button(n)->SetEnabled(c.ZOrder);
    for (const char* n : {"N_Front", "N_Back", "N_Cut", "N_Copy", "N_Delete", "P_Cut", "P_Copy", "P_Delete"})
        MenuItem(n)->SetEnabled(c.CutCopyDelete);
    Button("PstB")->SetEnabled(c.Paste);
    MenuItem("N_Paste")->SetEnabled(c.Paste);
    MenuItem("P_Paste")->SetEnabled(c.Paste);
    MenuItem("N_Edit1")->SetEnabled(c.Edit);
    MenuItem("P_Edit")->SetEnabled(c.Edit);
    Button("UndoB")->SetEnabled(d.CanUndo());
    Button("RedoB")->SetEnabled(d.CanRedo());
    MenuItem("N_Undo")->SetEnabled(d.CanUndo());
    MenuItem("N_Redo")->SetEnabled(d.CanRedo());
    // Save is offered only while the design has unsaved changes.
    Button("FileBtn3")->SetEnabled(d.GetModified());
    MenuItem("N_Save")->SetEnabled(d.GetModified());
    Button("GB1")->SetDown(d.Options.GridShow);
    Button("GB2")->SetDown(d.Options.GridAlign);

    const char* lines[4] = {"FrB1", "FrB2", "FrB3", "FrB4"};
    for (int i = 0; i < 4; ++i)
        Button(lines[i])->SetDown(bar.FrameLine[i]);
    // The box is written only when its text differs from the bar's value.
    if (C4->Text() != bar.FrameWidth)
        C4->SetText(bar.FrameWidth);
    // For example, the box shows "Arial" and the person types "Cour" while it has the focus. The
    // bar's FontName is still "Arial", equal to m_shownFontName, so "Cour" is kept. Once a
    // selected object's name becomes "Tahoma", or m_refreshFontName is set, the box is
    // overwritten.
    const bool typing = C2->Focused() && bar.FontName == m_shownFontName && !m_refreshFontName;
    if (!typing && C2->Text() != bar.FontName)
        C2->SetText(bar.FontName);
    // Remembered so the next update can tell a selection change from the person's typing.
    m_shownFontName = bar.FontName;
    if (C3->Text() != bar.FontSize)
        C3->SetText(bar.FontSize);
    Button("FnB1")->SetDown(bar.Bold);
    Button("FnB2")->SetDown(bar.Italic);
    Button("FnB3")->SetDown(bar.Underline);
    Button("AlB1")->SetDown(bar.HAlign == 0);
    Button("AlB2")->SetDown(bar.HAlign == 1);
    Button("AlB3")->SetDown(bar.HAlign == 2);
    Button("AlB8")->SetDown(bar.HAlign == 3);
    Button("AlB4")->SetDown(bar.Rotated);
    Button("AlB6")->SetDown(bar.VAlign == 0);
    Button("AlB5")->SetDown(bar.VAlign == 8);
    Button("AlB7")->SetDown(bar.VAlign == 16);
    // The colour buttons show the bar's current colours as swatches.
    Button("ClB1")->SetSwatch(bar.FillColor);
    Button("ClB2")->SetSwatch(bar.FontColor);
    Button("ClB3")->SetSwatch(bar.FrameColor);
    const char* tools[6] = {"OB1", "OB2", "OB3", "OB4", "OB5", "OB6"};
    const TfrTool kinds[6] = {toolSelect, toolText, toolBand, toolPicture, toolSubReport, toolLine};
    for (int i = 0; i < 6; ++i)
        Button(tools[i])->SetDown(d.Tool == kinds[i]);
    // Cleared before UpdateStatus, so that the status refresh does not run with the update still
    // marked.
    m_updating = false;
    UpdateStatus();
}

void TfrDesignerWindow::UpdateTabs()
{
    // m_updating keeps Tab1's OnChange from moving the page while the tabs and index are rewritten
    // here.
    m_updating = true;
    auto& tabs = Tab1->Tabs()->List();
    const auto& captions = m_designer->PageTabs;
    // For example, 3 tabs and 3 pages with only page 2 renamed gives one SetTabCaption. After a
    // page is added or deleted, the counts differ and the list is rebuilt.
    if (tabs.Count() == int(captions.size())) {
        // One tab per page already: only the captions that differ change.
        for (int i = 0; i < tabs.Count(); ++i)
            if (tabs[i] != captions[size_t(i)])
                Tab1->SetTabCaption(i, captions[size_t(i)]);
    } else {
        tabs.Clear();
        for (const std::string& t : m_designer->PageTabs)
            tabs.Add(t);
        Tab1->Tabs()->Changed();
    }
    // The selected tab always follows the designer's current page.
    Tab1->SetTabIndex(m_designer->CurPageIndex);
    m_updating = false;
}

void TfrDesignerWindow::UpdateStatus()
{
    // Calls that come before Build has made the status bar return here.
    if (!StatusBar1)
        return;
    // ShowContent runs before the position and status texts are read.
    m_designer->ShowContent();
    StatusBar1->Panels()->Items(0)->SetText(UnitsName(m_designer->Units));
    StatusBar1->Panels()->Items(1)->SetText(m_designer->PositionText());
    StatusBar1->Panels()->Items(2)->SetText(m_designer->StatusText);
}

void TfrDesignerWindow::BuildObjectMenu()
{
    TfrDesignerForm& d = *m_designer;
    // Refreshing first keeps the enabled state of the fixed items in line with the selection.
    UpdateControls();
    TMenuItem* root = Popup1->Items();
    // Removes the items added by the previous popup and keeps the seven fixed ones.
    while (root->Count() > 7)
        root->Delete(root->Count() - 1);
    // The object's items are those of the last selected object. With nothing selected, only the
    // fixed items remain.
    TfrView* v = d.SelectedCount > 0 ? d.PageObjects()[size_t(d.LastSelectedIndex())] : nullptr;
    if (!v)
        return;
    // For example, two text objects and a picture give allText and sameClass both false, so no
    // object items are added. A band anywhere in the selection ends the building at once.
    if (d.SelectedCount > 1) {
        // Several: only when all are text objects, or all of one class, and no band.
        bool allText = true, sameClass = true;
        for (TfrView* o : d.PageObjects())
            if (o->IsSelected()) {
                allText = allText && ObjectAs<TfrMemoView>(o);
                sameClass = sameClass && o->ClassName() == v->ClassName();
                if (o->Typ == gtBand)
                    return;
            }
        if (!allText && !sameClass)
            return;
    }
    // Shared so that each item's action keeps the list alive after this method returns, and finds
    // its entry by the index it captured.
    auto items = std::make_shared<std::vector<TfrMenuItem>>(BuildPopupMenu(*v));
    for (size_t i = 0; i < items->size(); ++i) {
        const TfrMenuItem& m = (*items)[i];
        auto* item = NewMenuItem(this, root, "", m.Kind == TfrMenuItem::miSeparator ? "-" : m.Caption, 0,
                                 [this, items, i] {
                                     // The chosen entry is applied to the current page, which is
                                     // then redrawn.
                                     MenuItemClick((*items)[i], m_designer->Page);
                                     m_designer->RedrawPage();
                                 });
        item->SetChecked(m.Checked);
        item->SetEnabled(m.Enabled);
    }
}

// ---- tool bars shown and their places

bool TfrDesignerWindow::ToolbarShown(int tag) const
{
    // Tags outside 0 to 6 and the inspector (5) count as not shown. The table's entry for 5 is
    // never read.
    if (tag < 0 || tag > 6 || tag == 5)
        return false;
    static const int panel[7] = {1, 2, 3, 4, 5, 0, 6};
    return Panel[panel[tag]]->Visible();
}

void TfrDesignerWindow::UpdateToolbarChecks()
{
    for (const auto& e : BarEntries) {
        TMenuItem* i = MenuItem(std::string("N_Bar") + std::to_string(e.Tag));
        // The inspector's check comes from the host. Tag 7 keeps whatever its clicks left.
        if (e.Tag == 5)
            i->SetChecked(m_designer->Host->InspectorVisible());
        else if (e.Tag != 7)
            i->SetChecked(ToolbarShown(e.Tag));
    }
}

void TfrDesignerWindow::SetGrayedButtons(bool value)
{
    // Stores the option and applies it to every button registered at this moment.
    m_designer->Options.GrayButtons = value;
    for (const auto& [name, button] : m_buttons)
        button->SetGrayedInactive(value);
}

void TfrDesignerWindow::ShowToolbar(int tag, bool show)
{
    static const int panel[7] = {1, 2, 3, 4, 5, 0, 6};
    // Tags outside 0 to 6 are ignored.
    if (tag < 0 || tag > 6)
        return;
    if (tag == 5) {
        // The check is set from what the host reports after the request, not from show.
        m_designer->Host->ShowInspector(show);
        if (TMenuItem* i = MenuItem("N_Bar5"))
            i->SetChecked(m_designer->Host->InspectorVisible());
        return;
    }
    // The bar is shown or hidden and its menu check set to match.
    Panel[panel[tag]]->SetVisible(show);
    if (TMenuItem* i = MenuItem("N_Bar" + std::to_string(tag)))
        i->SetChecked(show);
}

void TfrDesignerWindow::LoadPlaces()
{
    // The current bars and window are the defaults. LoadToolbarPlaces overwrites what it has
    // stored, with Panel[i] at places[i - 1] and the window last.
    std::vector<TfrToolbarPlace> places;
    for (int i = 1; i <= 6; ++i)
        places.push_back({"Panel" + std::to_string(i), Panel[i]->Visible(), false, Panel[i]->Left(),
                          Panel[i]->Top(), Panel[i]->Width(), Panel[i]->Height()});
    places.push_back({"Window", true, false, Left(), Top(), Width(), Height()});
    LoadToolbarPlaces(places);
    // Of each stored bar entry, only Visible is applied here.
    for (int i = 1; i <= 6; ++i)
        Panel[i]->SetVisible(places[size_t(i - 1)].Visible);
    // The extra-tools bar is at least 26 square and shows only with two tools.
    Panel[6]->SetHeight(std::max(26, Panel[6]->Height()));
    Panel[6]->SetWidth(std::max(26, Panel[6]->Width()));
    // The extra-tools bar is hidden while it holds fewer than two controls, whatever the stored
    // flag said.
    if (Panel[6]->ControlCount() < 2)
        Panel[6]->SetVisible(false);
    const auto& w = places.back();
    // A stored size of zero in either direction leaves the window where it is.
    if (w.Width > 0 && w.Height > 0)
        SetBounds(w.Left, w.Top, w.Width, w.Height);
}

void TfrDesignerWindow::SavePlaces()
{
    std::vector<TfrToolbarPlace> places;
    // The same entry order as LoadPlaces uses, so each saved bar returns to its Panel.
    for (int i = 1; i <= 6; ++i)
        places.push_back({"Panel" + std::to_string(i), Panel[i]->Visible(), false, Panel[i]->Left(),
                          Panel[i]->Top(), Panel[i]->Width(), Panel[i]->Height()});
    // A prepared page's window stands beside the inspector for that edit
    // only: the place stored is the report designer's own.
    if (m_designer->ReportMode)
        places.push_back({"Window", true, false, Left(), Top(), Width(), Height()});
    // In report mode the window's own place is saved with the bars; otherwise only the bars are
    // saved.
    SaveToolbarPlaces(places);
}

} // namespace orv::reports::designer
