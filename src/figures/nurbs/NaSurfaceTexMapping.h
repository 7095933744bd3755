#pragma once

class NaOpenGLTexture;

// One texture channel's placement over a whole NURBS surface: a point with normalised surface
// parameters (s, t) (each direction's range mapped to 0..1) gets the texture coordinates
// (s * scaleU + offsetU, t * scaleV + offsetV). The texture belongs to the document.
struct NaSurfaceTexMapping {
    float offsetU = 0.0f;
    float offsetV = 0.0f;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
    NaOpenGLTexture* texture = nullptr;
};
