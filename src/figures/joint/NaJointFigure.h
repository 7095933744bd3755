#pragma once

#include <vector>

#include "foundation/Na3DFigure.h"
#include "foundation/Na3DPoint.h"

class Na2DNurbsCurve;
class Na3DNurbsCurve;
class Na3DTMatrix;
class Na3DViewFigureGroup;

// The geometry of a joint figure: a mirror of the joint data of one node, so that boxes,
// transforms, drawing and cloning work on a joint as on any other geometry. The two stay in step
// both ways: every setter of the node refreshes the mirror of its joint figure (`syncFromGroup`),
// and the forwarding setters below change the mirror first and then the node. A copy (a clone)
// mirrors no node until its figure is given one.
//
// The mirror keeps the path of a path joint sampled as float points (ten per span) for drawing;
// the samples are rebuilt whenever the path is set or copied.
class NaJointFigure : public Na3DFigure {
public:
    explicit NaJointFigure(Na3DViewFigureGroup* node);
    NaJointFigure(const NaJointFigure& other);
    NaJointFigure& operator=(const NaJointFigure&) = delete;
    ~NaJointFigure() override;

    // Copies the node's joint data (the node becomes the mirrored one; null stops here).
    void syncFromGroup(Na3DViewFigureGroup* node);
    // Writes the mirror into the node through the node's setters.
    void applyToGroup(Na3DViewFigureGroup* node);
    // Copies every field of `other` (keeping the own node) and writes it into the own node.
    void assign(const NaJointFigure& other);

    // Forwarding setters: the mirror, then the node. The axis setters refuse a vector shorter
    // than NaEpsilon (false; mirror and node unchanged).
    bool setXAxis(const Na3DPoint& v);
    bool setZAxis(const Na3DPoint& v);
    void setCentre(const Na3DPoint& c);
    void setValues(double value1, double value2);
    void setRange1(double min, double max);
    void setRange2(double min, double max);
    // Forwards only: the node's bound members and their bind matrices follow the matrix.
    void transformBoundMembers(const Na3DTMatrix& m);
    // Mirror only.
    void setPath(const Na3DNurbsCurve& curve);
    void setAnimationRanges(float bottom1, float top1, float bottom2, float top2);

    const std::vector<float>& pathSamplesX() const { return m_pathSamplesX; }
    const std::vector<float>& pathSamplesY() const { return m_pathSamplesY; }
    const std::vector<float>& pathSamplesZ() const { return m_pathSamplesZ; }
    int pathSampleCount() const { return m_pathSampleCount; }
    void getAnimationCurves(Na2DNurbsCurve*& curve1, Na2DNurbsCurve*& curve2) const {
        curve1 = m_animationCurve1;
        curve2 = m_animationCurve2;
    }
    void getAnimationRanges(float& bottom1, float& top1, float& bottom2, float& top2) const;
    const Na3DNurbsCurve* getPath() const { return m_path; }
    Na3DViewFigureGroup* group() const { return m_group; }

    // The centre and both axis tips move by m; the Z axis is made perpendicular to X again when
    // m skews them (squareAxes). Returns true.
    bool transform(const Na3DTMatrix& m) override;
    // The axes x and z made perpendicular again where the cosine of their angle is more than
    // 1e-6: the one that wins (x when xWins) keeps its direction, the other becomes the part of
    // itself perpendicular to it; both keep their lengths. Where the two are parallel, the other
    // is turned toward +X, or +Y when the winner lies along +X. False (both unchanged) for axes
    // that are perpendicular already.
    static bool squareAxes(Na3DPoint& x, Na3DPoint& z, bool xWins);
    // A path joint: the path's box moved by the centre (untouched outputs without a path); the
    // others: the box of the centre and the two axis tips.
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ, const Na3DTMatrix& m) const override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override;

    // The rotation with the columns xAxis, Y = zAxis x xAxis, zAxis.
    void frame(Na3DPoint& x, Na3DPoint& y, Na3DPoint& z) const;
    // The path's point at value v in world coordinates (u0 + f (u1 - u0), f = v wrapped as the
    // joint does); false without a path.
    bool pathPointAt(Na3DPoint& out, double v, bool wrap) const;

    int m_kind = 0;
    Na3DPoint m_xAxisVector;
    Na3DPoint m_zAxisVector;
    Na3DPoint m_xAxis;
    Na3DPoint m_zAxis;
    Na3DPoint m_centre;
    double m_value1 = 0;
    double m_value2 = 0;
    bool m_boneJoint = false;
    bool m_ikLocked = false;
    float m_originWeight = 0;
    float m_tipWeight = 0;
    bool m_useLimits = false;
    double m_min1 = 0, m_max1 = 0, m_min2 = 0, m_max2 = 0;
    int m_metaballFusion = 0;
    float m_rangeTop1 = 0, m_rangeBottom1 = 0, m_rangeTop2 = 0, m_rangeBottom2 = 0;
    double m_pathParameter = 0;
    bool m_followPath = true;

private:
    void samplePath();
    void copyFrom(const NaJointFigure& other);

    Na3DNurbsCurve* m_path = nullptr;
    Na2DNurbsCurve* m_animationCurve1 = nullptr;
    Na2DNurbsCurve* m_animationCurve2 = nullptr;
    int m_pathSampleCount = 0;
    std::vector<float> m_pathSamplesX, m_pathSamplesY, m_pathSamplesZ;
    Na3DViewFigureGroup* m_group = nullptr;
};
