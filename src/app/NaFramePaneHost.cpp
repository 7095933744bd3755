/*
 * Passes requests on to the frame's tool panes, which are addressed by fixed indexes. Questions
 * about showing go through pane(), while messages for the hosted window go through content(). If
 * the frame, pane or content is missing, commands do nothing and queries give null, false or -1.
 */
#include "app/NaFramePaneHost.h"

#include "app/NaFramePane.h"
#include "resources/NaFrameTables.h"
#include "viewmanager/NaToolWindow.h"
#include "viewmanager/NaToolPaneContent.h"

QWidget* NaFramePaneHost::pane(int index) const {
    if (!frame_ || index < 0 || index >= NaFrameTables::ToolPaneCount) return nullptr;
    return frame_->toolPane(index);
}

bool NaFramePaneHost::hasToolPaneContent(int index) const {
    if (!frame_ || index < 0 || index >= NaFrameTables::ToolPaneCount) return false;
    const Na3DViewFramePane* p = frame_->toolPane(index);
    // True for any hosted window, even one that content() cannot use because it is no
    // NaToolPaneContent.
    return p && p->hostedWindow() != nullptr;
}

bool NaFramePaneHost::isToolPaneVisible(int index) {
    const QWidget* p = pane(index);
    return p && p->isVisible();
}

bool NaFramePaneHost::isToolPaneInSight(int index) {
    const QWidget* p = pane(index);
    // Qt still counts a minimized window as visible, hence the extra test.
    return p && p->isVisible() && !p->isMinimized();
}

bool NaFramePaneHost::isToolPaneInFront(int index) {
    if (!isToolPaneInSight(index)) return false;
    const QWidget* p = pane(index);
    // A docked pane is no window of its own, so being in sight is enough; only a floating one is
    // checked against other windows.
    return !p->isWindow() || NaToolWindow::inFront(p);
}

void NaFramePaneHost::setToolPaneVisible(int index, bool visible) {
    QWidget* p = pane(index);
    if (!p) return;
    // Showing alone would leave the window minimized. Only that bit is cleared, so a maximized
    // pane stays maximized.
    if (visible && p->isMinimized()) p->setWindowState(p->windowState() & ~Qt::WindowMinimized);
    p->setVisible(visible);
    if (!visible) return;
    // Shown again over whatever covers it.
    if (p->isWindow()) p->raise();
    p->setFocus();
}

NaToolPaneContent* NaFramePaneHost::content(int index) const {
    if (!frame_ || index < 0 || index >= NaFrameTables::ToolPaneCount) return nullptr;
    const Na3DViewFramePane* p = frame_->toolPane(index);
    // The hosted window is known only as a QWidget; the cast gives null when there is none or it
    // lacks this interface.
    return p ? dynamic_cast<NaToolPaneContent*>(p->hostedWindow()) : nullptr;
}

void NaFramePaneHost::refreshToolPane(int index) {
    if (NaToolPaneContent* c = content(index)) c->refreshPane();
}

void NaFramePaneHost::selectMaterialEntry(int index) {
    if (NaToolPaneContent* c = content(5)) c->selectEntry(index);
}

void NaFramePaneHost::selectTextureEntry(int index) {
    if (NaToolPaneContent* c = content(6)) c->selectEntry(index);
}

void NaFramePaneHost::showMaterialInEditor(Na3DViewMaterial* material) {
    if (NaToolPaneContent* c = content(4)) c->showMaterial(material);
}

int NaFramePaneHost::materialListIndex() {
    NaToolPaneContent* c = content(5);
    // -1 stands for a missing list as opposed to entry 0.
    return c ? c->currentEntry() : -1;
}

void NaFramePaneHost::refreshMaterialPanes(Na3DViewMaterial* changed) {
    // Only a shown pane refreshes; a hidden one catches up when it is shown.
    if (isToolPaneVisible(5))
        if (NaToolPaneContent* c = content(5)) c->materialsChanged(changed);
    if (isToolPaneVisible(4))
        if (NaToolPaneContent* c = content(4)) c->materialsChanged(changed);
}

void NaFramePaneHost::refreshMaterialUsedMarks() {
    // Unlike refreshMaterialPanes(), this reaches the pane even while it is hidden.
    if (NaToolPaneContent* c = content(5)) c->sceneChanged();
}

void NaFramePaneHost::refreshTextureListPane() {
    if (NaToolPaneContent* c = content(6)) c->textureListChanged();
}

void NaFramePaneHost::selectGroup(Na3DViewFigureGroup* group, bool selected) {
    // The group pane and, when shown, the animation pane mark the group.
    if (NaToolPaneContent* c = content(3)) c->selectGroup(group, selected);
    if (isToolPaneVisible(7))
        if (NaToolPaneContent* c = content(7)) c->selectGroup(group, selected);
}

// Must address the same panes as selectGroup(), or marks set there would remain.
void NaFramePaneHost::clearGroupSelection() {
    if (NaToolPaneContent* c = content(3)) c->clearGroupSelection();
    if (isToolPaneVisible(7))
        if (NaToolPaneContent* c = content(7)) c->clearGroupSelection();
}
