/*
 * Takes segments out of a polyline and puts them back at their old list positions. erase notes the
 * indices, end points and positions of what it deletes, and restore merges exactly these notes
 * into the shortened lists, so the two must alternate on an otherwise unchanged polyline. Both
 * borrow the addedData pointer of points and segments for temporary marks and leave it null. Both
 * also keep the polyline's index of open chain ends in step with each point's segment count.
 */
#include "figures/basic/NaPLAddErasePartCommand.h"

#include "figures/basic/Na3DViewPolyLine.h"

namespace {
// The scratch record an erase hangs on every point and segment: its erase mark and its index.
class NaPLAEPCommand_ADataForAECommand : public Na3DLoops_AddedData {
public:
    explicit NaPLAEPCommand_ADataForAECommand(int i) : index(i) {}
    bool erase = false;
    int index;
};

using Data = NaPLAEPCommand_ADataForAECommand;
using PointTag = NaPolyLine::PointTag;
using SegmentTag = NaPolyLine::SegmentTag;

Data* data(const PointTag* p) {
    return static_cast<Data*>(p->addedData);
}
Data* data(const SegmentTag* s) {
    return static_cast<Data*>(s->addedData);
}
}  // namespace

bool NaPLAddErasePartCommand::eraseParts(const std::vector<bool>& bits) {
    m_addMode = false;
    m_recorded = true;
    return erase(bits);
}

bool NaPLAddErasePartCommand::addParts(const std::vector<Na3DSegment>& segments) {
    m_addMode = true;
    m_recorded = true;
    // New segments are found by comparing the count before and after: 10 growing to 13 records 10,
    // 11 and 12. This relies on additions going to the end of the list, and covers the case where
    // fewer are accepted than were offered.
    NaPolyLine& pl = m_figure->polyline();
    const int before = pl.getSegmentCount();
    pl.addSegments(segments, std::vector<char>(segments.size(), 0));
    m_segmentIndices.clear();
    for (int i = before; i < pl.getSegmentCount(); ++i) m_segmentIndices.push_back(i);
    return true;
}

bool NaPLAddErasePartCommand::apply(bool restoreParts) {
    if (!m_recorded) return false;
    if (restoreParts) {
        restore();
        return true;
    }
    // The flags are rebuilt from the recorded indices before erase clears that list. With 5
    // segments and indices 1 and 3, they read 0,1,0,1,0.
    std::vector<bool> bits(m_figure->polyline().getSegmentCount(), false);
    for (int i : m_segmentIndices)
        if (i >= 0 && static_cast<size_t>(i) < bits.size()) bits[i] = true;
    erase(bits);
    return true;
}

bool NaPLAddErasePartCommand::erase(const std::vector<bool>& bits) {
    NaPolyLine& pl = m_figure->polyline();
    std::vector<PointTag*>& points = pl.pointList();
    std::vector<SegmentTag*>& segments = pl.segmentList();
    // Checked before the lists are cleared, so a refused call keeps the earlier record intact.
    if (bits.size() != segments.size()) return false;
    m_erasedPoints.clear();
    m_segmentIndices.clear();
    m_starts.clear();
    m_ends.clear();
    m_positions.clear();
    // The scratch records live in two arrays for the length of the erase: one allocation
    // each, not one per element.
    std::vector<Data> pointData, segmentData;
    // The reserve is required for correctness: elements hold pointers into these vectors, and a
    // reallocation while filling them would leave those pointers dangling.
    pointData.reserve(points.size());
    segmentData.reserve(segments.size());
    for (size_t i = 0; i < points.size(); ++i) {
        pointData.emplace_back(static_cast<int>(i));
        points[i]->addedData = &pointData.back();
    }
    for (size_t i = 0; i < segments.size(); ++i) {
        segmentData.emplace_back(static_cast<int>(i));
        segmentData.back().erase = bits[i];
        segments[i]->addedData = &segmentData.back();
    }
    // A point goes when all its segments go.
    for (PointTag* p : points) {
        // Each point is expected to have a first segment. A missing second one counts as erased,
        // so an open end disappears with its only segment.
        const bool first = data(p->firstSegment)->erase;
        const bool second = p->secondSegment ? data(p->secondSegment)->erase : true;
        data(p)->erase = first && second;
    }
    for (size_t i = 0; i < points.size(); ++i) {
        if (!data(points[i])->erase) continue;
        // Indices are stored in rising order, which the merge in restore depends on.
        m_erasedPoints.push_back(static_cast<int>(i));
        m_positions.push_back(*points[i]);
    }
    Na3DPOctree<PointTag*>& open = pl.openPointIndex();
    for (size_t i = 0; i < segments.size(); ++i) {
        SegmentTag* s = segments[i];
        if (!data(s)->erase) continue;
        m_segmentIndices.push_back(static_cast<int>(i));
        // These are positions in the full point list, before any point is removed; restore looks
        // them up after the points are back.
        m_starts.push_back(data(s->start)->index);
        m_ends.push_back(data(s->end)->index);
        // A surviving end had two segments and loses one. The remaining one moves to the first
        // slot, and the point becomes an open end that later additions can join.
        for (PointTag* p : {s->start, s->end}) {
            if (data(p)->erase) continue;
            if (p->firstSegment == s) p->firstSegment = p->secondSegment;
            p->secondSegment = nullptr;
            p->segmentCount = 1;
            open.insert(*p, p);
        }
    }
    // Only the erased point itself leaves the open-end index: an open end of another chain at
    // the same position stays.
    std::vector<PointTag*> keptPoints;
    keptPoints.reserve(points.size());
    for (PointTag* p : points) {
        // The count of an erased point was not touched above, so it still tells whether the point
        // was an open end before the erase. The index entry has to go while the point can still be
        // read.
        if (data(p)->erase) {
            // Only an open point is in the index.
            if (p->segmentCount == 1) open.eraseTagAtPoint(*p, p);
            delete p;
        } else {
            keptPoints.push_back(p);
        }
    }
    std::vector<SegmentTag*> keptSegments;
    keptSegments.reserve(segments.size());
    for (SegmentTag* s : segments) {
        if (data(s)->erase) {
            delete s;
        } else {
            keptSegments.push_back(s);
        }
    }
    points.swap(keptPoints);
    segments.swap(keptSegments);
    // The scratch records die when this function returns. restore also reads a null pointer here
    // as the sign of a kept point.
    for (PointTag* p : points) p->addedData = nullptr;
    for (SegmentTag* s : segments) s->addedData = nullptr;
    pl.recalcBoundingBox();
    return true;
}

// Rebuilds both lists by merging: at each old index it takes the recorded element if one belongs
// there, otherwise the next kept one. With A and C kept and index 1 erased, the result is A, new
// point, C. Points come first because the segments refer to them by their old index.
void NaPLAddErasePartCommand::restore() {
    NaPolyLine& pl = m_figure->polyline();
    std::vector<PointTag*>& points = pl.pointList();
    std::vector<SegmentTag*>& segments = pl.segmentList();

    // Only the address matters: it tells points created here from kept ones until the last loop
    // clears it.
    Na3DLoops_AddedData restoredMark;
    std::vector<PointTag*> newPoints;
    newPoints.reserve(points.size() + m_erasedPoints.size());
    size_t next = 0, current = 0;
    const size_t pointTotal = points.size() + m_erasedPoints.size();
    for (size_t j = 0; j < pointTotal; ++j) {
        if (next < m_erasedPoints.size() && static_cast<size_t>(m_erasedPoints[next]) == j) {
            auto* p = new PointTag(m_positions[next]);
            p->segmentCount = 0;
            p->addedData = &restoredMark;
            newPoints.push_back(p);
            ++next;
        } else if (current < points.size()) {
            newPoints.push_back(points[current++]);
        }
    }
    points.swap(newPoints);

    // The open-end index follows the change only where it happened: a kept point that gets its
    // second segment back leaves it, a restored point with one segment enters it.
    Na3DPOctree<PointTag*>& open = pl.openPointIndex();
    // Attaches a segment to the next free slot of a point. A restored point is not in the open-end
    // index yet, so only a kept one has to leave it when its second segment arrives.
    auto link = [&open](PointTag* p, SegmentTag* s) {
        if (p->segmentCount == 0) {
            p->firstSegment = s;
        } else {
            if (p->addedData == nullptr) open.eraseTagAtPoint(*p, p);  // a kept, open point
            p->secondSegment = s;
        }
        ++p->segmentCount;
    };
    std::vector<SegmentTag*> newSegments;
    newSegments.reserve(segments.size() + m_segmentIndices.size());
    next = 0;
    current = 0;
    const size_t segmentTotal = segments.size() + m_segmentIndices.size();
    for (size_t j = 0; j < segmentTotal; ++j) {
        if (next < m_segmentIndices.size() && static_cast<size_t>(m_segmentIndices[next]) == j) {
            auto* s = new SegmentTag(0);
            const int a = m_starts[next], b = m_ends[next];
            // A record whose end indices do not fit the point list creates no segment, though its
            // turn in the merge is still used up.
            if (a >= 0 && b >= 0 && static_cast<size_t>(a) < points.size() &&
                static_cast<size_t>(b) < points.size()) {
                s->start = points[a];
                s->end = points[b];
                link(s->start, s);
                link(s->end, s);
                newSegments.push_back(s);
            } else {
                delete s;
            }
            ++next;
        } else if (current < segments.size()) {
            newSegments.push_back(segments[current++]);
        }
    }
    segments.swap(newSegments);
    // Restored points enter the index only now, when their final segment count is known; one
    // inside a restored chain has two and stays out.
    for (PointTag* p : points) {
        if (p->addedData != &restoredMark) continue;
        p->addedData = nullptr;
        if (p->segmentCount == 1) open.insert(*p, p);
    }
    // m_segmentIndices is kept on purpose: apply needs it to erase the same segments again.
    m_erasedPoints.clear();
    m_starts.clear();
    m_ends.clear();
    m_positions.clear();
    pl.recalcBoundingBox();
}

NaPLAddErasePartCommand* naDetachParts(NaPolyLine*& newPolyline, const std::vector<bool>& bits,
                                       Na3DViewPolyLine* figure) {
    NaPolyLine& pl = figure->polyline();
    // On every null return newPolyline is left unassigned, so the caller must test the result
    // first.
    if (bits.empty() || bits.size() != static_cast<size_t>(pl.getSegmentCount())) return nullptr;
    bool any = false;
    for (bool b : bits) any |= b;
    if (!any) return nullptr;
    newPolyline = new NaPolyLine;
    // The geometry is copied before the erase, while the flag positions still match the segment
    // list.
    for (size_t i = 0; i < bits.size(); ++i) {
        if (!bits[i]) continue;
        Na3DSegment s;
        pl.getSegmentGeometry(s, static_cast<int>(i));
        newPolyline->addSegment(s, 0);
    }
    // Created in erase mode, so that undoing the command restores the segments. The copy in the
    // new polyline is not affected by that.
    auto* command = new NaPLAddErasePartCommand(false, figure);
    command->eraseParts(bits);
    return command;
}
