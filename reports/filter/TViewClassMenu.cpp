/*
 * Reads the view classes of one view and class mode into a popup menu, one item per row in
 * item-position order. Each item's class configuration is owned by m_confs, at the index stored in
 * the item's tag. Fill rebuilds from scratch through Clear, Popup either clicks a lone item or
 * opens the menu, and Configuration maps an item back through its tag.
 */
#include "reports/filter/TViewClassMenu.h"

#include "core/CloseGuard.h"
#include "core/Tdm.h"
#include "objects/ViewConfiguration.h"
#include "platform/db/IBSQL.h"
#include "platform/ui/Control.h"
#include "platform/ui/Menus.h"

#include <string>

using namespace orv::platform;

namespace orv::reports::filter {

TViewClassMenu::TViewClassMenu(component::TComponent* owner) : m_menu(new ui::TPopupMenu(owner)) {}

TViewClassMenu::~TViewClassMenu()
{
    // A menu with an owner goes with it; the items' configurations are ours.
    if (!m_menu->Owner())
        delete m_menu;
}

int TViewClassMenu::Count() const { return m_menu->Items()->Count(); }

void TViewClassMenu::Clear()
{
    // Items go before the configurations their click handlers point into.
    m_menu->Items()->Clear();
    m_confs.clear();
}

void TViewClassMenu::Fill(int viewID, char classMode, TClick onClick)
{
    Clear();
    core::Tdm& dm = *core::dm;
    db::TIBSQL& q = *dm.qeRead;
    core::CloseGuard guard{q};
    // The mode is one of the fixed letters, never outside text.
    const std::string mode(1, classMode);
    // The language binds twice: it picks the class rows and the translation that gives the
    // filter's class and title, while the outer join still yields a row for a class without a
    // filter.
    q.SetSQL("select L.Name, L.FilterID, L.xClass, L.Title, FT.EXTRA1 FilterClass, FT.TITLE FilterTitle "
             "from KSN$VL_TABLEVIEW_CLASS L left outer join KSN$TRANSLATE_SYS FT on FT.ID=L.FilterID and "
             "FT.LangID=:LANGID where L.CLASSMODE=:CLASSMODE and L.ViewID=:ViewID and L.LANGID=:LANGID"
             " order by L.ITEMPOS");
    q.ParamByName("CLASSMODE").SetAsString(mode);
    q.ParamByName("VIEWID").SetAsInteger(viewID);
    q.ParamByName("LANGID").SetAsInteger(dm.Lang().ID());
    q.ExecQuery();
    for (; !q.Eof(); q.Next()) {
        auto conf = std::make_unique<objects::TClassConfiguration>(nullptr, -1);
        conf->ClassMode = classMode;
        conf->Title = q.FieldByName("TITLE").AsString();
        conf->FilterID = q.FieldByName("FILTERID").AsInteger();
        conf->ClassName = q.FieldByName("XCLASS").AsString();
        conf->Name = q.FieldByName("NAME").AsString();
        conf->FilterClass = q.FieldByName("FILTERCLASS").AsString();
        conf->FilterTitle = q.FieldByName("FILTERTITLE").AsString();
        auto* item = new ui::TMenuItem(m_menu);
        std::string caption = conf->Title;
        // Caption falls back from Title to Name to ClassName: empty Title with Name "X" gives "X";
        // with both empty the class name is used.
        if (caption.empty())
            caption = conf->Name.empty() ? conf->ClassName : conf->Name;
        item->SetCaption(caption);
        // Set before the push, so the tag equals the index the configuration takes in m_confs.
        item->SetTag(static_cast<int>(m_confs.size()));
        const objects::TClassConfiguration* c = conf.get();
        // c points into m_confs and stays valid until Clear or destruction.
        item->OnClick.Set([onClick, c](component::TObject*) {
            if (onClick)
                onClick(*c);
        });
        m_confs.push_back(std::move(conf));
        m_menu->Items()->Add(item);
    }
}

void TViewClassMenu::Popup(bool runSingle, ui::TControl* control)
{
    const int n = Count();
    if (n == 0)
        return;
    if (runSingle && n == 1) {
        m_menu->Items()->Items(0)->Click();
        return;
    }
    // Without a control the menu opens at screen point (0,0).
    const ui::TPoint p = control ? control->ClientToScreen(ui::TPoint{0, 0}) : ui::TPoint{0, 0};
    m_menu->Popup(p.X, p.Y);
}

const objects::TClassConfiguration* TViewClassMenu::Configuration(const ui::TMenuItem* item) const
{
    // The parent check keeps an item of another menu with a matching tag from being taken as one
    // of ours.
    if (!item || item->Parent() != m_menu->Items())
        return nullptr;
    const int tag = item->Tag();
    return tag >= 0 && tag < static_cast<int>(m_confs.size()) ? m_confs[static_cast<size_t>(tag)].get() : nullptr;
}

} // namespace orv::reports::filter
