/*
 * Gives the tests exact integer arithmetic to compare determinant signs against. A caller passes
 * all coordinates of one formula to refMinExp, converts each with refFromDouble using that one
 * exponent, then combines the results with +, - and * and reads sign(). Sharing the exponent
 * scales every input by the same positive power of two, so the sign of a homogeneous formula is
 * unchanged.
 */
#pragma once

// An independent, slow, arbitrary-size signed integer for checking the exact predicates:
// magnitude in base 2^32 limbs plus a sign. Also converts doubles to their exact binary values
// scaled by a common power of two.

#include <cmath>
#include <cstdint>
#include <vector>

class RefInt {
public:
    RefInt() = default;
    RefInt(long long v) {  // NOLINT: implicit on purpose, keeps the test formulas readable
        neg_ = v < 0;
        // Negating after the cast to unsigned also handles the smallest long long, whose magnitude
        // 2^63 has no signed counterpart.
        unsigned long long m = neg_ ? 0ull - static_cast<unsigned long long>(v)
                                    : static_cast<unsigned long long>(v);
        while (m) {
            mag_.push_back(static_cast<uint32_t>(m));
            m >>= 32;
        }
        if (mag_.empty()) neg_ = false;
    }

    // m * 2^shift for a non-negative shift.
    static RefInt fromMantissa(long long m, int shift) {
        RefInt r(m);
        // Each pass doubles r; a negative shift would run no pass and return m unscaled.
        for (int i = 0; i < shift; ++i) r = r + r;
        return r;
    }

    int sign() const { return mag_.empty() ? 0 : (neg_ ? -1 : 1); }

    friend RefInt operator-(const RefInt& a) {
        RefInt r = a;
        if (!r.mag_.empty()) r.neg_ = !r.neg_;
        return r;
    }
    friend RefInt operator+(const RefInt& a, const RefInt& b) {
        if (a.neg_ == b.neg_) {
            RefInt r;
            r.neg_ = a.neg_;
            r.mag_ = addMag(a.mag_, b.mag_);
            return r;
        }
        const int c = cmpMag(a.mag_, b.mag_);
        // Opposite signs with equal magnitudes return the default value, so zero is never marked
        // negative.
        if (c == 0) return RefInt();
        RefInt r;
        if (c > 0) {
            r.mag_ = subMag(a.mag_, b.mag_);
            r.neg_ = a.neg_;
        } else {
            r.mag_ = subMag(b.mag_, a.mag_);
            r.neg_ = b.neg_;
        }
        return r;
    }
    friend RefInt operator-(const RefInt& a, const RefInt& b) { return a + (-b); }
    friend RefInt operator*(const RefInt& a, const RefInt& b) {
        RefInt r;
        if (a.mag_.empty() || b.mag_.empty()) return r;
        r.mag_.assign(a.mag_.size() + b.mag_.size(), 0);
        for (size_t i = 0; i < a.mag_.size(); ++i) {
            uint64_t carry = 0;
            for (size_t j = 0; j < b.mag_.size(); ++j) {
                // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
                const uint64_t t = static_cast<uint64_t>(a.mag_[i]) * b.mag_[j] + r.mag_[i + j] +
                                   carry;
                r.mag_[i + j] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
            size_t k = i + b.mag_.size();
            while (carry) {
                const uint64_t t = static_cast<uint64_t>(r.mag_[k]) + carry;
                r.mag_[k++] = static_cast<uint32_t>(t);
                carry = t >> 32;
            }
        }
        trim(r.mag_);
        r.neg_ = a.neg_ != b.neg_;
        return r;
    }

private:
    using Mag = std::vector<uint32_t>;
    static void trim(Mag& m) {
        while (!m.empty() && m.back() == 0) m.pop_back();
    }
    static int cmpMag(const Mag& a, const Mag& b) {
        // Comparing lengths first is valid only because magnitudes are trimmed; a leading zero
        // limb would make a number look larger.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        for (size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        return 0;
    }
    static Mag addMag(const Mag& a, const Mag& b) {
        // The extra limb takes the final carry; trim drops it when unused.
        Mag r(std::max(a.size(), b.size()) + 1, 0);
        uint64_t carry = 0;
        for (size_t i = 0; i < r.size(); ++i) {
            const uint64_t t = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
            r[i] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        trim(r);
        return r;
    }
    static Mag subMag(const Mag& a, const Mag& b) {  // |a| >= |b|
        Mag r(a.size(), 0);
        int64_t borrow = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            // A negative t borrows 2^32 from the next limb: {0, 1} - {1} gives -1, stored as 2^32
            // - 1, then 1 - 0 - 1 = 0, which trim removes.
            int64_t t = static_cast<int64_t>(a[i]) - (i < b.size() ? b[i] : 0) - borrow;
            borrow = t < 0;
            if (t < 0) t += (int64_t(1) << 32);
            r[i] = static_cast<uint32_t>(t);
        }
        trim(r);
        return r;
    }

    bool neg_ = false;
    // Least significant limb first, with no zero limb at the top; empty means zero, which sign()
    // relies on.
    Mag mag_;
};

// Exact value of x as an integer multiple of 2^minExp (minExp must not exceed x's lowest bit).
inline RefInt refFromDouble(double x, int minExp) {
    if (x == 0) return RefInt();
    int e = 0;
    const double f = std::frexp(x, &e);  // x = f * 2^e, 0.5 <= |f| < 1
    const long long m = static_cast<long long>(std::ldexp(f, 53));  // exact
    // The shift is non-negative if minExp is at most e - 53, as refMinExp ensures. For 12 with
    // minExp -53, f = 0.75 and e = 4, so 0.75 * 2^53 is doubled 4 times, giving 12 * 2^53.
    return RefInt::fromMantissa(m, e - 53 - minExp);
}

// Lowest exponent needed to hold every value exactly.
inline int refMinExp(const std::vector<double>& xs) {
    int lo = 0;
    for (double x : xs) {
        // Zero fits any scale, and its frexp exponent of 0 would needlessly lower the result to
        // -53.
        if (x == 0) continue;
        int e = 0;
        std::frexp(x, &e);
        lo = std::min(lo, e - 53);
    }
    return lo;
}
