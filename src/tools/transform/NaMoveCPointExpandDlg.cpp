#include "tools/transform/NaMoveCPointExpandDlg.h"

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
#include "tools/transform/NaMoveCPointSession.h"
#include "viewmanager/Na3DViewManager.h"

NaMoveCPointExpandDlg::NaMoveCPointExpandDlg(Na3DViewManager* manager, NaMoveCPointSession* session)
    : NaToolDialog(manager, QStringLiteral("制御点の拡大/縮小")), m_session(session) {
    setObjectName(QStringLiteral("426"));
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
    factorGrid->addWidget(m_sameBox, 3, 0, 1, 3);
    auto* one = new QPushButton(QStringLiteral("1"), this);
    one->setObjectName(QStringLiteral("1621"));
    m_apply = new QPushButton(QStringLiteral("適用"), this);
    m_apply->setObjectName(QStringLiteral("1078"));
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("2"));
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {one, m_apply, closeButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addWidget(m_expand);
    auto* top = new QHBoxLayout;
    top->addLayout(factorGrid);
    top->addLayout(buttons);
    outer->addLayout(top);

    auto* centreBox = new QGroupBox(QStringLiteral("拡大中心"), this);
    m_centrePart = centreBox;
    centreBox->setObjectName(QStringLiteral("1065"));
    auto* centreGrid = new QGridLayout(centreBox);
    for (int k = 0; k < 3; ++k) {
        auto* l = makeLabel(centreBox, 1673 + k, QString::fromUtf8(names[k]));
        m_edits[3 + k] = makeEdit(centreBox, centreIds[k], 3);
        colourAxis(l, m_edits[3 + k], k);
        centreGrid->addWidget(l, k, 0);
        centreGrid->addWidget(m_edits[3 + k], k, 1);
        m_edits[3 + k]->setReadOnly(true);
    }
    m_centreBox = new QCheckBox(QStringLiteral("指定"), centreBox);
    m_centreBox->setObjectName(QStringLiteral("1110"));
    m_selectionCentre = new QPushButton(QStringLiteral("選択中心"), centreBox);
    m_selectionCentre->setObjectName(QStringLiteral("1542"));
    m_selectionCentre->setAutoDefault(false);
    m_selectionCentre->setEnabled(false);
    centreGrid->addWidget(m_centreBox, 3, 0);
    centreGrid->addWidget(m_selectionCentre, 3, 1);
    outer->addWidget(centreBox);

    m_centrePart->setVisible(!m_collapsed);
    m_expand->setExpanded(!m_collapsed);
    showFields();

    connect(m_apply, &QPushButton::clicked, this, &NaMoveCPointExpandDlg::apply);
    connect(one, &QPushButton::clicked, this, &NaMoveCPointExpandDlg::unitFactors);
    connect(m_sameBox, &QCheckBox::clicked, this, [this](bool on) { setSameRatio(on); });
    connect(m_centreBox, &QCheckBox::clicked, this, [this](bool on) { setCentreMode(on); });
    connect(m_selectionCentre, &QPushButton::clicked, this,
            &NaMoveCPointExpandDlg::useSelectionCentre);
    connect(m_expand, &QToolButton::clicked, this, &NaMoveCPointExpandDlg::toggleCollapsed);
    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
    onOk = onCancel = [this] { leave(); };
}

void NaMoveCPointExpandDlg::showFields() {
    for (int k = 0; k < 3; ++k) setValue(m_edits[k], m_factors[k]);
    const double c[3] = {m_centre.x, m_centre.y, m_centre.z};
    for (int k = 0; k < 3; ++k) setPreciseValue(m_edits[3 + k], c[k]);
}

void NaMoveCPointExpandDlg::beginScaling() {
    m_factors = m_dragStart = {1, 1, 1};
    if (m_session && !m_session->selection().empty()) {
        Na3DPoint c = m_session->selectionMean(true);
        if (std::abs(c.x) < NaEpsilon) c.x = 0;
        if (std::abs(c.y) < NaEpsilon) c.y = 0;
        if (std::abs(c.z) < NaEpsilon) c.z = 0;
        m_selectionCentreUcs = m_centre = c;
        m_box = m_session->selectionBounds();
        m_repeat = NaTransformMath::ScaleApplyRepeat();
    }
    showFields();
}

bool NaMoveCPointExpandDlg::readFields() {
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
    m_factors = {v[0], v[1], v[2]};
    m_centre = Na3DPoint(v[3], v[4], v[5]);
    return true;
}

void NaMoveCPointExpandDlg::applyScale(const std::array<double, 3>& f, bool fromApply) {
    for (int k = 0; k < 3; ++k) m_factors[k] = NaTransformMath::clampScaleFactor(f[k]);
    showFields();
    if (m_manager) m_manager->beginUpdate();
    if (m_session) m_session->scaleSelection(m_factors, m_centre);
    if (!fromApply) m_repeat.last = m_repeat.step = f;
    if (m_manager) m_manager->endUpdate();
    if (onRedraw) onRedraw();
}

void NaMoveCPointExpandDlg::commitOrDrop() {
    if (!m_session || !m_session->hasPendingCommand()) return;
    bool scaled = false;
    for (double f : m_factors)
        if (std::abs(f - 1.0) > NaEpsilon) scaled = true;
    if (scaled)
        m_session->commitCommand();
    else
        m_session->dropPendingCommand();
}

void NaMoveCPointExpandDlg::apply() {
    if (!readFields()) return;
    std::array<double, 3> f = m_factors;
    if (m_sameRatio) f[1] = f[2] = f[0];
    applyScale(m_repeat.next(f), true);
}

void NaMoveCPointExpandDlg::unitFactors() {
    m_factors = {1, 1, 1};
    showFields();
    applyScale({1, 1, 1}, false);
}

void NaMoveCPointExpandDlg::setSameRatio(bool on) {
    m_sameBox->setChecked(on);
    if (!readFields()) {
        m_sameBox->setChecked(m_sameRatio);
        return;
    }
    m_sameRatio = on;
    m_edits[1]->setEnabled(!on);
    m_edits[2]->setEnabled(!on);
    if (on) {
        const double f = NaTransformMath::farthestFromOne(m_factors);
        applyScale({f, f, f}, false);
    }
    showFields();
}

void NaMoveCPointExpandDlg::setCentreMode(bool on) {
    if (on) {
        m_centreMode = true;
        m_centreBox->setChecked(true);
        for (int k = 3; k < 6; ++k) m_edits[k]->setReadOnly(false);
        m_selectionCentre->setEnabled(true);
        m_apply->setEnabled(false);
        applyScale({1, 1, 1}, false);
    } else {
        if (!readFields()) {
            m_centreBox->setChecked(true);
            return;
        }
        m_centreMode = false;
        m_centreBox->setChecked(false);
        for (int k = 3; k < 6; ++k) m_edits[k]->setReadOnly(true);
        m_selectionCentre->setEnabled(false);
        m_apply->setEnabled(true);
    }
    showFields();
    if (onPromptChanged) onPromptChanged();
}

void NaMoveCPointExpandDlg::useSelectionCentre() {
    m_centre = m_selectionCentreUcs;
    showFields();
}

void NaMoveCPointExpandDlg::setCentre(const Na3DPoint& world) {
    Na3DPoint p = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(p);
    m_centre = p;
    showFields();
}

Na3DPoint NaMoveCPointExpandDlg::getCentre() const {
    Na3DPoint p = m_centre;
    if (m_manager && m_manager->document()) m_manager->document()->PointUCSToWorld(p);
    return p;
}

void NaMoveCPointExpandDlg::leave() {
    if (!readFields()) return;
    commitOrDrop();
    if (onLeave) onLeave();
}

void NaMoveCPointExpandDlg::toggleCollapsed() {
    m_collapsed = !m_collapsed;
    m_centrePart->setVisible(!m_collapsed);
    m_expand->setExpanded(!m_collapsed);
    adjustSize();
}
