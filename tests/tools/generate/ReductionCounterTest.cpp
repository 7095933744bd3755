// The reduction tool's count: typed counts clamped and made even, scroll-bar moves with their
// forced single collapse, the percent texts, and the mesh of two triangles whose span is zero.
#include <gtest/gtest.h>

#include "tools/generate/NaReductionCounter.h"

TEST(ReductionCounter, TypedCountsAreClampedAndEven) {
    struct Case {
        int typed, count, step;
        const wchar_t* percent;
        int position;
    } cases[] = {
        {199, 200, 400, L" 0.0%", 100}, {651, 650, 175, L"56.2%", 43},
        {1000, 1000, 0, L"100.0%", 0},  {5000, 1000, 0, L"100.0%", 0},
        {600, 600, 200, L"50.0%", 50},
    };
    for (const Case& c : cases) {
        NaReductionCounter counter(1000, 400);
        EXPECT_EQ(counter.minimum(), 200);
        EXPECT_EQ(counter.setCount(c.typed), c.step) << c.typed;
        EXPECT_EQ(counter.count(), c.count) << c.typed;
        EXPECT_EQ(counter.percent(), c.percent) << c.typed;
        EXPECT_EQ(counter.position(), c.position) << c.typed;
    }
}

TEST(ReductionCounter, ScrollSteps) {
    NaReductionCounter many(1000, 400);
    EXPECT_EQ(many.scrollTo(1), 4);
    EXPECT_EQ(many.count(), 992);
    EXPECT_EQ(many.percent(), L"99%");
    EXPECT_EQ(many.scrollTo(100), 400);
    EXPECT_EQ(many.count(), 200);

    // Too few collapses for a whole one per line: the line still makes one.
    NaReductionCounter few(1000, 40);
    EXPECT_EQ(few.scrollTo(1), 1);
    EXPECT_EQ(few.count(), 998);
    EXPECT_EQ(few.position(), 2);
    EXPECT_EQ(few.scrollTo(1), 0) << "and a line back takes it back";
    EXPECT_EQ(few.count(), 1000);

    // Nothing to collapse: the count stays.
    NaReductionCounter none(10, 0);
    EXPECT_EQ(none.scrollTo(50), 0);
    EXPECT_EQ(none.count(), 10);
    EXPECT_EQ(none.percent(), L"100%");
}

TEST(ReductionCounter, TwoTrianglesDoNotDivideByZero) {
    // N = 2, one collapse available: the minimum is 2 as well, so the span is empty.
    NaReductionCounter counter(2, 1);
    EXPECT_EQ(counter.minimum(), 2);
    EXPECT_EQ(counter.setCount(1), 0);
    EXPECT_EQ(counter.count(), 2);
    EXPECT_EQ(counter.percent(), L"100.0%");
    EXPECT_EQ(counter.position(), 0);
    // An odd start with the minimum at 2: the count never drops below it.
    NaReductionCounter odd(7, 10);
    odd.setCount(0);
    EXPECT_GE(odd.count(), odd.minimum());
    EXPECT_EQ((odd.start() - odd.count()) % 2, 0);
}
