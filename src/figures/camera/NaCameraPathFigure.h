#pragma once

#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"

// The geometry of a camera path: an ordered list of keys, each one camera placement given by
// three absolute points (the eye, the point looked at, and the up point, which is the eye plus
// the up vector). The accessors give and take the look-at and up points relative to the key's
// eye; those vectors need be neither unit length nor perpendicular.
//
// Control points: a path of n keys has 3n, numbered c = 3k + j for key k, with j = 0 the eye,
// 1 the look-at point, 2 the up point. Moving an eye leaves its key's other points in place.
//
// The box covers every stored point; an empty path has the inverted box (max -NaHugeValue, min
// +NaHugeValue). `transform` keeps the box up to date; `setControlPoint` does not (the figure
// recomputes it after a batch of moves).
//
// The class offers no sampling between keys: the players interpolate between neighbouring keys
// themselves.
class NaCameraPathFigure : public Na3DFigure {
public:
    NaCameraPathFigure() { recalcBoundingBox(); }
    // Copies the three lists (absolute points of equal length, in key order).
    NaCameraPathFigure(const std::vector<Na3DPoint>& eyePoints,
                       const std::vector<Na3DPoint>& targetPoints,
                       const std::vector<Na3DPoint>& upPoints);
    NaCameraPathFigure(const NaCameraPathFigure& other);
    NaCameraPathFigure& operator=(const NaCameraPathFigure& other);
    ~NaCameraPathFigure() override = default;

    // Maps every point as a position; the look-at and up vectors turn and scale with the
    // matrix's linear part. Always true.
    bool transform(const Na3DTMatrix& m) override;
    // Every point mapped by `m`; the path is unchanged.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;
    void recalcBoundingBox();

    int getKeyCount() const { return static_cast<int>(m_eyePoints.size()); }

    // Per key; k must lie in 0..n-1.
    void getEyePoint(Na3DPoint& out, int k) const { out = m_eyePoints[k]; }
    // The look-at point minus the eye.
    void getTargetPoint(Na3DPoint& out, int k) const { out = m_targetPoints[k] - m_eyePoints[k]; }
    // The up point minus the eye.
    void getUpPoint(Na3DPoint& out, int k) const { out = m_upPoints[k] - m_eyePoints[k]; }
    // Look-at or up point := eye + vector; false (nothing changed) for k outside the path.
    bool setTargetPoint(const Na3DPoint& vector, int k);
    bool setUpPoint(const Na3DPoint& vector, int k);

    // Control points c = 3k + j (absolute); null or false for c >= 3n.
    Na3DPoint* getControlPointPtr(int c);
    bool getControlPoint(Na3DPoint& out, int c) const;
    bool setControlPoint(const Na3DPoint& p, int c);

    // Reverses the key order; each key keeps its three points.
    void reverse();

    const std::vector<Na3DPoint>& eyePoints() const { return m_eyePoints; }
    const std::vector<Na3DPoint>& targetPoints() const { return m_targetPoints; }
    const std::vector<Na3DPoint>& upPoints() const { return m_upPoints; }

    // The length of the polyline through the eye points.
    double eyePathLength() const;

private:
    double m_box[6];
    std::vector<Na3DPoint> m_eyePoints;
    std::vector<Na3DPoint> m_targetPoints;
    std::vector<Na3DPoint> m_upPoints;
};
