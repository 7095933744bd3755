// Animation output and posing: AVI frames written to a memory file system, frames of the edit
// view captured and written, and the pose of a frame of many animated joints over a large
// skinned mesh.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <memory>

#include "animation/NaKeyFrameTiming.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "fileio/animation/NaAviWriter.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/NaBmp.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "view/NaOpenGLFrame.h"

namespace {

// A folder in memory when the system has one: the writer's cost, not the disk's.
QString scratchFolder() {
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
}

NaBmp noisyFrame(uint32_t w, uint32_t h) {
    NaBmp b(w, h);
    uint32_t x = 12345;
    for (uint32_t i = 0; i < b.rowBytes * h; ++i) {
        x = x * 214013 + 2531011;
        b.pixels[i] = uint8_t(x >> 16);
    }
    return b;
}

// A flat grid of (n - 1)^2 * 2 triangles along X from 0 to `length`, its points n x n.
Na3DViewTPolyMesh* gridMesh(int n, double length, Na3DViewMaterial* material) {
    std::vector<Na3DPoint> points;
    std::vector<int> a, b, c;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            points.emplace_back(length * i / (n - 1), 10.0 * j / (n - 1) - 5, 0.2 * std::sin(i));
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const int p = j * n + i;
            a.push_back(p), b.push_back(p + 1), c.push_back(p + n + 1);
            a.push_back(p), b.push_back(p + n + 1), c.push_back(p + n);
        }
    auto* solid = new NaTPolyMesh;
    std::vector<bool> accepted;
    solid->setIndexedTriangles(accepted, points, a, b, c);
    auto* mesh = new Na3DViewTPolyMesh;
    mesh->setGeometry(solid);
    mesh->setMaterial(material);
    return mesh;
}

void ensureApplication() {
    static int argc = 1;
    static char name[] = "velmora_bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QApplication(argc, argv);
}

}  // namespace

// 1280 x 720 frames appended to an AVI file in memory (a new file every 300 frames, off the
// clock, to stay under the 1 GiB of RIFF 1.0).
void BM_AviWriteFrame1280x720(benchmark::State& state) {
    const NaBmp frame = noisyFrame(1280, 720);
    const std::wstring path = (scratchFolder() + QStringLiteral("/bench.avi")).toStdWString();
    NaAviWriter writer;
    writer.open(path, 0.04, 1280, 720);
    int written = 0;
    for (auto _ : state) {
        if (writer.writeFrame(frame) != NaAviWriter::Result::Ok) {
            state.SkipWithError("write failed");
            break;
        }
        if (++written % 300 == 0) {
            state.PauseTiming();
            writer.abandon();
            writer.open(path, 0.04, 1280, 720);
            state.ResumeTiming();
        }
    }
    writer.abandon();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * frame.rowBytes * frame.height);
}
BENCHMARK(BM_AviWriteFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

// The edit view of a scene of about 10^4 triangles captured at 640 x 480 through the offscreen
// framebuffer and written as an AVI frame.
void BM_CaptureAndWrite640x480(benchmark::State& state) {
    ensureApplication();
    CTalvixDoc doc;
    std::unique_ptr<Na3DViewTPolyMesh> mesh(gridMesh(72, 40, doc.m_materials[0]));
    NaOpenGLFrame frame;
    if (!frame.init(false)) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    frame.resize(640, 480);
    NaOpenGLFrame_DrawObject* object = mesh->getDrawObject();
    frame.addFigureObjects({object});
    std::vector<NaOpenGLFrame::FigureEntry> entries;
    for (int e = 0; e < object->getElementCount(); ++e) entries.emplace_back(0, e);
    frame.setFigureEntries(entries);
    const double box[6] = {45, -5, 10, -10, 10, -10};
    frame.fitToBox(box);
    const std::wstring path = (scratchFolder() + QStringLiteral("/capture.avi")).toStdWString();
    NaAviWriter writer;
    writer.open(path, 0.1, 640, 480);
    NaBmp picture;
    for (auto _ : state) {
        if (!frame.renderToBitmap(&picture) || writer.writeFrame(picture) != NaAviWriter::Result::Ok) {
            state.SkipWithError("capture or write failed");
            break;
        }
    }
    writer.abandon();
    state.counters["triangles"] = double(mesh->getPartCount());
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CaptureAndWrite640x480)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame's pose: 50 animated rotation joints in a chain of bones along X, all binding one
// mesh of about 10^5 points, posed at alternating times without an undo step.
void BM_GoToFrame50JointsSkinnedMesh(benchmark::State& state) {
    CTalvixDoc doc;
    const int joints = 50;
    std::vector<Na3DViewFigureGroup*> chain;
    for (int k = 0; k < joints; ++k) {
        auto* g = new Na3DViewFigureGroup(L"j", 2);
        g->setCentre(Na3DPoint(k, 0, 0));
        g->setBoneJoint(true);
        if (!chain.empty()) {
            g->m_parent = chain.back();
            chain.back()->addChild(g);
        }
        Na2DNurbsCurve flat1, flat2;
        g->makeConstantAnimationCurves(flat1, flat2);
        std::vector<Na2DHPoint> points = flat1.getHControlPoints();
        points[3] = Na2DHPoint(1, 0.05, 1);
        flat1.setData(flat1.getKnots(), points, 3, false);
        g->setAnimationData(new Na2DNurbsCurve(flat1), 1, -1, nullptr, 1, 0);
        chain.push_back(g);
        doc.m_groups.push_back(g);
    }
    Na3DViewTPolyMesh* mesh = gridMesh(317, joints - 1, doc.m_materials[0]);
    doc.m_figures.push_back(mesh);
    chain.front()->addFigure(mesh, true);
    const std::vector<Na3DViewFigureGroup*> animated = NaKeyFrameTiming::animatedGroups(doc);
    int frame = 0;
    for (auto _ : state) {
        const float t = (frame++ % 2) ? 0.8f : 0.2f;
        NaKeyFrameTiming::poseDocumentAt(doc, t, animated);
    }
    state.counters["joints"] = double(animated.size());
    state.counters["points"] = double(mesh->getVertexCount());
}
BENCHMARK(BM_GoToFrame50JointsSkinnedMesh)->Unit(benchmark::kMillisecond)->UseRealTime();
