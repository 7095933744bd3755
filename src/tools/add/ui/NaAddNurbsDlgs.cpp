/*
 * Lays out the dialogs that ask for the placement and sizes of NURBS shapes and turns the entered
 * values into a control net, which is added to the document as a figure. A constructor starts from
 * the values in its rememberedFields(), lets a shown 3D cursor overwrite some of them, and only
 * then creates the edits for the members of `fields`. Later build() derives the placement from the
 * same `fields`, has a net function compute the control points and passes the net on to be
 * committed. Its bool result says whether a figure came back.
 */
#include "tools/add/ui/NaAddNurbsDlgs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <algorithm>
#include <cmath>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "tools/add/NaAddFigureCommit.h"

namespace {

const QString kCentre = QStringLiteral("中心");
const QString kOrigin = QStringLiteral("原点");

// The common last step of the surface shapes; the circle has its own commit function. Document and
// material are taken from the dialog, and a null figure becomes false.
bool addSurface(NaAddDialog& dialog, const NaNurbsNet& net, const wchar_t* undoName,
                std::wstring& message) {
    return naAddNurbsSurfaceFigure(dialog.document(), dialog.material(), net, undoName, message) !=
           nullptr;
}

// The placement of a shape whose entered point is the centre of its base.
NaPlaceFields raised(const NaPlaceFields& place, double height) {
    // Works on a copy, so the dialog's fields keep the base point as entered. Only z changes and
    // the angles are carried over: z 5 with height 20 gives 15.
    NaPlaceFields p = place;
    p.z = float(place.z + height / 2);
    return p;
}

}  // namespace

// ---- circle ----------------------------------------------------------------------------------

NaNurbsCircleFields& NaAddNurbsCircleDlg::rememberedFields() {
    // A function static is created at the first call and lives until the program ends, so the
    // values carry over from one opening to the next, whichever document the dialog is opened for.
    static NaNurbsCircleFields fields;
    return fields;
}

NaAddNurbsCircleDlg::NaAddNurbsCircleDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                         QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("円（曲線）の追加..."),
                        rememberedFields(), ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacementUnrounded();
        fields.place = c.place();
        // Half the shorter of the box's x and y sizes, so that the circle fits both: 30 by 20
        // gives a radius of 10. The z size plays no part.
        fields.radius = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
    }
    positionGroup(kCentre, fields.place);
    auto* grid = new QGridLayout(addGroup(QString()));
    addRow(grid, 0, QStringLiteral("半径："), realEdit(1143, fields.radius, 4, true, 1e-6));
    rotationGroup(fields.place, 1673);
    finishLayout();
}

bool NaAddNurbsCircleDlg::build(std::wstring& message) {
    const NaPlacement p = placementOf(fields.place);
    // The centre marker in world coordinates, where the control points are placed too.
    Na3DPoint centre(fields.place.x, fields.place.y, fields.place.z);
    // Converts in place: `centre` holds user coordinates before this call and world coordinates
    // after it, so the call has to come before the commit below.
    document().PointUCSToWorld(centre);
    // Does not go through addSurface() because a curve is committed by another function, which
    // takes the centre point besides the net.
    return naAddNurbsCircleFigure(document(), material(), naNurbsCircleNet(fields, p), centre,
                                  L"円（曲線）の追加", message) != nullptr;
}

// ---- sphere ----------------------------------------------------------------------------------

NaNurbsSphereFields& NaAddNurbsSphereDlg::rememberedFields() {
    static NaNurbsSphereFields fields;
    return fields;
}

NaAddNurbsSphereDlg::NaAddNurbsSphereDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                         QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("球（曲面）の追加..."),
                        rememberedFields(), ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacementUnrounded();
        fields.place = c.place();
        // The sphere has to fit in all three directions, so the smallest size decides: 30, 20 and
        // 12 give a radius of 6.
        fields.radius = float(std::min({c.sizes[0] / 2, c.sizes[1] / 2, c.sizes[2] / 2}));
    }
    positionGroup(kCentre, fields.place);
    auto* grid = new QGridLayout(addGroup(QString()));
    addRow(grid, 0, QStringLiteral("半径："), realEdit(1143, fields.radius, 3, true, 1e-6));
    rotationGroup(fields.place, 1673);
    finishLayout();
}

bool NaAddNurbsSphereDlg::build(std::wstring& message) {
    return addSurface(*this, naNurbsSphereNet(fields, placementOf(fields.place)),
                      L"球（曲面）の追加", message);
}

// ---- cylinder and cone -----------------------------------------------------------------------

NaNurbsRevolutionFields& NaAddNurbsCylinderDlg::rememberedFields() {
    // The cone has a static of its own of the same type, so values entered for one shape do not
    // show up in the other.
    static NaNurbsRevolutionFields fields;
    return fields;
}

NaNurbsRevolutionFields& NaAddNurbsConeDlg::rememberedFields() {
    // The lambda runs once, at the first call. The height of 20 is therefore only the first
    // default; afterwards the remembered value stands.
    static NaNurbsRevolutionFields fields = [] {
        NaNurbsRevolutionFields f;
        f.height = 20;
        return f;
    }();
    return fields;
}

// The base class initialiser tests the parameter `cone`, not m_cone, because members are
// initialised only after the base class. The flag picks both the title and the set of remembered
// values that the dialog starts from.
NaAddNurbsRevolutionDlg::NaAddNurbsRevolutionDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                 bool cone, QWidget* parent)
    : NaAddFieldsDialog(
          document, manager,
          cone ? QStringLiteral("円錐（曲面）の追加") : QStringLiteral("円柱（曲面）の追加"),
          cone ? NaAddNurbsConeDlg::rememberedFields() : NaAddNurbsCylinderDlg::rememberedFields(),
          ColourRow::Material, true, parent),
      m_cone(cone) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacementUnrounded();
        fields.place = c.place();
        fields.radius = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
        fields.height = float(c.sizes[2]);
        // The cone is entered by the centre of its base, so z moves to the bottom of the cursor
        // box. With centre z 10 and size 20 the field shows 0, and build() raises it by half the
        // height, back to 10.
        if (cone) fields.place.z = float(c.centre[2] - c.sizes[2] / 2);
    }
    positionGroup(kOrigin, fields.place);
    auto* grid = new QGridLayout(addGroup(QString()));
    addRow(grid, 0, QStringLiteral("半径："), realEdit(1143, fields.radius, 4, true, 1e-6));
    addRow(grid, 1, QStringLiteral("高さ："), realEdit(1121, fields.height, 3));
    rotationGroup(fields.place, 1673);
    finishLayout();
}

bool NaAddNurbsRevolutionDlg::build(std::wstring& message) {
    // The cone's net is placed at half height, hence raised(); the cylinder's placement goes to
    // its net function without that shift.
    if (m_cone)
        return addSurface(*this,
                          naNurbsConeNet(fields, placementOf(raised(fields.place, fields.height))),
                          L"円錐（曲面）の追加", message);
    return addSurface(*this, naNurbsCylinderNet(fields, placementOf(fields.place)),
                      L"円柱（曲面）の追加", message);
}

// ---- torus -----------------------------------------------------------------------------------

NaNurbsTorusFields& NaAddNurbsTorusDlg::rememberedFields() {
    static NaNurbsTorusFields fields;
    return fields;
}

// Holds the proportion of the torus between openings. It starts at one half and is changed by
// remember().
float& NaAddNurbsTorusDlg::rememberedRatio() {
    static float ratio = 0.5f;
    return ratio;
}

NaAddNurbsTorusDlg::NaAddNurbsTorusDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                       QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("トーラス（曲面）の追加"),
                        rememberedFields(), ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacementUnrounded();
        fields.place = c.place();
        fields.outer = float(std::min(c.sizes[0] / 2, c.sizes[1] / 2));
    }
    // Replaces the remembered inner radius. It has to follow the cursor block so that it scales
    // with the final outer radius: outer 20 at ratio 0.25 gives inner 5.
    fields.inner = fields.outer * rememberedRatio();
    positionGroup(kCentre, fields.place);
    auto* grid = new QGridLayout(addGroup(QString()));
    addRow(grid, 0, QStringLiteral("内径："), realEdit(1169, fields.inner, 4, true, 1e-6));
    addRow(grid, 1, QStringLiteral("外径："), realEdit(1147, fields.outer, 4, true, 1e-6));
    rotationGroup(fields.place, 1673);
    finishLayout();
}

void NaAddNurbsTorusDlg::remember() {
    NaAddFieldsDialog::remember();
    // An outer radius of 0 would make the division meaningless, so the earlier ratio is kept then.
    // Inner 3 with outer 12 stores 0.25.
    if (fields.outer != 0) rememberedRatio() = fields.inner / fields.outer;
}

bool NaAddNurbsTorusDlg::build(std::wstring& message) {
    return addSurface(*this, naNurbsTorusNet(fields, placementOf(fields.place)),
                      L"トーラス（曲面）の追加", message);
}

// ---- box and pyramid ---------------------------------------------------------------------------

NaNurbsBoxFields& NaAddNurbsBoxDlg::rememberedFields() {
    static NaNurbsBoxFields fields;
    return fields;
}

NaAddNurbsBoxDlg::NaAddNurbsBoxDlg(CTalvixDoc& document, Na3DViewManager* manager, QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("直方体（曲面）の追加"),
                        rememberedFields(), ColourRow::Material, true, parent) {
    if (cursorShown()) {
        // Not const as in the other dialogs, because the angles are cleaned in the copy before
        // place() is read from it.
        NaCursorPlacement c = cursorPlacementUnrounded();
        // Taken by reference so that the assignment reaches the array. The size of the angle
        // counts, not its sign: -3e-10 becomes 0, while 0.001 stays.
        for (double& a : c.angles)
            if (std::fabs(a) < 1e-9) a = 0;
        fields.place = c.place();
        fields.sx = float(c.sizes[0]);
        fields.sy = float(c.sizes[1]);
        fields.sz = float(c.sizes[2]);
    }
    positionGroup(kCentre, fields.place);
    // The number 1673, which the other dialogs here give to the rotation group, goes to the size
    // group, so the rotation group gets 1676.
    xyzGroup(QStringLiteral("大きさ"), 1158, 1160, 1162, fields.sx, fields.sy, fields.sz, 3, 1673);
    rotationGroup(fields.place, 1676);
    finishLayout();
}

bool NaAddNurbsBoxDlg::build(std::wstring& message) {
    return addSurface(*this, naNurbsBoxNet(fields, placementOf(fields.place)),
                      L"直方体（曲面）の追加", message);
}

NaNurbsPyramidFields& NaAddNurbsPyramidDlg::rememberedFields() {
    static NaNurbsPyramidFields fields;
    return fields;
}

NaAddNurbsPyramidDlg::NaAddNurbsPyramidDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                           QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("四角錐（曲面）の追加"),
                        rememberedFields(), ColourRow::Material, true, parent) {
    // Has to come before the cursor block, otherwise it would wipe out the angles taken from the
    // cursor.
    fields.place.ax = fields.place.ay = fields.place.az = 0;
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacementUnrounded();
        fields.place = c.place();
        // The entered point is the centre of the base, so z is the bottom of the cursor box;
        // build() adds half the height again.
        fields.place.z = float(c.centre[2] - c.sizes[2] / 2);
        // The full length of the shorter side, not half of it as for a radius: 30 by 20 gives 20.
        fields.side = float(std::min(c.sizes[0], c.sizes[1]));
        fields.height = float(c.sizes[2]);
    }
    positionGroup(kOrigin, fields.place);
    auto* grid = new QGridLayout(addGroup(QString()));
    addRow(grid, 0, QStringLiteral("底面の一辺："), realEdit(1168, fields.side, 3));
    addRow(grid, 1, QStringLiteral("高さ："), realEdit(1121, fields.height, 3));
    rotationGroup(fields.place, 1673);
    finishLayout();
}

// Replaces the base version instead of extending it. The whole set is copied first and the angles
// are cleared in the stored copy only, so `fields` still holds the entered angles.
void NaAddNurbsPyramidDlg::remember() {
    m_remembered = fields;
    m_remembered.place.ax = m_remembered.place.ay = m_remembered.place.az = 0;
}

bool NaAddNurbsPyramidDlg::build(std::wstring& message) {
    // With z 0 and height 8 the net is placed at z 4, the middle of the pyramid's height.
    return addSurface(*this,
                      naNurbsPyramidNet(fields, placementOf(raised(fields.place, fields.height))),
                      L"四角錐（曲面）の追加", message);
}

// ---- plane -----------------------------------------------------------------------------------

NaNurbsPlaneFields& NaAddNurbsPlaneDlg::rememberedFields() {
    static NaNurbsPlaneFields fields;
    return fields;
}

NaAddNurbsPlaneDlg::NaAddNurbsPlaneDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                       QWidget* parent)
    : NaAddFieldsDialog(document, manager, QStringLiteral("平面（曲面で表現）の追加"),
                        rememberedFields(), ColourRow::Material, true, parent) {
    if (cursorShown()) {
        const NaCursorPlacement c = cursorPlacementUnrounded();
        fields.place = c.place();
        // A plane has no thickness, so only the x and y sizes of the cursor box are used.
        fields.width = float(c.sizes[0]);
        fields.depth = float(c.sizes[1]);
    }
    positionGroup(kCentre, fields.place);
    auto* grid = new QGridLayout(addGroup(QString()));
    addRow(grid, 0, QStringLiteral("縦："), realEdit(1160, fields.depth, 3));
    addRow(grid, 1, QStringLiteral("横："), realEdit(1158, fields.width, 3));
    addRow(grid, 2, QStringLiteral("縦の分割数："), intEdit(1186, fields.rows, 1));
    addRow(grid, 3, QStringLiteral("横の分割数："), intEdit(1189, fields.columns, 1));
    rotationGroup(fields.place, 1673);
    finishLayout();
}

std::wstring NaAddNurbsPlaneDlg::check() {
    return naCheckNurbsPlane(fields);
}

bool NaAddNurbsPlaneDlg::build(std::wstring& message) {
    // No placement is computed here, unlike for the other shapes: the function gets the fields as
    // entered together with the matrix of the current user coordinate system.
    return addSurface(*this, naNurbsPlaneNet(fields, document().GetCurrentUCSMatrix()),
                      L"平面の追加", message);
}
