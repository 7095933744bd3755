#include "foundation/NaQuasiRandom.h"

#include <algorithm>
#include <mutex>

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

std::mutex& streamLock() {
    static std::mutex lock;
    return lock;
}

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
    drawCount_ = 0;
    std::fill(std::begin(state_), std::end(state_), 0u);
}

void NaQuasiRandom::next(float* values) {
    constexpr float kScale = 1.0f / static_cast<float>(1u << kBits);
    std::lock_guard<std::mutex> guard(streamLock());
    uint32_t c = drawCount_;
    int j = 0;
    while ((c & 1u) && j < kBits) {
        c >>= 1;
        ++j;
    }
    if (j >= kBits) {
        // The table has no bit beyond the thirtieth: start the stream again.
        reset();
        j = 0;
    }
    ++drawCount_;
    for (int k = 0; k < dimensions_; ++k) {
        state_[k] ^= directionNumbers_[j + 1][k];
        values[k] = static_cast<float>(state_[k]) * kScale;
    }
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
    NaQuasiRandom* all[] = {&stream1(), &stream2(), &stream3()};
    std::lock_guard<std::mutex> guard(streamLock());
    for (NaQuasiRandom* s : all) s->reset();
}
