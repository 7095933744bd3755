#pragma once

#include <QPoint>
#include <vector>

#include "viewmanager/Na3DViewHandler.h"
#include "viewmanager/NaDragGesture.h"

class Na3DViewManager;
class QPushButton;

// What the path copy and the vertex copy share: the figures selected when the tool starts are
// the sources; the tool remembers the whole selection, clears it and lets the user select the
// targets in the views (left click or rectangle selects, with Shift adding to the selection; the
// right button deselects). The dialog's OK turns the current selection into targets. When the
// tool ends, every figure that existed at its start gets its selected flag back; figures added
// since (the copies) keep theirs. The undo history is off while it runs.
class NaCopyTargetHandler : public Na3DViewHandler {
public:
    NaCopyTargetHandler(Na3DViewManager* manager, const std::vector<int>& sources);
    ~NaCopyTargetHandler() override;

    void drawOverlay(Na3DView* view) override;
    void onLButtonDown(const QPoint& point, Na3DView* view) override;
    void onRButtonDown(const QPoint& point, Na3DView* view) override;
    void onMouseMove(const QPoint& point, Na3DView* view) override;
    void onLButtonUp(const QPoint& point, Na3DView* view) override;
    void onRButtonUp(const QPoint& point, Na3DView* view) override;
    void onCaptureChanged(Na3DView* view) override;
    QCursor getCursor() override;

    // Enables the dialog's OK while a figure that can be a target is selected.
    void updateOkButton();

    const std::vector<int>& sources() const { return m_sources; }
    const std::vector<bool>& savedSelection() const { return m_saved; }

protected:
    // Whether a figure of this kind can be a target.
    virtual bool acceptsKind(int type) const = 0;
    // Whether a left pick redraws the views even when it selected nothing.
    virtual bool redrawOnAnyPick() const = 0;
    virtual QPushButton* okButton() const = 0;
    // The derived tool calls it once its dialog exists.
    void started();

    Na3DViewManager* m_manager;

private:
    void pick(const QPoint& point, Na3DView* view, bool left);

    NaDragGesture m_gesture;
    std::vector<bool> m_saved;
    std::vector<int> m_sources;
};
