#pragma once

#include <QPoint>
#include <memory>
#include <vector>

#include "document/NaOpenGLFrame_DrawObject.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class Na3DViewTPolyMesh;
class NaEdgeFlipDlg;

// One inner side of a mesh as a pickable line, alive for one click; its mode is its number.
class NaEdgeFlipHandler_EdgeDrawObject : public NaOpenGLFrame_DrawObject {
public:
    NaEdgeFlipHandler_EdgeDrawObject(int number, Na3DViewTPolyMesh* mesh, int side);

    void drawElement(int* cost, int index, bool wireframe, bool selected, bool secondPass,
                     NaOpenGLFrame* frame) override;
    void getBoundingBox(double*, double*, double*, double*, double*, double*) override {}

    Na3DViewTPolyMesh* m_mesh;
    int m_side;
};

// The edge flip tool (mode 51): a click on an inner edge of a target mesh turns it into the
// other diagonal of its two triangles, one step "辺の交換" per flip. The history is locked at
// the tool's start, so undo inside the tool stops at its first flip.
class NaEdgeFlipHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 51;

    NaEdgeFlipHandler(Na3DViewManager* manager, const std::vector<int>& meshes);
    ~NaEdgeFlipHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }

    // Flips the side of the mesh as a click on it does; false when it cannot be flipped.
    bool flipSide(Na3DViewTPolyMesh* mesh, int side);

    NaEdgeFlipDlg* dialog() const { return m_dialog; }

private:
    Na3DViewManager* m_manager;
    std::vector<int> m_meshes;
    NaEdgeFlipDlg* m_dialog = nullptr;
};
