#pragma once

#include <QPointer>
#include <vector>

#include "tools/copy/NaCopyTargetHandler.h"
#include "tools/copy/NaCopyToVertexDlg.h"

// The copy onto vertices (mode 32): one copy of the figures selected at the start on every vertex
// of the figures the user selects, standing on it by the chosen base and turned to the chosen
// direction; one step "頂点の位置に複製".
class NaCopyToVertexHandler : public NaCopyTargetHandler {
public:
    NaCopyToVertexHandler(Na3DViewManager* manager, const std::vector<int>& sources);
    ~NaCopyToVertexHandler() override;

    void getPrompt(std::wstring& text) override;

    // The copies onto the vertices of every selected figure with the dialog's values; false,
    // nothing changed, when no selected figure has a vertex.
    bool copyToVertices();

    NaCopyToVertexDlg* dialog() const { return m_dialog; }

protected:
    bool acceptsKind(int type) const override;
    bool redrawOnAnyPick() const override { return true; }
    QPushButton* okButton() const override;

private:
    QPointer<NaCopyToVertexDlg> m_dialog;
};
