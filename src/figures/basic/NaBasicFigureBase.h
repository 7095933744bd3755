#pragma once

#include <vector>

#include "figures/NaTransformMovedFigure.h"
#include "figures/basic/NaBasicFigureCommon.h"
#include "foundation/Na3DFigure.h"

class CTalvixDoc;
class NaCommandComposite;

// What every basic figure kind does the same way: its translations and rotations about a centre
// are one transform of the figure, its control points are a list of its own points (the kind
// names them in `controlPoints`), and it keeps its draw object across `assign`.
class NaBasicFigureBase : public NaTransformMovedFigure {
public:
    // The kind's control points in marker order: what the control-point tools show and move.
    virtual std::vector<Na3DPoint*> controlPoints() = 0;

    // A marker per control point.
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) override;
    // Each listed control point moves by its offset, up to the first index that names none.
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    // Taking a move back is the move by the opposite offsets.
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override;
    // The tool's rule is not applied: the listed points move as given. The kinds whose points
    // follow the rule override it.
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& rule) override;
    // The record of the figure as it is, then every control point transformed by m.
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;

protected:
    // `assignBase`, except that the figure keeps its draw object: the views may list it until
    // they rebuild their scene, and it only refers to this figure, which stays the same.
    void assignBaseKeepingDrawObject(Na3DViewFigureBase* other) {
        NaOpenGLFrame_DrawObject* keep = m_drawObject;
        m_drawObject = nullptr;
        assignBase(other);
        m_drawObject = keep;
    }
};
