#pragma once
#include <utility>
#include <vector>

namespace gif {

// The one sort of the colour map optimiser: quicksort with Hoare partitioning around the middle
// element. It is not stable, and which of two equal elements comes first decides which colour
// gets which index, so the exact procedure matters (two equal elements exchange places).
// before(a, b): a goes before b.
template <class T, class Before>
void ListSort(std::vector<T>& list, int left, int right, Before before)
{
    int i;
    do {
        i = left;
        int j = right;
        const T pivot = list[size_t((left + right) / 2)];
        do {
            while (before(list[size_t(i)], pivot))
                ++i;
            while (before(pivot, list[size_t(j)]))
                --j;
            if (i <= j) {
                if (i != j)
                    std::swap(list[size_t(i)], list[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            ListSort(list, left, j, before);
        left = i;
    } while (i < right);
}

template <class T, class Before>
void ListSort(std::vector<T>& list, Before before)
{
    if (list.size() >= 2)
        ListSort(list, 0, int(list.size()) - 1, before);
}

} // namespace gif
