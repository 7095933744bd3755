#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "mesh/NaHalfEdgeStructBase.h"
#include "subdiv/display/NaSDivSurfGridMath.h"
#include "subdiv/kernel/Na3DSubdivSurfaceElements.h"

class NaSDivSurfFigure;

class NaSDivSurfDrawFigure_Vertex : public NaHalfEdgeStructBase_Vertex {
public:
    unsigned char cusp = 0;
};

class NaSDivSurfDrawFigure_HEdge : public NaHalfEdgeStructBase_HalfEdge {
public:
    unsigned char crease = 0;
};

// A display face: a quad whose surface is a square grid of n x n points with normals, stored
// as six row-major float grids (x, y, z about the mesh's origin, then the normal's x, y, z),
// plus the control face's texture data (four corner pairs per channel) and sub-material.
//
// Grid orientation: corner 0 of the face (the origin of its half-edge) is [0][0], corner 1
// [0][n-1], corner 2 [n-1][n-1], corner 3 [n-1][0]; point [i][j] has the face parameters
// s = j / (n - 1) and t = i / (n - 1).
class NaSDivSurfDrawFigure_Face : public NaHalfEdgeStructBase_Face {
public:
    NaSubdivTexArray texData;
    int64_t subMaterial = 0;
    // The grids live in the mesh's stores: x, y, z (3 n n floats) in its position store and
    // nx, ny, nz in its normal store, face after face; every refine moves the positions to a new
    // store and points the normals at one shared grid of zeros until the normals are computed.
    float* grids = nullptr;
    float* normals = nullptr;

    float* grid(int g, int n) {
        return (g < 3 ? grids : normals) + static_cast<size_t>(g % 3) * n * n;
    }
    const float* grid(int g, int n) const {
        return (g < 3 ? grids : normals) + static_cast<size_t>(g % 3) * n * n;
    }
};

// The display mesh of a subdivision surface: the control mesh after one first step (Catmull-Clark,
// or the linear split at level 0) as a half-edge mesh of quads, each carrying a grid that every
// refinement step doubles by Catmull-Clark rules that look across the face sides into the
// neighbouring grids. The topology never changes after load; only the grids grow.
//
// Crack-free by construction: every value on a face side (midpoints, side points, edge points)
// is computed once per edge and copied into both grids, and every corner once per vertex, so two
// faces hold identical floats along their common side at every level.
//
// Positions are kept in single precision about the mesh's origin (origin()): (0, 0, 0) for a
// control mesh that lies within sixteen times its size of the world's origin, where the grids
// hold world coordinates; for one farther out (a detail of a building drawn in millimetres, a
// site at survey coordinates) a point near it, so that its grids keep a float's precision of
// its own size rather than of its distance from the world's origin. Catmull-Clark rules are
// affine: refining about the origin gives the surface moved by it. Drawing moves the model-view
// matrix to the origin; getTriangle gives world coordinates.
//
// Not thread-safe while it changes; readers (drawing, the ray tracer) may share a mesh that no
// one changes.
class NaSDivSurfDrawFigure : public NaHalfEdgeStructBase {
public:
    using DVertex = NaSDivSurfDrawFigure_Vertex;
    using DHEdge = NaSDivSurfDrawFigure_HEdge;
    using DFace = NaSDivSurfDrawFigure_Face;

    explicit NaSDivSurfDrawFigure(int channelCount);
    ~NaSDivSurfDrawFigure() override;

    void clear() override;
    Vertex* newVertex() override { return new DVertex; }
    HalfEdge* newHalfEdge() override { return new DHEdge; }
    Face* newFace() override { return new DFace; }

    // Rebuilds the mesh from the control mesh: one Catmull-Clark step of a copy (`smooth`) or its
    // linear split, every face a 2 x 2 grid. Without `smooth` the normals are set (flat within each
    // control face, averaged at its centre). Returns true.
    bool load(const NaSDivSurfFigure& control, bool smooth);
    // One refinement step of every grid: n becomes 2n - 1.
    void refine();
    // Refills the face index (display face i is entry i).
    void buildFaceIndex();
    // The smooth normals of every grid point: split along creases and borders, per sector at
    // cusps and crease corners.
    void recalcNormals();

    int channelCount() const { return m_channelCount; }
    int gridSize() const { return m_n; }
    int cellsPerFace() const { return (m_n - 1) * (m_n - 1); }
    int displayFaceCount() const { return static_cast<int>(m_faceIndex.size()); }
    int triangleCount() const { return 2 * displayFaceCount() * cellsPerFace(); }

    struct FaceGrids {
        int n = 0;
        // The point the grids' positions are measured from (the mesh's origin).
        Na3DPoint origin;
        const float* x = nullptr;
        const float* y = nullptr;
        const float* z = nullptr;
        const float* nx = nullptr;
        const float* ny = nullptr;
        const float* nz = nullptr;
        const NaSubdivTexArray* texData = nullptr;
        int64_t subMaterial = 0;
    };
    // The grids of display face i (below the face count).
    FaceGrids getFaceGrids(int face) const;
    // The point every grid position is measured from, chosen by load.
    const Na3DPoint& origin() const { return m_origin; }
    const DFace* displayFace(int face) const { return m_faceIndex[static_cast<size_t>(face)]; }

    // Triangle e (below triangleCount) with its corners in world coordinates: cell e / 2 in row
    // order within its face, split into (P[t][u], P[t][u+1], P[t+1][u]) for even e and
    // (P[t+1][u+1], P[t+1][u], P[t][u+1]) for odd e; corner normals from the same grid points;
    // the face's texture data and sub-material; the cell's parameter range (s0, s1, t0, t1)
    // within its face.
    void getTriangle(int e, Na3DPoint corners[3], Na3DPoint normals[3],
                     const NaSubdivTexArray*& texData, int64_t& subMaterial, float& s0, float& s1,
                     float& t0, float& t1) const;

private:
    // Flat topology, fixed after load: side s of face f is half-edge 4f + s.
    struct Topology {
        std::vector<int> twin;              // per side: the twin's side id, or -1
        std::vector<unsigned char> crease;  // per side
        std::vector<int> corner;            // per side: the vertex at its start
        std::vector<unsigned char> cusp;    // per vertex
        // Per vertex, its outgoing sides in fan order (as the fan of its stored half-edge runs).
        std::vector<int> fanStart;
        std::vector<int> fanSides;
        std::vector<unsigned char> fanOpen;  // per vertex: the fan has a border
    };

    void setFlatNormals();
    // Points every face at its position grids in m_store (n x n per grid) and its normal grids
    // at the shared zeros.
    void placeGrids();
    // Gives every face normal grids of its own (zero), for the normals to be written.
    void makeNormalGrids();

    int m_channelCount;
    // The elements, made in one block each at load (the lists link them; clear forgets them).
    std::vector<DVertex> m_vertexBlock;
    std::vector<DHEdge> m_halfEdgeBlock;
    std::vector<DFace> m_faceBlock;
    // Every face's position grids, face after face (each written in full by load or refine),
    // and the store the next refinement writes; the normal grids of every face; the zeros that
    // stand for normals not yet computed. These and the scratch arrays of a refinement keep
    // their memory through clear and load: the figure rebuilds one display mesh on every
    // change, and reused memory costs neither the heap's search nor fresh pages. A mesh that is
    // destroyed leaves its memory (the blocks and arrays, emptied) to the next one made.
    std::vector<float> m_store, m_nextStore;
    std::vector<float> m_normalStore;
    std::vector<float> m_zeroNormals;
    std::vector<NaV3> m_facePoints, m_midpoints, m_vertexPoints, m_sidePoints, m_edgePoints;
    int m_n = 2;
    Na3DPoint m_origin;
    std::vector<DFace*> m_faceIndex;
    std::vector<DFace*> m_faces;  // in list order, for the flat topology
    Topology m_topo;
};
