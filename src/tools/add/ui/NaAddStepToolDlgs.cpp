/*
 * Lets the user build points, segments and triangles from picks in a view or from typed
 * coordinates. Fields and members hold user coordinates, while figures are built in world
 * coordinates, so each path goes through toWorld() or toFields(). A pick first reads the fields,
 * then overwrites one point, shows it and either moves the focus on or appends the figure. The
 * segment and triangle dialogs keep a small state, nextIsEnd or nextPoint, which picks, "追加" and
 * the focus events caught in eventFilter() all change.
 */
#include "tools/add/ui/NaAddStepToolDlgs.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTriangle.h"

namespace {

// The conversion changes its argument in place, so it works on a local point and the caller's
// coordinates stay in the user system.
Na3DPoint toWorld(const CTalvixDoc& doc, const double c[3]) {
    Na3DPoint p(c[0], c[1], c[2]);
    doc.PointUCSToWorld(p);
    return p;
}

// The inverse of toWorld(). The copy is needed because the world point is const and the conversion
// works in place.
void toFields(const CTalvixDoc& doc, const Na3DPoint& world, double c[3]) {
    Na3DPoint p = world;
    doc.PointWorldToUCS(p);
    c[0] = p.x, c[1] = p.y, c[2] = p.z;
}

}  // namespace

// ---- point -----------------------------------------------------------------------------------

NaAddPointDlg::Remembered& NaAddPointDlg::remembered() {
    // This single instance lives until the program ends and serves the dialogs of all documents.
    static Remembered r;
    return r;
}

// The radius is taken from the remembered value before its field is built, and finishToolLayout()
// comes last because it shows the fields and folds what body() holds by then.
NaAddPointDlg::NaAddPointDlg(CTalvixDoc& document, Na3DViewManager* manager)
    : NaAddStepToolDialog(document, manager, QStringLiteral("点の追加"), remembered().collapsed),
      renderRadius(remembered().renderRadius) {
    addStepButtons();
    xyzGroup(QString(), 1020, 1022, 1024, x, y, z, 1670);
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("レンダリング時の半径："), realEdit(1669, renderRadius, 4));
    body()->addLayout(grid);
    finishToolLayout();
}

// Reads the fields for the radius, then replaces x, y and z by the given point. With user axes
// parallel to the world's and their origin at world (10, 0, 0), a click at world (12, 3, 0) shows
// 2, 3, 0, while the figure keeps the world point. If the fields can't be read, nothing is added.
void NaAddPointDlg::addPointFigure(const Na3DPoint& world) {
    if (!readFields()) return;
    double c[3];
    toFields(document(), world, c);
    x = c[0], y = c[1], z = c[2];
    auto* point = new Na3DViewPoint(world, material());
    // A negative radius counts as zero: -2 gives 0.
    point->setRadius(renderRadius > 0 ? renderRadius : 0.0f);
    appendFigure(point, L"点の追加");
    showFields();
}

void NaAddPointDlg::add() {
    // addPointFigure() reads the fields too, but x, y and z must be current before they are
    // converted here.
    if (!readFields()) return;
    const double c[3] = {x, y, z};
    addPointFigure(toWorld(document(), c));
}

void NaAddPointDlg::storeRemembered() {
    remembered() = {renderRadius, isCollapsed()};
}

// ---- segment ---------------------------------------------------------------------------------

NaAddSegmentDlg::Remembered& NaAddSegmentDlg::remembered() {
    static Remembered r;
    return r;
}

NaAddSegmentDlg::NaAddSegmentDlg(CTalvixDoc& document, Na3DViewManager* manager)
    : NaAddStepToolDialog(document, manager, QStringLiteral("線分の追加"), remembered().collapsed),
      renderRadius(remembered().renderRadius) {
    setMaterialButtonId(1043);
    addStepButtons();
    xyzGroup(QStringLiteral("始点"), 1035, 1038, 1039, start[0], start[1], start[2], 1670);
    xyzGroup(QStringLiteral("終点"), 1025, 1026, 1027, end[0], end[1], end[2], 1673);
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("レンダリング時の半径："), realEdit(1669, renderRadius, 4));
    body()->addLayout(grid);
    // The controls must exist by now, as control(id) is used without a null check. The radius
    // field is watched as well, but for losing the focus instead of gaining it.
    for (int id : {1035, 1038, 1039, 1025, 1026, 1027, 1669}) control(id)->installEventFilter(this);
    finishToolLayout();
}

// Entering a coordinate field chooses what the next pick fills: 1038 sets nextIsEnd to 0, 1026
// sets it to 1. Focus moves made by activate() are left out, or they would count as a choice by
// the user. The event then goes on to the base class, so the field still gets its normal handling.
bool NaAddSegmentDlg::eventFilter(QObject* watched, QEvent* event) {
    const int id = watched->objectName().toInt();
    if (event->type() == QEvent::FocusIn && !m_activating && id != 1669) {
        readFields(true);
        nextIsEnd = (id == 1035 || id == 1038 || id == 1039) ? 0 : 1;
    } else if (event->type() == QEvent::FocusOut && id == 1669) {
        readFields(true);
    }
    return NaAddStepToolDialog::eventFilter(watched, event);
}

Na3DPoint NaAddSegmentDlg::startWorld() const {
    return toWorld(document(), start);
}

Na3DPoint NaAddSegmentDlg::endWorld() const {
    return toWorld(document(), end);
}

// Two picks make a segment. The first fills start, sets nextIsEnd to 1 and focuses the first end
// field; the second fills end, sets it back to 0, adds the segment and focuses the first start
// field.
void NaAddSegmentDlg::pickPoint(const Na3DPoint& world) {
    readFields(true);
    if (nextIsEnd == 0) {
        toFields(document(), world, start);
        nextIsEnd = 1;
        // Show the new values before moving the focus: leaving the radius field triggers
        // readFields(), even during activate().
        showFields();
        activate(1025);
        return;
    }
    nextIsEnd = 0;
    toFields(document(), world, end);
    showFields();
    // Both ends are taken from the members, so a start coordinate edited between the two picks
    // counts.
    addSegmentFigure(Na3DSegment(startWorld(), endWorld()), renderRadius);
    activate(1035);
}

// Only the state and the focus go back; the start coordinates stay in their fields.
void NaAddSegmentDlg::releaseStart() {
    nextIsEnd = 0;
    activate(1035);
}

void NaAddSegmentDlg::addSegmentFigure(const Na3DSegment& segment, float radius) {
    auto* figure = new Na3DViewSegment(segment, material());
    // The radius comes from the caller, so a negative one is raised to zero here.
    figure->setRadius(radius < 0 ? 0.0f : radius);
    appendFigure(figure, L"線分の追加");
}

void NaAddSegmentDlg::add() {
    if (!readFields()) return;
    addSegmentFigure(Na3DSegment(startWorld(), endWorld()), renderRadius);
    // The typed segment is complete, so a start picked earlier is no longer waiting for its end.
    nextIsEnd = 0;
}

void NaAddSegmentDlg::storeRemembered() {
    remembered() = {renderRadius, isCollapsed()};
}

// ---- triangle --------------------------------------------------------------------------------

namespace {

// One row for each corner, holding its x, y and z field ids in that order. The layout, the event
// filter and the focus moves all use this table, so a changed id needs changing only here.
const int kCornerIds[3][3] = {{1045, 1048, 1051}, {1052, 1054, 1055}, {1028, 1029, 1041}};

}  // namespace

NaAddTriangleDlg::Remembered& NaAddTriangleDlg::remembered() {
    static Remembered r;
    return r;
}

NaAddTriangleDlg::NaAddTriangleDlg(CTalvixDoc& document, Na3DViewManager* manager)
    : NaAddStepToolDialog(document, manager, QStringLiteral("三角形の追加"),
                          remembered().collapsed) {
    addStepButtons();
    const QString titles[3] = {QStringLiteral("第1点"), QStringLiteral("第2点"),
                               QStringLiteral("第3点")};
    for (int i = 0; i < 3; ++i) {
        // The last argument goes 1670, 1673, 1676 over the three corners.
        xyzGroup(titles[i], kCornerIds[i][0], kCornerIds[i][1], kCornerIds[i][2], corners[i][0],
                 corners[i][1], corners[i][2], 1670 + 3 * i);
        for (int id : kCornerIds[i]) control(id)->installEventFilter(this);
    }
    finishToolLayout();
}

// Only fields listed in kCornerIds count: focus on 1054 finds row 1, so the next pick fills the
// second corner.
bool NaAddTriangleDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && !m_activating) {
        const int id = watched->objectName().toInt();
        // The next click fills the corner whose field the user edits.
        for (int i = 0; i < 3; ++i)
            for (int k : kCornerIds[i])
                if (k == id) {
                    readFields(true);
                    nextPoint = i;
                }
    }
    return NaAddStepToolDialog::eventFilter(watched, event);
}

Na3DPoint NaAddTriangleDlg::cornerWorld(int i) const {
    return toWorld(document(), corners[i]);
}

// nextPoint runs 0, 1, 2 and back to 0. Picks A, B and C fill corners 0, 1 and 2, and C also adds
// the triangle; a fourth pick overwrites corner 0 and starts another.
void NaAddTriangleDlg::pickPoint(const Na3DPoint& world) {
    readFields(true);
    switch (nextPoint) {
        case 0:
            toFields(document(), world, corners[0]);
            showFields();
            activate(kCornerIds[1][0]);
            nextPoint = 1;
            break;
        case 1:
            toFields(document(), world, corners[1]);
            showFields();
            activate(kCornerIds[2][0]);
            nextPoint = 2;
            break;
        // This is state 2. Moving the focus before the corner is stored loses nothing, because the
        // filter ignores focus moves made by activate().
        default:
            activate(kCornerIds[0][0]);
            nextPoint = 0;
            toFields(document(), world, corners[2]);
            showFields();
            addTriangleFigure(Na3DTriangle(cornerWorld(0), cornerWorld(1), cornerWorld(2)));
            break;
    }
}

// With nextPoint at 0 nothing happens, so a triangle already added is not reopened.
void NaAddTriangleDlg::stepBack() {
    if (nextPoint == 1) {
        nextPoint = 0;
        activate(kCornerIds[0][0]);
    } else if (nextPoint == 2) {
        nextPoint = 1;
        activate(kCornerIds[1][0]);
    }
}

void NaAddTriangleDlg::addTriangleFigure(const Na3DTriangle& triangle) {
    appendFigure(new Na3DViewTriangle(triangle, material()), L"三角形の追加");
}

void NaAddTriangleDlg::add() {
    if (!readFields()) return;
    addTriangleFigure(Na3DTriangle(cornerWorld(0), cornerWorld(1), cornerWorld(2)));
    // Typed corners make a whole triangle, so the picks start over at the first corner.
    nextPoint = 0;
}

void NaAddTriangleDlg::storeRemembered() {
    remembered() = {isCollapsed()};
}
