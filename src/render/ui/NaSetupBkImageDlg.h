#pragma once

#include "render/ui/NaSetupImageDlgBase.h"

class CTalvixDoc;
class QCheckBox;

// "背景画像の設定": the flat picture behind the edit views and behind renders, with
// "画面比率に合わせる" and "画像の補間". Starts from copies of the document's values; OK leaves
// them in the dialog for naApplyBackgroundImage.
class NaSetupBkImageDlg : public NaSetupImageDlgBase {
    Q_OBJECT
public:
    NaSetupBkImageDlg(const CTalvixDoc& document, QWidget* parent = nullptr);

    bool fitScreenRatio() const;
    bool interpolate() const;
    QCheckBox* fitBox() const { return m_fit; }
    QCheckBox* interpolateBox() const { return m_interpolate; }

private:
    QCheckBox* m_fit;
    QCheckBox* m_interpolate;
};

// OK of the dialog: the document takes the picture (or has none) and the two flags, the views
// show them, and the document counts as changed.
void naApplyBackgroundImage(CTalvixDoc& document, NaSetupBkImageDlg& dialog);
