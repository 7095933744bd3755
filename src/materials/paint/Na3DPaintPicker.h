#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "mesh/Na2DQuadtree.h"

class Na3DOctreeInt;
class Na3DVRTHField;
class Na3DViewFigureBase;
class NaOpenGLTexture;

// One box of texture space, as the texture-space indexes store it.
struct NaTextureSpaceBox {
    float maxU, maxV, minU, minV;
};

// The boxes of the unit square that a texture-coordinate box covers once it is repeated into
// 0..1: each axis is shifted by the floor of its minimum; an axis whose shifted maximum exceeds 2
// covers 0..1, one whose shifted maximum exceeds 1 splits into (minimum..1) and (0..maximum - 1),
// otherwise it stays one piece. Both axes whole give the unit square alone. Returns the number of
// boxes written (1, 2 or 4).
int naTextureSpaceBoxes(double minU, double maxU, double minV, double maxV,
                        NaTextureSpaceBox out[4]);

// Finds the textured surface under an eye ray for the 3D paint tool, and the surface pieces
// that show given pixels of a texture. The paint elements are the triangles of triangle figures
// and meshes (every triangle of a wholly selected mesh, else its part selection), the tessellation
// triangles of NURBS surfaces, the display triangles of subdivision surfaces and the grid row
// strips of height fields.
//
// Two indexes are built once, at the tool's start: a space index of the elements' boxes, so that
// a pick tests only the elements whose boxes the ray crosses (a height field enters it once, as a
// whole, and is met by the ray tracer's grid walk), and one texture-space index per texture of
// the elements' coordinate boxes, so that a change of pixels finds the elements that show them.
// The figures must keep their geometry while the indexes live; texture coordinates are read
// anew at every pick.
class Na3DPaintPicker {
public:
    Na3DPaintPicker();
    ~Na3DPaintPicker();
    Na3DPaintPicker(const Na3DPaintPicker&) = delete;
    Na3DPaintPicker& operator=(const Na3DPaintPicker&) = delete;

    // Gathers the paint elements of the figures (figures of other kinds are left out) and
    // builds both indexes.
    void build(const std::vector<Na3DViewFigureBase*>& figures);
    int elementCount() const { return static_cast<int>(m_elements.size()); }

    // The textures the figures use, by their number (order of first use).
    int textureCount() const { return static_cast<int>(m_textures.size()); }
    NaOpenGLTexture* texture(int number) const { return m_textures[size_t(number)]; }
    // -1 for a texture none of the figures uses.
    int textureNumber(NaOpenGLTexture* texture) const;

    struct Hit {
        NaOpenGLTexture* texture = nullptr;
        double u = 0, v = 0;  // not reduced into 0..1
        double distance = 0;  // from the segment's start
    };
    // The nearest element along the segment from `start` towards `end` (and beyond) with a
    // texture in `channel`; false when none.
    bool pick(Hit& hit, const Na3DPoint& start, const Na3DPoint& end, int channel) const;
    // The same by testing every element (for comparison).
    bool pickEveryElement(Hit& hit, const Na3DPoint& start, const Na3DPoint& end,
                          int channel) const;

    // The draw elements to redraw after the pixels x0..x1, y0..y1 (inclusive, not reduced into
    // the image) of a texture changed: (figure, draw-object element) pairs, each once, ordered by
    // figure and element. A NURBS surface answers its knot-span patches, a subdivision surface
    // its display faces, the other kinds their elements (triangle 0, mesh triangles, height-field
    // rows).
    using DrawElement = std::pair<Na3DViewFigureBase*, int>;
    std::vector<DrawElement> collectElementsForTexels(NaOpenGLTexture* texture, int x0, int y0,
                                                      int x1, int y1) const;

private:
    enum class Kind { Triangle, MeshTriangle, NurbsTriangle, SubdivTriangle, HeightStrip };
    struct Element {
        Na3DViewFigureBase* figure;
        Kind kind;
        int index;  // triangle, tessellation triangle, display triangle or grid row
        int field;  // height fields: the walk in m_fields; -1 otherwise
    };
    // The three corners of a triangle element.
    void corners(const Element& e, Na3DPoint out[3]) const;
    // The texture of a triangle element in a channel and its corners' coordinates.
    bool cornerCoords(const Element& e, int channel, NaOpenGLTexture*& texture, double u[3],
                      double v[3]) const;
    bool test(const Element& e, Hit& best, const Na3DPoint& start, const Na3DPoint& direction,
              int channel) const;
    int numberFor(NaOpenGLTexture* texture);
    void indexTexels(int element, NaOpenGLTexture* texture, double minU, double maxU, double minV,
                     double maxV);
    int drawElementOf(const Element& e) const;

    std::vector<Element> m_elements;
    std::unique_ptr<Na3DOctreeInt> m_space;
    std::vector<std::unique_ptr<Na3DVRTHField>> m_fields;
    std::map<NaOpenGLTexture*, int> m_numbers;
    std::vector<NaOpenGLTexture*> m_textures;
    std::vector<std::unique_ptr<Na2DQuadtree<int>>> m_texels;
};
