/*
 * Places the cursor by a reference point that lies at its centre, bottom or top, optionally
 * turning its Z axis to a given normal. setReferencePoint stores the point and the angles for the
 * normal, and placeCursor derives the centre from them, writes the cursor and shows the result in
 * user coordinates; a click on a base button runs placeCursor again with the same reference. The
 * reference and both sets of angles are kept in world coordinates, while center and the edits are
 * in the user system.
 */
#include "navigation/ui/NaSet3DCursorPositionDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "navigation/NaCursorMath.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {
// Alignment and base outlive the dialog here: the destructor stores them for the next one.
bool g_alignToNormal = false;
// The numbers follow this dialog's own button order, 0 centre, 1 bottom, 2 top, which is not the
// order used by the drag dialog. The first dialog starts with the bottom.
int g_base = 1;
}  // namespace

NaSet3DCursorPositionDlg::NaSet3DCursorPositionDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("三次元カーソルの位置を直接指定")) {
    setObjectName(QStringLiteral("225"));
    auto* grid = new QGridLayout(this);
    const int ids[3] = {1234, 1235, 1236};
    grid->addWidget(makeXyzBox(this, QStringLiteral("中心の座標"), ids, m_edits), 0, 0, 2, 1);
    m_normal = new QCheckBox(QStringLiteral("法線方向にあわせる。"), this);
    m_normal->setObjectName(QStringLiteral("1256"));
    m_normal->setChecked(g_alignToNormal);
    grid->addWidget(m_normal, 2, 0);
    auto* baseBox = new QGroupBox(QStringLiteral("基準："), this);
    auto* baseLayout = new QHBoxLayout(baseBox);
    m_base = new QButtonGroup(this);
    const char* bases[3] = {"中心", "下面", "上面"};
    for (int k = 0; k < 3; ++k) {
        auto* r = new QRadioButton(QString::fromUtf8(bases[k]), baseBox);
        r->setObjectName(QString::number(1257 + k));
        m_base->addButton(r, k);
        baseLayout->addWidget(r);
    }
    // Done before the connection below, and setChecked does not emit idClicked anyway, so opening
    // the dialog does not move the cursor.
    setBase(g_base);
    grid->addWidget(baseBox, 3, 0);
    connect(m_base, &QButtonGroup::idClicked, this, [this](int) {
        readFields();
        placeCursor();
    });
    const auto [okButton, cancel] = makeOkCancel();
    grid->addWidget(okButton, 0, 1);
    grid->addWidget(cancel, 1, 1);
    // OK takes the typed centre into center and ends the tool; it does not write the cursor
    // itself.
    onOk = [this] {
        readFields();
        endTool();
    };
    cancelClears(notCancelled);

    if (const Na3DCursorDObject* cursor = manager ? manager->get3DCursor() : nullptr) {
        m_initialCenter = cursor->m_center;
        cursor->getAngles(m_initialAngles[0], m_initialAngles[1], m_initialAngles[2]);
        // Until setReferencePoint supplies a point, the middle of the bottom face serves as
        // reference: for an upright cursor centred at height 10 with Z size 4, that is height 10 -
        // 2 = 8.
        m_reference =
            m_initialCenter - NaCursorMath::zAxisOf(m_initialAngles) * (cursor->m_sizeZ / 2);
    }
    // With no normal given yet, aligning keeps the direction the cursor had at opening.
    for (int k = 0; k < 3; ++k) m_normalAngles[k] = m_initialAngles[k];
    Na3DPoint shown = m_initialCenter;
    if (const CTalvixDoc* doc = manager ? manager->document() : nullptr)
        doc->PointWorldToUCS(shown);
    center[0] = static_cast<float>(shown.x);
    center[1] = static_cast<float>(shown.y);
    center[2] = static_cast<float>(shown.z);
    writeFields();
}

NaSet3DCursorPositionDlg::~NaSet3DCursorPositionDlg() {
    g_alignToNormal = alignsToNormal();
    g_base = base();
}

// No checked button counts as 0, which is the centre in this dialog.
int NaSet3DCursorPositionDlg::base() const {
    return m_base->checkedId() < 0 ? 0 : m_base->checkedId();
}

void NaSet3DCursorPositionDlg::setBase(int b) {
    if (QAbstractButton* r = m_base->button(b)) r->setChecked(true);
}

bool NaSet3DCursorPositionDlg::alignsToNormal() const {
    return m_normal->isChecked();
}

void NaSet3DCursorPositionDlg::readFields() {
    for (int k = 0; k < 3; ++k) center[k] = static_cast<float>(value(m_edits[k]));
}

void NaSet3DCursorPositionDlg::writeFields() {
    for (int k = 0; k < 3; ++k) setValue(m_edits[k], center[k]);
}

void NaSet3DCursorPositionDlg::setReferencePoint(const Na3DPoint& point, const Na3DPoint& normal) {
    m_reference = point;
    // A copy, because the conversion changes its argument in place.
    Na3DPoint n = normal;
    const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr;
    // A normal is a direction, so it is converted as a vector, without the shift of origin that a
    // point would get.
    if (doc) doc->VectorWorldToUCS(n);
    NaCursorMath::anglesFromNormal(n, m_normalAngles);
    // anglesFromNormal was given the normal in user coordinates, so its angles have to be taken to
    // world before placeCursor can give them to the cursor.
    if (doc) doc->AnglesUCSToWorld(m_normalAngles[0], m_normalAngles[1], m_normalAngles[2]);
    placeCursor();
}

// Works from m_reference and not from center, which is only the output here. Repeated calls
// therefore do not drift: each starts again from the same point.
void NaSet3DCursorPositionDlg::placeCursor() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return;
    const bool align = alignsToNormal();
    // The offset from reference to centre runs along the Z axis, so it needs the angles that go
    // with the chosen mode.
    const double* angles = align ? m_normalAngles : m_initialAngles;
    const Na3DPoint c = NaCursorMath::placedCentre(m_reference, base(), angles, cursor->m_sizeZ);
    cursor->m_center = c;
    if (align) cursor->setAngles(m_normalAngles[0], m_normalAngles[1], m_normalAngles[2]);
    // Only this copy is converted for display; the cursor has received the world centre.
    Na3DPoint shown = c;
    if (const CTalvixDoc* doc = m_manager->document()) doc->PointWorldToUCS(shown);
    center[0] = static_cast<float>(shown.x);
    center[1] = static_cast<float>(shown.y);
    center[2] = static_cast<float>(shown.z);
    writeFields();
    m_manager->redrawViews(0);
    m_manager->drawObjectsNow({cursor});
}

// Does not ask for a redraw, so a caller that wants the restored cursor on screen at once has to
// redraw the views.
void NaSet3DCursorPositionDlg::restoreInitialState() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return;
    cursor->m_center = m_initialCenter;
    cursor->setAngles(m_initialAngles[0], m_initialAngles[1], m_initialAngles[2]);
}
