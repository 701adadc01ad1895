#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

// Ordering by start for the lists a render makes: any entry with a `time.start` (rendered notes,
// play-head and cue marks, and the small records the pattern render works with). Message thread.

namespace Kelvra::Sequencer
{
template <typename Entry>
bool startsBefore (const Entry& a, const Entry& b) noexcept
{
    return a.time.start < b.time.start;
}

/** Sorts the entries of `list` from `first` on by start; those before are not touched. Renders
    are mostly sorted already, or sorted but for a few entries added at the end: a sorted list
    costs one look at each entry, a few entries out of place are moved into it one by one (keeping
    the order of equal starts), and anything else is sorted with no order among equal starts. */
template <typename Entry>
void sortByStartFrom (std::vector<Entry>& list, std::size_t first = 0)
{
    const auto begin = list.begin() + (std::ptrdiff_t) std::min (first, list.size());
    const auto unsorted = std::is_sorted_until (begin, list.end(), startsBefore<Entry>);

    if (unsorted == list.end())
        return;

    if (list.end() - unsorted <= 8)
    {
        for (auto it = unsorted; it != list.end(); ++it)
            std::rotate (std::upper_bound (begin, it, *it, startsBefore<Entry>), it, it + 1);

        return;
    }

    std::sort (begin, list.end(), startsBefore<Entry>);
}
} // namespace Kelvra::Sequencer
