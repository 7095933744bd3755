#pragma once

#include <QPointer>

#include "app/CMainFrame.h"
#include "document/NaHistoryBar.h"

// The document's undo history drives the main frame's undo list through this: entry n of the
// list is the state with n commands in effect, the last entry the state after the newest one.
class NaFrameHistoryBar : public NaHistoryBar {
public:
    explicit NaFrameHistoryBar(CMainFrame* frame) : frame_(frame) {}

    void appendEntry(const std::wstring& name) override;
    void selectPosition(int position) override;
    void removeEntriesAfter(int position) override;
    void removeOldestEntries(int count) override;
    void enableUndoRedo(bool enabled) override;

private:
    QPointer<CMainFrame> frame_;
};
