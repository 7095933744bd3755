// Navigation on the machine's GL (llvmpipe under Xvfb) with a 1,000,000-triangle scene: one step
// of the move tool's trackball turn against one redraw pass of the main view (what each step
// repaints, and that no step builds the draw lists again), and a document change with two mini
// views open (the lists of every frame built once).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/NaChangeFigureCommand.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DFigure.h"
#include "navigation/NaNavigation.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// 1000 elements of 1000 triangles each, drawn from client vertex arrays.
class MillionDrawObject : public NaOpenGLFrame_DrawObject {
public:
    // 1000 elements of 1000 triangles at 9 floats each make 9,000,000 floats, 36 MB with 4-byte
    // floats. The constructor, drawElement and the reserve below all take the layout from these
    // two constants.
    static constexpr int kElements = 1000, kTriangles = 1000;
    MillionDrawObject() {
        vertices.reserve(static_cast<size_t>(kElements) * kTriangles * 9);
        for (int e = 0; e < kElements; ++e) {
            // Each element is a strip across y, 0.02 wide: element 0 runs from -10 to -9.98,
            // element 999 ends at 10. The float factor comes first, so the division is not an
            // integer one.
            const float y0 = -10.0f + 20.0f * e / kElements, y1 = y0 + 20.0f / kElements;
            for (int t = 0; t < kTriangles; ++t) {
                const float z0 = -10.0f + 20.0f * t / kTriangles, z1 = z0 + 20.0f / kTriangles;
                // A right triangle in the plane x = 0 that covers half of its 0.02 by 0.02 cell.
                const float tri[9] = {0, y0, z0, 0, y1, z0, 0, y0, z1};
                vertices.insert(vertices.end(), tri, tri + 9);
            }
        }
    }
    int getElementCount() override { return kElements; }
    void drawElement(int*, int index, bool, bool, bool secondPass, NaOpenGLFrame* frame) override {
        // Everything is drawn in the first pass; drawing here too would double the triangles that
        // the benchmarks count.
        if (secondPass) return;
        frame->setColor(0x000000FF);
        glEnableClientState(GL_VERTEX_ARRAY);
        // Stride 0 means tightly packed points. Element 2 starts at float 2 * 1000 * 9 = 18000. GL
        // reads the array through this pointer during glDrawArrays, so the vector must not be
        // resized while an element is drawn.
        glVertexPointer(3, GL_FLOAT, 0, &vertices[static_cast<size_t>(index) * kTriangles * 9]);
        glDrawArrays(GL_TRIANGLES, 0, kTriangles * 3);
        // The array state is global to the context; left enabled, it would leak into whatever is
        // drawn next.
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    // The triangles all lie at x = 0, but the box is given a thickness of 2 in x so that it is not
    // flat.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override {
        *maxX = 1;
        *minX = -1;
        *maxY = *maxZ = 10;
        *minY = *minZ = -10;
    }
    std::vector<float> vertices;
};

// Holds no triangles, just the box. The million triangles live in the draw object alone, so the
// two boxes have to be kept equal by hand.
class MillionGeometry : public Na3DFigure {
public:
    // Reports success but moves nothing: the scene stays the same whatever transform is applied.
    bool transform(const Na3DTMatrix&) override { return true; }
    using Na3DFigure::getBoundingBox;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) const override {
        maxX = 1;
        minX = -1;
        maxY = maxZ = 10;
        minY = minZ = -10;
    }
};

class MillionFigure : public Na3DViewFigureBase {
public:
    MillionFigure() { m_geometry = new MillionGeometry; }
    NaFigureType getType() override { return kFigTriangleMesh; }
    // A constant that does not follow the real triangle count, so a caller that weighs figures by
    // this number sees a tiny one.
    std::uint64_t getDrawingWork() override { return 1; }
    void getCharacteristicPoints(std::vector<Na3DPoint>&) override {}
    Na3DFigure* cloneGeometry() override { return new MillionGeometry; }
    // Made on the first call, which fills all 9,000,000 floats, and kept after that. The scene is
    // drawn while it is being set up, so this cost stays out of the timed loops.
    NaOpenGLFrame_DrawObject* getDrawObject() override {
        if (!m_drawObject) m_drawObject = new MillionDrawObject;
        return m_drawObject;
    }
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool) override {
        // The call to getDrawObject also makes sure that m_drawObject exists before it is
        // returned. One object serves all modes, so the mode set last is the one that holds.
        getDrawObject()->setMode(mode);
        return m_drawObject;
    }
    void translate(const Na3DPoint&) override {}
    void untranslate(const Na3DPoint&) override {}
    void rotate(double, double, double, const Na3DPoint&) override {}
    void unrotate(double, double, double, const Na3DPoint&) override {}
    NaCommandBase* makeTransformCommand(const Na3DTMatrix&) override {
        return new NaChangeFigureCommand(this);
    }
    void appendVertexDrawObjects(NaVertexMarkerList&, bool) override {}
    using Na3DViewFigureBase::appendVertexDrawObjects;
    void moveControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&, bool) override {}
    void restoreControlPoints(const std::vector<Na3DPoint>&, const std::vector<int>&) override {}
    void moveControlPointsAll(std::vector<Na3DPoint>&, std::vector<int>&,
                              NaPointTransfer&) override {}
    // A fresh figure, not a copy of this one's state; it fills its own vertex array when its draw
    // object is first asked for.
    Na3DViewFigureBase* clone() override { return new MillionFigure; }
    void assign(Na3DViewFigureBase* other) override { assignBase(other); }
    void turnOver() override {}
};

// Counts the paints of every view.
class PaintCounter : public QObject {
public:
    // Returning false lets the paint go on to the view, so counting does not change what is drawn.
    // The first paint of a view creates its entry at zero.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
    std::map<QObject*, int> paints;
};

// QApplication keeps a reference to argc and uses argv as long as it lives, so both are static.
// The benchmarks share one application, since Qt allows no second instance.
void ensureWidgets() {
    static int argc = 1;
    static char name[] = "velmora_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

// A manager with its views in a shown window, the navigation tools on it, and the scene built.
struct Scene {
    // Must outlive the window, whose manager is given a pointer to it; the destructor drops the
    // window while this member is still alive.
    CTalvixDoc doc;
    std::unique_ptr<QWidget> window;
    Na3DViewManager* manager = nullptr;
    Na3DView* main = nullptr;
    bool ok = false;

    Scene() {
        ensureWidgets();
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        manager = new Na3DViewManager(window.get());
        manager->setGeometry(0, 0, 800, 600);
        manager->setDocument(&doc);
        setUpNavigation(*manager);
        manager->createViews();
        // Added after the views exist, so the change flag has to be raised by hand for the figure
        // to be picked up.
        doc.m_figures.push_back(new MillionFigure);
        doc.m_sceneChanged = true;
        window->show();
        // Up to 20 rounds for the window system to create the view. The flag is tested before the
        // repaint, so a build done by the repaint of one round is seen in the next. If the view
        // never comes up, ok stays false and the benchmarks skip.
        for (int i = 0; i < 20 && !ok; ++i) {
            QCoreApplication::processEvents();
            main = manager->getMainView();
            ok = main && main->isCreated() && !doc.m_sceneChanged;
            if (main) main->repaint();
        }
    }
    ~Scene() {
        window.reset();
        // processEvents does not deliver deferred deletions, so they are flushed here, before the
        // document goes away and the next benchmark makes its own scene.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void move(Qt::MouseButton held, const QPoint& p) {
        // Qt reports a move with no changed button and the held ones in the button state.
        // sendEvent delivers at once, so successive moves are never merged into one.
        QMouseEvent e(QEvent::MouseMove, p, main->mapToGlobal(p), Qt::NoButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(main, &e);
    }
};

void BM_MainViewRedrawPass(benchmark::State& state) {
    Scene s;
    if (!s.ok) {
        state.SkipWithError("no OpenGL view");
        return;
    }
    for (auto _ : state) {
        s.main->redraw();
        // Runs any paint that redraw has only posted, so that its cost falls inside the timed
        // pass.
        QCoreApplication::processEvents();
    }
    state.counters["triangles"] = 1e6;
}
// A fixed count spares the trial runs the library would use to choose one, each of which would
// build the whole scene again.
BENCHMARK(BM_MainViewRedrawPass)->Unit(benchmark::kMillisecond)->Iterations(20);

// Each iteration is one step of the turn (timed); beside it, untimed, a plain redraw pass of
// the main view at the same camera, so that the counter compares the two on the same picture.
void BM_RotateDragStep(benchmark::State& state) {
    Scene s;
    if (!s.ok) {
        state.SkipWithError("no OpenGL view");
        return;
    }
    s.manager->onCommand(32788);
    // Declared after the scene, so it is destroyed before the views it watches; Qt drops a
    // destroyed filter by itself.
    PaintCounter counter;
    for (int i = 0; i < s.manager->viewCount(); ++i)
        s.manager->getView(i)->installEventFilter(&counter);
    // Leaves the builds made during set-up out of the listBuilds counter.
    const int buildsBefore = s.manager->sceneBuildCount();
    QPoint p(400, 300);
    QMouseEvent press(QEvent::MouseButtonPress, p, s.main->mapToGlobal(p), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(s.main, &press);
    int steps = 0;
    double stepTime = 0, redrawTime = 0;
    int mainPaints = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        p += QPoint(1, 1);
        s.move(Qt::RightButton, p);
        QCoreApplication::processEvents();
        const auto t1 = std::chrono::steady_clock::now();
        ++steps;
        // The count is saved before the comparison redraw and put back after it. If three steps
        // painted once each, the redraw raises 3 to 4 and the restore makes it 3 again. Just the
        // main view's count is restored, so paints of other views during the redraw still show up
        // in otherViewPaints.
        mainPaints = counter.paints[s.main];
        state.PauseTiming();
        s.main->redraw();
        QCoreApplication::processEvents();
        const auto t2 = std::chrono::steady_clock::now();
        counter.paints[s.main] = mainPaints;
        state.ResumeTiming();
        stepTime += std::chrono::duration<double>(t1 - t0).count();
        redrawTime += std::chrono::duration<double>(t2 - t1).count();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, p, s.main->mapToGlobal(p), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(s.main, &release);
    int others = 0;
    for (const auto& [view, n] : counter.paints)
        if (view != s.main) others += n;
    // A value near 1 means that a drag step costs about as much as one plain redraw.
    state.counters["stepPerRedraw"] = redrawTime > 0 ? stepTime / redrawTime : 0;
    state.counters["mainPaintsPerStep"] =
        static_cast<double>(counter.paints[s.main]) / std::max(steps, 1);
    state.counters["otherViewPaints"] = others;
    state.counters["listBuilds"] = s.manager->sceneBuildCount() - buildsBefore;
}
BENCHMARK(BM_RotateDragStep)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_DocumentChangeWithTwoMiniViews(benchmark::State& state) {
    Scene s;
    if (!s.ok) {
        state.SkipWithError("no OpenGL view");
        return;
    }
    s.manager->onCommand(33187);
    s.manager->onCommand(33187);
    // Lets the new views appear and draw first, so that their initial builds come before the
    // starting count is read.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    s.main->repaint();
    int changes = 0;
    const int before = s.manager->sceneBuildCount();
    for (auto _ : state) {
        // Raising the flag stands in for an edit; the figure itself does not change, so each
        // iteration does the same work.
        s.doc.m_sceneChanged = true;
        s.manager->redrawViews(0);
        s.main->repaint();
        QCoreApplication::processEvents();
        ++changes;
    }
    state.counters["miniViews"] = s.manager->getMiniViewCount();
    // 10 builds over 10 changes give 1. The max keeps the division valid when no iteration ran.
    state.counters["buildsPerChange"] =
        static_cast<double>(s.manager->sceneBuildCount() - before) / std::max(changes, 1);
}
BENCHMARK(BM_DocumentChangeWithTwoMiniViews)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
