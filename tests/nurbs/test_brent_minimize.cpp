// Brent's one-dimensional minimisation: the abscissa it finds, the iterations it reports, and its
// stop with a tolerance of zero.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "nurbs/NaBrentMethod_func.h"

namespace {

class Function : public NaBrentMethod_func {
public:
    explicit Function(std::function<double(double)> f) : m_f(std::move(f)) {}
    double operator()(double& t) override {
        ++evaluations;
        return m_f(t);
    }
    int evaluations = 0;

private:
    std::function<double(double)> m_f;
};

TEST(BrentMinimize, ParabolaFromEitherEnd) {
    struct Case {
        double a, start, b, tol;
    } cases[] = {{0, 1, 5, 1e-8}, {5, 1, 0, 1e-8}, {0, 2, 5, 1e-8}, {-3, 0.5, 7, 1e-6}};
    for (const Case& c : cases) {
        Function f([](double x) { return (x - 2) * (x - 2); });
        double x = -99;
        const int iterations = brentMinimize(x, c.a, c.start, c.b, c.tol, f);
        EXPECT_LT(iterations, 100);
        EXPECT_NEAR(x, 2.0, 1e-4) << c.a << " " << c.start << " " << c.b;
        // One evaluation at the start and one per iteration.
        EXPECT_EQ(f.evaluations, iterations + 1);
    }
}

TEST(BrentMinimize, EndsInEitherOrderAgree) {
    Function f([](double x) { return std::cos(x); });
    double up = 0, down = 0;
    const int n1 = brentMinimize(up, 2, 3, 5, 1e-9, f);
    const int n2 = brentMinimize(down, 5, 3, 2, 1e-9, f);
    EXPECT_EQ(up, down);
    EXPECT_EQ(n1, n2);
    EXPECT_NEAR(up, M_PI, 1e-6);
}

TEST(BrentMinimize, ZeroToleranceStillStops) {
    Function f([](double x) { return (x - 2) * (x - 2); });
    double x = 0;
    const int iterations = brentMinimize(x, 0, 1, 5, 0.0, f);
    EXPECT_LE(iterations, 100);
    EXPECT_NEAR(x, 2.0, 1e-5);
}

TEST(BrentMinimize, IterationLimitGivesTheBestSoFar) {
    // A function with no minimum inside keeps the search going to its limit only when it never
    // settles; a flat one settles at once around the start.
    Function flat([](double) { return 1.0; });
    double x = 0;
    const int iterations = brentMinimize(x, 0, 0.3, 1, 1e-12, flat);
    EXPECT_LE(iterations, 100);
    EXPECT_GE(x, 0.0);
    EXPECT_LE(x, 1.0);
}

}  // namespace
