#pragma once

#include "viewmanager/Na3DViewHandler.h"

class Na3DView;
class Na3DViewManager;
class NaLightDirectionDlg;

// The editing-light direction tool (tool mode 26): a left drag in any view points the editing
// light of every view from the view's centre (along the line of sight) towards the rim of the
// view's inscribed ellipse (at right angles to it); the modeless dialog "編集用光源の方向" types
// the angles. The tool records no undo step: ending it after OK marks the document modified,
// ending it after Cancel restores the direction it found.
class NaLightDirectionHandler : public Na3DViewHandler {
public:
    explicit NaLightDirectionHandler(Na3DViewManager& manager);
    ~NaLightDirectionHandler() override;

    bool canAutoSave() override { return true; }
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override {
        text = L"左ドラッグ：編集用光源の方向を指定します。";
    }
    QCursor getCursor() override { return QCursor(Qt::CrossCursor); }
    bool allowsHistory() override { return false; }
    bool enablesHistoryOnCommand() override { return false; }

    NaLightDirectionDlg* dialog() const { return m_dialog; }

private:
    void directionFromPoint(const QPoint& point, Na3DView* view);

    NaLightDirectionDlg* m_dialog;
    bool m_dragging = false;
    Na3DViewManager& m_manager;
};

// The angles (degrees, about Y and about Z) a mouse point gives in a view of the client size:
// the centre gives (-90, 0), the rim of the inscribed ellipse and beyond an angle about Y of 0,
// the angle about Z following the direction from the centre (upwards positive).
void naLightAnglesFromPoint(double& yAngle, double& zAngle, int x, int y, int width, int height);
