#pragma once

#include <cstdint>
#include <vector>

// Exact Delaunay kernel. Planar (d = 2) or spatial (d = 3) points are lifted onto the paraboloid
// one dimension up, quantised to 31-bit integers and their convex hull is built incrementally.
// Every orientation question is the exact sign of a small integer determinant (a floating-point
// filter first, 256-bit integer arithmetic when the filter cannot decide). The lower facets of
// the hull are the Delaunay simplices of the quantised points.
//
// A kernel object serves one run and keeps all of its state in the object, so separate objects
// may run on separate threads at the same time.
class NaSimplexKernel {
public:
    NaSimplexKernel() = default;
    NaSimplexKernel(const NaSimplexKernel&) = delete;
    NaSimplexKernel& operator=(const NaSimplexKernel&) = delete;

    // points: count × d doubles, point i at points[i*d .. i*d+d-1].
    // simplices: receives d + 1 input indices per Delaunay simplex (appended), positively
    // oriented: counter-clockwise triangles for d = 2, tetrahedra with
    // det(c1 - c0, c2 - c0, c3 - c0) > 0 for d = 3.
    // Returns false, appending nothing, when count <= d + 1, d is not 2 or 3, all points
    // coincide, or no d + 2 affinely independent lifted points exist (all collinear or all
    // cocircular after quantisation for d = 2). Points that coincide with an earlier point after
    // quantisation appear in no simplex; callers must accept unused points.
    // neighbours (when given): for every side of every simplex appended (d + 1 per simplex,
    // side j opposite corner j), the position (simplex * (d + 1) + side) of the same side in the
    // neighbouring simplex, numbered as in simplices from its first appended one, or -1 on the
    // border of the triangulation. Appended as well.
    // Cost: O(n log n) for the sort plus, for points in sorted order, the size of each visible
    // region; a point whose sorted position precedes a vertex of the starting simplex costs a
    // scan of every facet.
    bool run(std::vector<int>& simplices, int d, const double* points, int count,
             std::vector<int>* neighbours = nullptr);

    // Exact signs (-1, 0, +1) of determinants of signed 32-bit integers given row by row.
    static int8_t det2_sign(const int32_t* m);
    static int8_t det3_sign(const int32_t* m);
    static int8_t det4_sign(const int32_t* m);

    // Quantisation of lifted coordinates (k of them). setQuantization keeps min as the origin
    // and sets the scale to 2147483647 / (largest extent); false, scale unchanged, when that
    // extent is below 1e-8.
    bool setQuantization(const double* max, const double* min);
    // Writes k integers in 1 .. 2^31: floor(scale * (x - origin) + 0.5) + 1 (low 32 bits).
    void quantize(const double* x, uint32_t* out) const;
    double scale() const { return scale_; }

    // The facet visibility tests (orientation signs of a point against a facet) of the last
    // run: its work, which grows about linearly with the points in sorted order. A run that
    // scans every facet for each point shows as growth with their square.
    long long visibilityTests() const { return visibilityTests_; }

    // True when a lies on the line through b and c, tested on the first min(k, 3) coordinates
    // with the absolute tolerance 1e-6 (b = c: true only when a = b as well).
    static bool isCollinear(int k, const uint32_t* a, const uint32_t* b, const uint32_t* c);

    // The sign of det(c1 - c0, ..., c(k-1) - c0, p - c0) for k = 3 or 4, differences taken as
    // wrapping 32-bit subtractions read as signed. -1 means p lies strictly beyond the facet.
    static int8_t orientation(int k, const uint32_t* const* corners, const uint32_t* p);

private:
    int k_ = 0;
    double origin_[4] = {0, 0, 0, 0};
    double scale_ = 1.0;
    long long visibilityTests_ = 0;
};
