#include "commands/ui/NaMeshSmoothingDlgs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "commands/ui/NaDialogExchange.h"

using namespace NaDialogExchange;

namespace {

// The count of steps: typed from 0 to 10, stepped by the arrow keys within that range.
Na3DViewInputEdit* makeStepsEdit(QWidget* parent, int value) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setValueKind(NaInputEditLogic::UnsignedInt);
    e->setIntRange(0, true, 10, true);
    writeInt(e, value);
    return e;
}

Na3DViewInputEdit* makeAngleEdit(QWidget* parent, float value) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setValueKind(NaInputEditLogic::UnsignedReal);
    e->setRealRange(0.0, true, 180.0, true);
    writeReal(e, value);
    return e;
}

QHBoxLayout* angleRow(QLabel* label, Na3DViewInputEdit* edit, QLabel* unit) {
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edit);
    row->addWidget(unit);
    return row;
}

}  // namespace

NaRoundMeshOptions& NaRoundPolyMeshWithSubdivSurfaceDlg::remembered() {
    static NaRoundMeshOptions values;
    return values;
}

NaRoundPolyMeshWithSubdivSurfaceDlg::NaRoundPolyMeshWithSubdivSurfaceDlg(QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    setWindowTitle(QStringLiteral("三角形メッシュを丸める"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("分割の種類："), this);
    auto* kinds = new QVBoxLayout(group);
    const QString texts[3] = {QStringLiteral("Catmull-Clark曲面"),
                              QStringLiteral("Doo-Sabin曲面（テクスチャは削除されます。）"),
                              QStringLiteral("Loop曲面")};
    for (int k = 0; k < 3; ++k) {
        m_kinds[k] = new QRadioButton(texts[k], group);
        kinds->addWidget(m_kinds[k]);
        connect(m_kinds[k], &QRadioButton::clicked, this, [this] { enableControls(); });
    }
    m_kinds[std::clamp(m_options.kind, 0, 2)]->setChecked(true);
    layout->addWidget(group);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("丸める回数："), this));
    m_steps = makeStepsEdit(this, m_options.steps);
    row->addWidget(m_steps);
    layout->addLayout(row);
    m_join = new QCheckBox(QStringLiteral("隣り合う三角形を四角形にして計算"), this);
    m_join->setChecked(m_options.joinQuads != 0);
    layout->addWidget(m_join);
    m_angleLabel = new QLabel(QStringLiteral("許容角度："), this);
    m_angle = makeAngleEdit(this, m_options.angle);
    m_unitLabel = new QLabel(QStringLiteral("度"), this);
    layout->addLayout(angleRow(m_angleLabel, m_angle, m_unitLabel));
    layout->addWidget(okCancel(this));
    connect(m_join, &QCheckBox::clicked, this, [this] { enableControls(); });
    enableControls();
}

void NaRoundPolyMeshWithSubdivSurfaceDlg::enableControls() {
    const bool loop = m_kinds[2]->isChecked();
    m_join->setEnabled(!loop);
    const bool angle = !loop && m_join->isChecked();
    m_angle->setEnabled(angle);
    m_angleLabel->setEnabled(angle);
    m_unitLabel->setEnabled(angle);
}

void NaRoundPolyMeshWithSubdivSurfaceDlg::accept() {
    NaRoundMeshOptions o = m_options;
    for (int k = 0; k < 3; ++k)
        if (m_kinds[k]->isChecked()) o.kind = k;
    if (!readInt(m_steps, o.steps)) return;
    o.steps = std::clamp(o.steps, 0, 10);
    o.joinQuads = m_join->isChecked() ? 1 : 0;
    if (!readFloat(m_angle, o.angle)) return;
    o.angle = std::clamp(o.angle, 0.0f, 180.0f);
    m_options = o;
    remembered() = o;
    QDialog::accept();
}

NaFlattenMeshOptions& NaFlattenPolyMeshWithSubdivSurfaceDlg::remembered() {
    static NaFlattenMeshOptions values;
    return values;
}

NaFlattenPolyMeshWithSubdivSurfaceDlg::NaFlattenPolyMeshWithSubdivSurfaceDlg(QWidget* parent)
    : QDialog(parent), m_options(remembered()) {
    setWindowTitle(QStringLiteral("三角形メッシュの凹凸を減らす"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("回数："), this));
    m_steps = makeStepsEdit(this, m_options.steps);
    row->addWidget(m_steps);
    layout->addLayout(row);
    m_join = new QCheckBox(QStringLiteral("隣り合う三角形を四角形にして計算"), this);
    m_join->setChecked(m_options.joinQuads != 0);
    layout->addWidget(m_join);
    m_angleLabel = new QLabel(QStringLiteral("許容角度："), this);
    m_angle = makeAngleEdit(this, m_options.angle);
    m_unitLabel = new QLabel(QStringLiteral("度"), this);
    layout->addLayout(angleRow(m_angleLabel, m_angle, m_unitLabel));
    layout->addWidget(okCancel(this));
    connect(m_join, &QCheckBox::clicked, this, [this] { enableControls(); });
    enableControls();
}

void NaFlattenPolyMeshWithSubdivSurfaceDlg::enableControls() {
    const bool on = m_join->isChecked();
    m_angle->setEnabled(on);
    m_angleLabel->setEnabled(on);
    m_unitLabel->setEnabled(on);
}

void NaFlattenPolyMeshWithSubdivSurfaceDlg::accept() {
    NaFlattenMeshOptions o = m_options;
    if (!readInt(m_steps, o.steps)) return;
    o.steps = std::clamp(o.steps, 0, 10);
    o.joinQuads = m_join->isChecked() ? 1 : 0;
    if (!readFloat(m_angle, o.angle)) return;
    o.angle = std::clamp(o.angle, 0.0f, 180.0f);
    m_options = o;
    remembered() = o;
    QDialog::accept();
}
