#pragma once

#include <functional>

#include "tools/generate/ui/NaGenerateToolDlg.h"

class QCheckBox;
class QPushButton;

// The modeless dialog of the cut ("図形を切断") and edge slit ("辺の切断") tools: the Cut
// button (enabled while the cut line has two points), closing the line, snapping to the drawing
// plane's grid, front side only and, for the cut, connecting subdivision surfaces. Each tool keeps
// its own check boxes for the rest of the run. Enter and Escape end the tool.
class NaCutDlg : public NaGenerateToolDlg {
    Q_OBJECT
public:
    explicit NaCutDlg(bool edgeSlit);
    ~NaCutDlg() override;

    bool closesLine() const;
    bool snapsToGrid() const;
    bool frontOnly() const;
    bool connects() const;

    std::function<void()> cut;

    QPushButton* cutButton;
    QCheckBox* closeCheck;
    QCheckBox* gridCheck;
    QCheckBox* frontCheck;
    QCheckBox* connectCheck = nullptr;

private:
    bool m_edgeSlit;
};
