#pragma once

#include <atomic>
#include <cstdint>

// Three process-wide Sobol streams (Gray-code order, 30 bits, direction numbers for six
// dimensions) returning one, two or three values per draw in [0, 1). Photon emission and tracing,
// the indirect-light gather and some tools draw from them instead of a pseudo-random generator.
// The streams continue across renders. Concurrent draws each receive a distinct element of their
// stream without a lock: a thread reserves a run of consecutive elements from one atomic counter
// and draws them one by one (element n is computed from n directly); a single thread thus draws
// the stream in order, and threads never contend on a lock per draw.
//
// After 2^30 - 1 draws a stream starts again from its first element.
class NaQuasiRandom {
public:
    static constexpr int kBits = 30;
    static constexpr int kMaxDimensions = 6;

    // The process-wide streams of dimension 1, 2 and 3.
    static NaQuasiRandom& stream1();
    static NaQuasiRandom& stream2();
    static NaQuasiRandom& stream3();

    explicit NaQuasiRandom(int dimensions);

    int dimensions() const { return dimensions_; }

    // Writes dimensions() values into `values`.
    void next(float* values);
    float next1() {
        float v;
        next(&v);
        return v;
    }

    // Puts every process-wide stream back to its first element, so that tests and benchmarks can
    // reproduce a run.
    static void resetAllForTesting();

private:
    void reset();

    int dimensions_;
    // The next element not yet reserved, and a number that identifies this stream since its
    // last reset (the threads' reserved runs carry it, so a reset drops them).
    // The counter on a cache line of its own: every reservation writes it, while every draw
    // reads the generation and the direction numbers.
    alignas(64) std::atomic<uint64_t> next_{0};
    alignas(64) std::atomic<uint64_t> generation_{0};
    uint32_t directionNumbers_[kBits + 1][kMaxDimensions] = {};
};
