#pragma once

#include <vector>

#include "document/NaCommandBase.h"
#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"

class Na3DViewPolyLine;
class NaPolyLine;

// Changes the segments of one polyline figure in place and can take the change back exactly:
// erased points and segments return to their old positions in the point and segment lists, so
// the indices other records hold stay valid. Erase mode removes the segments whose bits are set
// (with the points that lose every segment); add mode appends segments, joining open chain ends.
// Undo of one mode is the other. Used inside composites beside a property record that restores
// the part-selection bits; it has no name of its own.
//
// Cost: linear in the size of the polyline per erase or restore (plus the open-end index).
class NaPLAddErasePartCommand : public NaCommandBase {
public:
    NaPLAddErasePartCommand(bool addMode, Na3DViewPolyLine* figure)
        : m_addMode(addMode), m_figure(figure) {}

    // Erase mode; false (nothing erased) when the bits are not one per segment.
    bool eraseParts(const std::vector<bool>& bits);
    // Add mode; the segments that the polyline accepted are recorded.
    bool addParts(const std::vector<Na3DSegment>& segments);
    // Restores what the lists describe (restore), or erases the recorded segments again. False
    // before anything was recorded.
    bool apply(bool restore);

    const std::vector<int>& segmentIndices() const { return m_segmentIndices; }
    const std::vector<int>& erasedPointIndices() const { return m_erasedPoints; }

protected:
    bool doUndo() override { return apply(!m_addMode); }
    bool doRedo() override { return apply(m_addMode); }

private:
    bool erase(const std::vector<bool>& bits);
    void restore();

    std::vector<int> m_erasedPoints;
    std::vector<int> m_segmentIndices;
    std::vector<int> m_starts;
    std::vector<int> m_ends;
    std::vector<Na3DPoint> m_positions;
    bool m_addMode;
    bool m_recorded = false;
    Na3DViewPolyLine* m_figure;
};

// Moves the segments whose bits are set out of the figure's geometry: the new polyline (owned by
// the caller) gets them, joined into chains, and the returned erase record has removed them.
// Null (nothing changed) when the bits are not one per segment, or none is set.
NaPLAddErasePartCommand* naDetachParts(NaPolyLine*& newPolyline, const std::vector<bool>& bits,
                                       Na3DViewPolyLine* figure);
