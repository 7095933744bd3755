#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>

#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class Na3DViewSDivSurf;
class Na3DVSDivSurfVDrawObject;
class NaCommandComposite;
class NaSetupSDivSurfCuspDlg;

// The cusp tool (mode 69): every control vertex of the figures has a marker; rectangles dragged
// with the left button select markers (Shift adds), with the right button deselect them; the
// dialog's buttons make the selected vertices cusps or ordinary again, one undo step each.
class NaSetupSDivSurfCuspHandler : public Na3DViewHandler {
public:
    explicit NaSetupSDivSurfCuspHandler(Na3DViewManager* manager);
    ~NaSetupSDivSurfCuspHandler() override;

    void start(const std::vector<int>& figureIndices);
    void updateButtons();
    // The dialog's buttons: nothing while the selection is empty.
    void applyButton(bool cusp);
    void apply(bool cusp, NaCommandComposite* composite);

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override { onLButtonUp(point, view); }
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void afterUndo() override { updateButtons(); }
    void afterRedo() override { updateButtons(); }
    void getPrompt(std::wstring& text) override;

    const std::vector<Na3DVSDivSurfVDrawObject*>& markers() const { return m_markers; }
    const std::vector<int>& selection() const { return m_selection; }
    NaSetupSDivSurfCuspDlg* dialog() const { return m_dialog; }

private:
    void beginDrag(const QPoint& point, Na3DView* view, bool left);
    void removeRectangle();

    bool m_dragging = false;
    bool m_leftDrag = false;
    bool m_rightDrag = false;
    bool m_historyNotYetEnabled = true;
    QPoint m_start;
    uintptr_t m_rectangle = 0;
    Na3DView* m_rectangleView = nullptr;
    std::vector<int> m_selection;
    std::vector<Na3DViewSDivSurf*> m_figures;
    std::vector<Na3DVSDivSurfVDrawObject*> m_markers;
    NaSetupSDivSurfCuspDlg* m_dialog = nullptr;
    Na3DViewManager* m_manager;
};
