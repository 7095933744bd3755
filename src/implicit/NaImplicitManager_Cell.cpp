// One lattice cell turned into surface polygons.
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitCaseTable.h"
#include "implicit/NaImplicitManager.h"

// Turns one lattice cell into polygons around the zero level of the field. The cell's corners are
// evaluated, or fetched from the corner cache, and the signs of the eight values pick a row of the
// case table. That row lists the crossed edges, which become interpolated vertices, and the
// polygons, which point into those vertices. Corner numbers carry the i step in bit 0, j in bit 1
// and k in bit 2, and the corner lookup, the edge code and the case index must all agree on this.
// Corner records must exist before a cell is polygonised.
template <class T>
typename NaImplicitManager<T>::Corner* NaImplicitManager<T>::cornerAt(int i, int j, int k,
                                                                      Factor* const* list,
                                                                      int count) {
    Corner* record = nullptr;
    // A hit ignores the factor list, so whichever cell reaches a corner first decides its value
    // and colour for the cells that follow.
    if (m_cornerCache && m_cornerCache->find(record, i, j, k)) return record;
    double p[3];
    latticePoint(i, j, k, p);
    // Passing true leaves the record in the manager's own store, so callers share the pointer and
    // must not delete it.
    record = evaluateWithColor(p[0], p[1], p[2], list, count, true);
    if (m_cornerCache) m_cornerCache->insert(i, j, k, record);
    return record;
}

template <class T>
typename NaImplicitManager<T>::Corner* NaImplicitManager<T>::cellCorner(int i, int j, int k,
                                                                        int corner,
                                                                        Factor* const* list,
                                                                        int count) {
    // Corner 5 is binary 101, which gives (i + 1, j, k + 1).
    return cornerAt(i + (corner & 1), j + ((corner >> 1) & 1), k + ((corner >> 2) & 1), list,
                    count);
}

template <class T>
void NaImplicitManager<T>::edgeVertex(Corner& colour, NaImplicitManager_FPoint& vertex,
                                      const Corner* A, const Corner* B, int a, int b,
                                      const Voxel& cell, Factor* const* list, int count) {
    // Computed from the lower end of the edge whatever order the table lists it in, so that the
    // cells sharing a lattice edge put their vertices at exactly the same place.
    if (a > b) {
        // Records and numbers swap together, so that A stays the record of corner a.
        std::swap(A, B);
        std::swap(a, b);
    }
    // Magnitudes locate the zero only when the ends have opposite signs: values -1 and 3 give L =
    // 1, N = 4 and t = 0.25.
    const double L = std::fabs(A->value), M = std::fabs(B->value), N = L + M;
    double t;
    // With both ends almost zero the ratio would be noise or 0/0, so the midpoint is taken
    // instead.
    if (N > 0.00005f) {
        t = L / N;
        // Crossings close to an end move onto it. With m_snap at 0.1, t = 0.04 becomes 0 and t =
        // 0.95 becomes 1. The colour is blended afterwards, so it follows the snapped position.
        if (t < m_snap)
            t = 0;
        else if (M / N < m_snap)
            t = 1;
        colour.colour = A->colour + (B->colour - A->colour) * static_cast<float>(t);
    } else {
        t = 0.5;
        colour.colour = (A->colour + B->colour) * 0.5f;
    }
    colour.value = 0;
    double pa[3], pb[3];
    latticePoint(cell.i + (a & 1), cell.j + ((a >> 1) & 1), cell.k + ((a >> 2) & 1), pa);
    latticePoint(cell.i + (b & 1), cell.j + ((b >> 1) & 1), cell.k + ((b >> 2) & 1), pb);
    const double* o = m_vertexOrigin;
    // The origin is subtracted in double before narrowing to float; the other order would lose the
    // low digits of coordinates far from zero.
    vertex.x = static_cast<float>((pa[0] - o[0]) + t * (pb[0] - pa[0]));
    vertex.y = static_cast<float>((pa[1] - o[1]) + t * (pb[1] - pa[1]));
    vertex.z = static_cast<float>((pa[2] - o[2]) + t * (pb[2] - pa[2]));
    // A zero normal is what remains with flat display, without a hash, or where the field has no
    // usable slope.
    vertex.nx = vertex.ny = vertex.nz = 0;
    if (!m_smooth || !m_normalHash) return;

    // One normal per lattice edge, shared by the four cells around it within one pass. The key
    // is the edge's lower corner doubled, plus 1 along the edge's own axis: unique per edge.
    const int X = cell.i + (a & 1), Y = cell.j + ((a >> 1) & 1), Z = cell.k + ((a >> 2) & 1);
    // The ends of a cell edge differ in a single bit, so this is 1, 2 or 4 for an edge along i, j
    // or k.
    const int axis = a ^ b;
    // An edge leaving lattice point (3, 5, 2) along j gets the key (6, 11, 4); the one along i
    // gets (7, 10, 4).
    const int kx = 2 * X + (axis == 1 ? 1 : 0), ky = 2 * Y + (axis == 2 ? 1 : 0),
              kz = 2 * Z + (axis == 4 ? 1 : 0);
    NaImplicitManager_FPoint* known = nullptr;
    if (m_normalHash->find(known, kx, ky, kz)) {
        vertex.nx = known->nx;
        vertex.ny = known->ny;
        vertex.nz = known->nz;
        return;
    }
    // At the vertex as stored. The step is a power of two times 0.0005 (see lengthUnit).
    const Na3DPoint w = positionOf(vertex);
    const double h = 0.0005f * m_lengthUnit;
    // Forward differences, taken as f0 minus the shifted value, so the normal points towards the
    // falling field. They are not divided by h because only the direction survives the
    // normalisation.
    const double f0 = evaluate(list, count, w.x, w.y, w.z);
    const double fx = evaluate(list, count, w.x + h, w.y, w.z);
    const double fy = evaluate(list, count, w.x, w.y + h, w.z);
    const double fz = evaluate(list, count, w.x, w.y, w.z + h);
    const float n[3] = {static_cast<float>(f0 - fx), static_cast<float>(f0 - fy),
                        static_cast<float>(f0 - fz)};
    const double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    if (len > 1e-14) {
        vertex.nx = static_cast<float>(n[0] / len);
        vertex.ny = static_cast<float>(n[1] / len);
        vertex.nz = static_cast<float>(n[2] / len);
    }
    // Stored even when the normal stayed zero, so the other cells on this edge repeat the result
    // instead of evaluating again.
    m_normalHash->insert(kx, ky, kz, &vertex);
}

template <class T>
void NaImplicitManager<T>::polygonizeCell(Voxel& cell, Corner* const corners[8],
                                          Factor* const* list, int count) {
    // Bit c is set when corner c is negative, and a value of exactly 0 leaves it clear. Negative
    // corners 0 and 3 give 1 + 8 = 9.
    int m = 0;
    for (int c = 0; c < 8; ++c)
        if (corners[c]->value < 0) m |= 1 << c;
    // A row holds the edge count, two corner numbers per edge, the polygon count, then for each
    // polygon its vertex count and that many edge indices. A lone triangle takes 1 + 6 + 1 + 1 + 3
    // = 12 bytes.
    const signed char* p = NaImplicitCaseTable::bytes() + NaImplicitCaseTable::offsets()[m];
    const int edgeCount = *p++;
    // Every array of the cell comes from one block: the row gives the sizes before anything
    // is made.
    const signed char* q = p + 2 * edgeCount;
    const int polygonCount = *q++;
    int slots = 0;
    for (int k = 0; k < polygonCount; ++k) {
        const int n = *q++;
        slots += n;
        q += n;
    }
    // The arrays lie back to back without padding, so each one must end where the next type may
    // start. Changing these types or the carving order means revisiting these conditions.
    static_assert(alignof(Corner) <= alignof(std::max_align_t) &&
                  alignof(NaImplicitManager_Polygon) <= alignof(Corner) &&
                  sizeof(Corner) % alignof(NaImplicitManager_Polygon) == 0 &&
                  sizeof(NaImplicitManager_Polygon) % alignof(void*) == 0);
    ::operator delete(cell.storage);
    // Cleared before the allocation, which may throw; otherwise the cell would keep a pointer to
    // freed memory.
    cell.storage = nullptr;
    const size_t bytes = sizeof(Corner) * edgeCount +
                         sizeof(NaImplicitManager_Polygon) * polygonCount +
                         (sizeof(void*) * 2) * slots + sizeof(NaImplicitManager_FPoint) * edgeCount;
    char* block = bytes ? static_cast<char*>(::operator new(bytes)) : nullptr;
    cell.storage = block;
    // Takes the next n objects from the block and constructs them in place; an empty array becomes
    // null. The calls must add up to exactly the byte count computed above.
    auto carve = [&block]<class R>(R*& out, int n) {
        out = n ? reinterpret_cast<R*>(block) : nullptr;
        for (int k = 0; k < n; ++k) new (out + k) R();
        block += sizeof(R) * n;
    };
    carve(cell.colours, edgeCount);
    carve(cell.polygons, polygonCount);
    carve(cell.vertexPointers, slots);
    carve(cell.colourPointers, slots);
    carve(cell.vertices, edgeCount);
    cell.vertexCount = edgeCount;
    for (int e = 0; e < edgeCount; ++e) {
        const int a = p[0], b = p[1];
        p += 2;
        edgeVertex(cell.colours[e], cell.vertices[e], corners[a], corners[b], a, b, cell, list,
                   count);
    }
    ++p;  // the polygon count
    cell.polygonCount = polygonCount;
    if (polygonCount == 0) return;
    int used = 0;
    for (int k = 0; k < polygonCount; ++k) {
        NaImplicitManager_Polygon& poly = cell.polygons[k];
        const int n = *p++;
        poly.count = n;
        // Each polygon gets its own slice of the two pointer arrays. Polygons that use the same
        // edge point at one vertex, so they share its position, normal and colour.
        poly.vertices = cell.vertexPointers + used;
        poly.colours = cell.colourPointers + used;
        for (int v = 0; v < n; ++v) {
            const int e = *p++;
            poly.vertices[v] = &cell.vertices[e];
            poly.colours[v] = &cell.colours[e];
        }
        used += n;
        if (m_smooth || n < 3) continue;
        // Flat display: one normal per polygon from its first three vertices, kept with the
        // polygon (a vertex may start two polygons of the cell).
        const NaImplicitManager_FPoint& A = *poly.vertices[0];
        const NaImplicitManager_FPoint& B = *poly.vertices[1];
        const NaImplicitManager_FPoint& C = *poly.vertices[2];
        // The cross product of A - C and B - C: A = (1, 0, 0), B = (0, 1, 0) and C at the origin
        // give (0, 0, 1).
        const float u[3] = {A.x - C.x, A.y - C.y, A.z - C.z};
        const float w[3] = {B.x - C.x, B.y - C.y, B.z - C.z};
        const float nrm[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                              u[0] * w[1] - u[1] * w[0]};
        const double len =
            std::sqrt(double(nrm[0]) * nrm[0] + double(nrm[1]) * nrm[1] + double(nrm[2]) * nrm[2]);
        // An area, measured in the square of the polygoniser's length unit (see lengthUnit).
        if (len > 1e-14 * m_lengthUnit * m_lengthUnit)
            for (int a = 0; a < 3; ++a) poly.normal[a] = static_cast<float>(nrm[a] / len);
    }
    m_polygonCount += polygonCount;
}

template <class T>
bool NaImplicitManager<T>::faceCrossed(Corner* const c[4]) {
    // The face counts as crossed when it has both a corner above 0 and one that is not; a value of
    // exactly 0 falls in the second group.
    bool above = false, notAbove = false;
    for (int n = 0; n < 4; ++n) {
        if (c[n]->value > 0)
            above = true;
        else
            notAbove = true;
    }
    return above && notAbove;
}

template <class T>
void NaImplicitManager<T>::neighbour(int f, int& i, int& j, int& k) {
    // Faces come in pairs, 0 and 1 along i, 2 and 3 along j, 4 and 5 along k, with the even one
    // stepping down. Any other number acts like 5.
    switch (f) {
        case 0:
            --i;
            break;
        case 1:
            ++i;
            break;
        case 2:
            --j;
            break;
        case 3:
            ++j;
            break;
        case 4:
            --k;
            break;
        default:
            ++k;
            break;
    }
}

template <class T>
void NaImplicitManager<T>::destroyCell(Voxel* cell) {
    delete cell;
}

using NaImplicitColour = Na3DViewImplicitColorParam;
// The template bodies live in this source file, so other translation units can link only against
// the instantiations listed here. Another colour type needs its own set.
template NaImplicitManager<NaImplicitColour>::Corner* NaImplicitManager<NaImplicitColour>::cornerAt(
    int, int, int, Factor* const*, int);
template NaImplicitManager<NaImplicitColour>::Corner*
NaImplicitManager<NaImplicitColour>::cellCorner(int, int, int, int, Factor* const*, int);
template void NaImplicitManager<NaImplicitColour>::edgeVertex(Corner&, NaImplicitManager_FPoint&,
                                                              const Corner*, const Corner*, int,
                                                              int, const Voxel&, Factor* const*,
                                                              int);
template void NaImplicitManager<NaImplicitColour>::polygonizeCell(Voxel&, Corner* const*,
                                                                  Factor* const*, int);
template bool NaImplicitManager<NaImplicitColour>::faceCrossed(Corner* const*);
template void NaImplicitManager<NaImplicitColour>::neighbour(int, int&, int&, int&);
template void NaImplicitManager<NaImplicitColour>::destroyCell(Voxel*);
