// A rectangle drag of the selection tool over n small meshes in the main view of a real view
// manager (800 x 600, one view, looking down on the plane of the meshes): the time from the press
// to the end of the release, which picks, filters and records the selection.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>
#include <cmath>
#include <memory>

#include "BenchGrowth.h"
#include "BenchSupport.h"
#include "document/CTalvixDoc.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The constructor builds the document, window and views, and ok turns true only once the main view
// exists and the tool command is accepted. Check ok before calling mouse, since main may still be
// null.
struct SelectionScene {
    CTalvixDoc doc;
    std::unique_ptr<QWidget> window;
    Na3DViewManager* manager = nullptr;
    Na3DView* main = nullptr;
    bool ok = false;

    // n squares of two triangles each on a square grid in the plane z = 0, 0.5 units wide and
    // 1 unit apart.
    explicit SelectionScene(int n) {
        benchEnsureApplication();
        // The smallest square grid that holds n: for n = 1000 the side is 32, and the last mesh, k
        // = 999, lands at x = 7, y = 31.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        for (int k = 0; k < n; ++k) {
            const double x = k % side, y = k / side;
            auto* solid = new NaTPolyMesh();
            const Na3DPoint a(x, y, 0), b(x + 0.5, y, 0), c(x + 0.5, y + 0.5, 0), d(x, y + 0.5, 0);
            solid->addTriangle(Na3DTriangle(a, b, c), 0);
            solid->addTriangle(Na3DTriangle(a, c, d), 0);
            solid->lock();
            auto* mesh = new Na3DViewTPolyMesh();
            mesh->setGeometry(solid);
            mesh->setMaterial(doc.m_materials[0]);
            doc.m_figures.push_back(mesh);
        }
        doc.m_sceneChanged = true;
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        manager = new Na3DViewManager(window.get());
        manager->setGeometry(0, 0, 800, 600);
        manager->setDocument(&doc);
        manager->createViews();
        window->show();
        // The view comes into being through events and painting, so both are pumped, for at most
        // 20 rounds; a machine without OpenGL then ends with ok false instead of hanging.
        for (int i = 0; i < 20 && !(main && main->isCreated()); ++i) {
            QCoreApplication::processEvents();
            main = manager->getMainView();
            if (main) main->repaint();
        }
        if (!main || !main->isCreated()) return;
        main->setTopView();
        // The box reaches past the squares on every side: for side 32 they span 0 to 31.5 and the
        // box -1 to 33, which leaves empty room for the drag to start and end in.
        manager->fitViewsToBox(side + 1, -1, side + 1, -1, 1, -1);
        for (int i = 0; i < 5; ++i) {
            main->repaint();
            QCoreApplication::processEvents();
        }
        ok = manager->onCommand(32789);  // the figure selection tool
    }
    ~SelectionScene() {
        // Members are destroyed only after this body, so doc is still alive while the window goes
        // and the deletions it deferred are carried out.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void mouse(QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, p, main->mapToGlobal(p), button, held, Qt::NoModifier);
        // sendEvent returns only after the view has handled the event, so the clock around the
        // three calls covers the whole handling.
        QApplication::sendEvent(main, &e);
    }
    int selected() const {
        int s = 0;
        for (Na3DViewFigureBase* f : doc.m_figures) s += f->isSelected() ? 1 : 0;
        return s;
    }
};

void BM_RectangleSelectionOfManyFigures(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SelectionScene scene(n);
    if (!scene.ok) {
        state.SkipWithError("no OpenGL view");
        return;
    }
    // Two pixels in from each edge: in a view 800 wide, x runs from 2 to 797.
    const QPoint from(2, 2), to(scene.main->width() - 3, scene.main->height() - 3);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        scene.mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        scene.mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
    }
    state.counters["selected"] = scene.selected();
    benchReportGrowth(state, "rectangle", n, seconds);
}
// Manual time leaves the scene's construction out of the result. With a single iteration, the drag
// starts on a fresh scene, not on figures an earlier drag has selected.
BENCHMARK(BM_RectangleSelectionOfManyFigures)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
