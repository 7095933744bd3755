#pragma once

#include "foundation/Na3DPoint.h"
#include "navigation/NaDialogToolHandler.h"

#include "navigation/ui/NaSetViewpointPosDlg.h"

// Tool mode 28: the point the views look at, typed or picked with either button (a red marker
// shows it); Apply and OK move the views' target there, Cancel puts it back. A double click
// acts as OK. Nothing is recorded for undo.
class NaSetViewpointPosHandler : public NaDialogToolHandler<NaSetViewpointPosDlg> {
public:
    explicit NaSetViewpointPosHandler(Na3DViewManager* manager);
    ~NaSetViewpointPosHandler() override;

    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void getPrompt(std::wstring& text) override;

private:
    void pick(const QPoint& point, Na3DView* view);

    Na3DPoint m_startTarget{0, 0, 0};
};
