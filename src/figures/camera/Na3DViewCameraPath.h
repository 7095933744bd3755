#pragma once

#include <string>
#include <vector>

#include "document/NaDrawingWork.h"
#include "figures/basic/NaBasicFigureBase.h"
#include "figures/camera/NaCameraPathFigure.h"

class CTalvixDoc;
class NaCommandComposite;
class Na3DVCameraPathCPropCommand;

// The camera-path figure (type 9): one NaCameraPathFigure and a name. Camera paths have no
// material, no texture and no part selection; their 3n control points (eye, look-at and up point
// of every key) are edited like any figure's. The views draw them with Na3DVCameraPathDObject.
//
// `beginChange` / `endChange` bracket a batch of control-point moves: inside it the box is not
// recomputed after each move, `endChange` recomputes it once.
class Na3DViewCameraPath : public NaBasicFigureBase {
public:
    // An empty path (no keys), shown, not selected, without group, material or name.
    Na3DViewCameraPath();
    // Holds a copy of `path`.
    explicit Na3DViewCameraPath(const NaCameraPathFigure& path);
    ~Na3DViewCameraPath() override = default;

    NaCameraPathFigure& path() { return *static_cast<NaCameraPathFigure*>(m_geometry); }
    const std::wstring& getName() const { return m_name; }
    void setName(const std::wstring& name) { m_name = name; }

    // ---- the figure interface ----
    bool hasPartSelection() override { return false; }
    bool canHaveMaterial() override { return false; }
    void setGeometry(Na3DFigure* geometry) override;
    void copyDisplayAttributes(Na3DViewFigureBase* other) override;
    void beginChange() override { m_changing = true; }
    void endChange() override;
    void transform(const Na3DTMatrix& m) override;
    // Inserts a key wherever the cut surface crosses the eye polyline; the new key's look-at and
    // up vectors blend its neighbours' linearly. Null (nothing changed) without a crossing.
    NaCommandBase* cut(std::vector<int>& newIndices, int index,
                       const std::vector<Na3DSegment>& cutPath, unsigned char option1,
                       unsigned char option2, Na3DView* view, CTalvixDoc* doc) override;
    NaFigureType getType() override { return kFigCameraPath; }
    std::uint64_t getDrawingWork() override { return kNaWorkPerGuideFigure; }
    void getCharacteristicPoints(std::vector<Na3DPoint>& out) override;
    Na3DFigure* cloneGeometry() override;
    NaOpenGLFrame_DrawObject* getDrawObject() override;
    NaOpenGLFrame_DrawObject* getDrawObjectWithMode(int mode, bool option) override;
    NaCommandBase* makeTransformCommand(const Na3DTMatrix& m) override;
    // The three points of every key.
    std::vector<Na3DPoint*> controlPoints() override;
    void moveControlPoints(const std::vector<Na3DPoint>& offsets, const std::vector<int>& indices,
                           bool flag) override;
    void moveControlPointsAll(std::vector<Na3DPoint>& offsets, std::vector<int>& indices,
                              NaPointTransfer& transfer) override;
    // A copy named "コピー " + this name.
    Na3DViewFigureBase* clone() override;
    // Takes over `other`'s base part and geometry; the name becomes "コピー " + its name.
    void assign(Na3DViewFigureBase* other) override;
    // Reverses the key order.
    void turnOver() override;

    // ---- properties ----
    // The property dialog for this path; the record of the renaming (already applied), or null
    // on Cancel.
    Na3DVCameraPathCPropCommand* editAttributes(CTalvixDoc* document);

private:
    void refreshBox();

    bool m_changing = false;
    std::wstring m_name;
};

// The attribute step for the camera paths among the selected figures. One path: its dialog, and
// the record into the composite (false on Cancel). Several: a summary of their key counts and
// lengths; nothing changes.
bool editCameraPathAttributes(NaCommandComposite* composite,
                              const std::vector<Na3DViewFigureBase*>& paths, CTalvixDoc* document);
