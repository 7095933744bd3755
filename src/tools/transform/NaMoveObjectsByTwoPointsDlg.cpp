/*
 * Lets the user enter a base point and a second point for moving figures, and keeps both in the
 * current user coordinate system while callers pass and receive world points. The six fields show
 * the base and either the target or the difference between the two, depending on the display
 * choice. Each write to the fields also records what they then show, and later reads compare
 * against that record, so only a typed value replaces a stored point. Nothing is moved here: OK
 * checks the input, updates the points and normals and ends the tool.
 */
#include "tools/transform/NaMoveObjectsByTwoPointsDlg.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>

#include "app/NaInputEdit.h"
#include "app/NaMessageBox.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"
#include "tools/transform/NaTransformMath.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// The display choice is remembered from one use of the tool to the next while the program runs.
int g_lastDisplay = 0;

}  // namespace

NaMoveObjectsByTwoPointsDlg::NaMoveObjectsByTwoPointsDlg(Na3DViewManager* manager)
    : NaToolDialog(manager, QStringLiteral("選択された図形の移動（二点で指定）")) {
    setObjectName(QStringLiteral("241"));
    auto* grid = new QGridLayout(this);
    const char* names[3] = {"Ｘ：", "Ｙ：", "Ｚ："};
    auto* baseGroup = new QGroupBox(QStringLiteral("基準点"), this);
    m_secondGroup = new QGroupBox(QStringLiteral("基準点の移動先"), this);
    m_secondGroup->setObjectName(QStringLiteral("1813"));
    QGroupBox* groups[2] = {baseGroup, m_secondGroup};
    for (int g = 0; g < 2; ++g) {
        auto* box = new QGridLayout(groups[g]);
        for (int k = 0; k < 3; ++k) {
            auto* l = makeLabel(groups[g], 1670 + 3 * g + k, QString::fromUtf8(names[k]));
            // The flat index 3 * g + k puts the base in entries 0 to 2 and the second point in 3
            // to 5, which the rest of the class relies on. Z of the second group is entry 5,
            // numbered 1288 + 5 = 1293.
            m_edits[3 * g + k] = makeEdit(groups[g], 1288 + 3 * g + k, 3);
            m_edits[3 * g + k]->installEventFilter(this);
            colourAxis(l, m_edits[3 * g + k], k);
            box->addWidget(l, k, 0);
            box->addWidget(m_edits[3 * g + k], k, 1);
        }
        grid->addWidget(groups[g], g, 0, 1, 2);
    }
    m_radios[0] = new QRadioButton(QStringLiteral("移動先を表示"), this);
    m_radios[0]->setObjectName(QStringLiteral("1316"));
    m_radios[1] = new QRadioButton(QStringLiteral("移動量を表示"), this);
    m_radios[1]->setObjectName(QStringLiteral("1547"));
    m_align = new QCheckBox(QStringLiteral("法線方向を合わせる。"), this);
    m_align->setObjectName(QStringLiteral("1358"));
    grid->addWidget(m_radios[0], 2, 0);
    grid->addWidget(m_radios[1], 2, 1);
    grid->addWidget(m_align, 3, 0, 1, 2);
    const auto [okButton, cancel] = makeOkCancel(true);
    grid->addWidget(okButton, 0, 2);
    grid->addWidget(cancel, 1, 2, Qt::AlignTop);
    // The clicked signal does not fire on setChecked, so setDisplayChoice can set the button
    // itself without being called again.
    for (int c = 0; c < 2; ++c)
        connect(m_radios[c], &QRadioButton::clicked, this, [this, c] { setDisplayChoice(c); });
    onOk = [this] { ok(); };
    cancelClears(accepted);
    m_display = g_lastDisplay;
    m_radios[m_display]->setChecked(true);
    m_secondGroup->setTitle(m_display == 1 ? QStringLiteral("基準点の移動量")
                                           : QStringLiteral("基準点の移動先"));
    showPoints();
}

NaMoveObjectsByTwoPointsDlg::~NaMoveObjectsByTwoPointsDlg() {
    g_lastDisplay = m_display;
}

void NaMoveObjectsByTwoPointsDlg::setBasePoint(const Na3DPoint& world) {
    m_base = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(m_base);
    // The target restarts at the new base, so the move shown is zero until a target is given.
    m_target = m_base;
    showPoints();
}

void NaMoveObjectsByTwoPointsDlg::setTargetPoint(const Na3DPoint& world) {
    m_target = world;
    if (m_manager && m_manager->document()) m_manager->document()->PointWorldToUCS(m_target);
    showPoints();
}

Na3DPoint NaMoveObjectsByTwoPointsDlg::getBasePoint() const {
    // Works on a copy, because the conversion changes its argument in place and m_base must stay
    // in the user system.
    Na3DPoint p = m_base;
    if (m_manager && m_manager->document()) m_manager->document()->PointUCSToWorld(p);
    return p;
}

Na3DPoint NaMoveObjectsByTwoPointsDlg::getTargetPoint() const {
    Na3DPoint p = m_target;
    if (m_manager && m_manager->document()) m_manager->document()->PointUCSToWorld(p);
    return p;
}

void NaMoveObjectsByTwoPointsDlg::showPoints() {
    const Na3DPoint second = m_display == 1 ? m_target - m_base : m_target;
    const double v[6] = {m_base.x, m_base.y, m_base.z, second.x, second.y, second.z};
    for (int k = 0; k < 6; ++k) {
        setValue(m_edits[k], v[k]);
        // What the field shows, so that OK can tell a typed value from a shown one.
        m_shown[k] = value(m_edits[k]);
    }
}

// Stops at the first field that is not a finite number and leaves the entries after it unwritten,
// so out may be used only after a true result.
bool NaMoveObjectsByTwoPointsDlg::readFields(double out[6]) const {
    for (int k = 0; k < 6; ++k) {
        bool ok = false;
        out[k] = m_edits[k]->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(out[k])) return false;
    }
    return true;
}

void NaMoveObjectsByTwoPointsDlg::setDisplayChoice(int choice) {
    double f[6];
    // Typed values are taken before the fields are rewritten in the other form.
    const bool read = readFields(f);
    bool typed[6] = {};
    // A failed read marks nothing as typed, so the stored points stay and the fields are rewritten
    // from them.
    for (int k = 0; k < 6; ++k) typed[k] = read && !naSameButForRounding(f[k], m_shown[k]);
    // The base goes first, because a typed move is added to it: base 1 and move 5 give target 6.
    if (typed[0] || typed[1] || typed[2]) m_base = Na3DPoint(f[0], f[1], f[2]);
    if (typed[3] || typed[4] || typed[5]) {
        const Na3DPoint s(f[3], f[4], f[5]);
        m_target = m_display == 1 ? m_base + s : s;
    }
    m_display = choice == 1 ? 1 : 0;
    m_radios[m_display]->setChecked(true);
    m_secondGroup->setTitle(m_display == 1 ? QStringLiteral("基準点の移動量")
                                           : QStringLiteral("基準点の移動先"));
    showPoints();
}

bool NaMoveObjectsByTwoPointsDlg::alignNormals() const {
    return m_align->isChecked();
}

void NaMoveObjectsByTwoPointsDlg::ok() {
    double f[6];
    if (!readFields(f)) {
        naMessage(QStringLiteral("数値を入力して下さい。"));
        return;
    }
    if (!NaTransformMath::twoPointsDiffer(f, f + 3, m_display)) {
        naMessage(QStringLiteral("第１点と第２点には違う点を指定して下さい。"));
        return;
    }
    bool baseTyped = false, secondTyped = false;
    for (int k = 0; k < 3; ++k) {
        baseTyped = baseTyped || !naSameButForRounding(f[k], m_shown[k]);
        secondTyped = secondTyped || !naSameButForRounding(f[3 + k], m_shown[3 + k]);
    }
    // A typed point has no surface under it: its normal falls back to the default. Points left
    // as shown keep their picked, unrounded values.
    if (baseTyped) {
        baseNormal = Na3DPoint(0, 0, 1);
        baseNormalPicked = false;
        m_base = Na3DPoint(f[0], f[1], f[2]);
    }
    if (secondTyped) {
        targetNormal = Na3DPoint(0, 0, 1);
        targetNormalPicked = false;
    }
    if (baseTyped || secondTyped) {
        const Na3DPoint s(f[3], f[4], f[5]);
        // In the move display a new base carries the target along even if the move was left alone:
        // base retyped from 1 to 2 with move 5 gives target 7. In the target display an untyped
        // target keeps its stored value.
        if (secondTyped || m_display == 1) m_target = m_display == 1 ? m_base + s : s;
    }
    accepted = true;
    endTool();
}

// Focus in a field also chooses which point the next click in a view sets: fields 0 to 2 the base,
// 3 to 5 the second point. The event is only observed here and then passed to the base class.
bool NaMoveObjectsByTwoPointsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        for (int k = 0; k < 6; ++k)
            if (watched == m_edits[k]) baseNext = k < 3;
    }
    return NaToolDialog::eventFilter(watched, event);
}
