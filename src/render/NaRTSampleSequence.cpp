#include "render/NaRTSampleSequence.h"

#include <bit>

#include "foundation/NaHashMix.h"

namespace {

thread_local NaRTSampleSequence::Scope* t_scope = nullptr;
// Draws outside any scope (tests and tools that trace on their own threads).
thread_local uint64_t t_unscopedNext = 0;

constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

uint64_t bitsOf(double v) {
    // +0 and -0 are the same point.
    return v == 0 ? 0 : std::bit_cast<uint64_t>(v);
}

}  // namespace

NaRTSampleSequence::Scope::Scope(uint64_t key) : m_key(key), m_outer(t_scope) {
    t_scope = this;
}

NaRTSampleSequence::Scope::~Scope() {
    t_scope = m_outer;
}

uint64_t NaRTSampleSequence::mix(uint64_t x) {
    return naMix64(x);
}

uint64_t NaRTSampleSequence::key(uint64_t a, uint64_t b) {
    // One mix: for the small tags and the numbers keys are made of, a * kGolden + b differ.
    return mix(a * kGolden + b);
}

uint64_t NaRTSampleSequence::key(uint64_t tag, const Na3DPoint& p, const Na3DPoint& n) {
    uint64_t k = mix(tag + kGolden);
    for (const double v : {p.x, p.y, p.z, n.x, n.y, n.z}) k = mix(k ^ bitsOf(v));
    return k;
}

void NaRTSampleSequence::next(float* values, int count) {
    Scope* s = t_scope;
    uint64_t key = 0;
    uint64_t& n = s ? s->m_next : t_unscopedNext;
    if (s) key = s->m_key;
    // Each number of the sequence gives two values (its high and its middle 24 bits).
    for (int i = 0; i < count; i += 2) {
        const uint64_t bits = mix(key + (++n) * kGolden);
        values[i] = float(bits >> 40) * 0x1p-24f;
        if (i + 1 < count) values[i + 1] = float((bits >> 16) & 0xFFFFFFu) * 0x1p-24f;
    }
}
