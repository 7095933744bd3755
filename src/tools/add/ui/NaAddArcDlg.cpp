/*
 * Runs the arc and circle dialog around one NaArcToolState, which the controls edit and picked
 * points also change. The handlers read the fields into the state, change it, and call preview,
 * which does nothing until onPreview is set. OK and cancel leave their verdict in state.accepted
 * before ending the tool. The mode, output, divisions and folded state pass from one use to the
 * next through a static record, read by the constructor and written by storeRemembered.
 */
#include "tools/add/ui/NaAddArcDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "viewmanager/Na3DViewManager.h"

// One record for the whole program, created at the first call, so it outlives each dialog.
NaAddArcDlg::Remembered& NaAddArcDlg::remembered() {
    static Remembered r;
    return r;
}

NaAddArcDlg::NaAddArcDlg(CTalvixDoc& document, Na3DViewManager* manager)
    : NaAddToolDialog(document, manager, QStringLiteral("円/円弧の追加"), ColourRow::Material,
                      remembered().collapsed) {
    // Must precede the controls below, which are created from these members.
    state.mode = remembered().mode;
    state.output = remembered().output;
    state.divisions = remembered().divisions;
    auto* ok = addButton(1, QStringLiteral("OK"));
    auto* cancel = addButton(2, QStringLiteral("ｷｬﾝｾﾙ"));
    upper()->addWidget(ok);
    upper()->addWidget(cancel);

    auto* modes = new QHBoxLayout;
    for (QRadioButton* r :
         radioGroup({1749, 1815}, {QStringLiteral("三点で指定"), QStringLiteral("中心と二点")},
                    state.mode)) {
        modes->addWidget(r);
        // clicked is sent for the user's action, not when code calls setChecked, so setting a
        // button from code does not run the handler.
        connect(r, &QRadioButton::clicked, this, &NaAddArcDlg::modeChanged);
    }
    outer()->addLayout(modes);
    auto* outputs = new QHBoxLayout;
    for (QRadioButton* r :
         radioGroup({1767, 1816}, {QStringLiteral("円弧図形"), QStringLiteral("ポリライン")},
                    state.output)) {
        outputs->addWidget(r);
        connect(r, &QRadioButton::clicked, this, &NaAddArcDlg::outputChanged);
    }
    outer()->addLayout(outputs);

    xyzGroup(QStringLiteral("中心"), 1140, 1141, 1142, state.centre[0], state.centre[1],
             state.centre[2], 3, 1670);
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("半径："), realEdit(1143, state.radius, 4));
    addRow(grid, 1, QStringLiteral("開始角度："), realEdit(1820, state.startAngle, 3));
    addRow(grid, 2, QStringLiteral("終了角度："), realEdit(1821, state.endAngle, 3));
    m_divisionsLabel = new QLabel(QStringLiteral("分割数："), this);
    m_divisionsLabel->setObjectName(QStringLiteral("1818"));
    m_divisions = intEdit(1819, state.divisions, 1);
    addRow(grid, 3, m_divisionsLabel, m_divisions);
    body()->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* circleButton = addButton(1817, QStringLiteral("円"));
    auto* complementButton = addButton(2091, QStringLiteral("補角"));
    auto* applyButton = addButton(1078, QStringLiteral("適用"));
    buttons->addWidget(circleButton);
    buttons->addWidget(complementButton);
    buttons->addWidget(applyButton);
    body()->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &NaAddArcDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaAddArcDlg::reject);
    connect(circleButton, &QPushButton::clicked, this, &NaAddArcDlg::circle);
    connect(complementButton, &QPushButton::clicked, this, &NaAddArcDlg::complement);
    connect(applyButton, &QPushButton::clicked, this, &NaAddArcDlg::apply);
    // Needs both division widgets to exist already; their pointers have no initial value.
    enableDivisions();
    finishToolLayout();
}

// Only output 1, the polyline, is made of segments that can be counted.
void NaAddArcDlg::enableDivisions() {
    const bool polyline = state.output == 1;
    m_divisions->setEnabled(polyline);
    m_divisionsLabel->setEnabled(polyline);
}

// Takes one picked point. state.accepted is cleared first so that, after addPoint, it tells
// whether this very point completed a definition. The preview is rebuilt only when a taken point
// leaves pointCount at 0; points in between just update the fields.
bool NaAddArcDlg::addArcPoint(const Na3DPoint& world) {
    readFields(true);
    const bool wasComplete = state.accepted;
    state.accepted = false;
    const bool taken = state.addPoint(world, document());
    // A completed definition replaces the previous one; until then the old one stays accepted.
    if (!state.accepted) state.accepted = wasComplete;
    showFields();
    if (taken && state.pointCount == 0) preview();
    return taken;
}

void NaAddArcDlg::circle() {
    if (!readFields()) return;
    state.fullCircle();
    showFields();
    preview();
}

void NaAddArcDlg::complement() {
    if (!readFields()) return;
    state.complement();
    preview();
    showFields();
}

void NaAddArcDlg::apply() {
    if (!readFields()) return;
    Na3DPoint c(state.centre[0], state.centre[1], state.centre[2]);
    // Converts c in place: the centre is typed in user coordinates, while input holds world
    // points.
    document().PointUCSToWorld(c);
    state.input[0] = c;
    preview();
}

void NaAddArcDlg::modeChanged() {
    // Points picked under the former mode must not count towards a definition in the new one.
    state.pointCount = 0;
    readFields();
    preview();
    if (manager()) manager()->updatePrompt();
}

void NaAddArcDlg::outputChanged() {
    // Comes first because enableDivisions decides by state.output.
    readFields();
    enableDivisions();
    preview();
}

void NaAddArcDlg::accept() {
    if (!readFields()) return;
    // Untouched fields (radius 0, equal angles) would add an arc without extent.
    const std::wstring message = state.check();
    if (!message.empty()) {
        showMessage(message);
        return;
    }
    state.accepted = true;
    endTool();
}

// Clears the flag even if picked points had already completed an arc, so cancelling wins over
// them.
void NaAddArcDlg::reject() {
    state.accepted = false;
    endTool();
}

void NaAddArcDlg::storeRemembered() {
    // The values follow the declaration order of Remembered. Three of them are int, so a swap
    // would compile unnoticed. The state is stored as it stands, without reading the fields again.
    remembered() = {state.mode, state.output, state.divisions, isCollapsed()};
}
