#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DHVector.h"
#include "foundation/Na3DPOctree.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaConstants.h"
#include "foundation/NaIntersection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaPrincipalAxes.h"
#include "foundation/NaTolerance.h"
#include "mesh/NaTagListIterator.h"
#include "mesh/NaTagSegmentSet.h"

// A set of directed chains and closed loops of straight segments, each segment with a value.
// Each point joins at most two segments; where two meet, the end of one is the start of the
// other. The open points (one segment) are kept in a point index so that a new segment finds
// the chain end it continues in one box query.
//
// Invariants (kept by every operation):
//  1. A point has one or two segments; its second link is set exactly when the count is 2.
//  2. At a point with two segments, one ends there and the other starts there.
//  3. The open-point index holds exactly the points with one segment. (Entries leave it by
//     their own tag: an open point at the position of another leaving point stays.)
//  4. A segment's start and end are different point tags.
// The cached box is widened by addSegment and recomputed by setPoints and recalcBoundingBox;
// it becomes empty when the last segment goes and on clear; transform and setPoint leave it.

class Na3DLoops_AddedData {
public:
    virtual ~Na3DLoops_AddedData() = default;
    char mark = 0;
};

template <typename T>
class Na3DLoops_SegmentTag;

template <typename T>
class Na3DLoops_PointTag : public Na3DPoint {
public:
    explicit Na3DLoops_PointTag(const Na3DPoint& p) : Na3DPoint(p) {}
    ~Na3DLoops_PointTag() override = default;
    using Na3DPoint::operator=;

    // Copies position, links and count; the added-data slot stays.
    virtual void assignTag(const Na3DLoops_PointTag& o) {
        x = o.x;
        y = o.y;
        z = o.z;
        firstSegment = o.firstSegment;
        secondSegment = o.secondSegment;
        segmentCount = o.segmentCount;
    }
    // The segment at this point other than s (null when there is none).
    Na3DLoops_SegmentTag<T>* otherSegment(const Na3DLoops_SegmentTag<T>* s) const {
        return firstSegment == s ? secondSegment : firstSegment;
    }

    Na3DLoops_AddedData* addedData = nullptr;
    Na3DLoops_SegmentTag<T>* firstSegment = nullptr;
    Na3DLoops_SegmentTag<T>* secondSegment = nullptr;
    int segmentCount = 1;
};

template <typename T>
class Na3DLoops_SegmentTag {
public:
    explicit Na3DLoops_SegmentTag(T v) : value(v) {}
    // Copies value, start and end; the added-data slot stays.
    virtual void assign(const Na3DLoops_SegmentTag& o) {
        value = o.value;
        start = o.start;
        end = o.end;
    }
    virtual ~Na3DLoops_SegmentTag() = default;

    T value;
    Na3DLoops_AddedData* addedData = nullptr;
    Na3DLoops_PointTag<T>* start = nullptr;
    Na3DLoops_PointTag<T>* end = nullptr;
};

template <typename T>
class Na3DLoops;

template <typename T>
class Na3DLoops_PointIterator
    : public NaTagListIterator<Na3DLoops_PointTag<T>, Na3DLoops<T>, Na3DLoops_PointIterator<T>,
                               NaTagListPoints> {
public:
    using NaTagListIterator<Na3DLoops_PointTag<T>, Na3DLoops<T>, Na3DLoops_PointIterator<T>,
                            NaTagListPoints>::NaTagListIterator;

    virtual const Na3DLoops<T>* getLoops() const { return this->owner; }
    virtual Na3DPoint* getPoint() const { return this->tag; }
};

template <typename T>
class Na3DLoops_SegmentIterator
    : public NaTagListSegmentIterator<Na3DLoops_SegmentTag<T>, Na3DLoops<T>,
                                      Na3DLoops_SegmentIterator<T>, Na3DLoops_PointIterator<T>> {
public:
    using NaTagListSegmentIterator<Na3DLoops_SegmentTag<T>, Na3DLoops<T>,
                                   Na3DLoops_SegmentIterator<T>,
                                   Na3DLoops_PointIterator<T>>::NaTagListSegmentIterator;
};

template <typename T>
class Na3DLoops
    : public NaTagSegmentSet<Na3DLoops<T>, T, Na3DLoops_PointTag<T>, Na3DLoops_SegmentTag<T>,
                             Na3DLoops_PointIterator<T>, Na3DLoops_SegmentIterator<T>> {
    using Base = NaTagSegmentSet<Na3DLoops<T>, T, Na3DLoops_PointTag<T>, Na3DLoops_SegmentTag<T>,
                                 Na3DLoops_PointIterator<T>, Na3DLoops_SegmentIterator<T>>;

public:
    using Base::eraseSegment;
    using Base::getBoundingBox;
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

    Na3DLoops() = default;
    ~Na3DLoops() override { deleteTags(); }

    // Makes this set an exact copy of other: the same points in the same order, joined by the
    // same segments (a copy segment by segment would join and drop points closer than
    // addSegment's tolerances, as a small drawing's are). The box is taken anew.
    Na3DLoops& assign(const Na3DLoops& other) override;

    // The box of the points under m (the cached box plays no part).
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;

    // One chain (or a loop when the first and last points are the same point, as addSegment
    // takes it) through the points. False, nothing changed, for fewer than two points (after
    // dropping a closing duplicate).
    virtual bool setPoints(const std::vector<Na3DPoint>& points);
    // Adds a segment; its start joins the nearest open chain end within reach, its end the
    // nearest open chain start. False for ends that are the same point.
    //
    // Reach and sameness are measured against the set's extent E with the segment (the longest
    // side of its box): the reach is NaEpsilon for a drawing of 1 to 20 units, carried to a
    // smaller one (a part of a few millimetres drawn in metres) or a larger one (a site drawn in
    // millimetres) by the power of two that brings E into that range (NaTagList_joinUnit), so
    // that the same drawing joins alike in any units; ends are the same point within 1e-7 on
    // each axis, scaled as everywhere in the kernel (naModelUnit). Whenever the reach has grown
    // since the set last looked, each open chain end is joined to the nearest open chain start
    // within the new reach (not the start of its own segment); of two points joined so, the one
    // made first stays and the other is deleted.
    bool addSegment(const Na3DSegment& segment, T value) override;
    bool eraseSegment(int index) override;
    void clear() override;
    // Moves a point; the box and the open-point index are not updated.
    virtual bool setPoint(const Na3DPoint& p, int index);
    virtual Na3DPoint* getPointTag(int index) const;
    virtual bool setValue(T value, int index);
    virtual bool getSegmentPoints(PointIterator& start, PointIterator& end,
                                  const SegmentIterator& s) const;
    // The segment continuing across end e (0 start, 1 end) of s; false at an open end.
    virtual bool getNeighbourSegment(SegmentIterator& out, const SegmentIterator& s, int e) const;
    virtual bool getPointSegments(SegmentIterator& first, SegmentIterator& second, int& count,
                                  PointIterator p) const;
    // No open point and at least one segment.
    virtual bool isClosed() const { return m_openPoints.size() == 0 && !m_segments.empty(); }
    // Every point within NaEpsilon (scaled by naModelUnit of the set's extent) of the plane
    // through the first point, the first point apart from it and the first point off their line;
    // true for points on one line.
    virtual bool isPlanar() const;

    // Recomputes the box from the points; returns the point count.
    int recalcBoundingBox();
    // Fills the closed loops with triangles (fillLoopsInTheirPlane): appends the point indices
    // of every triangle's corners, in the direction the loops run as a whole. The region is the
    // places inside an odd number of loops, whichever way each runs (a loop inside another
    // bounds a hole, one inside a hole an island). It is filled whole and exactly by triangles
    // of the loops' own points, n - 2 for a simple polygon of n points, in any plane and units
    // and however finely divided, in time near n log n; loops may touch themselves and each
    // other at points and along segments.
    // False, with nothing appended, when the set is not closed, its points lie on one line, or
    // the loops cross. The set is not changed.
    bool Triangulation(std::vector<int>& first, std::vector<int>& second, std::vector<int>& third);
    // The points in list order and each segment's start and end as indices into them, in
    // segment order (the vectors are replaced).
    void getIndexedSegments(std::vector<Na3DPoint>& points, std::vector<int>& starts,
                            std::vector<int>& ends) const;
    // The same filling as triangles of the loop points, appended to out with their corners in
    // the order Triangulation gives. False, with nothing appended, when Triangulation fails.
    bool triangulateToTriangles(std::vector<Na3DTriangle>& out);

    // One list of segment iterators per open chain, then per closed loop, each running in its
    // segments' direction; appended to out.
    void getConnectedChains(std::vector<std::vector<SegmentIterator>>& out) const;

    size_t openPointCount() const { return m_openPoints.size(); }

    // The consistency check of the whole set: "" when every invariant holds, else what failed.
    std::string checkConsistency() const;

    // Direct access for editors that renumber the lists themselves (the polyline's part erase
    // and restore record): they keep every invariant above and recompute the box afterwards.
    std::vector<SegmentTag*>& segmentList() { return m_segments; }
    std::vector<PointTag*>& pointList() { return m_points; }
    Na3DPOctree<PointTag*>& openPointIndex() { return m_openPoints; }
    // Rebuilds the open-point index from the points' present positions (after points moved).
    void rebuildOpenPointIndex() {
        m_openPoints.clear();
        for (PointTag* p : m_points)
            if (p->segmentCount == 1) m_openPoints.insert(*p, p);
    }

private:
    using Base::emptyBox;
    using Base::m_box;
    using Base::m_points;
    using Base::m_segments;
    using Base::owns;
    using Base::widen;

    void deleteTags();
    // The longest side of the set's box (0 while it is empty).
    double extent() const;
    // Joins every open chain end to the nearest open chain start within reach.
    void rejoinOpenEnds(double reach);

    Na3DPOctree<PointTag*> m_openPoints;
    // The reach's unit (NaTagList_joinUnit) at which the open ends were last joined among
    // themselves (0: never).
    double m_rejoinedAt = 0;
};

#include "mesh/Na3DLoops_impl.h"
#include "mesh/Na3DLoops_triangulation.h"
