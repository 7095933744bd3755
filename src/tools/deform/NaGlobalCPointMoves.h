#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaCommandBase;
class NaVertexMarker;

// What the global deformation tools share apart from their windows: the control points they move
// (one marker per point, read live from its figure), the undo records of the shape now shown and
// the application of a deformation from the starting positions.
//
// Every application first undoes the records (the points return exactly to where they were
// when the tool started, see NaExactMoves) and then moves every point to the deformation of its
// starting position in fresh records, so the records always describe the single step from the
// starting shape to the shape shown and previews never accumulate rounding.
//
// In the animated form each figure's move record is followed by the record of its points' move
// paths as they were, and the moves are written into the paths as keys at the joint's path time.
class NaGlobalCPointMoves {
public:
    explicit NaGlobalCPointMoves(CTalvixDoc* document, bool animated = false);
    // Deletes the records still held (without undoing them) and the markers.
    ~NaGlobalCPointMoves();
    NaGlobalCPointMoves(const NaGlobalCPointMoves&) = delete;
    NaGlobalCPointMoves& operator=(const NaGlobalCPointMoves&) = delete;

    // The control points of each figure that the tool moves: all of them for a figure selected as
    // a whole, those of the selected part otherwise. Called once, on empty lists.
    void collectControlPoints(const std::vector<Na3DViewFigureBase*>& figures);
    // The present positions of every collected control point, figure by figure.
    std::vector<Na3DPoint> positions() const;
    size_t pointCount() const;

    // Undoes every record, last to first; the records stay.
    void undoRecordedMoves();
    // Deletes the records and moves every point from where it is now (the starting positions,
    // after undoRecordedMoves) to its image under `deform`: one control-point record per figure
    // (followed by its path record in the animated form).
    void applyDeformation(const std::function<void(Na3DPoint&)>& deform);
    // The figures' change bracket, with the metaball surface update deferred to its end.
    void beginFigureChange();
    void endFigureChange();

    // Ends the use: with `changed` and records held, files them as one step named `name`
    // (the last recorded first) and marks the document modified; otherwise undoes and drops them.
    // True when a step was filed.
    bool commit(const std::wstring& name, bool changed);

    // Whether the last application moved any point at all.
    bool moved() const { return m_moved; }
    bool animated() const { return m_animated; }
    const std::vector<Na3DViewFigureBase*>& figures() const { return m_figures; }
    const std::vector<NaCommandBase*>& recorded() const { return m_recorded; }

private:
    void deleteRecorded();

    CTalvixDoc* m_document;
    bool m_animated;
    std::vector<Na3DViewFigureBase*> m_figures;
    std::vector<std::vector<NaVertexMarker*>> m_markers;
    std::vector<NaCommandBase*> m_recorded;
    bool m_moved = false;
    // Kept between applications: a drag applies many times, and big lists are not allocated
    // afresh each time.
    std::vector<Na3DPoint> m_starts, m_targets, m_reached;
    std::vector<int> m_indices;
};
