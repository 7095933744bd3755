#pragma once

#include <array>
#include <cmath>

#include "foundation/NaConstants.h"

// Point of N coordinates with indexed access. With N = 4 it holds the homogeneous control
// points of rational curves and surfaces (w*x, w*y, w*z, w), with N = 3 the 2D ones.
// Length, normalisation and equality include the last (weight) coordinate and use NaEpsilon.
template <class T, unsigned N>
class NaPoint {
public:
    NaPoint() = default;
    explicit NaPoint(const std::array<T, N>& values) : m_coords(values) {}
    NaPoint(const NaPoint& p) : m_coords(p.m_coords) {}
    virtual ~NaPoint() = default;

    virtual NaPoint& operator=(const NaPoint& p) {
        if (this != &p) m_coords = p.m_coords;
        return *this;
    }
    virtual NaPoint& operator+=(const NaPoint& p) {
        for (unsigned i = 0; i < N; ++i) m_coords[i] += p.m_coords[i];
        return *this;
    }
    virtual NaPoint& operator-=(const NaPoint& p) {
        for (unsigned i = 0; i < N; ++i) m_coords[i] -= p.m_coords[i];
        return *this;
    }
    virtual NaPoint& operator*=(T f) {
        for (unsigned i = 0; i < N; ++i) m_coords[i] *= f;
        return *this;
    }
    // Copies coordinate index; false and out untouched when index >= N.
    virtual bool get(T& out, unsigned index) const {
        if (index >= N) return false;
        out = m_coords[index];
        return true;
    }
    virtual std::array<T, N> getArray() const { return m_coords; }
    // Sets coordinate index; false when index >= N.
    virtual bool set(T value, unsigned index) {
        if (index >= N) return false;
        m_coords[index] = value;
        return true;
    }
    virtual void setArray(const std::array<T, N>& values) { m_coords = values; }
    // Euclidean length of all N coordinates, the weight included.
    virtual T length() const {
        T sum = 0;
        for (unsigned i = 0; i < N; ++i) sum += m_coords[i] * m_coords[i];
        return std::sqrt(sum);
    }
    // All N coordinates divided by the length; the zero point when the length is below
    // NaEpsilon.
    virtual NaPoint normalized() const {
        NaPoint r;
        const T len = length();
        if (len < NaEpsilon) return r;
        for (unsigned i = 0; i < N; ++i) r.m_coords[i] = m_coords[i] / len;
        return r;
    }

    // Unchecked access for inner loops.
    T operator[](unsigned i) const { return m_coords[i]; }

protected:
    std::array<T, N> m_coords{};
};

// Equal when every stored coordinate, the weight included, differs by strictly less than
// NaEpsilon.
template <class T, unsigned N>
bool operator==(const NaPoint<T, N>& a, const NaPoint<T, N>& b) {
    for (unsigned i = 0; i < N; ++i) {
        T u = 0, v = 0;
        a.get(u, i);
        b.get(v, i);
        if (!(std::fabs(u - v) < NaEpsilon)) return false;
    }
    return true;
}
template <class T, unsigned N>
bool operator!=(const NaPoint<T, N>& a, const NaPoint<T, N>& b) {
    return !(a == b);
}
