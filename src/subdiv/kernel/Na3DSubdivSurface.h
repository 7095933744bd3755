#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "subdiv/kernel/Na3DHalfEdgeStruct.h"
#include "subdiv/kernel/Na3DSubdivSurfaceElements.h"

class Na3DSubdivSurface_OneFace;

// The control mesh of a subdivision surface: polygons on a half-edge structure whose vertices may
// be cusps and whose edges may be creases, with per-corner texture coordinates in a fixed number
// of texture channels and a 64-bit sub-material per face.
//
// Corner order: corner k of a face is the origin of the k-th half-edge met walking `next` from
// the face's own half-edge; every per-corner array follows it.
//
// Every operation runs to completion on the calling thread; between calls the mesh is
// consistent (mutual links, corner counts equal to loop lengths, a texture array of exactly
// channelCount() entries on every face when the count is above 0 and none otherwise). No
// operation here refreshes the cached bounding box.
//
// The steps keep fixed list orders (documented per step), so element indices taken after a step
// are reproducible.
class Na3DSubdivSurface : public Na3DHalfEdgeStruct {
public:
    using SVertex = Na3DSubdivSurface_Vertex;
    using SHEdge = Na3DSubdivSurface_HEdge;
    using SFace = Na3DSubdivSurface_Face;

    explicit Na3DSubdivSurface(int channelCount);
    // The elements go back to the pool before it goes.
    ~Na3DSubdivSurface() override { NaHalfEdgeStructBase::clear(); }

    int channelCount() const { return m_channelCount; }

    // The elements come from the mesh's own pool (and go back to it when deleted), so that a
    // step making hundreds of thousands of them takes no trip through the heap for each.
    Vertex* newVertex() override { return new (m_pool) SVertex; }
    HalfEdge* newHalfEdge() override { return new (m_pool) SHEdge; }
    Face* newFace() override;
    // Position and cusp flag.
    void copyVertexData(const Vertex* src, Vertex* dst) override;
    // The crease flag.
    void copyHalfEdgeData(const HalfEdge* src, HalfEdge* dst) override;
    // Corner count, a deep copy of the texture data sized for this mesh's channels, sub-material.
    void copyFaceData(const Face* src, Face* dst) override;

    // ---- bulk import and export -------------------------------------------------------------

    // Replaces the whole mesh by `points` and one vertex-index list per face (corner order).
    // `texData` is empty (no texture data) or holds one array per face, each empty or of
    // channelCount() entries whose coordinate arrays have one value per corner; the arrays are
    // taken over. `subMaterials` is used only when it has one value per face (else every face
    // gets 0).
    //
    // The input is checked as a whole before anything changes: an index outside the points, a
    // face of fewer than three corners, a face that visits one vertex twice in a row, or a
    // texture array or coordinate list of the wrong length makes it return false and leave the
    // mesh empty. Creases and cusps start cleared.
    bool setFaceData(const std::vector<Na3DPoint>& points,
                     const std::vector<std::vector<int>>& faceVertexIds,
                     std::vector<NaSubdivTexArray> texData,
                     const std::vector<int64_t>& subMaterials);
    // Appends, per face in face order, its corner vertex numbers (vertices numbered in list
    // order), a deep copy of its texture data and its sub-material. The positions come from
    // getVertexPositions.
    void getFaceData(std::vector<std::vector<int>>& faceVertexIds,
                     std::vector<NaSubdivTexArray>& texData,
                     std::vector<int64_t>& subMaterials) const;
    // A copy of the source's positions, faces, texture data and sub-materials through the two
    // operations above (creases and cusps are not carried). False when the source's faces cannot
    // be imported (the mesh is then empty).
    bool assignFrom(const Na3DSubdivSurface& source);

    // ---- refinement steps ---------------------------------------------------------------------

    // One Catmull-Clark step with sharp creases and borders and fixed cusps; every face of n
    // corners becomes n quads. Afterwards the vertex list is the old vertices (same objects,
    // moved), then one edge vertex per edge, then one face vertex per face; the half-edges are
    // the two halves of every old half-edge, then two inner half-edges per old corner; the faces
    // are the quads of every old face in corner order. Each quad's own half-edge starts at the old
    // corner it belongs to. A vertex without faces stays where it is.
    void subdivideOnce();
    // The same split without moving anything: edge points at edge midpoints, old vertices fixed.
    void splitFacesLinear();

    // Joins adjacent triangle pairs into quads where their normals agree within `angleDeg`,
    // their optional flags (one per face, in face order) agree, their sub-materials are equal and
    // their texture coordinates match along the shared edge; each triangle across its longest
    // qualifying edge.
    void mergeTrianglePairsToQuads(double angleDeg, const std::vector<bool>* faceFlags);

    // One Loop step of an all-triangle mesh. `flags` has one entry per face in and one per new
    // face out; edges between faces of different flags stay sharp.
    void subdivideLoop(std::vector<bool>& flags);
    // One displacement per vertex (vertex order) that moves it half-way to its Catmull-Clark
    // vertex point; the mesh is not changed. A vertex without faces gets a zero displacement.
    void smoothOnce(std::vector<Na3DPoint>& displacements);

    // One Doo-Sabin step. Texture data is dropped; creases and cusps do not take part.
    void subdivideDooSabin();

    // ---- per-face decomposition -----------------------------------------------------------------

    // One independent piece per listed face, in list order (see Na3DSubdivSurface_OneFace.h).
    void getDecomposedFaceData(std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out,
                               const std::vector<Face*>& faces);
    void decomposeAllFaces(std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out);

    // ---- element access -------------------------------------------------------------------------

    static SVertex* sv(Vertex* v) { return static_cast<SVertex*>(v); }
    static const SVertex* sv(const Vertex* v) { return static_cast<const SVertex*>(v); }
    static SHEdge* se(HalfEdge* h) { return static_cast<SHEdge*>(h); }
    static const SHEdge* se(const HalfEdge* h) { return static_cast<const SHEdge*>(h); }
    static SFace* sf(Face* f) { return static_cast<SFace*>(f); }
    static const SFace* sf(const Face* f) { return static_cast<const SFace*>(f); }
    // A texture array of this mesh's size with every entry null (empty without channels).
    NaSubdivTexArray emptyTexArray() const;

    // The vertex a half-edge ends at.
    static Vertex* endOf(const HalfEdge* h) { return h->nextInLoop->origin; }

protected:
    // The Catmull-Clark step and its linear variant. With `onlyMove` set, only that face's
    // corners receive vertex points (every other vertex keeps its position).
    void catmullClarkStep(bool smooth, const Face* onlyMove);
    int m_channelCount;

private:
    // Where the elements live; one thread at a time works on a mesh.
    NaTagPool m_pool;
};
