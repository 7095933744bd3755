/*
 * Provides the dialogs that add mesh primitives, from the sphere to the regular solids. A
 * NaPrimitiveKind constant joins a caption, a check, a build step and, except for the pyramid, a
 * rule that takes place and sizes from the 3D cursor. A dialog passes its constant to the base
 * constructor, and its own body relies on the fields being filled when that returns. The body then
 * binds controls to members of `fields` and ends the layout with finishLayout. Control ids repeat
 * across dialogs, so the same id can edit a different quantity in another one.
 */
#include "tools/add/ui/NaAddMeshDlgs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "tools/add/NaMeshPrimitives.h"
#include "tools/add/ui/NaAddPrimitiveDialog.h"

namespace {

// Titles of the position group. The cylinders, cones, pipe and pyramid use kOrigin, the other
// shapes kCentre.
const QString kCentre = QStringLiteral("中心");
const QString kOrigin = QStringLiteral("原点");

// The smaller of the cursor's X and Y half sizes.
float halfFootprint(const NaCursorPlacement& c) {
    // Taking the smaller half keeps a round base within both extents: a cursor of 8 by 6 gives 3.
    return float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
}

const NaPrimitiveKind<NaSphereFields> kMeshSphere{
    L"球の追加", naCheckSphere, naMeshBuild(NaMeshNormals::Computed, naGenerateSphere),
    [](const NaCursorPlacement& c, NaSphereFields& f) {
        f.place = c.place();
        // Half the smallest of the three sizes, so the sphere fits the cursor in each direction:
        // 8, 6 and 10 give a radius of 3.
        f.radius = float(std::min({c.sizes[0], c.sizes[1], c.sizes[2]}) / 2);
    }};

// The three sizes of the cursor.
template <class Fields>
void cursorBox(const NaCursorPlacement& c, Fields& f) {
    // A template because the box, the rounded box and the regular solid have separate field
    // structs that share the names place, sx, sy and sz.
    f.place = c.place();
    f.sx = float(c.sizes[0]);
    f.sy = float(c.sizes[1]);
    f.sz = float(c.sizes[2]);
}

// The cursor rule touches place and sizes only, so the division counts keep the values the fields
// already had.
const NaPrimitiveKind<NaBoxFields> kMeshBox{L"直方体の追加", naCheckBox,
                                            naMeshBuild(NaMeshNormals::Computed, naGenerateBox),
                                            cursorBox<NaBoxFields>};

const NaPrimitiveKind<NaCylinderFields> kMeshCylinder{
    L"円柱の追加", naCheckCylinder, naMeshBuild(NaMeshNormals::Computed, naGenerateCylinder),
    [](const NaCursorPlacement& c, NaCylinderFields& f) {
        f.place = c.place();
        f.radius = halfFootprint(c);
        f.height = float(c.sizes[2]);
    }};

const NaPrimitiveKind<NaConeFields> kMeshCone{L"円錐の追加", naCheckCone,
                                              naMeshBuild(NaMeshNormals::Computed, naGenerateCone),
                                              [](const NaCursorPlacement& c, NaConeFields& f) {
                                                  // The base sits at the bottom of the cursor's
                                                  // extent along the user Z axis.
                                                  f.place = c.place(true);
                                                  f.radius = halfFootprint(c);
                                                  f.height = float(c.sizes[2]);
                                              }};

const NaPrimitiveKind<NaConeStageFields> kMeshConeStage{
    L"円錐台の追加", naCheckConeStage, naMeshBuild(NaMeshNormals::Computed, naGenerateConeStage),
    [](const NaCursorPlacement& c, NaConeStageFields& f) {
        f.place = c.place();
        f.bottomRadius = halfFootprint(c);
        // The frustum opens with a top half as wide as its base: a footprint of 8 by 6 gives 3
        // below and 1.5 above.
        f.topRadius = f.bottomRadius / 2;
        f.height = float(c.sizes[2]);
    }};

const NaPrimitiveKind<NaDiscFields> kMeshDisc{L"円盤の追加", naCheckDisc,
                                              naMeshBuild(NaMeshNormals::Flat, naGenerateDisc),
                                              [](const NaCursorPlacement& c, NaDiscFields& f) {
                                                  f.place = c.place();
                                                  // The cursor's Z size goes unused, as a disc has no
                                                  // height.
                                                  f.radius = halfFootprint(c);
                                              }};

const NaPrimitiveKind<NaRoundBoxFields> kMeshRoundBox{
    L"角丸直方体の追加", naCheckRoundBox, naMeshBuild(NaMeshNormals::Computed, naGenerateRoundBox),
    [](const NaCursorPlacement& c, NaRoundBoxFields& f) {
        cursorBox(c, f);
        // An eighth of the shortest side: 8 by 6 by 10 gives 0.75. That is far below half the
        // side, here 3, where opposite roundings would meet.
        f.roundRadius = float(0.125 * std::min({c.sizes[0], c.sizes[1], c.sizes[2]}));
    }};

const NaPrimitiveKind<NaRoundRevolutionFields> kMeshRoundCylinder{
    L"角丸円柱の追加", naCheckRoundCylinder,
    naMeshBuild(NaMeshNormals::Computed, naGenerateRoundCylinder),
    [](const NaCursorPlacement& c, NaRoundRevolutionFields& f) {
        f.place = c.place();
        f.radius = float(std::min(c.sizes[0], c.sizes[1]) / 2);
        f.height = float(c.sizes[2]);
        // Bounded by radius and height together. A radius of 3 and a height of 2 give the smaller
        // of 1.5 and 1, so the top and bottom roundings can at most meet halfway up.
        f.roundRadius = std::min(f.radius / 2, float(c.sizes[2] / 2));
    }};

const NaPrimitiveKind<NaRoundRevolutionFields> kMeshRoundCone{
    L"角丸円錐の追加", naCheckRoundCone, naMeshBuild(NaMeshNormals::Computed, naGenerateRoundCone),
    [](const NaCursorPlacement& c, NaRoundRevolutionFields& f) {
        f.place = c.place(true);
        f.radius = float(std::min(c.sizes[0], c.sizes[1]) / 2);
        f.height = float(c.sizes[2]);
        // The rounding radius is not derived from the cursor as it is for the rounded cylinder. It
        // keeps its present value and is only cut down to the limit that the new radius and height
        // allow.
        const double m = naConeInscribedRadius(f.radius, f.height);
        if (f.roundRadius > m) f.roundRadius = float(m);
    }};

const NaPrimitiveKind<NaTorusFields> kMeshTorus{
    L"トーラスの追加", naCheckTorus, naMeshBuild(NaMeshNormals::Computed, naGenerateTorus),
    [](const NaCursorPlacement& c, NaTorusFields& f) {
        f.place = c.place();
        // Sets the outer size alone; the dialog's constructor works out the inner one from the
        // remembered ratio.
        f.outer = float(std::min(c.sizes[0], c.sizes[1]) / 2);
    }};

const NaPrimitiveKind<NaPipeFields> kMeshPipe{
    L"パイプの追加", naCheckPipe, naMeshBuild(NaMeshNormals::Computed, naGeneratePipe),
    [](const NaCursorPlacement& c, NaPipeFields& f) {
        f.place = c.place();
        f.outer = float(std::min(c.sizes[0], c.sizes[1]) / 2);
        // The bore opens at half the outer size: a footprint of 8 by 6 gives 3 outside and 1.5
        // inside.
        f.inner = f.outer / 2;
        f.height = float(c.sizes[2]);
    }};

const NaPrimitiveKind<NaPlaneFields> kMeshPlane{
    L"平面の追加", naCheckPlane, naMeshBuild(NaMeshNormals::Computed, naGeneratePlane),
    [](const NaCursorPlacement& c, NaPlaneFields& f) {
        f.place = c.place();
        f.width = float(c.sizes[0]);
        // The field called height takes the cursor's Y size, since the plane lies in X and Y; the
        // Z size is not used.
        f.height = float(c.sizes[1]);
    }};

// The pyramid's angles open at 0 unless the cursor gives them, so it takes the cursor itself.
const NaPrimitiveKind<NaPyramidFields> kMeshPyramid{
    L"四角錐の追加", naCheckPyramid, naMeshBuild(NaMeshNormals::Flat, naGeneratePyramid), nullptr,
    L"四角錘の追加"};

// The undo name follows the kind of solid; a 1-degree smoothing angle keeps every edge of the
// polyhedron sharp.
const NaPrimitiveKind<NaRegularSolidFields> kMeshRegularSolid{
    L"正多面体の追加", naCheckRegularSolid,
    [](NaAddDialog& dialog, const NaRegularSolidFields& f, const wchar_t*, std::wstring& message) {
        // Commits directly instead of through naMeshBuild, because the undo name depends on the
        // chosen solid and the generator takes the user coordinate matrix rather than a finished
        // placement. The undo name handed in is therefore left unnamed and ignored.
        return naAddMeshFigure(
                   dialog.document(), dialog.material(),
                   {naRegularSolidUndoName(f.kind), NaMeshNormals::Computed, 1.0},
                   [&](NaTriangleSink& s) {
                       naGenerateRegularSolid(f, dialog.document().GetCurrentUCSMatrix(), s);
                   },
                   message) != nullptr;
    },
    cursorBox<NaRegularSolidFields>};

}  // namespace

// ---- sphere ----------------------------------------------------------------------------------

NaAddSphereDlg::NaAddSphereDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshSphere, parent) {
    positionGroup(kCentre, fields.place);
    QGridLayout* grid = fieldGroup(
        QString(), {{QStringLiteral("半径："), realEdit(1143, fields.radius, 4, true, 1e-6)}});
    QComboBox* type = comboBox(
        1386, {QStringLiteral("通常"), QStringLiteral("タイプ１"), QStringLiteral("タイプ２")},
        fields.type);
    addRow(grid, 1, QStringLiteral("分割のタイプ："), type);
    // Both labels and the horizontal edit are kept as members because showType changes or hides
    // them later.
    m_verticalLabel = new QLabel(QStringLiteral("縦の分割数："), this);
    m_verticalLabel->setObjectName(QStringLiteral("1806"));
    addRow(grid, 2, m_verticalLabel, intEdit(1146, fields.vertical, 1));
    m_horizontalLabel = new QLabel(QStringLiteral("横の分割数："), this);
    m_horizontalLabel->setObjectName(QStringLiteral("1807"));
    m_horizontalEdit = intEdit(1152, fields.horizontal, 1);
    addRow(grid, 3, m_horizontalLabel, m_horizontalEdit);
    rotationGroup(fields.place, 1673);
    finishLayout();
    // Called by hand once, as the combo box signals only the user's own choices and the remembered
    // type may not be 0.
    showType();
    connect(type, &QComboBox::activated, this, &NaAddSphereDlg::typeChanged);
}

void NaAddSphereDlg::typeChanged() {
    // The new choice reaches fields.type through this read. If some other field cannot be read,
    // the rows keep their present look.
    if (!readFields()) return;
    showType();
}

// Type 0 is divided in two directions. The other types need one count, so the horizontal row is
// hidden and the remaining label drops its direction.
void NaAddSphereDlg::showType() {
    const bool rings = fields.type == 0;
    m_horizontalLabel->setVisible(rings);
    m_horizontalEdit->setVisible(rings);
    m_verticalLabel->setText(rings ? QStringLiteral("縦の分割数：") : QStringLiteral("分割数："));
}

// ---- box -------------------------------------------------------------------------------------

NaAddBoxDlg::NaAddBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshBox, parent) {
    positionGroup(kCentre, fields.place);
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.sx, fields.sy, fields.sz, 3, 1673);
    rotationGroup(fields.place, 1676);
    // Each axis has a division count of its own, so a long side can be split more finely than a
    // short one.
    intXyzGroup(QStringLiteral("分割数"), 1186, 1189, 1191, fields.nx, fields.ny, fields.nz, 1679);
    finishLayout();
}

// ---- cylinder, cone, cone stage ----------------------------------------------------------------

NaAddCylinderDlg::NaAddCylinderDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshCylinder, parent) {
    positionGroup(kOrigin, fields.place);
    // The last row holds two check boxes side by side: the first takes the place that a label has
    // in the rows above.
    fieldGroup(QString(), {{QStringLiteral("半径："), realEdit(1143, fields.radius, 3, true, 1e-6)},
                           {QStringLiteral("高さ："), realEdit(1121, fields.height, 3)},
                           {QStringLiteral("分割数："), intEdit(1111, fields.sectors, 3, 3, 360)},
                           {QStringLiteral("縦の分割数："), intEdit(1582, fields.rows, 1)},
                           {checkBox(1166, QStringLiteral("上面"), fields.top),
                            checkBox(1167, QStringLiteral("下面"), fields.bottom)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

NaAddConeDlg::NaAddConeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshCone, parent) {
    positionGroup(kOrigin, fields.place);
    // The bottom check box has nothing to go beside it, so its row passes a null label.
    fieldGroup(QString(), {{QStringLiteral("半径："), realEdit(1143, fields.radius, 3, true, 1e-6)},
                           {QStringLiteral("高さ："), realEdit(1121, fields.height, 3)},
                           {QStringLiteral("分割数："), intEdit(1111, fields.sectors, 3)},
                           {nullptr, checkBox(1167, QStringLiteral("下面"), fields.bottom)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

NaAddConeStageDlg::NaAddConeStageDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                     QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshConeStage, parent) {
    positionGroup(kOrigin, fields.place);
    // Top and bottom radius are separate fields and separate ids, 1270 and 1148. Neither is the
    // 1143 of the cylinder and the cone, so code that looks a control up by id must tell the
    // shapes apart.
    fieldGroup(QString(),
               {{QStringLiteral("半径(上)："), realEdit(1270, fields.topRadius, 3, true, 1e-6)},
                {QStringLiteral("半径(下)："), realEdit(1148, fields.bottomRadius, 3, true, 1e-6)},
                {QStringLiteral("高さ："), realEdit(1121, fields.height, 3)},
                {QStringLiteral("分割数："), intEdit(1111, fields.sectors, 3)},
                {checkBox(1166, QStringLiteral("上面"), fields.top),
                 checkBox(1167, QStringLiteral("下面"), fields.bottom)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

// ---- disc ------------------------------------------------------------------------------------

NaAddDiscDlg::NaAddDiscDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshDisc, parent) {
    positionGroup(kCentre, fields.place);
    fieldGroup(QString(),
               {{QStringLiteral("半径："), realEdit(1143, fields.radius, 3, true, 1e-6)}});
    // A disc is divided two ways: sectors go round it and rings go from the centre outwards.
    fieldGroup(QStringLiteral("分割数"),
               {{QStringLiteral("円周方向："), intEdit(1111, fields.sectors, 3)},
                {QStringLiteral("半径方向："), intEdit(1115, fields.rings, 1)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

// ---- rounded box -------------------------------------------------------------------------------

NaAddRoundBoxDlg::NaAddRoundBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshRoundBox, parent) {
    positionGroup(kCentre, fields.place);
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.sx, fields.sy, fields.sz, 4, 1673);
    // The sizes get their lower limit of 1e-6 after the group is built, with no upper one. The
    // cast is unchecked, so each id listed here must belong to a number edit that xyzGroup has
    // just made.
    for (int id : {1158, 1160, 1162})
        static_cast<Na3DViewInputEdit*>(control(id))->setRealRange(1e-6, true, 0, false);
    rotationGroup(fields.place, 1676);
    QGroupBox* divisions = intXyzGroup(QStringLiteral("分割数"), 1186, 1189, 1191, fields.nx,
                                       fields.ny, fields.nz, 1679);
    // The rounding's division count joins the group of the axis counts. Rows 0 to 2 hold the three
    // axes, so it goes into row 3; the cast relies on intXyzGroup laying its group out as a grid.
    auto* grid = static_cast<QGridLayout*>(divisions->layout());
    addRow(grid, 3, QStringLiteral("角丸め："), intEdit(1315, fields.roundDivisions, 1));
    fieldGroup(QString(),
               {{QStringLiteral("丸め半径："), realEdit(1314, fields.roundRadius, 4, true, 1e-6)}});
    finishLayout();
}

// ---- rounded cylinder and cone
// -------------------------------------------------------------------

NaRoundRevolutionFields& NaAddRoundCylinderDlg::rememberedFields() {
    // The rounded cylinder and cone share one field struct and one dialog base, but each has its
    // own static record, so the settings of one do not turn up in the other.
    static NaRoundRevolutionFields fields;
    return fields;
}

NaRoundRevolutionFields& NaAddRoundConeDlg::rememberedFields() {
    static NaRoundRevolutionFields fields;
    return fields;
}

// Serves both shapes: the flag picks the kind constant and the remembered record together. The two
// must match, or the settings of one shape would be saved over those of the other.
NaAddRoundRevolutionDlg::NaAddRoundRevolutionDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                 bool cone, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, cone ? kMeshRoundCone : kMeshRoundCylinder, parent,
                           cone ? NaAddRoundConeDlg::rememberedFields()
                                : NaAddRoundCylinderDlg::rememberedFields()) {
    // Goes to the real edits as their third argument, so that the three stay alike; it has nothing
    // to do with the NaPrimitiveKind chosen above.
    const int kind = cone ? 4 : 3;
    positionGroup(kOrigin, fields.place);
    fieldGroup(QString(),
               {{QStringLiteral("半径："), realEdit(1143, fields.radius, kind, true, 1e-6)},
                {QStringLiteral("高さ："), realEdit(1121, fields.height, kind, true, 1e-6)},
                {QStringLiteral("分割数："), intEdit(1111, fields.sectors, 3)}});
    rotationGroup(fields.place, 1673);
    fieldGroup(QStringLiteral("角丸め"),
               {{QStringLiteral("半径："), realEdit(1314, fields.roundRadius, kind, true, 1e-6)},
                {QStringLiteral("分割数："), intEdit(1315, fields.roundDivisions, 1)}});
    finishLayout();
}

// ---- torus -----------------------------------------------------------------------------------

float& NaAddTorusDlg::rememberedRatio() {
    // The inner size is remembered as a share of the outer one, because the outer size changes
    // with the cursor.
    static float ratio = 0.5f;
    return ratio;
}

NaAddTorusDlg::NaAddTorusDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshTorus, parent) {
    // Replaces the inner size before the edits are made, so that they show the scaled value. After
    // an accepted torus of 1 inside and 4 outside the ratio is 0.25, and a new outer size of 8
    // opens with 2 inside.
    fields.inner = fields.outer * rememberedRatio();
    positionGroup(kCentre, fields.place);
    fieldGroup(
        QString(),
        {{QStringLiteral("内径："), realEdit(1169, fields.inner, 3, true, 1e-6)},
         {QStringLiteral("外径："), realEdit(1147, fields.outer, 4, true, 1e-6)},
         {QStringLiteral("分割数（大きい円）："), uintEdit(1153, fields.aroundAxis, 3, 3, 360)},
         {QStringLiteral("分割数（小さい円）："), uintEdit(1155, fields.aroundTube, 3, 3, 360)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

void NaAddTorusDlg::remember() {
    // The base class stores the fields as they are; the ratio is kept in addition. An outer size
    // of 0 leaves the old ratio alone, since it would divide by zero.
    NaAddFieldsDialog::remember();
    if (fields.outer != 0) rememberedRatio() = fields.inner / fields.outer;
}

// ---- pipe ------------------------------------------------------------------------------------

NaAddPipeDlg::NaAddPipeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshPipe, parent) {
    positionGroup(kOrigin, fields.place);
    // The outer size comes first here and second in the torus dialog, but the ids are the same in
    // both: 1147 for outer, 1169 for inner.
    fieldGroup(QString(), {{QStringLiteral("外径："), realEdit(1147, fields.outer, 4, true, 1e-6)},
                           {QStringLiteral("内径："), realEdit(1169, fields.inner, 4, true, 1e-6)},
                           {QStringLiteral("高さ："), realEdit(1121, fields.height, 3)},
                           {QStringLiteral("分割数："), uintEdit(1111, fields.sectors, 3)},
                           {QStringLiteral("縦の分割数："), uintEdit(1582, fields.rows, 1)},
                           {checkBox(1166, QStringLiteral("上面"), fields.top),
                            checkBox(1167, QStringLiteral("下面"), fields.bottom)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

// ---- plane and pyramid -------------------------------------------------------------------------

NaAddPlaneDlg::NaAddPlaneDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshPlane, parent) {
    positionGroup(kCentre, fields.place);
    // The division ids run opposite to the box dialog's: there 1186 edits the X count and 1189 the
    // Y count, here 1189 edits the columns and 1186 the rows.
    fieldGroup(QString(), {{QStringLiteral("横："), realEdit(1158, fields.width, 3)},
                           {QStringLiteral("縦："), realEdit(1160, fields.height, 3)},
                           {QStringLiteral("横の分割数："), intEdit(1189, fields.columns, 1)},
                           {QStringLiteral("縦の分割数："), intEdit(1186, fields.rows, 1)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

NaAddPyramidDlg::NaAddPyramidDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshPyramid, parent) {
    // Clears the angles before the cursor is consulted; done afterwards, it would wipe out the
    // ones the cursor supplies.
    fields.place.ax = fields.place.ay = fields.place.az = 0;
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place(true);
        // The side is a full edge and not a radius, so the smaller extent is taken whole: 8 by 6
        // gives 6.
        fields.side = float(std::min(c.sizes[0], c.sizes[1]));
        fields.height = float(c.sizes[2]);
    }
    // Plain edits: only the number conversion guards them.
    xyzGroup(kOrigin, 1140, 1141, 1142, fields.place.x, fields.place.y, fields.place.z, 0, 1670);
    fieldGroup(QString(), {{QStringLiteral("底面の一辺："), realEdit(1168, fields.side, 0)},
                           {QStringLiteral("高さ："), realEdit(1121, fields.height, 0)},
                           {nullptr, checkBox(1167, QStringLiteral("下面"), fields.bottom)}});
    // Built by hand instead of with rotationGroup, so that the angle edits are as plain as the
    // others in this dialog.
    QGroupBox* rotation = addGroup(QStringLiteral("方向（回転角度）"));
    auto* rgrid = new QGridLayout(rotation);
    const QString names[3] = {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："),
                              QStringLiteral("Ｚ軸：")};
    // Pointers into `fields`, so that one loop can bind the three angles and reading the edits
    // writes to the members themselves.
    float* angles[3] = {&fields.place.ax, &fields.place.ay, &fields.place.az};
    const int ids[3] = {1181, 1183, 1184};
    for (int a = 0; a < 3; ++a)
        addRow(rgrid, a, axisLabel(names[a], a, 1673 + a), realEdit(ids[a], *angles[a], 0));
    finishLayout();
}

void NaAddPyramidDlg::remember() {
    m_remembered = fields;
    // Clears the angles in the stored record only. accept calls build after this, and build still
    // needs the typed angles in `fields`.
    m_remembered.place.ax = m_remembered.place.ay = m_remembered.place.az = 0;
}

// ---- regular solid -----------------------------------------------------------------------------

NaAddRegularSolidDlg::NaAddRegularSolidDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                           QWidget* parent)
    : NaAddPrimitiveDialog(document, manager, kMeshRegularSolid, parent) {
    QGroupBox* kind = addGroup(QString());
    auto* grid = new QGridLayout(kind);
    // fields.kind is the index of the chosen entry, and the generator and the undo name both go by
    // it. Reordering or inserting entries would make the dialog build another solid than the one
    // it names.
    addRow(
        grid, 0, QStringLiteral("種類："),
        comboBox(1386,
                 {QStringLiteral("正4面体"), QStringLiteral("正6面体"), QStringLiteral("正8面体"),
                  QStringLiteral("正12面体"), QStringLiteral("正20面体")},
                 fields.kind));
    positionGroup(kCentre, fields.place);
    // Three separate sizes are offered, so a solid can be stretched along an axis; equal values
    // keep its proportions.
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.sx, fields.sy, fields.sz, 3, 1673);
    rotationGroup(fields.place, 1676);
    finishLayout();
}
