#include "fileio/native/NaPastePlacement.h"

#include <algorithm>

#include "foundation/NaTolerance.h"

void NaFigureBox::widen(double maxX, double maxY, double maxZ, double minX, double minY,
                        double minZ) {
    const double mx[3] = {maxX, maxY, maxZ}, mn[3] = {minX, minY, minZ};
    for (int i = 0; i < 3; ++i) {
        max[i] = std::max(max[i], mx[i]);
        min[i] = std::min(min[i], mn[i]);
    }
}

Na3DTMatrix naPasteTransform(const NaFigureBox& box, const Na3DPoint& c, const double anglesDeg[3],
                             const double sizes[3], int fit) {
    // An axis is flat when its extent is below 5e-05 in the units of a box of one to a thousand
    // units (the same share of a box of another size): a part drawn in metres is fitted as the
    // same part drawn in millimetres is.
    const double largest =
        std::max({box.max[0] - box.min[0], box.max[1] - box.min[1], box.max[2] - box.min[2]});
    const double thinnest = naLengthTolerance(NaEpsilon, largest);
    double k[3];
    for (int i = 0; i < 3; ++i) {
        const double extent = box.max[i] - box.min[i];
        k[i] = extent < thinnest ? 1.0 : sizes[i] / extent;
    }
    if (fit == 1) {
        k[0] = k[1] = k[2] = 1.0;
    } else if (fit == 2) {
        const double smallest = std::min({k[0], k[1], k[2]});
        k[0] = k[1] = k[2] = smallest;
    }
    const double m[3] = {(box.max[0] + box.min[0]) / 2, (box.max[1] + box.min[1]) / 2,
                         (box.max[2] + box.min[2]) / 2};
    const double dz = -0.5 * (sizes[2] - (box.max[2] - box.min[2]) * k[2]);
    constexpr double kRad = 0.0174532925199433;
    Na3DTMatrix toCursor, rotation, drop, scale, toOrigin;
    setTranslateMatrix(toCursor, c.x, c.y, c.z);
    setRotateXYZMatrix(rotation, anglesDeg[0] * kRad, anglesDeg[1] * kRad, anglesDeg[2] * kRad);
    setTranslateMatrix(drop, 0, 0, dz);
    setScaleMatrix(scale, k[0], k[1], k[2]);
    setTranslateMatrix(toOrigin, -m[0], -m[1], -m[2]);
    return toCursor * rotation * drop * scale * toOrigin;
}
