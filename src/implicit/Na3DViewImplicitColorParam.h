#pragma once

// The colour carried through the metaball field: red, green and blue on the 0..255 scale of the
// material colour bytes they come from. Corner values blend it by contribution, edge vertices
// interpolate it, and the surface draws it per vertex.
struct Na3DViewImplicitColorParam {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    Na3DViewImplicitColorParam() = default;
    Na3DViewImplicitColorParam(float red, float green, float blue) : r(red), g(green), b(blue) {}

    Na3DViewImplicitColorParam& operator+=(const Na3DViewImplicitColorParam& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        return *this;
    }
    // Divides by multiplying with the reciprocal rounded to float, so that a blended colour
    // comes out the same wherever it is divided.
    Na3DViewImplicitColorParam& operator/=(float d) {
        const float inv = static_cast<float>(1.0 / static_cast<double>(d));
        r *= inv;
        g *= inv;
        b *= inv;
        return *this;
    }
};

inline Na3DViewImplicitColorParam operator+(const Na3DViewImplicitColorParam& a,
                                            const Na3DViewImplicitColorParam& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Na3DViewImplicitColorParam operator-(const Na3DViewImplicitColorParam& a,
                                            const Na3DViewImplicitColorParam& b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Na3DViewImplicitColorParam operator*(const Na3DViewImplicitColorParam& a, float f) {
    return {a.r * f, a.g * f, a.b * f};
}
