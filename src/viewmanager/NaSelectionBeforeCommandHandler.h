#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DViewManager;
class NaSelectionBeforeCommandDlg;

// The tool that lets the user choose the figures a document command needs (mode 85). It runs
// while the view manager's nested loop waits; its dialogs' OK and Cancel end the wait. The
// selection steps made meanwhile are undo steps; Cancel takes them back.
class NaSelectionBeforeCommandHandler : public Na3DViewHandler {
public:
    // The history position is saved here and the initial clearing registered, so the caller ends
    // the previous tool before constructing this one.
    NaSelectionBeforeCommandHandler(Na3DViewManager* manager, const std::vector<int>& wholeTypes,
                                    const std::vector<int>& partTypes, bool anyType, bool wantWhole,
                                    bool wantPart, const std::wstring& caption,
                                    const std::wstring& message);
    ~NaSelectionBeforeCommandHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    void getPrompt(std::wstring& text) override;
    QCursor getCursor() override;
    bool allowsHistory() override { return true; }

    bool isPartMode() const { return m_partMode; }
    NaSelectionBeforeCommandDlg* figureDialog() const { return m_figureDlg; }
    NaSelectionBeforeCommandDlg* partDialog() const { return m_partDlg; }
    int savedHistoryPosition() const { return m_savedHistory; }
    // Ends the wait as the dialogs' OK (0) or Cancel (1) do.
    void finish(int result);
    // The wait was cancelled from outside (a command arrived): the end undoes as Cancel does.
    void markCancelled() {
        m_finished = true;
        m_result = 1;
    }
    void switchToPartMode();
    void switchToFigureMode();
    void updateOkButtons();

    // The messages of the two dialogs for a request.
    static std::wstring figureMessage(const std::vector<int>& wholeTypes, bool anyType,
                                      const std::wstring& message);
    static std::wstring partMessage(const std::vector<int>& partTypes, bool anyType,
                                    const std::wstring& message);

private:
    void press(const QPoint& point, Na3DView* view, bool left);
    void release(const QPoint& point, Na3DView* view, bool left);

    Na3DViewManager* m_manager;
    std::vector<int> m_wholeTypes, m_partTypes;
    bool m_anyType, m_wantWhole, m_wantPart;
    NaSelectionBeforeCommandDlg* m_figureDlg;
    NaSelectionBeforeCommandDlg* m_partDlg;
    bool m_partMode = false;
    int m_selectionMode = 0;
    // A lasso keeps every move and is drawn again whole in the view the mouse is over.
    NaDragGesture m_gesture{m_manager, {0, true}};
    int m_savedHistory = 0;
    bool m_finished = false;
    int m_result = 2;
};
