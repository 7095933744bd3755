#pragma once

#include "foundation/Na3DPoint.h"

#include <QPointer>
#include <cstdint>

#include "navigation/NaNavCursors.h"
#include "tools/transform/NaMeasureDialogs.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// What the measuring tools share: their panel (`Panel`, made and shown as the tool starts), the
// picking cursor, and undo and redo staying available (they change nothing).
template <class Panel>
class NaMeasureToolHandler : public Na3DViewHandler {
public:
    QCursor getCursor() override { return naNavigationCursor(461); }
    bool allowsHistory() override { return true; }
    Panel* panel() const { return m_panel; }

protected:
    explicit NaMeasureToolHandler(Na3DViewManager* manager)
        : m_manager(manager), m_panel(new Panel(manager)) {
        m_panel->placeAndShow();
    }

    Na3DViewManager* m_manager;
    QPointer<Panel> m_panel;
};

// A measuring tool that takes its points by clicks, with a rubber band from the last point to
// the mouse; a repaint of a view takes the band off there.
template <class Panel>
class NaMeasureBandHandler : public NaMeasureToolHandler<Panel> {
public:
    void drawOverlay(Na3DView* view) override { m_band.viewPainted(view); }

protected:
    using NaMeasureToolHandler<Panel>::NaMeasureToolHandler;

    NaXorOverlay m_band;
};

// The position tool: a click of either button shows the snapped point under the mouse.
class NaMeasurePositionHandler : public NaMeasureToolHandler<NaMeasurePositionDlg> {
public:
    explicit NaMeasurePositionHandler(Na3DViewManager* manager) : NaMeasureToolHandler(manager) {}
    ~NaMeasurePositionHandler() override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
};

// The length tool: two left clicks give the points; a rubber band follows the mouse from the
// first; a right click drops the first point.
class NaMeasureLengthHandler : public NaMeasureBandHandler<NaMeasureLengthDlg> {
public:
    explicit NaMeasureLengthHandler(Na3DViewManager* manager) : NaMeasureBandHandler(manager) {}
    ~NaMeasureLengthHandler() override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;

private:
    bool m_waitingForStart = true;
};

// The angle tool: three left clicks give the vertex and the two directions; a right click steps
// back one point.
class NaMeasureAngleHandler : public NaMeasureBandHandler<NaMeasureAngleDlg> {
public:
    explicit NaMeasureAngleHandler(Na3DViewManager* manager) : NaMeasureBandHandler(manager) {}
    ~NaMeasureAngleHandler() override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;

private:
    int m_state = 0;
    Na3DPoint m_points[3];
};
