#include "foundation/NaPrincipalAxes.h"

#include <cmath>
#include <utility>

#include "foundation/NaTolerance.h"

bool jacobiEigen(std::vector<double>& values, std::vector<std::vector<double>>& vectors,
                 int& iterations, const NaMatrix<double>& matrix, double tol) {
    const int n = matrix.getRows();
    if (n < 1 || matrix.getCols() != n) return false;

    std::vector<double> a(static_cast<std::size_t>(n) * n);
    matrix.getValues(a.data());
    std::vector<double> v(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) v[i * n + i] = 1.0;
    auto A = [&a, n](int r, int c) -> double& { return a[r * n + c]; };
    auto V = [&v, n](int r, int c) -> double& { return v[r * n + c]; };

    const int limit = iterations;
    for (int k = 0; k < limit; ++k) {
        // Largest off-diagonal magnitude; the first in scan order wins ties.
        int p = 0, q = 0;
        double largest = 0.0;
        for (int r = 0; r < n - 1; ++r) {
            for (int c = r + 1; c < n; ++c) {
                if (std::fabs(A(r, c)) > largest) {
                    largest = std::fabs(A(r, c));
                    p = r;
                    q = c;
                }
            }
        }
        if (largest < tol) {
            iterations = k;
            break;
        }
        const double theta = A(q, q) == A(p, p)
                                 ? 0.785398163397448
                                 : 0.5 * std::atan(2.0 * A(p, q) / (A(p, p) - A(q, q)));
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        // Rotate rows p and q, mirroring into the columns to keep the matrix symmetric.
        for (int j = 0; j < n; ++j) {
            const double x = A(p, j);
            const double y = A(q, j);
            A(p, j) = c * x + s * y;
            A(q, j) = c * y - s * x;
            if (j != p && j != q) {
                A(j, p) = A(p, j);
                A(j, q) = A(q, j);
            }
        }
        // Then the columns of the 2 x 2 block, which annihilates a_pq.
        A(p, p) = c * A(p, p) + s * A(p, q);
        A(q, q) = c * A(q, q) - s * A(q, p);
        A(p, q) = A(q, p) = 0.0;
        for (int i = 0; i < n; ++i) {
            const double x = V(i, p);
            const double y = V(i, q);
            V(i, p) = c * x + s * y;
            V(i, q) = c * y - s * x;
        }
    }

    for (int i = 0; i < n; ++i) values.push_back(A(i, i));
    for (int k = 0; k < n; ++k) {
        std::vector<double> column(n);
        for (int i = 0; i < n; ++i) column[i] = V(i, k);
        vectors.push_back(std::move(column));
    }
    return true;
}

bool principalAxes(Na3DPoint& centroid, Na3DPoint& axis1, Na3DPoint& axis2, Na3DPoint& axis3,
                   double& eigenvalue1, double& eigenvalue2, double& eigenvalue3,
                   const std::vector<Na3DPoint>& points) {
    if (points.empty()) return false;
    const double inv = 1.0 / static_cast<double>(points.size());
    Na3DPoint c;
    for (const Na3DPoint& p : points) c += p;
    c *= inv;
    centroid = c;

    double xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    for (const Na3DPoint& p : points) {
        const Na3DPoint q = p - c;
        xx += q.x * q.x;
        xy += q.x * q.y;
        xz += q.x * q.z;
        yy += q.y * q.y;
        yz += q.y * q.z;
        zz += q.z * q.z;
    }
    const double cov[9] = {xx * inv, xy * inv, xz * inv, xy * inv, yy * inv,
                           yz * inv, xz * inv, yz * inv, zz * inv};
    const NaMatrix<double> m(3, 3, cov);

    // The solver stops at off-diagonal values of 1e-9 for points spanning 1 to 1024 units; the
    // covariance goes with the square of the size, and so does that limit for a smaller or
    // larger set (the power of two that brings its box into that range), so that the axes of a
    // small part are found as those of the same part at unit size.
    const NaPointBounds box = NaPointBounds::of(points);
    const double scale = naPowerOfTwoScale(naResolvedExtent(box));
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    int iterations = 20;
    jacobiEigen(values, vectors, iterations, m, 1e-9 / (scale * scale));

    struct Slot {
        double value;
        Na3DPoint axis;
    };
    Slot ranked[3];
    for (int k = 0; k < 3; ++k) {
        ranked[k].value = values[k];
        ranked[k].axis = Na3DPoint(vectors[k][0], vectors[k][1], vectors[k][2]);
    }
    // Three strict compare-and-swaps: equal eigenvalues keep the solver's order.
    auto order = [&ranked](int i, int j) {
        if (ranked[j].value < ranked[i].value) std::swap(ranked[i], ranked[j]);
    };
    order(0, 1);
    order(1, 2);
    order(0, 1);

    axis1 = ranked[0].axis;
    axis2 = ranked[1].axis;
    axis3 = ranked[2].axis;
    eigenvalue1 = ranked[0].value;
    eigenvalue2 = ranked[1].value;
    eigenvalue3 = ranked[2].value;
    return true;
}

bool getCircleCenter2D(double& cx, double& cy, const double x[3], const double y[3]) {
    const double ax = x[0] - x[2];
    const double ay = y[0] - y[2];
    const double bx = x[1] - x[2];
    const double by = y[1] - y[2];
    const double det = ax * by - ay * bx;
    const double a2 = ax * ax + ay * ay;
    const double b2 = bx * bx + by * by;
    // Collinear when the sine of the angle at the third point is below 1e-13, whatever the size.
    if (!(std::fabs(det) >= 1e-13 * std::sqrt(a2 * b2)) || det == 0) return false;
    cx = x[2] + (a2 * by - b2 * ay) / (2.0 * det);
    cy = y[2] + (b2 * ax - a2 * bx) / (2.0 * det);
    return true;
}

bool getSphereCenter(double& cx, double& cy, double& cz, const double x[4], const double y[4],
                     const double z[4]) {
    const Na3DPoint p3(x[3], y[3], z[3]);
    const Na3DPoint r0 = Na3DPoint(x[0], y[0], z[0]) - p3;
    const Na3DPoint r1 = Na3DPoint(x[1], y[1], z[1]) - p3;
    const Na3DPoint r2 = Na3DPoint(x[2], y[2], z[2]) - p3;
    const Na3DPoint c12 = crossProduct(r1, r2);
    const double det = dotProduct(r0, c12);
    // Coplanar when the volume is below 1e-13 of the product of the three sides, whatever the
    // size.
    const double sides = std::sqrt(r0.squaredLength() * r1.squaredLength() * r2.squaredLength());
    if (!(std::fabs(det) >= 1e-13 * sides) || det == 0) return false;
    // Cramer's rule for 2 (r_i . c) = |r_i|^2, i = 0..2.
    const Na3DPoint c = (c12 * r0.squaredLength() + crossProduct(r2, r0) * r1.squaredLength() +
                         crossProduct(r0, r1) * r2.squaredLength()) *
                        (1.0 / (2.0 * det));
    cx = p3.x + c.x;
    cy = p3.y + c.y;
    cz = p3.z + c.z;
    return true;
}
