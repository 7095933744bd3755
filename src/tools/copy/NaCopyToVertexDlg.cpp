/*
 * Collects a base and a direction for copies placed on vertices and starts the copy through the
 * handler. takeFields() reads the widgets into direction and base, and showFields() writes them
 * back; the handler works from those two members and not from the widgets, so OnOK() takes the
 * fields before it runs the copy. The namespace variables carry both values from one dialog to the
 * next: the constructor loads them and storeRemembered() saves them.
 */
#include "tools/copy/NaCopyToVertexDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "tools/copy/NaCopyDialogSupport.h"
#include "tools/copy/NaCopyFields.h"
#include "tools/copy/NaCopyMath.h"
#include "tools/copy/NaCopyOperations.h"
#include "tools/copy/NaCopyToVertexHandler.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

float g_direction[3] = {0, 0, 1};
int g_base = 0;

}  // namespace

// The remembered values are loaded first and showFields() runs last but one, because it needs both
// the members and the finished widgets.
NaCopyToVertexDlg::NaCopyToVertexDlg(Na3DViewManager* manager, NaCopyToVertexHandler* handler)
    : NaToolDialog(manager, QStringLiteral("頂点の位置に複製")), m_handler(handler) {
    for (int k = 0; k < 3; ++k) direction[k] = g_direction[k];
    base = g_base;
    setObjectName(QStringLiteral("379"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("複製先の図形を\n選んで下さい。"), this));
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(new QLabel(QStringLiteral("基準："), this));
    auto* group = new QButtonGroup(this);
    const int ids[3] = {1636, 1638, 1259};
    const char* texts[3] = {"下", "中心", "上"};
    for (int k = 0; k < 3; ++k) {
        m_base[k] = new QRadioButton(QString::fromUtf8(texts[k]), this);
        m_base[k]->setObjectName(QString::number(ids[k]));
        group->addButton(m_base[k], k);
        baseRow->addWidget(m_base[k]);
        // clicked comes from a click and not from setChecked(), so showFields() can check a button
        // without the fields being read back.
        connect(m_base[k], &QRadioButton::clicked, this, [this] { (void)takeFields(); });
    }
    outer->addLayout(baseRow);
    auto* directionGroup = new QGroupBox(QStringLiteral("方向"), this);
    auto* grid = new QGridLayout(directionGroup);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int editIds[3] = {1020, 1022, 1024};
    for (int k = 0; k < 3; ++k) {
        QLabel* label = makeLabel(directionGroup, 1670 + k, QString::fromUtf8(names[k]));
        m_edits[k] = makeEdit(directionGroup, editIds[k], 3);
        colourAxis(label, m_edits[k], k);
        grid->addWidget(label, k, 0);
        grid->addWidget(m_edits[k], k, 1);
    }
    auto* cursorAxis = new QPushButton(QStringLiteral("三次元カーソルのＺ軸"), directionGroup);
    cursorAxis->setObjectName(QStringLiteral("1380"));
    // As an auto-default button it would take over Enter when it has the focus, in place of OK.
    cursorAxis->setAutoDefault(false);
    grid->addWidget(cursorAxis, 3, 0, 1, 2);
    outer->addWidget(directionGroup);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("1"));
    m_ok->setDefault(true);
    outer->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cursorAxis, &QPushButton::clicked, this, [this] { OnCursorZAxis(); });
    onOk = [this] { OnOK(); };
    onCancel = [this] { OnCancel(); };
    showFields();
    placeAndShow();
}

NaCopyToVertexDlg::~NaCopyToVertexDlg() {
    storeRemembered();
}

void NaCopyToVertexDlg::storeRemembered() {
    for (int k = 0; k < 3; ++k) g_direction[k] = direction[k];
    g_base = base;
}

// Reads all three edits into a local array first, so an unreadable edit leaves direction and base
// as they were. If X and Y read but Z does not, none of them is stored.
bool NaCopyToVertexDlg::takeFields() {
    float d[3];
    for (int k = 0; k < 3; ++k)
        if (!NaCopyFields::readFloat(m_edits[k], d[k], this)) return false;
    for (int k = 0; k < 3; ++k) direction[k] = d[k];
    for (int k = 0; k < 3; ++k)
        if (m_base[k]->isChecked()) base = k;
    return true;
}

void NaCopyToVertexDlg::showFields() {
    for (int k = 0; k < 3; ++k) NaCopyFields::showFloat(m_edits[k], direction[k]);
    // A base outside 0..2 checks the first button, which keeps the index inside the array.
    m_base[base >= 0 && base < 3 ? base : 0]->setChecked(true);
}

// Turns the unit Z vector by the cursor's angles, converted from degrees, and brings it into the
// user system. Angles of 0, 0, 0 give (0, 0, 1) before that last conversion. Without a manager or
// a cursor the fields stay unchanged.
void NaCopyToVertexDlg::OnCursorZAxis() {
    if (!m_manager) return;
    const Na3DCursorDObject* cursor = m_manager->get3DCursor();
    if (!cursor) return;
    double a[3] = {0, 0, 0};
    cursor->getAnglesDeg(a[0], a[1], a[2]);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, a[0] * NaCopyMath::kDegree, a[1] * NaCopyMath::kDegree,
                       a[2] * NaCopyMath::kDegree);
    Na3DPoint z;
    r.transformPoint(z, Na3DPoint(0, 0, 1));
    // The fields are in the user system, as every direction the dialog shows.
    if (const CTalvixDoc* doc = m_manager->document()) doc->VectorWorldToUCS(z);
    direction[0] = static_cast<float>(z.x);
    direction[1] = static_cast<float>(z.y);
    direction[2] = static_cast<float>(z.z);
    showFields();
}

void NaCopyToVertexDlg::OnOK() {
    if (!takeFields()) return;
    // Only the zero vector has no direction; its length does not matter.
    const Na3DPoint d(direction[0], direction[1], direction[2]);
    // The member itself is replaced, since the handler reads direction and not d: (0, 0, 0)
    // becomes (0, 0, 1).
    if (naUnitOf(d) == Na3DPoint()) {
        direction[0] = direction[1] = 0;
        direction[2] = 1;
    }
    // The lambda also gives false once detachHandler() has cleared the handler.
    naRunCopy(
        this, m_manager, [this] { return m_handler && m_handler->copyToVertices(); },
        NaCopyOperations::kNoTarget);
}

void NaCopyToVertexDlg::OnCancel() {
    if (m_manager) m_manager->endTool();
}
