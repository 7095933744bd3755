#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/NaFigureType.h"
#include "foundation/Na3DPoint.h"

class CTalvixDoc;
class Na3DFigure;
class Na3DSegment;
class Na3DTMatrix;
class Na3DView;
class Na3DViewFigureGroup;
class Na3DViewMaterial;
class NaCommandBase;
class NaCommandComposite;
class NaMoveCPointCommand;
class NaObjectTransferInterface;
class NaOpenGLAlphaTexture;
class NaOpenGLFrame_DrawObject;
class NaOpenGLTexture;
class NaPointTransfer;
class NaVertexMarker;

// The display name of a figure type; empty for a value outside 0..22.
std::wstring figureTypeName(int type);

using NaVertexMarkerList = std::vector<NaVertexMarker*>;

// The abstract base of every figure of the document's list and of the part definitions. The
// virtual operations below are in the fixed table order (0 is the destructor).
//
// Ownership: the list that holds a figure owns it; an erased figure is owned by the undo record
// that took it out. The figure owns its geometry and its draw object (deleted in that order);
// it does not own its group or its material.
//
// Boxes are six doubles: max x, max y, max z, min x, min y, min z.
class Na3DViewFigureBase {
public:
    Na3DViewFigureBase() = default;
    Na3DViewFigureBase(const Na3DViewFigureBase&) = delete;
    Na3DViewFigureBase& operator=(const Na3DViewFigureBase&) = delete;

    // 0
    virtual ~Na3DViewFigureBase();
    // 1: refused while hidden, and refused (for true) while the group's selection lock is on.
    virtual void setSelected(bool flag);
    // 2
    virtual bool isSelected() { return m_selected; }
    // 3
    virtual Na3DViewFigureGroup* getGroup() { return m_group; }
    // 4
    virtual void setGroup(Na3DViewFigureGroup* group) { m_group = group; }
    // 5: the texture shown on an element in the main view's texture channel.
    virtual NaOpenGLTexture* getDisplayedTexture(int element);
    // 6: drops every assignment of `texture` (of any texture when null).
    virtual void removeTexture(NaOpenGLTexture* texture);
    // 7: one bit per texture channel holding `texture` (any texture when null).
    virtual unsigned getTextureChannelMask(NaOpenGLTexture* texture);
    // 8
    virtual NaOpenGLAlphaTexture* getAlphaTexture() { return nullptr; }
    // 9
    virtual bool hasPartSelection() { return false; }
    // 10: false for lights, camera paths and joint figures.
    virtual bool canHaveMaterial();
    // 11: returns the previous material.
    virtual Na3DViewMaterial* setMaterial(Na3DViewMaterial* material);
    // 12
    virtual Na3DViewMaterial* getMaterial() { return m_material; }
    // 13
    virtual void replaceMaterial(Na3DViewMaterial* oldMaterial, Na3DViewMaterial* newMaterial);
    // 14
    virtual bool usesMaterial(Na3DViewMaterial* material);
    // 15: takes ownership; deletes the present geometry.
    virtual void setGeometry(Na3DFigure* geometry);
    // 16
    virtual void copyDisplayAttributes(Na3DViewFigureBase* other) { (void)other; }
    // 17, 18, 19: a bracket in which derived data (normals, fields) may be postponed.
    virtual void beginChange() {}
    virtual void endChange() {}
    virtual void invalidateDerivedData() {}
    // 20
    virtual void transform(const Na3DTMatrix& m);
    // 21, 22
    virtual void beginControlPointEdit() {}
    virtual void endControlPointEdit() {}
    // 23
    virtual void getBoundingBoxUnder(double& maxX, double& maxY, double& maxZ, double& minX,
                                     double& minY, double& minZ, const Na3DTMatrix& m);
    // 24
    virtual void getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                double& minY, double& minZ);
    // 25, 26: false (arrays untouched) unless selected.
    virtual bool getSelectedBoundingBoxUnder(double max[3], double min[3], const Na3DTMatrix& m);
    virtual bool getSelectedBoundingBox(double max[3], double min[3]);
    // 27
    virtual void appendVertexDrawObjectsIfSelected(NaVertexMarkerList& list, bool flag);
    // 28
    virtual void appendVertexDrawObjects(NaVertexMarkerList& list);
    // 29: appends the position of every control point.
    virtual void getVertices(std::vector<Na3DPoint>& out);
    // 30, 31: the figure has left / entered the document's list.
    virtual void onErased(CTalvixDoc* doc) { (void)doc; }
    virtual void onAdded(CTalvixDoc* doc) { (void)doc; }
    // 32: cuts the figure along the surface spanned by the cut path; the undo record of the
    // whole change, or null when nothing was cut.
    virtual NaCommandBase* cut(std::vector<int>& newIndices, int index,
                               const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                               unsigned char option2, Na3DView* view, CTalvixDoc* doc);
    // 33, 34
    virtual bool canSelectPart() { return false; }
    virtual bool canEditVertices() { return false; }
    // 35: the selected parts (indices of the kind's own parts) while not selected as a whole.
    virtual bool getSelectedParts(std::vector<int>& parts) {
        (void)parts;
        return false;
    }
    // 36: moves every control point by the transfer's matrix for it and returns the record.
    virtual NaMoveCPointCommand* makeMoveCPointCommand(NaObjectTransferInterface& transfer);
    // 37..53: every kind provides these.
    virtual NaFigureType getType() = 0;
    virtual void getCharacteristicPoints(std::vector<Na3DPoint>& out) = 0;
    virtual Na3DFigure* cloneGeometry() = 0;
    virtual NaOpenGLFrame_DrawObject* getDrawObject() = 0;
    virtual NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) = 0;
    virtual void translate(const Na3DPoint& d) = 0;
    virtual void untranslate(const Na3DPoint& d) = 0;
    virtual void rotate(double ax, double ay, double az, const Na3DPoint& centre) = 0;
    virtual void unrotate(double ax, double ay, double az, const Na3DPoint& centre) = 0;
    virtual NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) = 0;
    virtual void appendVertexDrawObjects(NaVertexMarkerList& list, bool flag) = 0;
    virtual void moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                   const std::vector<int>& indices, bool flag) = 0;
    virtual void restoreControlPoints(const std::vector<Na3DPoint>& offsets,
                                      const std::vector<int>& indices) = 0;
    virtual void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                                      NaPointTransfer& transfer) = 0;
    virtual Na3DViewFigureBase* clone() = 0;
    virtual void assign(Na3DViewFigureBase* other) = 0;
    virtual void turnOver() = 0;

    // Parts: the elements of a kind that a part selection is made of (a mesh's triangles, a
    // polyline's segments, a curve's break points, a surface's break lines, a control mesh's
    // faces). Kinds without parts keep these defaults.
    virtual int getPartCount() { return 0; }
    virtual bool isPartSelected(int element) {
        (void)element;
        return false;
    }
    virtual void setPartSelected(int element, bool state) {
        (void)element;
        (void)state;
    }
    // The points that draw one part, in drawing order (a triangle's three corners, a segment's
    // two ends, one break point, the points of a break line, a face's vertex loop).
    virtual void getPartPoints(int element, std::vector<Na3DPoint>& out) {
        (void)element;
        (void)out;
    }
    // Whether every part is selected (the delete command then removes the figure whole). The
    // default asks isPartSelected of each part; a figure without parts answers false.
    virtual bool areAllPartsSelected();
    // The delete command's branch for a figure with some of its parts selected: deletes them and
    // returns the undo record of the change (already applied), or null when nothing changed.
    virtual NaCommandBase* deleteSelectedParts(CTalvixDoc* doc) {
        (void)doc;
        return nullptr;
    }

    // What drawing the figure once in a view costs, in units of one triangle figure's drawing
    // (NaDrawingWork.h): at least 1, more for a kind whose own data says how much it draws (a
    // mesh's triangles, a polyline's segments, a surface's tessellation). Every kind states its
    // own: there is no default that a new kind would get without anyone deciding it. It depends
    // on the figure alone, never on a view or a setting, so a figure kept in a part keeps its
    // cost. The bound on what parts expand to adds these up (NaPartNesting.h); what a part
    // reference's part expands to counts there, not here.
    virtual std::uint64_t getDrawingWork() = 0;

    // Writes material, group, shown and selected flags into `other` as they are.
    void copyBaseTo(Na3DViewFigureBase* other) const;
    // Makes the base members equal to `other`'s, with a copy of its geometry and no draw object.
    void assignBase(Na3DViewFigureBase* other);
    // After a geometry change: lets a bone group rebuild this figure's bone data.
    void rebindToBone();
    int getVertexCount();

    bool isShown() const { return m_shown; }

    NaOpenGLFrame_DrawObject* m_drawObject = nullptr;
    Na3DViewFigureGroup* m_group = nullptr;
    Na3DFigure* m_geometry = nullptr;
    bool m_shown = true;
    bool m_selected = false;
    Na3DViewMaterial* m_material = nullptr;
};
