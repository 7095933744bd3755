#pragma once

#include <vector>

#include "figures/basic/NaBasicFigureBase.h"
#include "mesh/NaPolyLine.h"

class CTalvixDoc;
class NaCommandComposite;

// The polyline figure (type 4): chains and closed loops of straight segments over an NaPolyLine,
// with a part selection of single segments (one bit per segment, in segment order; a segment
// without a bit is not selected), a flag that shows every vertex as a dot, and the rendering
// radius of the mitred tubes the ray tracer makes of its segments.
//
// The segments' byte values are scratch space: the operations that need part marks write every
// segment's bit into its value first.
class Na3DViewPolyLine : public NaBasicFigureBase {
public:
    Na3DViewPolyLine();
    Na3DViewPolyLine(const NaPolyLine& polyline, Na3DViewMaterial* material);

    NaPolyLine& polyline() { return *static_cast<NaPolyLine*>(m_geometry); }
    const std::vector<bool>& selectionBits() const { return m_bits; }
    void setSelectionBits(std::vector<bool> bits) { m_bits = std::move(bits); }
    bool drawsVertices() const { return m_drawVertices; }
    void setDrawVertices(bool on) { m_drawVertices = on; }
    float getRadius() const { return m_radius; }
    void setRadius(float r) { m_radius = r; }

    bool isSegmentSelected(int i) const;
    // False for a locked group or an index not below the segment count; the bits grow to the
    // segment count first.
    bool setSegmentSelected(int i, bool on);
    // The segment and its mitre data for the ray tracer.
    bool getRenderSegment(bool& startFree, bool& endFree, Na3DPoint& startNormal,
                          Na3DPoint& endNormal, Na3DSegment& segment, int i);
    // Writes every segment's bit (1 selected, 0 not) into its value.
    void writeBitsIntoValues();
    // Unless a change is in progress: the box and the open-end index follow the points again.
    void refresh();

    // ---- the figure interface ----
    void setGeometry(Na3DFigure* geometry) override;
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    void beginChange() override { m_changing = true; }
    void endChange() override;
    void transform(const Na3DTMatrix& m) override;
    void getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                             double& minZ, const Na3DTMatrix& m) override;
    void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX, double& minY,
                        double& minZ) override;
    bool getSelectedBoundingBox(double max[3], double min[3]) override;
    NaCommandBase* cut(std::vector<int>& newIndices, int index,
                       const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                       unsigned char option2, Na3DView* view, CTalvixDoc* doc) override;
    bool canSelectPart() override { return !isSelected(); }
    bool canEditVertices() override { return true; }
    // The pivot of the part selection: the mean of the vertices where a selected segment meets an
    // unselected one; false when selected as a whole or when there is no such vertex.
    bool getSelectedParts(Na3DPoint& pivot);
    // What every basic figure kind implements for itself.
    NaFigureType getType() override { return kFigPolyline; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    Na3DViewFigureBase* clone() override;
    void assign(Na3DViewFigureBase* other) override;
    std::vector<Na3DPoint*> controlPoints() override;
    static bool editProperties(NaCommandComposite* composite,
                               const std::vector<Na3DViewFigureBase*>& figures,
                               CTalvixDoc* document);
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    // The control points are the vertices.
    void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                              const std::vector<int>& indices) override;
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override;
    void turnOver() override;

    // Parts as the part-selection tool and the delete command see them: the segments (the
    // selected parts are their indices while the figure is not selected as a whole).
    bool hasPartSelection() override;
    void appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool flag) override;
    void appendVertexDrawObjects(NaVertexMarkerList& list) override;
    bool getSelectedParts(std::vector<int>& parts) override;
    void getPartPoints(int element, std::vector<Na3DPoint>& out) override;
    NaCommandBase* deleteSelectedParts(CTalvixDoc* doc) override;
    int getPartCount() override;
    // Drawn unlit: its segments, each a line of its own, and its points when it shows them.
    std::uint64_t getDrawingWork() override;
    bool isPartSelected(int element) override { return isSegmentSelected(element); }
    void setPartSelected(int element, bool state) override { setSegmentSelected(element, state); }

    // ---- part operations (each returns the undo record of the change already made) ----
    // Removes the selected segments (not when all or none are selected).
    NaCommandComposite* deleteSelectedParts();
    // Moves the selected segments into a new figure (not yet in the document), which shares
    // material, radius, draw-vertices flag and group.
    NaCommandComposite* detachSelectedParts(Na3DViewPolyLine*& newFigure);
    // Replaces the corners between selected segments by arcs of `radius` in `divisions` pieces,
    // or cuts them off at `length`. False (nothing changed) for a negative radius or length, no
    // selection, or no divisions.
    bool roundCorners(double radius, int divisions);
    bool chamferCorners(double length);

private:
    Na3DPoint& vertex(int k) { return *polyline().getPointTag(k); }
    bool rebuildCorners(double size, int divisions, bool round);

    std::vector<bool> m_bits;
    bool m_changing = false;
    bool m_drawVertices = false;
    float m_radius = 0.0f;
};
