#pragma once

#include <QPoint>

#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DViewManager;
class NaPartSelDlg;

// The part selection tool: a click or a rectangle in a view selects (left) or deselects (right)
// the parts of the shown part-capable figures; Shift keeps the previous part selection. Each
// release that changes something registers one undo step. Its option dialog lives as long as
// the tool.
class NaFigurePartSelHandler : public Na3DViewHandler {
public:
    explicit NaFigurePartSelHandler(Na3DViewManager* manager);
    ~NaFigurePartSelHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaPartSelDlg* dialog() const { return m_dialog; }
    bool hasRubberBand() const { return m_gesture.hasBand(); }

private:
    void release(const QPoint& point, Na3DView* view, bool left);

    Na3DViewManager* m_manager;
    NaPartSelDlg* m_dialog;
    NaDragGesture m_gesture{m_manager};
};
