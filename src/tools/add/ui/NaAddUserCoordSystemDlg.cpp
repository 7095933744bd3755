/*
 * Collects the origin and two axis points of a new user coordinate system from picks, typed fields
 * or the 3D cursor. World points are converted to the current user coordinate system when stored
 * and back when read out. The setters derive the direction fields from the points; accept() goes
 * the other way and re-derives the points from the fields before testing them. nextPoint says what
 * the next pick sets: 0 the origin, 1 the X-axis point, 2 the point in the XY plane.
 */
#include "tools/add/ui/NaAddUserCoordSystemDlg.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "foundation/NaConstants.h"
#include "tools/add/NaAddPlacement.h"
#include "view/Na3DCursorDObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

const int kOriginIds[3] = {1045, 1048, 1051};
const int kXIds[3] = {1052, 1054, 1055};
const int kYIds[3] = {1028, 1029, 1041};

Na3DPoint vec(const double c[3]) {
    return Na3DPoint(c[0], c[1], c[2]);
}

void set(double c[3], const Na3DPoint& p) {
    c[0] = p.x, c[1] = p.y, c[2] = p.z;
}

}  // namespace

bool& NaAddUserCoordSystemDlg::rememberedCollapsed() {
    static bool collapsed = true;
    return collapsed;
}

// The proposed name is numbered by the count of existing systems: with two in the document it is
// UCS2.
NaAddUserCoordSystemDlg::NaAddUserCoordSystemDlg(CTalvixDoc& document, Na3DViewManager* manager,
                                                 double s)
    : NaAddToolDialog(document, manager, QStringLiteral("ユーザー座標系の追加"), ColourRow::None,
                      rememberedCollapsed()),
      name(QStringLiteral("UCS%1")
               .arg(static_cast<int>(document.m_userCoordSystems.size()))
               .toStdWString()),
      xAxisPoint(s, 0, 0),
      yAxisPoint(0, s, 0) {
    xDirection[0] = s;
    yDirection[1] = s;
    auto* ok = addButton(1, QStringLiteral("OK"));
    auto* cancel = addButton(2, QStringLiteral("ｷｬﾝｾﾙ"));
    upper()->addWidget(ok);
    upper()->addWidget(cancel);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("名前："), this));
    nameRow->addWidget(textEdit(1098, name));
    outer()->addLayout(nameRow);
    xyzGroup(QStringLiteral("原点"), 1045, 1048, 1051, origin[0], origin[1], origin[2], 1670);
    xyzGroup(QStringLiteral("X軸方向"), 1052, 1054, 1055, xDirection[0], xDirection[1],
             xDirection[2], 1673);
    xyzGroup(QStringLiteral("Ｙ軸方向"), 1028, 1029, 1041, yDirection[0], yDirection[1],
             yDirection[2], 1676);
    auto* cursor = addButton(1380, QStringLiteral("三次元カーソルの位置を入力"));
    body()->addWidget(cursor);
    // Has to follow the xyzGroup calls: control() finds the fields by object name and its result
    // is used unchecked.
    for (const int* ids : {kOriginIds, kXIds, kYIds})
        for (int k = 0; k < 3; ++k) control(ids[k])->installEventFilter(this);
    connect(ok, &QPushButton::clicked, this, &NaAddUserCoordSystemDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaAddUserCoordSystemDlg::reject);
    connect(cursor, &QPushButton::clicked, this, &NaAddUserCoordSystemDlg::cursorInput);
    finishToolLayout();
}

bool NaAddUserCoordSystemDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && !m_activating) {
        const int id = watched->objectName().toInt();
        for (int k = 0; k < 3; ++k) {
            if (id == kOriginIds[k]) nextPoint = 1;
            if (id == kXIds[k]) nextPoint = 2;
            if (id == kYIds[k]) nextPoint = 0;
        }
    }
    return NaAddToolDialog::eventFilter(watched, event);
}

// The flag keeps eventFilter from taking this focus change for the user's. stepBack sets nextPoint
// before calling here, so without the flag going back to the origin would turn 0 into 1 once field
// 1045 got the focus.
void NaAddUserCoordSystemDlg::activate(int id) {
    m_activating = true;
    if (QWidget* w = control(id)) w->setFocus();
    m_activating = false;
}

Na3DPoint NaAddUserCoordSystemDlg::originWorld() const {
    Na3DPoint p = vec(origin);
    document().PointUCSToWorld(p);
    return p;
}

Na3DPoint NaAddUserCoordSystemDlg::xAxisPointWorld() const {
    Na3DPoint p = xAxisPoint;
    document().PointUCSToWorld(p);
    return p;
}

Na3DPoint NaAddUserCoordSystemDlg::yAxisPointWorld() const {
    Na3DPoint p = yAxisPoint;
    document().PointUCSToWorld(p);
    return p;
}

void NaAddUserCoordSystemDlg::setOrigin(const Na3DPoint& world) {
    Na3DPoint p = world;
    document().PointWorldToUCS(p);
    set(origin, p);
    showFields();
    // Both axis points are rebuilt from the stored directions: origin (1,2,0) with X direction
    // (1,0,0) puts the X-axis point at (2,2,0).
    xAxisPoint = p + vec(xDirection);
    yAxisPoint = p + vec(yDirection);
}

void NaAddUserCoordSystemDlg::setXAxisPoint(const Na3DPoint& world) {
    xAxisPoint = world;
    document().PointWorldToUCS(xAxisPoint);
    const Na3DPoint d = xAxisPoint - vec(origin);
    // A point on the origin has no direction, and 1/length would divide by zero, so zeros are
    // stored. A point at (3,4,0) from the origin gives (0.6,0.8,0).
    if (naSamePlace(xAxisPoint, vec(origin))) {
        set(xDirection, Na3DPoint());
    } else {
        set(xDirection, d * (1.0 / d.length()));
        showFields();
    }
}

void NaAddUserCoordSystemDlg::setYAxisPoint(const Na3DPoint& world) {
    yAxisPoint = world;
    document().PointWorldToUCS(yAxisPoint);
    const Na3DPoint d = yAxisPoint - vec(origin);
    if (naSamePlace(yAxisPoint, vec(origin))) {
        set(yDirection, Na3DPoint());
    } else {
        // The double cross product leaves the part of d at right angles to X: x (1,0,0) and d
        // (3,4,0) give (0,4,0), stored as (0,1,0). Hence the X direction has to be set first.
        // yAxisPoint itself stays where it was picked until accept().
        const Na3DPoint x = vec(xDirection);
        set(yDirection, naUnitLength(crossProduct(crossProduct(x, d), x)));
        showFields();
    }
}

void NaAddUserCoordSystemDlg::pickPoint(const Na3DPoint& world) {
    // Typed values are taken over first because showFields would overwrite them, and quietly so
    // that a half-typed number does not interrupt the pick.
    readFields(true);
    switch (nextPoint) {
        case 0:
            setOrigin(world);
            activate(kXIds[0]);
            nextPoint = 1;
            break;
        case 1:
            setXAxisPoint(world);
            activate(kYIds[0]);
            nextPoint = 2;
            break;
        default:
            setYAxisPoint(world);
            activate(kOriginIds[0]);
            nextPoint = 0;
            break;
    }
    showFields();
}

void NaAddUserCoordSystemDlg::stepBack() {
    if (nextPoint == 1) {
        nextPoint = 0;
        activate(kOriginIds[0]);
    } else if (nextPoint == 2) {
        nextPoint = 1;
        activate(kXIds[0]);
    }
}

void NaAddUserCoordSystemDlg::cursorInput() {
    Na3DCursorDObject* cursor = manager() ? manager()->get3DCursor() : nullptr;
    if (!cursor) return;
    double a[3];
    cursor->getAngles(a[0], a[1], a[2]);
    Na3DTMatrix r;
    setRotateXYZMatrix(r, a[0], a[1], a[2]);
    const Na3DPoint c = cursor->m_center;
    Na3DPoint o = c;
    document().PointWorldToUCS(o);
    set(origin, o);
    // Half the cursor's size along X and Y, turned by its angles, gives the two points.
    Na3DPoint dx(cursor->m_sizeX / 2, 0, 0), dy(0, cursor->m_sizeY / 2, 0);
    r.transformPoint(dx, dx);
    r.transformPoint(dy, dy);
    setXAxisPoint(c + dx);
    setYAxisPoint(c + dy);
    showFields();
    accept();
}

void NaAddUserCoordSystemDlg::takeTypedDirections() {
    const Na3DPoint o = vec(origin);
    // The length is measured from the origin just read. With the origin at zero, a point at
    // (3,4,0) and direction (0,1,0) becomes (0,5,0); a point on the origin has no length to keep
    // and takes the direction as its offset.
    auto follow = [&](Na3DPoint& point, const double dir[3]) {
        const double length = (point - o).length();
        const Na3DPoint d = vec(dir);
        point = naSamePlace(point, o) ? o + d : o + naUnitLength(d) * length;
    };
    follow(xAxisPoint, xDirection);
    follow(yAxisPoint, yDirection);
}

void NaAddUserCoordSystemDlg::accept() {
    if (!readFields()) return;
    takeTypedDirections();
    const Na3DPoint o = vec(origin);
    // The axes must span a plane: the sine of their angle at least 1e-4 (the area of their
    // triangle against the product of their lengths, so that a system of a few micrometres is
    // judged as one of metres).
    const Na3DPoint a = xAxisPoint - o, b = yAxisPoint - o;
    const double area = crossProduct(a, b).length() / 2;
    // The lengths cancel out of this comparison, leaving half the sine. The negated form also
    // refuses a zero-length axis (0 > 0 is false) and NaN.
    if (!(area > NaEpsilon * a.length() * b.length())) {
        showMessage(L"三つの点が垂直を成していません。垂直になるように入力して下さい。");
        return;
    }
    accepted = true;
    endTool();
}

void NaAddUserCoordSystemDlg::reject() {
    accepted = false;
    endTool();
}

void NaAddUserCoordSystemDlg::storeRemembered() {
    rememberedCollapsed() = isCollapsed();
}
