#pragma once

class NaOpenGLTexture;

// The texture mapping of one triangle: corner k sits at (u[k], v[k]) of the texture; one tile of
// the texture spans one unit of u and of v. A plain value record. The texture is not owned (the
// document's texture list owns it) and may be null.
//
// Triangle figures hold one, polygon meshes one per triangle and texture channel, and the mesh
// operations read them to split meshes by texture; so it lives below every one of them.
struct NaTriangleTexCoords {
    float u[3] = {0.0f, 0.0f, 0.0f};
    float v[3] = {0.0f, 0.0f, 0.0f};
    NaOpenGLTexture* texture = nullptr;

    void clear() { *this = NaTriangleTexCoords(); }
};
