#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QPoint>

#include "viewmanager/Na3DViewHandler.h"

class CTalvixDoc;
class Na3DView;
class Na3DViewManager;
class Na3DViewSDivSurf;
class NaSDivSurfFlagDlg;

// What the crease and the cusp tools share: the history is locked while the tool runs and
// enabled again by its first edit, the modeless dialog is shown at the view's corner and ends the
// tool, and a rectangle dragged in a view picks the tool's objects. The tools differ in what they
// show, how a drag changes the selection and what the buttons record.
class NaSDivSurfFlagHandler : public Na3DViewHandler {
protected:
    // Takes the dialog; its `apply` is wired by the tool.
    NaSDivSurfFlagHandler(Na3DViewManager* manager, NaSDivSurfFlagDlg* dialog);

    // The figures of `figureIndices` that have a control mesh, into m_figures; false without a
    // document.
    bool collectFigures(const std::vector<int>& figureIndices);
    // The document for an edit, its history enabled at the first one; null without a document.
    CTalvixDoc* documentForEdit();
    void unlockHistory();
    // The dialog may be the one whose button ends the tool: it goes once its event is done.
    void releaseDialog();

    void beginDrag(const QPoint& point, Na3DView* view);
    void trackRectangle(const QPoint& point, Na3DView* view);
    void removeRectangle();
    // The tool objects (or vertex markers) below the rectangle from the drag's start to `point`,
    // at least `least` pixels a side, that index one of the `count` objects of the tool.
    std::vector<int> pickRectangle(const QPoint& point, Na3DView* view, int least, bool vertices,
                                   std::size_t count) const;

    bool m_historyNotYetEnabled = true;
    bool m_dragging = false;
    std::vector<Na3DViewSDivSurf*> m_figures;
    QPoint m_start;
    uintptr_t m_rectangle = 0;
    Na3DViewManager* m_manager;
    Na3DView* m_rectangleView = nullptr;
    NaSDivSurfFlagDlg* m_dialog;
};
