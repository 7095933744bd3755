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
void clearSideRecords(NaTSolidBase<T>& s) {
    for (int i = 0; i < s.getSideCount(); ++i) {
        NaTSolidBase_SideTag_tag<T>* side = s.getSideTag(i);
        delete side->addedData;
        side->addedData = nullptr;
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

template <typename T>
bool cutCopies(NaTSForCutting<T>& a, NaTSForCutting<T>& b, const NaTSolidBase<T>& p,
               const NaTSolidBase<T>& q, double maxMove, double* displacement) {
    // Each copy marks its source's tags and fills its own pool, so the two run side by side
    // unless a solid takes part twice.
    const bool apart = &p != &q && &a != &b && static_cast<const void*>(&a) != &q &&
                       static_cast<const void*>(&b) != &p;
    forBothSolids(
        apart && std::min(p.getTriangleCount(), q.getTriangleCount()) >= kTwoThreadTriangles,
        [&](size_t k) {
            if (k == 0)
                a.copyFrom(p);
            else
                b.copyFrom(q);
        });
    return cutSolidCopiesByEachOther(a, b, maxMove, displacement);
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
    return cutCopies(a, b, p, q, std::numeric_limits<double>::infinity(), nullptr);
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
    // triangle of the cut solid belongs to the region; index(tag) gives the list positions of
    // its triangles, sides and points; the maps are scratch sized to the cut solid.
    template <typename InRegion, typename TriIndex, typename SideIndex, typename PointIndex>
    void build(const std::vector<Tri*>& tris, InRegion inRegion, TriIndex triIndex,
               SideIndex sideIndex, PointIndex pointIndex, std::vector<Tri*>& newTri,
               std::vector<Side*>& newSide, std::vector<Pt*>& newPoint) {
        auto point = [&](Pt* old) {
            Pt*& n = newPoint[pointIndex(old)];
            if (!n) {
                n = this->template make<Pt>(static_cast<const Na3DPoint&>(*old));
                this->m_points.push_back(n);
            }
            return n;
        };
        this->m_triangles.reserve(tris.size());
        for (Tri* t : tris) {
            Tri* n = this->template make<Tri>(t->value);
            newTri[triIndex(t)] = n;
            this->m_triangles.push_back(n);
        }
        for (Tri* t : tris) {
            Tri* n = newTri[triIndex(t)];
            for (int k = 0; k < 3; ++k) {
                Side* s = t->sides[k];
                Side*& ns = newSide[sideIndex(s)];
                if (!ns) {
                    ns = this->template make<Side>();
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
                newSide[sideIndex(t->sides[k])] = nullptr;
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
    const double size = sizeOfBoth(p, q);
    const double exact = kExactMove * size;
    double moved = 0.0;
    bool cutOk = cutCopies(first[0], first[1], p, q, std::numeric_limits<double>::infinity(), &moved);
    if (cutOk && moved > exact) {
        double movedCapped = 0.0;
        cutOk = cutCopies(capped[0], capped[1], p, q, exact, &movedCapped) &&
                movedCapped <= exact;
        s = capped;
    }
    for (NaTSForCutting<T>* unused : {first, capped})
        if (!cutOk || unused != s) {
            clearSideRecords(unused[0]);
            clearSideRecords(unused[1]);
        }
    if (!cutOk) return false;
    const Clock::time_point cutDone = Clock::now();

    // Scratch records in arrays: per triangle its region and vote, per side its partner and
    // list position, per point its list position.
    struct SideRecord : NaTSolidBase_AddedData {
        Side* partner = nullptr;
        int index = 0;
    };
    std::vector<NaTSForCutting_TAddedDataForCut> triRec[2];
    std::vector<SideRecord> sideRec[2];
    std::vector<NaTSolidBase_detail::IndexRecord> pointRec[2];
    std::vector<Tri*> tris[2];
    std::vector<Pt*> pts[2];
    // The two cut solids share no tags: their records are set and their regions flooded side by
    // side when both are large.
    const bool twoThreads =
        std::min(s[0].getTriangleCount(), s[1].getTriangleCount()) >= kTwoThreadTriangles;
    auto rec = [&](const Tri* t) {
        return static_cast<NaTSForCutting_TAddedDataForCut*>(t->addedData);
    };
    auto partner = [](const Side* side) {
        return static_cast<SideRecord*>(side->addedData)->partner;
    };
    // Regions: triangles connected across closed sides that are no intersection side. A solid
    // without triangles simply has no regions.
    int regionCount[2] = {0, 0};
    std::vector<std::vector<Tri*>> regionTris[2];
    forBothSolids(twoThreads, [&](size_t k) {
        NaTSForCutting<T>& solid = s[k];
        triRec[k].resize(solid.getTriangleCount());
        tris[k].resize(solid.getTriangleCount());
        for (int i = 0; i < solid.getTriangleCount(); ++i) {
            tris[k][i] = solid.getTriangleTag(i);
            tris[k][i]->addedData = &triRec[k][i];
        }
        sideRec[k].resize(solid.getSideCount());
        for (int i = 0; i < solid.getSideCount(); ++i) {
            Side* side = solid.getSideTag(i);
            sideRec[k][i].partner = partnerOf(side);
            sideRec[k][i].index = i;
        }
        clearSideRecords(solid);
        for (int i = 0; i < solid.getSideCount(); ++i)
            solid.getSideTag(i)->addedData = &sideRec[k][i];
        pointRec[k].reserve(solid.getPointCount());
        pts[k].resize(solid.getPointCount());
        for (int i = 0; i < solid.getPointCount(); ++i) {
            pointRec[k].emplace_back(i);
            pts[k][i] = solid.getPoint(i);
            pts[k][i]->addedData = &pointRec[k].back();
        }

        // (A region is a connected set, so the order of the flood does not matter: each
        // triangle reached is pushed once and looks across its three sides.)
        std::vector<Tri*> stack;
        stack.reserve(tris[k].size());
        for (Tri* seed : tris[k]) {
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
        for (Tri* t : tris[k]) ++regionSize[static_cast<size_t>(rec(t)->region)];
        for (size_t r = 0; r < regionSize.size(); ++r) regionTris[k][r].reserve(regionSize[r]);
        for (Tri* t : tris[k]) regionTris[k][rec(t)->region].push_back(t);
    });
    auto clearSlots = [&] {
        for (int k = 0; k < 2; ++k) {
            for (Tri* t : tris[k]) t->addedData = nullptr;
            for (int i = 0; i < s[k].getSideCount(); ++i) s[k].getSideTag(i)->addedData = nullptr;
            for (Pt* pt : pts[k]) pt->addedData = nullptr;
        }
    };

    // Classification at every intersection edge from the four triangles meeting there.
    if (kind != 0) {
        for (Side* side : [&] {
                 std::vector<Side*> v;
                 for (int i = 0; i < s[0].getSideCount(); ++i) v.push_back(s[0].getSideTag(i));
                 return v;
             }()) {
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
        for (Tri* t : tris[k]) {
            voteSum[k][rec(t)->region] += rec(t)->vote;
            decided[k][rec(t)->region] |= rec(t)->vote != 0;
        }
    }

    // A region without a vote meets no edge of the curve (a part apart from the other solid or
    // wholly inside it) or lies on a face of the other solid. It is placed by one of its points:
    // on the other surface it is kept once where both surfaces face the same way (the first
    // solid's copy), and dropped where they face each other; elsewhere its winding number about
    // the other solid says inside or outside.
    if (kind != 0) {
        for (int k = 0; k < 2; ++k) {
            for (int r = 0; r < regionCount[k]; ++r) {
                if (decided[k][r]) continue;
                const NaTSolidBase<T>& otherSolid = s[1 - k];
                const Tri* largest = nullptr;
                double area = -1;
                for (const Tri* t : regionTris[k][r]) {
                    const double a = t->geometry().getNormal().length();
                    if (a > area) {
                        area = a;
                        largest = t;
                    }
                }
                bool keep = false;
                const int contact = placeOnSurface(*largest, otherSolid);
                if (contact != 0) {
                    keep = contact > 0 && k == 0;
                } else {
                    const Na3DTriangle tri = largest->geometry();
                    const Na3DPoint centre =
                        (tri.getPoint0() + tri.getPoint1() + tri.getPoint2()) * (1.0 / 3.0);
                    const bool inside = windingNumber(otherSolid, centre) > 0.5;
                    keep = kind == 1 ? inside : !inside;
                }
                voteSum[k][r] = keep ? -1 : 1;
            }
        }
    }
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

    // Copy every kept region into a solid of its own (each cut solid's pieces on a thread).
    std::vector<std::unique_ptr<NaTSolidBase<T>>> pieces[2];
    forBothSolids(twoThreads, [&](size_t k) {
        std::vector<Tri*> newTri(tris[k].size(), nullptr);
        std::vector<Side*> newSide(sideRec[k].size(), nullptr);
        std::vector<Pt*> newPoint(pts[k].size(), nullptr);
        for (int r = 0; r < regionCount[k]; ++r) {
            if (voteSum[k][r] > 0) continue;
            auto piece = std::make_unique<NaBooleanPiece<T>>();
            piece->build(
                regionTris[k][r], [&](const Tri* t) { return rec(t)->region == r; },
                [&](const Tri* t) { return static_cast<size_t>(rec(t) - triRec[k].data()); },
                [&](const Side* side) {
                    return static_cast<size_t>(static_cast<SideRecord*>(side->addedData)->index);
                },
                [&](const Pt* pt) {
                    return static_cast<size_t>(NaTSolidBase_detail::indexOf(pt->addedData));
                },
                newTri, newSide, newPoint);
            pieces[k].push_back(std::move(piece));
        }
    });
    clearSlots();
    for (int k = 0; k < 2; ++k) {
        std::vector<NaTSolidBase<T>*>& out = k == 0 ? out1 : out2;
        for (auto& piece : pieces[k]) out.push_back(piece.release());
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
