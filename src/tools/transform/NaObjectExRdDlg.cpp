#include "tools/transform/NaObjectExRdDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

bool g_same = false;
bool g_collapsed = false;

}  // namespace

NaObjectExRdDlg::NaObjectExRdDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("図形の拡大/縮小")),
      m_state(manager ? manager->document() : nullptr),
      m_same(g_same) {
    setObjectName(QStringLiteral("164"));
    auto* outer = new QVBoxLayout(this);
    auto* factorGrid = new QGridLayout;
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int factorIds[3] = {1020, 1022, 1024};
    const int centreIds[3] = {1234, 1235, 1236};
    for (int k = 0; k < 3; ++k) {
        auto* l = makeLabel(this, 1670 + k, QString::fromUtf8(names[k]));
        m_edits[k] = makeEdit(this, factorIds[k], 3);
        colourAxis(l, m_edits[k], k);
        factorGrid->addWidget(l, k, 0);
        factorGrid->addWidget(m_edits[k], k, 1);
        factorGrid->addWidget(new QLabel(QStringLiteral("倍"), this), k, 2);
    }
    m_sameBox = new QCheckBox(QStringLiteral("同じ拡大率"), this);
    m_sameBox->setObjectName(QStringLiteral("1538"));
    auto* one = new QPushButton(QStringLiteral("1"), this);
    one->setObjectName(QStringLiteral("1621"));
    m_apply = new QPushButton(QStringLiteral("適用"), this);
    m_apply->setObjectName(QStringLiteral("1078"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("2"));
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    m_expand->setText(QStringLiteral(">>"));
    factorGrid->addWidget(m_sameBox, 3, 0, 1, 3);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {one, m_apply, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addWidget(m_expand);
    auto* top = new QHBoxLayout;
    top->addLayout(factorGrid);
    top->addLayout(buttons);
    outer->addLayout(top);

    m_full = new QGroupBox(QStringLiteral("拡大中心"), this);
    m_full->setObjectName(QStringLiteral("1065"));
    auto* centreGrid = new QGridLayout(m_full);
    for (int k = 0; k < 3; ++k) {
        auto* l = makeLabel(m_full, 1673 + k, QString::fromUtf8(names[k]));
        m_edits[3 + k] = makeEdit(m_full, centreIds[k], 3);
        colourAxis(l, m_edits[3 + k], k);
        centreGrid->addWidget(l, k, 0);
        centreGrid->addWidget(m_edits[3 + k], k, 1);
        m_edits[3 + k]->setReadOnly(true);
    }
    m_givenBox = new QCheckBox(QStringLiteral("指定"), m_full);
    m_givenBox->setObjectName(QStringLiteral("1110"));
    m_figureCentre = new QPushButton(QStringLiteral("図形中心"), m_full);
    m_figureCentre->setObjectName(QStringLiteral("1486"));
    m_figureCentre->setAutoDefault(false);
    m_figureCentre->setEnabled(false);
    centreGrid->addWidget(m_givenBox, 3, 0);
    centreGrid->addWidget(m_figureCentre, 3, 1);
    outer->addWidget(m_full);

    connect(m_apply, &QPushButton::clicked, this, &NaObjectExRdDlg::apply);
    connect(one, &QPushButton::clicked, this, &NaObjectExRdDlg::unitFactors);
    connect(m_sameBox, &QCheckBox::clicked, this, [this](bool on) { setSameFactor(on); });
    connect(m_givenBox, &QCheckBox::clicked, this, [this](bool on) { setGivenCentre(on); });
    connect(m_figureCentre, &QPushButton::clicked, this, &NaObjectExRdDlg::useFigureCentre);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_expand, &QToolButton::clicked, this, [this] {
        g_collapsed = !g_collapsed;
        m_full->setVisible(!g_collapsed);
        m_expand->setExpanded(!g_collapsed);
        adjustSize();
    });
    onOk = onCancel = [this] {
        if (m_manager) m_manager->endTool();
    };
    m_sameBox->setChecked(m_same);
    m_edits[1]->setEnabled(!m_same);
    m_edits[2]->setEnabled(!m_same);
    m_full->setVisible(!g_collapsed);
    m_expand->setExpanded(!g_collapsed);
    writeFields();
}

NaObjectExRdDlg::~NaObjectExRdDlg() {
    commit();
    g_same = m_same;
}

void NaObjectExRdDlg::setFigures(const std::vector<int>& indices) {
    if (!m_manager || !m_manager->document()) return;
    m_state.setFigures(indices);
    shownCentre = m_state.centre();
    writeFields();
}

bool NaObjectExRdDlg::readFields() {
    double v[6];
    for (int k = 0; k < 6; ++k) {
        bool ok = false;
        v[k] = m_edits[k]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v[k])) {
            naMessage(QStringLiteral("数値を入力して下さい。"));
            m_edits[k]->setFocus();
            return false;
        }
    }
    factors = {v[0], v[1], v[2]};
    if (m_same) factors[1] = factors[2] = factors[0];
    const Na3DPoint centre(v[3], v[4], v[5]);
    if (m_given) m_state.setCentre(centre);
    shownCentre = centre;
    return true;
}

void NaObjectExRdDlg::writeFields() {
    for (int k = 0; k < 3; ++k) setValue(m_edits[k], factors[k]);
    const double c[3] = {shownCentre.x, shownCentre.y, shownCentre.z};
    for (int k = 0; k < 3; ++k) setValue(m_edits[3 + k], std::abs(c[k]) < 1e-6 ? 0.0 : c[k]);
}

void NaObjectExRdDlg::redraw() {
    if (!m_manager) return;
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

void NaObjectExRdDlg::scaleTo(const std::array<double, 3>& f) {
    if (!m_manager || !m_manager->document()) return;
    m_manager->beginUpdate();
    m_state.applyScale(f, false);
    m_manager->endUpdate();
    factors = m_state.shownFactors();
    writeFields();
    redraw();
}

void NaObjectExRdDlg::apply() {
    if (!m_manager || !m_manager->document() || !readFields()) return;
    m_manager->beginUpdate();
    m_state.apply(factors);
    m_manager->endUpdate();
    factors = m_state.shownFactors();
    writeFields();
    redraw();
}

void NaObjectExRdDlg::unitFactors() {
    factors = {1, 1, 1};
    writeFields();
    scaleTo(factors);
}

void NaObjectExRdDlg::setSameFactor(bool on) {
    m_same = on;
    m_sameBox->setChecked(on);
    m_edits[1]->setEnabled(!on);
    m_edits[2]->setEnabled(!on);
    if (on && readFields()) scaleTo({factors[0], factors[0], factors[0]});
}

void NaObjectExRdDlg::setGivenCentre(bool on) {
    if (on) {
        m_given = true;
        m_givenBox->setChecked(true);
        for (int k = 3; k < 6; ++k) m_edits[k]->setReadOnly(false);
        m_figureCentre->setEnabled(true);
        m_apply->setEnabled(false);
        scaleTo({1, 1, 1});
    } else {
        if (!readFields()) {
            m_givenBox->setChecked(true);
            return;
        }
        m_given = false;
        m_givenBox->setChecked(false);
        for (int k = 3; k < 6; ++k) m_edits[k]->setReadOnly(true);
        m_figureCentre->setEnabled(false);
        m_apply->setEnabled(true);
    }
    if (m_manager) m_manager->updatePrompt();
}

void NaObjectExRdDlg::useFigureCentre() {
    m_state.setCentre(m_state.figureCentre());
    shownCentre = m_state.centre();
    writeFields();
}

void NaObjectExRdDlg::setCentre(const Na3DPoint& world) {
    Na3DPoint p = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(p);
    m_state.setCentre(p);
    shownCentre = p;
    writeFields();
}

void NaObjectExRdDlg::commit() {
    if (m_committed || !m_manager || !m_manager->document()) return;
    m_committed = true;
    if (readFields()) {
        const auto& applied = m_state.appliedFactors();
        bool differs = false;
        for (int k = 0; k < 3; ++k)
            if (std::abs(factors[k] - applied[k]) > NaEpsilon) differs = true;
        if (differs) {
            m_manager->beginUpdate();
            m_state.applyScale(factors, false);
            m_manager->endUpdate();
        }
    }
    m_state.commit();
}
