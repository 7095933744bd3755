#pragma once

#include <vector>

class Na3DViewFigureBase;
class Na3DViewFigureGroup;
class Na3DViewMaterial;

// The nine docking tool panes belong to the main frame, which hosts their dialogs. The view
// manager shows, hides and refreshes them through this interface.
//
// Pane indices: 0 viewpoint angles, 1 control panel, 2 eye positions, 3 groups and joints,
// 4 material setup, 5 material list, 6 texture list, 7 key-frame animation, 8 user coordinate
// systems.
class NaToolPaneHost {
public:
    virtual ~NaToolPaneHost() = default;

    virtual bool isToolPaneVisible(int index) = 0;
    // Whether the user sees the pane: shown, and not minimised on its own by a window manager.
    // A pane shown but out of sight is brought back by its menu item, not hidden.
    virtual bool isToolPaneInSight(int index) { return isToolPaneVisible(index); }
    // Whether the pane is in sight and in front: a floating pane behind another window of the
    // program is brought forward by its menu item, not hidden.
    virtual bool isToolPaneInFront(int index) { return isToolPaneInSight(index); }
    // Whether the pane holds its dialog (the folder that owns the dialog places it there; an
    // empty pane is not offered).
    virtual bool hasToolPaneContent(int index) const {
        (void)index;
        return true;
    }
    // Shows or hides the pane (delayed layout, no activation) and gives it the keyboard focus.
    virtual void setToolPaneVisible(int index, bool visible) = 0;
    // Brings the pane's dialog up to date before it is shown (pane 1 has nothing to refresh).
    virtual void refreshToolPane(int index) = 0;
    // Pane 7 only: ends a running animation playback before the pane is hidden.
    virtual void stopAnimationPlayback() = 0;
    // Group pane (and animation pane when shown): mark a group as selected or not, or clear.
    virtual void selectGroup(Na3DViewFigureGroup* group, bool selected) {
        (void)group;
        (void)selected;
    }
    virtual void clearGroupSelection() {}
    // Material list (pane 5) and texture list (pane 6): the entry to show as current, -1 none.
    virtual void selectMaterialEntry(int index) { (void)index; }
    virtual void selectTextureEntry(int index) { (void)index; }
    // Material setup (pane 4): the material to show.
    virtual void showMaterialInEditor(Na3DViewMaterial* material) { (void)material; }
    // Material list (pane 5): its current row, -1 without one.
    virtual int materialListIndex() { return -1; }
    // At a paint after the document marked what changed: the material panes (the one changed
    // material, or null for all), the material list's used marks, the texture list.
    virtual void refreshMaterialPanes(Na3DViewMaterial* changed) { (void)changed; }
    virtual void refreshMaterialUsedMarks() {}
    virtual void refreshTextureListPane() {}
    // The animation pane drops its camera path when that figure is not among `figures`.
    virtual void dropMissingCameraPath(const std::vector<Na3DViewFigureBase*>& figures) {
        (void)figures;
    }
};
