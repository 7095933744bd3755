#include "navigation/ui/NaSetDrawingPlaneDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
int g_mode = 0;
bool g_compact = true;
}  // namespace

NaSetDrawingPlaneDlg::NaSetDrawingPlaneDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("描画平面の基準点の移動")),
      m_mode(g_mode),
      m_compact(g_compact) {
    setObjectName(QStringLiteral("160"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_modes = new QButtonGroup(this);
    auto* move = new QRadioButton(QStringLiteral("移動"), this);
    move->setObjectName(QStringLiteral("1547"));
    auto* pick = new QRadioButton(QStringLiteral("直接指定"), this);
    pick->setObjectName(QStringLiteral("2102"));
    m_modes->addButton(move, 0);
    m_modes->addButton(pick, 1);
    (m_mode == 1 ? pick : move)->setChecked(true);
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    okButton->setDefault(true);
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    m_expand->setText(QStringLiteral(">>"));
    top->addWidget(move, 0, 0);
    top->addWidget(pick, 1, 0);
    top->addWidget(okButton, 0, 1);
    top->addWidget(cancel, 1, 1);
    top->addWidget(m_expand, 2, 1);
    outer->addLayout(top);

    m_full = new QWidget(this);
    m_full->setObjectName(QStringLiteral("1065"));
    auto* full = new QGridLayout(m_full);
    full->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("基準点"), m_full);
    auto* grid = new QGridLayout(box);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int ids[3] = {1020, 1022, 1024};
    for (int k = 0; k < 3; ++k) {
        auto* l = new QLabel(QString::fromUtf8(names[k]), box);
        m_edits[k] = makeEdit(box, ids[k], 3);
        colourAxis(l, m_edits[k], k);
        grid->addWidget(l, k, 0);
        grid->addWidget(m_edits[k], k, 1);
    }
    full->addWidget(box, 0, 0, 2, 1);
    auto* apply = new QPushButton(QStringLiteral("適用"), m_full);
    apply->setObjectName(QStringLiteral("1333"));
    apply->setAutoDefault(false);
    auto* initial = new QPushButton(QStringLiteral("初期位置"), m_full);
    initial->setObjectName(QStringLiteral("2104"));
    initial->setAutoDefault(false);
    full->addWidget(apply, 0, 1);
    full->addWidget(initial, 1, 1);
    outer->addWidget(m_full);

    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == m_mode) return;
        readFields();
        m_mode = id;
        if (onModeChanged) onModeChanged();
    });
    connect(apply, &QPushButton::clicked, this, [this] {
        readFields();
        if (onApply) onApply();
    });
    connect(initial, &QPushButton::clicked, this, [this] {
        if (onInitialPosition) onInitialPosition();
    });
    connect(okButton, &QPushButton::clicked, this, &NaSetDrawingPlaneDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaSetDrawingPlaneDlg::reject);
    connect(m_expand, &QToolButton::clicked, this, &NaSetDrawingPlaneDlg::toggleCompact);
    onOk = [this] {
        readFields();
        notCancelled = true;
        if (m_manager) m_manager->endTool();
    };
    onCancel = [this] {
        notCancelled = false;
        if (m_manager) m_manager->endTool();
    };
    m_full->setVisible(!m_compact);
    m_expand->setExpanded(!m_compact);
}

NaSetDrawingPlaneDlg::~NaSetDrawingPlaneDlg() {
    g_mode = m_mode;
    g_compact = m_compact;
}

void NaSetDrawingPlaneDlg::readFields() {
    for (int k = 0; k < 3; ++k) point[k] = value(m_edits[k]);
}

void NaSetDrawingPlaneDlg::writeFields() {
    for (int k = 0; k < 3; ++k) setPreciseValue(m_edits[k], point[k]);
}

Na3DPoint NaSetDrawingPlaneDlg::getPoint() const {
    Na3DPoint p(point[0], point[1], point[2]);
    if (const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr)
        doc->PointUCSToWorld(p);
    return p;
}

void NaSetDrawingPlaneDlg::setPoint(const Na3DPoint& world) {
    Na3DPoint p = world;
    if (const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr)
        doc->PointWorldToUCS(p);
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
    for (double& v : point) SnapToZero(v);
    writeFields();
}

void NaSetDrawingPlaneDlg::toggleCompact() {
    m_compact = !m_compact;
    m_full->setVisible(!m_compact);
    m_expand->setExpanded(!m_compact);
    adjustSize();
}
