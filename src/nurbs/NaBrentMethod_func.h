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

// Brent's minimisation (golden-section steps with parabolic interpolation) of f between end1
// and end2 (in either order), starting from `start`, where f is lower than at both ends. Writes
// the abscissa found to `out` and returns the number of iterations it took, or 100 when the
// iteration limit was reached (`out` is then the best abscissa found). The search stops once the
// bracket has shrunk to 2 (tol |x| + 5e-11) around x, so a tolerance of 0 still ends. One
// evaluation of f per iteration, plus one at the start.
int brentMinimize(double& out, double end1, double start, double end2, double tol,
                  NaBrentMethod_func& f);
