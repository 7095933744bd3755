#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Na3DSegment.h"
#include "subdiv/kernel/Na3DSubdivSurface.h"

// Hands one control vertex to code that must not see the vertex type (tools read its position).
class NaSDivSurfFigure_VertexPointer {
public:
    explicit NaSDivSurfFigure_VertexPointer(Na3DSubdivSurface_Vertex* v) : vertex(v) {}
    virtual ~NaSDivSurfFigure_VertexPointer() = default;
    const Na3DPoint& position() const { return vertex->position; }

    Na3DSubdivSurface_Vertex* vertex;
};

// The index form of a whole control mesh (elements numbered by list position), as the display
// mesh loads it. Links are indices; -1 marks a missing twin.
struct NaSDivSurfTopology {
    std::vector<Na3DPoint> positions;
    std::vector<int> vertexHalfEdge;  // -1 for a vertex without edges
    std::vector<unsigned char> cusp;
    std::vector<int> faceHalfEdge;
    std::vector<NaSubdivTexArray> faceTex;
    std::vector<int64_t> faceSubMaterial;
    std::vector<int> origin, next, prev, twin;
    std::vector<unsigned char> crease;
};

// The editable control mesh of a subdivision-surface figure: the control mesh with element access
// by number and every edit of the control mesh.
//
// Numbering: a vertex's index is its position in the vertex list, a face's its position in the
// face list, a half-edge's its position in the half-edge list; corner k of a face is the origin of
// its k-th half-edge from the face's own one.
//
// The two index tables (faces, vertices) are rebuilt by rebuildIndexTables, which every edit runs
// at its end and which also clears the crease flag of every half-edge without a twin. Accessors by
// number use the tables; they expect indices in range unless they say they check them.
// Elements an edit creates are appended to their lists; new faces have no texture data and
// sub-material 0 unless stated.
//
// Face selections are passed as ascending lists of face indices.
class NaSDivSurfFigure : public Na3DSubdivSurface {
public:
    explicit NaSDivSurfFigure(int channelCount);
    ~NaSDivSurfFigure() override = default;

    // ---- copy, tables and access ---------------------------------------------------------------

    // A copy of the source with the same element order, links, flags, texture data and
    // sub-materials, and a fresh bounding box. The tables are not rebuilt (call
    // rebuildIndexTables before addressing the copy by number). An empty source leaves this mesh
    // empty with its old box.
    void copyFrom(const Na3DSubdivSurface& source);
    void rebuildIndexTables();

    int tableFaceCount() const { return static_cast<int>(m_faceTable.size()); }
    int tableVertexCount() const { return static_cast<int>(m_vertexTable.size()); }
    SFace* faceAt(int index) const { return m_faceTable[static_cast<size_t>(index)]; }
    SVertex* vertexAt(int index) const { return m_vertexTable[static_cast<size_t>(index)]; }
    // The half-edges in list order (a fresh list; the walk costs the half-edge count).
    std::vector<HalfEdge*> halfEdgeList() const;

    // The corner positions of a face in corner order.
    void getFace(int index, std::vector<Na3DPoint>& corners) const;
    const NaSubdivTexArray& getFaceTexData(int index) const { return faceAt(index)->texData; }
    int64_t getFaceSubMaterial(int index) const { return faceAt(index)->subMaterial; }
    void setFaceSubMaterial(int64_t value, int index) { faceAt(index)->subMaterial = value; }
    bool hasSubMaterials() const;
    void clearSubMaterials();
    // Replaces a face's texture data by `data` (resized to the channel count).
    void setFaceTexData(NaSubdivTexArray data, int index);

    Na3DPoint* getVertexPosition(int index) const { return &vertexAt(index)->position; }
    bool isCusp(int index) const { return vertexAt(index)->cusp != 0; }
    void setCusp(bool on, int index) { vertexAt(index)->cusp = on ? 1 : 0; }
    // Appends every vertex's cusp flag in vertex order.
    void getCuspFlags(std::vector<bool>& out) const;
    // Vertex list[k] gets bit k. False, nothing changed, when the sizes differ or an index is out
    // of range (the flags may come from a file).
    bool setCuspFlags(const std::vector<int>& vertices, const std::vector<bool>& bits);
    // Per face, its half-edges' crease flags in corner order.
    void getFaceCreaseFlags(std::vector<std::vector<unsigned char>>& out) const;
    void getFaceCreaseBits(std::vector<bool>& out, int face) const;
    // Half-edge k of the face and its twin get bit k. False, nothing changed, when the face is
    // out of range or the bit count differs from its corner count.
    bool setFaceCreaseFlags(const std::vector<bool>& bits, int face);
    // Appends the crease flag of each listed half-edge; false at the first index out of range.
    bool getEdgeCreaseFlags(std::vector<bool>& out, const std::vector<int>& halfEdges) const;
    // Each listed half-edge and its twin get the matching bit. False when the sizes differ
    // (nothing changes) or at the first index out of range (earlier entries stay set).
    bool setEdgeCreaseFlags(const std::vector<bool>& bits, const std::vector<int>& halfEdges);
    // One entry per edge in half-edge order: the half-edge standing for it (the only one, or the
    // one whose origin has the smaller vertex index), its origin and its end.
    void getEdgeVertexIDs(std::vector<int>& halfEdges, std::vector<int>& origins,
                          std::vector<int>& ends) const;
    // The vertices of the listed faces, each once, in vertex order, with their positions.
    void getFaceVertexIDs(std::vector<int>& ids, std::vector<Na3DPoint*>& points,
                          const std::vector<int>& faces) const;
    void collectVertexPoints(std::vector<Na3DPoint*>& out) const;
    // Null when the index is out of range.
    std::unique_ptr<NaSDivSurfFigure_VertexPointer> newVertexPointer(int index) const;
    void exportTopology(NaSDivSurfTopology& out) const;
    // The index form of this mesh after one Catmull-Clark step (`smooth`) or linear split: what
    // a copy, its subdivideOnce or splitFacesLinear and its exportTopology give, value for value
    // and in the same orders, without building the stepped mesh. The mesh is not changed.
    void exportSteppedTopology(NaSDivSurfTopology& out, bool smooth) const;
    // The centroid of the vertices on edges between a flagged and an unflagged face (one flag per
    // face); false when there are none.
    bool selectionBorderCentre(Na3DPoint& centre, const std::vector<bool>& faceFlags) const;
    // Whether two vertices share a face: the first of A's faces (fan order) that B also has, the
    // corners they occupy in it (-1 where one does not) and its index.
    bool findCommonFace(int& cornerA, int& cornerB, int& face, int a, int b) const;
    // Whether both vertices lie on one border loop (false for the same vertex, out-of-range
    // indices, or a vertex off the border).
    bool isOnSameBorderLoop(int a, int b) const;

    // ---- edits ---------------------------------------------------------------------------------

    // Deletes the listed faces, their loops and the vertices left without faces; a vertex whose
    // remaining faces fall apart into several fans gets one vertex per fan (appended, keeping the
    // cusp flag).
    void eraseSelectedPart(const std::vector<int>& faces);
    // Reverses every face; corner 0 of each face stays, the rest run the other way. Element order
    // and indices do not change.
    void turnOver();
    // Splits the edges crossed by the surface of sight lines (one segment per point of the cut
    // line) and, with `connect`, divides the faces crossed twice along the cut. With `frontOnly`,
    // inner edges whose faces both look away are not cut. False when no edge is crossed (nothing
    // changed).
    bool cut(const std::vector<Na3DSegment>& sightLines, bool frontOnly, bool connect);

    // Closes, one face per hole, every hole touching a listed face. False when the mesh has no
    // border at all.
    bool fillHoles(const std::vector<int>& faces);
    // Moves the listed faces out into a new surface (same channels) and removes them here.
    std::unique_ptr<NaSDivSurfFigure> separatePart(const std::vector<int>& faces);
    // Divides a face between two of its corners (any order; not neighbours, below the corner
    // count). The new face holds the corners from the lower to the higher.
    void divideFace(int cornerA, int cornerB, int face);
    // Closes the hole at vertex A and divides the new face between A and B (B on the same hole).
    void fillHoleAndDivide(int a, int b);
    // Removes an edge and joins its two faces, or removes the face of a border edge. False for an
    // index out of range or the border edge of the last face (nothing changes).
    bool deleteEdge(int halfEdge, int& removedFaces, int& faceA, int& faceB, bool& verticesChanged,
                    int& addedFaces);

    // Detaches the listed faces along their border and joins them to the rest by `rings` rings of
    // quads; lists the vertices to move with their directions and factors.
    void pushPart(std::vector<int>& vertices, std::vector<Na3DPoint>& directions,
                  std::vector<double>& factors, int rings, const std::vector<int>& faces);
    // Makes a closed shell: this surface reversed, a copy facing the old way, and strips of
    // `rings` rings along every border; lists the copy's vertices and the strips' intermediates.
    void giveThickness(std::vector<int>& vertices, std::vector<Na3DPoint>& directions,
                       std::vector<double>& factors, int rings);
    // Appends a copy of `other` and, with `weld`, joins coinciding border edges that run
    // opposite ways.
    void merge(const Na3DSubdivSurface& other, bool weld);
    // Deletes the listed faces and bridges the two border loops around them. False (mesh
    // unchanged) unless their border is exactly two loops with no vertex met twice.
    bool connectParts(const std::vector<int>& faces);

private:
    // Deletes a face's element (its texture data goes with it) after unlinking it.
    void deleteFace(Face* f);
    // Closes the hole bordered by the twinless half-edge s; the new half-edges are appended to
    // `created` (not yet to the list). Returns the new face (already in the face list).
    Face* closeHole(HalfEdge* s, std::vector<HalfEdge*>& created);
    // The split of a face between corners a < b, given its own half-edges; shared by divideFace
    // and the connecting pass of cut.
    void splitFaceAtCorners(Face* face, int a, int b, HalfEdge* newOwn);

    std::vector<SFace*> m_faceTable;
    std::vector<SVertex*> m_vertexTable;
};
