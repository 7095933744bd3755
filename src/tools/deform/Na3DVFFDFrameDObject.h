#pragma once

#include <cstdint>
#include <vector>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "foundation/Na3DPoint.h"

class Na3DVVertexDrawObject;

// The lines of a lattice of a × b × c vertices, drawn between neighbouring vertices along each
// axis in one colour, a little in front of the faces so that they stay visible on the surface
// they enclose. The positions are read from the vertices' markers (not owned), so the lines
// follow every move. Nothing is drawn until every marker is set, and nothing in the second pass.
class Na3DVFFDFrameDObject : public NaOpenGLFrame_DrawObject {
public:
    explicit Na3DVFFDFrameDObject(std::uint32_t colour = 0x00FFFFFF, int mode = 0);
    ~Na3DVFFDFrameDObject() override;

    // False when a count is 0; otherwise the table holds a × b × c empty entries.
    bool setCounts(unsigned a, unsigned b, unsigned c);
    // False when an index is out of range.
    bool setVertexMarker(Na3DVVertexDrawObject* marker, unsigned i, unsigned j, unsigned k);
    // The position of vertex (i, j, k); false when out of range or not set.
    bool getVertexPosition(Na3DPoint& out, unsigned i, unsigned j, unsigned k) const;

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    // The box of the markers' positions, up to the first marker not set.
    void getBoundingBox(double* maxX, double* maxY, double* maxZ, double* minX, double* minY,
                        double* minZ) override;

    std::uint32_t m_colour;

private:
    size_t at(unsigned i, unsigned j, unsigned k) const {
        return i + static_cast<size_t>(m_a) * (j + static_cast<size_t>(m_b) * k);
    }

    unsigned m_a = 0, m_b = 0, m_c = 0;
    std::vector<Na3DVVertexDrawObject*> m_markers;
};
