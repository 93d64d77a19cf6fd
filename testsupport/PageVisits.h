#pragma once

// Opens every tab of a window as a person's clicks on them do (each click
// runs the page control's change events), ending on the first tab.

#include "platform/component/Object.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/WinControl.h"

#include <QTabBar>
#include <QTabWidget>

#include <vector>

namespace orv::testing {

inline void OpenEveryPage(platform::ui::TWinControl& root)
{
    using platform::component::ObjectAs;
    // A page opened may add controls (the rows it loads).
    const std::vector<platform::ui::TControl*> controls = root.ControlList();
    for (platform::ui::TControl* c : controls) {
        if (auto* pc = ObjectAs<platform::ui::TPageControl>(c)) {
            auto* tabs = static_cast<QTabWidget*>(pc->Widget());
            platform::ui::TTabSheet* first = nullptr;
            for (int i = 0; i < pc->PageCount(); ++i)
                if (pc->Pages(i)->TabVisible()) {
                    first = first ? first : pc->Pages(i);
                    tabs->setCurrentWidget(pc->Pages(i)->Widget());
                }
            if (first)
                tabs->setCurrentWidget(first->Widget());
        } else if (auto* tc = ObjectAs<platform::ui::TTabControl>(c)) {
            auto* bar = tc->Widget()->findChild<QTabBar*>();
            for (int i = 0; bar && i < bar->count(); ++i)
                bar->setCurrentIndex(i);
            if (bar && bar->count() > 0)
                bar->setCurrentIndex(0);
        }
        if (auto* w = ObjectAs<platform::ui::TWinControl>(c))
            OpenEveryPage(*w);
    }
}

} // namespace orv::testing
