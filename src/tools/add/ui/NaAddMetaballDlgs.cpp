/*
 * Builds one dialog layout for eight metaball kinds, with the kind stored in the fields deciding
 * which controls appear, how the 3D cursor fills them and what figure results. Each concrete class
 * hands its own static record to the shared constructor, which takes the title and kind from it,
 * fills in the cursor placement if a cursor is shown, and only then creates the controls on those
 * fields. Scroll bar input goes through one routine that keeps the bar, the softness field and the
 * read-only edit in step. Checking and building both work from the same fields.
 */
#include "tools/add/ui/NaAddMetaballDlgs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "figures/metaball/Na3DViewMetaFigure.h"
#include "tools/add/NaAddFigureCommit.h"
#include "tools/add/NaAddPlacement.h"

namespace {

// The records live in a function-local static array, so the returned reference stays valid for the
// rest of the run and values kept there survive a closed dialog. The array has a slot per figure
// type, so a kind is its own index and must lie in 0..NaFigureTypeCount - 1. Defaults are filled
// in on the first call only; repeating that would wipe remembered input.
NaMetaAddFields& remembered(int kind) {
    static NaMetaAddFields fields[NaFigureTypeCount];
    static bool filled = false;
    if (!filled) {
        filled = true;
        // The constructor reads the kind back from the record, so the defaults for k must carry k
        // as their kind.
        for (int k = 0; k < NaFigureTypeCount; ++k) fields[k] = naMetaAddDefaults(k);
    }
    return fields[kind];
}

}  // namespace

// Static because the derived constructor calls it for a base-class argument, before the dialog
// object exists.
NaMetaAddFields& NaAddMetaBallDlg::rememberedFields() {
    return remembered(kFigMetaBall);
}
// The S variant is the ellipsoid, with three separate radii.
NaMetaAddFields& NaAddSMetaBallDlg::rememberedFields() {
    return remembered(kFigEllipsoidMetaBall);
}
NaMetaAddFields& NaAddMetaLineDlg::rememberedFields() {
    return remembered(kFigLineMetaBall);
}
NaMetaAddFields& NaAddMetaBoxDlg::rememberedFields() {
    return remembered(kFigBoxMetaBall);
}
NaMetaAddFields& NaAddMetaPyramidDlg::rememberedFields() {
    return remembered(kFigPyramidMetaBall);
}
NaMetaAddFields& NaAddMetaConeDlg::rememberedFields() {
    return remembered(kFigConeMetaBall);
}
NaMetaAddFields& NaAddMetaCylinderDlg::rememberedFields() {
    return remembered(kFigCylinderMetaBall);
}
NaMetaAddFields& NaAddMetaTorusDlg::rememberedFields() {
    return remembered(kFigTorusMetaBall);
}

NaAddMetaDlg::NaAddMetaDlg(CTalvixDoc& document, Na3DViewManager* manager,
                           NaMetaAddFields& rememberedFields, QWidget* parent)
    : NaAddFieldsDialog(document, manager,
                        QString::fromStdWString(naMetaAddTitle(rememberedFields.kind)),
                        rememberedFields, ColourRow::Material, true, parent) {
    // Must run before the controls are created, as they are given the values that fields holds at
    // that point.
    if (cursorShown()) prefillFromCursor();
    const int kind = fields.kind;
    const bool line = kind == kFigLineMetaBall;
    // A ball looks the same at any rotation and a line gets its direction from its two end points,
    // so neither has angle controls. The cursor prefill makes the same distinction.
    const bool tilted = kind != kFigMetaBall && !line;
    if (line) {
        xyzGroup(QStringLiteral("始点"), 1140, 1141, 1142, fields.centre[0], fields.centre[1],
                 fields.centre[2], 3, 1670);
        xyzGroup(QStringLiteral("終点"), 1161, 1163, 1164, fields.end[0], fields.end[1],
                 fields.end[2], 3, 1673);
    } else {
        xyzGroup(QStringLiteral("中心"), 1140, 1141, 1142, fields.centre[0], fields.centre[1],
                 fields.centre[2], 3, 1670);
    }
    auto* shape = new QGridLayout(addGroup(QString()));
    int row = 0;
    // Each call takes the next row of the shape grid and sets 1e-6 as the lower limit, which keeps
    // lengths above zero.
    auto length = [&](const QString& label, int id, float& value) {
        addRow(shape, row++, label, realEdit(id, value, 4, true, 1e-6));
    };
    switch (static_cast<NaFigureType>(kind)) {
        case kFigMetaBall:
            length(QStringLiteral("半径："), 1143, fields.radius);
            break;
        case kFigEllipsoidMetaBall: {
            xyzGroup(QStringLiteral("半径"), 1144, 1149, 1154, fields.size[0], fields.size[1],
                     fields.size[2], 4, 1673);
            // xyzGroup takes no range, so the limit is set afterwards on the edits found by id.
            // The ids must be those passed just above, since static_cast does not check the type.
            for (int id : {1144, 1149, 1154})
                static_cast<NaInputEdit*>(control(id))->setRealRange(1e-6, true, 0, false);
            QGroupBox* roundness = addGroup(QStringLiteral("丸み係数"));
            auto* grid = new QGridLayout(roundness);
            const int ids[3] = {1156, 1157, 1159};
            const QString names[3] = {QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                                      QStringLiteral("Ｚ：")};
            for (int a = 0; a < 3; ++a) {
                Na3DViewInputEdit* e = intEdit(ids[a], fields.roundness[a], 0);
                e->setIntRange(0, true, 10, true);
                addRow(grid, a, axisLabel(names[a], a, 1676 + a), e);
            }
            break;
        }
        case kFigLineMetaBall: {
            QGroupBox* radii = addGroup(QStringLiteral("半径"));
            auto* grid = new QGridLayout(radii);
            addRow(grid, 0, QStringLiteral("始点："), realEdit(1143, fields.radius, 4, true, 1e-6));
            addRow(grid, 1, QStringLiteral("終点："),
                   realEdit(1408, fields.radius2, 4, true, 1e-6));
            break;
        }
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall: {
            QGroupBox* sizes = addGroup(QStringLiteral("大きさ"));
            auto* grid = new QGridLayout(sizes);
            const int ids[3] = {1158, 1160, 1162};
            const QString names[3] = {
                QStringLiteral("Ｘ："), QStringLiteral("Ｙ："),
                kind == kFigPyramidMetaBall ? QStringLiteral("高さ：") : QStringLiteral("Ｚ：")};
            for (int a = 0; a < 3; ++a)
                addRow(grid, a, axisLabel(names[a], a, 1673 + a),
                       realEdit(ids[a], fields.size[a], 4, true, 1e-6));
            // Goes into the shape grid, still at row 0, not into the sizes group.
            length(QStringLiteral("丸みの大きさ："), 1445, fields.rounding);
            break;
        }
        case kFigConeMetaBall:
        case kFigCylinderMetaBall:
            length(QStringLiteral("半径："), 1143, fields.radius);
            length(QStringLiteral("高さ："), 1121, fields.height);
            length(QStringLiteral("丸みの大きさ："), 1445, fields.rounding);
            if (kind == kFigCylinderMetaBall) {
                // Both boxes share row 3, after the three lengths; only the second one advances
                // row.
                shape->addWidget(checkBox(1559, QStringLiteral("上面"), fields.top), row, 0);
                shape->addWidget(checkBox(1560, QStringLiteral("下面"), fields.bottom), row++, 1);
            }
            break;
        case kFigTorusMetaBall:
            // radius2 is the inner radius and radius the outer one, so the display order is the
            // reverse of the field names.
            length(QStringLiteral("内径："), 1451, fields.radius2);
            length(QStringLiteral("外径："), 1452, fields.radius);
            break;
        NA_FIG_CASES_NOT_METABALL:
            break;
    }
    if (tilted) {
        QGroupBox* group = addGroup(QStringLiteral("傾き（回転角度）"));
        auto* grid = new QGridLayout(group);
        const QString names[3] = {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："),
                                  QStringLiteral("Ｚ軸：")};
        const int ids[3] = {1181, 1183, 1184};
        for (int a = 0; a < 3; ++a)
            addRow(grid, a, axisLabel(names[a], a, 1679 + a),
                   realEdit(ids[a], fields.angles[a], 3));
    }
    auto* common = new QGridLayout(addGroup(QString()));
    addRow(common, 0, QStringLiteral("強度："), realEdit(1394, fields.weight, 3));
    auto* softRow = new QHBoxLayout;
    softRow->addWidget(new QLabel(QStringLiteral("硬い"), this));
    m_softness = new QScrollBar(Qt::Horizontal, this);
    m_softness->setObjectName(QStringLiteral("1396"));
    m_softness->setRange(0, 100);
    m_softness->setSingleStep(1);
    m_softness->setPageStep(10);
    m_softness->setValue(static_cast<int>(fields.softness * 100));
    m_softness->setMinimumWidth(120);
    softRow->addWidget(m_softness);
    softRow->addWidget(new QLabel(QStringLiteral("柔らかい"), this));
    Na3DViewInputEdit* shown = realEdit(1397, fields.softness, 3);
    shown->setReadOnly(true);
    softRow->addWidget(shown);
    common->addWidget(new QLabel(QStringLiteral("柔らかさ："), this), 1, 0);
    common->addLayout(softRow, 1, 1);
    // Only signals from user input are connected, not valueChanged, so the setValue call in
    // setSoftnessPosition does not lead back into it.
    connect(m_softness, &QScrollBar::actionTriggered, this, &NaAddMetaDlg::scrollAction);
    connect(m_softness, &QScrollBar::sliderMoved, this, &NaAddMetaDlg::setSoftnessPosition);
    finishLayout();
}

void NaAddMetaDlg::prefillFromCursor() {
    const NaCursorPlacement c = cursorPlacementUnrounded();
    const double sx = c.sizes[0], sy = c.sizes[1], sz = c.sizes[2];
    const double smallest = std::min({sx, sy, sz});
    for (int k = 0; k < 3; ++k) fields.centre[k] = float(c.centre[k]);
    // Leaves the angles of a ball or line as they were; the line turns the cursor's rotation into
    // end points below.
    if (fields.kind != kFigMetaBall && fields.kind != kFigLineMetaBall)
        for (int k = 0; k < 3; ++k) fields.angles[k] = float(c.angles[k]);
    switch (static_cast<NaFigureType>(fields.kind)) {
        case kFigMetaBall:
            fields.radius = float(smallest / 2);
            break;
        case kFigEllipsoidMetaBall:
            for (int k = 0; k < 3; ++k) fields.size[k] = float(c.sizes[k] / 2);
            break;
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall:
            for (int k = 0; k < 3; ++k) fields.size[k] = float(c.sizes[k]);
            fields.rounding = float(smallest * 0.25);
            break;
        case kFigConeMetaBall:
            fields.radius = float(std::min(sx, sy) / 2);
            fields.height = float(sz);
            // A quarter of the smaller of diameter and height. Cursor sizes 4, 4, 8 give radius 2
            // and rounding 1, while the cylinder below uses a quarter of its radius, 0.5.
            fields.rounding = float(std::min(2.0 * fields.radius, sz) * 0.25);
            break;
        case kFigCylinderMetaBall:
            fields.radius = float(std::min(sx, sy) / 2);
            fields.height = float(sz);
            fields.rounding = fields.radius * 0.25f;
            break;
        case kFigTorusMetaBall:
            fields.radius = float(std::min(sx, sy) / 2);
            // The inner radius is three tenths of the outer: sizes 10, 8 give radius 4 and inner
            // radius 1.2.
            fields.radius2 = fields.radius * 3 / 10;
            break;
        case kFigLineMetaBall: {
            fields.radius = fields.radius2 = float(smallest / 2);
            // Half the distance between the end points, shortened so that the rounded ends stay
            // within the cursor's length. Sizes 2, 2, 10 give radius 1 and l = 4, so the ends
            // reach 4 + 1 = 5, half of 10. It is never negative, and is 0 when z is the smallest
            // size, which puts both ends at the centre.
            const double l = (sz - smallest) / 2;
            Na3DTMatrix rot;
            setRotateXYZMatrix(rot, c.angles[0] * kNaDegToRad, c.angles[1] * kNaDegToRad,
                               c.angles[2] * kNaDegToRad);
            Na3DPoint dz(0, 0, l);
            rot.transformPoint(dz, dz);
            const Na3DPoint centre(c.centre[0], c.centre[1], c.centre[2]);
            Na3DPoint start = centre - dz, end = centre + dz;
            double s[3] = {start.x, start.y, start.z}, e[3] = {end.x, end.y, end.z};
            for (int k = 0; k < 3; ++k) {
                // Snapping is done in double, before the narrowing to float, to clear tiny
                // remainders that the rotation leaves. The start point then replaces the centre
                // stored at the top.
                SnapToZero(s[k]);
                SnapToZero(e[k]);
                fields.centre[k] = float(s[k]);
                fields.end[k] = float(e[k]);
            }
            break;
        }
        NA_FIG_CASES_NOT_METABALL:
            break;
    }
}

// Qt emits actionTriggered before value() changes, so the step is added here to the old value. The
// steps 1 and 10 must match those set on the bar. Thumb drags fall to the default, as sliderMoved
// delivers their position.
void NaAddMetaDlg::scrollAction(int action) {
    int position = m_softness->value();
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            position -= 1;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            position += 1;
            break;
        case QAbstractSlider::SliderPageStepSub:
            position -= 10;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            position += 10;
            break;
        default:
            return;
    }
    setSoftnessPosition(position);
}

void NaAddMetaDlg::setSoftnessPosition(int position) {
    // Takes over what was typed in the other edits, which showFields would otherwise overwrite
    // with older values. It has to precede the softness assignment, because the softness edit
    // still shows the previous number.
    readFields(true);
    // Steps can overshoot: a page step from 95 asks for 105 and ends at 100.
    position = std::clamp(position, 0, 100);
    m_softness->setValue(position);
    // The float nearest to position × 0.01, as the property dialog takes it: 10 gives 0.1, not
    // the 0.099999994 of a product of floats.
    fields.softness = static_cast<float>(position * 0.01);
    showFields();
}

std::wstring NaAddMetaDlg::check() {
    return naCheckMetaAdd(fields);
}

// Always succeeds and leaves the message unused, so unsuitable values have to be refused by check.
// Material and selection are set before the figure is appended to the document, under the same
// title the dialog shows.
bool NaAddMetaDlg::build(std::wstring&) {
    Na3DViewMetaFigure* figure = naMakeMetaFigure(fields, colour(), document());
    figure->setMaterial(material());
    figure->setSelected(true);
    naAppendAddedFigure(document(), figure, naMetaAddTitle(fields.kind));
    return true;
}
