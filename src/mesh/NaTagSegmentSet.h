#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/NaBoxValues.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "mesh/NaTagListSupport.h"

// What the loop set and the segment vector share: the lists of individually allocated point and
// segment tags, the cached box, and every operation that only reads or walks those lists. How
// segments join at their points (and so adding and erasing one) is the container's own.
//
// Self is the container (the owner its iterators name); its tags carry `value`, `start` and
// `end` (segments) and a position (points).
template <typename Self, typename T, typename PointTagT, typename SegmentTagT,
          typename PointIteratorT, typename SegmentIteratorT>
class NaTagSegmentSet : public Na3DFigure {
public:
    using PointTag = PointTagT;
    using SegmentTag = SegmentTagT;
    using PointIterator = PointIteratorT;
    using SegmentIterator = SegmentIteratorT;

    NaTagSegmentSet() = default;
    NaTagSegmentSet(const NaTagSegmentSet&) = delete;
    NaTagSegmentSet& operator=(const NaTagSegmentSet&) = delete;
    ~NaTagSegmentSet() override = default;

    // Moves every point; the box and the point index keep their old values.
    bool transform(const Na3DTMatrix& m) override {
        for (PointTag* p : m_points) p->transform(m);
        return true;
    }
    using Na3DFigure::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        naReportBox(m_box, maxX, maxY, maxZ, minX, minY, minZ);
    }

    // clear, then addSegment of every segment of other in its order; nothing for itself.
    virtual Self& assign(const Self& other) {
        Self& me = static_cast<Self&>(*this);
        if (&other == &me) return me;
        clear();
        for (const SegmentTag* s : static_cast<const NaTagSegmentSet&>(other).m_segments)
            addSegment(Na3DSegment(*s->start, *s->end), s->value);
        return me;
    }
    virtual bool addSegment(const Na3DSegment& segment, T value) = 0;
    virtual bool eraseSegment(int index) = 0;
    virtual void clear() = 0;

    // False for a null or foreign iterator; else erases and nulls the iterator's tag.
    virtual bool eraseSegment(SegmentIterator& it) {
        if (!owns(it)) return false;
        const int index = segmentIndexOf(it.tag);
        if (index < 0) return false;
        eraseSegment(index);
        it.tag = nullptr;
        return true;
    }
    // Erases last - 1 down to first; false when last > count or first > last.
    virtual bool eraseSegments(int first, int last) {
        if (last > getSegmentCount() || first > last) return false;
        for (int i = last - 1; i >= first && i >= 0; --i) eraseSegment(i);
        return true;
    }
    virtual int addSegments(const std::vector<Na3DSegment>& segments,
                            const std::vector<T>& values) {
        int added = 0;
        const size_t n = std::min(segments.size(), values.size());
        for (size_t i = 0; i < n; ++i) added += addSegment(segments[i], values[i]) ? 1 : 0;
        return added;
    }
    virtual std::pair<Na3DSegment, T> getSegment(int index) const {
        const SegmentTag* s = segmentAt(index);
        if (!s) return {Na3DSegment(), T()};
        return {Na3DSegment(*s->start, *s->end), s->value};
    }
    virtual int getPointCount() const { return static_cast<int>(m_points.size()); }
    virtual int getSegmentCount() const { return static_cast<int>(m_segments.size()); }
    // Appends every segment and value (the vectors are not cleared).
    virtual void getSegments(std::vector<Na3DSegment>& segments, std::vector<T>& values) const {
        for (const SegmentTag* s : m_segments) {
            segments.emplace_back(*s->start, *s->end);
            values.push_back(s->value);
        }
    }
    virtual bool getPoint(Na3DPoint& out, int index) const {
        const PointTag* p = pointAt(index);
        if (!p) return false;
        out = Na3DPoint(p->x, p->y, p->z);
        return true;
    }
    virtual bool getSegmentGeometry(Na3DSegment& out, int index) const {
        const SegmentTag* s = segmentAt(index);
        if (!s) return false;
        out = Na3DSegment(*s->start, *s->end);
        return true;
    }
    virtual bool getValue(T& out, int index) const {
        const SegmentTag* s = segmentAt(index);
        if (!s) return false;
        out = s->value;
        return true;
    }
    virtual PointIterator getPointIterator(int index) const {
        PointTag* p = pointAt(index);
        if (!p) return {};
        return {p, self(), -1};
    }
    virtual SegmentIterator getSegmentIterator(int index) const {
        SegmentTag* s = segmentAt(index);
        if (!s) return {};
        return {s, self(), -1};
    }

    // Internal access for iterators and checks.
    SegmentTag* segmentAt(int i) const {
        return i >= 0 && i < getSegmentCount() ? m_segments[i] : nullptr;
    }
    PointTag* pointAt(int i) const { return i >= 0 && i < getPointCount() ? m_points[i] : nullptr; }
    int segmentIndexOf(const SegmentTag* t) const { return NaTagList_indexOf(m_segments, t); }
    int pointIndexOf(const PointTag* t) const { return NaTagList_indexOf(m_points, t); }

protected:
    const Self* self() const { return static_cast<const Self*>(this); }
    bool owns(const SegmentIterator& it) const { return it.tag && it.owner == self(); }
    // Deletes every tag and empties both lists.
    void deleteTagLists() {
        for (SegmentTag* s : m_segments) delete s;
        for (PointTag* p : m_points) delete p;
        m_segments.clear();
        m_points.clear();
    }
    void widen(const Na3DPoint& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            if (c[a] > m_box[a]) m_box[a] = c[a];
            if (c[a] < m_box[a + 3]) m_box[a + 3] = c[a];
        }
    }
    void emptyBox() { naEmptyBox(m_box); }

    std::vector<SegmentTag*> m_segments;
    std::vector<PointTag*> m_points;
    // The running box, empty at +-infinity (NaBoxValues.h).
    double m_box[6] = {-NaEmptyBoxBound, -NaEmptyBoxBound, -NaEmptyBoxBound,
                       NaEmptyBoxBound,  NaEmptyBoxBound,  NaEmptyBoxBound};
};
