#pragma once

class Na3DTMatrix;

// Root of every geometric object of the kernel: it transforms itself by an affine 4x4 transform
// and reports an axis-aligned bounding box.
//
// Box convention everywhere in the system: six doubles in the order max x, max y, max z,
// min x, min y, min z. An empty box is reported as (-NaHugeValue x3, +NaHugeValue x3); a box
// widened point by point starts at +-infinity (NaBoxValues.h), so that a model beyond
// NaHugeValue is boxed where it lies.
//
// A derived class that overrides only one of the two getBoundingBox forms must add
// `using Na3DFigure::getBoundingBox;` so that the other stays callable on it.
class Na3DFigure {
public:
    virtual ~Na3DFigure() = default;

    // Transforms the object in place; returns true on success.
    virtual bool transform(const Na3DTMatrix& m) = 0;

    // Box of the object's image under m; the object itself is not changed. The default
    // transforms the own box as centre plus half-extents: exact when the image of the box is
    // axis-aligned again, conservative otherwise.
    virtual void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                double& minY, double& minZ, const Na3DTMatrix& m) const;

    // The object's own box.
    virtual void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                double& minY, double& minZ) const = 0;

protected:
    Na3DFigure() = default;
    Na3DFigure(const Na3DFigure&) = default;
    Na3DFigure& operator=(const Na3DFigure&) = default;
};
