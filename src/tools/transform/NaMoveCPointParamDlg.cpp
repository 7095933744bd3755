#include "tools/transform/NaMoveCPointParamDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Remembered while the program runs.
struct Remembered {
    int mode = 0;
    double radius = 10, axisLength = 10;
    int radial = 0, axial = 0;
};
Remembered g_values;

}  // namespace

NaMoveCPointParamDlg::NaMoveCPointParamDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("制御点の移動")),
      m_mode(g_values.mode),
      m_radius(g_values.radius),
      m_axisLength(g_values.axisLength),
      m_radial(g_values.radial),
      m_axial(g_values.axial) {
    setObjectName(QStringLiteral("207"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_modes[0] = new QRadioButton(QStringLiteral("点移動"), this);
    m_modes[0]->setObjectName(QStringLiteral("1316"));
    m_modes[1] = new QRadioButton(QStringLiteral("大域変形"), this);
    m_modes[1]->setObjectName(QStringLiteral("1317"));
    auto* deselect = new QPushButton(QStringLiteral("選択解除"), this);
    deselect->setObjectName(QStringLiteral("1705"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("2"));
    top->addWidget(m_modes[0]);
    top->addWidget(m_modes[1]);
    top->addWidget(deselect);
    top->addWidget(close);
    outer->addLayout(top);

    auto* moveBox = new QGroupBox(QStringLiteral("移動量"), this);
    moveBox->setObjectName(QStringLiteral("1487"));
    auto* moveGrid = new QGridLayout(moveBox);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int ids[3] = {1170, 1171, 1172};
    for (int k = 0; k < 3; ++k) {
        auto* l = makeLabel(moveBox, 1670 + k, QString::fromUtf8(names[k]));
        m_edits[k] = makeEdit(moveBox, ids[k], 3);
        colourAxis(l, m_edits[k], k);
        moveGrid->addWidget(l, k, 0);
        moveGrid->addWidget(m_edits[k], k, 1);
    }
    m_apply = new QPushButton(QStringLiteral("適用"), moveBox);
    m_apply->setObjectName(QStringLiteral("1333"));
    auto* zero = new QPushButton(QStringLiteral("0"), moveBox);
    zero->setObjectName(QStringLiteral("1621"));
    moveGrid->addWidget(m_apply, 3, 1);
    moveGrid->addWidget(zero, 3, 0);
    outer->addWidget(moveBox);

    auto* falloffGrid = new QGridLayout;
    const char* profileLabels[2] = {"半径方向の移動：", "軸方向の移動："};
    const int profileIds[2] = {1727, 1728};
    for (int k = 0; k < 2; ++k) {
        m_profiles[k] = new QComboBox(this);
        m_profiles[k]->setObjectName(QString::number(profileIds[k]));
        for (const char* item : {"スプライン", "２次曲線", "直線", "一定"})
            m_profiles[k]->addItem(QString::fromUtf8(item));
        falloffGrid->addWidget(new QLabel(QString::fromUtf8(profileLabels[k]), this), k, 0);
        falloffGrid->addWidget(m_profiles[k], k, 1);
    }
    m_edits[3] = makeEdit(this, 1143, 4);
    m_edits[4] = makeEdit(this, 1222, 4);
    falloffGrid->addWidget(makeLabel(this, 1318, QStringLiteral("円柱の半径：")), 2, 0);
    falloffGrid->addWidget(m_edits[3], 2, 1);
    falloffGrid->addWidget(makeLabel(this, 1319, QStringLiteral("軸の長さ：")), 3, 0);
    falloffGrid->addWidget(m_edits[4], 3, 1);
    outer->addLayout(falloffGrid);
    for (QPushButton* b : {deselect, close, m_apply, zero}) b->setAutoDefault(false);

    m_modes[m_mode]->setChecked(true);
    m_profiles[0]->setCurrentIndex(m_radial);
    m_profiles[1]->setCurrentIndex(m_axial);
    setValue(m_edits[3], m_radius);
    setValue(m_edits[4], m_axisLength);
    showMove(Na3DPoint(0, 0, 0));
    enableMoveEdits(false);

    for (int k = 0; k < 2; ++k)
        connect(m_modes[k], &QRadioButton::clicked, this, [this, k] { m_mode = k; });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (readFields() && onApply) onApply();
    });
    connect(zero, &QPushButton::clicked, this, [this] {
        if (onZero) onZero();
    });
    connect(deselect, &QPushButton::clicked, this, [this] {
        if (onDeselect) onDeselect();
    });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    onOk = onCancel = [this] {
        if (m_manager) m_manager->endTool();
    };
}

NaMoveCPointParamDlg::~NaMoveCPointParamDlg() {
    // The cylinder as last read; the profiles as they stand.
    g_values.mode = m_mode;
    g_values.radius = m_radius;
    g_values.axisLength = m_axisLength;
    g_values.radial = m_profiles[0]->currentIndex();
    g_values.axial = m_profiles[1]->currentIndex();
}

void NaMoveCPointParamDlg::enableMoveEdits(bool on) {
    for (int k = 0; k < 3; ++k) m_edits[k]->setEnabled(on);
    m_apply->setEnabled(on);
}

void NaMoveCPointParamDlg::showMove(const Na3DPoint& m) {
    const double v[3] = {m.x, m.y, m.z};
    for (int k = 0; k < 3; ++k) setPreciseValue(m_edits[k], std::abs(v[k]) < 1e-8 ? 0.0 : v[k]);
}

bool NaMoveCPointParamDlg::readFields() {
    double v[5];
    for (int k = 0; k < 5; ++k) {
        bool ok = false;
        v[k] = m_edits[k]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[k])) {
            naMessage(QStringLiteral("数値を入力して下さい。"));
            return false;
        }
    }
    if (v[3] < 1e-6 || v[4] < 1e-6) {
        naMessage(QStringLiteral("円柱の半径と軸の長さには、0より大きい値を指定して下さい。"));
        return false;
    }
    m_typed = Na3DPoint(v[0], v[1], v[2]);
    m_radius = v[3];
    m_axisLength = v[4];
    m_radial = m_profiles[0]->currentIndex();
    m_axial = m_profiles[1]->currentIndex();
    return true;
}
