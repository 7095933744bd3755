#pragma once

// The radial profile of every metaball factor.
class NaPotentialFunc {
public:
    virtual ~NaPotentialFunc() = default;
    // The profile at the distance ratio x.
    virtual double valueAt(double x) const = 0;
    // The profile at the squared distance ratio s (no square root taken).
    virtual double valueAtSquared(double s) const = 0;
    // The distance ratio at which the profile equals one half.
    virtual double getHalfValueRadius() const = 0;
};

// The profile (1 - x^2)^3 up to x = 1 and 0 beyond. There is no lower clamp: a negative
// argument below -1 gives a negative value, which is what makes a very hard factor dip below
// zero at its centre. Stateless, so one shared instance serves every factor and thread.
class NaGWyvillPotFunc : public NaPotentialFunc {
public:
    static constexpr double kHalfValueRadius = 0.4542020189;

    double valueAt(double x) const override {
        if (x > 1.0) return 0.0;
        const double t = 1.0 - x * x;
        return t * t * t;
    }
    double valueAtSquared(double s) const override { return atSquared(s); }
    // The profile at a squared distance, without a virtual call: the polygoniser evaluates
    // plain balls with it per lattice corner.
    static double atSquared(double s) {
        if (s > 1.0) return 0.0;
        const double t = 1.0 - s;
        return t * t * t;
    }
    double getHalfValueRadius() const override { return kHalfValueRadius; }

    // The instance the factor classes point at.
    static const NaGWyvillPotFunc& shared() {
        static const NaGWyvillPotFunc instance;
        return instance;
    }
};
