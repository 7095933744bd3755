#pragma once

#include <QPointer>
#include <vector>

#include "tools/copy/NaCopyTargetHandler.h"
#include "tools/copy/NaPathCopyDlg.h"

// The copy along a path (mode 31): the figures selected at the start are copied along the
// segments and polylines the user selects, each copy turned to follow the path, twisted and
// scaled more and more towards the path's end; one step "経路に沿った複製".
class NaPathCopyHandler : public NaCopyTargetHandler {
public:
    NaPathCopyHandler(Na3DViewManager* manager, const std::vector<int>& sources);
    ~NaPathCopyHandler() override;

    void getPrompt(std::wstring& text) override;

    // The copies along every selected segment and polyline with the dialog's values; false,
    // nothing changed, when none is selected.
    bool copyAlongPaths();

    NaPathCopyDlg* dialog() const { return m_dialog; }

protected:
    bool acceptsKind(int type) const override;
    bool redrawOnAnyPick() const override { return false; }
    QPushButton* okButton() const override;

private:
    QPointer<NaPathCopyDlg> m_dialog;
};
