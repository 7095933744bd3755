#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPOctree.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "mesh/NaTagListIterator.h"
#include "mesh/NaTagSegmentSet.h"

// A graph of straight segments in space: a point joins any number of segments, and an end joins
// the nearest point already at its position (within NaEpsilon for a drawing of a few units),
// whatever the directions; never the point its own segment starts at.
// orientChains then turns the segments along every chain the same way.
//
// Invariants: every point has at least one segment, and every segment is listed at its start
// and at its end. The last point is null or a point of this vector. The box grows with every
// segment, empties when the last segment goes and on clear, and is otherwise never shrunk
// (transform leaves it).

class Na3DSegmentVector_AddedData {
public:
    virtual ~Na3DSegmentVector_AddedData() = default;
};

template <typename T>
class Na3DSegmentVector_SegmentTag;

template <typename T>
class Na3DSegmentVector_PointTag : public Na3DPoint {
public:
    explicit Na3DSegmentVector_PointTag(const Na3DPoint& p) : Na3DPoint(p) {}
    ~Na3DSegmentVector_PointTag() override = default;
    using Na3DPoint::operator=;
    // Copies position and segment list; the added-data slot stays.
    virtual void assignTag(const Na3DSegmentVector_PointTag& o) {
        x = o.x;
        y = o.y;
        z = o.z;
        segments = o.segments;
    }

    std::vector<Na3DSegmentVector_SegmentTag<T>*> segments;  // in order of attachment
    Na3DSegmentVector_AddedData* addedData = nullptr;
};

template <typename T>
class Na3DSegmentVector_SegmentTag {
public:
    explicit Na3DSegmentVector_SegmentTag(T v) : value(v) {}
    virtual void assign(const Na3DSegmentVector_SegmentTag& o) {
        value = o.value;
        start = o.start;
        end = o.end;
    }
    virtual ~Na3DSegmentVector_SegmentTag() = default;
    Na3DSegmentVector_PointTag<T>* otherEnd(const Na3DSegmentVector_PointTag<T>* p) const {
        return start == p ? end : start;
    }

    T value;
    Na3DSegmentVector_PointTag<T>* start = nullptr;
    Na3DSegmentVector_PointTag<T>* end = nullptr;
    Na3DSegmentVector_AddedData* addedData = nullptr;
};

template <typename T>
class Na3DSegmentVector;

template <typename T>
class Na3DSegmentVector_PointIterator
    : public NaTagListIterator<Na3DSegmentVector_PointTag<T>, Na3DSegmentVector<T>,
                               Na3DSegmentVector_PointIterator<T>, NaTagListPoints> {
public:
    using NaTagListIterator<Na3DSegmentVector_PointTag<T>, Na3DSegmentVector<T>,
                            Na3DSegmentVector_PointIterator<T>, NaTagListPoints>::NaTagListIterator;

    // A copy of the position; the origin for a null iterator.
    virtual Na3DPoint getPoint() const {
        return this->tag ? Na3DPoint(this->tag->x, this->tag->y, this->tag->z) : Na3DPoint();
    }
};

template <typename T>
class Na3DSegmentVector_SegmentIterator
    : public NaTagListSegmentIterator<Na3DSegmentVector_SegmentTag<T>, Na3DSegmentVector<T>,
                                      Na3DSegmentVector_SegmentIterator<T>,
                                      Na3DSegmentVector_PointIterator<T>> {
public:
    using NaTagListSegmentIterator<Na3DSegmentVector_SegmentTag<T>, Na3DSegmentVector<T>,
                                   Na3DSegmentVector_SegmentIterator<T>,
                                   Na3DSegmentVector_PointIterator<T>>::NaTagListSegmentIterator;
};

template <typename T>
class Na3DSegmentVector
    : public NaTagSegmentSet<Na3DSegmentVector<T>, T, Na3DSegmentVector_PointTag<T>,
                             Na3DSegmentVector_SegmentTag<T>, Na3DSegmentVector_PointIterator<T>,
                             Na3DSegmentVector_SegmentIterator<T>> {
    using Base =
        NaTagSegmentSet<Na3DSegmentVector<T>, T, Na3DSegmentVector_PointTag<T>,
                        Na3DSegmentVector_SegmentTag<T>, Na3DSegmentVector_PointIterator<T>,
                        Na3DSegmentVector_SegmentIterator<T>>;

public:
    using Base::eraseSegment;
    using Base::getPointCount;
    using Base::getSegmentCount;
    using Base::pointAt;
    using Base::pointIndexOf;
    using Base::segmentAt;
    using Base::segmentIndexOf;
    using typename Base::PointIterator;
    using typename Base::PointTag;
    using typename Base::SegmentIterator;
    using typename Base::SegmentTag;

    Na3DSegmentVector() = default;
    ~Na3DSegmentVector() override { deleteTags(); }

    // Adds a segment whose ends join the points at their positions (the last point first, then
    // the nearest point within NaEpsilon). False for ends that are the same point. Reach and
    // sameness are measured against the vector's extent with the segment, as Na3DLoops does.
    bool addSegment(const Na3DSegment& segment, T value) override;
    bool eraseSegment(int index) override;
    void clear() override;
    // The other segments at end e (0 start, 1 end) of s, in that point's list order.
    virtual bool getNeighbourSegments(std::vector<SegmentIterator>& out, const SegmentIterator& s,
                                      int e) const;
    virtual bool getPointSegments(std::vector<SegmentIterator>& out, PointIterator p) const;
    // Every point has two segments or more (an empty vector counts as closed).
    virtual bool isClosed() const;
    // Turns segments so that at every point of two segments one ends where the other starts.
    virtual void orientChains();

    // The consistency check of the whole vector: "" when every invariant holds.
    std::string checkConsistency() const;

protected:
    using Base::m_box;
    using Base::m_points;
    using Base::m_segments;
    using Base::owns;
    using Base::widen;

    void deleteTags();

    Na3DPOctree<PointTag*> m_pointIndex;
    PointTag* m_lastPoint = nullptr;
};

#include "mesh/Na3DSegmentVector_impl.h"
