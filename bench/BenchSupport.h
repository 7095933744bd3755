#pragma once
// What several benchmarks share: the application object that OpenGL frames need, and a grid
// mesh built by index.

#include <QApplication>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "mesh/NaTPolyMesh.h"
#include "view/NaOpenGLFrame.h"

// A full application (widgets too): the benchmarks run in one program, and the first to need an
// application makes the one every later benchmark gets.
inline void benchEnsureApplication() {
    static int argc = 1;
    static char name[] = "velmora_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QApplication(argc, argv);
}

// A locked mesh of two triangles for each of the nu × nv squares whose corner (i, j)
// (0 <= i <= nu, 0 <= j <= nv) is points[index(i, j)].
inline NaTPolyMesh* benchQuadMesh(const std::vector<Na3DPoint>& points, int nu, int nv,
                                  const std::function<int(int, int)>& index) {
    std::vector<int> i0, i1, i2;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            i0.insert(i0.end(), {index(i, j), index(i, j)});
            i1.insert(i1.end(), {index(i + 1, j), index(i + 1, j + 1)});
            i2.insert(i2.end(), {index(i + 1, j + 1), index(i, j + 1)});
        }
    auto* s = new NaTPolyMesh;
    std::vector<bool> accepted;
    s->setIndexedTriangles(accepted, points, i0, i1, i2);
    return s;
}

// A locked mesh of nu × nv squares, two triangles each, whose vertex (i, j) (0 <= i <= nu,
// 0 <= j <= nv) stands at at(i, j).
inline NaTPolyMesh* benchGridMesh(int nu, int nv, const std::function<Na3DPoint(int, int)>& at) {
    std::vector<Na3DPoint> points;
    points.reserve(static_cast<size_t>(nu + 1) * (nv + 1));
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) points.push_back(at(i, j));
    return benchQuadMesh(points, nu, nv, [nu](int i, int j) { return j * (nu + 1) + i; });
}

// An offscreen OpenGL frame of 512 × 512 pixels showing every element of one figure's draw
// object, drawn once; null without an OpenGL context.
inline std::unique_ptr<NaOpenGLFrame> benchFrameShowing(NaOpenGLFrame_DrawObject* d) {
    benchEnsureApplication();
    auto f = std::make_unique<NaOpenGLFrame>();
    if (!f->init(false)) return nullptr;
    f->resize(512, 512);
    f->addFigureObjects({d});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    for (int e = 0; e < d->getElementCount(); ++e) entries.emplace_back(0, e);
    f->setFigureEntries(entries);
    f->drawNow();
    return f;
}
