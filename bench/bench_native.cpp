// Saving and opening a native document that holds one triangle mesh of 1,000,000 triangles: the
// rate is counted in uncompressed mesh-record bytes (20 per point, 18 per triangle), at zlib's
// default level. Also: the parts of an open (inflating the blocks alone, rebuilding the solid
// from the indices alone), and the peak memory a save and an open take beyond the document.
// Last, a save and an open against plain zlib on the same bytes, alternating in one process.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaNativeDocumentIO.h"
#include "fileio/native/NaNativeReadTarget.h"
#include "fileio/native/NaNativeSettings.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"

namespace {

constexpr int kU = 1000, kV = 500;  // 2 x 1000 x 500 triangles

// A bumpy terrain with a little jitter in every coordinate, as scanned or sculpted meshes have:
// a flat regular grid would compress far better than real models do.
void terrain(std::vector<Na3DPoint>& points, std::vector<int>& i0, std::vector<int>& i1,
             std::vector<int>& i2) {
    uint32_t seed = 12345;
    auto jitter = [&seed] {
        seed = seed * 214013u + 2531011u;
        return ((seed >> 16) & 0x7FFF) / 32768.0 - 0.5;
    };
    for (int j = 0; j <= kV; ++j)
        for (int i = 0; i <= kU; ++i) {
            const double x = i * 0.1 + 0.01 * jitter(), y = j * 0.1 + 0.01 * jitter();
            points.emplace_back(x, y, std::sin(x * 0.7) * std::cos(y * 0.3) * 5 + 0.05 * jitter());
        }
    auto at = [](int i, int j) { return j * (kU + 1) + i; };
    for (int j = 0; j < kV; ++j)
        for (int i = 0; i < kU; ++i) {
            i0.insert(i0.end(), {at(i, j), at(i, j)});
            i1.insert(i1.end(), {at(i + 1, j), at(i + 1, j + 1)});
            i2.insert(i2.end(), {at(i + 1, j + 1), at(i, j + 1)});
        }
}

struct Scene {
    QTemporaryDir dir;
    CTalvixDoc doc;
    std::wstring path;
    uint64_t meshBytes = 0;
    uint64_t fileBytes = 0;
    Scene() {
        static int argc = 1;
        static char name[] = "velmora_bench";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
        std::vector<Na3DPoint> points;
        std::vector<int> i0, i1, i2;
        terrain(points, i0, i1, i2);
        auto* solid = new NaTPolyMesh;
        std::vector<bool> accepted;
        solid->setIndexedTriangles(accepted, points, i0, i1, i2);
        auto* mesh = new Na3DViewTPolyMesh;
        mesh->setGeometry(solid);
        mesh->setMaterial(doc.m_materials[0]);
        doc.m_figures.push_back(mesh);
        meshBytes = 20ull * solid->getPointCount() + 18ull * solid->getTriangleCount();
        path = (dir.path() + QStringLiteral("/terrain.vlm")).toStdWString();
        save();
        fileBytes = static_cast<uint64_t>(QFile(QString::fromStdWString(path)).size());
    }
    void save() {
        NaNativeSettings s;
        naTakeDocumentSettings(doc, s);
        s.savePreview = false;
        NaBqtFileIO().write(path, doc, s, nullptr);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// The highest resident memory seen while it lives, sampled every millisecond, above what was
// resident when it was made.
class PeakWatch {
public:
    PeakWatch() : base_(residentKb()), peak_(base_) {
        thread_ = std::thread([this] {
            while (!stop_) {
                peak_ = std::max<long>(peak_, residentKb());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    long stop() {
        stop_ = true;
        thread_.join();
        return std::max<long>(peak_, residentKb()) - base_;
    }

private:
    long base_;
    std::atomic<long> peak_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_NativeSaveMillionTriangles(benchmark::State& state) {
    Scene& s = scene();
    NaBqtFileIO::setCompressionThreads(static_cast<int>(state.range(0)));
    long extra = 0;
    const double cpu0 = cpuSeconds();
    for (auto _ : state) {
        PeakWatch watch;
        s.save();
        extra = std::max(extra, watch.stop());
    }
    state.counters["cpuSec"] = (cpuSeconds() - cpu0) / static_cast<double>(state.iterations());
    NaBqtFileIO::setCompressionThreads(
        static_cast<int>(std::min(std::thread::hardware_concurrency(), 8u)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.meshBytes));
    state.counters["threads"] = static_cast<double>(state.range(0));
    state.counters["meshMB"] = s.meshBytes / 1e6;
    state.counters["fileMB"] = s.fileBytes / 1e6;
    state.counters["peakMB"] = extra / 1024.0;
}
BENCHMARK(BM_NativeSaveMillionTriangles)
    ->Arg(1)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NativeOpenMillionTriangles(benchmark::State& state) {
    Scene& s = scene();
    long extra = 0;
    const double cpu0 = cpuSeconds();
    for (auto _ : state) {
        auto doc = std::make_unique<CTalvixDoc>();
        PeakWatch watch;
        NaNativeReadTarget target;
        naPrepareOpen(*doc, target, NaNativeSettings());
        if (!naReadNativeFile(s.path, target).ok()) state.SkipWithError("read failed");
        naCommitOpen(*doc, target);
        extra = std::max(extra, watch.stop());
        benchmark::DoNotOptimize(doc->m_figures.size());
        // Dropping the document is no part of opening it.
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["cpuSec"] = (cpuSeconds() - cpu0) / static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.meshBytes));
    state.counters["meshMB"] = s.meshBytes / 1e6;
    // The peak counts the document's own new mesh too: the mesh is what is read.
    state.counters["peakMB"] = extra / 1024.0;
}
BENCHMARK(BM_NativeOpenMillionTriangles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of an open: inflating every block without parsing ...
void BM_NativeOpenInflateOnly(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        NaBqtFileIO io;
        io.openForReading(s.path);
        uint8_t chunk[6];
        while (io.readBytes(chunk, 2)) {
            uint32_t size;
            io.readBytes(&size, 4);
            io.skipBytes(size);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.meshBytes));
}
BENCHMARK(BM_NativeOpenInflateOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// ... and rebuilding the solid from the point list and the corner numbers alone.
void BM_NativeOpenSolidRebuildOnly(benchmark::State& state) {
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
    terrain(points, i0, i1, i2);
    for (auto _ : state) {
        NaTPolyMesh solid;
        std::vector<bool> accepted;
        solid.setIndexedTriangles(accepted, points, i0, i1, i2);
        benchmark::DoNotOptimize(solid.getTriangleCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene().meshBytes));
}
BENCHMARK(BM_NativeOpenSolidRebuildOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- against plain zlib ---------------------------------------------------------------------

// The file's blocks, and their chunk stream inflated and joined.
struct FileBlocks {
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<uint8_t> stream;
    explicit FileBlocks(const std::wstring& path) {
        std::ifstream f(QFile::encodeName(QString::fromStdWString(path)).toStdString(),
                        std::ios::binary);
        std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)),
                                  std::istreambuf_iterator<char>());
        std::vector<uint8_t> out(NaBqtFileIO::kBlockSize);
        for (size_t at = 12; at + 4 <= file.size();) {
            const uint32_t n = uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 |
                               uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 3]) << 24;
            blocks.emplace_back(file.begin() + at + 4, file.begin() + at + 4 + n);
            uLongf len = out.size();
            uncompress(out.data(), &len, blocks.back().data(), n);
            stream.insert(stream.end(), out.begin(), out.begin() + len);
            at += 4 + n;
        }
    }
};

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// A save of the document (the default number of threads) against `compress2` of its whole chunk
// stream at the same level on one thread, one after the other in every iteration. Rates in MB/s
// of mesh records; the iteration time is the save's.
void BM_NativeSaveAgainstPlainZlib(benchmark::State& state) {
    Scene& s = scene();
    const FileBlocks file(s.path);
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(file.stream.size())));
    double ours = 0, zlib = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.save();
        const auto t1 = std::chrono::steady_clock::now();
        uLongf len = out.size();
        compress2(out.data(), &len, file.stream.data(), static_cast<uLong>(file.stream.size()),
                  Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(len);
        const auto t2 = std::chrono::steady_clock::now();
        ours += seconds(t0, t1);
        zlib += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["oursMBps"] = s.meshBytes * n / ours / 1e6;
    state.counters["zlibMBps"] = s.meshBytes * n / zlib / 1e6;
    state.counters["zlibOverOurs"] = zlib / ours;
    state.counters["streamMB"] = file.stream.size() / 1e6;
}
BENCHMARK(BM_NativeSaveAgainstPlainZlib)->Unit(benchmark::kMillisecond)->UseManualTime();

// An open of the file into a new document against `uncompress` of its blocks on one thread.
void BM_NativeOpenAgainstPlainZlib(benchmark::State& state) {
    Scene& s = scene();
    const FileBlocks file(s.path);
    std::vector<uint8_t> out(NaBqtFileIO::kBlockSize);
    double ours = 0, zlib = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<CTalvixDoc>();
        const auto t0 = std::chrono::steady_clock::now();
        NaNativeReadTarget target;
        naPrepareOpen(*doc, target, NaNativeSettings());
        if (!naReadNativeFile(s.path, target).ok()) state.SkipWithError("read failed");
        naCommitOpen(*doc, target);
        const auto t1 = std::chrono::steady_clock::now();
        for (const std::vector<uint8_t>& b : file.blocks) {
            uLongf len = out.size();
            uncompress(out.data(), &len, b.data(), static_cast<uLong>(b.size()));
            benchmark::DoNotOptimize(len);
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours += seconds(t0, t1);
        zlib += seconds(t1, t2);
        state.SetIterationTime(seconds(t0, t1));
        doc.reset();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["oursMBps"] = s.meshBytes * n / ours / 1e6;
    state.counters["zlibMBps"] = s.meshBytes * n / zlib / 1e6;
    state.counters["zlibOverOurs"] = zlib / ours;
}
BENCHMARK(BM_NativeOpenAgainstPlainZlib)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
