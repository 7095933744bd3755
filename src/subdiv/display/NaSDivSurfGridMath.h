#pragma once

// Small helpers of the display grids: float triples and the index maps of the grid orientation.
// Side s of an n x n grid, point k along it (from its start), depth d into the face:
//   s 0: [d][k]   s 1: [k][n-1-d]   s 2: [n-1-d][n-1-k]   s 3: [n-1-k][d]
// Cell (of the m = n - 1 cells per row) beside segment k of side s, touching the side:
//   s 0: (0, k)   s 1: (k, m-1)   s 2: (m-1, m-1-k)   s 3: (m-1-k, 0)

struct NaV3 {
    float x = 0, y = 0, z = 0;
};

inline NaV3 operator+(NaV3 a, NaV3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline NaV3 operator-(NaV3 a, NaV3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline NaV3 operator*(NaV3 a, float f) {
    return {a.x * f, a.y * f, a.z * f};
}
inline NaV3 cross(NaV3 a, NaV3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline int naSidePoint(int s, int k, int d, int n) {
    switch (s) {
        case 0:
            return d * n + k;
        case 1:
            return k * n + (n - 1 - d);
        case 2:
            return (n - 1 - d) * n + (n - 1 - k);
        default:
            return (n - 1 - k) * n + d;
    }
}

inline int naSideCell(int s, int k, int m) {
    switch (s) {
        case 0:
            return k;
        case 1:
            return k * m + (m - 1);
        case 2:
            return (m - 1) * m + (m - 1 - k);
        default:
            return (m - 1 - k) * m;
    }
}
