#pragma once
#include "mesh/Na3DLoops.h"  // self-contained when opened alone
// Na3DLoops<T>::Triangulation; included by Na3DLoops.h only.

#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "foundation/Na2DPoint.h"
#include "mesh/NaPlanarLoopFill.h"

// The triangulation's record on a point: the index of the point it stands for, and whether it
// is still on the boundary.
class Triangulation_AddedData : public Na3DLoops_AddedData {
public:
    explicit Triangulation_AddedData(int i) : index(i) {}
    int index;
    bool onBoundary = true;
};

template <typename T>
bool Na3DLoops<T>::Triangulation(std::vector<int>& first, std::vector<int>& second,
                                 std::vector<int>& third) {
    if (!isClosed()) return false;
    const size_t pointCount = m_points.size();
    const size_t segmentCount = m_segments.size();

    // Setup: numbers, saved positions and links, the plane frame.
    std::vector<Na3DPoint> saved;
    saved.reserve(pointCount);
    for (size_t i = 0; i < pointCount; ++i) {
        m_points[i]->addedData = new Triangulation_AddedData(static_cast<int>(i));
        saved.emplace_back(m_points[i]->x, m_points[i]->y, m_points[i]->z);
    }
    std::vector<std::pair<SegmentTag*, SegmentTag*>> savedPointLinks;
    for (PointTag* p : m_points) savedPointLinks.emplace_back(p->firstSegment, p->secondSegment);
    std::vector<std::pair<PointTag*, PointTag*>> savedSegmentEnds;
    for (SegmentTag* s : m_segments) savedSegmentEnds.emplace_back(s->start, s->end);
    std::vector<std::unique_ptr<PointTag>> createdPoints;
    std::vector<std::unique_ptr<SegmentTag>> createdSegments;

    auto finish = [&](bool ok) {
        for (auto& p : createdPoints) delete p->addedData;
        createdPoints.clear();
        createdSegments.clear();
        for (size_t i = 0; i < pointCount; ++i) {
            PointTag* p = m_points[i];
            p->firstSegment = savedPointLinks[i].first;
            p->secondSegment = savedPointLinks[i].second;
            p->segmentCount = p->secondSegment ? 2 : 1;
            delete p->addedData;
            p->addedData = nullptr;
            p->x = saved[i].x;
            p->y = saved[i].y;
            p->z = saved[i].z;
        }
        for (size_t i = 0; i < segmentCount; ++i) {
            m_segments[i]->start = savedSegmentEnds[i].first;
            m_segments[i]->end = savedSegmentEnds[i].second;
        }
        return ok;
    };

    // Two segments there and back enclose nothing.
    if (segmentCount <= 2) return finish(true);
    Na3DPoint c, e1, e2, e3;
    double l1 = 0, l2 = 0, l3 = 0;
    if (!principalAxes(c, e1, e2, e3, l1, l2, l3, saved)) return finish(false);
    // Points on one line span no plane.
    if (!(l2 > 1e-12 * l3) || !(l3 > 0)) return finish(false);

    auto rec = [](const PointTag* p) {
        return static_cast<Triangulation_AddedData*>(p->addedData);
    };

    // Loops that bound their region cleanly (a simple polygon, or outer loops with holes
    // inside them) are filled exactly, through their own points, whatever their size and
    // however finely they are divided. The frame keeps the loops' shape at one scale, a power
    // of two that rounds nothing, which puts the larger spread near 2^20: the exact tests then
    // work on numbers of one size in any units.
    {
        const double scale = std::ldexp(1.0, 20 - std::ilogb(std::sqrt(l3)));
        std::vector<Na2DPoint> plane(pointCount);
        for (size_t i = 0; i < pointCount; ++i) {
            const Na3DPoint d = saved[i] - c;
            plane[i] = Na2DPoint(dotProduct(d, e3) * scale, dotProduct(d, e2) * scale);
        }
        std::vector<int> starts, ends;
        starts.reserve(segmentCount);
        ends.reserve(segmentCount);
        double area = 0;
        for (const SegmentTag* s : m_segments) {
            starts.push_back(rec(s->start)->index);
            ends.push_back(rec(s->end)->index);
            const Na2DPoint& a = plane[static_cast<size_t>(starts.back())];
            const Na2DPoint& b = plane[static_cast<size_t>(ends.back())];
            area += a.x * b.y - a.y * b.x;
        }
        if (fillPlanarLoops(plane, starts, ends, area > 0 ? 1 : -1, first, second, third))
            return finish(true);
    }

    // Otherwise (loops that cross or touch, or nested loops running the same way) ears are
    // clipped one at a time.
    // Scaled by the spread (the square root of the variance), so that the margins of the
    // blocker search mean the same at every model size.
    const double sx = 100.0 / std::sqrt(l3), sy = 100.0 / std::sqrt(l2);
    for (PointTag* p : m_points) {
        const Na3DPoint d = Na3DPoint(p->x, p->y, p->z) - c;
        p->x = dotProduct(d, e3) * sx;
        p->y = dotProduct(d, e2) * sy;
        p->z = 0.0;
    }

    // The remaining boundary, in creation order.
    std::map<int, SegmentTag*> remaining;
    std::unordered_map<const SegmentTag*, int> order;
    int nextOrder = 0;
    auto addR = [&](SegmentTag* s) {
        order[s] = nextOrder;
        remaining.emplace(nextOrder++, s);
    };
    auto removeR = [&](SegmentTag* s) { remaining.erase(order[s]); };
    for (SegmentTag* s : m_segments) addR(s);

    Na3DPOctree<PointTag*> index;
    for (PointTag* p : m_points) index.insert(*p, p);

    Na3DPoint sum;
    for (const SegmentTag* s : m_segments) sum += crossProduct(*s->start, *s->end);
    const double ref = sum.z > 0 ? 1.0 : -1.0;

    auto incoming = [](const PointTag* p) {
        return p->firstSegment->end == p ? p->firstSegment : p->secondSegment;
    };
    auto outgoing = [](const PointTag* p) {
        return p->firstSegment->start == p ? p->firstSegment : p->secondSegment;
    };
    auto otherAt = [](const PointTag* p, const SegmentTag* s) {
        return p->firstSegment == s ? p->secondSegment : p->firstSegment;
    };
    auto replaceLink = [](PointTag* p, SegmentTag* from, SegmentTag* to) {
        if (p->firstSegment == from)
            p->firstSegment = to;
        else if (p->secondSegment == from)
            p->secondSegment = to;
    };
    auto setLinks = [](PointTag* p, SegmentTag* a, SegmentTag* b) {
        p->firstSegment = a;
        p->secondSegment = b;
        p->segmentCount = 2;
    };
    auto newSegment = [&](PointTag* a, PointTag* b, T value) {
        createdSegments.push_back(std::make_unique<SegmentTag>(value));
        SegmentTag* s = createdSegments.back().get();
        s->start = a;
        s->end = b;
        return s;
    };
    auto copyOf = [&](PointTag* p) {
        createdPoints.push_back(std::make_unique<PointTag>(Na3DPoint(p->x, p->y, p->z)));
        PointTag* q = createdPoints.back().get();
        q->addedData = new Triangulation_AddedData(rec(p)->index);
        index.insert(*q, q);
        return q;
    };
    auto emitTriangle = [&](const PointTag* a, const PointTag* b, const PointTag* d) {
        first.push_back(rec(a)->index);
        second.push_back(rec(b)->index);
        third.push_back(rec(d)->index);
    };
    auto d = [](const SegmentTag* s) { return *s->end - *s->start; };
    // A corner is convex when it turns the loops' way by more than rounding can: the sine of
    // its turn is compared, not the product of the two sides, so that the corners of a finely
    // divided curve stay convex.
    constexpr double kConvexSine = 1e-9;
    auto convexAt = [&](const Na3DPoint& u, const Na3DPoint& v) {
        return ref * crossProduct(u, v).z >
               kConvexSine * std::sqrt(u.squaredLength() * v.squaredLength());
    };

    // Every step removes a boundary point or joins two parts of the boundary; a run longer
    // than this has met input without a triangulation (crossing loops).
    const size_t maxSteps = 4 * segmentCount + 16;
    // Each search for a convex corner goes on round R from where the last one was found
    // (segments made by a step join R at its end), so that the steps together go round the
    // boundary a few times instead of passing its start again at every step.
    int resume = 0;
    for (size_t step = 0; remaining.size() > 2; ++step) {
        if (step > maxSteps) return finish(false);

        // 1. A convex corner: first in steps of two round R, then, when that finds none, at
        //    every element (a convex corner may sit between the elements the first walk skips).
        SegmentTag* Z = nullptr;
        bool atB = false, atA = false;
        for (int stride : {2, 1}) {
            auto it = remaining.lower_bound(resume);
            for (size_t seen = 0; seen < remaining.size(); seen += static_cast<size_t>(stride)) {
                if (it == remaining.end()) it = remaining.begin();
                SegmentTag* z = it->second;
                SegmentTag* N = otherAt(z->end, z);
                SegmentTag* P = otherAt(z->start, z);
                atB = convexAt(d(z), d(N));
                atA = convexAt(d(P), d(z));
                if (atA || atB) {
                    Z = z;
                    resume = it->first;
                    break;
                }
                for (int k = 0; k < stride; ++k)
                    if (++it == remaining.end()) it = remaining.begin();
            }
            if (Z) break;
        }
        if (!Z) return finish(false);

        // 2. The ear.
        SegmentTag* N = otherAt(Z->end, Z);
        SegmentTag* P = otherAt(Z->start, Z);
        auto smallestAngle = [](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& q) {
            double x = 0, y = 0, z = 0;
            getAngleBetween(x, b - a, q - a);
            getAngleBetween(y, a - b, q - b);
            getAngleBetween(z, a - q, b - q);
            return std::min({x, y, z});
        };
        bool earAtB = atB;
        if (atA && atB)
            earAtB = smallestAngle(*P->start, *Z->start, *Z->end) <
                     smallestAngle(*Z->start, *Z->end, *N->end);
        PointTag* t = earAtB ? Z->start : P->start;
        PointTag* o = earAtB ? Z->end : Z->start;
        PointTag* u = earAtB ? N->end : Z->end;
        SegmentTag* s1 = earAtB ? Z : P;
        SegmentTag* s2 = earAtB ? N : Z;

        // 3. Blockers: boundary points inside the ear that turn against it.
        double box[6];
        for (int a = 0; a < 3; ++a) {
            double ct = 0, co = 0, cu = 0;
            t->getCoord(ct, a);
            o->getCoord(co, a);
            u->getCoord(cu, a);
            box[a] = std::max({ct, co, cu}) + 2 * NaEpsilon;
            box[a + 3] = std::min({ct, co, cu}) - 2 * NaEpsilon;
        }
        std::vector<PointTag*> candidates;
        index.findInBox(candidates, box);
        const Na3DTriangle ear(*t, *o, *u);
        const Na3DPoint n = crossProduct(*o - *t, *u - *o);
        PointTag* p1 = nullptr;
        PointTag* p2 = nullptr;
        double best1 = NaHugeValue, best2 = NaHugeValue;
        const Na3DSegment to(*t, *o), ou(*o, *u);
        for (PointTag* p : candidates) {
            if (!rec(p)->onBoundary || *p == *t || *p == *o || *p == *u) continue;
            if (!isPointInTriangle(*p, ear)) continue;
            if (dotProduct(n, crossProduct(d(incoming(p)), d(outgoing(p)))) > 0) continue;
            double dist = 0;
            if (getDistanceToLine(dist, *p, to) && dist < best1) {
                best1 = dist;
                p1 = p;
            }
            if (getDistanceToLine(dist, *p, ou) && dist < best2) {
                best2 = dist;
                p2 = p;
            }
        }

        // 4. The neighbours beyond the ear.
        SegmentTag* Tp = otherAt(t, s1);
        SegmentTag* Uq = otherAt(u, s2);
        removeR(s1);
        removeR(s2);

        if (!p1 && !p2) {
            // 5. Clip.
            if (Tp == Uq) {
                removeR(Tp);
                rec(t)->onBoundary = rec(u)->onBoundary = false;
            } else {
                SegmentTag* D = newSegment(t, u, s1->value);
                replaceLink(t, s1, D);
                replaceLink(u, s2, D);
                addR(D);
            }
            emitTriangle(t, o, u);
            rec(o)->onBoundary = false;
        } else if (p1 == p2 || !p1 || !p2) {
            // 6. One blocker: join it to t and to u.
            PointTag* p = p1 ? p1 : p2;
            SegmentTag* I = incoming(p);
            SegmentTag* O = outgoing(p);
            const bool A = Tp->start == p;
            const bool B = Uq->end == p;
            SegmentTag* D = nullptr;
            SegmentTag* E = nullptr;
            if (!A && !B) {
                PointTag* q = copyOf(p);
                D = newSegment(t, q, s1->value);
                O->start = q;
                setLinks(q, D, O);
                E = newSegment(p, u, s2->value);
                setLinks(p, I, E);
            } else if (!A) {
                D = newSegment(t, p, s1->value);
                setLinks(p, D, O);
            } else if (!B) {
                E = newSegment(p, u, s2->value);
                setLinks(p, I, E);
            } else {
                rec(p)->onBoundary = false;  // its loop was the four points t, o, u, p
            }
            if (D) {
                replaceLink(t, s1, D);
                addR(D);
            } else {
                removeR(Tp);
                rec(t)->onBoundary = false;
            }
            if (E) {
                replaceLink(u, s2, E);
                addR(E);
            } else {
                removeR(Uq);
                rec(u)->onBoundary = false;
            }
            emitTriangle(t, o, p);
            emitTriangle(o, u, p);
            rec(o)->onBoundary = false;
        } else {
            // 7. Two blockers: o stays, between them.
            SegmentTag* I1 = incoming(p1);
            SegmentTag* O1 = outgoing(p1);
            SegmentTag* I2 = incoming(p2);
            SegmentTag* O2 = outgoing(p2);
            const bool A = Tp->start == p1;
            const bool B = Uq->end == p2;
            if (!A) {
                PointTag* q = copyOf(p1);
                SegmentTag* F1 = newSegment(t, q, s1->value);
                O1->start = q;
                setLinks(q, F1, O1);
                replaceLink(t, s1, F1);
                addR(F1);
            } else {
                removeR(Tp);
                rec(t)->onBoundary = false;
            }
            if (!B) {
                PointTag* q = copyOf(p2);
                SegmentTag* F2 = newSegment(q, u, s2->value);
                I2->end = q;
                setLinks(q, I2, F2);
                replaceLink(u, s2, F2);
                addR(F2);
            } else {
                removeR(Uq);
                rec(u)->onBoundary = false;
            }
            SegmentTag* G1 = newSegment(p1, o, s1->value);
            SegmentTag* G2 = newSegment(o, p2, s2->value);
            setLinks(p1, I1, G1);
            setLinks(p2, G2, O2);
            setLinks(o, G1, G2);
            addR(G1);
            addR(G2);
            emitTriangle(t, o, p1);
            emitTriangle(o, u, p2);
        }
    }
    return finish(true);
}

template <typename T>
bool Na3DLoops<T>::triangulateToTriangles(std::vector<Na3DTriangle>& out) {
    std::vector<int> a, b, c;
    if (!Triangulation(a, b, c)) return false;
    out.reserve(out.size() + a.size());
    for (size_t k = 0; k < a.size(); ++k)
        out.emplace_back(*m_points[a[k]], *m_points[b[k]], *m_points[c[k]]);
    return true;
}
