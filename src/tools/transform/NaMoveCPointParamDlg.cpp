/*
 * Builds the tool panel on which a control-point move is typed, its falloff cylinder is set and
 * the other sub-modes are started. The panel moves no points itself: button clicks end in
 * callbacks that its owner fills in, and the owner feeds results back through showMove,
 * updateButtons and setFalloffSize. Typed numbers pass through readFields, which takes over the
 * whole set or nothing, and m_typing holds the move and position in the user coordinate system
 * while callbacks receive world vectors. Settings outlive the panel in one file-level record, read
 * when a panel is built and written when it is destroyed.
 */
#include "tools/transform/NaMoveCPointParamDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/NaDlgExpandButton.h"
#include "app/NaIconButton.h"
#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaTolerance.h"
#include "tools/transform/NaTransformFields.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Remembered while the program runs.
struct Remembered {
    // Used as an index into m_modes when a panel opens, so it has to stay 0 or 1; setMode turns
    // away anything else.
    int mode = 0;
    bool showCoordinates = false;
    bool targetMode = false;
    double radius = 10, axisLength = 10;
    // Item indices of the two combo boxes, which are also the profile numbers the falloff switches
    // on; 0 is the spline.
    int radial = 0, axial = 0;
    bool collapsed = true;
};
// Shared by the plain and the animated form, so settings left in one appear in the other. The
// panel destroyed last decides what the next one starts with.
Remembered g_values;

}  // namespace

// Widgets are created first, then given the remembered state, and only then connected. The order
// matters for the combo boxes: currentIndexChanged also fires on addItem and setCurrentIndex, and
// an earlier connection would run readFields while the edits do not exist yet or still lack the
// remembered radius and length.
NaMoveCPointParamDlg::NaMoveCPointParamDlg(Na3DViewManager* manager, bool animated)
    : NaToolDialog(manager, animated ? QStringLiteral("制御点の移動（アニメーション）")
                                     : QStringLiteral("制御点の移動")),
      m_animated(animated),
      m_mode(g_values.mode),
      m_targetMode(g_values.targetMode),
      m_showCoordinates(g_values.showCoordinates),
      m_collapsed(g_values.collapsed),
      m_radius(g_values.radius),
      m_axisLength(g_values.axisLength),
      m_radial(g_values.radial),
      m_axial(g_values.axial) {
    setObjectName(animated ? QStringLiteral("675") : QStringLiteral("207"));
    auto* outer = new QVBoxLayout(this);

    // Mode, target, deselection and the other sub-modes.
    auto* top = new QGridLayout;
    m_modes[0] = new QRadioButton(QStringLiteral("点移動"), this);
    m_modes[0]->setObjectName(QStringLiteral("1316"));
    m_modes[1] = new QRadioButton(QStringLiteral("大域変形"), this);
    m_modes[1]->setObjectName(QStringLiteral("1317"));
    m_targetBox = new QCheckBox(QStringLiteral("指定の点に移動"), this);
    m_targetBox->setObjectName(QStringLiteral("1519"));
    m_deselect = new QPushButton(QStringLiteral("選択解除"), this);
    m_deselect->setObjectName(QStringLiteral("1705"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("2"));
    top->addWidget(m_modes[0], 0, 0);
    top->addWidget(m_modes[1], 0, 1);
    top->addWidget(m_targetBox, 1, 0, 1, 2);
    top->addWidget(m_deselect, 0, 2);
    top->addWidget(close, 1, 2);
    auto* icons = new QHBoxLayout;
    const int iconIds[4] = {1762, 1729, 1730, 1731};
    const int iconResources[4] = {427, 410, 411, 412};
    const char* tips[4] = {"制御点の拡大/縮小", "制御点を平面上に整列", "制御点を直線上に整列",
                           "制御点を一点に集める"};
    for (int k = 0; k < 4; ++k) {
        m_icons[k] = new NaIconButton(this);
        m_icons[k]->setObjectName(QString::number(iconIds[k]));
        m_icons[k]->setIcon(iconResources[k]);
        m_icons[k]->setToolTip(QString::fromUtf8(tips[k]));
        icons->addWidget(m_icons[k]);
    }
    // Only the animated form has the two path buttons. In the plain form their pointers stay null,
    // which is why updateButtons and the connections below test them.
    if (animated) {
        const int pathIds[2] = {2131, 1920};
        const int pathIcons[2] = {677, 502};
        const char* pathTips[2] = {"移動経路に沿って制御点を移動", "制御点の移動経路の削除"};
        for (int k = 0; k < 2; ++k) {
            auto* b = new NaIconButton(this);
            b->setObjectName(QString::number(pathIds[k]));
            b->setIcon(pathIcons[k]);
            b->setToolTip(QString::fromUtf8(pathTips[k]));
            b->setAutoDefault(false);
            icons->addWidget(b);
            m_pathButtons[k] = b;
        }
    }
    icons->addStretch();
    m_expand = new NaDlgExpandButton(this);
    m_expand->setObjectName(QStringLiteral("1061"));
    icons->addWidget(m_expand);
    outer->addLayout(top);
    outer->addLayout(icons);

    // The move, or the first point's position.
    m_moveBox = new QGroupBox(QStringLiteral("移動量"), this);
    m_moveBox->setObjectName(QStringLiteral("1487"));
    auto* moveGrid = new QGridLayout(m_moveBox);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int ids[3] = {1170, 1171, 1172};
    // Edits 0 to 2 hold the move or position; 3 and 4, made further down, hold the cylinder's
    // radius and axis length. readFields relies on this order when it reads all five into one
    // array.
    for (int k = 0; k < 3; ++k) {
        auto* l = makeLabel(m_moveBox, 1670 + k, QString::fromUtf8(names[k]));
        m_edits[k] = makeEdit(m_moveBox, ids[k], 3);
        colourAxis(l, m_edits[k], k);
        moveGrid->addWidget(l, k, 0);
        moveGrid->addWidget(m_edits[k], k, 1);
    }
    m_coordinatesBox = new QCheckBox(QStringLiteral("座標表示"), m_moveBox);
    m_coordinatesBox->setObjectName(QStringLiteral("1488"));
    m_apply = new QPushButton(QStringLiteral("適用"), m_moveBox);
    m_apply->setObjectName(QStringLiteral("1333"));
    m_zero = new QPushButton(QStringLiteral("0"), m_moveBox);
    m_zero->setObjectName(QStringLiteral("1621"));
    moveGrid->addWidget(m_coordinatesBox, 3, 0, 1, 2);
    moveGrid->addWidget(m_zero, 0, 2);
    moveGrid->addWidget(m_apply, 2, 2);
    outer->addWidget(m_moveBox);

    // The falloff cylinder.
    m_falloffPart = new QWidget(this);
    m_falloffPart->setObjectName(QStringLiteral("1233"));
    auto* falloffGrid = new QGridLayout(m_falloffPart);
    falloffGrid->setContentsMargins(0, 0, 0, 0);
    const char* profileLabels[2] = {"半径方向の移動：", "軸方向の移動："};
    const int profileIds[2] = {1727, 1728};
    const int profileLabelIds[2] = {1897, 1899};
    for (int k = 0; k < 2; ++k) {
        m_profiles[k] = new QComboBox(m_falloffPart);
        m_profiles[k]->setObjectName(QString::number(profileIds[k]));
        // The order of the items is the profile number itself: 0 spline, 1 quadratic, 2 linear, 3
        // constant. Reordering them would change which curve NaMoveCPointParam computes.
        for (const char* item : {"スプライン", "２次曲線", "直線", "一定"})
            m_profiles[k]->addItem(QString::fromUtf8(item));
        m_falloffLabels[k] =
            makeLabel(m_falloffPart, profileLabelIds[k], QString::fromUtf8(profileLabels[k]));
        falloffGrid->addWidget(m_falloffLabels[k], k, 0);
        falloffGrid->addWidget(m_profiles[k], k, 1);
    }
    m_edits[3] = makeEdit(m_falloffPart, 1143, 4);
    m_edits[4] = makeEdit(m_falloffPart, 1222, 4);
    for (int k = 3; k < 5; ++k) m_edits[k]->setRealRange(1e-6, true, 0, false);
    m_falloffLabels[2] = makeLabel(m_falloffPart, 1318, QStringLiteral("円柱の半径："));
    m_falloffLabels[3] = makeLabel(m_falloffPart, 1319, QStringLiteral("軸の長さ："));
    falloffGrid->addWidget(m_falloffLabels[2], 2, 0);
    falloffGrid->addWidget(m_edits[3], 2, 1);
    falloffGrid->addWidget(m_falloffLabels[3], 3, 0);
    falloffGrid->addWidget(m_edits[4], 3, 1);
    m_rangeBox = new QCheckBox(QStringLiteral("範囲の指定"), m_falloffPart);
    m_rangeBox->setObjectName(QStringLiteral("1332"));
    falloffGrid->addWidget(m_rangeBox, 4, 0, 1, 2);
    outer->addWidget(m_falloffPart);
    // Push buttons in a dialog are auto-default in Qt, so Enter pressed in an edit could otherwise
    // click one of them, such as the deselect button.
    for (QPushButton* b : {m_deselect, close, m_apply, m_zero}) b->setAutoDefault(false);
    for (NaIconButton* b : m_icons) b->setAutoDefault(false);

    m_modes[m_mode]->setChecked(true);
    m_targetBox->setChecked(m_targetMode);
    m_coordinatesBox->setChecked(m_showCoordinates);
    m_moveBox->setTitle(m_showCoordinates ? QStringLiteral("座標") : QStringLiteral("移動量"));
    m_profiles[0]->setCurrentIndex(m_radial);
    m_profiles[1]->setCurrentIndex(m_axial);
    setValue(m_edits[3], m_radius);
    setValue(m_edits[4], m_axisLength);
    showLowerPart(m_falloffPart, m_expand, m_collapsed);
    enableFalloffControls();
    showFields();
    // A new panel starts as for an empty selection. With 0 selected, updateButtons does not reach
    // selectionHasPaths.
    enableMoveEdits(false);
    updateButtons(0);

    for (int k = 0; k < 2; ++k)
        connect(m_modes[k], &QRadioButton::clicked, this, [this, k] { setMode(k); });
    // readFields also picks up this check box, but it gives up early when a number cannot be read.
    // Setting the flag afterwards makes the click count in that case too.
    connect(m_targetBox, &QCheckBox::clicked, this, [this](bool on) {
        readFields();
        m_targetMode = on;
        if (onPromptChanged) onPromptChanged();
    });
    connect(m_rangeBox, &QCheckBox::clicked, this, [this](bool on) {
        readFields();
        m_rangeMode = on;
        if (onPromptChanged) onPromptChanged();
    });
    connect(m_coordinatesBox, &QCheckBox::clicked, this,
            [this](bool on) { setShowCoordinates(on); });
    connect(m_apply, &QPushButton::clicked, this, &NaMoveCPointParamDlg::apply);
    connect(m_zero, &QPushButton::clicked, this, &NaMoveCPointParamDlg::reset);
    connect(m_deselect, &QPushButton::clicked, this, &NaMoveCPointParamDlg::deselect);
    for (int k = 0; k < 3; ++k)
        connect(m_icons[k], &QPushButton::clicked, this, [this, k] {
            // The order of the buttons: scale (3), plane (1), line (2).
            const int submode[3] = {3, 1, 2};
            if (onSubmode) onSubmode(submode[k]);
        });
    // Gathering acts at once on the selection, so it has its own callback instead of a sub-mode
    // number.
    connect(m_icons[3], &QPushButton::clicked, this, [this] {
        if (onGather) onGather();
    });
    if (m_pathButtons[0]) {
        connect(m_pathButtons[0], &QPushButton::clicked, this, [this] {
            if (onMoveByPaths) onMoveByPaths();
        });
        connect(m_pathButtons[1], &QPushButton::clicked, this, [this] {
            if (onDeletePaths) onDeletePaths();
        });
    }
    // With an unreadable number in an edit, readFields leaves m_radial and m_axial at their old
    // values although the combo box shows the new choice.
    for (int k = 0; k < 2; ++k)
        connect(m_profiles[k], &QComboBox::currentIndexChanged, this, [this] { readFields(); });
    connect(m_expand, &QToolButton::clicked, this, &NaMoveCPointParamDlg::toggleCollapsed);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // Accepting and cancelling both run endTool; the panel makes no difference between them.
    onOk = onCancel = [this] { endTool(); };
}

NaMoveCPointParamDlg::~NaMoveCPointParamDlg() {
    // The cylinder as last read; the profiles as they stand.
    g_values.mode = m_mode;
    g_values.showCoordinates = m_showCoordinates;
    g_values.targetMode = m_targetMode;
    g_values.radius = m_radius;
    g_values.axisLength = m_axisLength;
    // The combo boxes are still alive here, as Qt deletes child widgets in the base class
    // destructor, after this body. Reading them directly keeps a choice that readFields could not
    // take over.
    g_values.radial = m_profiles[0]->currentIndex();
    g_values.axial = m_profiles[1]->currentIndex();
    g_values.collapsed = m_collapsed;
}

// Needs m_mode set beforehand. Disabling does not exempt the cylinder's edits from readFields,
// which asks for all five numbers in either mode.
void NaMoveCPointParamDlg::enableFalloffControls() {
    const bool on = m_mode == 1;
    for (QWidget* w : m_falloffLabels) w->setEnabled(on);
    for (QComboBox* c : m_profiles) c->setEnabled(on);
    m_edits[3]->setEnabled(on);
    m_edits[4]->setEnabled(on);
    m_rangeBox->setEnabled(on);
}

void NaMoveCPointParamDlg::enableMoveEdits(bool on) {
    for (int k = 0; k < 3; ++k) m_edits[k]->setEnabled(on);
    m_apply->setEnabled(on);
}

// Call this before showMove when the selection changes: it switches the zero button off, and
// showMove switches it on again if there is a move.
void NaMoveCPointParamDlg::updateButtons(int selected) {
    m_deselect->setEnabled(selected >= 1);
    for (int k = 0; k < 3; ++k) m_icons[k]->setEnabled(selected >= 1);
    // Gathering needs at least two points, while the other three sub-modes make do with one.
    m_icons[3]->setEnabled(selected >= 2);
    m_zero->setEnabled(false);
    const bool paths = selected >= 1 && selectionHasPaths && selectionHasPaths();
    for (QPushButton* b : m_pathButtons)
        if (b) b->setEnabled(paths);
}

void NaMoveCPointParamDlg::showFields() {
    // What rounding of the positions left beside 0 shows as 0.
    Na3DPoint v = m_typing.shown(m_showCoordinates);
    // The rounding is judged against the larger of position and move, since the error left in a
    // small move grows with the coordinates it was computed from. A residue in the move of a point
    // near 5000 is measured against 5000, not against itself.
    naZeroRounding(
        v, std::max(naLargestCoordinate(m_typing.position), naLargestCoordinate(m_typing.move)));
    const double c[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) setPreciseValue(m_edits[k], c[k]);
}

void NaMoveCPointParamDlg::showMove(const Na3DPoint& move, const Na3DPoint& position) {
    Na3DPoint m = move, p = position;
    if (m_manager && m_manager->document()) {
        // The move is converted as a direction, the position as a point, so only the latter
        // depends on the origin of the user system. With that origin at (100, 0, 0) and unturned
        // axes, a move of (5, 0, 0) stays as it is while a position of (130, 0, 0) shows as (30,
        // 0, 0). Without a document both stay in world coordinates.
        m_manager->document()->VectorWorldToUCS(m);
        m_manager->document()->PointWorldToUCS(p);
    }
    m_typing.show(m, p);
    showFields();
    m_zero->setEnabled(m_typing.hasMove());
}

bool NaMoveCPointParamDlg::readFields() {
    double v[5];
    // A single unreadable number leaves every member untouched. The first three values are only
    // checked here; apply fetches them itself.
    if (!naReadNumbers(m_edits, 5, v)) return false;
    // The edits keep the cylinder at least 1e-6 wide; a drag may have written less.
    m_radius = std::max(v[3], 1e-6);
    // A drag that left the length at 0 and the radius at 5 is read back as 1e-6 and 5.
    m_axisLength = std::max(v[4], 1e-6);
    m_radial = m_profiles[0]->currentIndex();
    m_axial = m_profiles[1]->currentIndex();
    m_targetMode = m_targetBox->isChecked();
    m_rangeMode = m_rangeBox->isChecked();
    m_showCoordinates = m_coordinatesBox->isChecked();
    return true;
}

// setChecked does not emit clicked, so the member is set here by hand and onPromptChanged is not
// called; refreshing the prompt is up to the caller.
void NaMoveCPointParamDlg::setRangeMode(bool on) {
    m_rangeMode = on;
    m_rangeBox->setChecked(on);
}

// The length comes first here, whereas the edits have the radius at 3 and the length at 4; both
// are doubles, so a swap would compile. The members hold the given values until the next
// readFields replaces them with what the edits contain.
void NaMoveCPointParamDlg::setFalloffSize(double axisLength, double radius) {
    m_axisLength = axisLength;
    m_radius = radius;
    setValue(m_edits[3], radius);
    setValue(m_edits[4], axisLength);
}

void NaMoveCPointParamDlg::apply() {
    if (!readFields()) return;
    // These are positions or moves depending on m_showCoordinates, which readFields has just
    // brought up to date; m_typing turns either into a move.
    const Na3DPoint fields(value(m_edits[0]), value(m_edits[1]), value(m_edits[2]));
    m_typing.apply(fields, m_showCoordinates);
    showFields();
    Na3DPoint world = m_typing.move;
    // Converted as a direction, undoing the conversion in showMove, because the callback expects a
    // world vector.
    if (m_manager && m_manager->document()) m_manager->document()->VectorUCSToWorld(world);
    if (onApplyMove) onApplyMove(world);
    m_zero->setEnabled(m_typing.hasMove());
}

void NaMoveCPointParamDlg::reset() {
    m_typing.reset(m_showCoordinates);
    showFields();
    // A zero vector is the same in both systems, so no conversion is needed. Zero stands for the
    // whole move being taken back, so the callback receives the total move and not an increment.
    if (onApplyMove) onApplyMove(Na3DPoint(0, 0, 0));
    m_zero->setEnabled(false);
}

// Serves the button as well as setMode. The controls are set after the callback, so the panel ends
// in its empty state whatever the callback did to it.
void NaMoveCPointParamDlg::deselect() {
    m_typing = NaTransformMath::ControlPointTyping();
    showFields();
    if (onDeselect) onDeselect();
    updateButtons(0);
    enableMoveEdits(false);
}

// The new mode is stored before enableFalloffControls, which reads it, and before deselect, so
// onDeselect already sees it. Clicking the radio button that is already checked also comes here
// and empties the selection.
void NaMoveCPointParamDlg::setMode(int mode) {
    if (mode < 0 || mode > 1) return;
    m_modes[mode]->setChecked(true);
    m_mode = mode;
    enableFalloffControls();
    deselect();
}

// Changes only how m_typing is displayed and moves nothing. Numbers typed but not yet applied are
// overwritten by showFields.
void NaMoveCPointParamDlg::setShowCoordinates(bool on) {
    m_showCoordinates = on;
    m_coordinatesBox->setChecked(on);
    m_moveBox->setTitle(on ? QStringLiteral("座標") : QStringLiteral("移動量"));
    showFields();
}

// Folding the part away does not take its settings out of use: readFields and the destructor go on
// reading the edits and combo boxes in it.
void NaMoveCPointParamDlg::toggleCollapsed() {
    flipLowerPart(m_collapsed, m_falloffPart, m_expand);
}
