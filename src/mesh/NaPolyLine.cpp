#include "mesh/NaPolyLine.h"

#include <cmath>

namespace {

// The unit vector along v however short v is (normalized() gives none below 1e-9, a segment of a
// part drawn in metres); zero only for a zero vector.
Na3DPoint unitAlong(const Na3DPoint& v) {
    const double length = v.length();
    return length > 0 ? v * (1.0 / length) : Na3DPoint();
}

}  // namespace

bool NaPolyLine::getSegmentJoints(bool& startFree, bool& endFree, Na3DPoint& startNormal,
                                  Na3DPoint& endNormal, int i) const {
    const SegmentTag* s = segmentAt(i);
    if (!s) return false;
    const Na3DPoint p = unitAlong(*s->end - *s->start);
    const PointTag* a = s->start;
    const PointTag* b = s->end;
    if (a->segmentCount < 2) {
        startFree = true;
        startNormal = -p;
    } else {
        startFree = false;
        const SegmentTag* o = a->otherSegment(s);
        const PointTag* far = o->start == a ? o->end : o->start;
        const Na3DPoint n = unitAlong(*far - *a) - p;
        startNormal = n == Na3DPoint() ? -p : n.normalized();
    }
    if (b->segmentCount < 2) {
        endFree = true;
        endNormal = p;
    } else {
        endFree = false;
        const SegmentTag* o = b->otherSegment(s);
        const PointTag* far = o->start == b ? o->end : o->start;
        const Na3DPoint n = p + unitAlong(*far - *b);
        endNormal = n == Na3DPoint() ? p : n.normalized();
    }
    return true;
}

namespace {
struct DivMark : Na3DLoops_AddedData {
    bool split = false;
};
}  // namespace

void NaPolyLine::divPLine(std::vector<NaPolyLine*>& out,
                          const std::vector<Na3DPoint>& points) const {
    const int np = getPointCount(), ns = getSegmentCount();
    for (int i = 0; i < np; ++i) pointAt(i)->addedData = new DivMark;
    for (int i = 0; i < ns; ++i) segmentAt(i)->addedData = new DivMark;
    auto isSplit = [](const PointTag* p) { return static_cast<DivMark*>(p->addedData)->split; };
    // Each point splits at the nearest point of the polyline not split yet, when the two are
    // equal: the point itself where it is one of them, however close its neighbours lie (the
    // points of a part drawn in metres lie closer than the equality's limit).
    for (const Na3DPoint& q : points) {
        PointTag* nearest = nullptr;
        double best = HUGE_VAL;
        for (int i = 0; i < np; ++i) {
            PointTag* p = pointAt(i);
            if (isSplit(p)) continue;
            const double d = (*p - q).squaredLength();
            if (d < best) {
                best = d;
                nearest = p;
            }
        }
        if (nearest && *nearest == q) static_cast<DivMark*>(nearest->addedData)->split = true;
    }
    auto stops = [&](const PointTag* p) { return isSplit(p) || p->segmentCount < 2; };
    for (int i = 0; i < ns; ++i) {
        SegmentTag* t = segmentAt(i);
        if (t->addedData->mark) continue;
        t->addedData->mark = 1;
        std::vector<Na3DPoint> forward{*t->start}, backward;
        SegmentTag* cur = t;
        // Each step marks a new segment, so the walk ends within the segment count.
        for (int guard = 0; guard <= ns; ++guard) {
            PointTag* v = cur->end;
            if (stops(v)) {
                forward.push_back(*v);
                SegmentTag* back = t;
                for (int g2 = 0; g2 <= ns && !stops(back->start); ++g2) {
                    SegmentTag* prev = back->start->otherSegment(back);
                    if (prev == t) break;
                    backward.push_back(*prev->start);
                    prev->addedData->mark = 1;
                    back = prev;
                }
                break;
            }
            SegmentTag* next = v->otherSegment(cur);
            if (next == t) {
                forward.push_back(*t->start);
                break;
            }
            forward.push_back(*v);
            next->addedData->mark = 1;
            cur = next;
        }
        std::vector<Na3DPoint> list(backward.rbegin(), backward.rend());
        list.insert(list.end(), forward.begin(), forward.end());
        auto* piece = new NaPolyLine;
        if (piece->setPoints(list))
            out.push_back(piece);
        else
            delete piece;
    }
    for (int i = 0; i < np; ++i) {
        delete pointAt(i)->addedData;
        pointAt(i)->addedData = nullptr;
    }
    for (int i = 0; i < ns; ++i) {
        delete segmentAt(i)->addedData;
        segmentAt(i)->addedData = nullptr;
    }
}

void NaPolyLine::getOpenEnds(std::vector<int>& indices, std::vector<Na3DPoint>& directions) const {
    for (int i = 0; i < getPointCount(); ++i) {
        const PointTag* p = pointAt(i);
        if (p->segmentCount != 1) continue;
        const SegmentTag* s = p->firstSegment;
        const PointTag* far = s->start == p ? s->end : s->start;
        indices.push_back(i);
        directions.push_back(*p - *far);
    }
}
