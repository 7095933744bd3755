/*
 * Edits the 3D cursor's centre, angles and sizes and holds the options of the drag tool. The
 * values exist in three forms: text in the edits, the float arrays center, angles and sizes in
 * user coordinates and degrees, and the cursor itself in world coordinates and radians. readFields
 * goes from edits to arrays, writeFields back, and applyFields from arrays to cursor, so a handler
 * that applies typed values has to read first. The constructor takes a snapshot of the cursor,
 * which Cancel puts back.
 */
#include "navigation/ui/NaSet3DCursorOnDrawingPlaneDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "navigation/NaCursorMath.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
// These two carry the choices from one dialog to the next: the destructor writes them and the
// constructor reads them.
int g_base = 0;
bool g_compact = true;
constexpr double kToRadians = 0.0174532925199433;
constexpr double kToDegrees = 57.2957795130823;
}  // namespace

NaSet3DCursorOnDrawingPlaneDlg::NaSet3DCursorOnDrawingPlaneDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("三次元カーソルをドラッグで指定")),
      m_compact(g_compact) {
    setObjectName(QStringLiteral("283"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    auto* baseBox = new QGroupBox(QStringLiteral("基準："), this);
    auto* baseLayout = new QHBoxLayout(baseBox);
    m_base = new QButtonGroup(this);
    // Listed in the order of the base numbers, so the button group's id k is directly the value
    // that base() returns.
    const int ids[3] = {1258, 1257, 1259};
    const char* bases[3] = {"下面", "中心", "上面"};
    for (int k = 0; k < 3; ++k) {
        auto* r = new QRadioButton(QString::fromUtf8(bases[k]), baseBox);
        r->setObjectName(QString::number(ids[k]));
        m_base->addButton(r, k);
        baseLayout->addWidget(r);
    }
    // Checking a button from code does not emit idClicked, so restoring the remembered base leaves
    // the cursor where it is.
    setBase(g_base);
    m_lastBase = g_base;
    m_fromCentre = new QCheckBox(QStringLiteral("中心から指定"), this);
    m_fromCentre->setObjectName(QStringLiteral("1109"));
    m_rotate = new QCheckBox(QStringLiteral("回転"), this);
    m_rotate->setObjectName(QStringLiteral("1763"));
    const auto [okButton, cancel] = makeOkCancel();
    m_expand = makeExpandButton();
    top->addWidget(baseBox, 0, 0, 1, 2);
    top->addWidget(m_fromCentre, 1, 0);
    top->addWidget(m_rotate, 1, 1);
    top->addWidget(okButton, 0, 2);
    top->addWidget(cancel, 1, 2);
    top->addWidget(m_expand, 2, 2);
    outer->addLayout(top);

    auto* full = makeLowerPart(m_full);
    const QString groups[3] = {QStringLiteral("中心"), QStringLiteral("方向（度）"),
                               QStringLiteral("大きさ")};
    const int editIds[3][3] = {{1234, 1235, 1236}, {1075, 1077, 1076}, {1238, 1240, 1242}};
    // Fills m_edits in threes: 0 to 2 centre, 3 to 5 angles, 6 to 8 sizes. readFields, writeFields
    // and the edit accessors rely on this order.
    for (int g = 0; g < 3; ++g)
        full->addWidget(makeXyzBox(m_full, groups[g], editIds[g], m_edits + 3 * g), 0, g);
    auto* applyButton = new QPushButton(QStringLiteral("適用"), m_full);
    applyButton->setObjectName(QStringLiteral("1078"));
    // A push button in a dialog is auto-default unless told otherwise, and would take the Enter
    // key when focused.
    applyButton->setAutoDefault(false);
    full->addWidget(applyButton, 1, 2);
    outer->addWidget(m_full);

    connect(m_expand, &QToolButton::clicked, this, &NaSet3DCursorOnDrawingPlaneDlg::toggleCompact);
    connect(applyButton, &QPushButton::clicked, this, [this] {
        readFields();
        if (checkSizes()) applyFields();
    });
    // By the time idClicked arrives the new button is already checked, so the former base is known
    // only from m_lastBase.
    connect(m_base, &QButtonGroup::idClicked, this, [this](int) { changeBase(m_lastBase); });
    // The arrays are brought up to date before the callback, which may be unset, so that its owner
    // finds the typed values in them.
    connect(m_rotate, &QCheckBox::clicked, this, [this] {
        readFields();
        if (onRotateToggled) onRotateToggled();
    });
    onOk = [this] {
        readFields();
        // Returning before endTool keeps the tool running, so the user can correct the size.
        if (!checkSizes()) return;
        applyFields();
        endTool();
    };
    onCancel = [this] {
        restoreInitialState();
        // Has to be cleared before endTool, so that code run by the ending tool can already tell
        // Cancel from OK.
        notCancelled = false;
        endTool();
    };

    const CTalvixDoc* doc = manager ? manager->document() : nullptr;
    if (const Na3DCursorDObject* cursor = manager ? manager->get3DCursor() : nullptr) {
        m_initial.take(*cursor);
    }
    // Conversion works on copies. m_initial has to stay in world coordinates and radians, because
    // restore writes it straight back to the cursor.
    Na3DPoint c = m_initial.center;
    double a[3] = {m_initial.angles[0], m_initial.angles[1], m_initial.angles[2]};
    // Without a document there is no user system to convert to, and the world values are shown as
    // they are.
    if (doc) {
        doc->PointWorldToUCS(c);
        doc->AnglesWorldToUCS(a[0], a[1], a[2]);
    }
    const double cc[3] = {c.x, c.y, c.z};
    for (int k = 0; k < 3; ++k) {
        center[k] = static_cast<float>(cc[k]);
        double deg = a[k] * kToDegrees;
        SnapToZero(deg);
        angles[k] = static_cast<float>(deg);
        sizes[k] = static_cast<float>(m_initial.sizes[k]);
    }
    showLowerPart(m_full, m_expand, m_compact);
    writeFields();
}

// Runs however the dialog was closed, so the base and layout are remembered after Cancel too.
NaSet3DCursorOnDrawingPlaneDlg::~NaSet3DCursorOnDrawingPlaneDlg() {
    g_base = base();
    g_compact = m_compact;
}

// The group reports -1 when no button is checked, which counts as 0, the bottom face.
int NaSet3DCursorOnDrawingPlaneDlg::base() const {
    return m_base->checkedId() < 0 ? 0 : m_base->checkedId();
}

// A number without a button leaves the selection alone. Unlike a click, this moves neither the
// centre nor the cursor; it only keeps m_lastBase in step for the next click.
void NaSet3DCursorOnDrawingPlaneDlg::setBase(int b) {
    if (QAbstractButton* r = m_base->button(b)) r->setChecked(true);
    m_lastBase = base();
}

bool NaSet3DCursorOnDrawingPlaneDlg::fromCentre() const {
    return m_fromCentre->isChecked();
}

bool NaSet3DCursorOnDrawingPlaneDlg::rotates() const {
    return m_rotate->isChecked();
}

void NaSet3DCursorOnDrawingPlaneDlg::readFields() {
    for (int k = 0; k < 3; ++k) {
        center[k] = static_cast<float>(value(m_edits[k]));
        angles[k] = static_cast<float>(value(m_edits[3 + k]));
        sizes[k] = static_cast<float>(value(m_edits[6 + k]));
    }
}

void NaSet3DCursorOnDrawingPlaneDlg::writeFields() {
    for (int k = 0; k < 3; ++k) {
        setValue(m_edits[k], center[k]);
        setValue(m_edits[3 + k], angles[k]);
        setValue(m_edits[6 + k], sizes[k]);
    }
}

// Tests the array and not the edits, so readFields must have run before.
bool NaSet3DCursorOnDrawingPlaneDlg::checkSizes() {
    if (sizes[0] > 0 && sizes[1] > 0 && sizes[2] > 0) return true;
    naMessage(QStringLiteral("大きさは、０より大きな値を指定して下さい。"), QMessageBox::Warning,
              this);
    return false;
}

void NaSet3DCursorOnDrawingPlaneDlg::applyFields() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return;
    // The return for a missing cursor lies before this call, so each beginUpdate meets its
    // endUpdate.
    m_manager->beginUpdate();
    Na3DPoint c(center[0], center[1], center[2]);
    // Converted in locals, so that the arrays stay in degrees and user coordinates for the fields.
    double a[3] = {angles[0] * kToRadians, angles[1] * kToRadians, angles[2] * kToRadians};
    if (const CTalvixDoc* doc = m_manager->document()) {
        doc->PointUCSToWorld(c);
        doc->AnglesUCSToWorld(a[0], a[1], a[2]);
    }
    cursor->m_center = c;
    cursor->setAngles(a[0], a[1], a[2]);
    cursor->m_sizeX = sizes[0];
    cursor->m_sizeY = sizes[1];
    cursor->m_sizeZ = sizes[2];
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

// Writes only the cursor; the arrays and edits keep what they show.
void NaSet3DCursorOnDrawingPlaneDlg::restoreInitialState() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return;
    m_manager->beginUpdate();
    m_initial.restore(*cursor);
    m_manager->endUpdate();
    m_manager->redrawViews(0);
}

void NaSet3DCursorOnDrawingPlaneDlg::changeBase(int oldBase) {
    // Takes in edits typed but not yet applied, so the shift starts from the centre, angles and
    // height on display.
    readFields();
    const int now = base();
    m_lastBase = now;
    // Pressing the button that is already chosen changes nothing.
    if (now == oldBase) return;
    const double a[3] = {angles[0] * kToRadians, angles[1] * kToRadians, angles[2] * kToRadians};
    // The vector from the centre to the top face, in user coordinates like the angles and centre
    // it is used with. With the Z axis upright and a height of 10 it is (0, 0, 5).
    const Na3DPoint half = NaCursorMath::zAxisOf(a) * (sizes[2] / 2.0);
    const Na3DPoint c = NaCursorMath::centreForBaseChange(
        Na3DPoint(center[0], center[1], center[2]), oldBase, now, half);
    center[0] = static_cast<float>(c.x);
    center[1] = static_cast<float>(c.y);
    center[2] = static_cast<float>(c.z);
    writeFields();
    applyFields();
}

void NaSet3DCursorOnDrawingPlaneDlg::toggleCompact() {
    flipLowerPart(m_compact, m_full, m_expand);
}
