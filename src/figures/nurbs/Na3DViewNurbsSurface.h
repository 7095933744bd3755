#pragma once

#include <functional>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "figures/NaTransformMovedFigure.h"
#include "figures/nurbs/NaSurfaceTexMapping.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"
#include "nurbs/NaSurfaceDisplayCache.h"

class NaCommandBase;
class NaCommandComposite;

// The document figure of a NURBS surface (figure type 13): the surface with optional trim curves,
// seven texture channels (0 standard, 1 bump, 2 transparency, 3 gloss, 4 reflectivity,
// 5 clipping, 6 emission), display flags and part selection by break lines.
//
// Break lines: the u lines first, then the v lines (bits 0 .. cu - 1, cu .. cu + cv - 1); line i
// of a direction stands for the knot K[p + i] and marks the control columns (u) or rows (v)
// i + p - 2 (open directions: 0 and 1 for the first line, n - 2 and n - 1 for the last). Part
// selection exists only for untrimmed surfaces; a trimmed surface is handled as a whole.
//
// Trims: pairs of a model-space curve and a parameter-space curve (either may be null), owned.
//
// Display data (NaSurfaceDisplayCache): rebuilt by the display refresh after every change. The
// wire data (iso-lines or trim outlines) always follows; the tessellation waits while surface
// display is off or while a change is pending (between beginChange and endChange, when the
// application defers shaded updates), and is rebuilt once at the end.
//
// File index: Na3DViewNurbsSurface.cpp (state, slots, trims, textures, display refresh, triangle
// readers), Na3DViewNurbsSurfaceParts.cpp (break lines, markers, corner bits),
// Na3DViewNurbsSurfaceEdit.cpp (control-point moves, creases, deletion, cut).
class Na3DViewNurbsSurface : public NaTransformMovedFigure {
public:
    static constexpr int kChannelCount = 7;

    Na3DViewNurbsSurface();
    // Takes ownership of the surface.
    Na3DViewNurbsSurface(Na3DNurbsSurface* surface, Na3DViewMaterial* material);
    Na3DViewNurbsSurface(Na3DViewNurbsSurface& other);
    ~Na3DViewNurbsSurface() override;

    Na3DNurbsSurface* surface() const { return static_cast<Na3DNurbsSurface*>(m_geometry); }

    // ---- break lines ----
    int getUBreakLineCount() const;
    int getVBreakLineCount() const;
    // 0 for a trimmed surface.
    int getBreakLineCount(int dir) const;
    bool isBreakLineSelected(int i) const;
    bool isBreakLineSelectedInDirection(int i, int dir) const;
    bool setBreakLineSelected(int i, bool select);
    bool isCornerLine(int i, int dir) const;
    void updateCornerFlags();
    void updateInterpolatedRows();
    const std::vector<bool>& breakLineSelection() const { return m_breakSelection; }
    void restoreBreakLineSelection(const std::vector<bool>& bits) { m_breakSelection = bits; }
    const std::vector<unsigned char>& interpolatedRows(int dir) const {
        return dir == 1 ? m_interpolatedU : m_interpolatedV;
    }
    // The marked control columns (dir 1) or rows of the selected break lines.
    std::vector<bool> markedLines(int dir) const;
    // The centre of the selected parts (see Na3DViewNurbsCurve); false when selected as a whole
    // or when lines of one direction alone are selected.
    bool getSelectedPartsCentre(Na3DPoint& centre);

    // ---- trims and textures ----
    bool isTrimmed() const { return !m_trims3D.empty() || !m_trims2D.empty(); }
    // Takes ownership of both (either may be null). The caller refreshes the display afterwards.
    void addTrimCurve(Na3DNurbsCurve* model, Na2DNurbsCurve* parameter);
    void getTrimCurves(std::vector<Na3DNurbsCurve*>& model,
                       std::vector<Na2DNurbsCurve*>& parameter) const;
    void clearTrimCurves();
    int getTrimCount() const { return static_cast<int>(m_trims3D.size()); }
    NaSurfaceTexMapping* getTexture(int channel) const;
    // Stores without deleting the mapping it replaces (the caller keeps or deletes it).
    void setTexture(NaSurfaceTexMapping* mapping, int channel);
    bool hasTexture() const;
    // The mapping of the channel the main view displays, or null.
    NaSurfaceTexMapping* getCurrentChannelTexture() const;

    // ---- display data ----
    void updateDisplayData();
    void updateTessellation();
    void updateWireCache();
    const NaSurfaceDisplayCache& displayCache() const { return m_cache; }
    int getTriangleCount() const { return m_cache.getTriangleCount(); }
    bool getTriangle(Na3DPoint p[3], Na3DPoint n[3], int k) const;
    void getTriangleTexCoords(float s[3], float t[3], int k) const {
        m_cache.getTriangleTexCoords(s, t, k);
    }
    void getTriangleParams(float& uLeft, float& uRight, float& vBottom, float& vTop,
                           bool& firstHalf, int k) const {
        m_cache.getTriangleParams(uLeft, uRight, vBottom, vTop, firstHalf, k);
    }
    bool isTriangleValid(int k) const { return m_cache.isTriangleValid(k); }
    int getTrianglePatchIndex(int k) const { return m_cache.getTrianglePatchIndex(k); }
    void getPatchGrid(float* positions, float* normals, int i, int j) const {
        m_cache.getPatchGrid(positions, normals, i, j);
    }

    // ---- edits (each returns its undo record, already applied, or null) ----
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewNurbsSurface*>& figures,
                               CTalvixDoc* document);
    NaCommandComposite* addCrease();
    NaCommandComposite* removeCrease();
    NaCommandBase* deleteSelectedParts();
    NaCommandBase* cutProjected(
        const std::vector<Na3DSegment>& stroke,
        const std::function<void(double&, double&, const Na3DPoint&)>& project);
    // The adjusting move of slot 48: the lists come back extended by the followers' moves.
    void moveControlPointsAdjusting(std::vector<Na3DPoint>& offsets, std::vector<int>& indices);

    // ---- display attributes ----
    bool m_wireframeDisplay = true;
    bool m_surfaceDisplay = true;
    bool m_controlPolygonDisplay = false;
    bool m_changePending = false;
    bool m_controlPointEditing = false;
    int m_divisions = 8;

    // ---- figure interface ----
    NaFigureType getType() override { return kFigNurbsSurface; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    NaOpenGLTexture* getDisplayedTexture(int element) override;
    void removeTexture(NaOpenGLTexture* texture) override;
    unsigned getTextureChannelMask(NaOpenGLTexture* texture) override;
    void setGeometry(Na3DFigure* geometry) override;
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    void beginChange() override;
    void endChange() override;
    void transform(const Na3DTMatrix& m) override;
    NaCommandBase* cut(std::vector<int>& newIndices, int index,
                       const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                       unsigned char option2, Na3DView* view, CTalvixDoc* doc) override;
    bool hasPartSelection() override;
    void appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool flag) override;
    void appendVertexDrawObjects(NaVertexMarkerList& list) override;
    bool getSelectedParts(std::vector<int>& parts) override;
    void getPartPoints(int element, std::vector<Na3DPoint>& out) override;
    NaCommandBase* deleteSelectedParts(CTalvixDoc* doc) override;
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override;
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override;
    void turnOver() override;
    void beginControlPointEdit() override { m_controlPointEditing = true; }
    void endControlPointEdit() override { m_controlPointEditing = false; }
    void getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    bool canSelectPart() override { return !isTrimmed() && !isSelected(); }
    bool canEditVertices() override { return !isTrimmed(); }

    int getPartCount() override;
    // Every cell of its control net as a patch of m_divisions x m_divisions quads (trimming
    // only takes some away).
    std::uint64_t getDrawingWork() override;
    bool isPartSelected(int element) override { return isBreakLineSelected(element); }
    void setPartSelected(int element, bool state) override { setBreakLineSelected(element, state); }

private:
    // The crease commands: `edit` on a copy of the geometry with the break-point selection.
    using CreaseEdit = void (*)(Na3DNurbsSurface&, const std::vector<bool>&);
    NaCommandComposite* editCreases(CreaseEdit edit);
    // The move the NURBS kinds share applies the moves and refreshes through these.
    template <class Figure>
    friend void naMoveNurbsControlPoints(Figure&, const std::vector<Na3DPoint>&,
                                         const std::vector<int>&, bool);

    // Display refresh after a change of shape (see the class comment).
    void refreshDisplay();
    // After the knots changed: selection cleared, corners, display, box.
    void afterKnotChange();
    void afterMove();
    void transformAll(const Na3DTMatrix& m);
    bool applyMoves(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                    double sign);
    void translateWhole(const Na3DPoint& d);
    std::vector<NaSurfaceDisplayCache::Trim> trimList() const;
    // Whether the cache's triangles are those of the surface as it stands (they are built only
    // while the surface is shown shaded, and wait while a change is pending).
    bool hasCurrentTriangles() const { return m_surfaceDisplay && !m_changePending; }
    // Interpolated flags of both directions computed on the spot (lastToo: the last index of an
    // open direction flagged as well).
    void localFlags(std::vector<unsigned char>& fu, std::vector<unsigned char>& fv,
                    bool lastToo) const;

    std::vector<bool> m_breakSelection;
    std::vector<bool> m_cornerU, m_cornerV;
    std::vector<unsigned char> m_interpolatedU, m_interpolatedV;
    NaSurfaceDisplayCache m_cache;
    NaSurfaceTexMapping* m_channels[kChannelCount] = {};
    std::vector<Na3DNurbsCurve*> m_trims3D;
    std::vector<Na2DNurbsCurve*> m_trims2D;
};
