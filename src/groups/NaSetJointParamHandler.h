#pragma once

#include <QPoint>
#include <cstdint>
#include <string>

#include "foundation/Na3DPoint.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewFigureGroup;
class Na3DViewManager;
class NaMEGroupCommand;
class NaSetJointParamDlg;

// The joint placement tool (mode 70) for a new translation, rotation, scale or free rotation
// joint: two clicks in a view give its centre and axis (a rotation joint turns about the axis
// through the middle of the two points), or the dialog's typed values. OK files the new joint
// and its placement as one step named after the title; Cancel takes the joint back and leaves
// no step. The history is off while the tool runs.
class NaSetJointParamHandler : public Na3DViewHandler {
public:
    static constexpr int kMode = 70;

    NaSetJointParamHandler(Na3DViewManager* manager, Na3DViewFigureGroup* joint,
                           NaMEGroupCommand* creation, const std::wstring& title,
                           bool commitEvenOnCancel);
    ~NaSetJointParamHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDblClk(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }

    // The work of a click at a 3D point (the first or the second).
    void takePoint(const Na3DPoint& point);
    NaSetJointParamDlg* dialog() const { return m_dialog; }

private:
    Na3DViewManager* m_manager;
    Na3DViewFigureGroup* m_joint;
    NaMEGroupCommand* m_creation;
    std::wstring m_title;
    bool m_commitEvenOnCancel;
    NaSetJointParamDlg* m_dialog = nullptr;
    bool m_firstTaken = false;
    Na3DPoint m_first;
    Na3DPoint m_savedXAxis, m_savedZAxis;
    NaXorOverlay m_line;
};
