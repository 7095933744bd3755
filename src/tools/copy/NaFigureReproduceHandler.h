#pragma once

#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "tools/copy/NaFigureReproduceDlg.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewFigureBase;
class Na3DViewManager;
class Na3DViewMaterial;
class NaArrowDrawObject;
class NaFrameDrawObject;

// The repeated copy tool (mode 30): holds the figures to copy and the dialog, and lets the mouse
// give the values of the dialog's active page in the views: two clicks the move of each copy, three
// clicks the rotation centre and angles, a drag the scale factors (a factor grows by 1 when the
// mouse moves by half the figures' box along that axis), two clicks the mirror centre and
// direction. White arrows and a box frame show what was picked. The tool changes nothing itself:
// the dialog's "複製実行" makes the copies. The undo history is off while it runs.
class NaFigureReproduceHandler : public Na3DViewHandler {
public:
    NaFigureReproduceHandler(Na3DViewManager* manager,
                             const std::vector<Na3DViewFigureBase*>& figures);
    ~NaFigureReproduceHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;

    // The centre of the figures' box in the user system; components that only rounding keeps
    // from 0 are 0.
    void getFigureCentre(Na3DPoint& centre) const;
    // The dialog's page changed: the page's arrows or frame are shown, clicked points forgotten.
    void onPageChanged();
    // A picked point (world) for the active page; public so that typed points can drive it too.
    void addReferencePoint(const Na3DPoint& p);
    // The right button on the move, rotate and mirror pages: the last point is forgotten.
    void removeReferencePoint();

    const std::vector<Na3DViewFigureBase*>& figures() const { return m_figures; }
    NaFigureReproduceDlg* dialog() const { return m_dialog; }
    int pointCount() const { return m_pointCount; }
    const double* box() const { return m_box; }
    NaArrowDrawObject* arrow(int k) const { return m_arrows[k].get(); }
    NaFrameDrawObject* frame() const { return m_frame.get(); }

private:
    int page() const;
    void startDrag(const QPoint& point, Na3DView* view);
    void endDrag();

    Na3DViewManager* m_manager;
    NaXorOverlay m_band;
    QPoint m_press;
    bool m_dragging = false;
    std::vector<Na3DViewFigureBase*> m_figures;
    double m_box[6];
    bool m_firstTime = true;
    int m_pointCount = 0;
    // The first clicked point; during a scale drag, the factors when it began.
    Na3DPoint m_first{0, 0, 0};
    Na3DPoint m_second{0, 0, 0};
    QPointer<NaFigureReproduceDlg> m_dialog;
    std::unique_ptr<Na3DViewMaterial> m_material;
    std::unique_ptr<NaArrowDrawObject> m_arrows[4];
    std::unique_ptr<NaFrameDrawObject> m_frame;
};
