#pragma once

// Gradient noise, lattice cell values and the colour spline that the functional plug-ins reach
// through the host's exports, and that the fractal mountain sums in octaves. Every function
// reads only a static table and its arguments: safe to call from any number of threads at once,
// and nothing allocates except colorSpline with four knots or more.
//
// The lattice repeats every 256 units along each axis: every index is reduced modulo 256.

// G[h(i, j, k)] . (dx, dy, dz) with h the lattice hash of corner (i, j, k).
float latticeGradientDot(int i, int j, int k, float dx, float dy, float dz);
// Smooth gradient noise in [-1, 1]; 0 at every integer lattice point.
float signedNoise3D(float x, float y, float z);
// A value per lattice cell in [-1, 1], constant inside the cell.
float signedCellNoise(int i, int j, int k);

// lo when v < lo, hi when v > hi, otherwise v.
float clampFloat(float v, float lo, float hi);
// Uniform Catmull-Rom spline through n >= 4 knots of dim floats each, at t in [0, 1]: the curve
// runs from knot 1 (t = 0) to knot n - 2 (t = 1); writes dim floats.
void evalCatmullRomSpline(float* out, float t, int n, int dim, const float* knots);
// Colour through `count` RGB knots at t (clamped to [0, 1]); knot j lies at t = j / (count - 1).
// Results of 3 knots or more are clamped to [0, 1]; count 0 writes nothing.
void colorSpline(float out[3], float t, const float* knots, unsigned count);

// Byte colours (red, green, blue) to float colours by the single-precision factor 1/255, each
// product rounded once; each writes `out` and returns it.
float* colorBytesToFloat(float out[3], const unsigned char rgb[3]);
float* colorComponentsToFloat(float out[3], unsigned char red, unsigned char green,
                              unsigned char blue);
float* copyFloatColor(float out[3], const float colour[3]);
