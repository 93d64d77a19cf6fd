/*
 * Builds a scrolling column of tick boxes, one per Add, each stacked below the last and reporting
 * its own position through OnClickCheck only when the user changes it.
 */
#include "installer/TCheckList.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Containers.h"

namespace orv::installer {

using namespace orv::platform::ui;

namespace {
constexpr int ItemHeight = 20;
}

TCheckList::TCheckList(platform::component::TComponent* owner, TWinControl* parent)
    : m_owner(owner), m_box(new TScrollBox(owner))
{
    m_box->SetParent(parent);
}

void TCheckList::Add(const std::string& caption, bool checked)
{
    auto* item = new TCheckBox(m_owner);
    item->SetParent(m_box);
    // Rows stack by ItemHeight: the third item added (Count 2) is placed at y = 2 + 2 * 20 = 42.
    item->SetBounds(4, 2 + Count() * ItemHeight, 300, ItemHeight);
    item->SetCaption(caption);
    item->SetChecked(checked);
    // The position is captured by value when the item is added; items are never removed here, so
    // it stays the item's index in m_items.
    const int index = Count();
    item->OnClick.Set([this, index](platform::component::TObject*) {
        if (!m_updating && OnClickCheck)
            OnClickCheck(index);
    });
    m_items.push_back(item);
}

bool TCheckList::Checked(int index) const
{
    return Item(index)->Checked();
}

void TCheckList::SetChecked(int index, bool checked)
{
    // The flag is raised only around this change, so the item's OnClick handler skips OnClickCheck
    // during it.
    m_updating = true;
    Item(index)->SetChecked(checked);
    m_updating = false;
}

std::string TCheckList::Caption(int index) const
{
    return Item(index)->Caption();
}

} // namespace orv::installer
