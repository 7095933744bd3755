// The open sides of a mesh as chains and loops of a polyline.
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMeshOperations.h"

bool NaTPolyMesh::getBorderLoops(NaPolyLine& polyline, const std::vector<int>* triangles) {
    // With a list, a triangle's slot marks it listed for the length of the call.
    static NaTSolidBase_AddedData listed;
    if (triangles) {
        for (TriangleTag* t : m_triangles) t->addedData = nullptr;
        for (int i : *triangles)
            if (i >= 0 && i < getTriangleCount()) m_triangles[i]->addedData = &listed;
    }
    polyline.clear();
    Na3DLoops<char> loops;
    for (const SideTag* s : m_sides) {
        if (s->secondTriangle || !s->firstTriangle) continue;
        const char value = (triangles && s->firstTriangle->addedData == &listed) ? 1 : 0;
        loops.addSegment(Na3DSegment(*s->start, *s->end), value);
    }
    if (triangles)
        for (TriangleTag* t : m_triangles) t->addedData = nullptr;
    if (loops.getSegmentCount() == 0) return false;
    if (!triangles) {
        polyline.assign(loops);
        return true;
    }
    // Only the chains that touch a listed triangle, each whole.
    std::vector<std::vector<Na3DLoops<char>::SegmentIterator>> chains;
    loops.getConnectedChains(chains);
    for (const auto& chain : chains) {
        bool touches = false;
        for (const auto& it : chain) touches = touches || it.tag->value == 1;
        if (!touches) continue;
        for (const auto& it : chain)
            polyline.addSegment(Na3DSegment(*it.tag->start, *it.tag->end), 0);
    }
    return true;
}
