#pragma once

#include <QPointer>

#include "app/CMainFrame.h"
#include "viewmanager/NaToolPaneHost.h"

// The main frame's nine docking tool panes as the view manager shows and hides them. The panes'
// dialogs belong to later parts of the program: until one is placed in its pane there is nothing
// to refresh and no animation to stop.
class NaFramePaneHost : public NaToolPaneHost {
public:
    explicit NaFramePaneHost(CMainFrame* frame) : frame_(frame) {}

    bool isToolPaneVisible(int index) override;
    bool hasToolPaneContent(int index) const override;
    void setToolPaneVisible(int index, bool visible) override;
    void refreshToolPane(int index) override { (void)index; }
    void stopAnimationPlayback() override {}

private:
    QWidget* pane(int index) const;
    QPointer<CMainFrame> frame_;
};
