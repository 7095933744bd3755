#include "app/NaFramePaneHost.h"

#include "app/NaFramePane.h"
#include "resources/NaFrameTables.h"

QWidget* NaFramePaneHost::pane(int index) const {
    if (!frame_ || index < 0 || index >= NaFrameTables::ToolPaneCount) return nullptr;
    return frame_->toolPane(index);
}

bool NaFramePaneHost::hasToolPaneContent(int index) const {
    if (!frame_ || index < 0 || index >= NaFrameTables::ToolPaneCount) return false;
    const Na3DViewFramePane* p = frame_->toolPane(index);
    return p && p->hostedWindow() != nullptr;
}

bool NaFramePaneHost::isToolPaneVisible(int index) {
    const QWidget* p = pane(index);
    return p && p->isVisible();
}

void NaFramePaneHost::setToolPaneVisible(int index, bool visible) {
    QWidget* p = pane(index);
    if (!p) return;
    p->setVisible(visible);
    if (visible) p->setFocus();
}
