#pragma once

#include <cstdint>
#include <cstring>

// The mixing of the program's hash tables and sample sequences: the finaliser of splitmix64, in
// which every bit of the input reaches every bit of the result, so that keys that differ in a few
// low bits (neighbouring cells, nearby coordinates) spread over a whole table.
inline uint64_t naMix64(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// The hash of a key of three words (the numbers of a cell, the bits of three coordinates): each
// word multiplied by an odd constant of its own, so that keys that differ only in the order of
// their words hash apart, and mixed.
inline uint64_t naHash3(uint64_t a, uint64_t b, uint64_t c) {
    return naMix64(a * 0x9E3779B97F4A7C15ull ^ b * 0xC2B2AE3D27D4EB4Full ^
                   c * 0x165667B19E3779F9ull);
}

// The bits of a coordinate for a hash, -0 taken as +0 (the two compare equal).
inline uint64_t naHashBits(double v) {
    v += 0.0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
