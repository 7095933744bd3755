#pragma once

// The subdivision-surface figure (type 15). Topics by file:
//   Na3DViewSDivSurf.cpp          the figure interface, display mesh, triangles, part selection
//   Na3DViewSDivSurf_Entries.cpp  the edit entries that run control-mesh edits with undo records
//   ui/NaSDivSurfacePropertyDlg   the property entry and its dialog

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "figures/NaTransformMovedFigure.h"
#include "foundation/Na3DPoint.h"
#include "subdiv/kernel/Na3DSubdivSurfaceElements.h"

class CTalvixDoc;
class NaCommandBase;
class NaCommandComposite;
class NaSDivSurfDrawFigure;
class NaSDivSurfFigure;
class NaSDivSurfCCreaseCuspCommand;
class Na3DViewMaterial;

// A subdivision surface in the document: its control mesh (the geometry, a NaSDivSurfFigure) and
// the display mesh refined from it to the display level, which views draw and the ray tracer,
// picking and the conversion to a triangle mesh read as triangles.
//
// Display mesh: rebuilt by updateSubdivision after every change of the control mesh, the level or
// the copied face data; while a change is bracketed by beginChange/endChange and the setting to
// update after moving is on, the rebuild waits for endChange. Clones start without one and build
// it on first need (ensureDisplayMesh, also called by getTriangleCount and getTriangle); a render
// should call ensureDisplayMesh on the user-interface thread before its workers read triangles,
// and a build that a worker triggers anyway is serialised.
//
// Part selection: one bit per control face (empty: none selected).
//
// Sub-material values of faces are the identity (address) of a document material, 0 for none.
class Na3DViewSDivSurf : public NaTransformMovedFigure {
public:
    Na3DViewSDivSurf();
    ~Na3DViewSDivSurf() override;

    NaSDivSurfFigure* controlMesh() const;
    NaSDivSurfDrawFigure* displayMesh() const { return m_display.get(); }

    // ---- display mesh and triangles -------------------------------------------------------------
    void updateSubdivision();
    void ensureDisplayMesh();
    int getTriangleCount();
    void getTriangle(int i, Na3DPoint corners[3], Na3DPoint normals[3],
                     const NaSubdivTexArray*& texData, int64_t& subMaterial, float& s0, float& s1,
                     float& t0, float& t1);
    int64_t getTriangleSubMaterial(int i);
    // Display faces times cells per face.
    int subdividedFaceCount();

    // ---- display attributes ---------------------------------------------------------------------
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level < 0 ? 0 : (level > 8 ? 8 : level); }
    int displayMode() const { return m_displayMode; }
    void setDisplayMode(int mode) { m_displayMode = mode < 0 || mode > 6 ? 0 : mode; }
    bool smoothDrawing() const { return m_smoothDrawing; }
    void setSmoothDrawing(bool on) { m_smoothDrawing = on; }
    bool showsControlPolygon() const { return m_displayMode <= 3; }
    bool showsWireframe() const {
        return m_displayMode == 1 || m_displayMode == 3 || m_displayMode == 4 || m_displayMode == 6;
    }
    bool showsSurface() const {
        return m_displayMode == 0 || m_displayMode == 3 || m_displayMode == 5 || m_displayMode == 6;
    }
    // The display mode of the three switches; none at all gives 0.
    static int modeFromSwitches(bool controlPolygon, bool wireframe, bool surface);

    // ---- part selection -------------------------------------------------------------------------
    int getFaceCount();
    bool isFaceSelected(int face);
    bool setFaceSelected(int face, bool on);
    const std::vector<bool>& partSelection() const { return m_partSelection; }
    void setPartSelection(std::vector<bool> bits) { m_partSelection = std::move(bits); }
    std::vector<int> selectedFaces() const;

    // Makes this figure a copy of `other` (base part, attributes, part selection) without a
    // display mesh.
    void assignFrom(Na3DViewSDivSurf* other);

    // ---- edit entries: each returns the undo record of its change (already applied) -----------
    NaCommandBase* connectParts();
    NaCommandBase* separatePart(Na3DViewSDivSurf*& newFigure);
    NaCommandBase* pushPart(std::vector<int>& vertices, std::vector<Na3DPoint>& directions,
                            std::vector<double>& factors, int rings);
    NaCommandBase* giveThickness(std::vector<int>& vertices, std::vector<Na3DPoint>& directions,
                                 std::vector<double>& factors, int rings);
    NaCommandBase* divideFace(int vertexA, int vertexB);
    NaCommandBase* fillHoles();
    NaCommandBase* deleteEdge(int halfEdge, bool& verticesChanged);
    NaSDivSurfCCreaseCuspCommand* setEdgeCreases(const std::vector<int>& halfEdges, bool crease);
    void getSelectedVertexIDs(std::vector<int>& out);

    // The property entry of the kind: dialog 402 for all figures, one record per figure.
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);

    // ---- the figure interface -------------------------------------------------------------------
    NaFigureType getType() override { return kFigSubdivisionSurface; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    NaOpenGLTexture* getDisplayedTexture(int element) override;
    void removeTexture(NaOpenGLTexture* texture) override;
    unsigned getTextureChannelMask(NaOpenGLTexture* texture) override;
    void replaceMaterial(Na3DViewMaterial* oldMaterial, Na3DViewMaterial* newMaterial) override;
    bool usesMaterial(Na3DViewMaterial* material) override;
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
    void invalidateDerivedData() override;
    bool canSelectPart() override { return !isSelected(); }
    bool canEditVertices() override { return true; }
    int getPartCount() override { return getFaceCount(); }
    // Its faces refined to its level, four faces a face a level.
    std::uint64_t getDrawingWork() override;
    bool isPartSelected(int element) override { return isFaceSelected(element); }
    void setPartSelected(int element, bool state) override { setFaceSelected(element, state); }

    // The texture channel the main view shows (0 without views).
    static int displayedChannel();
    // The document material a sub-material value designates (null for 0).
    static Na3DViewMaterial* materialOf(int64_t subMaterial) {
        return reinterpret_cast<Na3DViewMaterial*>(static_cast<intptr_t>(subMaterial));
    }
    static int64_t subMaterialOf(Na3DViewMaterial* m) {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(m));
    }
    static NaOpenGLTexture* textureOf(int64_t reference) {
        return reinterpret_cast<NaOpenGLTexture*>(static_cast<intptr_t>(reference));
    }
    static int64_t referenceOf(NaOpenGLTexture* t) {
        return static_cast<int64_t>(reinterpret_cast<intptr_t>(t));
    }

private:
    void updateUnlessDeferred();
    void buildDisplayMesh();
    void extendPartSelection();

    std::unique_ptr<NaSDivSurfDrawFigure> m_display;
    std::atomic<bool> m_displayReady{false};
    std::mutex m_displayLock;
    int m_level = 2;
    bool m_smoothDrawing = true;
    int m_displayMode = 0;
    std::vector<bool> m_partSelection;
    bool m_updateDeferred = false;
};
