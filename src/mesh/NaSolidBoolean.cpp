#include "mesh/NaSolidBoolean.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>

#include "foundation/Na3DOctree.h"
#include "foundation/Na3DPOctree.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "mesh/CutLineDataForOneTriangle.h"

namespace {

// The corners' box of a record widened by NaEpsilon: max x, y, z, min x, y, z.
template <typename T>
void widenedBox(const CutLineDataForOneTriangle<T>* r, double* b) {
    for (int a = 0; a < 3; ++a) {
        double c[3];
        for (int k = 0; k < 3; ++k) r->corners[k].getCoord(c[k], a);
        b[a] = std::max({c[0], c[1], c[2]}) + NaEpsilon;
        b[a + 3] = std::min({c[0], c[1], c[2]}) - NaEpsilon;
    }
}

// A box in single precision that still contains the double one.
void toFloatBox(const double* b, float* f) {
    for (int a = 0; a < 3; ++a) {
        f[a] = std::nextafter(static_cast<float>(b[a]), std::numeric_limits<float>::infinity());
        f[a + 3] =
            std::nextafter(static_cast<float>(b[a + 3]), -std::numeric_limits<float>::infinity());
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

template <typename T>
int largestTriangle(const NaTSolidBase<T>& s) {
    int best = 0;
    double bestArea = -1.0;
    for (int i = 0; i < s.getTriangleCount(); ++i) {
        const double a = s.getTriangleTag(i)->geometry().getNormal().length();
        if (a > bestArea) {
            bestArea = a;
            best = i;
        }
    }
    return best;
}

// Whether the centre of the piece's largest triangle lies on a triangle of the other solid
// (within NaEpsilon of its plane and inside it): +1 when the two face the same way, -1 when
// they face each other, 0 when it is off the other surface.
template <typename T>
int placeOnSurface(const NaTSolidBase<T>& piece, const NaTSolidBase<T>& other) {
    Na3DTriangle tri;
    piece.getTriangle(tri, largestTriangle(piece));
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

// Whether two triangles lie in one plane: parallel normals and every corner of the second
// within NaEpsilon of the first's plane.
bool areCoplanar(const Na3DTriangle& a, const Na3DTriangle& b) {
    const Na3DPoint na = a.getNormal().normalized();
    const Na3DPoint nb = b.getNormal().normalized();
    if (na == Na3DPoint() || nb == Na3DPoint()) return false;
    if (std::fabs(dotProduct(na, nb)) < 1.0 - 1e-9) return false;
    for (const Na3DPoint* p : {&b.getPoint0(), &b.getPoint1(), &b.getPoint2()})
        if (std::fabs(dotProduct(*p - a.getPoint0(), na)) > NaEpsilon) return false;
    return true;
}

// The part of the segment inside the triangle of the same plane (edges included, an end within
// NaEpsilon outside counting as on the edge); false when that part is no longer than NaEpsilon.
bool clipSegmentToCoplanarTriangle(Na3DSegment& out, const Na3DSegment& seg,
                                   const Na3DTriangle& tri) {
    const Na3DPoint n = tri.getNormal();
    // Work in the coordinate plane the triangle shows most of.
    const double an[3] = {std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)};
    const int drop = an[0] >= an[1] && an[0] >= an[2] ? 0 : (an[1] >= an[2] ? 1 : 2);
    const int iu = (drop + 1) % 3, iv = (drop + 2) % 3;
    double nd = 0.0;
    n.getCoord(nd, drop);
    const double sign = nd > 0 ? 1.0 : -1.0;
    auto uv = [&](const Na3DPoint& p, double& u, double& v) {
        p.getCoord(u, iu);
        p.getCoord(v, iv);
    };
    const Na3DPoint c[3] = {tri.getPoint0(), tri.getPoint1(), tri.getPoint2()};
    double su, sv, eu, ev;
    uv(seg.getPoint0(), su, sv);
    uv(seg.getPoint1(), eu, ev);
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < 3; ++k) {
        double au, av, bu, bv;
        uv(c[k], au, av);
        uv(c[(k + 1) % 3], bu, bv);
        const double len = std::hypot(bu - au, bv - av);
        // Signed distance from the edge's line, positive inside. An end within NaEpsilon
        // outside counts as on the edge and stays; one farther out is cut back to the line.
        const double fs = sign * ((bu - au) * (sv - av) - (bv - av) * (su - au)) / len;
        const double fe = sign * ((bu - au) * (ev - av) - (bv - av) * (eu - au)) / len;
        if (fs < -NaEpsilon && fe < -NaEpsilon) return false;
        if (fs < -NaEpsilon) t0 = std::max(t0, fs / (fs - fe));
        if (fe < -NaEpsilon) t1 = std::min(t1, fs / (fs - fe));
        if (t0 >= t1) return false;
    }
    const Na3DPoint d = seg.getPoint1() - seg.getPoint0();
    out = Na3DSegment(seg.getPoint0() + d * t0, seg.getPoint0() + d * t1);
    return (out.getPoint1() - out.getPoint0()).length() > NaEpsilon;
}

// Points of the intersection curve closer than this are one point.
constexpr double kWeldRadius = 4 * NaEpsilon;

// Makes the points of the intersection curve agree on both solids before the cut triangles are
// divided: every end of a cut segment (and every split point of a boundary) within kWeldRadius
// of a corner of a cut triangle moves onto that corner (corners never move: their neighbours
// are not re-triangulated), and ends within kWeldRadius of each other become one point. After
// this, two points of the curve are either equal or farther apart than any merge distance of
// the planar triangulation, so both solids divide along the same vertices. Cut segments whose
// ends meet are dropped.
template <typename T>
void weldCurvePoints(std::vector<std::unique_ptr<CutLineDataForOneTriangle<T>>>* lists[2]) {
    constexpr double radius = kWeldRadius;
    // Points found within the radius through the foundation's point index, nearest first.
    struct Nearest {
        Na3DPOctree<size_t> index;
        std::vector<Na3DPoint> points;
        std::vector<size_t> found;
        void insert(const Na3DPoint& p) {
            index.insert(p, points.size());
            points.push_back(p);
        }
        bool nearest(const Na3DPoint& p, Na3DPoint& out) {
            const double box[6] = {p.x + radius, p.y + radius, p.z + radius,
                                   p.x - radius, p.y - radius, p.z - radius};
            found.clear();
            index.findInBox(found, box);
            double best = radius;
            bool any = false;
            for (size_t i : found) {
                const double d = (points[i] - p).length();
                if (d <= best) {
                    best = d;
                    out = points[i];
                    any = true;
                }
            }
            return any;
        }
    };
    Nearest corners, curve;
    for (int k = 0; k < 2; ++k)
        for (auto& r : *lists[k])
            if (r->isCut())
                for (const Na3DPoint& c : r->corners) corners.insert(c);
    auto weld = [&](const Na3DPoint& p) {
        Na3DPoint q;
        if (corners.nearest(p, q) || curve.nearest(p, q)) return q;
        curve.insert(p);
        return p;
    };
    for (int k = 0; k < 2; ++k) {
        for (auto& r : *lists[k]) {
            if (!r->isCut()) continue;
            size_t kept = 0;
            for (size_t j = 0; j < r->cutSegments.size(); ++j) {
                const Na3DPoint a = weld(r->cutSegments[j].getPoint0());
                const Na3DPoint b = weld(r->cutSegments[j].getPoint1());
                if (a == b) continue;
                r->cutSegments[kept] = Na3DSegment(a, b);
                r->partners[kept] = r->partners[j];
                r->partnerIndices[kept] = r->partnerIndices[j];
                ++kept;
            }
            r->cutSegments.resize(kept);
            r->partners.resize(kept);
            r->partnerIndices.resize(kept);
            std::vector<Na3DSegment> pieces;
            for (const Na3DSegment& piece : r->boundaryPieces) {
                const Na3DPoint a = weld(piece.getPoint0());
                const Na3DPoint b = weld(piece.getPoint1());
                if ((b - a).length() > NaEpsilon) pieces.emplace_back(a, b);
            }
            r->boundaryPieces.swap(pieces);
        }
    }
}

}  // namespace

template <typename T>
bool cutSolidsByEachOther(NaTSForCutting<T>& a, NaTSForCutting<T>& b, const NaTSolidBase<T>& p,
                          const NaTSolidBase<T>& q) {
    using Record = CutLineDataForOneTriangle<T>;
    a.copyFrom(p);
    b.copyFrom(q);

    // Common box of the two solids, widened by NaEpsilon.
    double ba[6], bb[6], upper[3], lower[3];
    a.getBoundingBox(ba[0], ba[1], ba[2], ba[3], ba[4], ba[5]);
    b.getBoundingBox(bb[0], bb[1], bb[2], bb[3], bb[4], bb[5]);
    for (int k = 0; k < 3; ++k) {
        upper[k] = std::min(ba[k], bb[k]) + NaEpsilon;
        lower[k] = std::max(ba[k + 3], bb[k + 3]) - NaEpsilon;
    }

    // Candidates: triangles whose box reaches into the common box on every axis.
    auto candidates = [&](NaTSForCutting<T>& s, std::vector<std::unique_ptr<Record>>& out) {
        for (int i = 0; i < s.getTriangleCount(); ++i) {
            NaTSolidBase_TriangleTag_tag<T>* t = s.getTriangleTag(i);
            bool all = true;
            for (int k = 0; k < 3 && all; ++k) {
                double c[3];
                for (int j = 0; j < 3; ++j) t->getCorner(j)->getCoord(c[j], k);
                const double tmax = std::max({c[0], c[1], c[2]});
                const double tmin = std::min({c[0], c[1], c[2]});
                all = (lower[k] < tmax && tmax < upper[k]) ||
                      (lower[k] < tmin && tmin < upper[k]) || (tmin < lower[k] && upper[k] < tmax);
            }
            if (all) out.push_back(std::make_unique<Record>(t));
        }
    };
    std::vector<std::unique_ptr<Record>> recA, recB;
    candidates(a, recA);
    candidates(b, recB);

    // Intersection: the records of the solid with fewer candidates go into the grid.
    const bool indexA = recA.size() < recB.size();
    std::vector<Record*> indexed, walked;
    for (auto& r : indexA ? recA : recB) indexed.push_back(r.get());
    for (auto& r : indexA ? recB : recA) walked.push_back(r.get());
    if (!indexed.empty() && !walked.empty()) {
        float root[6];
        const double common[6] = {upper[0], upper[1], upper[2], lower[0], lower[1], lower[2]};
        toFloatBox(common, root);
        Na3DOctree<uint32_t> tree(root[0], root[1], root[2], root[3], root[4], root[5]);
        for (size_t i = 0; i < indexed.size(); ++i) {
            double b[6];
            float f[6];
            widenedBox(indexed[i], b);
            toFloatBox(b, f);
            tree.insert(f[0], f[1], f[2], f[3], f[4], f[5], static_cast<uint32_t>(i));
        }
        std::vector<uint32_t> hits;
        std::vector<Record*> found;
        for (Record* cur : walked) {
            double b[6];
            float f[6];
            widenedBox(cur, b);
            toFloatBox(b, f);
            hits.clear();
            tree.findInBox(hits, f[0], f[1], f[2], f[3], f[4], f[5], 2);
            // In the order of the indexed list, whatever order the tree gives.
            std::sort(hits.begin(), hits.end());
            found.clear();
            for (uint32_t i : hits) found.push_back(indexed[i]);
            const Na3DTriangle curTri(cur->corners[0], cur->corners[1], cur->corners[2]);
            auto link = [&](Record* f, const Na3DSegment& seg) {
                int i1 = -1, i2 = -1;
                const bool r1 =
                    addCutSegment(i1, *f, seg, cur, static_cast<int>(cur->cutSegments.size()));
                const bool r2 =
                    addCutSegment(i2, *cur, seg, f, static_cast<int>(f->cutSegments.size()) - 1);
                if (r1 && r2) {
                    cur->partners[i2] = f;
                    cur->partnerIndices[i2] = i1;
                    f->partners[i1] = cur;
                    f->partnerIndices[i1] = i2;
                }
            };
            for (Record* f : found) {
                const Na3DTriangle fTri(f->corners[0], f->corners[1], f->corners[2]);
                Na3DSegment seg;
                if (areCoplanar(curTri, fTri)) {
                    // Triangles lying in one plane cut each other along the parts of their edges
                    // inside the other, so that both sides of the contact are divided alike.
                    for (int k = 0; k < 3; ++k) {
                        if (clipSegmentToCoplanarTriangle(
                                seg, Na3DSegment(f->corners[k], f->corners[(k + 1) % 3]), curTri))
                            link(f, seg);
                        if (clipSegmentToCoplanarTriangle(
                                seg, Na3DSegment(cur->corners[k], cur->corners[(k + 1) % 3]), fTri))
                            link(f, seg);
                    }
                    continue;
                }
                if (intersectTriangles(seg, curTri, fTri)) link(f, seg);
            }
        }
    }

    std::vector<std::unique_ptr<Record>>* lists[2] = {&recA, &recB};
    weldCurvePoints<T>(lists);

    // Remove the cut triangles: unlock erases the marked ones and reopens their neighbours.
    auto removeCut = [](NaTSForCutting<T>& s, std::vector<std::unique_ptr<Record>>& recs) {
        for (int i = 0; i < s.getTriangleCount(); ++i)
            s.getTriangleTag(i)->addedData = new NaTSForCutting_TAddedDataForCut;
        for (auto& r : recs)
            if (r->isCut()) cutRecord(r->triangle)->erase = 1;
        s.unlock();
        clearSideRecords(s);
    };
    removeCut(a, recA);
    removeCut(b, recB);

    bool ok = true;
    for (auto& r : recA)
        if (r->isCut()) ok &= retriangulateCutTriangle<T>(a, *r);
    for (auto& r : recB)
        if (r->isCut()) ok &= retriangulateCutTriangle<T>(b, *r);
    clearSideRecords(a);
    clearSideRecords(b);

    // Pair the sides that lie on one piece of the curve: a side of a on the curve and the side
    // of b with the same ends (within NaEpsilon / 10, as sides are joined).
    using Side = NaTSolidBase_SideTag_tag<T>;
    Na3DPOctree<Side*> curveOfB;
    for (auto& r : recB)
        for (Side* sb : r->sides) curveOfB.insert(sb->midpoint(), sb);
    constexpr double tol = NaEpsilon * 0.1;
    auto same = [](const Na3DPoint& p, const Na3DPoint& q) {
        return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol &&
               std::fabs(p.z - q.z) <= tol;
    };
    // A piece of the curve shorter than the weld radius may have its ends merged into one vertex
    // on one solid and not on the other. Such a side still bounds the regions of its solid, as
    // an intersection side without a partner; a longer unmatched side means the cut failed.
    auto unmatched = [&](Side* side) {
        if ((*side->end - *side->start).length() > kWeldRadius) {
            ok = false;
            return;
        }
        side->addedData = new NaTSForCutting_SAddedDataForCut<T>(nullptr);
    };
    std::vector<Side*> near;
    for (auto& r : recA) {
        for (Side* sa : r->sides) {
            if (sa->addedData) continue;
            Side* match = nullptr;
            const Na3DPoint mid = sa->midpoint();
            const double box[6] = {mid.x + NaEpsilon, mid.y + NaEpsilon, mid.z + NaEpsilon,
                                   mid.x - NaEpsilon, mid.y - NaEpsilon, mid.z - NaEpsilon};
            near.clear();
            curveOfB.findInBox(near, box);
            for (Side* sb : near) {
                if (match || sb->addedData) continue;
                if ((same(*sa->start, *sb->start) && same(*sa->end, *sb->end)) ||
                    (same(*sa->start, *sb->end) && same(*sa->end, *sb->start)))
                    match = sb;
            }
            if (!match) {
                unmatched(sa);
                continue;
            }
            sa->addedData = new NaTSForCutting_SAddedDataForCut<T>(match);
            match->addedData = new NaTSForCutting_SAddedDataForCut<T>(sa);
        }
    }
    for (auto& r : recB)
        for (Side* sb : r->sides)
            if (!sb->addedData) unmatched(sb);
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

template <typename T>
bool booleanOperationOfSolids(std::vector<NaTSolidBase<T>*>& out1,
                              std::vector<NaTSolidBase<T>*>& out2, const NaTSolidBase<T>& p,
                              const NaTSolidBase<T>& q, int kind) {
    using Tri = NaTSolidBase_TriangleTag_tag<T>;
    using Side = NaTSolidBase_SideTag_tag<T>;
    if (kind < 0 || kind > 2) return false;

    NaTSForCutting<T> s[2];
    if (!cutSolidsByEachOther(s[0], s[1], p, q)) {
        clearSideRecords(s[0]);
        clearSideRecords(s[1]);
        return false;
    }
    for (auto& solid : s)
        for (int i = 0; i < solid.getTriangleCount(); ++i)
            solid.getTriangleTag(i)->addedData = new NaTSForCutting_TAddedDataForCut;

    // Regions: triangles connected across closed sides that are no intersection side. A solid
    // without triangles simply has no regions.
    int regionCount[2] = {0, 0};
    std::deque<NaTSForCutting_StackDataForCut<T>> stack;
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < s[k].getTriangleCount(); ++i) {
            Tri* seed = s[k].getTriangleTag(i);
            if (cutRecord(seed)->region >= 0) continue;
            const int region = regionCount[k]++;
            cutRecord(seed)->region = region;
            for (int j = 0; j < 3; ++j) stack.emplace_back(j, seed);
            while (!stack.empty()) {
                const NaTSForCutting_StackDataForCut<T> item = stack.back();
                stack.pop_back();
                const Side* side = item.triangle->sides[item.side];
                Tri* next = side->otherTriangle(item.triangle);
                if (!next || cutRecord(next)->region >= 0 || side->addedData) continue;
                cutRecord(next)->region = region;
                for (int j = 0; j < 3; ++j)
                    if (next->sides[j] != side) stack.emplace_back(j, next);
            }
        }
    }
    std::vector<int> voteSum[2] = {std::vector<int>(regionCount[0], 0),
                                   std::vector<int>(regionCount[1], 0)};

    // Classification at every intersection edge from the four triangles meeting there.
    for (int i = 0; i < s[0].getSideCount(); ++i) {
        Side* side = s[0].getSideTag(i);
        Side* partner = partnerOf(side);
        if (!partner) continue;
        Tri* t[4] = {side->firstTriangle, side->secondTriangle, partner->firstTriangle,
                     partner->secondTriangle};
        if (kind == 0 || !t[1] || !t[3]) continue;
        const Na3DSegment line(*side->start, *side->end);
        Na3DPoint d[4], n[4];
        bool valid = true;
        for (int j = 0; j < 4; ++j) {
            const Side* own = j < 2 ? side : partner;
            const Na3DPoint& corner = *t[j]->getCorner((t[j]->sideIndexOf(own) + 2) % 3);
            Na3DPoint foot;
            valid &= getFootOnLine(foot, corner, line);
            d[j] = (corner - foot).normalized();
            n[j] = t[j]->geometry().getNormal().normalized();
            // A triangle whose corners lie on one line (it closes a T-junction where a point
            // splits the edge of only one of two neighbours) has no direction to measure.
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
            cutRecord(t[j])->vote =
                kind == 1 ? (result[j] == 1 ? 1 : -1) : (result[j] == -1 ? 1 : -1);
        }
    }

    // Collect the triangles of every region into its own solid.
    std::vector<std::unique_ptr<NaTSolidBase<T>>> pieces[2];
    std::vector<char> decided[2] = {std::vector<char>(regionCount[0], 0),
                                    std::vector<char>(regionCount[1], 0)};
    for (int k = 0; k < 2; ++k) {
        for (int r = 0; r < regionCount[k]; ++r)
            pieces[k].push_back(std::make_unique<NaTSolidBase<T>>());
        for (int i = 0; i < s[k].getTriangleCount(); ++i) {
            Tri* t = s[k].getTriangleTag(i);
            const NaTSForCutting_TAddedDataForCut* rec = cutRecord(t);
            voteSum[k][rec->region] += rec->vote;
            decided[k][rec->region] |= rec->vote != 0;
            pieces[k][rec->region]->addTriangle(t->geometry(), t->value);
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
                if (decided[k][r] || pieces[k][r]->getTriangleCount() == 0) continue;
                const NaTSolidBase<T>& other = k == 0 ? q : p;
                bool keep = false;
                const int contact = placeOnSurface(*pieces[k][r], other);
                if (contact != 0) {
                    keep = contact > 0 && k == 0;
                } else {
                    Na3DTriangle tri;
                    pieces[k][r]->getTriangle(tri, largestTriangle(*pieces[k][r]));
                    const Na3DPoint centre =
                        (tri.getPoint0() + tri.getPoint1() + tri.getPoint2()) * (1.0 / 3.0);
                    const bool inside = windingNumber(other, centre) > 0.5;
                    keep = kind == 1 ? inside : !inside;
                }
                voteSum[k][r] = keep ? -1 : 1;
            }
        }
    }

    for (int k = 0; k < 2; ++k) {
        std::vector<NaTSolidBase<T>*>& out = k == 0 ? out1 : out2;
        for (int r = 0; r < regionCount[k]; ++r) {
            if (voteSum[k][r] > 0) continue;
            pieces[k][r]->lock();
            out.push_back(pieces[k][r].release());
        }
    }

    for (auto& solid : s) {
        for (int i = 0; i < solid.getTriangleCount(); ++i) {
            delete solid.getTriangleTag(i)->addedData;
            solid.getTriangleTag(i)->addedData = nullptr;
        }
        clearSideRecords(solid);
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
                                       const NaTSolidBase<char>&, int);
template bool booleanOperationOfSolids(std::vector<NaTSolidBase<NaOpenGLFrame_TextureData*>*>&,
                                       std::vector<NaTSolidBase<NaOpenGLFrame_TextureData*>*>&,
                                       const NaTSolidBase<NaOpenGLFrame_TextureData*>&,
                                       const NaTSolidBase<NaOpenGLFrame_TextureData*>&, int);
template double windingNumber(const NaTSolidBase<char>&, const Na3DPoint&);
