#pragma once

#include <vector>

#include "foundation/Na2DPoint.h"
#include "foundation/Na3DPoint.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

// The display data of a NURBS surface figure: the tessellation (triangles with corner positions
// and normals) and the wire data (iso-lines along the break lines, or the outlines of the trims).
// The figure owns one cache, rebuilds its parts whole after each change, and hands the triangles
// to the draw object, the renderer and the exporters. All values are single-precision floats.
//
// Tessellation, untrimmed ("grid"): every knot-span patch (i, j) (Su patches along u, Sv along v)
// owns a (d + 1) x (d + 1) block of grid points, so points on a patch border are stored once per
// patch and carry normals taken 5 NaEpsilon inside their own patch. Grid point (c, r) is at index
// r * R + c with the row length R = (d + 1) Su; patch (i, j) holds columns i (d + 1) .. + d and
// rows j (d + 1) .. + d. Each grid cell gives two triangles: triangle k is in cell k / 2 (cells
// counted along u first); an even k has the corners (c, r), (c + 1, r), (c, r + 1), an odd k
// (c + 1, r), (c + 1, r + 1), (c, r + 1). Patches whose u or v knot span is shorter than
// NaEpsilon are not computed: isTriangleValid reports their triangles, whose values are left
// over from earlier builds (zero at first).
//
// Tessellation, trimmed: triangle m has its corners at floats 9m .. 9m + 8 of the position and
// normal arrays, and the normalised surface parameters (s, t) of its corners at floats
// 6m .. 6m + 5 of the texture-coordinate array.
//
// Wire data: untrimmed, the iso-lines along u (one per v knot index from pv to #Kv - pv - 1) and
// along v (likewise); trimmed, the trim outlines one after another with the offsets of each.
//
// Readers answer from the data as it was last built (its own mode, divisions and spans), so that
// a reader never indexes beyond what is stored even when the figure changed since.
//
// Rebuilds: the grid arrays are reused when their size is unchanged (a control-point move does
// not reallocate); the trimmed arrays and the wire data are replaced.
class NaSurfaceDisplayCache {
public:
    // One trim: a model-space curve, a parameter-space curve, or both (null when absent).
    struct Trim {
        const Na3DNurbsCurve* model = nullptr;
        const Na2DNurbsCurve* parameter = nullptr;
    };

    // ---- building ----

    // The grid tessellation of an untrimmed surface with d divisions per span.
    void updateGrid(const Na3DNurbsSurface& surface, int d);
    // The tessellation of a trimmed surface through the trimmed-surface tessellation.
    void updateTrimmed(const Na3DNurbsSurface& surface, const std::vector<Trim>& trims, int d);
    // Iso-lines of an untrimmed surface (drops any outline data).
    void updateIsoLines(const Na3DNurbsSurface& surface, int d);
    // Outlines of a trimmed surface (drops any iso-lines).
    void updateOutlines(const Na3DNurbsSurface& surface, const std::vector<Trim>& trims, int d);
    // Forgets everything.
    void clear();

    // ---- tessellation readers ----

    bool isTrimmed() const { return m_trimmed; }
    // Floats in each of the position and normal arrays; 0 means no values.
    int getValueCount() const { return m_valueCount; }
    int getRowLength() const { return m_rowLength; }
    int getDivisions() const { return m_d; }
    int getPatchCountU() const { return m_Su; }
    int getPatchCountV() const { return m_Sv; }
    const std::vector<float>& positions() const { return m_positions; }
    const std::vector<float>& normals() const { return m_normals; }
    const std::vector<float>& texCoords() const { return m_texCoords; }

    int getTriangleCount() const;
    // Corner positions and normals of triangle k (k below getTriangleCount()).
    void getTriangle(Na3DPoint p[3], Na3DPoint n[3], int k) const;
    // Trimmed triangles: the three s and the three t values of the corners.
    void getTriangleTexCoords(float s[3], float t[3], int k) const;
    // Grid triangles: the normalised parameter rectangle of the cell and whether k is the cell's
    // first (even) triangle.
    void getTriangleParams(float& uLeft, float& uRight, float& vBottom, float& vTop,
                           bool& firstHalf, int k) const;
    bool isTriangleValid(int k) const;
    // Grid: the draw-object element of the triangle's patch, j * cellsU + i (cellsU as given to
    // the last grid build: nu - 1, plus 1 when u is closed); trimmed: k.
    int getTrianglePatchIndex(int k) const;
    // Whether patch (i, j) of the grid was computed (both knot spans at least NaEpsilon long).
    bool isPatchValid(int i, int j) const;
    // The (d + 1)^2 positions and normals of patch (i, j), v rows outer, 3 floats a point.
    void getPatchGrid(float* positions, float* normals, int i, int j) const;
    // The normalised knot positions of patch (i, j): u from sa to sb, v from ta to tb.
    void getPatchParams(double& sa, double& sb, double& ta, double& tb, int i, int j) const;

    // ---- wire readers ----

    bool hasIsoLines() const { return m_hasIsoLines; }
    const std::vector<std::vector<Na3DPoint>>& isoLinesAlongU() const { return m_alongU; }
    const std::vector<std::vector<Na3DPoint>>& isoLinesAlongV() const { return m_alongV; }
    bool hasOutlines() const { return m_hasOutlines; }
    const std::vector<float>& outlinePoints() const { return m_outlinePoints; }
    // (number of trims + 1) entries: outline k runs from point offsets[k] to offsets[k + 1] - 1.
    const std::vector<int>& outlineOffsets() const { return m_outlineOffsets; }

private:
    void locateCell(int& i, int& j, int& a, int& b, int k) const;

    // Tessellation.
    bool m_trimmed = false;
    int m_d = 0;
    int m_Su = 0, m_Sv = 0;
    int m_rowLength = 0;
    int m_valueCount = 0;
    int m_cellsU = 0;
    std::vector<float> m_positions;
    std::vector<float> m_normals;
    std::vector<float> m_texCoords;
    // Normalised knot positions of the patch borders (Su + 1 and Sv + 1 values) and the patch
    // validity of the last grid build.
    std::vector<double> m_uBorders, m_vBorders;
    std::vector<unsigned char> m_uValid, m_vValid;

    // Wire data.
    bool m_hasIsoLines = false;
    bool m_hasOutlines = false;
    std::vector<std::vector<Na3DPoint>> m_alongU, m_alongV;
    std::vector<float> m_outlinePoints;
    std::vector<int> m_outlineOffsets;

    // Scratch of the grid build, kept so that a rebuild of the same size does not allocate.
    std::vector<double> m_basisU, m_basisV;
    std::vector<int> m_spanU, m_spanV;
};
