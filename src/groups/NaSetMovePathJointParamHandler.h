#pragma once

#include <QPoint>
#include <string>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DView;
class Na3DViewFigureGroup;
class Na3DViewManager;
class NaMEGroupCommand;
class NaSetMovePathJointParamDlg;

// The placement tool of a new path joint (mode 71): a click or a rectangle picks a NURBS curve,
// which becomes the joint's path and leaves the scene when the tool ends with OK, in the one
// step named after the title that also makes the joint. The selection the user had comes back
// when the tool ends; the history is off while it runs.
class NaSetMovePathJointParamHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 71;

    NaSetMovePathJointParamHandler(Na3DViewManager* manager, Na3DViewFigureGroup* joint,
                                   NaMEGroupCommand* creation, const std::wstring& title,
                                   bool commitEvenOnCancel);
    ~NaSetMovePathJointParamHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override { text = L"左：移動経路となる曲線を指定します。"; }
    QCursor getCursor() override { return QCursor(Qt::PointingHandCursor); }

    // The figure-list index picked (-1 none); the candidate of a pick (-1 none).
    int pickedCurve() const { return m_picked; }
    void takeCandidate(int index);
    NaSetMovePathJointParamDlg* dialog() const { return m_dialog; }

private:
    Na3DViewManager* m_manager;
    Na3DViewFigureGroup* m_joint;
    NaMEGroupCommand* m_creation;
    std::wstring m_title;
    bool m_commitEvenOnCancel;
    NaSetMovePathJointParamDlg* m_dialog = nullptr;
    NaDragGesture m_gesture;
    std::vector<int> m_selectedAtStart;
    int m_picked = -1;
};
