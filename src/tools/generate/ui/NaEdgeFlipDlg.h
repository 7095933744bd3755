#pragma once

#include <functional>

#include "tools/generate/ui/NaGenerateToolDlg.h"

class QCheckBox;

// The modeless dialog of the edge flip tool ("辺の交換"): whether a flip that would change the
// texture is refused (on at the first use, remembered for the rest of the run). Enter and
// Escape end the tool.
class NaEdgeFlipDlg : public NaGenerateToolDlg {
    Q_OBJECT
public:
    NaEdgeFlipDlg();
    ~NaEdgeFlipDlg() override;

    bool keepsTextures() const;

    QCheckBox* keepTexturesCheck;

public slots:
};
