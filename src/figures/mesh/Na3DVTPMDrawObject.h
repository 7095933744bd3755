#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "document/NaOpenGLFrame_DrawObject.h"

class Na3DPoint;
class Na3DViewTPolyMesh;

// Draws one triangle-mesh figure: one element per triangle (one element in all for the box
// frame), opaque faces in the first pass and transparent ones in the second, flat or with the
// cached corner normals, textured in the channel the main view displays, with part outlines,
// edges and normal lines on top. Owns the figure's corner-normal cache, which the ray tracer
// reads as well.
//
// The cache holds nine floats per triangle (the unit normals of corners 0, 1, 2, each x, y, z).
// It is rebuilt by recalcNormals after the figure changes, never while drawing; while the
// figure draws smoothly it covers every triangle.
//
// Faces of one plain material (no sub-materials, no texture shown), drawn without edges, part
// outlines or normal lines, also come as arrays for the frame's array path: built on the first
// pass that asks for them and kept (the frame keeps them in its buffers) until the solid, the
// shading or the normal cache changes. While the figure is being changed they are not used.
//
// Drawing runs under the frame's scene lock on the drawing or the user-interface thread; several
// frames may draw one object at once, so drawing keeps no other state in the object, and the
// arrays are built under their own lock.
class Na3DVTPMDrawObject : public NaOpenGLFrame_DrawObject {
public:
    Na3DVTPMDrawObject(int mode, Na3DViewTPolyMesh* figure, bool showTextures = true);
    ~Na3DVTPMDrawObject() override = default;

    bool isSelected() override;
    int getElementCount() override;
    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void drawElementForPick(int index, bool wireframe, NaOpenGLFrame* frame) override;
    void drawElementList(const std::vector<int>& indices, bool wireframe, bool selected,
                         bool secondPass, NaOpenGLFrame* frame) override;
    void drawElementBothPasses(int index, bool wireframe, NaOpenGLFrame* frame) override;
    const NaDrawArrays* getDrawArrays() override;
    NaArrayPass beginArrayPass(bool wireframe, bool selected, bool secondPass,
                               NaOpenGLFrame* frame) override;
    void endArrayPass(NaOpenGLFrame* frame) override;
    void getBoundingBoxUnderMatrix(double* maxX, double* maxY, double* maxZ, double* minX,
                                   double* minY, double* minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    // A new cache from the solid with the figure's smoothing angle.
    void recalcNormals();
    // False without a cache (or for a triangle beyond it); else the nine floats of triangle i.
    bool getCornerNormals(int triangle, const float*& out) const;
    // The three corner normals of a triangle: its cached smooth normals, or its face normal.
    void triangleNormals(int triangle, bool smooth, const Na3DPoint* const corners[3],
                         float out[9]) const;
    // Takes the array (count floats, nine per triangle) as the cache.
    void setNormalCache(std::vector<float> cache);
    void clearNormalCache() {
        std::vector<float>().swap(m_normals);
        ++m_normalsStamp;
    }
    int getNormalCount() const { return static_cast<int>(m_normals.size()); }

    void setShowTextures(bool on) { m_showTextures = on; }
    bool showsTextures() const { return m_showTextures; }
    void setFigure(Na3DViewTPolyMesh* figure) { m_figure = figure; }

private:
    Na3DViewTPolyMesh* m_figure;
    bool m_showTextures;
    std::vector<float> m_normals;
    uint64_t m_normalsStamp = 0;  // changes with every change of m_normals

    // The arrays and what they were built from.
    std::mutex m_arraysMutex;
    NaDrawArrays m_arrays;
    struct ArraysKey {
        const void* solid = nullptr;
        uint64_t solidStamp = 0, normalsStamp = 0;
        int triangles = -1;
        bool smooth = false;
        bool operator==(const ArraysKey&) const = default;
    } m_arraysKey;
};
