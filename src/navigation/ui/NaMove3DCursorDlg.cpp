/*
 * Moves and turns the cursor by typed values, by direction buttons or back to the opening state.
 * The cursor holds world coordinates and radians, while the fields show the document's user system
 * in degrees, so values are converted on each way between them. `center` and `angles` mirror the
 * fields, m_okRefs holds the values OK compares against, and m_repeat holds the references for
 * repeated Apply steps. The opening state is kept in world terms and converted whenever it is
 * needed.
 */
#include "navigation/ui/NaMove3DCursorDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaDlgExpandButton.h"
#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Starts folded on first use; afterwards each dialog takes over the state the last destroyed one
// left.
bool g_compact = true;
constexpr double kToRadians = 0.0174532925199433;
constexpr double kToDegrees = 57.2957795130823;

}  // namespace

NaMove3DCursorDlg::NaMove3DCursorDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("三次元カーソルの移動/回転")), m_compact(g_compact) {
    setObjectName(QStringLiteral("213"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = makeLowerPart(m_full);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    const int centerIds[3] = {1234, 1235, 1236};
    // Y and Z are not in numeric order here: the Y angle is 1077 and the Z angle 1076.
    const int angleIds[3] = {1075, 1077, 1076};
    auto* centreBox = new QGroupBox(QStringLiteral("中心の座標"), m_full);
    auto* centreGrid = new QGridLayout(centreBox);
    auto* angleBox = new QGroupBox(QStringLiteral("方向（度）"), m_full);
    auto* angleGrid = new QGridLayout(angleBox);
    // Fills m_edits with the centre in 0 to 2 and the angles in 3 to 5. The six-value arrays of
    // m_okRefs and m_repeat use the same layout.
    for (int k = 0; k < 3; ++k) {
        auto* cl = new QLabel(QString::fromUtf8(names[k]), centreBox);
        m_edits[k] = makeEdit(centreBox, centerIds[k], 3);
        colourAxis(cl, m_edits[k], k);
        centreGrid->addWidget(cl, k, 0);
        centreGrid->addWidget(m_edits[k], k, 1);
        auto* al = new QLabel(QString::fromUtf8(names[k]), angleBox);
        m_edits[3 + k] = makeEdit(angleBox, angleIds[k], 3);
        colourAxis(al, m_edits[3 + k], k);
        angleGrid->addWidget(al, k, 0);
        angleGrid->addWidget(m_edits[3 + k], k, 1);
    }
    grid->addWidget(centreBox, 0, 0);
    grid->addWidget(angleBox, 0, 1);
    auto* directions = new QGroupBox(QStringLiteral("方向指定："), m_full);
    auto* dirGrid = new QGridLayout(directions);
    const char* axes[3] = {"Ｘ軸：", "Ｙ軸：", "Ｚ軸："};
    // Rows are the axes, columns positive and negative. The number is both the button's object
    // name and the argument by which direction() tells the buttons apart.
    const int buttonIds[3][2] = {{1246, 1247}, {1249, 1250}, {1252, 1253}};
    for (int k = 0; k < 3; ++k) {
        dirGrid->addWidget(new QLabel(QString::fromUtf8(axes[k]), directions), k, 0);
        for (int s = 0; s < 2; ++s) {
            auto* b =
                new QPushButton(s == 0 ? QStringLiteral("正") : QStringLiteral("負"), directions);
            const int id = buttonIds[k][s];
            b->setObjectName(QString::number(id));
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, this, [this, id] { direction(id); });
            dirGrid->addWidget(b, k, 1 + s);
        }
    }
    grid->addWidget(directions, 1, 0);
    auto* actions = new QVBoxLayout;
    auto* applyButton = new QPushButton(QStringLiteral("適用"), m_full);
    applyButton->setObjectName(QStringLiteral("1078"));
    applyButton->setAutoDefault(false);
    auto* zero = new QPushButton(QStringLiteral("0"), m_full);
    zero->setObjectName(QStringLiteral("1716"));
    zero->setAutoDefault(false);
    actions->addWidget(applyButton);
    actions->addWidget(zero);
    actions->addStretch(1);
    grid->addLayout(actions, 1, 1);
    connect(applyButton, &QPushButton::clicked, this, &NaMove3DCursorDlg::apply);
    connect(zero, &QPushButton::clicked, this, &NaMove3DCursorDlg::reset);

    auto* buttons = new QHBoxLayout;
    const auto [okButton, cancel] = makeOkCancel();
    m_expand = makeExpandButton();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);
    buttons->addWidget(m_expand);
    outer->addLayout(buttons);
    outer->addWidget(m_full);
    connect(m_expand, &QToolButton::clicked, this, &NaMove3DCursorDlg::toggleCompact);
    onOk = [this] { ok(); };
    cancelClears(notCancelled);

    // The state at opening, shown in the user system.
    const Na3DCursorDObject* cursor = manager ? manager->get3DCursor() : nullptr;
    const CTalvixDoc* doc = manager ? manager->document() : nullptr;
    if (cursor) {
        m_initialCenter = cursor->m_center;
        cursor->getAngles(m_initialAngles[0], m_initialAngles[1], m_initialAngles[2]);
    }
    // The fields start from converted values, while m_initialCenter and m_initialAngles stay in
    // world terms for restoreInitialState.
    const std::array<double, 6> shown = initialInUcs();
    for (int k = 0; k < 3; ++k) {
        center[k] = static_cast<float>(shown[k]);
        angles[k] = static_cast<float>(shown[3 + k]);
    }
    // The references are taken from the float values and not from `shown`, so pressing OK without
    // edits finds no difference caused by rounding.
    for (int k = 0; k < 3; ++k) {
        m_okRefs[k] = center[k];
        m_okRefs[3 + k] = angles[k];
    }
    (void)doc;
    showLowerPart(m_full, m_expand, m_compact);
    writeFields();
    m_repeat.reset(shownValues());
}

NaMove3DCursorDlg::~NaMove3DCursorDlg() {
    g_compact = m_compact;
}

std::array<double, 6> NaMove3DCursorDlg::shownValues() const {
    return {center[0], center[1], center[2], angles[0], angles[1], angles[2]};
}

// Converts anew at each call, so the result follows the document's present user system. An angle
// of pi/2 that the system leaves unchanged comes out as 90. Without a document the world values
// are used as they are.
std::array<double, 6> NaMove3DCursorDlg::initialInUcs() const {
    Na3DPoint c = m_initialCenter;
    double a[3] = {m_initialAngles[0], m_initialAngles[1], m_initialAngles[2]};
    if (const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr) {
        doc->PointWorldToUCS(c);
        doc->AnglesWorldToUCS(a[0], a[1], a[2]);
    }
    std::array<double, 6> v = {
        c.x, c.y, c.z, a[0] * kToDegrees, a[1] * kToDegrees, a[2] * kToDegrees};
    // Applied last, so the snapping sees degrees and not radians.
    for (double& x : v) SnapToZero(x);
    return v;
}

void NaMove3DCursorDlg::readFields() {
    for (int k = 0; k < 3; ++k) {
        center[k] = static_cast<float>(value(m_edits[k]));
        angles[k] = static_cast<float>(value(m_edits[3 + k]));
    }
}

void NaMove3DCursorDlg::writeFields() {
    for (int k = 0; k < 3; ++k) {
        setValue(m_edits[k], center[k]);
        setValue(m_edits[3 + k], angles[k]);
    }
}

// Takes a world point, unlike setAngles, which expects degrees in the user system; callers holding
// field values must convert them first.
void NaMove3DCursorDlg::setCenter(const Na3DPoint& p, bool keep) {
    if (!m_manager) return;
    if (Na3DCursorDObject* cursor = m_manager->get3DCursor()) cursor->m_center = p;
    Na3DPoint shown = p;
    if (const CTalvixDoc* doc = m_manager->document()) doc->PointWorldToUCS(shown);
    center[0] = static_cast<float>(shown.x);
    center[1] = static_cast<float>(shown.y);
    center[2] = static_cast<float>(shown.z);
    writeFields();
    // Done whatever `keep` says, so OK right after Apply doesn't set the same centre again.
    for (int k = 0; k < 3; ++k) m_okRefs[k] = center[k];
    m_manager->redrawViews(0);
    if (!keep) {
        // Only the centre entries get new values; `applied` is copied first to supply the other
        // three.
        std::array<double, 6> v = m_repeat.applied;
        for (int k = 0; k < 3; ++k) v[k] = center[k];
        m_repeat.applied = v;
        m_repeat.entered = v;
    }
}

// Degrees in the user system go in; 90 becomes about 1.5708 rad, is turned to the world system and
// then given to the cursor. The fields take `a` itself and not angles converted back from the
// cursor, so they keep showing what was asked for.
void NaMove3DCursorDlg::setAngles(const double a[3], bool keep) {
    if (!m_manager) return;
    double r[3] = {a[0] * kToRadians, a[1] * kToRadians, a[2] * kToRadians};
    if (const CTalvixDoc* doc = m_manager->document()) doc->AnglesUCSToWorld(r[0], r[1], r[2]);
    if (Na3DCursorDObject* cursor = m_manager->get3DCursor()) cursor->setAngles(r[0], r[1], r[2]);
    for (int k = 0; k < 3; ++k) {
        double v = a[k];
        SnapToZero(v);
        angles[k] = static_cast<float>(v);
        m_okRefs[3 + k] = a[k];
    }
    writeFields();
    m_manager->redrawViews(0);
    // Touches only entries 3 to 5, leaving the centre's step references alone.
    if (!keep) {
        for (int k = 0; k < 3; ++k) {
            m_repeat.applied[3 + k] = a[k];
            m_repeat.entered[3 + k] = a[k];
        }
    }
}

// Writes the stored world values straight back, so no conversion can shift them. Neither fields
// nor views are updated here; the caller has to do that.
void NaMove3DCursorDlg::restoreInitialState() {
    Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr;
    if (!cursor) return;
    cursor->setAngles(m_initialAngles[0], m_initialAngles[1], m_initialAngles[2]);
    cursor->m_center = m_initialCenter;
}

// Centre and angles are tested separately, so editing one doesn't send the other through a
// conversion. With a reference X of 10, typing 10.5 moves the centre and leaves the direction
// alone.
void NaMove3DCursorDlg::ok() {
    readFields();
    bool centreChanged = false, anglesChanged = false;
    for (int k = 0; k < 3; ++k) {
        if (std::fabs(center[k] - m_okRefs[k]) > 5e-05) centreChanged = true;
        if (std::fabs(angles[k] - m_okRefs[3 + k]) > 5e-05) anglesChanged = true;
    }
    if (centreChanged) {
        Na3DPoint p(center[0], center[1], center[2]);
        // setCenter wants world coordinates, so the typed point is converted here; the angles
        // below go in as typed because setAngles converts them itself.
        if (const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr)
            doc->PointUCSToWorld(p);
        setCenter(p, false);
    }
    if (anglesChanged) {
        const double a[3] = {angles[0], angles[1], angles[2]};
        setAngles(a, false);
    }
    endTool();
}

void NaMove3DCursorDlg::apply() {
    readFields();
    // Both arguments are in the user system and in degrees, and so is the target; only its centre
    // needs converting before it is passed on.
    const std::array<double, 6> target = m_repeat.step(shownValues(), initialInUcs());
    Na3DPoint p(target[0], target[1], target[2]);
    if (const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr)
        doc->PointUCSToWorld(p);
    // `keep` is true in both calls so that the references of m_repeat survive for the next press.
    setCenter(p, true);
    const double a[3] = {target[3], target[4], target[5]};
    setAngles(a, true);
}

// Restores the cursor first and then derives the fields from the same opening values.
void NaMove3DCursorDlg::reset() {
    restoreInitialState();
    const std::array<double, 6> v = initialInUcs();
    for (int k = 0; k < 3; ++k) {
        center[k] = static_cast<float>(v[k]);
        angles[k] = static_cast<float>(v[3 + k]);
    }
    // With the references equal to the fields again, OK directly afterwards changes nothing.
    for (int k = 0; k < 3; ++k) {
        m_okRefs[k] = center[k];
        m_okRefs[3 + k] = angles[k];
    }
    writeFields();
    if (m_manager) m_manager->redrawViews(0);
}

// Each case turns the cursor's zero direction, +Z, onto the chosen axis of the user system: 90
// about Y gives +X, -90 about X gives +Y and -180 about Y gives -Z. Since m_okRefs isn't updated,
// a later OK that finds the angles different sends them through setAngles as well.
void NaMove3DCursorDlg::direction(int button) {
    double a[3] = {0, 0, 0};
    switch (button) {
        case 1246:
            a[1] = 90;
            break;
        case 1247:
            a[1] = -90;
            break;
        case 1249:
            a[0] = -90;
            break;
        case 1250:
            a[0] = 90;
            break;
        case 1253:
            a[1] = -180;
            break;
        // Button 1252, positive Z, ends up here: all angles stay 0.
        default:
            break;
    }
    for (int k = 0; k < 3; ++k) angles[k] = static_cast<float>(a[k]);
    double r[3] = {a[0] * kToRadians, a[1] * kToRadians, a[2] * kToRadians};
    if (const CTalvixDoc* doc = m_manager ? m_manager->document() : nullptr)
        doc->AnglesUCSToWorld(r[0], r[1], r[2]);
    if (Na3DCursorDObject* cursor = m_manager ? m_manager->get3DCursor() : nullptr)
        cursor->setAngles(r[0], r[1], r[2]);
    writeFields();
    if (m_manager) m_manager->redrawViews(0);
}

// The new state stays in m_compact, from which the destructor passes it on to the next dialog.
void NaMove3DCursorDlg::toggleCompact() {
    flipLowerPart(m_compact, m_full, m_expand);
}
