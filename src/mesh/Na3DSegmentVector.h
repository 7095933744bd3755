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

// A graph of straight segments in space: a point joins any number of segments, and an end joins
// whatever point already lies at its position within NaEpsilon, whatever the directions.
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
class Na3DSegmentVector : public Na3DFigure {
public:
    using PointTag = Na3DSegmentVector_PointTag<T>;
    using SegmentTag = Na3DSegmentVector_SegmentTag<T>;
    using SegmentIterator = Na3DSegmentVector_SegmentIterator<T>;
    using PointIterator = Na3DSegmentVector_PointIterator<T>;

    Na3DSegmentVector() = default;
    Na3DSegmentVector(const Na3DSegmentVector&) = delete;
    Na3DSegmentVector& operator=(const Na3DSegmentVector&) = delete;
    ~Na3DSegmentVector() override { deleteTags(); }

    // Moves every point; the box and the point index keep their old values.
    bool transform(const Na3DTMatrix& m) override {
        for (PointTag* p : m_points) p->transform(m);
        return true;
    }
    using Na3DFigure::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        maxX = m_box[0];
        maxY = m_box[1];
        maxZ = m_box[2];
        minX = m_box[3];
        minY = m_box[4];
        minZ = m_box[5];
    }

    virtual Na3DSegmentVector& assign(const Na3DSegmentVector& other);
    // Adds a segment whose ends join the points at their positions (the last point first, then
    // the first point found within NaEpsilon). False for ends equal within 1e-7.
    virtual bool addSegment(const Na3DSegment& segment, T value);
    virtual bool eraseSegment(SegmentIterator& it);
    virtual bool eraseSegments(int first, int last);
    virtual bool eraseSegment(int index);
    virtual void clear();
    virtual int addSegments(const std::vector<Na3DSegment>& segments, const std::vector<T>& values);
    virtual std::pair<Na3DSegment, T> getSegment(int index) const;
    virtual int getPointCount() const { return static_cast<int>(m_points.size()); }
    virtual int getSegmentCount() const { return static_cast<int>(m_segments.size()); }
    virtual void getSegments(std::vector<Na3DSegment>& segments, std::vector<T>& values) const;
    virtual bool getPoint(Na3DPoint& out, int index) const;
    virtual bool getSegmentGeometry(Na3DSegment& out, int index) const;
    virtual bool getValue(T& out, int index) const;
    virtual PointIterator getPointIterator(int index) const;
    virtual SegmentIterator getSegmentIterator(int index) const;
    // The other segments at end e (0 start, 1 end) of s, in that point's list order.
    virtual bool getNeighbourSegments(std::vector<SegmentIterator>& out, const SegmentIterator& s,
                                      int e) const;
    virtual bool getPointSegments(std::vector<SegmentIterator>& out, PointIterator p) const;
    // Every point has two segments or more (an empty vector counts as closed).
    virtual bool isClosed() const;
    // Turns segments so that at every point of two segments one ends where the other starts.
    virtual void orientChains();

    SegmentTag* segmentAt(int i) const {
        return i >= 0 && i < getSegmentCount() ? m_segments[i] : nullptr;
    }
    PointTag* pointAt(int i) const { return i >= 0 && i < getPointCount() ? m_points[i] : nullptr; }
    int segmentIndexOf(const SegmentTag* s) const;
    int pointIndexOf(const PointTag* p) const;

    // The consistency check of the whole vector: "" when every invariant holds.
    std::string checkConsistency() const;

protected:
    void deleteTags();
    void widen(const Na3DPoint& p);
    bool owns(const SegmentIterator& it) const { return it.tag && it.owner == this; }

    std::vector<SegmentTag*> m_segments;
    std::vector<PointTag*> m_points;
    Na3DPOctree<PointTag*> m_pointIndex;
    double m_box[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue,
                       NaHugeValue,  NaHugeValue,  NaHugeValue};
    PointTag* m_lastPoint = nullptr;
};

#include "mesh/Na3DSegmentVector_impl.h"
