#pragma once

#include <cstdint>

// The runs of numbers one thread has reserved from shared counters, a few kept at a time. Threads
// that each take one number per item from a shared atomic counter spend most of their time
// queueing on that counter's cache line; taking a run of numbers at once and handing them out
// from a thread-local copy removes that, while one thread still gets its numbers in order.
//
// Each run is keyed by the identity of the counter it came from; a counter that is reset (or a
// new one) takes a new identity, so runs reserved before are never continued. Run is a plain
// struct with a uint64_t `key` whose value-initialised state is a used-up run (next == end).
template <class Run, int Slots>
struct NaThreadRuns {
    Run runs[Slots] = {};
    int replace = 0;

    // The run kept for `key`, or a used-up one with that key in place of the oldest.
    Run& runFor(uint64_t key) {
        for (Run& r : runs)
            if (r.key == key) return r;
        Run& r = runs[replace];
        replace = (replace + 1) % Slots;
        r = Run{};
        r.key = key;
        return r;
    }
};
