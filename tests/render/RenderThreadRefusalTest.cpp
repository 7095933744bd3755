// A render whose threads the system refuses (a user's address-space limit, say) renders with
// the threads it could start, or on the thread that asked for it: the same picture as with all
// of them. A render whose own thread is refused does not start and tells the system's reason;
// the program goes on. The refusals are real: a child process limits its address space so
// that beside its heap it holds the stacks of a given number of threads at most.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "NaRenderTestSupport.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaBmp.h"
#include "render/NaRenderDriver.h"

namespace {

// The test room, lit by photons and the irradiance cache, as a document.
struct LitRoom {
    CTalvixDoc doc;
    LitRoom() {
        natest::Scene s;
        natest::cornellRoom(s, 4, 2);
        for (auto& f : s.figures) doc.m_figures.push_back(f.release());
        for (auto& m : s.materials) doc.m_materials.push_back(m.release());
        s.figures.clear();
        s.materials.clear();
    }
};

NaRenderSettings litSettings(int threads) {
    NaRenderSettings s;
    s.editingLight = false;
    s.globalIllumination = true;
    s.photonNumber = 20000;
    s.caustics = true;
    s.causticsPrecision = 2;
    s.threadNum = threads;
    return s;
}

NaRenderViewSetup roomView() {
    NaRenderViewSetup view;
    view.camera.setViewport(64, 48);
    view.camera.setTarget(Na3DPoint(5, 5, 5), 8, true);
    double angles[3];
    const Na3DPoint eye(5, -9, 5);
    view.camera.lookFrom(angles[0], angles[1], angles[2], eye, Na3DPoint(0, 1, 0),
                         Na3DPoint(0, 0, 1));
    return view;
}

// The room rendered on the calling thread and `threads` workers (as many as start).
NaBmp renderRoom(LitRoom& room, int threads) {
    NaRenderSettings settings = litSettings(threads);
    NaRenderDriver driver(settings);
    driver.setImageSize(64, 48);
    if (!driver.renderNow(&room.doc, roomView(), {0, 0, 64, 48})) return NaBmp();
    return driver.image();
}

bool samePicture(const NaBmp& a, const NaBmp& b) {
    if (a.width != b.width || a.height != b.height || a.width == 0) return false;
    for (uint32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.pixels + y * a.rowBytes, b.pixels + y * b.rowBytes, 3 * a.width) != 0)
            return false;
    return true;
}

// A thread stack in the child: larger than all else the child may add to its address space
// (kHeapBytes: the render's buffers, maps and caches, with room to spare), so that the room
// left says how many threads can live at once.
constexpr size_t kStackBytes = size_t(512) << 20;
constexpr size_t kHeapBytes = size_t(160) << 20;
// The child's status when the process may not set the limit (its hard limit is lower already).
constexpr int kCannotLimit = 91;

// Runs check() in a child process whose address space holds at most what it uses now,
// kHeapBytes and `stacks` thread stacks; the child's exit status (0: passed), or 128 + the
// signal that ended it (an abort: 134).
int inLimitedChild(size_t stacks, const std::function<int()>& check) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // A render that hangs ends the child instead of the test run.
        ::alarm(300);
        // Every thread takes its memory from the one heap, whose growth the allowance covers,
        // and a stack of kStackBytes.
        mallopt(M_ARENA_MAX, 1);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStackBytes);
        pthread_setattr_default_np(&attributes);
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        if (pages <= 0) ::_exit(90);
        const size_t used = size_t(pages) * size_t(::sysconf(_SC_PAGESIZE));
        // (A stack takes a guard page beside it.)
        const size_t limit = used + kHeapBytes + stacks * (kStackBytes + (size_t(1) << 20));
        const rlimit r{limit, limit};
        if (::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(kCannotLimit);
        ::_exit(check());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// How many threads can live at once now (up to 16).
int threadsThatStart() {
    std::vector<std::thread> held;
    std::atomic<bool> release{false};
    try {
        while (held.size() < 16)
            held.emplace_back([&release] {
                while (!release.load()) std::this_thread::yield();
            });
    } catch (const std::system_error&) {
    }
    release = true;
    const int n = int(held.size());
    for (std::thread& t : held) t.join();
    return n;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve address space of their own and keep thread stacks apart: a limit on
// the address space says nothing about the threads there.
#define VELMORA_THREAD_LIMITS_OFF 1
#endif

// With no thread at all to be had, the render asked for on eight renders on the calling thread
// alone, photons, cache and anti-aliasing pass; with two, on those two. Either way the picture
// is the one of eight threads.
TEST(RenderThreadRefusal, ARenderRendersWithTheThreadsItGets) {
#ifdef VELMORA_THREAD_LIMITS_OFF
    GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
#endif
    LitRoom room;
    const NaBmp all = renderRoom(room, 8);
    ASSERT_EQ(all.width, 64u);
    for (const size_t stacks : {size_t(0), size_t(2)}) {
        SCOPED_TRACE(stacks);
        const int status = inLimitedChild(stacks, [&] {
            // The limit holds as meant: `stacks` threads at once, no more.
            if (threadsThatStart() != int(stacks)) return 10;
            const NaBmp fewer = renderRoom(room, 8);
            if (fewer.width == 0) return 11;
            return samePicture(fewer, all) ? 0 : 12;
        });
        if (status == kCannotLimit) GTEST_SKIP() << "the address space cannot be limited here";
        EXPECT_EQ(status, 0) << "10: the limit did not hold, 11: refused, 12: another picture, "
                                "134: aborted";
    }
}

// A render whose own thread is refused is not started: start says so and why, and the driver
// stays ready for the next render.
TEST(RenderThreadRefusal, AStartWithoutAThreadIsRefusedWithTheReason) {
#ifdef VELMORA_THREAD_LIMITS_OFF
    GTEST_SKIP() << "address-space limits do not hold under the sanitizers";
#endif
    LitRoom room;
    const int status = inLimitedChild(0, [&] {
        NaRenderSettings settings = litSettings(2);
        NaRenderDriver driver(settings);
        driver.setImageSize(64, 48);
        if (driver.start(&room.doc, roomView(), {0, 0, 64, 48})) {
            driver.wait();
            return 20;
        }
        if (driver.startRefusal() != EAGAIN && driver.startRefusal() != ENOMEM) return 21;
        if (driver.isBusy()) return 22;
        // Still ready: a render on the calling thread goes.
        if (!driver.renderNow(&room.doc, roomView(), {0, 0, 64, 48})) return 23;
        return 0;
    });
    if (status == kCannotLimit) GTEST_SKIP() << "the address space cannot be limited here";
    EXPECT_EQ(status, 0) << "20: started, 21: no reason, 22: left busy, 23: not ready, "
                            "134: aborted";
}
