// The metaball polygoniser on the scene of the approximation default: 100 balls of visible
// radius 10 on a 10 x 10 grid 15 units apart, cells of 2.0.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "implicit/Na3DViewImplicitColorParam.h"
#include "implicit/NaImplicitManager.h"
#include "implicit/NaMetaBallFigure.h"

namespace {
using Manager = NaImplicitManager<Na3DViewImplicitColorParam>;
constexpr double kHalf = 0.4542020189;

struct Grid {
    std::vector<std::unique_ptr<NaMetaBallFigure>> balls;
    std::unique_ptr<Manager> manager;

    explicit Grid(bool smooth) {
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                balls.push_back(std::make_unique<NaMetaBallFigure>(1.0, 10 / kHalf, 1.0,
                                                                   Na3DPoint(15.0 * i, 15.0 * j, 0),
                                                                   200, 200, 200, nullptr));
        // Around the first ball, as the document makes it.
        double b[6];
        balls.front()->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
        manager = std::make_unique<Manager>(b[0] + 1000.2, b[1] + 1000.2, b[2] + 1000.2,
                                            b[3] - 1000.2, b[4] - 1000.2, b[5] - 1000.2);
        manager->setCellSize(2.0, 2.0, 2.0);
        manager->m_smooth = smooth;
        for (auto& ball : balls) manager->addFactor(ball.get());
    }
};

void BM_MetaballFullBuild(benchmark::State& state) {
    Grid grid(state.range(0) != 0);
    for (auto _ : state) {
        grid.manager->polygonizeAll();
        benchmark::DoNotOptimize(grid.manager->getPolygonCount());
    }
    state.counters["polygons"] = grid.manager->getPolygonCount();
}
BENCHMARK(BM_MetaballFullBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One ball moved by 5 units and the surface repaired: the step a move tool's flush takes.
void BM_MetaballMoveOneIncremental(benchmark::State& state) {
    Grid grid(state.range(0) != 0);
    grid.manager->polygonizeAll();
    NaMetaBallFigure* ball = grid.balls[44].get();
    double direction = 5;
    for (auto _ : state) {
        grid.manager->removeFactor(ball);
        Na3DPoint c = ball->getCentrePoint();
        c.x += direction;
        direction = -direction;
        ball->setCentre(c);
        grid.manager->addFactor(ball);
        benchmark::DoNotOptimize(grid.manager->update());
    }
}
BENCHMARK(BM_MetaballMoveOneIncremental)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The ray query of a pick through the middle of the grid.
void BM_MetaballPickRay(benchmark::State& state) {
    Grid grid(false);
    grid.manager->polygonizeAll();
    for (auto _ : state) {
        double t = 0;
        Na3DPoint n;
        benchmark::DoNotOptimize(
            grid.manager->intersectRay(t, n, Na3DPoint(67, 67, 100), Na3DPoint(0, 0, -200)));
    }
}
BENCHMARK(BM_MetaballPickRay)->Unit(benchmark::kMillisecond);
}  // namespace
