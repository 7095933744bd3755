#pragma once

#include <functional>
#include <vector>

#include "document/Na3DViewFigureBase.h"
#include "figures/NaTransformMovedFigure.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMesh.h"

class Na3DVTPMCommandComposite;
class Na3DVTPMDrawObject;
class NaCommandComposite;
class NaOpenGLFrame;

// The triangle-mesh figure (type 3): one NaTPolyMesh with what the document adds around it,
// all indexed like the solid's triangle list:
//   - seven texture channels (0 standard, 1 bump, 2 transparency, 3 gloss, 4 reflectivity,
//     5 clipping, 6 emission): each null (empty) or a list with one NaTriangleTexCoords pointer
//     per triangle, a null entry meaning no coordinates for that triangle;
//   - sub-materials: null (the figure material everywhere) or one material per triangle, a
//     null entry meaning the figure material;
//   - part-selection bits, which count only while they cover every triangle.
// The solid does not re-index these lists: every operation that changes the triangle list
// remaps or drops them itself. Lists installed from outside keep their length; readers treat an
// index beyond a list like a null entry.
//
// Ownership: the figure owns the solid, the draw object, every channel list and record and the
// sub-material list; never the materials or the textures.
//
// Derived data: the solid's cached box and the draw object's corner normals follow the points.
// Every operation that moves points or replaces the solid refreshes both (normals only while
// smooth drawing is on), except between beginChange and endChange while the document defers
// derived data during moves; endChange then refreshes once.
//
// The figure-level mesh edits (detach, islands, divide, bevel, thickness, cuts ...) live in
// Na3DViewTPolyMesh_Edits.cpp and Na3DViewTPolyMesh_Cut.cpp; the property entry in
// NaTPolyMeshPropertyEntry.cpp.
class Na3DViewTPolyMesh : public NaTransformMovedFigure {
public:
    using TexList = std::vector<NaTriangleTexCoords*>;
    using MaterialList = std::vector<Na3DViewMaterial*>;
    static constexpr int kChannels = 7;

    Na3DViewTPolyMesh();
    ~Na3DViewTPolyMesh() override;

    // The texture channel the main view displays (0..6), asked of the application; 0 until the
    // application installs its source.
    static int displayedChannel();
    static void setDisplayedChannelSource(std::function<int()> source);

    NaTPolyMesh* getSolid() const { return static_cast<NaTPolyMesh*>(m_geometry); }
    Na3DVTPMDrawObject* meshDrawObject();

    // ---- figure interface ----------------------------------------------------------------
    NaFigureType getType() override { return kFigTriangleMesh; }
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
    // setGeometry takes an NaTPolyMesh (anything else is deleted and leaves the figure without
    // solid).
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
    bool getSelectedBoundingBox(double max[3], double min[3]) override;
    bool canSelectPart() override { return !isSelected(); }
    bool canEditVertices() override { return true; }
    // Straight from the solid, without a marker per vertex.
    void getVertices(std::vector<Na3DPoint>& out) override;
    // Every vertex moved by the transfer in one pass, without a marker per vertex.
    NaMoveCPointCommand* makeMoveCPointCommand(NaObjectTransferInterface& transfer) override;
    int getPartCount() override { return getTriangleCount(); }
    // Its triangles.
    std::uint64_t getDrawingWork() override;
    bool isPartSelected(int element) override;
    void setPartSelected(int element, bool state) override { selectPart(element, state); }

    // ---- construction and copying ----------------------------------------------------------
    // Takes the base part of `other` (group, selection, shown flag, a copy of its solid,
    // material), its display attributes, part bits, deep copies of its channels and a copy of
    // its sub-material list.
    void copyFrom(const Na3DViewTPolyMesh& other);

    // ---- smooth drawing and corner normals -----------------------------------------------------
    // Switching on computes the normals unless the draw object already holds nine per triangle
    // (the add dialogs install exact normals that way).
    void setSmoothDrawing(bool on);
    bool isSmoothDrawing() const { return m_smoothDrawing; }
    void updateNormals();
    // Smooth drawing off and the normal cache discarded.
    void clearNormals();
    int getTriangleCount() const;
    // The box and, with smooth drawing on, the normals, unless a change is in progress.
    void refreshDerivedData();

    // ---- texture channels (c = 0..6) -----------------------------------------------------------
    NaTriangleTexCoords* getTexCoords(int triangle, int channel) const;
    NaTriangleTexCoords* getDisplayedTexCoords(int triangle) const;
    // Installs `list` (owned from now on; null empties the channel), deleting the old one.
    void setTexCoords(TexList* list, int channel);
    // Stores the record at entry i (the record there is not deleted); creates the list first
    // when there is none and the record is not null. Refused for i or c out of range.
    void setTriangleTexCoords(NaTriangleTexCoords* record, int triangle, int channel);
    void clearTexCoords();
    TexList* getTexList(int channel) const {
        return channel >= 0 && channel < kChannels ? m_texCoords[channel] : nullptr;
    }
    bool hasAnyTexCoords() const;

    // ---- sub-materials --------------------------------------------------------------------------
    Na3DViewMaterial* getSubMaterial(int triangle) const;
    bool setSubMaterial(int triangle, Na3DViewMaterial* material);
    bool getSubMaterials(MaterialList& out) const;
    void setSubMaterials(const MaterialList& list);
    void clearSubMaterials();
    bool hasSubMaterials() const { return m_subMaterials != nullptr; }
    // The material a triangle is drawn with: its sub-material, else the figure material.
    Na3DViewMaterial* getEffectiveMaterial(int triangle) const;

    // ---- part selection
    // --------------------------------------------------------------------------- Refused while the
    // group's selection lock is on or for i out of range; grows the bits to the triangle count
    // first.
    bool selectPart(int triangle, bool on);
    void setPartSelection(const std::vector<bool>& bits) { m_partSelection = bits; }
    const std::vector<bool>& getPartSelection() const { return m_partSelection; }
    // Box of the selected triangles' corners: max x, min x, max y, min y, max z, min z.
    bool getPartSelectionBoundingBox(double& maxX, double& minX, double& maxY, double& minY,
                                     double& maxZ, double& minZ) const;
    // The mean position of the vertices between selected and unselected triangles; false while
    // the figure is selected as a whole or when there is none.
    bool getPartBorderCentre(Na3DPoint& centre);

    // ---- edits that return undo records (Na3DViewTPolyMesh_Edits.cpp) -------------------------
    // Each follows one frame: snapshots before the change, the change, the figure's lists carried
    // through the operation's map, housekeeping; the caller files or deletes the record.
    Na3DVTPMCommandComposite* pushPart(std::vector<int>& movedPoints,
                                       std::vector<Na3DPoint>& directions,
                                       std::vector<double>& factors, unsigned steps);
    void divideIntoIslands(std::vector<Na3DViewTPolyMesh*>& figures);
    void alignFrontBack(std::vector<Na3DViewTPolyMesh*>& figures, float angle);
    Na3DVTPMCommandComposite* detachPart(Na3DViewTPolyMesh*& newFigure);
    Na3DVTPMCommandComposite* eraseSelectedParts();
    Na3DVTPMCommandComposite* divideParts(bool approximateCurve, bool divideSurroundings,
                                          const double* angle);
    bool cutCorners(const double* ratio);
    bool bevel(std::vector<Na3DViewTPolyMesh*>& figures, const double* inward, const double* upward,
               int sectionShape, int divisions);
    Na3DVTPMCommandComposite* giveThickness(std::vector<unsigned>& movedPoints,
                                            std::vector<Na3DPoint>& directions,
                                            std::vector<double>& factors, int divisions);
    Na3DVTPMCommandComposite* cutEdges(const std::vector<Na3DSegment>& rays, bool frontSideOnly,
                                       NaOpenGLFrame* frame, CTalvixDoc* document);
    // The edge cut's side search and division with a given world-to-window matrix (the camera
    // of the view the line was drawn in).
    Na3DVTPMCommandComposite* cutEdges(const std::vector<Na3DSegment>& rays, bool frontSideOnly,
                                       const Na3DTMatrix& worldToWindow);
    // The mesh cut of figure slot 32 without a view: the same result.
    NaCommandComposite* cutAlongSheet(std::vector<int>& newIndices, int index,
                                      const std::vector<Na3DSegment>& rays, bool frontSideOnly,
                                      CTalvixDoc* doc);

    // ---- smoothing and rounding through subdivision (Na3DViewTPolyMesh_Subdiv.cpp) -------------
    // One displacement per point (point order) that `passes` smoothing passes move the vertices
    // of the selected triangles (all when the figure is selected as a whole and has no part
    // selection); the figure is not changed.
    void reduceUnevenness(std::vector<Na3DPoint>& displacements, unsigned passes, bool mergeQuads,
                          const double* angle);
    // Replaces the triangles by `passes` steps of Catmull-Clark (kind 0), Doo-Sabin (1) or Loop (2)
    // subdivision, carrying texture channels and sub-materials; returns the applied change.
    Na3DVTPMCommandComposite* roundWithSubdivision(int kind, unsigned passes, bool mergeQuads,
                                                   const double* angle);

    // ---- property entry (NaTPolyMeshPropertyEntry.cpp) ---------------------------------------
    // Shows the statistics and display properties of the meshes in dialog 175 and, on OK,
    // applies the edited values to each, adding one record per mesh to the composite. False on
    // Cancel (nothing changes).
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewTPolyMesh*>& meshes, CTalvixDoc* doc);

    // ---- data (the order of the members is the figure's record) ----------------------------
    double m_smoothingAngle = 90.0;
    bool m_smoothDrawing = false;
    int m_drawingMethod = 0;  // 0 standard, 1 wireframe, 2 box frame, 3 surface and edges
    std::vector<bool> m_partSelection;
    bool m_savedSmoothDrawing = false;
    bool m_changeInProgress = false;
    TexList* m_texCoords[kChannels] = {nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, nullptr};
    MaterialList* m_subMaterials = nullptr;

private:
    void deleteChannel(int channel);
};

// Deep copies of channel lists (records copied, null entries kept).
Na3DViewTPolyMesh::TexList* copyTexList(const Na3DViewTPolyMesh::TexList& list);
