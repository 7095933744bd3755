// A closed-box room of the classic kind (a white floor, ceiling and back wall, a red left and a
// green right wall, a white block turned 15 degrees, a glass and a mirror sphere under a square
// area light of 4 x 4 samples), rendered 512 x 512 through the render driver with a 40 degree
// field of view and a trace depth of 8: with photon-map global illumination at the default
// settings, and without it. When the peer ray tracer `povray` is installed (found when the
// build was configured, or on the PATH when the benchmark runs), the same room from
// ../shared/bench/room-radiosity.pov (with radiosity and photon caustics) is rendered by it in
// the same run, on as many threads, and the ratios are reported.
//
//   velmora_bench --benchmark_filter='GIRoom'
//
// BM_GIRoomAgainstPovray alternates the three renders in every iteration so that all three
// meet the same load on a shared machine; its counters are the medians of the wall times and of
// the ratios. BM_GIRoomThreadScaling times the render with photons on one and on all
// threads in turn (the photon phase -- emission, tracing, balancing and the precomputation --
// the pixels that follow it and the whole render), with the processors the render on all
// threads kept busy, which tells the load of a shared machine from the render's own scaling.
// Our pictures are written to $VELMORA_ARTIFACTS/render (or $TMPDIR/render) with their
// statistics as counters; with VELMORA_ROOM_REFERENCE naming an earlier picture of the photon
// render, the mean absolute difference per region is reported too.
//
// BM_DirectRoomAgainstPovray renders the room with direct light only in both (the peer's scene
// without its radiosity and photon blocks, written beside our pictures), on one thread and on
// all, and reports the ratios of the wall times and of the processor times.
//
// Settings: the render settings' defaults except those the peer's command line fixes (image
// size, threads, trace depth 8, no anti-aliasing -- BM_GIRoomAgainstPovray, and BM_GIRoom with
// antialiasing:1, also render with it at its defaults -- no editing light). The peer's scene file has
// infinite planes; here the walls end just behind the camera.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "NaRenderTestSupport.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/NaLightFigure.h"
#include "figures/basic/Na3DViewPoint.h"
#include "foundation/NaImageFile.h"
#include "render/NaRenderDriver.h"

namespace {

// The picture's side: 512, or VELMORA_ROOM_SIDE (a smaller picture for an instruction count
// under a simulator, say).
int roomSide() {
    static const int side = [] {
        const char* env = std::getenv("VELMORA_ROOM_SIDE");
        const int v = env ? std::atoi(env) : 0;
        return v >= 16 && v <= 4096 ? v : 512;
    }();
    return side;
}
const int kSide = roomSide();
constexpr int kTraceDepth = 8;
constexpr double kPi = 3.14159265358979;

int machineThreads() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

// The peer's scene is left-handed with y up; ours is right-handed: (x, y, z) -> (x, y, -z)
// keeps the picture (red wall on the left) as the peer shows it.
Na3DPoint fromPeer(double x, double y, double z) {
    return Na3DPoint(x, y, -z);
}

// The peer's "rotate y*deg" about the origin (row vectors: x' = x c + z s, z' = -x s + z c).
Na3DPoint peerRotateY(double x, double y, double z, double degrees) {
    const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    return fromPeer(x * c + z * s, y, -x * s + z * c);
}

uint32_t rgb(double r, double g, double b) {
    auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

// The room as a document.
struct RoomDocument {
    CTalvixDoc doc;
    RoomDocument() {
        natest::Scene s;
        // The peer's finishes: pigment x diffuse 0.9 is the diffuse reflectance; "ambient 0":
        // no glow of its own, so the ambient colour (which takes the indirect light) is the
        // diffuse one.
        auto matte = [&](double r, double g, double b) {
            const uint32_t c = rgb(0.9 * r, 0.9 * g, 0.9 * b);
            return s.material(c, c);
        };
        auto* white = matte(0.73, 0.73, 0.73);
        auto* red = matte(0.65, 0.05, 0.05);
        auto* green = matte(0.12, 0.45, 0.15);
        // The walls end just behind the camera (z = -3.4 in the peer's file).
        const double front = -3.5, back = 1;
        auto quad = [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
                        const Na3DPoint& d, Na3DViewMaterial* m) { s.quad(a, b, c, d, m); };
        quad(fromPeer(-1, 0, front), fromPeer(1, 0, front), fromPeer(1, 0, back),
             fromPeer(-1, 0, back), white);  // floor
        quad(fromPeer(-1, 2, front), fromPeer(-1, 2, back), fromPeer(1, 2, back),
             fromPeer(1, 2, front), white);  // ceiling
        quad(fromPeer(-1, 0, back), fromPeer(1, 0, back), fromPeer(1, 2, back),
             fromPeer(-1, 2, back), white);  // back wall
        quad(fromPeer(-1, 0, front), fromPeer(-1, 0, back), fromPeer(-1, 2, back),
             fromPeer(-1, 2, front), red);  // left wall
        quad(fromPeer(1, 0, front), fromPeer(1, 2, front), fromPeer(1, 2, back),
             fromPeer(1, 0, back), green);  // right wall
        // The block <-0.6, 0, 0.1> .. <-0.05, 1.2, 0.6>, turned 15 degrees about the y axis.
        {
            const double lo[3] = {-0.6, 0, 0.1}, hi[3] = {-0.05, 1.2, 0.6};
            auto corner = [&](int i) {
                return peerRotateY(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1],
                                   i & 4 ? hi[2] : lo[2], 15);
            };
            const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
            for (const auto& f : faces)
                quad(corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3]), white);
        }
        // The glass sphere: white filter 0.95, reflection 0.05, specular 0.6, index 1.5, no
        // diffuse or ambient light of its own.
        auto* glass = s.material(0xFFFFFF, 0, rgb(0.6, 0.6, 0.6));
        glass->m_opacity = 0.05f;
        glass->m_reflectivity = 0.05;
        glass->m_refractiveIndex = 1.5;
        glass->m_shininess = 20;
        auto* ball = s.add(new Na3DViewPoint(fromPeer(0.45, 0.35, -0.2), glass));
        ball->setRadius(0.35f);
        // The mirror sphere: reflection 0.9, diffuse 0.05.
        const uint32_t dim = rgb(0.05, 0.05, 0.05);
        auto* mirror = s.material(dim, dim);
        mirror->m_reflectivity = 0.9;
        auto* mball = s.add(new Na3DViewPoint(fromPeer(-0.35, 0.25, -0.45), mirror));
        mball->setRadius(0.25f);
        // The light: a square of side 0.5 under the ceiling facing down, 4 x 4 samples, white,
        // no fall-off.
        Na3DViewLight* light = s.light(NaLightFigure::kArea, fromPeer(0, 1.98, 0), 0xFFFFFF, 1.0);
        light->light().m_direction = Na3DPoint(0, -1, 0);
        light->light().m_size = 0.5;
        light->light().m_precision = 4;
        for (auto& f : s.figures) doc.m_figures.push_back(f.release());
        for (auto& m : s.materials) doc.m_materials.push_back(m.release());
        s.figures.clear();
        s.materials.clear();
    }
    static RoomDocument& get() {
        static RoomDocument room;
        return room;
    }
};

// Camera at <0, 1, -3.4> looking at <0, 1, 0>, 40 degrees across the (square) picture.
const Na3DPoint kEye = fromPeer(0, 1, -3.4);
const Na3DPoint kTarget = fromPeer(0, 1, 0);
constexpr double kFieldOfView = 40;

NaRenderViewSetup roomView() {
    NaRenderViewSetup view;
    NaViewCamera& camera = view.camera;
    camera.setViewport(kSide, kSide);
    // The camera's angle is the half angle of the shorter side.
    camera.setPerspectiveAngle(kFieldOfView / 2);
    camera.setTarget(kTarget, 3, true);
    double a0, a1, a2;
    camera.lookFrom(a0, a1, a2, kEye, kTarget - kEye, Na3DPoint(0, 1, 0));
    return view;
}

// Without anti-aliasing unless asked; with it, at the render settings' defaults (level and
// threshold), as a user who opens the render window gets them.
NaRenderSettings roomSettings(bool photons, int threads, bool antialiasing = false) {
    NaRenderSettings s;
    s.editingLight = false;
    s.antialiasing = antialiasing;
    s.depthOfField = false;
    s.reflectionLevel = kTraceDepth;
    s.threadNum = threads;
    s.globalIllumination = photons;
    return s;
}

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// One render through the driver on its own thread: the wall time of the photon phase (from
// the start until the driver leaves it; 0 without photons) and of the whole render.
struct RenderTimes {
    double photons = 0;
    double total = 0;
    double photonsCpu = 0;  // processor time of the render's threads during the photon phase
    double totalCpu = 0;    // and during the whole render
};

// The processor time of the process but for the calling thread's, which only watches the render
// (waking every 200 microseconds, it takes about 2 % of a processor).
double renderThreadsSeconds() {
    timespec process{}, self{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &process);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &self);
    return double(process.tv_sec - self.tv_sec) + 1e-9 * double(process.tv_nsec - self.tv_nsec);
}

RenderTimes renderRoom(NaRenderDriver& driver, const NaRenderViewSetup& view,
                       bool photonPhaseOnly = false) {
    RenderTimes t;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = renderThreadsSeconds();
    driver.start(&RoomDocument::get().doc, view, {0, 0, kSide, kSide});
    bool seen = false;
    while (driver.isBusy()) {
        const bool running = driver.photonPassRunning();
        if (running) seen = true;
        if (seen && !running && t.photons == 0) {
            t.photons = seconds(t0, std::chrono::steady_clock::now());
            t.photonsCpu = renderThreadsSeconds() - c0;
            if (photonPhaseOnly) driver.requestStop();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    driver.wait();
    t.total = seconds(t0, std::chrono::steady_clock::now());
    t.totalCpu = renderThreadsSeconds() - c0;
    if (seen && t.photons == 0) t.photons = t.total;
    return t;
}

std::string artifactFolder() {
    const QByteArray root = qgetenv("VELMORA_ARTIFACTS");
    const QString folder = (root.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(root)) +
                           QStringLiteral("/render");
    QDir().mkpath(folder);
    return folder.toStdString();
}

// ---- the peer ----

std::string povrayExecutable() {
#ifdef VELMORA_POVRAY
    if (::access(VELMORA_POVRAY, X_OK) == 0) return VELMORA_POVRAY;
#endif
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/povray";
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

std::string peerScene() {
    if (const char* env = std::getenv("VELMORA_PEER_SCENES"))
        return std::string(env) + "/room-radiosity.pov";
#ifdef VELMORA_PEER_SCENES
    return std::string(VELMORA_PEER_SCENES) + "/room-radiosity.pov";
#else
    return {};
#endif
}

// The peer's wall and processor time (its own and its threads', from its exit status); a
// negative wall time when it failed.
struct PeerTimes {
    double wall = -1;
    double cpu = 0;
};

// Renders a scene of the peer's. With anti-aliasing, at the peer's usual threshold (+A0.3).
PeerTimes renderPeerScene(const std::string& exe, const std::string& scene, int threads,
                          const std::string& output, bool antialiasing) {
    const std::string input = "+I" + scene;
    const std::string size = "+W" + std::to_string(kSide);
    const std::string height = "+H" + std::to_string(kSide);
    const std::string work = "+WT" + std::to_string(threads);
    const std::string out = "+O" + output;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The peer writes its progress to the terminal: keep it out of the benchmark's output.
        if (FILE* f = std::freopen("/dev/null", "w", stdout)) (void)f;
        if (FILE* f = std::freopen("/dev/null", "w", stderr)) (void)f;
        if (antialiasing)
            ::execl(exe.c_str(), "povray", input.c_str(), size.c_str(), height.c_str(),
                    work.c_str(), "-D", "File_Gamma=1.0", "+A0.3", out.c_str(),
                    static_cast<char*>(nullptr));
        else
            ::execl(exe.c_str(), "povray", input.c_str(), size.c_str(), height.c_str(),
                    work.c_str(), "-D", "File_Gamma=1.0", out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    PeerTimes t;
    if (pid < 0) return t;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return t;
    t.wall = seconds(t0, std::chrono::steady_clock::now());
    auto toSeconds = [](const timeval& v) { return double(v.tv_sec) + 1e-6 * double(v.tv_usec); };
    t.cpu = toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
    return t;
}

// Renders the peer's room; its wall time, or a negative value when it failed.
double renderPeer(const std::string& exe, int threads, const std::string& output,
                  bool antialiasing = false) {
    return renderPeerScene(exe, peerScene(), threads, output, antialiasing).wall;
}

// The text of a scene of the peer's without its blocks named `keyword` (the word, then its
// braces, as far as the brace that closes them).
std::string withoutBlocks(const std::string& text, const std::string& keyword) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t at = text.find(keyword, i);
        if (at == std::string::npos) break;
        size_t open = at + keyword.size();
        while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open]))) ++open;
        const bool whole = (at == 0 || !word(text[at - 1])) &&
                           (at + keyword.size() == text.size() || !word(text[at + keyword.size()]));
        if (!whole || open >= text.size() || text[open] != '{') {
            out.append(text, i, at + keyword.size() - i);
            i = at + keyword.size();
            continue;
        }
        size_t end = open;
        for (int depth = 0; end < text.size(); ++end) {
            if (text[end] == '{') ++depth;
            if (text[end] == '}' && --depth == 0) break;
        }
        out.append(text, i, at - i);
        i = std::min(end + 1, text.size());
    }
    out.append(text, std::min(i, text.size()), std::string::npos);
    return out;
}

// The peer's room with direct light only: its scene without the radiosity and photon blocks,
// written beside our pictures; empty when the scene cannot be read or written.
std::string peerDirectScene() {
    std::ifstream in(peerScene());
    if (!in) return {};
    std::stringstream text;
    text << in.rdbuf();
    const std::string path = artifactFolder() + "/room-direct.pov";
    std::ofstream out(path);
    out << withoutBlocks(withoutBlocks(text.str(), "radiosity"), "photons");
    return out ? path : std::string();
}

// ---- our pictures ----

void savePicture(const NaBmp& image, const std::string& name) {
    const std::string path = artifactFolder() + "/" + name + ".png";
    writeImageFile(image, std::wstring(path.begin(), path.end()), false);
}

// A pixel's channels in 0..1; y counts from the top.
void pixel(const NaBmp& image, int x, int y, double* c) {
    uint8_t r = 0, g = 0, b = 0;
    image.getPixel(r, g, b, uint32_t(x), image.height - 1 - uint32_t(y));
    c[0] = r / 255.0;
    c[1] = g / 255.0;
    c[2] = b / 255.0;
}

// Where a point of the room lands in the picture (x right, y down).
void project(const Na3DPoint& p, int& x, int& y) {
    const Na3DPoint f = (kTarget - kEye).normalized(), up(0, 1, 0);
    const Na3DPoint r = crossProduct(f, up).normalized(), u = crossProduct(r, f);
    const Na3DPoint v = p - kEye;
    const double k = (kSide / 2.0) / std::tan(kFieldOfView / 2 * kPi / 180.0) / dotProduct(v, f);
    x = int(kSide / 2.0 + dotProduct(v, r) * k);
    y = int(kSide / 2.0 - dotProduct(v, u) * k);
}

struct Region {
    const char* name;
    Na3DPoint at;  // in the peer's coordinates
};
// Patches of 15 x 15 pixels: the ceiling (only indirect light), the walls, the floor in front,
// the caustic of the glass sphere on the floor and the shadow of the block.
const Region kRegions[] = {
    {"ceiling", Na3DPoint(-0.4, 2, 0.6)},  {"back", Na3DPoint(0.2, 1.4, 1)},
    {"red", Na3DPoint(-1, 1.2, 0.2)},      {"green", Na3DPoint(1, 1.2, 0.2)},
    {"floor", Na3DPoint(0.0, 0, -0.3)},    {"caustic", Na3DPoint(0.5, 0, -0.32)},
    {"shadow", Na3DPoint(-0.75, 0, 0.75)},
};

double patchMean(const NaBmp& image, const Na3DPoint& peerPoint, int channel) {
    int cx, cy;
    project(fromPeer(peerPoint.x, peerPoint.y, peerPoint.z), cx, cy);
    double sum = 0;
    int n = 0;
    for (int y = cy - 7; y <= cy + 7; ++y)
        for (int x = cx - 7; x <= cx + 7; ++x) {
            if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height)) continue;
            double c[3];
            pixel(image, x, y, c);
            sum += channel < 0 ? (c[0] + c[1] + c[2]) / 3 : c[channel];
            ++n;
        }
    return n ? sum / n : 0;
}

// Statistics of a picture of the room as counters: the grey mean of each region, the pixels
// that are black (every pixel of the room shows a surface with some light on it) and the
// isolated bright pixels (brighter than every neighbour by more than 0.25 and by more than
// twice the brightest neighbour).
void pictureCounters(benchmark::State& state, const NaBmp& image, const std::string& prefix) {
    for (const Region& r : kRegions)
        state.counters[prefix + r.name] = patchMean(image, r.at, -1);
    int black = 0, fireflies = 0;
    const int W = int(image.width), H = int(image.height);
    std::vector<double> grey(size_t(W) * size_t(H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double c[3];
            pixel(image, x, y, c);
            grey[size_t(y) * size_t(W) + size_t(x)] = (c[0] + c[1] + c[2]) / 3;
            if (c[0] == 0 && c[1] == 0 && c[2] == 0) ++black;
        }
    for (int y = 1; y + 1 < H; ++y)
        for (int x = 1; x + 1 < W; ++x) {
            const double v = grey[size_t(y) * size_t(W) + size_t(x)];
            double most = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx || dy)
                        most = std::max(most, grey[size_t(y + dy) * size_t(W) + size_t(x + dx)]);
            if (v > most + 0.25 && v > 2 * most) ++fireflies;
        }
    state.counters[prefix + "black_pixels"] = black;
    state.counters[prefix + "fireflies"] = fireflies;
    // Against an earlier picture: the mean absolute difference per region and over the picture.
    if (const char* ref = std::getenv("VELMORA_ROOM_REFERENCE")) {
        NaBmp reference;
        try {
            const std::string path(ref);
            readImageFile(reference, std::wstring(path.begin(), path.end()));
        } catch (...) {
            return;
        }
        if (reference.width != image.width || reference.height != image.height) return;
        for (const Region& r : kRegions)
            state.counters[prefix + "diff_" + r.name] =
                patchMean(image, r.at, -1) - patchMean(reference, r.at, -1);
        double sum = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double a[3], b[3];
                pixel(image, x, y, a);
                pixel(reference, x, y, b);
                sum += (std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2])) / 3;
            }
        state.counters[prefix + "diff_mean_abs"] = sum / (double(W) * H);
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_GIRoom(benchmark::State& state) {
    const bool photons = state.range(0) != 0;
    const int threads = state.range(1) == 0 ? machineThreads() : int(state.range(1));
    const bool antialiasing = state.range(2) != 0;
    NaRenderSettings s = roomSettings(photons, threads, antialiasing);
    NaRenderDriver driver(s);
    driver.setImageSize(kSide, kSide);
    const NaRenderViewSetup view = roomView();
    std::vector<double> photonPhase, processor;
    for (auto _ : state) {
        const RenderTimes t = renderRoom(driver, view);
        photonPhase.push_back(t.photons);
        processor.push_back(t.totalCpu);
        state.SetIterationTime(t.total);
    }
    if (photons) state.counters["photon_phase_s"] = median(photonPhase);
    // The render threads' processor time: on a shared machine steadier than the wall time.
    state.counters["processor_s"] = median(processor);
    state.counters["threads"] = threads;
    savePicture(driver.image(), std::string(photons ? "room_photons" : "room_direct") +
                                    (antialiasing ? "_aa" : ""));
    pictureCounters(state, driver.image(), "");
}
BENCHMARK(BM_GIRoom)
    ->ArgNames({"photons", "threads", "antialiasing"})
    ->Args({1, 0, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Args({1, 0, 1})
    ->Args({1, 1, 1})
    ->Args({0, 0, 1})
    ->Args({0, 1, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_GIRoomPovray(benchmark::State& state) {
    const std::string exe = povrayExecutable();
    if (exe.empty() || peerScene().empty()) {
        state.SkipWithError("povray or its scene (VELMORA_PEER_SCENES) is missing");
        return;
    }
    const int threads = machineThreads();
    const std::string out = artifactFolder() + "/room_povray.png";
    for (auto _ : state) {
        const double t = renderPeer(exe, threads, out);
        if (t < 0) {
            state.SkipWithError("povray failed");
            return;
        }
        state.SetIterationTime(t);
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_GIRoomPovray)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Ours with photons, ours without, the peer, in turn in every iteration; without
// anti-aliasing, and with it in both renderers (ours at the render window's defaults, the
// peer at +A0.3), as a user renders.
void BM_GIRoomAgainstPovray(benchmark::State& state) {
    const std::string exe = povrayExecutable();
    if (exe.empty() || peerScene().empty()) {
        state.SkipWithError("povray or its scene (VELMORA_PEER_SCENES) is missing");
        return;
    }
    const bool antialiasing = state.range(0) != 0;
    const std::string suffix = antialiasing ? "_aa" : "";
    const int threads = machineThreads();
    NaRenderSettings gi = roomSettings(true, threads, antialiasing),
                     direct = roomSettings(false, threads, antialiasing);
    NaRenderDriver giDriver(gi), directDriver(direct);
    giDriver.setImageSize(kSide, kSide);
    directDriver.setImageSize(kSide, kSide);
    const NaRenderViewSetup view = roomView();
    const std::string out = artifactFolder() + "/room_povray" + suffix + ".png";
    std::vector<double> ours, oursPhotons, oursDirect, peer, ratio, ratioDirect;
    for (auto _ : state) {
        const RenderTimes a = renderRoom(giDriver, view);
        const RenderTimes b = renderRoom(directDriver, view);
        const double p = renderPeer(exe, threads, out, antialiasing);
        if (p <= 0) {
            state.SkipWithError("povray failed");
            return;
        }
        ours.push_back(a.total);
        oursPhotons.push_back(a.photons);
        oursDirect.push_back(b.total);
        peer.push_back(p);
        ratio.push_back(a.total / p);
        ratioDirect.push_back(b.total / p);
        state.SetIterationTime(a.total + b.total + p);
    }
    state.counters["ours_photons_s"] = median(ours);
    state.counters["ours_photon_phase_s"] = median(oursPhotons);
    state.counters["ours_direct_s"] = median(oursDirect);
    state.counters["povray_s"] = median(peer);
    state.counters["photons/povray"] = median(ratio);
    state.counters["direct/povray"] = median(ratioDirect);
    state.counters["threads"] = threads;
    savePicture(giDriver.image(), "room_photons" + suffix);
    savePicture(directDriver.image(), "room_direct" + suffix);
    pictureCounters(state, giDriver.image(), "gi_");
}
BENCHMARK(BM_GIRoomAgainstPovray)
    ->ArgNames({"antialiasing"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Direct light only in both renderers (ours without global illumination, the peer's scene
// without its radiosity and photons), in turn in every iteration, on one thread or on all, with
// anti-aliasing on in both or off in both: the ratios of the wall times and of the processor
// times (on all threads the processor time tells the work done, which the machine's other load
// leaves alone far better than the wall time).
void BM_DirectRoomAgainstPovray(benchmark::State& state) {
    const std::string exe = povrayExecutable();
    const std::string scene = exe.empty() || peerScene().empty() ? "" : peerDirectScene();
    if (scene.empty()) {
        state.SkipWithError("povray or its scene (VELMORA_PEER_SCENES) is missing");
        return;
    }
    const int threads = state.range(0) == 0 ? machineThreads() : int(state.range(0));
    const bool antialiasing = state.range(1) != 0;
    const std::string suffix = std::string("_") + std::to_string(threads) + "t" +
                               (antialiasing ? "_aa" : "");
    NaRenderSettings s = roomSettings(false, threads, antialiasing);
    NaRenderDriver driver(s);
    driver.setImageSize(kSide, kSide);
    const NaRenderViewSetup view = roomView();
    const std::string out = artifactFolder() + "/room_povray_direct" + suffix + ".png";
    std::vector<double> ours, oursCpu, peer, peerCpu, ratio, cpuRatio;
    for (auto _ : state) {
        const RenderTimes a = renderRoom(driver, view);
        const PeerTimes p = renderPeerScene(exe, scene, threads, out, antialiasing);
        if (p.wall <= 0) {
            state.SkipWithError("povray failed");
            return;
        }
        ours.push_back(a.total);
        oursCpu.push_back(a.totalCpu);
        peer.push_back(p.wall);
        peerCpu.push_back(p.cpu);
        ratio.push_back(a.total / p.wall);
        cpuRatio.push_back(a.totalCpu / p.cpu);
        state.SetIterationTime(a.total + p.wall);
    }
    state.counters["ours_s"] = median(ours);
    state.counters["ours_cpu_s"] = median(oursCpu);
    state.counters["povray_s"] = median(peer);
    state.counters["povray_cpu_s"] = median(peerCpu);
    state.counters["wall/povray"] = median(ratio);
    state.counters["cpu/povray"] = median(cpuRatio);
    state.counters["threads"] = threads;
    savePicture(driver.image(), "room_direct" + suffix);
}
BENCHMARK(BM_DirectRoomAgainstPovray)
    ->ArgNames({"threads", "antialiasing"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The render with photons on one thread and on all, in turn: the speed-up of the photon phase
// and of the whole render.
void BM_GIRoomThreadScaling(benchmark::State& state) {
    const int threads = machineThreads();
    NaRenderSettings one = roomSettings(true, 1), all = roomSettings(true, threads);
    NaRenderDriver oneDriver(one), allDriver(all);
    oneDriver.setImageSize(kSide, kSide);
    allDriver.setImageSize(kSide, kSide);
    const NaRenderViewSetup view = roomView();
    std::vector<double> photonOne, photonAll, totalOne, totalAll, photonRatio, totalRatio;
    std::vector<double> pixelRatio, cpuRatio, busy;
    for (auto _ : state) {
        const RenderTimes a = renderRoom(oneDriver, view);
        const RenderTimes b = renderRoom(allDriver, view);
        photonOne.push_back(a.photons);
        photonAll.push_back(b.photons);
        totalOne.push_back(a.total);
        totalAll.push_back(b.total);
        photonRatio.push_back(a.photons / b.photons);
        totalRatio.push_back(a.total / b.total);
        pixelRatio.push_back((a.total - a.photons) / (b.total - b.photons));
        cpuRatio.push_back(b.totalCpu / a.totalCpu);
        busy.push_back(b.totalCpu / b.total);
        state.SetIterationTime(a.total + b.total);
    }
    state.counters["photon_phase_1t_s"] = median(photonOne);
    state.counters["photon_phase_nt_s"] = median(photonAll);
    state.counters["total_1t_s"] = median(totalOne);
    state.counters["total_nt_s"] = median(totalAll);
    state.counters["photon_phase_speedup"] = median(photonRatio);
    state.counters["total_speedup"] = median(totalRatio);
    // What follows the photon phase: the progressive steps that trace the pixels.
    state.counters["pixel_phase_speedup"] = median(pixelRatio);
    // The speed-up is bounded by the processors the render on all threads had: its processor
    // time over its wall time is that number on average (the threads' waits and the one-thread
    // parts of a render lower it a little, other programs on a shared machine a lot), and its
    // processor time over the one-thread render's shows work that the threads add.
    state.counters["total_cpu_nt/1t"] = median(cpuRatio);
    state.counters["nt_busy_processors"] = median(busy);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_GIRoomThreadScaling)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_GIRoomPhotonPhaseScaling(benchmark::State& state) {
    const int threads = machineThreads();
    NaRenderSettings one = roomSettings(true, 1), all = roomSettings(true, threads);
    NaRenderDriver oneDriver(one), allDriver(all);
    oneDriver.setImageSize(kSide, kSide);
    allDriver.setImageSize(kSide, kSide);
    const NaRenderViewSetup view = roomView();
    std::vector<double> photonOne, photonAll, ratio, cpuRatio;
    for (auto _ : state) {
        const RenderTimes a = renderRoom(oneDriver, view, true);
        const RenderTimes b = renderRoom(allDriver, view, true);
        photonOne.push_back(a.photons);
        photonAll.push_back(b.photons);
        ratio.push_back(a.photons / b.photons);
        cpuRatio.push_back(b.photonsCpu / a.photonsCpu);
        state.SetIterationTime(a.photons + b.photons);
    }
    state.counters["photon_phase_1t_s"] = median(photonOne);
    state.counters["photon_phase_nt_s"] = median(photonAll);
    state.counters["photon_phase_speedup"] = median(ratio);
    // Processor time on all threads over that on one: above 1 is work the threads add (waiting
    // on each other spins or repeats work); the wall-time speed-up is bounded by the processors
    // the shared machine leaves free.
    state.counters["photon_phase_cpu_nt/1t"] = median(cpuRatio);
    state.counters["threads"] = threads;
}
BENCHMARK(BM_GIRoomPhotonPhaseScaling)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
