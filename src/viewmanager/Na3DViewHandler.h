#pragma once

#include <QCursor>
#include <QPoint>
#include <string>

class Na3DView;

// The interface of every interactive tool. The view manager holds exactly one current handler,
// hands it every mouse event of every view (client pixels of the view that received the event)
// and asks it for its overlay, prompt and cursor.
//
// Ownership and commit: the manager owns the current handler and ends a tool only by deleting it,
// so a handler commits its work (registers its undo record, removes its markers and draw objects,
// gives up the mouse capture) in its destructor. A handler never deletes itself; to finish it
// calls `Na3DViewManager::endTool` and touches none of its members afterwards.
//
// The order of the operations below is fixed: every handler fills the same table.
class Na3DViewHandler {
public:
    Na3DViewHandler() = default;
    Na3DViewHandler(const Na3DViewHandler&) = delete;
    Na3DViewHandler& operator=(const Na3DViewHandler&) = delete;
    virtual ~Na3DViewHandler() = default;

    // Whether the periodic auto-save may run now.
    virtual bool canAutoSave() { return true; }
    // Transient feedback over the picture of a view that was just painted anew. A paint that only
    // shows the image the view's frame composed (a rubber band changed, a drawing pass went on)
    // is not reported: a rubber band shown there is still current.
    virtual void drawOverlay(Na3DView* view) { (void)view; }
    virtual void onLButtonDown(const QPoint& point, Na3DView* view) { (void)point, (void)view; }
    virtual void onLButtonUp(const QPoint& point, Na3DView* view) { (void)point, (void)view; }
    virtual void onLButtonDblClk(const QPoint& point, Na3DView* view) { (void)point, (void)view; }
    virtual void onRButtonDown(const QPoint& point, Na3DView* view) { (void)point, (void)view; }
    virtual void onRButtonUp(const QPoint& point, Na3DView* view) { (void)point, (void)view; }
    virtual void onRButtonDblClk(const QPoint& point, Na3DView* view) { (void)point, (void)view; }
    virtual void onMouseMove(const QPoint& point, Na3DView* view) { (void)point, (void)view; }
    // The view lost the mouse capture outside a drag of its own.
    virtual void onCaptureChanged(Na3DView* view) { (void)view; }
    // The animation time is about to change.
    virtual void onAnimationTimeChanging() {}
    virtual void beforeUndo() {}
    virtual void afterUndo() {}
    virtual void beforeRedo() {}
    virtual void afterRedo() {}
    // The status-bar text of the tool.
    virtual void getPrompt(std::wstring& text) { text.clear(); }
    // Asked often; must be cheap.
    virtual QCursor getCursor() { return QCursor(Qt::ArrowCursor); }
    // Whether undo and redo stay available while the tool is current.
    virtual bool allowsHistory() { return false; }
    // Whether registering a command re-enables the history while the tool is current.
    virtual bool enablesHistoryOnCommand() { return false; }
};
