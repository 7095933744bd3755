#pragma once

#include <cstdint>

#include "foundation/Na3DPoint.h"

// The random numbers a render draws, fixed by what they are drawn for: each photon, each new
// irradiance value and each one-level gather draws from a sequence of its own, keyed by the
// photon's number or by the point and normal the value is made at. A frame then renders alike
// every time and with any number of threads, instead of taking its numbers from streams that
// the threads share in the order they happen to reach them.
//
// Number n of the sequence of key k is a hash of k and n (64 bits, which give two floats in
// [0, 1) of 24 bits each): the same wherever and whenever it is drawn, and costs a few
// multiplications.
class NaRTSampleSequence {
public:
    // While a scope lives, the calling thread draws from the sequence of `key`, from its first
    // number; the sequence a scope hides goes on where it was when the scope ends.
    class Scope {
    public:
        explicit Scope(uint64_t key);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        friend class NaRTSampleSequence;
        uint64_t m_key;
        uint64_t m_next = 0;
        Scope* m_outer;
    };

    // `count` (1 to 3) numbers in [0, 1) from the calling thread's sequence; outside any scope,
    // from a sequence of the thread's own.
    static void next(float* values, int count);
    static float next1() {
        float v;
        next(&v, 1);
        return v;
    }

    // Keys: numbers, and points with their normals, mixed into one key each (a point's key
    // takes its coordinates' bits, so that the same point gives the same key).
    static uint64_t key(uint64_t a, uint64_t b);
    static uint64_t key(uint64_t tag, const Na3DPoint& point, const Na3DPoint& normal);
    // The bits a number of a sequence is made from (also used to seed other generators).
    static uint64_t mix(uint64_t x);
};
