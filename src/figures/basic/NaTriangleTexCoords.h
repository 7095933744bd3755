#pragma once

class NaOpenGLTexture;

// The texture mapping of one triangle: the u of corners 0, 1, 2, then their v (corner k uses
// (u[k], v[k]), interpolated linearly over the triangle), and the texture they refer to. The
// texture belongs to the document's texture list; the record only refers to it.
struct NaTriangleTexCoords {
    float u[3] = {0, 0, 0};
    float v[3] = {0, 0, 0};
    NaOpenGLTexture* texture = nullptr;

    void clear() { *this = NaTriangleTexCoords(); }
};
