#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Entries of a document list (figures, group nodes) taken out at recorded positions and put back
// there, for the records that add or erase many entries in one step: one pass over the list from
// the first position on, where one entry at a time would move the rest of the list once an entry.

// Puts held entries back so that entry i ends at position indices[i] (ascending); `place` is
// called for each returning entry after it is back in the list. Positions before the first index
// keep their entries where they are, so putting back the last entries of a long list moves
// nothing else.
template <typename T, typename Place>
void naMergeBack(std::vector<T*>& list, const std::vector<T*>& held, const std::vector<int>& indices,
                 Place place) {
    const size_t kept =
        held.empty() ? list.size()
                     : std::min(list.size(), static_cast<size_t>(std::max(0, indices.front())));
    std::vector<T*> present(list.begin() + static_cast<long>(kept), list.end());
    list.resize(kept);
    list.reserve(kept + present.size() + held.size());
    size_t next = 0, fromPresent = 0;
    const size_t total = kept + present.size() + held.size();
    for (size_t k = kept; k < total; ++k) {
        if (next < held.size() && indices[next] == static_cast<int>(k)) {
            list.push_back(held[next]);
            place(next);
            ++next;
        } else if (fromPresent < present.size()) {
            list.push_back(present[fromPresent++]);
        } else if (next < held.size()) {
            // An index beyond the list (broken caller contract): keep the entry, at the end.
            list.push_back(held[next]);
            place(next);
            ++next;
        }
    }
}

// Takes the entries at the listed positions out of `list`, keeping the order of the others;
// `take` is called for each in list order, after the entries before it have been settled. Only
// the list from the first listed position on is touched.
template <typename T, typename Take>
void naTakeListed(std::vector<T*>& list, const std::vector<int>& indices, Take take) {
    const size_t size = list.size();
    // The entry added last, taken back: nothing else moves.
    if (indices.size() == 1 && indices.front() >= 0 &&
        static_cast<size_t>(indices.front()) + 1 == size) {
        T* f = list.back();
        list.pop_back();
        take(f);
        return;
    }
    size_t first = size;
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < size) first = std::min(first, static_cast<size_t>(i));
    if (first == size) return;
    std::vector<bool> marked(size - first, false);
    for (int i : indices)
        if (i >= 0 && static_cast<size_t>(i) < size) marked[static_cast<size_t>(i) - first] = true;
    std::vector<T*> rest(list.begin() + static_cast<long>(first), list.end());
    list.resize(first);
    for (size_t i = 0; i < rest.size(); ++i) {
        if (marked[i])
            take(rest[i]);
        else
            list.push_back(rest[i]);
    }
}
