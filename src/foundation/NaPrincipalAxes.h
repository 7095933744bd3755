#pragma once

#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/NaMatrix.h"

// Centroid and principal axes of a point set, ordered by variance: axis 1 has the smallest
// eigenvalue of the covariance (the normal of the least-squares plane through the centroid),
// axis 3 the largest (the main direction). Axes have unit length. False for an empty array,
// outputs untouched. The eigen solver stops at off-diagonal covariances of 1e-9 for points that
// span 1 to 1024 units, and at the same share of the square of a smaller or larger size.
bool principalAxes(Na3DPoint& centroid, Na3DPoint& axis1, Na3DPoint& axis2, Na3DPoint& axis3,
                   double& eigenvalue1, double& eigenvalue2, double& eigenvalue3,
                   const std::vector<Na3DPoint>& points);

// Cyclic-maximum Jacobi eigen solver of a symmetric n x n matrix. Appends the n eigenvalues
// (the final diagonal, unsorted) to `values` and the n eigenvectors (column k of the
// accumulated rotation, n doubles each) to `vectors`. Stops when the largest off-diagonal
// magnitude is below tol and then writes the number of rotations done to `iterations`; when the
// limit `iterations` is reached first, it keeps its value. False for an empty or non-square
// matrix. Allocates its working copies per call.
bool jacobiEigen(std::vector<double>& values, std::vector<std::vector<double>>& vectors,
                 int& iterations, const NaMatrix<double>& matrix, double tol);

// Centre of the circle through (x[i], y[i]), i = 0..2. False for (nearly) collinear points: the
// sides at the third point make an angle whose sine is below 1e-13 (|det| < 1e-13 |a| |b|).
bool getCircleCenter2D(double& cx, double& cy, const double x[3], const double y[3]);
// Centre of the sphere through (x[i], y[i], z[i]), i = 0..3. False for (nearly) coplanar points
// (|det| < 1e-13 |r0| |r1| |r2| for the sides r_i from the fourth point).
bool getSphereCenter(double& cx, double& cy, double& cz, const double x[4], const double y[4],
                     const double z[4]);
