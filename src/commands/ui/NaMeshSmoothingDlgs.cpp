/*
 * Implements the rounding and flattening dialogs on a shared base that creates, reads and enables
 * the steps, quad-joining and angle fields. A derived constructor copies its remembered options,
 * calls addFields(), and then calls its own enableControls(). Later clicks reach enableControls()
 * through the virtual call. accept() in each dialog reads into a local copy and stores it in
 * m_options and the remembered values only on success.
 */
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

// Makes the angle field, limited to 0 to 180 degrees with both ends included.
Na3DViewInputEdit* makeAngleEdit(QWidget* parent, float value) {
    auto* e = new Na3DViewInputEdit(parent);
    e->setValueKind(NaInputEditLogic::UnsignedReal);
    e->setRealRange(0.0, true, 180.0, true);
    writeFloat(e, value);
    return e;
}

}  // namespace

NaMeshSmoothingDlgBase::NaMeshSmoothingDlgBase(QWidget* parent) : QDialog(parent) {}

// Must run before enableFields() or readFields(), since the field pointers are null until it has
// created the widgets.
void NaMeshSmoothingDlgBase::addFields(QVBoxLayout* layout, const QString& stepsLabel, int steps,
                                       int joinQuads, float angle) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(stepsLabel, this));
    m_steps = makeStepsEdit(this, steps);
    row->addWidget(m_steps);
    layout->addLayout(row);
    m_join = new QCheckBox(QStringLiteral("隣り合う三角形を四角形にして計算"), this);
    m_join->setChecked(joinQuads != 0);
    layout->addWidget(m_join);
    m_angleLabel = new QLabel(QStringLiteral("許容角度："), this);
    m_angle = makeAngleEdit(this, angle);
    m_unitLabel = new QLabel(QStringLiteral("度"), this);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(m_angleLabel);
    angleRow->addWidget(m_angle);
    angleRow->addWidget(m_unitLabel);
    layout->addLayout(angleRow);
    // The lambda makes the virtual call at click time, when the derived dialog is fully built.
    // Calling enableControls() directly in the base constructor would not reach the derived
    // override.
    connect(m_join, &QCheckBox::clicked, this, [this] { enableControls(); });
}

// The outputs are written one after another, so steps and joinQuads may already have changed when
// a bad angle makes this return false. The callers therefore pass fields of a local copy.
bool NaMeshSmoothingDlgBase::readFields(int& steps, int& joinQuads, float& angle) const {
    if (!readInt(m_steps, steps)) return false;
    // Keeps the result in range whatever was parsed: 12 becomes 10.
    steps = std::clamp(steps, 0, 10);
    joinQuads = m_join->isChecked() ? 1 : 0;
    if (!readFloat(m_angle, angle)) return false;
    angle = std::clamp(angle, 0.0f, 180.0f);
    return true;
}

void NaMeshSmoothingDlgBase::enableFields(bool join, bool angle) {
    m_join->setEnabled(join);
    m_angle->setEnabled(angle);
    m_angleLabel->setEnabled(angle);
    m_unitLabel->setEnabled(angle);
}

NaRoundMeshOptions& NaRoundPolyMeshWithSubdivSurfaceDlg::remembered() {
    static NaRoundMeshOptions values;
    return values;
}

NaRoundPolyMeshWithSubdivSurfaceDlg::NaRoundPolyMeshWithSubdivSurfaceDlg(QWidget* parent)
    : NaMeshSmoothingDlgBase(parent), m_options(remembered()) {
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
    // A remembered kind outside 0 to 2 goes to the nearest button, so 5 would select Loop.
    m_kinds[std::clamp(m_options.kind, 0, 2)]->setChecked(true);
    layout->addWidget(group);
    addFields(layout, QStringLiteral("丸める回数："), m_options.steps, m_options.joinQuads,
              m_options.angle);
    layout->addWidget(okCancel(this));
    // Has to follow both the creation of the kind buttons and addFields(), because
    // enableControls() reads m_kinds[2] and m_join.
    enableControls();
}

void NaRoundPolyMeshWithSubdivSurfaceDlg::enableControls() {
    const bool loop = m_kinds[2]->isChecked();
    // Loop disables the check box and the angle together. For the other two kinds the angle
    // follows the check box, whose tick is kept while Loop is selected.
    enableFields(!loop, !loop && m_join->isChecked());
}

void NaRoundPolyMeshWithSubdivSurfaceDlg::accept() {
    // Starts from the current options, so a field of the struct that has no control here keeps its
    // value.
    NaRoundMeshOptions o = m_options;
    for (int k = 0; k < 3; ++k)
        if (m_kinds[k]->isChecked()) o.kind = k;
    if (!readFields(o.steps, o.joinQuads, o.angle)) return;
    m_options = o;
    remembered() = o;
    QDialog::accept();
}

NaFlattenMeshOptions& NaFlattenPolyMeshWithSubdivSurfaceDlg::remembered() {
    static NaFlattenMeshOptions values;
    return values;
}

NaFlattenPolyMeshWithSubdivSurfaceDlg::NaFlattenPolyMeshWithSubdivSurfaceDlg(QWidget* parent)
    : NaMeshSmoothingDlgBase(parent), m_options(remembered()) {
    setWindowTitle(QStringLiteral("三角形メッシュの凹凸を減らす"));
    auto* layout = new QVBoxLayout(this);
    addFields(layout, QStringLiteral("回数："), m_options.steps, m_options.joinQuads,
              m_options.angle);
    layout->addWidget(okCancel(this));
    enableControls();
}

// There is no kind to choose here, so the check box stays enabled and only the angle depends on
// it.
void NaFlattenPolyMeshWithSubdivSurfaceDlg::enableControls() {
    enableFields(true, m_join->isChecked());
}

void NaFlattenPolyMeshWithSubdivSurfaceDlg::accept() {
    NaFlattenMeshOptions o = m_options;
    if (!readFields(o.steps, o.joinQuads, o.angle)) return;
    m_options = o;
    remembered() = o;
    QDialog::accept();
}
