/*
 * Builds the move/rotate panel and passes values between its nine edit fields, the shown values
 * (degrees) and the NaObjectMoveState that changes the figures (radians). Input goes from the
 * fields through readFields() into the shown values and on to the state; the state's results come
 * back into the shown values and writeFields() displays them. Methods that rewrite the fields
 * therefore read them first where typed text has to survive. The m_picking flag marks the
 * given-centre mode and decides whether the centre fields count as input. Destruction commits
 * whatever is still pending.
 */
#include "tools/transform/NaObjectMoveDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaInputEditLogic.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Remembered while the program runs.
int g_centreChoice = 0;
bool g_collapsed = false;

// The state works in radians and the panel in degrees: a typed 90 reaches the state as about
// 1.5708 and is shown as 90 again.
constexpr double kToDegrees = 180.0 / M_PI;
constexpr double kToRadians = M_PI / 180.0;

bool readEdit(Na3DViewInputEdit* e, double& v) {
    bool ok = false;
    const double r = e->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(r)) return false;
    v = e->exactReal();
    return true;
}

}  // namespace

NaObjectMoveDlg::NaObjectMoveDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("図形の移動/回転")),
      m_state(manager ? manager->document() : nullptr),
      m_centreChoice(g_centreChoice) {
    setObjectName(QStringLiteral("162"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = makeLowerPart(m_full);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const char* axes[3] = {"Ｘ軸：", "Ｙ軸：", "Ｚ軸："};
    const int ids[9] = {1071, 1073, 1074, 1075, 1077, 1076, 1080, 1081, 1082};
    const char* titles[3] = {"移動", "回転(度）", "回転中心"};
    QGroupBox* boxes[3];
    QGridLayout* grids[3];
    // Field g * 3 + k belongs to group g and axis k, so slots 0-2 are the move, 3-5 the rotation
    // and 6-8 the centre. The Z rotation, for example, is slot 5. readFields(), writeFields() and
    // the edit accessors rely on this order.
    for (int g = 0; g < 3; ++g) {
        boxes[g] = new QGroupBox(QString::fromUtf8(titles[g]), m_full);
        grids[g] = new QGridLayout(boxes[g]);
        for (int k = 0; k < 3; ++k) {
            auto* l = makeLabel(boxes[g], 1670 + g * 3 + k,
                                QString::fromUtf8(g == 1 ? axes[k] : names[k]));
            Na3DViewInputEdit*& e = m_edits[g * 3 + k];
            e = makeEdit(boxes[g], ids[g * 3 + k], 3);
            colourAxis(l, e, k);
            grids[g]->addWidget(l, k, 0);
            grids[g]->addWidget(e, k, 1);
        }
        grid->addWidget(boxes[g], 0, g);
    }
    auto* zeroMoveButton = new QPushButton(QStringLiteral("0"), boxes[0]);
    zeroMoveButton->setObjectName(QStringLiteral("1716"));
    grids[0]->addWidget(zeroMoveButton, 3, 1);
    auto* zeroRotButton = new QPushButton(QStringLiteral("0"), boxes[1]);
    zeroRotButton->setObjectName(QStringLiteral("1623"));
    grids[1]->addWidget(zeroRotButton, 3, 1);
    m_choice[0] = new QRadioButton(QStringLiteral("図形中心"), boxes[2]);
    m_choice[0]->setObjectName(QStringLiteral("1746"));
    m_choice[1] = new QRadioButton(QStringLiteral("連結中心"), boxes[2]);
    m_choice[1]->setObjectName(QStringLiteral("1734"));
    m_given = new QCheckBox(QStringLiteral("指定"), boxes[2]);
    m_given->setObjectName(QStringLiteral("1110"));
    m_initial = new QPushButton(QStringLiteral("初期位置"), boxes[2]);
    m_initial->setObjectName(QStringLiteral("1486"));
    grids[2]->addWidget(m_choice[0], 3, 0, 1, 2);
    grids[2]->addWidget(m_choice[1], 4, 0, 1, 2);
    grids[2]->addWidget(m_given, 5, 0);
    grids[2]->addWidget(m_initial, 5, 1);
    m_apply = new QPushButton(QStringLiteral("適用"), m_full);
    m_apply->setObjectName(QStringLiteral("1078"));
    grid->addWidget(m_apply, 1, 0);
    // An auto-default button in a dialog is pressed by Enter, so Enter in an edit field could
    // otherwise set off one of these.
    for (QPushButton* b : {zeroMoveButton, zeroRotButton, m_initial, m_apply})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("2"));
    close->setAutoDefault(false);
    m_expand = makeExpandButton();
    buttons->addWidget(close);
    buttons->addWidget(m_expand);
    outer->addLayout(buttons);
    outer->addWidget(m_full);

    connect(m_apply, &QPushButton::clicked, this, &NaObjectMoveDlg::apply);
    connect(zeroMoveButton, &QPushButton::clicked, this, &NaObjectMoveDlg::zeroMove);
    connect(zeroRotButton, &QPushButton::clicked, this, &NaObjectMoveDlg::zeroRotation);
    connect(m_initial, &QPushButton::clicked, this, &NaObjectMoveDlg::resetCentre);
    // clicked() is emitted for a user's click but not for setChecked(), so the handlers below can
    // set these buttons themselves without calling each other again.
    for (int c = 0; c < 2; ++c)
        connect(m_choice[c], &QRadioButton::clicked, this, [this, c] { chooseCentre(c); });
    connect(m_given, &QCheckBox::clicked, this, [this](bool on) { setGivenCentre(on); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_expand, &QToolButton::clicked, this,
            [this] { flipLowerPart(g_collapsed, m_full, m_expand); });
    onOk = onCancel = [this] { endTool(); };
    // The remembered choice is checked before any figures are known; setFigures() later hands the
    // same choice to the state, which takes its centre from it.
    m_choice[m_centreChoice]->setChecked(true);
    m_initial->setEnabled(false);
    setCentreReadOnly(true);
    showLowerPart(m_full, m_expand, g_collapsed);
    writeFields();
}

NaObjectMoveDlg::~NaObjectMoveDlg() {
    // The commit runs while m_state and the edit fields still exist, since it reads both.
    commit();
    g_centreChoice = m_centreChoice;
}

void NaObjectMoveDlg::setFigures(const std::vector<int>& indices) {
    if (!m_manager || !m_manager->document()) return;
    m_state.setFigures(indices, m_centreChoice);
    // With whole figures there is no partial selection for a connection centre to come from, so
    // neither choice is offered.
    if (m_state.allWhole()) {
        m_choice[0]->setEnabled(false);
        m_choice[1]->setEnabled(false);
    }
    shownCentre = m_state.centre();
    writeFields();
}

void NaObjectMoveDlg::readFields() {
    // The array starts with the shown values, so a field that readEdit() rejects leaves its slot
    // as it was and its result needs no check.
    double v[9] = {shownMove.x,     shownMove.y,   shownMove.z,   shownRotation.x, shownRotation.y,
                   shownRotation.z, shownCentre.x, shownCentre.y, shownCentre.z};
    for (int k = 0; k < 9; ++k) readEdit(m_edits[k], v[k]);
    shownMove = Na3DPoint(v[0], v[1], v[2]);
    shownRotation = Na3DPoint(v[3], v[4], v[5]);
    const Na3DPoint centre(v[6], v[7], v[8]);
    // Only a typed centre (the given-centre mode) replaces the state's.
    if (m_picking &&
        (std::abs(centre.x - shownCentre.x) > 0 || std::abs(centre.y - shownCentre.y) > 0 ||
         std::abs(centre.z - shownCentre.z) > 0))
        m_state.setCentre(centre);
    shownCentre = centre;
}

void NaObjectMoveDlg::writeFields() {
    const double v[9] = {shownMove.x,     shownMove.y,     shownMove.z,
                         shownRotation.x, shownRotation.y, shownRotation.z,
                         shownCentre.x,   shownCentre.y,   shownCentre.z};
    for (int k = 0; k < 9; ++k) setPreciseValue(m_edits[k], v[k]);
}

void NaObjectMoveDlg::redraw() {
    if (!m_manager) return;
    if (CTalvixDoc* doc = m_manager->document()) doc->m_sceneChanged = true;
    m_manager->redrawViews(0);
}

void NaObjectMoveDlg::setCentreReadOnly(bool readOnly) {
    for (int k = 6; k < 9; ++k) m_edits[k]->setReadOnly(readOnly);
}

// Typed values go in and the state's totals come back, because a repeated step can make the
// applied values differ from the ones in the fields. The shown values must match those totals
// afterwards, or commit() would take the difference for new typing.
void NaObjectMoveDlg::apply() {
    if (!m_manager || !m_manager->document()) return;
    readFields();
    m_manager->beginUpdate();
    m_state.apply(shownMove, shownRotation * kToRadians);
    m_manager->endUpdate();
    shownMove = m_state.appliedMove();
    shownRotation = m_state.appliedRotation() * kToDegrees;
    shownCentre = m_state.centre();
    writeFields();
    redraw();
}

void NaObjectMoveDlg::zeroMove() {
    // Reading first keeps text typed in the other fields, which writeFields() would overwrite. The
    // zero has to be written to the fields too, because apply() reads them again.
    readFields();
    shownMove = Na3DPoint(0, 0, 0);
    writeFields();
    apply();
}

void NaObjectMoveDlg::zeroRotation() {
    readFields();
    shownRotation = Na3DPoint(0, 0, 0);
    writeFields();
    apply();
}

void NaObjectMoveDlg::chooseCentre(int choice) {
    if (choice == m_centreChoice) return;
    m_given->setChecked(false);
    m_manager->beginUpdate();
    // The rotation is taken back while the state still holds the centre it was made about. With a
    // rotation in force, changing the centre would make the state's commit undo it about the wrong
    // point.
    m_state.dropRotation();
    m_manager->endUpdate();
    shownRotation = Na3DPoint(0, 0, 0);
    m_state.setCentre(choice == 1 ? m_state.connectionCentre() : m_state.figureCentre());
    m_picking = false;
    setCentreReadOnly(true);
    m_initial->setEnabled(false);
    m_apply->setEnabled(true);
    m_centreChoice = choice;
    shownCentre = m_state.centre();
    writeFields();
    redraw();
    m_manager->updatePrompt();
}

void NaObjectMoveDlg::setGivenCentre(bool on) {
    m_given->setChecked(on);
    if (on) {
        m_initial->setEnabled(true);
        m_apply->setEnabled(false);
        m_manager->beginUpdate();
        m_state.dropRotation();
        m_manager->endUpdate();
        shownRotation = Na3DPoint(0, 0, 0);
        writeFields();
        // The next rotation, or the next apply, then takes the centre valid at that time as its
        // base, so it follows whatever was typed or picked in between.
        m_state.captureBaseCentre = true;
        m_picking = true;
        setCentreReadOnly(false);
        redraw();
    } else {
        // This must come before m_picking is cleared: readFields() passes a typed centre to the
        // state just while that flag is set.
        readFields();
        m_apply->setEnabled(true);
        m_initial->setEnabled(false);
        m_picking = false;
        setCentreReadOnly(true);
    }
    m_manager->updatePrompt();
}

// Returns from the given-centre mode to the centre of the current choice. No rotation is dropped
// here, as entering the mode has already done that.
void NaObjectMoveDlg::resetCentre() {
    m_state.setCentre(m_centreChoice == 1 ? m_state.connectionCentre() : m_state.figureCentre());
    m_given->setChecked(false);
    m_apply->setEnabled(true);
    m_initial->setEnabled(false);
    m_picking = false;
    setCentreReadOnly(true);
    shownCentre = m_state.centre();
    writeFields();
    m_manager->updatePrompt();
}

void NaObjectMoveDlg::setPickedCentre(const Na3DPoint& ucs) {
    m_state.setCentre(ucs);
    // Read back rather than copied from the argument, because the state may have set rounding
    // remainders to 0.
    shownCentre = m_state.centre();
    writeFields();
}

// The displacement is measured from the press, not from the previous event, and the state adds it
// to the move held at the press. The reference point is the figure centre computed at the press,
// so it stays put during the drag. The mouse move comes out in world terms and is turned into the
// user system as a vector, without the origin's offset.
void NaObjectMoveDlg::dragMove(int dx, int dy, Na3DView* view) {
    CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    if (!doc) return;
    readFields();
    Na3DPoint reference = m_state.figureCentre();
    doc->PointUCSToWorld(reference);
    Na3DPoint d(0, 0, 0);
    view->getMoveByMouse(d, dx, dy, reference);
    doc->VectorWorldToUCS(d);
    m_state.dragMove(d);
    shownMove = m_state.appliedMove();
    shownCentre = m_state.centre();
    writeFields();
}

void NaObjectMoveDlg::dragRotation(const Na3DPoint& a) {
    readFields();
    m_state.applyRotation(a);
    // applyRotation() leaves the repeat alone, unlike the state's dragMove(), so the dragged
    // angles are recorded here.
    m_state.setRepeatRotation(a);
    shownRotation = a * kToDegrees;
    // Tiny angles left over from composing rotations are shown as plain 0, for example 5e-7
    // degrees.
    for (double* v : {&shownRotation.x, &shownRotation.y, &shownRotation.z})
        if (std::abs(*v) < 1e-6) *v = 0;
    writeFields();
}

void NaObjectMoveDlg::commit() {
    if (m_committed || !m_manager || !m_manager->document()) return;
    // Set before the work starts, so a later call, such as the destructor's, files nothing more.
    // The state has no such guard of its own.
    m_committed = true;
    readFields();
    const Na3DPoint rot = shownRotation * kToRadians;
    const Na3DPoint& am = m_state.appliedMove();
    const Na3DPoint& ar = m_state.appliedRotation();
    // Any difference but the rounding of showing them was typed, however small.
    auto far = [](const Na3DPoint& a, const Na3DPoint& b) {
        return !naSameButForRounding(a.x, b.x) || !naSameButForRounding(a.y, b.y) ||
               !naSameButForRounding(a.z, b.z);
    };
    // Values typed but not applied still count.
    if (far(shownMove, am) || far(rot, ar)) {
        // The typed totals go straight to applyMove() and applyRotation(), because the state's
        // apply() could repeat the last step instead. If 90 was typed and nothing applied, rot is
        // about 1.5708 against 0 and the figures turn now. The move comes first, so that the
        // rotation is made about the moved centre, as the state's commit assumes.
        m_manager->beginUpdate();
        m_state.beginFiguresChange();
        m_state.applyMove(shownMove);
        m_state.applyRotation(rot);
        m_state.endFiguresChange();
        m_manager->endUpdate();
    }
    m_state.commit();
}
