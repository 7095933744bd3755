#pragma once

#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/deform/NaFFDTransfer.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DVVertexDrawObject;
class NaCommandBase;
class NaVertexMarker;

// The lattice deformation tool apart from its windows: the lattice fitted around the selected
// control points of the target figures, the selected lattice vertices and how far they moved,
// and the undo records of the shape now shown.
//
// Every change of the lattice undoes the records (the figures return exactly to their starting
// shape) and maps the starting positions of the control points through the lattice into fresh
// records: one control-point record per target, which together always describe the whole change
// from the start to the lattice shown.
//
// Offsets of the selected vertices: the drag offset is how far the current drag moved each, the
// held offset how far it moved since the last press on lattice vertices or the last rectangle
// selection, not counting the current drag. Their sum is what the move dialog shows.
//
// In the animated form each target's move record is followed by the record of its points' move
// paths as they were, and the moves are written into the paths as keys at the joint's path time.
class NaFFDSession {
public:
    explicit NaFFDSession(CTalvixDoc* document, bool animated = false);
    // Deletes the records still held (without undoing them) and every marker.
    ~NaFFDSession();
    NaFFDSession(const NaFFDSession&) = delete;
    NaFFDSession& operator=(const NaFFDSession&) = delete;

    // Encloses the selected control points of the figures in a box tilted by the angles
    // (radians, world) and builds a regular lattice of l × m × n vertices on it, one marker per
    // vertex (its mode is its lattice index). False when the figures have no control points to
    // deform or the lattice mapping refuses the counts.
    bool setupLattice(const std::vector<Na3DViewFigureBase*>& figures, const double angles[3],
                      unsigned l, unsigned m, unsigned n);

    // A press on the lattice vertices `hits` (nearest first): with Shift they join the
    // selection; otherwise they become it, unless all of them are selected already. Starts a
    // drag of the selection with the held offsets at 0.
    void pressOnVertices(const std::vector<unsigned>& hits, bool shift);
    // A press on empty space with a selection: starts a drag; the held offsets stay.
    void beginSelectionDrag();
    // Where the first selected vertex stood when the drag began.
    Na3DPoint dragReference() const;
    // The drag reached `move` (world, the same for every selected vertex): the vertices move by
    // it from where they stood at the press and the targets are deformed again. Returns the
    // total the dialog shows: the move plus the first vertex's held offset.
    Na3DPoint dragTo(const Na3DPoint& move);
    // Ends the drag: the drag offsets join the held offsets.
    void endDrag();

    // Rectangles: hits join the selection (which is then ordered by index), or leave it. Both
    // start the offsets from 0. False when nothing changed.
    bool addToSelection(const std::vector<unsigned>& hits);
    bool removeFromSelection(const std::vector<unsigned>& hits);

    // A typed total: every selected vertex goes to its reference position plus `total` (world).
    void applyMoveVector(const Na3DPoint& total);

    // Ends the use: when any lattice vertex left its regular place (by 1e-7 or more), files the
    // records as one step named `name` (the last recorded first) and marks the document modified;
    // otherwise undoes and drops them. True when a step was filed.
    bool commit(const std::wstring& name);

    bool dragging() const { return m_dragging; }
    bool animated() const { return m_animated; }
    const std::vector<unsigned>& selection() const { return m_selection; }
    const std::vector<Na3DVVertexDrawObject*>& latticeMarkers() const { return m_latticeMarkers; }
    const std::vector<Na3DPoint>& vertexPositions() const { return m_positions; }
    const std::vector<NaCommandBase*>& recorded() const { return m_recorded; }
    const std::vector<Na3DViewFigureBase*>& targets() const { return m_targets; }
    const NaFFDTransfer& mapping() const { return m_mapping; }
    unsigned counts(int axis) const { return m_counts[axis]; }

private:
    void moveVertex(unsigned index, const Na3DPoint& to);
    void undoAndDropRecords();
    void redeform();
    void resetOffsets();
    void beginChange();
    void endChange();

    CTalvixDoc* m_document;
    bool m_animated;
    NaFFDTransfer m_mapping;
    unsigned m_counts[3] = {0, 0, 0};
    std::vector<Na3DPoint> m_positions;
    std::vector<Na3DPoint> m_regular;
    std::vector<Na3DViewFigureBase*> m_targets;
    std::vector<std::vector<NaVertexMarker*>> m_controlPoints;
    std::vector<Na3DVVertexDrawObject*> m_latticeMarkers;
    std::vector<unsigned> m_selection;
    std::vector<Na3DPoint> m_dragOffsets;
    std::vector<Na3DPoint> m_heldOffsets;
    std::vector<NaCommandBase*> m_recorded;
    bool m_dragging = false;
    bool m_changing = false;
};
