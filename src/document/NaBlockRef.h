#pragma once

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DTMatrix.h"

class Na3DViewFigureBlock;

// Marks a part as being walked on this thread for the lifetime of the guard. A part that refers
// to itself, directly or through other parts, would otherwise send box updates, drawing and
// picking round in circles; the inner visit sees `entered()` false and skips the part.
class NaPartVisitGuard {
public:
    explicit NaPartVisitGuard(const Na3DViewFigureBlock* part);
    ~NaPartVisitGuard();
    NaPartVisitGuard(const NaPartVisitGuard&) = delete;
    NaPartVisitGuard& operator=(const NaPartVisitGuard&) = delete;
    bool entered() const { return m_entered; }

private:
    const Na3DViewFigureBlock* m_part;
    bool m_entered;
};

// The geometry of a part reference: where one part definition appears in the scene. It points
// to the part (never owned: the document keeps its parts, and a part outlives every reference
// to it) and places it by nine parameters, a position, rotation angles in radians composed as
// setRotateXYZMatrix does, and scale factors along the part's axes. The matrix
// T(position) * R(angles) * S(scales) and the world box of the part's figures under it are kept
// in step with the parameters, so drawing and picking never rebuild them.
class NaBlockRef : public Na3DFigure {
public:
    // Identity placement; the box is computed at once.
    explicit NaBlockRef(Na3DViewFigureBlock* part);
    NaBlockRef(const NaBlockRef& other) = default;
    NaBlockRef& operator=(const NaBlockRef&) = delete;

    Na3DViewFigureBlock* getBlock() const { return m_part; }
    void setBlock(Na3DViewFigureBlock* part);

    // Stores the nine values; a scale factor with 0 < |s| < 1e-9 becomes +1e-9 (exactly 0 stays
    // 0); then the matrix and the box follow.
    void setTransformParams(double px, double py, double pz, double ax, double ay, double az,
                            double sx, double sy, double sz);
    void getTransformParams(double params[9]) const;
    const Na3DTMatrix& getMatrix() const { return m_matrix; }
    void updateMatrix();
    // Recomputes the world box from the part's figures (unchanged without a part; an empty part
    // leaves the box empty). Parts inside parts are followed down to a nesting of 32 boxes; a
    // part deeper than that counts with its own box through the placement, which encloses its
    // figures (see Na3DViewFigureBlock::updateBoundingBox, inner parts first).
    void updateBoundingBox();
    // S(1/s) * R^-1 * T(-position) from the parameters. A zero scale factor gives an infinite
    // entry: callers that map rays into the part check the factors first.
    Na3DTMatrix getInverseMatrix() const;

    // Places the reference by m * matrix and reads the result back as a rigid placement with axis
    // scales: X keeps its direction, Y and Z are made orthogonal to it with the lengths their
    // images had. False, with nothing changed, without a part or when m collapses the part's
    // axes.
    bool transform(const Na3DTMatrix& m) override;
    // The union of the part's figures under m * matrix, computed afresh (with the nesting limit
    // of updateBoundingBox); untouched without part.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    // The cached world box.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    double m_position[3] = {0, 0, 0};
    double m_angles[3] = {0, 0, 0};
    double m_scales[3] = {1, 1, 1};

private:
    void unionUnder(const Na3DTMatrix& m, double* box) const;

    Na3DViewFigureBlock* m_part;
    Na3DTMatrix m_matrix;
    double m_box[6];
};
