#pragma once

#include <utility>
#include <vector>

class Na3DViewFigureBase;
class Na3DViewFigureBlock;
class Na3DViewFigureGroup;
class Na3DViewMaterial;

// What a read of an exchange file makes besides its figures (the groups of layers, the parts of
// blocks, the materials of colours), held apart from the document until the read is complete:
// a broken or cancelled read is dropped without the document ever seeing it, and the reading
// thread never changes lists the views or panes are reading. The user-interface thread hands
// the items to the document (naCommitExchangeItems) or drops them (discard, or the destructor).
//
// `memberships` pairs a figure of the read with the group it joins: one of `groups`, or a group
// of the document (a layer named like it). The figures themselves are not owned here.
struct NaExchangeItems {
    NaExchangeItems() = default;
    NaExchangeItems(const NaExchangeItems&) = delete;
    NaExchangeItems& operator=(const NaExchangeItems&) = delete;
    NaExchangeItems(NaExchangeItems&& other) noexcept { *this = std::move(other); }
    NaExchangeItems& operator=(NaExchangeItems&& other) noexcept;
    ~NaExchangeItems() { discard(); }

    std::vector<Na3DViewFigureGroup*> groups;
    std::vector<Na3DViewFigureBlock*> parts;
    std::vector<Na3DViewMaterial*> materials;
    std::vector<std::pair<Na3DViewFigureBase*, Na3DViewFigureGroup*>> memberships;

    bool empty() const { return groups.empty() && parts.empty() && materials.empty(); }
    // Deletes the parts (with their figures), the groups and the materials.
    void discard();
};
