#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "mesh/NaTSolidBase.h"

class NaPolyLine;
class NaTPolyMeshImplicitField;
class NaTPolyMeshPartEraser;
class NaTPolyMeshReductionProgress;
class NaTPolyMesh_ReductionRecord;
struct NaTriangleTexCoords;

// The triangle solid of the polygon-mesh figure; the mesh operations work on it. It adds nothing
// to the solid's data. The queries below use the tags' added-data slots for the length of one
// call and leave them null.
class NaTPolyMesh : public NaTSolidBase<char> {
public:
    NaTPolyMesh() = default;
    NaTPolyMesh(const NaTPolyMesh& other) : NaTSolidBase<char>(other) {}
    NaTPolyMesh& operator=(const NaTPolyMesh& other) {
        assign(other);
        return *this;
    }
    ~NaTPolyMesh() override = default;

    // How setMergedTriangles built the solid.
    enum class MergedBuild { Indexed, OneByOne, Stopped };
    // Empties the solid, adds `count` triangles given as nine coordinates each (corners 0, 1, 2)
    // with value 0 and locks it. The result is exactly that of addTriangle for each triangle in
    // order followed by lock: the same points in the same order, triangles, sides and
    // rejections. When no two distinct corners lie within the largest joining tolerance of the
    // triangles (NaSolidJoinRule::bound of the longest side and the largest coordinate), every
    // directed edge belongs to one triangle at most and every point has a single fan, the solid
    // is built at once from corners merged on equal coordinates (Indexed); otherwise one by one
    // (OneByOne), asking `stop` now and then. Stopped: `stop` said yes, the solid is empty.
    MergedBuild setMergedTriangles(const float* xyz, std::size_t count,
                                   const std::function<bool()>& stop = {});
    MergedBuild setMergedTriangles(const double* xyz, std::size_t count,
                                   const std::function<bool()>& stop = {});
    // Adds `count` triangles given as nine coordinates each (corners 0, 1, 2) with value 0,
    // exactly as addTriangle for each triangle in order: the same points, sides and triangles in
    // the same order, the same joins and rejections, the same open-side index. An empty unlocked
    // solid whose distinct corners are all farther apart than the largest joining tolerance of
    // its triangles is built without asking the open-side index: an edge joins the first open
    // side made between the same two corners the other way.
    void addTrianglesInOrder(const double* xyz, std::size_t count);

    // One normal per triangle corner, 9 floats per triangle (element 9t + 3k + a: axis a of
    // corner k of triangle t). Around each vertex, neighbours whose unit normals turn by less
    // than the smoothing angle (degrees, less 0.05) share the corner-angle weighted mean; a
    // sharper crease splits the vertex. Degenerate triangles get zero normals and weights.
    void calcNVectors(std::vector<float>& normals, double smoothingAngle) const;

    // The point indices (ascending) of the corners of the selected triangles (bit i for
    // triangle i; at least one bit per triangle). Emptied first.
    void getPartSelectionVertices(std::vector<int>& out, const std::vector<bool>& selection) const;
    // The mean of the points on shared sides between selected and unselected triangles; false
    // (output untouched) when there is none.
    bool getPartBoundaryCentre(Na3DPoint& out, const std::vector<bool>& selection) const;
    // For every triangle with a listed side: its index, a code (bit k when side k is divided,
    // that is its parameter is above 0) and the parameter of each side measured from the
    // triangle's corner k (1 - p where the triangle runs the side backwards; -1 when not
    // divided). Parameters are given per side index, from the side's start. Appends.
    void GetEdgeDivData(std::vector<int>& triangles, std::vector<int>& codes,
                        std::vector<double>& p0, std::vector<double>& p1, std::vector<double>& p2,
                        const std::vector<int>& sideIndices,
                        const std::vector<double>& parameters) const;

    // ---- The large mesh operations. Each rebuilds this solid in place (triangle value 0,
    // locked afterwards) or returns new locked solids; none throws or shows anything, failure is
    // a false or empty result with the solid unchanged. Per-triangle data of the owning figure
    // follows only through the maps and bits they return. One source file each.

    // Triangle-count reduction (NaTPolyMesh_Reduction.cpp; calling order there).
    bool stepReduction(NaTPolyMesh_ReductionRecord& record, bool forward, bool updateLists);
    bool setReductionStep(NaTPolyMesh_ReductionRecord& record, int n);
    void buildReductionRecord(NaTPolyMesh_ReductionRecord& record,
                              const std::vector<bool>& selected,
                              NaTPolyMeshReductionProgress* progress);
    void applyReduction(NaTPolyMesh& out);
    void collapseFlatTriangles(const std::vector<TriangleTag*>& triangles,
                               NaTPolyMesh_ReductionRecord& record);
    void deleteReductionVertexData();

    // Detaching and islands (NaTPolyMesh_Islands.cpp).
    bool detachPart(NaTPolyMesh*& newMesh, std::vector<int>& indexMap,
                    const std::vector<bool>& selection, NaTPolyMeshPartEraser& eraser);
    void divSolids(std::vector<NaTPolyMesh*>& meshes, std::vector<std::vector<int>>& indexMaps);

    // Open sides as chains and loops (NaTPolyMesh_Border.cpp).
    bool getBorderLoops(NaPolyLine& polyline, const std::vector<int>* triangles = nullptr);

    // Relaxation of a mesh polygonised from metaballs (NaTPolyMesh_MetaBall.cpp).
    void makeFromMetaBall(NaTPolyMeshImplicitField& field);

    // Per-texture vertex and index lists for the exchange writers (NaTPolyMesh_TexAreas.cpp).
    void GetSameTexAreaData(std::vector<std::vector<int>>& vertexPoints,
                            std::vector<std::vector<float>>& vertexU,
                            std::vector<std::vector<float>>& vertexV,
                            std::vector<std::vector<int>>& corner0,
                            std::vector<std::vector<int>>& corner1,
                            std::vector<std::vector<int>>& corner2,
                            std::vector<std::vector<int>>& areaTriangles,
                            const std::vector<NaTriangleTexCoords*>* channel);

    // Push part and give thickness (NaTPolyMesh_Push.cpp).
    void pushPart(std::vector<int>& movedPoints, std::vector<Na3DPoint>& directions,
                  std::vector<double>& factors, std::vector<int>& triangleMap, unsigned rows,
                  std::vector<bool>& selection);
    void giveThickness(std::vector<int>& movedPoints, std::vector<Na3DPoint>& directions,
                       std::vector<double>& factors, std::vector<int>& triangleMap, unsigned rows);

    // Refinements (NaTPolyMesh_Divide.cpp, NaTPolyMesh_CutCorner.cpp, NaTPolyMesh_Fillet.cpp).
    void divPart(std::vector<bool>& selection, const std::vector<bool>& toDivide, bool curved,
                 bool around, const double* smoothingAngle);
    void cutCorner(std::vector<bool>& selection, const std::vector<bool>& toProcess);
    bool fillet(std::vector<NaTPolyMesh*>& out, const double* inward, const double* upward,
                const std::vector<bool>& selection, int section, unsigned divisions);
    void calcFilletInset(Na3DPoint& out, const SideTag* side, int end, const Na3DPoint& normal,
                         const double* inward) const;
};
