#pragma once

class Na3DTMatrix;

// Supplies one transform per control point (a joint move hands it to a figure's
// `makeMoveCPointCommand`).
class NaObjectTransferInterface {
public:
    virtual ~NaObjectTransferInterface() = default;
    // Fills the transform to apply to control point `index` of the figure being moved.
    virtual void getTransfer(Na3DTMatrix& out, int index) = 0;
};
