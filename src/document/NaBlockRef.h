#pragma once

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DTMatrix.h"

class Na3DViewFigureBase;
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
//
// The box is the part's cached box (and sphere, Na3DViewFigureBlock) taken through the
// placement, never a walk of the part's figures: a reference costs the same however many
// figures its part expands to. It is exact where the placement keeps boxes axis-aligned
// (translations, scales, turns by quarter turns about the axes) and encloses the figures
// otherwise. It goes stale, and is recomputed, as follows:
// - a change of the placement (setTransformParams, transform) or of the part (setBlock)
//   recomputes it at once;
// - a change of the part's figures (making a part, replacing its figures, erasing a part, which
//   takes the references to it out of other parts, the undo and redo of each, and reading a
//   file) changes the part's box and, through the references inside other parts, theirs: the
//   code that makes the change refreshes every part inside out and every reference after it
//   (naRefreshPartBoxes, NaPartNesting.h). The records that change parts (NaReplaceBlockCommand,
//   NaMEBlockCommand) do so when they are made, undone and redone.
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
    // Recomputes the world box from the part's box through the placement (unchanged without a
    // part; an empty part leaves the box empty).
    void updateBoundingBox();
    // The part's sphere through the placement, in the coordinates the reference is placed in;
    // false without a part or for an empty part.
    bool getPlacedSphere(double centre[3], double& radius) const;
    // S(1/s) * R^-1 * T(-position) from the parameters. A zero scale factor gives an infinite
    // entry: callers that map rays into the part check the factors first.
    Na3DTMatrix getInverseMatrix() const;

    // Places the reference by m * matrix and reads the result back as a rigid placement with axis
    // scales: X keeps its direction, Y and Z are made orthogonal to it with the lengths their
    // images had. False, with nothing changed, without a part or when m collapses the part's
    // axes.
    bool transform(const Na3DTMatrix& m) override;
    // The part's box under m * matrix, as the cached box is under the matrix (exact where
    // m * matrix keeps boxes axis-aligned, enclosing otherwise); untouched without part.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    // The cached world box.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    double m_position[3] = {0, 0, 0};
    double m_angles[3] = {0, 0, 0};
    double m_scales[3] = {1, 1, 1};

private:
    void boxUnder(const Na3DTMatrix& m, double* box) const;

    Na3DViewFigureBlock* m_part;
    Na3DTMatrix m_matrix;
    double m_box[6];
};

// The geometry of `figure` when it is a part reference, else null.
NaBlockRef* naBlockRefOf(Na3DViewFigureBase* figure);
