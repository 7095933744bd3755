#pragma once

#include <cassert>
#include <cstdint>

// A signed 256-bit integer in two's complement, four 64-bit limbs, least significant first.
// Sum, difference and product are taken modulo 2^256, so every result whose true value lies in
// -2^255 .. 2^255 - 1 is exact. The exact determinant signs need at most about 130 bits (a 4x4
// determinant of 32-bit entries), which leaves a wide margin. Values live on the stack: there is
// no shared scratch state, so any number of threads may use the type at once.
//
// A result outside that range wraps silently in release builds; debug builds stop on the
// assertion in `checkedSum` and `checkedProduct`, so that a caller that outgrows the width is
// caught in its tests rather than by a wrong sign in the field.
class NaExactInteger {
public:
    NaExactInteger() = default;
    explicit NaExactInteger(int64_t v) {
        limb_[0] = static_cast<uint64_t>(v);
        const uint64_t fill = v < 0 ? ~uint64_t(0) : 0;
        limb_[1] = limb_[2] = limb_[3] = fill;
    }

    friend NaExactInteger operator+(const NaExactInteger& a, const NaExactInteger& b) {
        NaExactInteger r = wrappingSum(a, b);
        assert(!sumOverflows(a, b, r) && "NaExactInteger: sum outside the 256-bit range");
        return r;
    }
    // Two's complement sum modulo 2^256.
    static NaExactInteger wrappingSum(const NaExactInteger& a, const NaExactInteger& b) {
        NaExactInteger r;
        unsigned __int128 carry = 0;
        for (int i = 0; i < 4; ++i) {
            carry += static_cast<unsigned __int128>(a.limb_[i]) + b.limb_[i];
            r.limb_[i] = static_cast<uint64_t>(carry);
            carry >>= 64;
        }
        return r;
    }
    friend NaExactInteger operator-(const NaExactInteger& a) {
        NaExactInteger r;
        unsigned __int128 carry = 1;
        for (int i = 0; i < 4; ++i) {
            carry += static_cast<uint64_t>(~a.limb_[i]);
            r.limb_[i] = static_cast<uint64_t>(carry);
            carry >>= 64;
        }
        return r;
    }
    friend NaExactInteger operator-(const NaExactInteger& a, const NaExactInteger& b) {
        return a + (-b);
    }
    // Low 256 bits of the product; exact for signed values because two's complement
    // multiplication modulo 2^256 does not depend on the sign interpretation.
    friend NaExactInteger operator*(const NaExactInteger& a, const NaExactInteger& b) {
        assert(!productOverflows(a, b) && "NaExactInteger: product outside the 256-bit range");
        return wrappingProduct(a, b);
    }
    static NaExactInteger wrappingProduct(const NaExactInteger& a, const NaExactInteger& b) {
        NaExactInteger r;
        for (int i = 0; i < 4; ++i) r.limb_[i] = 0;
        for (int i = 0; i < 4; ++i) {
            unsigned __int128 carry = 0;
            for (int j = 0; i + j < 4; ++j) {
                carry += static_cast<unsigned __int128>(a.limb_[i]) * b.limb_[j] + r.limb_[i + j];
                r.limb_[i + j] = static_cast<uint64_t>(carry);
                carry >>= 64;
            }
        }
        return r;
    }

    // -1, 0 or +1.
    int sign() const {
        if (static_cast<int64_t>(limb_[3]) < 0) return -1;
        return (limb_[0] | limb_[1] | limb_[2] | limb_[3]) != 0 ? 1 : 0;
    }

    // Whether a + b, whose wrapped value is r, left the range: operands of one sign giving a
    // result of the other.
    static bool sumOverflows(const NaExactInteger& a, const NaExactInteger& b,
                             const NaExactInteger& r) {
        const bool na = a.negative(), nb = b.negative();
        return na == nb && r.negative() != na;
    }
    // Whether a * b may leave the range: the magnitudes' bit lengths add up to more than 255.
    // Conservative by at most one bit, which the predicates never come near.
    static bool productOverflows(const NaExactInteger& a, const NaExactInteger& b) {
        const int la = a.magnitudeBits(), lb = b.magnitudeBits();
        return la != 0 && lb != 0 && la + lb > 255;
    }
    // The bit length of |value| (0 for zero); -2^255 counts as 256 bits.
    int magnitudeBits() const {
        const NaExactInteger m = negative() ? -*this : *this;
        for (int i = 3; i >= 0; --i)
            if (m.limb_[i]) return i * 64 + 64 - __builtin_clzll(m.limb_[i]);
        return 0;
    }

private:
    bool negative() const { return static_cast<int64_t>(limb_[3]) < 0; }

    uint64_t limb_[4] = {0, 0, 0, 0};
};
