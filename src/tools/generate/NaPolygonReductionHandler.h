#pragma once

#include <QPoint>
#include <memory>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"

class Na3DVTPMCommandComposite;
class Na3DView;
class Na3DViewManager;
class Na3DViewTPolyMesh;
class NaPolygonReductionDlg;
class NaTPolyMesh_ReductionRecord;

// The triangle-count reduction tool (mode 47): the collapse sequence of the mesh's selected
// triangles is built once at the start; the scroll bar, the count, the spin arrows or a drag in a
// view (right or up reduces) replay or rewind it on the live mesh. OK (or any other end but
// Cancel) keeps the result as one step "三角形数の削減"; Cancel gives the mesh back exactly, its
// textures, sub-materials and display properties included.
class NaPolygonReductionHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 47;

    NaPolygonReductionHandler(Na3DViewManager* manager, Na3DViewTPolyMesh* mesh);
    ~NaPolygonReductionHandler() override;

    bool canAutoSave() override { return false; }
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void onAnimationTimeChanging() override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    // Shows step k (collapses applied) on the live mesh.
    void setStep(int k);

    NaPolygonReductionDlg* dialog() const { return m_dialog; }
    Na3DViewTPolyMesh* mesh() const { return m_mesh; }

private:
    void beginDrag(const QPoint& point, Na3DView* view);
    void endDrag();
    void commit();
    void cancel();

    Na3DViewManager* m_manager;
    bool m_dragging = false;
    QPoint m_press;
    int m_pressCount = 0;
    NaPolygonReductionDlg* m_dialog = nullptr;
    Na3DViewTPolyMesh* m_mesh = nullptr;
    Na3DVTPMCommandComposite* m_composite = nullptr;
    std::unique_ptr<NaTPolyMesh_ReductionRecord> m_record;
};
