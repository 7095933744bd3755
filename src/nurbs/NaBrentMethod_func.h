#pragma once

class Na3DNurbsCurve;
class Na3DSegment;

// A function of one parameter, minimised by brentMinimize.
class NaBrentMethod_func {
public:
    virtual ~NaBrentMethod_func() = default;
    virtual double operator()(double& t) = 0;
};

// Squared distance from the curve point at t to a segment (the pick ray). Holds pointers to
// both, not owned; they must outlive the function object.
class getNearestParams_s_c_func : public NaBrentMethod_func {
public:
    getNearestParams_s_c_func(const Na3DSegment* segment, const Na3DNurbsCurve* curve);
    double operator()(double& t) override;

private:
    double m_squaredLength;
    const Na3DSegment* m_segment;
    const Na3DNurbsCurve* m_curve;
};

// Brent's parabolic minimiser on the bracket a < b < c with f(b) below f(a) and f(c); writes
// the minimiser to xmin and returns the minimum.
double brentMinimize(double& xmin, NaBrentMethod_func& f, double a, double b, double c, double tol);
