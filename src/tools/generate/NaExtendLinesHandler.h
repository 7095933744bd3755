#pragma once

#include <QPoint>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Na3DArc.h"
#include "foundation/Na3DPoint.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewFigureBase;
class Na3DViewManager;
class Na3DViewMaterial;
class Na3DViewSegment;
class Na3DVVertexDrawObject;
class NaExtendLinesDlg;

// The extend lines tool (mode 66): the open ends of the selected segments, polylines, open NURBS
// curves and arcs show markers; a grabbed end is dragged along its direction (an arc end around
// its circle) or moved by a typed distance or angle. Each grabbed end's change is one step
// "線の延長", filed when another end is grabbed or the tool ends. Undo stays available, back to
// the tool's start.
class NaExtendLinesHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 66;

    NaExtendLinesHandler(Na3DViewManager* manager, const std::vector<int>& figures);
    ~NaExtendLinesHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override { onLButtonDown(point, view); }
    void onRButtonUp(const QPoint& point, Na3DView* view) override { onLButtonUp(point, view); }
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void drawOverlay(Na3DView* view) override;
    void afterUndo() override { refreshCurveEnds(); }
    void afterRedo() override { refreshCurveEnds(); }
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::SizeAllCursor); }

    // Grabs end `end` as a click on its marker does.
    void grab(int end);
    void applyValue(double v);
    void commitExtension();

    int endCount() const { return static_cast<int>(m_ends.size()); }
    Na3DPoint endPosition(int end) const;
    NaExtendLinesDlg* dialog() const { return m_dialog; }

private:
    enum Kind { Segment, PolyLine, Curve, Arc };
    struct End {
        Kind kind;
        Na3DViewFigureBase* figure;
        int vertex;  // segment 0/1, polyline point, curve and arc 0 start / 1 end
        Na3DPoint direction;
        std::unique_ptr<Na3DVVertexDrawObject> marker;
        std::unique_ptr<Na3DViewSegment> line;  // a curve end's straight extension
    };
    void moveGrabbedEnd(const Na3DPoint& q);
    void refreshCurveEnds();
    // The grabbed end moved onto the plane through p with normal n (the surface at the release).
    void extendToPlane(const Na3DPoint& p, const Na3DPoint& n);
    Na3DArc& arcOf(const End& e) const;

    Na3DViewManager* m_manager;
    NaExtendLinesDlg* m_dialog = nullptr;
    std::unique_ptr<Na3DViewMaterial> m_white;
    std::vector<End> m_ends;
    int m_grabbed = -1;
    Na3DPoint m_origin, m_dragStart, m_lastApplied;
    Na3DArc m_savedArc;
    bool m_changed = false;
    bool m_dragging = false;
    QPoint m_press;
    NaXorOverlay m_rubberLine;
};
