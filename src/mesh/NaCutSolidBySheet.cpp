#include "mesh/NaCutSolidBySheet.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/Na3DOctree.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"
#include "mesh/CutLineDataForOneTriangle.h"

namespace {

using Side = NaTSolidBase_SideTag_tag<char>;
using Tri = NaTSolidBase_TriangleTag_tag<char>;
using Record = CutLineDataForOneTriangle<char>;

void addCut(Record& record, const Na3DSegment& cut) {
    int index = 0;
    addCutSegment<char>(index, record, cut, nullptr, -1);
}

// The cut of one candidate triangle by the sheet strip between rays u and u + 1.
void cutByStrip(Record& record, const Na3DSegment& ru, const Na3DSegment& rv, bool frontSideOnly) {
    const Na3DTriangle T(record.corners[0], record.corners[1], record.corners[2]);
    Na3DPoint hu, hv;
    const bool onU = intersectSegmentTrianglePlane(hu, ru, T);
    const bool onV = intersectSegmentTrianglePlane(hv, rv, T);
    if (onU && onV) {
        if (frontSideOnly && dotProduct(record.normal, ru.getVector()) > 0 &&
            dotProduct(record.normal, rv.getVector()) > 0)
            return;  // seen from behind
        const Na3DSegment chord(hu, hv);
        Na3DPoint meet[2];
        int meets = 0;
        for (int k = 0; k < 3; ++k) {
            Na3DPoint x;
            if (!intersectSegments(x, chord,
                                   Na3DSegment(record.corners[k], record.corners[(k + 1) % 3])))
                continue;
            if (meets < 2) meet[meets] = x;
            ++meets;
        }
        Na3DSegment cut;
        if (meets == 2)
            cut = Na3DSegment(meet[0], meet[1]);
        else if (meets == 1)
            cut =
                isPointInsideTriangle(hu, T) ? Na3DSegment(hu, meet[0]) : Na3DSegment(meet[0], hv);
        else if (isPointInsideTriangle(hu, T))
            cut = chord;
        else
            return;
        if (!(cut.getPoint0() == cut.getPoint1())) addCut(record, cut);
        return;
    }
    // A ray misses the triangle's plane (the triangle is seen edge-on, or lies beyond a ray's
    // end): the triangle's edges against the sheet strip instead.
    if (frontSideOnly) return;
    const Na3DPoint& su = ru.getPoint0();
    const Na3DPoint& eu = ru.getPoint1();
    const Na3DPoint& sv = rv.getPoint0();
    const Na3DPoint& ev = rv.getPoint1();
    const Na3DTriangle S1(su, eu, sv), S2(sv, eu, ev);
    Na3DPoint found[2];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        const Na3DPoint& a = record.corners[k];
        Na3DPoint x;
        if (!intersectSegmentTrianglePlane(x, Na3DSegment(a, record.corners[(k + 1) % 3]), S1))
            continue;
        if (!isPointInsideTriangle(x, S1) && !isPointInsideTriangle(x, S2)) continue;
        if (x == a) continue;
        if (count < 2) found[count] = x;
        ++count;
    }
    if (count == 2) addCut(record, Na3DSegment(found[0], found[1]));
}

// The tolerances of the cut (NaEpsilon as a length, as an area, as the padding of the single
// precision boxes) are absolute: they suit a solid of about a thousand units near the origin. A
// solid is cut in a frame that moves it near the origin and scales it by a power of two into that
// size, which changes no digit of any coordinate, and the result is mapped back: a model gives
// the same pieces at any size and wherever it stands, and the points the cut does not make come
// back as they were.
constexpr double kSheetCutSmallest = 512;
constexpr double kSheetCutLargest = 1024;

NaModelFrame sheetCutFrame(const NaTSolidBase<char>& solid) {
    NaPointBounds box;
    for (int i = 0; i < solid.getPointCount(); ++i) box.add(*solid.getPoint(i));
    return NaModelFrame::into(box, kSheetCutSmallest, kSheetCutLargest);
}

// The pieces, made in the frame, back out of it.
void fromSheetCutFrame(NaTSolidBase<char>& solid, const NaModelFrame& frame) {
    for (int i = 0; i < solid.getPointCount(); ++i) {
        Na3DPoint& p = *solid.getPoint(i);
        p = frame.fromFrame(p);
    }
    solid.recalcBoundingBox();
}

// insertCutLines on the copy of the source in the frame, where `work` keeps it.
void insertCutLinesInFrame(NaTSForCutting<char>& work, const NaTSolidBase<char>& source,
                           const std::vector<Na3DSegment>& givenRays, bool frontSideOnly,
                           const NaModelFrame& frame) {
    work.copyFrom(source);
    std::vector<Na3DSegment> framedRays;
    if (!frame.isIdentity()) {
        work.movePoints([&frame](const Na3DPoint& p) { return frame.toFrame(p); });
        framedRays.reserve(givenRays.size());
        for (const Na3DSegment& r : givenRays)
            framedRays.emplace_back(frame.toFrame(r.getPoint0()), frame.toFrame(r.getPoint1()));
    }
    const std::vector<Na3DSegment>& rays = frame.isIdentity() ? givenRays : framedRays;
    const int nT = work.getTriangleCount();
    std::vector<std::unique_ptr<Record>> records;
    records.reserve(static_cast<size_t>(nT));
    double bmx, bmy, bmz, bnx, bny, bnz;
    work.getBoundingBox(bmx, bmy, bmz, bnx, bny, bnz);
    // The root box covers the solid; the octree grows for anything beyond it.
    Na3DOctree<Record*> index(
        static_cast<float>(bmx + NaEpsilon), static_cast<float>(bmy + NaEpsilon),
        static_cast<float>(bmz + NaEpsilon), static_cast<float>(bnx - NaEpsilon),
        static_cast<float>(bny - NaEpsilon), static_cast<float>(bnz - NaEpsilon));
    for (int i = 0; i < nT; ++i) {
        records.push_back(std::make_unique<Record>(work.getTriangleTag(i)));
        const Record& r = *records.back();
        double mx = -NaHugeValue, my = -NaHugeValue, mz = -NaHugeValue;
        double nx = NaHugeValue, ny = NaHugeValue, nz = NaHugeValue;
        for (const Na3DPoint& c : r.corners) {
            mx = std::max(mx, c.x);
            my = std::max(my, c.y);
            mz = std::max(mz, c.z);
            nx = std::min(nx, c.x);
            ny = std::min(ny, c.y);
            nz = std::min(nz, c.z);
        }
        index.insert(static_cast<float>(mx + NaEpsilon), static_cast<float>(my + NaEpsilon),
                     static_cast<float>(mz + NaEpsilon), static_cast<float>(nx - NaEpsilon),
                     static_cast<float>(ny - NaEpsilon), static_cast<float>(nz - NaEpsilon),
                     records.back().get());
    }

    // ---- Cut segments, strip by strip, on the triangles whose boxes meet the strip's box.
    std::vector<Record*> candidates;
    for (size_t u = 0; u + 1 < rays.size(); ++u) {
        const Na3DSegment& ru = rays[u];
        const Na3DSegment& rv = rays[u + 1];
        double mx = -NaHugeValue, my = -NaHugeValue, mz = -NaHugeValue;
        double nx = NaHugeValue, ny = NaHugeValue, nz = NaHugeValue;
        for (const Na3DPoint* c :
             {&ru.getPoint0(), &ru.getPoint1(), &rv.getPoint0(), &rv.getPoint1()}) {
            mx = std::max(mx, c->x);
            my = std::max(my, c->y);
            mz = std::max(mz, c->z);
            nx = std::min(nx, c->x);
            ny = std::min(ny, c->y);
            nz = std::min(nz, c->z);
        }
        candidates.clear();
        index.findInBox(candidates, static_cast<float>(mx + NaEpsilon),
                        static_cast<float>(my + NaEpsilon), static_cast<float>(mz + NaEpsilon),
                        static_cast<float>(nx - NaEpsilon), static_cast<float>(ny - NaEpsilon),
                        static_cast<float>(nz - NaEpsilon), 2);
        // The octree's order is unspecified; the records' own order keeps the result stable.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Record* a, const Record* b) { return a->triangle < b->triangle; });
        for (Record* r : candidates) cutByStrip(*r, ru, rv, frontSideOnly);
    }

    // ---- Replace the cut triangles. A triangle without a plane cannot be re-triangulated in it
    // and stays as it is.
    std::vector<Record*> replaced;
    for (int i = 0; i < nT; ++i) {
        Tri* t = work.getTriangleTag(i);
        auto* mark = new NaTSForCutting_TAddedDataForCut;
        Record& r = *records[static_cast<size_t>(i)];
        if (r.isCut() && r.normal.length() >= NaEpsilon) {
            mark->erase = 1;
            replaced.push_back(&r);
        }
        t->addedData = mark;
    }
    work.unlock();
    for (int i = 0; i < work.getSideCount(); ++i) work.getSideTag(i)->addedData = nullptr;
    for (Record* r : replaced) retriangulateCutTriangle<char>(work, *r);
    for (int i = 0; i < work.getSideCount(); ++i) work.getSideTag(i)->addedData = nullptr;
    for (Record* r : replaced) {
        if (r->cutSegments.empty()) continue;
        for (Side* s : r->sides)
            if (!s->addedData) work.markCutSide(s, nullptr);
    }
}

}  // namespace

void insertCutLines(NaTSForCutting<char>& work, const NaTSolidBase<char>& source,
                    const std::vector<Na3DSegment>& rays, bool frontSideOnly) {
    const NaModelFrame frame = sheetCutFrame(source);
    insertCutLinesInFrame(work, source, rays, frontSideOnly, frame);
    if (!frame.isIdentity())
        work.movePoints([&frame](const Na3DPoint& p) { return frame.fromFrame(p); });
}

bool cutSolidBySheet(std::vector<NaTPolyMesh*>& pieces, const NaTSolidBase<char>& solid,
                     const std::vector<Na3DSegment>& rays, bool frontSideOnly) {
    NaTSForCutting<char> work;
    const NaModelFrame frame = sheetCutFrame(solid);
    insertCutLinesInFrame(work, solid, rays, frontSideOnly, frame);
    const int nT = work.getTriangleCount();
    if (nT == 0) return true;
    std::vector<NaTSForCutting_TAddedDataForCut> islands(static_cast<size_t>(nT));
    for (int i = 0; i < nT; ++i)
        work.getTriangleTag(i)->addedData = &islands[static_cast<size_t>(i)];
    auto islandOf = [](const Tri* t) -> int32_t& {
        return static_cast<NaTSForCutting_TAddedDataForCut*>(t->addedData)->region;
    };

    // ---- Flood fill across the sides that are neither open nor on the cut.
    std::vector<NaTSForCutting_StackDataForCut<char>> stack;
    int island = -1;
    for (int i = 0; i < nT; ++i) {
        Tri* start = work.getTriangleTag(i);
        if (islandOf(start) >= 0) continue;
        islandOf(start) = ++island;
        for (int k = 0; k < 3; ++k) stack.emplace_back(k, start);
        while (!stack.empty()) {
            const NaTSForCutting_StackDataForCut<char> item = stack.back();
            stack.pop_back();
            const Side* g = item.triangle->sides[item.side];
            if (!g->secondTriangle || g->addedData) continue;
            Tri* neighbour = g->otherTriangle(item.triangle);
            if (islandOf(neighbour) >= 0) continue;
            islandOf(neighbour) = island;
            for (int k = 0; k < 3; ++k)
                if (neighbour->sides[k] != g) stack.emplace_back(k, neighbour);
        }
    }

    // ---- One solid per island, in island order.
    const size_t first = pieces.size();
    for (int k = 0; k <= island; ++k) pieces.push_back(new NaTPolyMesh);
    for (int i = 0; i < nT; ++i) {
        const Tri* t = work.getTriangleTag(i);
        pieces[first + static_cast<size_t>(islandOf(t))]->addTriangle(t->geometry(), 0);
    }
    for (size_t k = first; k < pieces.size(); ++k) {
        pieces[k]->lock();
        // Built in the frame of the cut, so that points join as they do there.
        if (!frame.isIdentity()) fromSheetCutFrame(*pieces[k], frame);
    }
    for (int i = 0; i < nT; ++i) work.getTriangleTag(i)->addedData = nullptr;
    return true;
}
