#pragma once

#include <QPointer>

#include "viewmanager/Na3DViewHandler.h"

class Na3DViewManager;
#include "navigation/ui/NaSetPerspectiveDlg.h"

// Tool mode 10: the main view goes into perspective; a left drag sets the distance from the eye
// to the screen, a right drag the perspective angle (right or up enlarges), both shown live and
// in the dialog, which also takes typed values. Ending the tool keeps the dialog's values, or
// after Cancel those the tool found; the view stays in perspective either way. Nothing is
// recorded for undo.
class NaSetPerspectiveHandler : public Na3DViewHandler {
public:
    explicit NaSetPerspectiveHandler(Na3DViewManager* manager);
    ~NaSetPerspectiveHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    NaSetPerspectiveDlg* dialog() const { return m_dialog; }

private:
    void press(const QPoint& point, Na3DView* view, bool distance);
    void apply();

    Na3DViewManager* m_manager;
    QPointer<NaSetPerspectiveDlg> m_dialog;
    bool m_distanceDrag = false, m_angleDrag = false;
    QPoint m_press;
    double m_startAngle = 20, m_startDistance = 1;
    double m_pressAngle = 20, m_pressDistance = 1;
};
