/*
 * Builds the drawing-plane dialog and keeps its origin in `point`, in user coordinates, between
 * the edits and the tool. Outside code goes through getPoint() and setPoint(), which convert to
 * and from world coordinates. Typed text reaches `point` only through readFields(), which a mode
 * change, Apply and OK each call before they hand control on. The mode and the collapsed state
 * start from file-level variables and return to them in the destructor.
 */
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
// These outlive the dialog: the destructor stores the last mode and layout here and the next
// constructor starts from them, for as long as the program runs.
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
    const auto [okButton, cancel] = makeOkCancel();
    m_expand = makeExpandButton();
    top->addWidget(move, 0, 0);
    top->addWidget(pick, 1, 0);
    top->addWidget(okButton, 0, 1);
    top->addWidget(cancel, 1, 1);
    top->addWidget(m_expand, 2, 1);
    outer->addLayout(top);

    auto* full = makeLowerPart(m_full);
    const int ids[3] = {1020, 1022, 1024};
    full->addWidget(makeXyzBox(m_full, QStringLiteral("基準点"), ids, m_edits), 0, 0, 2, 1);
    auto* apply = new QPushButton(QStringLiteral("適用"), m_full);
    apply->setObjectName(QStringLiteral("1333"));
    apply->setAutoDefault(false);
    auto* initial = new QPushButton(QStringLiteral("初期位置"), m_full);
    initial->setObjectName(QStringLiteral("2104"));
    initial->setAutoDefault(false);
    full->addWidget(apply, 0, 1);
    full->addWidget(initial, 1, 1);
    outer->addWidget(m_full);

    // idClicked also fires for a click on the button already checked, hence the early return. The
    // edits are read before the handler runs, so it sees the typed origin together with the new
    // mode.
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
    connect(m_expand, &QToolButton::clicked, this, &NaSetDrawingPlaneDlg::toggleCompact);
    onOk = [this] {
        readFields();
        notCancelled = true;
        endTool();
    };
    cancelClears(notCancelled);
    showLowerPart(m_full, m_expand, m_compact);
}

NaSetDrawingPlaneDlg::~NaSetDrawingPlaneDlg() {
    g_mode = m_mode;
    g_compact = m_compact;
}

void NaSetDrawingPlaneDlg::readFields() {
    for (int k = 0; k < 3; ++k) point[k] = value(m_edits[k]);
}

// Uses the double-precision writer because `point` holds doubles; setValue() would first narrow
// each coordinate to float.
void NaSetDrawingPlaneDlg::writeFields() {
    for (int k = 0; k < 3; ++k) setPreciseValue(m_edits[k], point[k]);
}

// Converts the stored fields, not the text in the edits. With no manager or document the user
// coordinates are returned unconverted.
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
    // Conversion can leave tiny residues in place of zero, so each coordinate is snapped before it
    // is shown.
    for (double& v : point) SnapToZero(v);
    writeFields();
}

void NaSetDrawingPlaneDlg::toggleCompact() {
    flipLowerPart(m_compact, m_full, m_expand);
}
