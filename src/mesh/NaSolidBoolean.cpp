#include "mesh/NaSolidBoolean.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/NaLinePlane.h"
#include "foundation/NaParallel.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaSolidCut.h"

namespace {

// Below this many triangles in the smaller solid, a second thread costs more than it saves.
constexpr int kTwoThreadTriangles = 4096;

// Runs step(0) and step(1), on two threads when `parallel`.
template <typename Step>
void forBothSolids(bool parallel, Step&& step) {
    if (parallel) {
        NaParallelFor(2, 1, step);
    } else {
        step(0);
        step(1);
    }
}

template <typename T>
NaTSolidBase_SideTag_tag<T>* partnerOf(const NaTSolidBase_SideTag_tag<T>* side) {
    const auto* r = static_cast<const NaTSForCutting_SAddedDataForCut<T>*>(side->addedData);
    return r ? r->partner : nullptr;
}

template <typename T>
NaTSForCutting_TAddedDataForCut* cutRecord(const NaTSolidBase_TriangleTag_tag<T>* t) {
    return static_cast<NaTSForCutting_TAddedDataForCut*>(t->addedData);
}

// Whether the centre of the triangle lies on a triangle of the other solid (within NaEpsilon of
// its plane and inside it): +1 when the two face the same way, -1 when they face each other, 0
// when it is off the other surface.
template <typename T>
int placeOnSurface(const NaTSolidBase_TriangleTag_tag<T>& triangle, const NaTSolidBase<T>& other) {
    const Na3DTriangle tri = triangle.geometry();
    const Na3DPoint c = (tri.getPoint0() + tri.getPoint1() + tri.getPoint2()) * (1.0 / 3.0);
    const Na3DPoint n = tri.getNormal().normalized();
    for (int i = 0; i < other.getTriangleCount(); ++i) {
        const Na3DTriangle o = other.getTriangleTag(i)->geometry();
        const Na3DPoint on = o.getNormal();
        const double len = on.length();
        if (len < NaNormalizeLimit) continue;
        if (std::fabs(dotProduct(c - o.getPoint0(), on)) > NaEpsilon * len) continue;
        // Barycentric test in the other triangle's plane, its edges included.
        const Na3DPoint p[3] = {o.getPoint0(), o.getPoint1(), o.getPoint2()};
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            const Na3DPoint e = p[(k + 1) % 3] - p[k];
            inside = dotProduct(crossProduct(e, c - p[k]), on) >= -NaEpsilon * len * 1e-3;
        }
        if (!inside) continue;
        return dotProduct(n, on) > 0 ? 1 : -1;
    }
    return 0;
}

}  // namespace

namespace {

// How far the cut may move the surfaces, relative to the size of the two solids, for a result
// to count as the exact one: at the size the Boolean command scales to (1000) this is 2e-4, the
// kernel's distance below which points are one.
constexpr double kExactMove = 2e-7;

// The tolerances of the cut and of the classification (NaEpsilon and its multiples, as lengths
// and as shares of a normal's length) are absolute: they suit solids of about a thousand units
// near the origin, the size the Boolean command brings them to. Both solids are worked on in one
// frame that moves them near the origin and scales them by a power of two into that size (the
// box around both between 512 and 2048, which the command's solids already are), exact both
// ways: the pieces are mapped back, and every point the cut does not make comes back as it was.
constexpr double kBooleanSmallest = 512;
constexpr double kBooleanLargest = 2048;

template <typename T>
NaModelFrame booleanFrame(const NaTSolidBase<T>& p, const NaTSolidBase<T>& q) {
    NaPointBounds box;
    for (const NaTSolidBase<T>* s : {&p, &q})
        for (int i = 0; i < s->getPointCount(); ++i) box.add(*s->getPoint(i));
    return NaModelFrame::into(box, kBooleanSmallest, kBooleanLargest);
}

// Copies p into a and q into b, in the frame, and cuts them by each other there. maxMove and
// displacement are lengths of the model, outside the frame.
template <typename T>
bool cutCopies(NaTSForCutting<T>& a, NaTSForCutting<T>& b, const NaTSolidBase<T>& p,
               const NaTSolidBase<T>& q, const NaModelFrame& frame, double maxMove,
               double* displacement) {
    // Each copy marks its source's tags and fills its own pool, so the two run side by side
    // unless a solid takes part twice.
    const bool apart = &p != &q && &a != &b && static_cast<const void*>(&a) != &q &&
                       static_cast<const void*>(&b) != &p;
    forBothSolids(
        apart && std::min(p.getTriangleCount(), q.getTriangleCount()) >= kTwoThreadTriangles,
        [&](size_t k) {
            NaTSForCutting<T>& copy = k == 0 ? a : b;
            copy.copyFrom(k == 0 ? p : q);
            if (!frame.isIdentity())
                copy.movePoints([&frame](const Na3DPoint& x) { return frame.toFrame(x); });
        });
    const bool ok = cutSolidCopiesByEachOther(a, b, frame.lengthToFrame(maxMove), displacement);
    if (displacement) *displacement = frame.lengthFromFrame(*displacement);
    return ok;
}

// The larger extent of the box around both solids.
template <typename T>
double sizeOfBoth(const NaTSolidBase<T>& p, const NaTSolidBase<T>& q) {
    double hi[3], lo[3];
    bool any = false;
    for (const NaTSolidBase<T>* s : {&p, &q}) {
        if (s->getPointCount() == 0) continue;
        double b[6];
        s->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int a = 0; a < 3; ++a) {
            hi[a] = any ? std::max(hi[a], b[a]) : b[a];
            lo[a] = any ? std::min(lo[a], b[a + 3]) : b[a + 3];
        }
        any = true;
    }
    if (!any) return 0.0;
    return std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
}

}  // namespace

template <typename T>
bool cutSolidsByEachOther(NaTSForCutting<T>& a, NaTSForCutting<T>& b, const NaTSolidBase<T>& p,
                          const NaTSolidBase<T>& q) {
    const NaModelFrame frame = booleanFrame(p, q);
    const bool ok = cutCopies(a, b, p, q, frame, std::numeric_limits<double>::infinity(), nullptr);
    if (!frame.isIdentity())
        for (NaTSForCutting<T>* copy : {&a, &b})
            copy->movePoints([&frame](const Na3DPoint& x) { return frame.fromFrame(x); });
    return ok;
}

template <typename T>
double windingNumber(const NaTSolidBase<T>& solid, const Na3DPoint& point) {
    double sum = 0.0;
    for (int i = 0; i < solid.getTriangleCount(); ++i) {
        const NaTSolidBase_TriangleTag_tag<T>* t = solid.getTriangleTag(i);
        const Na3DPoint a = *t->getCorner(0) - point;
        const Na3DPoint b = *t->getCorner(1) - point;
        const Na3DPoint c = *t->getCorner(2) - point;
        const double la = a.length(), lb = b.length(), lc = c.length();
        const double num = dotProduct(a, crossProduct(b, c));
        const double den =
            la * lb * lc + dotProduct(a, b) * lc + dotProduct(a, c) * lb + dotProduct(b, c) * la;
        sum += 2.0 * std::atan2(num, den);
    }
    return sum / (4.0 * M_PI);
}

namespace {

// A piece of a cut solid: the triangles of one region copied with their sides (the sides on the
// curve become open) into a solid of its own. Built directly from the cut solid's adjacency,
// without matching sides by position.
template <typename T>
class NaBooleanPiece : public NaTSolidBase<T> {
public:
    using Tri = NaTSolidBase_TriangleTag_tag<T>;
    using Side = NaTSolidBase_SideTag_tag<T>;
    using Pt = NaTSolidBase_PointTag_tag<T>;

    // Copies the listed triangles of the cut solid (region r). inRegion(t) tells whether a
    // triangle of the cut solid belongs to the region; triIndex and pointIndex give the list
    // positions of its triangles and points; the maps are scratch sized to the cut solid. A side
    // is made where the first of its triangles in the list meets it; the second finds it on
    // the copy of the first.
    template <typename InRegion, typename TriIndex, typename PointIndex>
    void build(const std::vector<Tri*>& tris, InRegion inRegion, TriIndex triIndex,
               PointIndex pointIndex, std::vector<Tri*>& newTri, std::vector<Pt*>& newPoint) {
        auto point = [&](Pt* old) {
            Pt*& n = newPoint[pointIndex(old)];
            if (!n) {
                n = this->template make<Pt>(static_cast<const Na3DPoint&>(*old));
                this->m_points.push_back(n);
            }
            return n;
        };
        this->m_triangles.reserve(tris.size());
        // Each side once: half a side for each triangle's side whose other triangle is here too.
        size_t halfSides = 0;
        for (Tri* t : tris)
            for (const Side* s : t->sides) {
                const Tri* other = s->otherTriangle(t);
                halfSides += other && inRegion(other) ? 1 : 2;
            }
        this->m_sides.reserve(halfSides / 2);
        for (Tri* t : tris) {
            Tri* n = this->template make<Tri>(t->value);
            newTri[triIndex(t)] = n;
            this->m_triangles.push_back(n);
        }
        for (Tri* t : tris) {
            Tri* n = newTri[triIndex(t)];
            for (int k = 0; k < 3; ++k) {
                Side* s = t->sides[k];
                Tri* other = s->otherTriangle(t);
                if (other && inRegion(other)) {
                    Side* made = newTri[triIndex(other)]->sides[other->sideIndexOf(s)];
                    if (made) {
                        n->sides[k] = made;
                        continue;
                    }
                }
                Side* ns = this->template make<Side>();
                this->m_sides.push_back(ns);
                Tri* a = s->firstTriangle;
                Tri* b = s->secondTriangle;
                const bool aIn = a && inRegion(a), bIn = b && inRegion(b);
                if (aIn) {
                    ns->firstTriangle = newTri[triIndex(a)];
                    ns->secondTriangle = bIn ? newTri[triIndex(b)] : nullptr;
                    ns->start = point(s->start);
                    ns->end = point(s->end);
                } else {
                    // Only the second triangle is here: the side runs its way now.
                    ns->firstTriangle = newTri[triIndex(b)];
                    ns->start = point(s->end);
                    ns->end = point(s->start);
                }
                n->sides[k] = ns;
            }
        }
        for (Tri* n : this->m_triangles)
            for (int k = 0; k < 3; ++k) {
                Pt* c = n->getCorner(k);
                if (!c->incidentTriangle) c->incidentTriangle = n;
            }
        // Reset the scratch maps for the next piece.
        for (Tri* t : tris) {
            newTri[triIndex(t)] = nullptr;
            for (int k = 0; k < 3; ++k) {
                newPoint[pointIndex(t->sides[k]->start)] = nullptr;
                newPoint[pointIndex(t->sides[k]->end)] = nullptr;
            }
        }
        this->recalcBoundingBox();
        // One point tag per fan: duplicates merge, and a point where fans of the piece meet
        // only at a vertex (the curve touching itself there) gets a tag per fan.
        this->lock();
    }
};

}  // namespace

namespace {

// Sets of regions joined a pair at a time, each named by its smallest region.
class NaBooleanRegionSets {
public:
    explicit NaBooleanRegionSets(int count) : m_parent(static_cast<size_t>(count)) {
        for (int r = 0; r < count; ++r) m_parent[static_cast<size_t>(r)] = r;
    }
    int find(int r) {
        while (m_parent[static_cast<size_t>(r)] != r)
            r = m_parent[static_cast<size_t>(r)] =
                m_parent[static_cast<size_t>(m_parent[static_cast<size_t>(r)])];
        return r;
    }
    void unite(int a, int b) {
        a = find(a);
        b = find(b);
        if (a != b) m_parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> m_parent;
};

// Decides the regions of both cut solids that no edge of the curve voted on (voteSum -1 keeps,
// +1 drops). Such regions that faces of the other solid lying on them divide from each other
// are placed together, by the largest triangle among them, instead of each by a search of the
// other solid (a fanned cap lying on another one falls into two regions per sector). On the
// other surface, facing the other way, they go; facing the same way, the two copies of that
// part of the surface are one, kept from one solid only: from the second when only the
// second's copy meets what is kept of its own solid (a smaller solid standing on a face of the
// larger one, intersected: the smaller one stays whole), else from the first. Elsewhere the
// winding number about the other solid says inside or outside.
template <typename T, typename RegionOf, typename PartnerOf>
void placeUndecidedRegions(
    NaTSForCutting<T> s[2], const int regionCount[2],
    const std::vector<std::vector<NaTSolidBase_TriangleTag_tag<T>*>> regionTris[2],
    const std::vector<char> decided[2], std::vector<int> voteSum[2], int kind,
    const RegionOf& regionOf, const PartnerOf& partnerOf) {
    using Tri = NaTSolidBase_TriangleTag_tag<T>;
    using Side = NaTSolidBase_SideTag_tag<T>;
    // Undecided regions divided by faces lying on them, and each such cluster's largest
    // triangle.
    std::vector<NaBooleanRegionSets> clusters;
    std::vector<int> contact[2];  // per cluster (named by its smallest region)
    std::vector<char> inside[2];
    // Whether the corner of t away from its side s lies on the plane of `on` (within NaEpsilon).
    const auto farCornerOn = [](const Tri* t, const Side* s, const Tri* on) {
        if (!t || !on) return false;
        const Na3DPoint n = on->geometry().getNormal();
        const double len = n.length();
        const Na3DPoint& corner = *t->getCorner((t->sideIndexOf(s) + 2) % 3);
        return len >= NaNormalizeLimit &&
               std::fabs(dotProduct(corner - *on->getCorner(0), n)) <= NaEpsilon * len;
    };
    for (int k = 0; k < 2; ++k) {
        clusters.emplace_back(regionCount[k]);
        for (int i = 0; i < s[k].getSideCount(); ++i) {
            const Side* side = s[k].getSideTag(i);
            const Side* other = partnerOf(side);
            const Tri* t0 = side->firstTriangle;
            const Tri* t1 = side->secondTriangle;
            if (!other || !t0 || !t1) continue;
            const int r1 = regionOf(t0), r2 = regionOf(t1);
            if (decided[k][r1] || decided[k][r2]) continue;
            // Only where a face of the other solid lies on this one and divides it: both
            // triangles here in one plane with one of the other solid's.
            if (farCornerOn(t1, side, t0) && (farCornerOn(other->firstTriangle, other, t0) ||
                                              farCornerOn(other->secondTriangle, other, t0)))
                clusters[k].unite(r1, r2);
        }
        std::vector<const Tri*> largest(static_cast<size_t>(regionCount[k]), nullptr);
        std::vector<double> area(static_cast<size_t>(regionCount[k]), -1.0);
        for (int r = 0; r < regionCount[k]; ++r) {
            if (decided[k][r]) continue;
            const size_t c = static_cast<size_t>(clusters[k].find(r));
            for (const Tri* t : regionTris[k][r]) {
                const double a = t->geometry().getNormal().length();
                if (a > area[c]) {
                    area[c] = a;
                    largest[c] = t;
                }
            }
        }
        contact[k].assign(static_cast<size_t>(regionCount[k]), 0);
        inside[k].assign(static_cast<size_t>(regionCount[k]), 0);
        for (int r = 0; r < regionCount[k]; ++r) {
            if (decided[k][r] || clusters[k].find(r) != r) continue;
            const NaTSolidBase<T>& otherSolid = s[1 - k];
            contact[k][r] = placeOnSurface(*largest[r], otherSolid);
            if (contact[k][r] != 0) continue;
            const Na3DTriangle tri = largest[r]->geometry();
            const Na3DPoint centre =
                (tri.getPoint0() + tri.getPoint1() + tri.getPoint2()) * (1.0 / 3.0);
            inside[k][r] = windingNumber(otherSolid, centre) > 0.5;
        }
    }
    // Clusters on the other surface facing the same way, with the other solid's clusters lying
    // on the same part of it (met across the curve), and whether each solid's copy there meets
    // a decided region of its own solid that is kept.
    const auto sameWay = [&](int k, const Tri* t) {
        const int r = regionOf(t);
        return !decided[k][r] && contact[k][clusters[k].find(r)] > 0;
    };
    const auto node = [&](int k, const Tri* t) {
        return clusters[k].find(regionOf(t)) + (k == 0 ? 0 : regionCount[0]);
    };
    NaBooleanRegionSets patches(regionCount[0] + regionCount[1]);
    for (int i = 0; i < s[0].getSideCount(); ++i) {
        const Side* side = s[0].getSideTag(i);
        const Side* other = partnerOf(side);
        if (!other) continue;
        int first = -1;
        for (int k = 0; k < 2; ++k)
            for (const Tri* t : {(k == 0 ? side : other)->firstTriangle,
                                 (k == 0 ? side : other)->secondTriangle}) {
                if (!t || !sameWay(k, t)) continue;
                if (first < 0)
                    first = node(k, t);
                else
                    patches.unite(first, node(k, t));
            }
    }
    std::vector<char> meetsKept[2];
    for (int k = 0; k < 2; ++k) {
        meetsKept[k].assign(static_cast<size_t>(regionCount[0] + regionCount[1]), 0);
        for (int i = 0; i < s[k].getSideCount(); ++i) {
            const Side* side = s[k].getSideTag(i);
            const Tri* a = side->firstTriangle;
            const Tri* b = side->secondTriangle;
            if (!partnerOf(side) || !a || !b) continue;
            for (int turn = 0; turn < 2; ++turn, std::swap(a, b)) {
                const int rb = regionOf(b);
                if (sameWay(k, a) && decided[k][rb] && voteSum[k][rb] <= 0)
                    meetsKept[k][static_cast<size_t>(patches.find(node(k, a)))] = 1;
            }
        }
    }
    for (int k = 0; k < 2; ++k)
        for (int r = 0; r < regionCount[k]; ++r) {
            if (decided[k][r]) continue;
            const int c = clusters[k].find(r);
            bool keep;
            if (contact[k][c] > 0) {
                const size_t p =
                    static_cast<size_t>(patches.find(c + (k == 0 ? 0 : regionCount[0])));
                const bool fromSecond = meetsKept[1][p] && !meetsKept[0][p];
                keep = (k == 1) == fromSecond;
            } else if (contact[k][c] < 0) {
                keep = false;
            } else {
                keep = kind == 1 ? inside[k][c] != 0 : inside[k][c] == 0;
            }
            voteSum[k][r] = keep ? -1 : 1;
        }
}

}  // namespace

template <typename T>
bool booleanOperationOfSolids(std::vector<NaTSolidBase<T>*>& out1,
                              std::vector<NaTSolidBase<T>*>& out2, const NaTSolidBase<T>& p,
                              const NaTSolidBase<T>& q, int kind, NaBooleanStepTimes* times) {
    using Tri = NaTSolidBase_TriangleTag_tag<T>;
    using Side = NaTSolidBase_SideTag_tag<T>;
    using Pt = NaTSolidBase_PointTag_tag<T>;
    if (kind < 0 || kind > 2) return false;
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    const Clock::time_point start = Clock::now();

    // The cut may move the second solid by its snap reaches to follow nearly coincident
    // surfaces. Where it moved it further than the exact result allows (a copy shifted by a
    // little more than the tolerance would be taken for the solid itself), the cut runs again
    // with the moves capped there. When that cannot follow the curve (nearly coincident curved
    // surfaces), the operation fails rather than return a solid of the wrong shape.
    NaTSForCutting<T> first[2], capped[2];
    NaTSForCutting<T>* s = first;
    const NaModelFrame frame = booleanFrame(p, q);
    const double size = sizeOfBoth(p, q);
    const double exact = kExactMove * size;
    double moved = 0.0;
    bool cutOk =
        cutCopies(first[0], first[1], p, q, frame, std::numeric_limits<double>::infinity(), &moved);
    if (cutOk && moved > exact) {
        double movedCapped = 0.0;
        cutOk = cutCopies(capped[0], capped[1], p, q, frame, exact, &movedCapped) &&
                movedCapped <= exact;
        s = capped;
    }
    // The first cut's copies, when the capped cut replaced them, go whole before the records
    // and pieces are made (their side records live in their pools and go with them).
    if (s != first) {
        first[0].clear();
        first[1].clear();
    }
    if (!cutOk) return false;
    const Clock::time_point cutDone = Clock::now();

    // Scratch records in arrays: per triangle its region and vote, per point its list position.
    // The sides keep the cut's records of their partners.
    std::vector<NaTSForCutting_TAddedDataForCut> triRec[2];
    std::vector<NaTSolidBase_detail::IndexRecord> pointRec[2];
    // The two cut solids share no tags: their records are set and their regions flooded side by
    // side when both are large.
    const bool twoThreads =
        std::min(s[0].getTriangleCount(), s[1].getTriangleCount()) >= kTwoThreadTriangles;
    auto rec = [&](const Tri* t) {
        return static_cast<NaTSForCutting_TAddedDataForCut*>(t->addedData);
    };
    auto partner = [](const Side* side) { return partnerOf(side); };
    // Regions: triangles connected across closed sides that are no intersection side. A solid
    // without triangles simply has no regions.
    int regionCount[2] = {0, 0};
    std::vector<std::vector<Tri*>> regionTris[2];
    forBothSolids(twoThreads, [&](size_t k) {
        NaTSForCutting<T>& solid = s[k];
        const int triangles = solid.getTriangleCount();
        triRec[k].resize(static_cast<size_t>(triangles));
        for (int i = 0; i < triangles; ++i)
            solid.getTriangleTag(i)->addedData = &triRec[k][static_cast<size_t>(i)];
        pointRec[k].reserve(static_cast<size_t>(solid.getPointCount()));
        for (int i = 0; i < solid.getPointCount(); ++i) {
            pointRec[k].emplace_back(i);
            solid.getPoint(i)->addedData = &pointRec[k].back();
        }

        // (A region is a connected set, so the order of the flood does not matter: each
        // triangle reached is pushed once and looks across its three sides.)
        std::vector<Tri*> stack;
        for (int i = 0; i < triangles; ++i) {
            Tri* seed = solid.getTriangleTag(i);
            if (rec(seed)->region >= 0) continue;
            const int region = regionCount[k]++;
            regionTris[k].emplace_back();
            rec(seed)->region = region;
            stack.push_back(seed);
            while (!stack.empty()) {
                Tri* t = stack.back();
                stack.pop_back();
                for (const Side* side : t->sides) {
                    Tri* next = side->otherTriangle(t);
                    if (!next || rec(next)->region >= 0 || partner(side)) continue;
                    rec(next)->region = region;
                    stack.push_back(next);
                }
            }
        }
        // Each region's triangles in list order, each list sized once.
        std::vector<size_t> regionSize(regionTris[k].size(), 0);
        for (int i = 0; i < triangles; ++i)
            ++regionSize[static_cast<size_t>(rec(solid.getTriangleTag(i))->region)];
        for (size_t r = 0; r < regionSize.size(); ++r) regionTris[k][r].reserve(regionSize[r]);
        for (int i = 0; i < triangles; ++i) {
            Tri* t = solid.getTriangleTag(i);
            regionTris[k][static_cast<size_t>(rec(t)->region)].push_back(t);
        }
    });
    auto clearSlots = [&] {
        for (int k = 0; k < 2; ++k) {
            for (int i = 0; i < s[k].getTriangleCount(); ++i)
                s[k].getTriangleTag(i)->addedData = nullptr;
            for (int i = 0; i < s[k].getPointCount(); ++i) s[k].getPoint(i)->addedData = nullptr;
        }
    };

    // Classification at every intersection edge from the four triangles meeting there.
    if (kind != 0) {
        for (int i = 0; i < s[0].getSideCount(); ++i) {
            Side* side = s[0].getSideTag(i);
            Side* other = partner(side);
            if (!other) continue;
            Tri* t[4] = {side->firstTriangle, side->secondTriangle, other->firstTriangle,
                         other->secondTriangle};
            if (!t[1] || !t[3]) continue;
            const Na3DSegment line(*side->start, *side->end);
            Na3DPoint d[4], n[4];
            bool valid = true;
            for (int j = 0; j < 4; ++j) {
                const Side* own = j < 2 ? side : other;
                const Na3DPoint& corner = *t[j]->getCorner((t[j]->sideIndexOf(own) + 2) % 3);
                Na3DPoint foot;
                valid &= getFootOnLine(foot, corner, line);
                d[j] = (corner - foot).normalized();
                n[j] = t[j]->geometry().getNormal().normalized();
                valid &= d[j] != Na3DPoint() && n[j] != Na3DPoint();
            }
            if (!valid) continue;
            auto turn = [&](int r, const Na3DPoint& v) {
                const double c = dotProduct(-d[r], v);
                return dotProduct(v, n[r]) >= 0 ? c : 2.0 - c;
            };
            auto test = [](double P, double limit) {
                if (std::fabs(P - 3.0) < NaEpsilon || P < NaEpsilon - 1.0 ||
                    std::fabs(P - limit) < NaEpsilon)
                    return 0;
                return P < limit ? 1 : -1;
            };
            const double A = turn(0, d[1]);
            const double B = turn(2, d[3]);
            const int result[4] = {test(turn(2, d[0]), B), test(turn(2, d[1]), B),
                                   test(turn(0, d[2]), A), test(turn(0, d[3]), A)};
            // A triangle lying on a face of the other solid (result 0) gets no vote here: its
            // region is placed as a whole below.
            for (int j = 0; j < 4; ++j) {
                if (result[j] == 0) continue;
                rec(t[j])->vote =
                    kind == 1 ? (result[j] == 1 ? 1 : -1) : (result[j] == -1 ? 1 : -1);
            }
        }
    }
    std::vector<int> voteSum[2];
    std::vector<char> decided[2];
    for (int k = 0; k < 2; ++k) {
        voteSum[k].assign(regionCount[k], 0);
        decided[k].assign(regionCount[k], 0);
        for (int i = 0; i < s[k].getTriangleCount(); ++i) {
            const Tri* t = s[k].getTriangleTag(i);
            voteSum[k][rec(t)->region] += rec(t)->vote;
            decided[k][rec(t)->region] |= rec(t)->vote != 0;
        }
    }

    // A region without a vote meets no edge of the curve (a part apart from the other solid or
    // wholly inside it) or lies on a face of the other solid. Such regions that meet across the
    // curve (the pieces into which the faces of the other solid lying on a face divide it) are
    // placed together, by one point of the largest triangle among them: on the other surface
    // they are kept where both surfaces face the same way, from one of the two solids, and
    // dropped where they face each other; elsewhere the winding number about the other solid
    // says inside or outside.
    if (kind != 0)
        placeUndecidedRegions(
            s, regionCount, regionTris, decided, voteSum, kind,
            [&](const Tri* t) { return rec(t)->region; },
            [&](const Side* side) { return partner(side); });
    auto kept = [&](int k, const Tri* t) { return voteSum[k][rec(t)->region] <= 0; };

    // The kept pieces must close up along the curve: at every intersection edge the kept
    // triangles run it as often one way as the other. Otherwise the classification went wrong
    // (nearly tangent or self-touching input) and the result would be open.
    bool closed = true;
    if (kind != 0) {
        for (int i = 0; i < s[0].getSideCount() && closed; ++i) {
            Side* side = s[0].getSideTag(i);
            Side* other = partner(side);
            if (!other) continue;
            const bool sameWay = *other->start == *side->start;
            int balance = 0;
            if (side->firstTriangle && kept(0, side->firstTriangle)) ++balance;
            if (side->secondTriangle && kept(0, side->secondTriangle)) --balance;
            if (other->firstTriangle && kept(1, other->firstTriangle)) balance += sameWay ? 1 : -1;
            if (other->secondTriangle && kept(1, other->secondTriangle))
                balance -= sameWay ? 1 : -1;
            closed = balance == 0;
        }
    }
    const Clock::time_point classified = Clock::now();
    if (!closed) {
        clearSlots();
        return false;
    }

    // Copy what is kept into solids, one per connected part of each cut solid (each cut solid's
    // pieces on a thread). Splitting keeps every region apart; otherwise kept regions that meet
    // across the curve are one piece: where a face of the other solid lies on this one and
    // divides it, both sides are kept, and the part stays whole.
    std::vector<std::unique_ptr<NaTSolidBase<T>>> pieces[2];
    forBothSolids(twoThreads, [&](size_t k) {
        const size_t triangles = static_cast<size_t>(s[k].getTriangleCount());
        std::vector<Tri*> newTri(triangles, nullptr);
        std::vector<Pt*> newPoint(static_cast<size_t>(s[k].getPointCount()), nullptr);
        NaBooleanRegionSets parts(regionCount[k]);
        // The triangles of each part of more than one region, in list order (a part of one
        // region has them in its region's list already).
        std::vector<std::vector<Tri*>> partTris;
        if (kind != 0) {
            std::vector<char> joined(static_cast<size_t>(regionCount[k]), 0);
            for (int i = 0; i < s[k].getSideCount(); ++i) {
                const Side* side = s[k].getSideTag(i);
                if (!partner(side) || !side->firstTriangle || !side->secondTriangle) continue;
                const int r1 = rec(side->firstTriangle)->region;
                const int r2 = rec(side->secondTriangle)->region;
                if (r1 == r2 || voteSum[k][r1] > 0 || voteSum[k][r2] > 0) continue;
                parts.unite(r1, r2);
                joined[static_cast<size_t>(r1)] = joined[static_cast<size_t>(r2)] = 1;
            }
            partTris.resize(static_cast<size_t>(regionCount[k]));
            for (size_t i = 0; i < triangles; ++i) {
                Tri* t = s[k].getTriangleTag(static_cast<int>(i));
                const int r = rec(t)->region;
                if (joined[static_cast<size_t>(r)] && voteSum[k][r] <= 0)
                    partTris[static_cast<size_t>(parts.find(r))].push_back(t);
            }
        }
        for (int r = 0; r < regionCount[k]; ++r) {
            if (voteSum[k][r] > 0 || parts.find(r) != r) continue;
            const bool several = kind != 0 && !partTris[static_cast<size_t>(r)].empty();
            auto piece = std::make_unique<NaBooleanPiece<T>>();
            piece->build(
                several ? partTris[static_cast<size_t>(r)] : regionTris[k][r],
                [&](const Tri* t) { return parts.find(rec(t)->region) == r; },
                [&](const Tri* t) { return static_cast<size_t>(rec(t) - triRec[k].data()); },
                [&](const Pt* pt) {
                    return static_cast<size_t>(NaTSolidBase_detail::indexOf(pt->addedData));
                },
                newTri, newPoint);
            pieces[k].push_back(std::move(piece));
        }
    });
    clearSlots();
    for (int k = 0; k < 2; ++k) {
        std::vector<NaTSolidBase<T>*>& out = k == 0 ? out1 : out2;
        for (auto& piece : pieces[k]) {
            if (!frame.isIdentity()) {
                for (int i = 0; i < piece->getPointCount(); ++i) {
                    Na3DPoint& x = *piece->getPoint(i);
                    x = frame.fromFrame(x);
                }
                piece->recalcBoundingBox();
            }
            out.push_back(piece.release());
        }
    }
    if (times) {
        const Clock::time_point done = Clock::now();
        times->cut = seconds(start, cutDone);
        times->classification = seconds(cutDone, classified);
        times->rebuild = seconds(classified, done);
    }
    return true;
}

template bool cutSolidsByEachOther(NaTSForCutting<char>&, NaTSForCutting<char>&,
                                   const NaTSolidBase<char>&, const NaTSolidBase<char>&);
template bool cutSolidsByEachOther(NaTSForCutting<NaOpenGLFrame_TextureData*>&,
                                   NaTSForCutting<NaOpenGLFrame_TextureData*>&,
                                   const NaTSolidBase<NaOpenGLFrame_TextureData*>&,
                                   const NaTSolidBase<NaOpenGLFrame_TextureData*>&);
template bool booleanOperationOfSolids(std::vector<NaTSolidBase<char>*>&,
                                       std::vector<NaTSolidBase<char>*>&, const NaTSolidBase<char>&,
                                       const NaTSolidBase<char>&, int, NaBooleanStepTimes*);
template bool booleanOperationOfSolids(std::vector<NaTSolidBase<NaOpenGLFrame_TextureData*>*>&,
                                       std::vector<NaTSolidBase<NaOpenGLFrame_TextureData*>*>&,
                                       const NaTSolidBase<NaOpenGLFrame_TextureData*>&,
                                       const NaTSolidBase<NaOpenGLFrame_TextureData*>&, int,
                                       NaBooleanStepTimes*);
template double windingNumber(const NaTSolidBase<char>&, const Na3DPoint&);
