#pragma once

// The gradient noise of the procedural textures and the fractal landscapes: a static table of
// 256 index bytes and 256 unit gradient vectors, read only, so that any number of threads may
// evaluate it at once without allocation.

// The gradient of lattice corner (i, j, k) dotted with the offset (dx, dy, dz). The lattice
// repeats every 256 units along each axis.
float latticeGradientDot(int i, int j, int k, float dx, float dy, float dz);

// 3D gradient noise in [-1, 1]: 0 at every lattice point, smoothly blended (3t² - 2t³) between
// the eight corners of the cell that holds the point (floor, not truncation, picks the cell).
float signedNoise3D(float x, float y, float z);
