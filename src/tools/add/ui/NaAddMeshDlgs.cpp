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

namespace {

const QString kCentre = QStringLiteral("中心");
const QString kOrigin = QStringLiteral("原点");

}  // namespace

// ---- sphere ----------------------------------------------------------------------------------

NaSphereFields& NaAddSphereDlg::rememberedFields() {
    static NaSphereFields fields;
    return fields;
}

NaAddSphereDlg::NaAddSphereDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("球の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.radius = float(std::min({c.sizes[0], c.sizes[1], c.sizes[2]}) / 2);
    }
    positionGroup(kCentre, fields.place);
    QGridLayout* grid = fieldGroup(
        QString(), {{QStringLiteral("半径："), realEdit(1143, fields.radius, 4, true, 1e-6)}});
    QComboBox* type = comboBox(
        1386, {QStringLiteral("通常"), QStringLiteral("タイプ１"), QStringLiteral("タイプ２")},
        fields.type);
    addRow(grid, 1, QStringLiteral("分割のタイプ："), type);
    m_verticalLabel = new QLabel(QStringLiteral("縦の分割数："), this);
    m_verticalLabel->setObjectName(QStringLiteral("1806"));
    addRow(grid, 2, m_verticalLabel, intEdit(1146, fields.vertical, 1));
    m_horizontalLabel = new QLabel(QStringLiteral("横の分割数："), this);
    m_horizontalLabel->setObjectName(QStringLiteral("1807"));
    m_horizontalEdit = intEdit(1152, fields.horizontal, 1);
    addRow(grid, 3, m_horizontalLabel, m_horizontalEdit);
    rotationGroup(fields.place, 1673);
    finishLayout();
    showType();
    connect(type, &QComboBox::activated, this, &NaAddSphereDlg::typeChanged);
}

void NaAddSphereDlg::typeChanged() {
    if (!readFields()) return;
    showType();
}

void NaAddSphereDlg::showType() {
    const bool rings = fields.type == 0;
    m_horizontalLabel->setVisible(rings);
    m_horizontalEdit->setVisible(rings);
    m_verticalLabel->setText(rings ? QStringLiteral("縦の分割数：") : QStringLiteral("分割数："));
}

std::wstring NaAddSphereDlg::check() {
    return naCheckSphere(fields);
}

bool NaAddSphereDlg::build(std::wstring& message) {
    return addMeshOf(L"球の追加", NaMeshNormals::Supplied, naGenerateSphere, message);
}

// ---- box -------------------------------------------------------------------------------------

NaBoxFields& NaAddBoxDlg::rememberedFields() {
    static NaBoxFields fields;
    return fields;
}

NaAddBoxDlg::NaAddBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("直方体の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.sx = float(c.sizes[0]);
        fields.sy = float(c.sizes[1]);
        fields.sz = float(c.sizes[2]);
    }
    positionGroup(kCentre, fields.place);
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.sx, fields.sy, fields.sz, 3, 1673);
    rotationGroup(fields.place, 1676);
    intXyzGroup(QStringLiteral("分割数"), 1186, 1189, 1191, fields.nx, fields.ny, fields.nz, 1679);
    finishLayout();
}

std::wstring NaAddBoxDlg::check() {
    return naCheckBox(fields);
}

bool NaAddBoxDlg::build(std::wstring& message) {
    return addMeshOf(L"直方体の追加", NaMeshNormals::Computed, naGenerateBox, message);
}

// ---- cylinder, cone, cone stage ----------------------------------------------------------------

NaCylinderFields& NaAddCylinderDlg::rememberedFields() {
    static NaCylinderFields fields;
    return fields;
}

NaAddCylinderDlg::NaAddCylinderDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("円柱の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.radius = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
        fields.height = float(c.sizes[2]);
    }
    positionGroup(kOrigin, fields.place);
    fieldGroup(QString(), {{QStringLiteral("半径："), realEdit(1143, fields.radius, 3, true, 1e-6)},
                           {QStringLiteral("高さ："), realEdit(1121, fields.height, 3)},
                           {QStringLiteral("分割数："), intEdit(1111, fields.sectors, 3, 3, 360)},
                           {QStringLiteral("縦の分割数："), intEdit(1582, fields.rows, 1)},
                           {checkBox(1166, QStringLiteral("上面"), fields.top),
                            checkBox(1167, QStringLiteral("下面"), fields.bottom)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

std::wstring NaAddCylinderDlg::check() {
    return naCheckCylinder(fields);
}

bool NaAddCylinderDlg::build(std::wstring& message) {
    return addMeshOf(L"円柱の追加", NaMeshNormals::Supplied, naGenerateCylinder, message);
}

NaConeFields& NaAddConeDlg::rememberedFields() {
    static NaConeFields fields;
    return fields;
}

NaAddConeDlg::NaAddConeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("円錐の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        // The base sits at the bottom of the cursor's extent along the user Z axis.
        fields.place = c.place(true);
        fields.radius = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
        fields.height = float(c.sizes[2]);
    }
    positionGroup(kOrigin, fields.place);
    fieldGroup(QString(), {{QStringLiteral("半径："), realEdit(1143, fields.radius, 3, true, 1e-6)},
                           {QStringLiteral("高さ："), realEdit(1121, fields.height, 3)},
                           {QStringLiteral("分割数："), intEdit(1111, fields.sectors, 3)},
                           {nullptr, checkBox(1167, QStringLiteral("下面"), fields.bottom)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

std::wstring NaAddConeDlg::check() {
    return naCheckCone(fields);
}

bool NaAddConeDlg::build(std::wstring& message) {
    return addMeshOf(L"円錐の追加", NaMeshNormals::Supplied, naGenerateCone, message);
}

NaConeStageFields& NaAddConeStageDlg::rememberedFields() {
    static NaConeStageFields fields;
    return fields;
}

NaAddConeStageDlg::NaAddConeStageDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                     QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("円錐台の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.bottomRadius = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
        fields.topRadius = fields.bottomRadius / 2;
        fields.height = float(c.sizes[2]);
    }
    positionGroup(kOrigin, fields.place);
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

std::wstring NaAddConeStageDlg::check() {
    return naCheckConeStage(fields);
}

bool NaAddConeStageDlg::build(std::wstring& message) {
    return addMeshOf(L"円錐台の追加", NaMeshNormals::Supplied, naGenerateConeStage, message);
}

// ---- disc ------------------------------------------------------------------------------------

NaDiscFields& NaAddDiscDlg::rememberedFields() {
    static NaDiscFields fields;
    return fields;
}

NaAddDiscDlg::NaAddDiscDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("円盤の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.radius = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
    }
    positionGroup(kCentre, fields.place);
    fieldGroup(QString(),
               {{QStringLiteral("半径："), realEdit(1143, fields.radius, 3, true, 1e-6)}});
    fieldGroup(QStringLiteral("分割数"),
               {{QStringLiteral("円周方向："), intEdit(1111, fields.sectors, 3)},
                {QStringLiteral("半径方向："), intEdit(1115, fields.rings, 1)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

std::wstring NaAddDiscDlg::check() {
    return naCheckDisc(fields);
}

bool NaAddDiscDlg::build(std::wstring& message) {
    return addMeshOf(L"円盤の追加", NaMeshNormals::Flat, naGenerateDisc, message);
}

// ---- rounded box -------------------------------------------------------------------------------

NaRoundBoxFields& NaAddRoundBoxDlg::rememberedFields() {
    static NaRoundBoxFields fields;
    return fields;
}

NaAddRoundBoxDlg::NaAddRoundBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("角丸直方体の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.sx = float(c.sizes[0]);
        fields.sy = float(c.sizes[1]);
        fields.sz = float(c.sizes[2]);
        fields.roundRadius = float(0.125 * std::min({c.sizes[0], c.sizes[1], c.sizes[2]}));
    }
    positionGroup(kCentre, fields.place);
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.sx, fields.sy, fields.sz, 4, 1673);
    for (int id : {1158, 1160, 1162})
        static_cast<Na3DViewInputEdit*>(control(id))->setRealRange(1e-6, true, 0, false);
    rotationGroup(fields.place, 1676);
    QGroupBox* divisions = intXyzGroup(QStringLiteral("分割数"), 1186, 1189, 1191, fields.nx,
                                       fields.ny, fields.nz, 1679);
    auto* grid = static_cast<QGridLayout*>(divisions->layout());
    addRow(grid, 3, QStringLiteral("角丸め："), intEdit(1315, fields.roundDivisions, 1));
    fieldGroup(QString(),
               {{QStringLiteral("丸め半径："), realEdit(1314, fields.roundRadius, 4, true, 1e-6)}});
    finishLayout();
}

std::wstring NaAddRoundBoxDlg::check() {
    return naCheckRoundBox(fields);
}

bool NaAddRoundBoxDlg::build(std::wstring& message) {
    return addMeshOf(L"角丸直方体の追加", NaMeshNormals::Computed, naGenerateRoundBox, message);
}

// ---- rounded cylinder and cone
// -------------------------------------------------------------------

NaRoundRevolutionFields& NaAddRoundCylinderDlg::rememberedFields() {
    static NaRoundRevolutionFields fields;
    return fields;
}

NaRoundRevolutionFields& NaAddRoundConeDlg::rememberedFields() {
    static NaRoundRevolutionFields fields;
    return fields;
}

NaAddRoundRevolutionDlg::NaAddRoundRevolutionDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                 bool cone, QWidget* parent)
    : NaAddFieldsDialog(
          document, manager,
          cone ? QStringLiteral("角丸円錐の追加") : QStringLiteral("角丸円柱の追加"),
          cone ? NaAddRoundConeDlg::rememberedFields() : NaAddRoundCylinderDlg::rememberedFields(),
          ColourRow::Material, true, parent),
      m_cone(cone) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place(cone);
        fields.radius = float(std::min(c.sizes[0], c.sizes[1]) / 2);
        fields.height = float(c.sizes[2]);
        if (cone) {
            const double m = naConeInscribedRadius(fields.radius, fields.height);
            if (fields.roundRadius > m) fields.roundRadius = float(m);
        } else {
            fields.roundRadius = std::min(fields.radius / 2, float(c.sizes[2] / 2));
        }
    }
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

std::wstring NaAddRoundRevolutionDlg::check() {
    return m_cone ? naCheckRoundCone(fields) : naCheckRoundCylinder(fields);
}

bool NaAddRoundRevolutionDlg::build(std::wstring& message) {
    if (m_cone)
        return addMeshOf(L"角丸円錐の追加", NaMeshNormals::Computed, naGenerateRoundCone, message);
    return addMeshOf(L"角丸円柱の追加", NaMeshNormals::Computed, naGenerateRoundCylinder, message);
}

// ---- torus -----------------------------------------------------------------------------------

NaTorusFields& NaAddTorusDlg::rememberedFields() {
    static NaTorusFields fields;
    return fields;
}

float& NaAddTorusDlg::rememberedRatio() {
    static float ratio = 0.5f;
    return ratio;
}

NaAddTorusDlg::NaAddTorusDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("トーラスの追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.outer = float(std::min(c.sizes[0], c.sizes[1]) / 2);
    }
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

std::wstring NaAddTorusDlg::check() {
    return naCheckTorus(fields);
}

void NaAddTorusDlg::remember() {
    NaAddFieldsDialog::remember();
    if (fields.outer != 0) rememberedRatio() = fields.inner / fields.outer;
}

bool NaAddTorusDlg::build(std::wstring& message) {
    return addMeshOf(L"トーラスの追加", NaMeshNormals::Supplied, naGenerateTorus, message);
}

// ---- pipe ------------------------------------------------------------------------------------

NaPipeFields& NaAddPipeDlg::rememberedFields() {
    static NaPipeFields fields;
    return fields;
}

NaAddPipeDlg::NaAddPipeDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("パイプの追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.outer = float(std::min(c.sizes[0], c.sizes[1]) / 2);
        fields.inner = fields.outer / 2;
        fields.height = float(c.sizes[2]);
    }
    positionGroup(kOrigin, fields.place);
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

std::wstring NaAddPipeDlg::check() {
    return naCheckPipe(fields);
}

bool NaAddPipeDlg::build(std::wstring& message) {
    return addMeshOf(L"パイプの追加", NaMeshNormals::Supplied, naGeneratePipe, message);
}

// ---- plane and pyramid -------------------------------------------------------------------------

NaPlaneFields& NaAddPlaneDlg::rememberedFields() {
    static NaPlaneFields fields;
    return fields;
}

NaAddPlaneDlg::NaAddPlaneDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("平面の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.width = float(c.sizes[0]);
        fields.height = float(c.sizes[1]);
    }
    positionGroup(kCentre, fields.place);
    fieldGroup(QString(), {{QStringLiteral("横："), realEdit(1158, fields.width, 3)},
                           {QStringLiteral("縦："), realEdit(1160, fields.height, 3)},
                           {QStringLiteral("横の分割数："), intEdit(1189, fields.columns, 1)},
                           {QStringLiteral("縦の分割数："), intEdit(1186, fields.rows, 1)}});
    rotationGroup(fields.place, 1673);
    finishLayout();
}

std::wstring NaAddPlaneDlg::check() {
    return naCheckPlane(fields);
}

bool NaAddPlaneDlg::build(std::wstring& message) {
    return addMeshOf(L"平面の追加", NaMeshNormals::Computed, naGeneratePlane, message);
}

NaPyramidFields& NaAddPyramidDlg::rememberedFields() {
    static NaPyramidFields fields;
    return fields;
}

NaAddPyramidDlg::NaAddPyramidDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("四角錘の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    fields.place.ax = fields.place.ay = fields.place.az = 0;
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place(true);
        fields.side = float(std::min(c.sizes[0], c.sizes[1]));
        fields.height = float(c.sizes[2]);
    }
    // Plain edits: only the number conversion guards them.
    xyzGroup(kOrigin, 1140, 1141, 1142, fields.place.x, fields.place.y, fields.place.z, 0, 1670);
    fieldGroup(QString(), {{QStringLiteral("底面の一辺："), realEdit(1168, fields.side, 0)},
                           {QStringLiteral("高さ："), realEdit(1121, fields.height, 0)},
                           {nullptr, checkBox(1167, QStringLiteral("下面"), fields.bottom)}});
    QGroupBox* rotation = addGroup(QStringLiteral("方向（回転角度）"));
    auto* rgrid = new QGridLayout(rotation);
    const QString names[3] = {QStringLiteral("Ｘ軸："), QStringLiteral("Ｙ軸："),
                              QStringLiteral("Ｚ軸：")};
    float* angles[3] = {&fields.place.ax, &fields.place.ay, &fields.place.az};
    const int ids[3] = {1181, 1183, 1184};
    for (int a = 0; a < 3; ++a)
        addRow(rgrid, a, axisLabel(names[a], a, 1673 + a), realEdit(ids[a], *angles[a], 0));
    finishLayout();
}

std::wstring NaAddPyramidDlg::check() {
    return naCheckPyramid(fields);
}

void NaAddPyramidDlg::remember() {
    m_remembered = fields;
    m_remembered.place.ax = m_remembered.place.ay = m_remembered.place.az = 0;
}

bool NaAddPyramidDlg::build(std::wstring& message) {
    return addMeshOf(L"四角錐の追加", NaMeshNormals::Flat, naGeneratePyramid, message);
}

// ---- regular solid -----------------------------------------------------------------------------

NaRegularSolidFields& NaAddRegularSolidDlg::rememberedFields() {
    static NaRegularSolidFields fields;
    return fields;
}

NaAddRegularSolidDlg::NaAddRegularSolidDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                           QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("正多面体の追加"), rememberedFields(),
                        ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacement();
        fields.place = c.place();
        fields.sx = float(c.sizes[0]);
        fields.sy = float(c.sizes[1]);
        fields.sz = float(c.sizes[2]);
    }
    QGroupBox* kind = addGroup(QString());
    auto* grid = new QGridLayout(kind);
    addRow(
        grid, 0, QStringLiteral("種類："),
        comboBox(1386,
                 {QStringLiteral("正4面体"), QStringLiteral("正6面体"), QStringLiteral("正8面体"),
                  QStringLiteral("正12面体"), QStringLiteral("正20面体")},
                 fields.kind));
    positionGroup(kCentre, fields.place);
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.sx, fields.sy, fields.sz, 3, 1673);
    rotationGroup(fields.place, 1676);
    finishLayout();
}

std::wstring NaAddRegularSolidDlg::check() {
    return naCheckRegularSolid(fields);
}

bool NaAddRegularSolidDlg::build(std::wstring& message) {
    const NaRegularSolidFields f = fields;
    // A 1-degree smoothing angle keeps every edge of the polyhedron sharp.
    return naAddMeshFigure(
               document(), material(),
               {naRegularSolidUndoName(f.kind), NaMeshNormals::Computed, 1.0},
               [&](NaTriangleSink& s) {
                   naGenerateRegularSolid(f, document().GetCurrentUCSMatrix(), s);
               },
               message) != nullptr;
}
