#pragma once

#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "document/NaObjectTransferInterface.h"
#include "foundation/Na3DPoint.h"

class Na3DViewFigureBase;

// How the control points of a joint's member figure follow a change of joint values: a point
// without bone data follows its group's last delta; a point bound to one joint follows that
// joint's delta from where it stands; a point bound to several joints is placed from its bind
// position by the weighted sum of their bind matrices; a point with a move path (and no bone
// data) follows the path over the animation time. One transfer lives on the stack of one value
// change and is bound to each member figure in turn.
class NaJointTransfer : public NaObjectTransferInterface {
public:
    // Binds the transfer to a member figure: its record in its group and its control points.
    void setFigure(Na3DViewFigureBase* m);
    // The same from the parts: the figure's group, its record there (may be null) and its
    // control points' present positions.
    void setData(Na3DViewFigureGroup* group, Na3DViewFigureGroup::OneFigData* data,
                 std::vector<Na3DPoint> present);
    // The transform of control point `index`. For a point with both bone data and a move path
    // the caller's matrix stays as it is.
    void getTransfer(Na3DTMatrix& out, int index) override;
    // All points at once, without building a matrix per point (`present` as setFigure found
    // them).
    void transferPoints(const std::vector<Na3DPoint>& present, std::vector<Na3DPoint>& moved) override;

    Na3DViewFigureBase* figure = nullptr;
    Na3DViewFigureGroup::OneFigData* figureData = nullptr;
    // Animation time of the change (for move paths).
    double pathParameter = 0;
    std::vector<Na3DPoint> points;

private:
    Na3DViewFigureGroup* m_group = nullptr;
};
