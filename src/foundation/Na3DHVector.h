#pragma once

class Na3DPoint;

// Homogeneous four-vector (x, y, z, w): operand and result of the transform products.
// For points w is 1. A plain record; nothing here divides by w.
struct Na3DHVector {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 0.0;

    Na3DHVector() = default;
    Na3DHVector(double px, double py, double pz, double pw) : x(px), y(py), z(pz), w(pw) {}

    void set(double px, double py, double pz, double pw) {
        x = px;
        y = py;
        z = pz;
        w = pw;
    }
    // (p.x, p.y, p.z, 1).
    void set(const Na3DPoint& p);
    // (v[0], v[1], v[2], 1).
    void set(const double* v) {
        x = v[0];
        y = v[1];
        z = v[2];
        w = 1.0;
    }
};
