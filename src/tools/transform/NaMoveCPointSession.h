#pragma once

#include <array>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/transform/NaTransformMath.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaChangeMoveCPointJointPathCommand;
class NaCommandBase;
class NaCommandComposite;
class NaMoveCPointCommand;
class NaPointTransfer;
class NaVertexMarker;

// The state of the control-point move tool apart from its windows: one marker per editable
// control point of the tool's figures (a marker's number is its place in the list and its draw
// mode), the sorted selection, the anchor a drag follows, the sub-mode (0 pick and move, 1
// arrange on a plane, 2 arrange on a line, 3 scale) and the pending record of the current
// selection's move. Every move is recomputed from where the points stood before the pending
// record: the record is undone and a fresh one filled. Each change of the selection ends one
// undo step "制御点の移動" (or none when the points ended where they started). The history is
// locked at the tool's start, so Undo inside the tool never reaches earlier steps; it is off
// until the first step is filed, and off in the sub-modes 1 to 3.
//
// The animated form works on members of joints: every move also becomes a key of the moved
// points' move paths at the joint's path time, and the pending record is a composite
// "制御点の移動(アニメーション)" of the move and of the paths as they were, so that taking it
// back restores both.
class NaMoveCPointSession {
public:
    NaMoveCPointSession(CTalvixDoc* document, const std::vector<int>& figureIndices,
                        bool animated = false);
    // Files a pending move, unlocks the history and gives back the figures. A pending scaling
    // (sub-mode 3) is the owner's to file or drop first.
    ~NaMoveCPointSession();
    NaMoveCPointSession(const NaMoveCPointSession&) = delete;
    NaMoveCPointSession& operator=(const NaMoveCPointSession&) = delete;

    const std::vector<NaVertexMarker*>& markers() const { return m_markers; }
    const std::vector<int>& selection() const { return m_selection; }
    int anchor() const { return m_anchor; }
    Na3DPoint anchorPosition() const;
    const Na3DPoint& currentMove() const { return m_currentMove; }
    const Na3DPoint& baseMove() const { return m_baseMove; }
    bool hasPendingMove() const { return m_pending != nullptr; }
    bool hasPendingCommand() const { return m_pending != nullptr; }
    int submode() const { return m_submode; }
    bool historyPending() const { return m_historyPending; }
    bool animated() const { return m_animated; }
    // The record a commit would file (the composite in the animated form), or null.
    NaCommandBase* pendingRecord() const;

    // World positions of these markers now.
    std::vector<Na3DPoint> positions(const std::vector<int>& markers) const;
    // The extent of the selected points in the current user coordinate system; an empty
    // selection gives an empty box.
    NaTransformMath::Box selectionBounds() const;
    // The mean of the selected points, in world or in the current user coordinate system.
    Na3DPoint selectionMean(bool userSystem) const;

    // A click on markers (nearest first): a selected hit keeps the selection and starts a new
    // step; otherwise the hit and the coincident points of other figures become the selection
    // (added to it with Shift). An empty hit list changes nothing.
    void click(const std::vector<int>& hits, bool shift);
    // A selection or deselection rectangle over these markers.
    void selectRect(const std::vector<int>& hits);
    void deselectRect(const std::vector<int>& hits);
    // Ends the step of the current selection (filed when the points moved, else taken back)
    // and empties the selection.
    void clearSelection();

    // Switches the sub-mode. Leaving sub-mode 0 ends the step of the selection and starts a new
    // one for the same points; it needs a selection, so without one nothing changes (false).
    // The history is on in sub-mode 0 once a step was filed, off in the others.
    bool setSubmode(int n);

    // A drag of the selection: `displacement` is the drag's displacement at the anchor (world);
    // the move of the selection is the move before the drag plus it. With a transfer the
    // figures drag their other points along (falloff). Without `adjustDependents` (Ctrl held)
    // only the selected points move.
    void beginDrag();
    void dragTo(const Na3DPoint& displacement, NaPointTransfer* transfer, bool adjustDependents);
    void endDrag();
    // A typed total move of the selection (replacing its move); a zero move leaves the points
    // where they were when selected, with nothing pending.
    void applyMove(const Na3DPoint& total, NaPointTransfer* transfer);
    void applyMove(const Na3DPoint& total, NaPointTransfer* transfer, bool adjustDependents);

    // Takes back the pending record and moves these markers' points by their own offsets
    // (world) into a fresh one, dependents following unless Ctrl was held at the last move.
    void applyOffsets(const std::vector<int>& markers, const std::vector<Na3DPoint>& offsets);
    // Moves the selected points onto their mean as one step and empties the selection.
    void gather();
    // Takes back the pending record and scales the selected points, as they stood before it, by
    // the factors (each kept at least NaEpsilon away from 0) along the axes of the current user
    // coordinate system about `centre` (user system), into a fresh pending record.
    void scaleSelection(const std::array<double, 3>& factors, const Na3DPoint& centre);
    // Moves every selected point to its foot on the line through a and b (world) and files the
    // step; false, nothing moved, when a and b coincide.
    bool arrangeOnLine(const Na3DPoint& a, const Na3DPoint& b);
    // Moves every selected point to its projection on the plane through the three points (world)
    // and files the step; false, nothing moved, when they do not span a plane.
    bool arrangeOnPlane(const Na3DPoint& p1, const Na3DPoint& p2, const Na3DPoint& p3);
    // Files the pending record (if it moves anything) as one step.
    void commitCommand();
    // Takes the pending record back and forgets it.
    void dropPendingCommand();

    // The change bracket of the selection's figures around a drag (opened once, closed once).
    void beginChanges();
    void endChanges();

    // Undo is about to run: a pending move is filed first, so that the undo takes back exactly it.
    void beforeUndo();

    // ---- the animated form ----
    // Whether a selected point has a move path.
    bool selectionHasMovePaths() const;
    // Files the selection's move, then moves the selected points by what their paths give at
    // the joint's path time, as one step (none when every path gives zero there). The
    // selection is empty afterwards.
    void moveByPaths();
    // Files the selection's move, then deletes the selected points' paths as one step
    // "制御点の移動経路の削除"; the points stay where they are. The selection is empty
    // afterwards. False, and no step, when none of them had a path.
    bool deleteMovePaths();
    // The animation time is about to change: the selection's move is filed, the selection
    // emptied, and the history is on again once a step was filed (the tool keeps running).
    void animationTimeChanging();

    // Whether the figures' element counts changed since the tool last looked (their draw lists
    // must then be built again); the counts are taken anew.
    bool elementCountsChanged();

private:
    void newPending();
    void setFlags(bool on);
    void restoreSelection(const std::vector<int>& kept);
    void moveTo(const Na3DPoint& total, NaPointTransfer* transfer, bool adjustDependents);
    void applyRuns(const std::vector<int>& markers, const std::vector<Na3DPoint>& offsets,
                   NaPointTransfer* transfer, bool adjustDependents);
    // `limit`, written for figures of ordinary size, for the figures this tool edits (their
    // control points' box): see naLengthTolerance with a magnitude.
    double modelLimit(double limit) const;

    CTalvixDoc* m_document;
    std::vector<int> m_figureIndices;
    std::vector<int> m_elementCounts;
    std::vector<NaVertexMarker*> m_markers;
    std::vector<int> m_selection;
    int m_anchor = -1;
    int m_submode = 0;
    bool m_animated = false;
    NaMoveCPointCommand* m_pending = nullptr;
    // The animated form's pending composite (owning m_pending) and its path record.
    NaCommandComposite* m_pendingComposite = nullptr;
    NaChangeMoveCPointJointPathCommand* m_pendingPaths = nullptr;
    Na3DPoint m_baseMove{0, 0, 0};
    Na3DPoint m_currentMove{0, 0, 0};
    std::vector<Na3DViewFigureBase*> m_changing;
    bool m_historyPending = true;
    bool m_ctrlDown = true;
};
