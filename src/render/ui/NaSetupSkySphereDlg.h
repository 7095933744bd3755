#pragma once

#include "render/ui/NaSetupImageDlgBase.h"

class CTalvixDoc;
class Na3DViewInputEdit;
class QCheckBox;

// "天球画像の設定": the panorama looked up by viewing direction in the views and in renders,
// with "表示", "画像の補間", "開始位置：" and "枚数：" (signed reals, not checked further).
class NaSetupSkySphereDlg : public NaSetupImageDlgBase {
    Q_OBJECT
public:
    NaSetupSkySphereDlg(const CTalvixDoc& document, QWidget* parent = nullptr);

    bool showInViews() const;
    bool interpolate() const;
    float startPosition() const { return m_start; }
    float count() const { return m_count; }
    QCheckBox* showBox() const { return m_show; }
    QCheckBox* interpolateBox() const { return m_interpolate; }
    Na3DViewInputEdit* startEdit() const { return m_startEdit; }
    Na3DViewInputEdit* countEdit() const { return m_countEdit; }

    // Reads the two edits; a text that is no number keeps the dialog open with a message.
    void accept() override;

private:
    QCheckBox* m_show;
    QCheckBox* m_interpolate;
    Na3DViewInputEdit* m_startEdit;
    Na3DViewInputEdit* m_countEdit;
    float m_start = 0, m_count = 1;
};

// OK of the dialog: the document takes the picture and its options and the views show them.
void naApplySkyImage(CTalvixDoc& document, NaSetupSkySphereDlg& dialog);
