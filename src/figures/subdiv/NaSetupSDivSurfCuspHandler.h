#pragma once

#include <vector>

#include "figures/subdiv/NaSDivSurfFlagHandler.h"
#include "figures/subdiv/ui/NaSDivSurfFlagDlgs.h"

class Na3DView;
class Na3DViewManager;
class Na3DViewSDivSurf;
class Na3DVSDivSurfVDrawObject;
class NaCommandComposite;

// The cusp tool (mode 69): every control vertex of the figures has a marker; rectangles dragged
// with the left button select markers (Shift adds), with the right button deselect them; the
// dialog's buttons make the selected vertices cusps or ordinary again, one undo step each.
class NaSetupSDivSurfCuspHandler : public NaSDivSurfFlagHandler {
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
    NaSetupSDivSurfCuspDlg* dialog() const {
        return static_cast<NaSetupSDivSurfCuspDlg*>(m_dialog);
    }

private:
    void beginDrag(const QPoint& point, Na3DView* view, bool left);

    bool m_leftDrag = false;
    bool m_rightDrag = false;
    std::vector<int> m_selection;
    std::vector<Na3DVSDivSurfVDrawObject*> m_markers;
};
