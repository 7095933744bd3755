#pragma once

#include "foundation/Na3DPoint.h"

#include <QPointer>
#include <cstdint>

#include "tools/transform/NaMeasureDialogs.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;

// The position tool: a click of either button shows the snapped point under the mouse.
class NaMeasurePositionHandler : public Na3DViewHandler {
public:
    explicit NaMeasurePositionHandler(Na3DViewManager* manager);
    ~NaMeasurePositionHandler() override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }
    NaMeasurePositionDlg* panel() const { return m_panel; }

private:
    Na3DViewManager* m_manager;
    QPointer<NaMeasurePositionDlg> m_panel;
};

// The length tool: two left clicks give the points; a rubber band follows the mouse from the
// first; a right click drops the first point.
class NaMeasureLengthHandler : public Na3DViewHandler {
public:
    explicit NaMeasureLengthHandler(Na3DViewManager* manager);
    ~NaMeasureLengthHandler() override;
    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }
    NaMeasureLengthDlg* panel() const { return m_panel; }

private:
    Na3DViewManager* m_manager;
    QPointer<NaMeasureLengthDlg> m_panel;
    bool m_waitingForStart = true;
    NaXorOverlay m_band;
};

// The angle tool: three left clicks give the vertex and the two directions; a right click steps
// back one point.
class NaMeasureAngleHandler : public Na3DViewHandler {
public:
    explicit NaMeasureAngleHandler(Na3DViewManager* manager);
    ~NaMeasureAngleHandler() override;
    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }
    NaMeasureAngleDlg* panel() const { return m_panel; }

private:
    Na3DViewManager* m_manager;
    QPointer<NaMeasureAngleDlg> m_panel;
    int m_state = 0;
    Na3DPoint m_points[3];
    NaXorOverlay m_band;
};
