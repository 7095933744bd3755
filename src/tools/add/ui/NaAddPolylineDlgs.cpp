/*
 * Describes the circle, rectangle, spiral and star as constant kinds and lays out one dialog for
 * each. The base class applies the kind's cursor function to the fields first, then the
 * constructor here creates the edits, and checking and building go through the kind again. A
 * dialog holds only a reference to its kind, so the kinds have to outlive the dialogs, which
 * constants at namespace scope do. The star also computes one of its fields, the inner radius,
 * from two others.
 */
#include "tools/add/ui/NaAddPolylineDlgs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <algorithm>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "tools/add/ui/NaAddPrimitiveDialog.h"

namespace {

const QString kCentre = QStringLiteral("中心");

// The lambda captures nothing, which lets it convert to the plain function pointer fromCursor. The
// title is left null, so the undo name serves as the title too.
const NaPrimitiveKind<NaCircleFields> kShapeCircle{
    L"円の追加", naCheckCircle, naPolylineBuild(naCircleSegments),
    [](const NaCursorPlacement& c, NaCircleFields& f) {
        f.place = c.place();
        f.radius = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
    }};

const NaPrimitiveKind<NaRectangleFields> kShapeRectangle{
    L"長方形の追加", naCheckRectangle, naPolylineBuild(naRectangleSegments),
    [](const NaCursorPlacement& c, NaRectangleFields& f) {
        f.place = c.place();
        // Full sizes, not halves. The rectangle's height is the y size of the box; its z size is
        // not used.
        f.width = float(c.sizes[0]);
        f.height = float(c.sizes[1]);
    }};

const NaPrimitiveKind<NaSpiralFields> kShapeSpiral{
    L"螺旋の追加", naCheckSpiral, naPolylineBuild(naSpiralSegments),
    [](const NaCursorPlacement& c, NaSpiralFields& f) {
        // The centre of the cursor box's bottom face.
        Na3DTMatrix r;
        // The cursor's angles are in degrees and the matrix function takes radians; the fields
        // below store the degrees unchanged.
        setRotateXYZMatrix(r, c.angles[0] * kNaDegToRad, c.angles[1] * kNaDegToRad,
                           c.angles[2] * kNaDegToRad);
        // The way from the box centre to its bottom face along the box's own z axis, turned with
        // the box before it is added. Centre z 10 and size 20 without rotation give a bottom at z
        // 0; a quarter turn about x moves the offset from z into y.
        Na3DPoint down(0, 0, -c.sizes[2] / 2);
        r.transformPoint(down, down);
        f.place = {float(c.centre[0] + down.x), float(c.centre[1] + down.y),
                   float(c.centre[2] + down.z), float(c.angles[0]),
                   float(c.angles[1]),          float(c.angles[2])};
        f.radius = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
        f.height = float(c.sizes[2]);
    }};

const NaPrimitiveKind<NaStarFields> kShapeStar{
    L"星の追加", naCheckStar, naPolylineBuild(naStarSegments),
    [](const NaCursorPlacement& c, NaStarFields& f) {
        f.place = c.place();
        // The inner radius is not set here; the constructor derives it from this value.
        f.outer = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
    }};

}  // namespace

// ---- circle ----------------------------------------------------------------------------------

NaAddCircleDlg::NaAddCircleDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kShapeCircle, parent) {
    positionGroup(kCentre, fields.place);
    fieldGroup(QString(), {{QStringLiteral("半径："), realEdit(1143, fields.radius, 4, true, 1e-6)},
                           {QStringLiteral("分割数："), intEdit(1111, fields.segments, 3)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

// ---- rectangle -------------------------------------------------------------------------------

NaAddRectangleDlg::NaAddRectangleDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                     QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kShapeRectangle, parent) {
    xyzGroup(kCentre, 1140, 1141, 1142, fields.place.x, fields.place.y, fields.place.z, 0, 1670);
    fieldGroup(QString(), {{QStringLiteral("横："), realEdit(1119, fields.width, 0)},
                           {QStringLiteral("縦："), realEdit(1121, fields.height, 0)},
                           {QStringLiteral("横の分割数："), intEdit(1443, fields.columns, 0)},
                           {QStringLiteral("縦の分割数："), intEdit(1150, fields.rows, 0)}});
    // control() looks the edits up by number, so this has to come after the group that creates
    // them. The cast is unchecked and relies on these controls being NaInputEdit.
    for (int id : {1443, 1150}) static_cast<NaInputEdit*>(control(id))->setValueKind(0);
    rotationGroup(fields.place, 1673);
    // The same for the angle edits, which exist only once rotationGroup() has run.
    for (int id : {1181, 1183, 1184}) static_cast<NaInputEdit*>(control(id))->setValueKind(0);
    finishLayout();
}

// ---- spiral ----------------------------------------------------------------------------------

NaAddSpiralDlg::NaAddSpiralDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kShapeSpiral, parent) {
    positionGroup(QStringLiteral("底面の中心"), fields.place);
    fieldGroup(QString(),
               {{QStringLiteral("半径："), realEdit(1143, fields.radius, 4, true, 1e-6)},
                {QStringLiteral("高さ："), realEdit(1121, fields.height, 4, true, 1e-6)},
                {QStringLiteral("螺旋の角度："), realEdit(1348, fields.angle, 4, true, 1e-6)},
                {QStringLiteral("角度の刻み幅："), realEdit(1349, fields.step, 4, true, 1e-6)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

// ---- star ------------------------------------------------------------------------------------

NaAddStarDlg::NaAddStarDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kShapeStar, parent) {
    // Runs after the base class has applied the cursor, so it uses the final outer radius and
    // replaces a remembered inner one. A point count of 0 or less leaves the inner radius as it
    // was.
    if (fields.points > 0) fields.inner = float(naStarInnerRadius(fields.outer, fields.points));
    positionGroup(kCentre, fields.place);
    // The returned grid is kept, since the button goes beside the first row and two more rows are
    // added below it.
    QGridLayout* grid = fieldGroup(
        QString(), {{QStringLiteral("内径："), realEdit(1169, fields.inner, 4, true, 1e-6)}});
    auto* recalc = new QPushButton(QStringLiteral("内径の\n再計算"), this);
    recalc->setObjectName(QStringLiteral("1558"));
    grid->addWidget(recalc, 0, 2);
    addRow(grid, 1, QStringLiteral("外径："), realEdit(1147, fields.outer, 4, true, 1e-6));
    addRow(grid, 2, QStringLiteral("分割数："), intEdit(1111, fields.points, 3));
    rotationGroup(fields.place, 1673);
    finishLayout();
    connect(recalc, &QPushButton::clicked, this, &NaAddStarDlg::recalcInnerRadius);
}

void NaAddStarDlg::recalcInnerRadius() {
    // Takes over what is typed in the edits first, so the calculation does not use old values. If
    // that fails, nothing changes.
    if (!readFields()) return;
    // Written as a negation so that a NaN is rejected too, as a comparison with it is false.
    if (!(fields.outer > 0)) {
        showMessage(L"外径は、０より大きな値を指定して下さい。");
        return;
    }
    if (fields.points < 3) {
        showMessage(L"分割数は、３以上の値を指定して下さい。");
        return;
    }
    // These counts are accepted but not calculated: the typed inner radius stays, without a
    // message.
    if (fields.points == 3 || fields.points == 4) return;
    fields.inner = float(naStarInnerRadius(fields.outer, fields.points));
    // Without this the edit would keep the old number, and the next readFields() would put it back
    // into the field.
    showFields();
}
