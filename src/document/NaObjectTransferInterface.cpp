#include "document/NaObjectTransferInterface.h"

#include "foundation/Na3DTMatrix.h"

void NaObjectTransferInterface::transferPoints(const std::vector<Na3DPoint>& present,
                                               std::vector<Na3DPoint>& moved) {
    moved.resize(present.size());
    Na3DTMatrix m;
    for (size_t i = 0; i < present.size(); ++i) {
        // A transfer that leaves a point alone leaves it where it is.
        setIdentityMatrix(m);
        getTransfer(m, static_cast<int>(i));
        m.transformPoint(moved[i], present[i]);
    }
}
