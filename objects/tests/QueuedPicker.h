#pragma once

// The explorer's object picker as window tests stand in for it: each time a
// window asks for an object it is handed the next one queued in picks.

#include "objects/KsControls.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace orv::objects::test {

// picks (and roots, which gets the root folder each request offered) must
// outlive the picker: SetObjectPicker(nullptr) takes it away.
inline void SetQueuedPicker(std::deque<int>& picks, std::vector<int>* roots = nullptr)
{
    SetObjectPicker([&picks, roots](platform::ui::TCustomForm*, const std::string& field, const TPickCallback& pick,
                                    int root, int, TPickKind) {
        ASSERT_FALSE(picks.empty());
        if (roots)
            roots->push_back(root);
        const int id = picks.front();
        picks.pop_front();
        pick(nullptr, id, field);
    });
}

} // namespace orv::objects::test
