#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"

class Na3DTMatrix;

// Supplies one transform per control point (a joint move hands it to a figure's
// `makeMoveCPointCommand`).
class NaObjectTransferInterface {
public:
    virtual ~NaObjectTransferInterface() = default;
    // Fills the transform to apply to control point `index` of the figure being moved.
    virtual void getTransfer(Na3DTMatrix& out, int index) = 0;
    // The moved positions of all control points at once (`present[i]` is point i): what the
    // transforms of `getTransfer` do to them. Figures with many points use it; the default
    // applies `getTransfer` point by point.
    virtual void transferPoints(const std::vector<Na3DPoint>& present, std::vector<Na3DPoint>& moved);
};
