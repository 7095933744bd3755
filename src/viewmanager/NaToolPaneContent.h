#pragma once

class Na3DViewFigureGroup;
class Na3DViewMaterial;

// What the dialog hosted in a tool pane offers the view manager (through the main frame's pane
// host): the material list (pane 5), the material editor (pane 4) and the texture list (pane 6)
// implement it. Every operation has a harmless default.
class NaToolPaneContent {
public:
    virtual ~NaToolPaneContent() = default;
    // Brings the dialog up to date before the pane is shown.
    virtual void refreshPane() {}
    // List panes: the entry to show as current (-1 none), and the current one.
    virtual void selectEntry(int index) { (void)index; }
    virtual int currentEntry() const { return -1; }
    // The editor: the material to edit.
    virtual void showMaterial(Na3DViewMaterial* material) { (void)material; }
    // The document marked its material list changed: `changed` is the one changed material, or
    // null for all of them.
    virtual void materialsChanged(Na3DViewMaterial* changed) { (void)changed; }
    // The document marked its scene or its texture list changed.
    virtual void sceneChanged() {}
    virtual void textureListChanged() {}
    // The group pane: mark a group's item as selected or not (a joint figure was picked), or
    // clear the marks.
    virtual void selectGroup(Na3DViewFigureGroup* group, bool selected) {
        (void)group;
        (void)selected;
    }
    virtual void clearGroupSelection() {}
};
