#pragma once

#include <QPointer>

#include "app/CMainFrame.h"
#include "viewmanager/NaToolPaneHost.h"

// The main frame's nine docking tool panes as the view manager shows and hides them. The panes'
// dialogs belong to the folders that own what they show (materials, groups, navigation, ...),
// which place them in their panes at start-up; the host hands the manager's refreshes to the
// hosted dialog that offers NaToolPaneContent, and does nothing for an empty pane.
class NaFramePaneHost : public NaToolPaneHost {
public:
    explicit NaFramePaneHost(CMainFrame* frame) : frame_(frame) {}

    bool isToolPaneVisible(int index) override;
    bool isToolPaneInSight(int index) override;
    bool isToolPaneInFront(int index) override;
    bool hasToolPaneContent(int index) const override;
    void setToolPaneVisible(int index, bool visible) override;
    void refreshToolPane(int index) override;
    void stopAnimationPlayback() override {}
    void selectMaterialEntry(int index) override;
    void selectTextureEntry(int index) override;
    void showMaterialInEditor(Na3DViewMaterial* material) override;
    int materialListIndex() override;
    void refreshMaterialPanes(Na3DViewMaterial* changed) override;
    void refreshMaterialUsedMarks() override;
    void refreshTextureListPane() override;
    void selectGroup(Na3DViewFigureGroup* group, bool selected) override;
    void clearGroupSelection() override;

private:
    QWidget* pane(int index) const;
    // The dialog hosted in the pane when it offers the content interface.
    class NaToolPaneContent* content(int index) const;
    QPointer<CMainFrame> frame_;
};
