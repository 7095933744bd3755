#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DTMatrix.h"

// The lattice ("枠") mapping of the lattice deformation: a tilted box with l × m × n vertices,
// and the trivariate Bernstein volume those vertices define. While the vertices stand at their
// regular places the mapping is the identity (up to rounding); moving vertices bends the space
// inside the box, and with it every point mapped through it.
//
// The box's placement is M = T(c) · Rz(az) · Ry(ay) · Rx(ax); in its own coordinates it spans
// [-sx/2, sx/2] × [-sy/2, sy/2] × [-sz/2, sz/2]. Vertex (i, j, k) is stored at index
// i + l · (j + m · k). A box flat along an axis maps every point to the middle of that axis's
// parameter range.
//
// Counts run from 2 to kMaxCount per axis, and l · m · n at most kMaxVertices: each mapped point
// costs l · m · n vertex terms, and the tool maps every enclosed control point on every mouse
// move. Nothing here is shared between calls; a const object may be used from several threads.
class NaFFDTransfer {
public:
    static constexpr unsigned kMaxCount = 64;
    static constexpr std::uint64_t kMaxVertices = 4096;

    NaFFDTransfer() = default;
    virtual ~NaFFDTransfer() = default;

    // Places the box (angles in radians, world) and builds the regular lattice. False, changing
    // nothing, when a count is below 2 or above kMaxCount, or when the counts make more than
    // kMaxVertices vertices.
    bool setFrame(const double angles[3], const Na3DPoint& centre, const double size[3],
                  const unsigned counts[3]);
    // Replaces vertex (i, j, k); false when an index is out of range.
    bool setFrameVertex(const Na3DPoint& p, unsigned i, unsigned j, unsigned k);
    // Maps the points in place; false at the first point outside the box (beyond a tolerance of
    // NaEpsilon in the box's parameters), which and whose followers keep their positions.
    bool transferPoints(std::vector<Na3DPoint>& points) const;

    const std::vector<Na3DPoint>& vertices() const { return m_vertices; }
    unsigned countX() const { return m_l; }
    unsigned countY() const { return m_m; }
    unsigned countZ() const { return m_n; }
    // The box parameters (s, t, u in 0..1 inside) of a world point.
    void boxParameters(const Na3DPoint& p, double& s, double& t, double& u) const;

private:
    std::vector<Na3DPoint> m_vertices;
    unsigned m_l = 0, m_m = 0, m_n = 0;
    double m_sx = 0, m_sy = 0, m_sz = 0;
    // A box side no longer than this is flat (its points all take the middle parameter): NaEpsilon
    // for a box of a unit or more, that share of the box below, never below rounding at its
    // centre.
    double m_flat = 5e-05;
    double m_ax = 0, m_ay = 0, m_az = 0;
    double m_cx = 0, m_cy = 0, m_cz = 0;
    // M⁻¹, and the vertices packed as x, y, z for the evaluation.
    Na3DTMatrix m_toBox;
    std::vector<double> m_packed;
};

// The Bernstein polynomial C(d, i) · (1 - x)^(d - i) · x^i, with the binomial coefficient exact
// wherever it fits in a double (and computed in floating point, without overflow, beyond).
double bernsteinBasis(unsigned i, unsigned d, double x);
