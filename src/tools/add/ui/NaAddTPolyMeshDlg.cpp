/*
 * Collects the points of a triangle mesh, clicked or typed, and previews each new triangle as a
 * marker. The list of points, the rails and the markers must stay in step: addMeshPoint() extends
 * all three and removeLastMeshPoint() takes one step back in each. Points are stored in world
 * coordinates, and only x, y and z, which the fields show, are in the user system.
 */
#include "tools/add/ui/NaAddTPolyMeshDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaAddTPolyMeshDlg::Remembered& NaAddTPolyMeshDlg::remembered() {
    static Remembered r;
    return r;
}

NaAddTPolyMeshDlg::NaAddTPolyMeshDlg(CTalvixDoc& document, Na3DViewManager* manager)
    : NaAddToolDialog(document, manager, QStringLiteral("三角形メッシュの追加"),
                      ColourRow::Material, remembered().collapsed),
      orientation(remembered().orientation) {
    auto* close = addButton(1, QStringLiteral("閉じる"));
    auto* addPoint = addButton(1704, QStringLiteral("追加"));
    upper()->addWidget(close);
    upper()->addWidget(addPoint);
    auto* radios = new QHBoxLayout;
    for (QRadioButton* r :
         radioGroup({1732, 1733, 1734},
                    {QStringLiteral("右回転"), QStringLiteral("左回転"), QStringLiteral("交互")},
                    orientation)) {
        radios->addWidget(r);
        // Reading at once makes a point clicked right afterwards use the new orientation.
        connect(r, &QRadioButton::clicked, this, [this] { readFields(); });
    }
    auto* orientationBox = new QGroupBox(this);
    orientationBox->setLayout(radios);
    outer()->addWidget(orientationBox);
    xyzGroup(QString(), 1020, 1022, 1024, x, y, z, 1670);
    connect(close, &QPushButton::clicked, this, &NaAddTPolyMeshDlg::accept);
    connect(addPoint, &QPushButton::clicked, this, &NaAddTPolyMeshDlg::add);
    finishToolLayout();
}

// n is the count before the new point. Points 0 and 1 give no marker; the third arrives with n = 2
// and gives the first, so k points have k - 2 markers from k = 2 on.
void NaAddTPolyMeshDlg::addMeshPoint(const Na3DPoint& p) {
    const int n = static_cast<int>(points.size());
    if (n >= 2 && manager()) {
        // Ask for the triangle before extend() changes the rails. The new point is not in the list
        // yet, so it is passed as p.
        const auto t = rails.nextTriangle(n);
        manager()->addMarkerTriangle(points[t[0]], points[t[1]], p,
                                     material() ? material()->m_diffuseColor : 0x00FFFFFF);
        manager()->redrawViews(0);
    }
    rails.extend(n, orientation);
    points.push_back(p);
    Na3DPoint shown = p;
    document().PointWorldToUCS(shown);
    x = shown.x, y = shown.y, z = shown.z;
    showFields();
}

// Takes back the last point and leaves its coordinates in the fields, so it can be corrected and
// added again. An empty list is left alone.
void NaAddTPolyMeshDlg::removeLastMeshPoint() {
    if (points.empty()) return;
    Na3DPoint shown = points.back();
    document().PointWorldToUCS(shown);
    x = shown.x, y = shown.y, z = shown.z;
    rails.dropLast();
    // Tested before pop_back(): with 3 points the last one brought a marker, with 2 there is none
    // to remove.
    if (points.size() >= 3 && manager()) {
        manager()->removeLastMarker();
        manager()->redrawViews(0);
    }
    points.pop_back();
    showFields();
}

void NaAddTPolyMeshDlg::add() {
    if (!readFields()) return;
    Na3DPoint p(x, y, z);
    document().PointUCSToWorld(p);
    // The line from the first point to the mouse goes: the next band is the triangle's.
    if (points.size() == 1 && lastMouseView) lastMouseView->redraw();
    addMeshPoint(p);
}

void NaAddTPolyMeshDlg::accept() {
    // Takes over what the fields hold before the tool ends. The result is ignored, so unreadable
    // input does not keep the dialog open; reject() ends without this reading.
    readFields();
    endTool();
}

void NaAddTPolyMeshDlg::reject() {
    endTool();
}

void NaAddTPolyMeshDlg::storeRemembered() {
    remembered() = {orientation, isCollapsed()};
}
