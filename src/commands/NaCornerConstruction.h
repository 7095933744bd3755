#pragma once

// What replaces the corner of a control polygon at a selected break point. The corner C sits
// between two straight legs, towards A before it and towards B after it; the construction gives
// the two points T1 (on the leg C-A) and T2 (on the leg C-B) where the new corner span meets the
// legs, and the control points of that span. Rounding puts an exact circular arc of a radius
// there, chamfering a straight span whose ends lie a distance from C along the legs; everything
// around the corner (full multiplicity, straight legs, the new knots) is shared by both.

#include <memory>
#include <vector>

#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DPoint.h"

class NaCornerConstruction {
public:
    virtual ~NaCornerConstruction() = default;

    // T1, T2 and the weight C gets in the corner span.
    virtual void tangentPoints(Na3DPoint& t1, Na3DPoint& t2, double& weight, const Na3DPoint& a,
                               const Na3DPoint& c, const Na3DPoint& b) const = 0;
    // The p + 1 control points of the corner span at degree p, from T1 to T2.
    virtual std::vector<Na3DHPoint> cornerSpan(const Na3DPoint& t1, const Na3DPoint& c,
                                               double weight, const Na3DPoint& t2, int p) const = 0;
    // Curves and surface directions of a lower degree are left as they are.
    virtual int minimumDegree() const = 0;
    // Whether a rebuilt curve loses the spans that ran together into one point.
    virtual bool removesCollapsedSpans() const = 0;
    // The same construction for the curve scaled by f (its radius or distance scaled alike).
    virtual std::unique_ptr<NaCornerConstruction> scaledBy(double f) const = 0;
};

// The corner rounded by the arc of the circle of `radius` that touches both legs: a rational
// quadratic (T1, C with the weight cos(half the arc's angle), T2) raised to the degree. Parallel
// legs have no such circle: a straight-through corner collapses to C, a corner whose legs fold
// back gets the parabola through A, C and B.
class NaRoundCorner final : public NaCornerConstruction {
public:
    explicit NaRoundCorner(double radius) : m_radius(radius) {}
    void tangentPoints(Na3DPoint& t1, Na3DPoint& t2, double& weight, const Na3DPoint& a,
                       const Na3DPoint& c, const Na3DPoint& b) const override;
    std::vector<Na3DHPoint> cornerSpan(const Na3DPoint& t1, const Na3DPoint& c, double weight,
                                       const Na3DPoint& t2, int p) const override;
    int minimumDegree() const override { return 2; }
    bool removesCollapsedSpans() const override { return true; }
    std::unique_ptr<NaCornerConstruction> scaledBy(double f) const override {
        return std::make_unique<NaRoundCorner>(m_radius * f);
    }

private:
    double m_radius;
};

// The corner cut off by the straight span between the points `distance` from C along each leg,
// its control points evenly spaced.
class NaCutCorner final : public NaCornerConstruction {
public:
    explicit NaCutCorner(double distance) : m_distance(distance) {}
    void tangentPoints(Na3DPoint& t1, Na3DPoint& t2, double& weight, const Na3DPoint& a,
                       const Na3DPoint& c, const Na3DPoint& b) const override;
    std::vector<Na3DHPoint> cornerSpan(const Na3DPoint& t1, const Na3DPoint& c, double weight,
                                       const Na3DPoint& t2, int p) const override;
    int minimumDegree() const override { return 1; }
    bool removesCollapsedSpans() const override { return false; }
    std::unique_ptr<NaCornerConstruction> scaledBy(double f) const override {
        return std::make_unique<NaCutCorner>(m_distance * f);
    }

private:
    double m_distance;
};
