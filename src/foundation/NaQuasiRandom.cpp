#include "foundation/NaQuasiRandom.h"

#include <algorithm>
#include <bit>

#include "foundation/NaThreadRuns.h"

namespace {

// The published primitive polynomials and initial direction numbers of dimensions 1..6.
struct SobolSeed {
    int degree;
    uint32_t polynomial;
    uint32_t m[4];
};
constexpr SobolSeed kSeeds[NaQuasiRandom::kMaxDimensions] = {
    {1, 0, {1, 0, 0, 0}}, {2, 1, {1, 1, 0, 0}},  {3, 1, {1, 3, 7, 0}},
    {3, 2, {1, 3, 3, 0}}, {4, 1, {1, 1, 3, 13}}, {4, 4, {1, 1, 5, 9}},
};

// Elements reserved by a thread at a time: the photon threads draw a few elements of each
// stream per photon, and the shared counter is the one write they make in common.
constexpr uint64_t kRun = 256;
// The period of a stream: after 2^30 - 1 draws it starts again.
constexpr uint64_t kPeriod = (uint64_t(1) << NaQuasiRandom::kBits) - 1;

// Every stream (and every reset of one) gets a number of its own.
std::atomic<uint64_t> s_generations{1};

// A thread's reserved runs, for the few streams it draws from.
struct Run {
    uint64_t key = 0;  // the stream's generation
    uint64_t next = 0;
    uint64_t end = 0;
    bool stateValid = false;  // state holds element next - 1
    uint32_t state[3] = {0, 0, 0};
};
constexpr int kRunSlots = 4;

}  // namespace

NaQuasiRandom::NaQuasiRandom(int dimensions) : dimensions_(std::clamp(dimensions, 1, 3)) {
    for (int k = 0; k < kMaxDimensions; ++k) {
        const SobolSeed& s = kSeeds[k];
        const int d = s.degree;
        for (int j = 1; j <= d; ++j) directionNumbers_[j][k] = s.m[j - 1] << (kBits - j);
        for (int j = d + 1; j <= kBits; ++j) {
            uint32_t p = s.polynomial;
            uint32_t i = directionNumbers_[j - d][k];
            i ^= i >> d;
            for (int l = d - 1; l >= 1; --l) {
                if (p & 1u) i ^= directionNumbers_[j - l][k];
                p >>= 1;
            }
            directionNumbers_[j][k] = i;
        }
    }
    reset();
}

void NaQuasiRandom::reset() {
    next_.store(0, std::memory_order_relaxed);
    generation_.store(s_generations.fetch_add(1, std::memory_order_relaxed),
                      std::memory_order_release);
}

void NaQuasiRandom::next(float* values) {
    constexpr float kScale = 1.0f / static_cast<float>(1u << kBits);
    thread_local NaThreadRuns<Run, kRunSlots> runs;
    Run* run = &runs.runFor(generation_.load(std::memory_order_acquire));
    if (run->next == run->end) {
        const uint64_t first = next_.fetch_add(kRun, std::memory_order_relaxed);
        run->next = first;
        run->end = first + kRun;
        run->stateValid = false;
    }
    // Draw c (from 0) leaves the state at the Gray code of n = c + 1: the exclusive or of the
    // direction numbers of its set bits. Within a run one number changes from draw to draw
    // (that of the lowest set bit of n); a run's first draw and a restart compute it whole.
    const uint64_t c = run->next++;
    const uint32_t n = uint32_t(c % kPeriod) + 1;
    if (run->stateValid && n > 1) {
        const int j = std::countr_zero(n) + 1;
        for (int k = 0; k < dimensions_; ++k) run->state[k] ^= directionNumbers_[j][k];
    } else {
        const uint32_t gray = n ^ (n >> 1);
        for (int k = 0; k < dimensions_; ++k) {
            uint32_t state = 0;
            for (uint32_t g = gray, j = 1; g; g >>= 1, ++j)
                if (g & 1u) state ^= directionNumbers_[j][k];
            run->state[k] = state;
        }
        run->stateValid = true;
    }
    for (int k = 0; k < dimensions_; ++k) values[k] = static_cast<float>(run->state[k]) * kScale;
}

NaQuasiRandom& NaQuasiRandom::stream1() {
    static NaQuasiRandom s(1);
    return s;
}
NaQuasiRandom& NaQuasiRandom::stream2() {
    static NaQuasiRandom s(2);
    return s;
}
NaQuasiRandom& NaQuasiRandom::stream3() {
    static NaQuasiRandom s(3);
    return s;
}

void NaQuasiRandom::resetAllForTesting() {
    stream1().reset();
    stream2().reset();
    stream3().reset();
}
