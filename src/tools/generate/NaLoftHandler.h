#pragma once

#include <QPoint>
#include <cstdint>
#include <vector>

#include "tools/generate/NaLoftBuilder.h"
#include "tools/generate/NaSavedSelection.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class NaLoftDlg;

// The loft tool (mode 58): NURBS curves picked one after another (a click or a rectangle makes
// the current curve, "次へ" or a double-click appends it, "前へ" takes the last back), or selected
// before the start (then proposed in order along their centres). "完了" skins one surface through
// them and files one step "ロフト". The selection shows the current curve while the tool runs and
// comes back as it was when the tool ends.
class NaLoftHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 58;

    NaLoftHandler(Na3DViewManager* manager, const std::vector<int>& curves);
    ~NaLoftHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::PointingHandCursor); }

    void nextCurve();
    void previousCurve();
    // The sections with the current curve after them, made into a surface and filed. The list is
    // left as it was when nothing could be made.
    NaLoftResult createLoftSurface();

    NaLoftDlg* dialog() const { return m_dialog; }
    const std::vector<int>& sections() const { return m_sections; }
    int currentCurve() const { return m_current; }

private:
    void select(int index, bool on);
    void onOk();

    Na3DViewManager* m_manager;
    NaXorOverlay m_rectangle;
    QPoint m_anchor;
    bool m_dragging = false;
    int m_current = -1;
    NaSavedSelection m_savedSelection;
    std::vector<int> m_sections;
    NaLoftDlg* m_dialog = nullptr;
};
