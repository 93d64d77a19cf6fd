// The explorer's controls: the bottom strip with the picker's and the edit's
// buttons, the tool bar, the folder tree's pane and the views' pane.
#include "objects/explorer/TfmExplorer.h"

#include "objects/TExplTabContainer.h"
#include "objects/TfrGroupFrame.h"
#include "objects/ViewConfiguration.h"

#include "core/Tdm.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"
#include "platform/ui/Glyphs.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"

#include <functional>

namespace orv::objects {

using namespace orv::platform;
using namespace orv::platform::ui;

// Every control is made in code and given its parent and alignment as it is created; pnMain,
// aligned to the client, gets the space left by the bottom strip, the tool column, the left pane
// and the splitter.
void TfmExplorer::BuildControls()
{
    // A 36-pixel strip holding the date label, the picker's buttons at the right and the edit
    // buttons.
    pnBottom = new TPanel(this);
    pnBottom->SetName("pnBottom");
    pnBottom->SetParent(this);
    pnBottom->SetCaption("");
    pnBottom->SetHeight(36);
    pnBottom->SetAlign(alBottom);
    lbDATE = new TLabel(this);
    lbDATE->SetName("lbDATE");
    lbDATE->SetParent(pnBottom);
    lbDATE->SetBounds(6, 2, 200, 32);
    lbDATE->SetCaption("");

    // Every button is 72 wide and 25 high at top 5; the lefts 4, 82 and 160 leave 6 pixels between
    // neighbours (4 + 72 = 76, 82 − 76 = 6).
    auto makeButton = [this](TWinControl* parent, const char* name, const char* caption, int left) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(parent);
        b->SetCaption(caption);
        b->SetBounds(left, 5, 72, 25);
        return b;
    };
    // Hidden at creation; 160 wide fits the two buttons at 4 and 82, the second ending at 154.
    pnRButton = new TPanel(this);
    pnRButton->SetName("pnRButton");
    pnRButton->SetParent(pnBottom);
    pnRButton->SetCaption("");
    pnRButton->SetBevelOuter(bvNone);
    pnRButton->SetWidth(160);
    pnRButton->SetAlign(alRight);
    pnRButton->SetVisible(false);
    btROK = makeButton(pnRButton, "btROK", "&OK", 4);
    btROK->SetDefault(true);
    // OK is the default button, so Enter runs PickOKClick; Cancel is marked as cancel, so Esc
    // closes the window.
    btROK->OnClick.Set([this](component::TObject*) { PickOKClick(); });
    btRCancel = makeButton(pnRButton, "btRCancel", "&Cancel", 82);
    btRCancel->SetCancel(true);
    btRCancel->OnClick.Set([this](component::TObject*) { Close(); });

    pnLButton = new TPanel(this);
    pnLButton->SetName("pnLButton");
    pnLButton->SetParent(pnBottom);
    pnLButton->SetCaption("");
    pnLButton->SetBevelOuter(bvNone);
    // Placed at a fixed left of 250; 240 wide fits the three buttons, the last ending at 160 + 72
    // = 232.
    pnLButton->SetBounds(250, 0, 240, 34);
    pnLButton->SetVisible(false);
    btLOK = makeButton(pnLButton, "btLOK", "&OK", 4);
    btLOK->OnClick.Set([this](component::TObject*) { PostEdit(); });
    // Shown only while an object is edited: then Enter saves it, as in a
    // dialog; Esc asks about what was typed (EscapeEdit), the Cancel button
    // clicked drops it.
    btLOK->SetDefault(true);
    btLCancel = makeButton(pnLButton, "btLCancel", "&Cancel", 82);
    btLCancel->OnClick.Set([this](component::TObject*) { CancelEdit(); });
    btLNext = makeButton(pnLButton, "btLNext", ">>", 160);
    // Moves focus to the control after the active one among its parent's controls. The loop stops
    // before the last control, so the last one has no successor; when there is no active control,
    // no parent, or the next control is not windowed, nothing happens.
    btLNext->OnClick.Set([this](component::TObject*) {
        if (TWinControl* c = ActiveControl())
            if (TWinControl* p = c->Parent())
                for (size_t i = 0, n = p->ControlCount(); i + 1 < n; ++i)
                    if (p->Controls(static_cast<int>(i)) == c)
                        if (auto* next = dynamic_cast<TWinControl*>(p->Controls(static_cast<int>(i + 1))))
                            return next->SetFocus();
    });

    // A 32-wide column at the right edge; every tool button is made 26 × 26 at (3, 3), hidden and
    // disabled.
    ToolsScroll = new TPanel(this);
    ToolsScroll->SetName("ToolsScroll");
    ToolsScroll->SetParent(this);
    ToolsScroll->SetCaption("");
    ToolsScroll->SetBevelOuter(bvNone);
    ToolsScroll->SetWidth(32);
    ToolsScroll->SetAlign(alRight);
    auto tool = [this](const char* name, const char* caption, TGlyph glyph, const char* hint,
                       std::function<void()> action) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(ToolsScroll);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        b->SetBounds(3, 3, 26, 26);
        SetGlyph(b, glyph);
        b->SetVisible(false);
        b->SetEnabled(false);
        // The action is called without a check, so each one passed in must be set; every call
        // below passes a lambda.
        b->OnClick.Set([action = std::move(action)](component::TObject*) { action(); });
        return b;
    };
    // Builds an action that calls the given member on the active container's current frame; with
    // no active container or no current frame the click does nothing.
    auto onFrame = [this](void (TfrGroupFrame::*op)()) {
        return [this, op] {
            if (ActiveContainer && ActiveContainer->CurrentFrame)
                (ActiveContainer->CurrentFrame->*op)();
        };
    };
    // PrintClick first lets the current frame print and falls back to the view's print classes.
    btPrint = tool("btPrint", "P", TGlyph::Print, "Print document (Ctrl+P)", [this] { PrintClick(); });
    btInsert = tool("btInsert", "+", TGlyph::Insert, "Insert object", onFrame(&TfrGroupFrame::InsertObject));
    btEdit = tool("btEdit", "E", TGlyph::Edit, "Modify object", onFrame(&TfrGroupFrame::EditObject));
    btDelete = tool("btDelete", "-", TGlyph::Delete, "Delete object", [this] { DeleteCurrent(true); });
    btAmnt = tool("btAmnt", "B", TGlyph::Balance, "Object balance", onFrame(&TfrGroupFrame::ShowBalance));
    btTrn = tool("btTrn", "T", TGlyph::Transactions, "Object transactions", onFrame(&TfrGroupFrame::ShowTransactions));
    // The shared popup is refilled with the view's run classes and opened beside this button.
    btRunCmd = tool("btRunCmd", "R", TGlyph::RunCommand, "Run command", [this] {
        FillClassMenu(cmRun);
        PopupAt(btRunCmd);
    });
    btFilter = tool("btFilter", "F", TGlyph::Filter, FilterHint, onFrame(&TfrGroupFrame::ShowFilter));
    btFind = tool("btFind", "?", TGlyph::Find, "Find (Ctrl+F)", onFrame(&TfrGroupFrame::Find));
    btSearchNext = tool("btSearchNext", ">", TGlyph::FindNext, "Search Next", onFrame(&TfrGroupFrame::FindNext));
    btSearchPrior = tool("btSearchPrior", "<", TGlyph::FindPrior, "Search Prior", onFrame(&TfrGroupFrame::FindPrior));

    pnLeft = new TPanel(this);
    pnLeft->SetName("pnLeft");
    pnLeft->SetParent(this);
    pnLeft->SetCaption("");
    pnLeft->SetBevelOuter(bvNone);
    pnLeft->SetWidth(245);
    pnLeft->SetAlign(alLeft);
    // Records the changed placement and, while an object is edited, places the edit buttons again
    // after each resize of the left pane.
    pnLeft->OnResize.Set([this](component::TObject*) {
        NotePlacementChanged();
        if (EditMode())
            PlaceEditButtons();
    });
    // The side container's edit views share the left pane with the tree.
    pnLeftView = new TPanel(this);
    pnLeftView->SetName("pnLeftView");
    pnLeftView->SetParent(pnLeft);
    pnLeftView->SetCaption("");
    pnLeftView->SetBevelOuter(bvNone);
    // Hidden at creation; 220 high at the bottom of the left pane, with the tree filling the space
    // above it.
    pnLeftView->SetHeight(220);
    pnLeftView->SetAlign(alBottom);
    pnLeftView->SetVisible(false);
    tbcLeft = new TTabControl(this);
    tbcLeft->SetName("tbcLeft");
    tbcLeft->SetParent(pnLeftView);
    tbcLeft->SetHeight(23);
    tbcLeft->SetAlign(alTop);
    tbcLeft->SetVisible(false);
    tvMain = new TTreeView(this);
    tvMain->SetName("tvMain");
    tvMain->SetParent(pnLeft);
    tvMain->SetAlign(alClient);
    tvMain->SetReadOnly(true);
    tvMain->SetHideSelection(false);
    tvMain->SetVisible(false);
    // The image list is attached only when the data module and its list exist; otherwise the tree
    // has no images.
    if (core::dm && core::dm->ilMain)
        tvMain->SetImages(core::dm->ilMain.get());

    Splitter = new TSplitter(this);
    Splitter->SetName("Splitter");
    Splitter->SetParent(this);
    Splitter->SetAlign(alLeft);
    // A left of 250 places the splitter just right of the 245-wide left pane among the
    // left-aligned controls.
    Splitter->SetLeft(250);

    pnMain = new TPanel(this);
    pnMain->SetName("pnMain");
    pnMain->SetParent(this);
    pnMain->SetCaption("");
    pnMain->SetBevelOuter(bvNone);
    pnMain->SetAlign(alClient);
    // A 23-high tab strip at the top of the main pane, hidden at creation.
    tbcView = new TTabControl(this);
    tbcView->SetName("tbcView");
    tbcView->SetParent(pnMain);
    tbcView->SetHeight(23);
    tbcView->SetAlign(alTop);
    tbcView->SetVisible(false);

    // One popup shared by the print and run-command buttons; FillClassMenu clears and refills it
    // on each use.
    ppTemp = new TPopupMenu(this);
    ppTemp->SetName("ppTemp");
}

} // namespace orv::objects
