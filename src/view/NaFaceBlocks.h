#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The triangles of an indexed mesh regrouped, once, into blocks of a few thousand whose faces
// point much the same way and lie close together, so that a view culling back faces can leave
// out a whole block that faces away from it without handing the GL one of its vertices.
//
// The faces are sorted by the cell of a cube map their normal falls in, and within a cell keep
// their own order; each cell's run is cut into blocks. Each block keeps the cone holding its
// normals and the sphere holding its corners.
//
// Faces without a usable normal (no area, or a normal not known to point one way) go into blocks
// that are never left out.
class NaFaceBlocks {
public:
    // A view's facing test, as the GL decides which side of a face is on screen (see
    // setFromMatrices): a face with unit normal n through the point p faces away when
    // sign * n · (p - eye) < 0 in a perspective view, and when n · direction < 0 in a parallel
    // view.
    struct Facing {
        bool valid = false;
        bool parallel = false;
        double eye[3] = {0, 0, 0};        // perspective: the centre of projection
        double direction[3] = {0, 0, 0};  // parallel: n · direction > 0 for front faces
        double sign = 1;
        // From the GL's model-view and projection matrices (column-major); not valid for a
        // projection that is neither a plain perspective nor a parallel one.
        bool setFromMatrices(const double modelView[16], const double projection[16]);
    };

    // The four sides of a view's frustum (left, right, bottom, top) as planes n · p + d >= 0
    // around what it shows; the near and far planes are left alone (depth clamping does not
    // cut there).
    struct Sides {
        bool valid = false;
        double plane[4][4] = {};
        // From the GL's model-view and projection matrices (column-major).
        bool setFromMatrices(const double modelView[16], const double projection[16]);
    };

    struct Block {
        uint32_t first = 0, count = 0;  // triangles first .. first + count - 1 of the sorted order
        bool cullable = false;          // false: drawn whatever the view
        double axis[3] = {0, 0, 0};     // the normal cone: unit axis and its half angle
        double cosHalf = -1, sinHalf = 0;
        double centre[3] = {0, 0, 0};  // the sphere around the block's corners
        double radius = 0;
        double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};  // the box round the block's corners
    };

    // Faces whose normal is further than this (as a cosine) from facing away are always drawn:
    // the GL decides a face's side on window coordinates snapped to a fraction of a pixel, and a
    // face nearly edge on may fall to either side there.
    static constexpr double kMargin = 0.05;

    // Sorts the triangles of `indices` (three vertex numbers each, into `vertices`, x, y, z
    // each); about `blockTriangles` triangles a block. The indices must be in range.
    void build(const std::vector<float>& vertices, const std::vector<uint32_t>& indices,
               uint32_t blockTriangles = 2048);

    // Reorders the triangles within each block so that a triangle mostly finds its corners among
    // the vertices of the last few drawn: the GL transforms a vertex once only while it is among
    // the recent ones (about `recentVertices`). Blocks keep their triangles, so the same ones
    // are left out for any view. `indices` are the ones built from.
    void orderForVertexReuse(const std::vector<uint32_t>& indices, uint32_t recentVertices);

    // Sorted position -> triangle of the input.
    const std::vector<uint32_t>& triangleOrder() const { return m_triangleOrder; }
    // The triangles of `indices` (the ones built from) in sorted order, three vertex numbers each
    // as the input gave them. Made on demand: the GL keeps its copy, and the view needs none.
    std::vector<uint32_t> sortedIndices(const std::vector<uint32_t>& indices) const;
    const std::vector<Block>& blocks() const { return m_blocks; }

    // Whether every face of the block faces away from the view by at least kMargin.
    static bool facesAway(const Block& b, const Facing& f);
    // Whether the block's sphere lies wholly beyond one side of the view, with a margin for the
    // GL's single precision.
    static bool outside(const Block& b, const Sides& s);
    // Appends the numbers of the blocks neither facing away nor outside the view's sides, in
    // block order; returns the number of triangles in them, and adds those of the blocks outside
    // the view (and not facing away) to `outsideCount`.
    size_t frontBlocks(const Facing& f, const Sides& s, std::vector<uint32_t>& front,
                       size_t& outsideCount) const;
    // Appends block b's sorted triangles to the runs (first, count), joining it to the last run
    // where it follows it.
    static void appendRun(const Block& b, std::vector<uint32_t>& firsts,
                          std::vector<uint32_t>& counts);

private:
    std::vector<uint32_t> m_triangleOrder;
    std::vector<Block> m_blocks;
};
