#pragma once

#include "figures/basic/NaLightProperties.h"
#include "figures/basic/ui/NaPropertyDialog.h"

class QCheckBox;
class QLabel;
class QScrollBar;

// The detail dialogs of the light property dialog. Each edits a copy of the light's fields and
// writes them back only on OK.

// "スポットライトの詳細": spread angle in degrees (0..180) and "四角".
class NaLightDetailsSpotDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaLightDetailsSpotDlg(NaLightProperties& values, QWidget* parent = nullptr);
    void done(int r) override;

private:
    NaLightProperties& m_target;
    NaLightProperties m_copy;
};

// "ビーム光源の詳細": size ("長さ：" while square, else "半径：") and "四角"; OK refuses a size
// of 0 or less.
class NaLightDetailsBeamDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaLightDetailsBeamDlg(NaLightProperties& values, QWidget* parent = nullptr);
    void done(int r) override;

private:
    NaLightProperties& m_target;
    NaLightProperties m_copy;
};

// "線光源の詳細": "計算の精度：" (an integer of 1 or more).
class NaLightDetailsLineDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaLightDetailsLineDlg(NaLightProperties& values, QWidget* parent = nullptr);
    void done(int r) override;

private:
    NaLightProperties& m_target;
    NaLightProperties m_copy;
};

// "面光源の詳細": "一辺の長さ：" and "計算精度：".
class NaLightDetailsAreaDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaLightDetailsAreaDlg(NaLightProperties& values, QWidget* parent = nullptr);
    void done(int r) override;

private:
    NaLightProperties& m_target;
    NaLightProperties m_copy;
};

// "光源の減衰の詳細": the three attenuation coefficients, "中心からずれるに従って減衰" (spot and
// beam lights only) and the percentage at which that weakening starts, with its scroll bar.
class NaLightDetailsDlg : public NaPropertyDialog {
    Q_OBJECT
public:
    NaLightDetailsDlg(NaLightProperties& values, QWidget* parent = nullptr);
    void done(int r) override;

private:
    void updateEnabling();

    NaLightProperties& m_target;
    NaLightProperties m_copy;
    NaPropertyNumber m_percent;
    QCheckBox* m_offCentre;
    QLabel* m_startLabel;
    QLabel* m_percentSign;
    Na3DViewInputEdit* m_percentEdit;
    QScrollBar* m_scroll;
    bool m_spotOrBeam;
};
