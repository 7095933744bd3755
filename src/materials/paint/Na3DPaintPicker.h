#pragma once

#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"

class Na3DOctreeInt;
class Na3DViewFigureBase;
class NaOpenGLTexture;

// Finds the textured surface under an eye ray for the 3D paint tool: the triangles of triangle
// figures and of meshes (every triangle of a wholly selected mesh, else its part selection),
// indexed in space so that a pick tests only the triangles whose boxes the ray crosses.
class Na3DPaintPicker {
public:
    Na3DPaintPicker();
    ~Na3DPaintPicker();
    Na3DPaintPicker(const Na3DPaintPicker&) = delete;
    Na3DPaintPicker& operator=(const Na3DPaintPicker&) = delete;

    // Gathers the paint elements of the figures (other kinds are left out).
    void build(const std::vector<Na3DViewFigureBase*>& figures);
    int elementCount() const { return static_cast<int>(m_elements.size()); }

    struct Hit {
        NaOpenGLTexture* texture = nullptr;
        double u = 0, v = 0;  // not reduced into 0..1
        double distance = 0;
    };
    // The nearest element along the segment from `start` towards `end` with a texture record in
    // `channel`; false when none.
    bool pick(Hit& hit, const Na3DPoint& start, const Na3DPoint& end, int channel) const;
    // The same by testing every element (for comparison).
    bool pickEveryElement(Hit& hit, const Na3DPoint& start, const Na3DPoint& end,
                          int channel) const;

private:
    struct Element {
        Na3DViewFigureBase* figure;
        int triangle;  // -1 for a triangle figure
    };
    bool test(const Element& e, Hit& best, const Na3DPoint& start, const Na3DPoint& direction,
              int channel) const;
    std::vector<Element> m_elements;
    std::unique_ptr<Na3DOctreeInt> m_space;
};
