// New meshes from subsets of a mesh's triangles: the selected part (detachPart) and the islands
// of triangles joined through shared sides (divSolids), each with the source index of every new
// triangle so that the figure can carry its per-triangle data across.
#include <utility>

#include "mesh/NaTPolyMeshOperations.h"

namespace {

using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;

class NaTPolyMesh_AddedDataForDivSolids : public NaTSolidBase_AddedData {
public:
    bool visited = false;
    int index = 0;
};

NaTPolyMesh_AddedDataForDivSolids* record(const Tri* t) {
    return static_cast<NaTPolyMesh_AddedDataForDivSolids*>(t->addedData);
}

}  // namespace

bool NaTPolyMesh::detachPart(NaTPolyMesh*& newMesh, std::vector<int>& indexMap,
                             const std::vector<bool>& selection, NaTPolyMeshPartEraser& eraser) {
    const int n = getTriangleCount();
    if (n == 0 || static_cast<int>(selection.size()) != n) return false;
    bool any = false;
    for (bool b : selection) any = any || b;
    if (!any) return false;

    auto* part = new NaTPolyMesh;
    std::vector<int> map;
    for (int i = 0; i < n; ++i) {
        if (!selection[static_cast<size_t>(i)]) continue;
        // A degenerate triangle is refused and so left out of the new mesh and the map.
        if (part->addTriangle(m_triangles[i]->geometry(), 0)) map.push_back(i);
    }
    part->lock();
    if (!eraser.eraseParts(selection)) {
        delete part;
        return false;
    }
    lock();
    newMesh = part;
    indexMap = std::move(map);
    return true;
}

void NaTPolyMesh::divSolids(std::vector<NaTPolyMesh*>& meshes,
                            std::vector<std::vector<int>>& indexMaps) {
    const int n = getTriangleCount();
    std::vector<NaTPolyMesh_AddedDataForDivSolids> records(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        records[static_cast<size_t>(i)].index = i;
        m_triangles[i]->addedData = &records[static_cast<size_t>(i)];
    }
    // Island numbers by a walk across shared sides from the lowest unvisited triangle.
    std::vector<int> island(static_cast<size_t>(n), -1);
    int islands = 0;
    std::vector<std::pair<const Side*, Tri*>> stack;
    auto visit = [&](Tri* t, const Side* except, int number) {
        record(t)->visited = true;
        island[static_cast<size_t>(record(t)->index)] = number;
        for (const Side* s : t->sides) {
            if (s == except || !s->secondTriangle) continue;
            stack.emplace_back(s, s->otherTriangle(t));
        }
    };
    for (int i = 0; i < n; ++i) {
        if (record(m_triangles[i])->visited) continue;
        const int number = islands++;
        visit(m_triangles[i], nullptr, number);
        while (!stack.empty()) {
            const auto [side, neighbour] = stack.back();
            stack.pop_back();
            if (!record(neighbour)->visited) visit(neighbour, side, number);
        }
    }
    for (Tri* t : m_triangles) t->addedData = nullptr;

    // Each island's triangles in their source order, so that a mesh of one island keeps its
    // triangle order (and the figure its per-triangle data as it was). An island whose every
    // triangle is refused makes no mesh.
    std::vector<NaTPolyMesh*> made(static_cast<size_t>(islands), nullptr);
    std::vector<std::vector<int>> maps(static_cast<size_t>(islands));
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(island[static_cast<size_t>(i)]);
        if (!made[k]) made[k] = new NaTPolyMesh;
        if (made[k]->addTriangle(m_triangles[i]->geometry(), 0)) maps[k].push_back(i);
    }
    for (size_t k = 0; k < made.size(); ++k) {
        if (maps[k].empty()) {
            delete made[k];
            continue;
        }
        made[k]->lock();
        meshes.push_back(made[k]);
        indexMaps.push_back(std::move(maps[k]));
    }
}
