#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class NaMoveCPointCommand;
class NaPointTransfer;
class NaVertexMarker;

// The state of the control-point move tool apart from its windows: one marker per editable
// control point of the tool's figures (a marker's number is its place in the list and its draw
// mode), the sorted selection, the anchor a drag follows, and the pending record of the current
// selection's move. Every move is recomputed from where the points stood before the pending
// record: the record is undone and a fresh one filled. Each change of the selection ends one
// undo step "制御点の移動" (or none when the points ended where they started). The history is
// locked at the tool's start, so Undo inside the tool never reaches earlier steps.
class NaMoveCPointSession {
public:
    NaMoveCPointSession(CTalvixDoc* document, const std::vector<int>& figureIndices);
    // Commits a pending move, unlocks the history and gives back the figures.
    ~NaMoveCPointSession();
    NaMoveCPointSession(const NaMoveCPointSession&) = delete;
    NaMoveCPointSession& operator=(const NaMoveCPointSession&) = delete;

    const std::vector<NaVertexMarker*>& markers() const { return m_markers; }
    const std::vector<int>& selection() const { return m_selection; }
    int anchor() const { return m_anchor; }
    Na3DPoint anchorPosition() const;
    const Na3DPoint& currentMove() const { return m_currentMove; }
    bool hasPendingMove() const { return m_pending != nullptr; }

    // A click on markers (nearest first): a selected hit keeps the selection and starts a new
    // step; otherwise the hit and the coincident points of other figures become the selection
    // (added to it with Shift). An empty hit list changes nothing.
    void click(const std::vector<int>& hits, bool shift);
    // A selection or deselection rectangle over these markers.
    void selectRect(const std::vector<int>& hits);
    void deselectRect(const std::vector<int>& hits);
    // Ends the step of the current selection (committed when the points moved, else taken back)
    // and empties the selection.
    void clearSelection();

    // A drag of the selection: `total` is the drag's displacement at the anchor (world); the
    // move of the selection is the move before the drag plus it. With a transfer the figures
    // drag their other points along (falloff).
    void beginDrag();
    void dragTo(const Na3DPoint& displacement, NaPointTransfer* transfer, bool adjustDependents);
    void endDrag();
    // A typed total move of the selection.
    void applyMove(const Na3DPoint& total, NaPointTransfer* transfer);

    // Undo is about to run: a pending move is filed first, so that the undo takes back exactly it.
    void beforeUndo();

private:
    void newPending();
    void commit();
    void dropPending(bool undoFirst);
    void setFlags(bool on);
    void moveTo(const Na3DPoint& total, NaPointTransfer* transfer, bool adjustDependents);
    void endChanges();

    CTalvixDoc* m_document;
    std::vector<int> m_figureIndices;
    std::vector<NaVertexMarker*> m_markers;
    std::vector<int> m_selection;
    int m_anchor = -1;
    NaMoveCPointCommand* m_pending = nullptr;
    Na3DPoint m_baseMove{0, 0, 0};
    Na3DPoint m_currentMove{0, 0, 0};
    std::vector<Na3DViewFigureBase*> m_changing;
    bool m_historyPending = true;
};
