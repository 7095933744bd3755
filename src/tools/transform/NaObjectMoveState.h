#pragma once

#include <array>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "foundation/Na3DPoint.h"
#include "tools/transform/NaTransformMath.h"

class CTalvixDoc;

// The state of one use of the move/rotate tool, apart from its window: the figures (whole, or
// through the markers of their selected control points), the total move and rotation applied,
// the rotation centre, and the Apply repeat. Every change is absolute: a new total takes the
// figures from their state at the start of the tool straight to the new state. Values are in the
// current user coordinate system (angles in radians); the figures change in world terms.
class NaObjectMoveState {
public:
    explicit NaObjectMoveState(CTalvixDoc* document) : m_document(document) {}
    ~NaObjectMoveState();
    NaObjectMoveState(const NaObjectMoveState&) = delete;
    NaObjectMoveState& operator=(const NaObjectMoveState&) = delete;

    // Takes the figures and computes both centres; the centre becomes the one `centreChoice`
    // names (0 figure centre, 1 connection centre).
    void setFigures(const std::vector<int>& indices, int centreChoice);
    void computeCentres();
    // Whether every figure takes part as a whole (the centre choice is then moot).
    bool allWhole() const;

    // The figures' change bracket; opened at most once however often it is asked for.
    void beginFiguresChange();
    void endFiguresChange();

    // Total move := m; the centre travels with the figures.
    void applyMove(const Na3DPoint& m);
    // Total rotation := a, about the current centre (the previous total is taken back about the
    // centre where it was made).
    void applyRotation(const Na3DPoint& a);
    // A left drag: the move at the press plus `displacement` (both user system).
    void beginDragMove();
    void dragMove(const Na3DPoint& displacement);
    // The rotation part of the last applied values and of the repeat step.
    void setRepeatRotation(const Na3DPoint& a);
    // Apply with the shown move and rotation (radians): typed values, or the step again.
    void apply(const Na3DPoint& move, const Na3DPoint& rotation);
    // Takes the rotation back before the centre changes.
    void dropRotation();
    void setCentre(const Na3DPoint& c);

    // Registers the use as one step "図形の移動／回転" when anything moved; false otherwise.
    bool commit();

    const Na3DPoint& appliedMove() const { return m_appliedMove; }
    const Na3DPoint& appliedRotation() const { return m_appliedRotation; }
    const Na3DPoint& centre() const { return m_centre; }
    const Na3DPoint& figureCentre() const { return m_figureCentre; }
    const Na3DPoint& connectionCentre() const { return m_connectionCentre; }
    // Whether the centre choice means anything: some figure takes part through its parts.
    bool changing() const { return m_changing; }
    bool captureBaseCentre = false;

private:
    void moveFigures(const Na3DPoint& worldDisplacement);

    CTalvixDoc* m_document;
    std::vector<int> m_indices;
    std::vector<std::vector<NaVertexMarker*>*> m_parts;  // null: the figure moves whole
    Na3DPoint m_appliedMove{0, 0, 0};
    Na3DPoint m_appliedRotation{0, 0, 0};
    Na3DPoint m_rotationBase{0, 0, 0};
    Na3DPoint m_centre{0, 0, 0};
    Na3DPoint m_figureCentre{0, 0, 0};
    Na3DPoint m_connectionCentre{0, 0, 0};
    Na3DPoint m_dragStartMove{0, 0, 0};
    NaTransformMath::MoveApplyRepeat m_repeat;
    bool m_changing = false;
};
