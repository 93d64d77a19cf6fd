#pragma once

#include "core/KsHelpers.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace orv::core {

// A list kept in the order of a compare callback. Adding only marks it
// unsorted; a search sorts it first and then bisects, so a run of adds
// costs one sort.
template <class T>
class TSortedList
{
public:
    // Negative when a comes before b, 0 when equal, positive after.
    using TCompare = std::function<int(const T& a, const T& b)>;

    explicit TSortedList(TCompare compare) : m_compare(std::move(compare)) {}

    int Count() const { return static_cast<int>(m_items.size()); }
    const T& Items(int index) const { return m_items.at(static_cast<size_t>(index)); }
    bool Sorted() const { return m_sorted; }

    void Add(T item)
    {
        m_items.push_back(std::move(item));
        m_sorted = m_items.size() < 2;
    }
    // Removes the first item equal to item in the list's order; false when none.
    bool Remove(const T& item)
    {
        int index;
        if (!Find(item, index))
            return false;
        m_items.erase(m_items.begin() + index);
        return true;
    }
    void Clear()
    {
        m_items.clear();
        m_sorted = true;
    }
    // Stable, so equal items keep the order they were added in.
    void Sort()
    {
        if (m_sorted)
            return;
        std::stable_sort(m_items.begin(), m_items.end(),
                         [this](const T& a, const T& b) { return m_compare(a, b) < 0; });
        m_sorted = true;
    }
    // Index: the first equal item when found, else where key would go.
    bool Find(const T& key, int& index)
    {
        Sort();
        return FindInSortedList(m_items, m_compare, key, index);
    }

private:
    TCompare m_compare;
    std::vector<T> m_items;
    bool m_sorted = true;
};

} // namespace orv::core
