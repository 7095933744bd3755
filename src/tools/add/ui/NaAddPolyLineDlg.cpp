/*
 * Collects the points of a polyline, typed into the fields or handed to addPoint(), and keeps them
 * in world coordinates while the fields show user coordinates. next() appends the typed point and
 * previous() takes the last one back into the fields, with the markers in the views updated along
 * the way if there is a manager. accept() and reject() record the outcome in `accepted` and end
 * the tool; the result is then read from the public members.
 */
#include "tools/add/ui/NaAddPolyLineDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/NaInputEdit.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "tools/add/NaAddPlacement.h"
#include "viewmanager/Na3DViewManager.h"

NaAddPolyLineDlg::Remembered& NaAddPolyLineDlg::remembered() {
    static Remembered r;
    return r;
}

NaAddPolyLineDlg::NaAddPolyLineDlg(CTalvixDoc& document, Na3DViewManager* manager)
    : NaAddToolDialog(document, manager, QStringLiteral("ポリラインの追加"), ColourRow::Material,
                      remembered().collapsed),
      renderRadius(remembered().renderRadius),
      closed(remembered().closed) {
    // A document without materials gives null, for which markerColour() falls back to white.
    setMaterial(document.m_materials.empty() ? nullptr : document.m_materials[0]);
    auto* ok = addButton(1, QStringLiteral("OK"));
    auto* cancel = addButton(2, QStringLiteral("ｷｬﾝｾﾙ"));
    upper()->addWidget(checkBox(1139, QStringLiteral("閉じたポリライン"), closed));
    upper()->addWidget(ok);
    upper()->addWidget(cancel);
    xyzGroup(QString(), 1020, 1022, 1024, x, y, z, 1670);
    auto* row = new QHBoxLayout;
    m_previous = addButton(1068, QStringLiteral("前へ"));
    auto* nextButton = addButton(1067, QStringLiteral("次へ"));
    row->addWidget(m_previous);
    row->addWidget(nextButton);
    body()->addLayout(row);
    auto* grid = new QGridLayout;
    addRow(grid, 0, QStringLiteral("レンダリング時の半径："), realEdit(1669, renderRadius, 4));
    body()->addLayout(grid);
    m_previous->setEnabled(false);
    connect(ok, &QPushButton::clicked, this, &NaAddPolyLineDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &NaAddPolyLineDlg::reject);
    connect(nextButton, &QPushButton::clicked, this, &NaAddPolyLineDlg::next);
    connect(m_previous, &QPushButton::clicked, this, &NaAddPolyLineDlg::previous);
    // Reads the fields at every click, so `closed` follows the box at once and not only at the
    // next button.
    connect(static_cast<QCheckBox*>(control(1139)), &QCheckBox::clicked, this,
            [this] { readFields(); });
    finishToolLayout();
}

uint32_t NaAddPolyLineDlg::markerColour() const {
    return material() ? material()->m_diffuseColor : 0x00FFFFFF;
}

void NaAddPolyLineDlg::showPoint(const Na3DPoint& world) {
    // The conversion works in place, so it needs a copy. Only x, y and z change here; the edits
    // follow at showFields().
    Na3DPoint p = world;
    document().PointWorldToUCS(p);
    x = p.x, y = p.y, z = p.z;
}

void NaAddPolyLineDlg::addPoint(const Na3DPoint& p) {
    // A radius typed but not read back yet would be lost when the fields are shown anew.
    readFields(true);
    m_previous->setEnabled(true);
    // Has to follow readFields(), which would otherwise overwrite x, y and z with the old contents
    // of the edits.
    showPoint(p);
    points.push_back(p);
    fieldsShowAddedPoint = true;
    showFields();
}

void NaAddPolyLineDlg::removeLastPoint() {
    // pop_back() on an empty vector is undefined behaviour.
    if (points.empty()) return;
    if (manager()) manager()->removeLastMarker();
    points.pop_back();
    if (points.empty()) {
        m_previous->setEnabled(false);
        fieldsShowAddedPoint = false;
    }
}

void NaAddPolyLineDlg::next() {
    if (!readFields()) return;
    Na3DPoint p(x, y, z);
    document().PointUCSToWorld(p);
    addPoint(p);
    // A segment needs two ends, so the first typed point draws none.
    if (points.size() >= 2 && manager()) {
        manager()->addMarkerSegment(points[points.size() - 2], points.back(), markerColour());
        manager()->redrawMarkers();
    }
}

void NaAddPolyLineDlg::previous() {
    if (points.empty()) return;
    // The point is shown before it is dropped, so it can be edited and added again with next().
    showPoint(points.back());
    if (manager()) manager()->removeLastMarker();
    showFields();
    points.pop_back();
    m_previous->setEnabled(!points.empty());
    if (manager()) manager()->redrawViews(0);
}

void NaAddPolyLineDlg::accept() {
    if (!readFields()) return;
    // Without points `accepted` keeps its value, which is true from the start, so it does not
    // prove that there is anything to build.
    if (!points.empty()) {
        accepted = true;
        if (closed) {
            const Na3DPoint &first = points.front(), &last = points.back();
            // Closing repeats the first point at the end: A, B, C becomes A, B, C, A, while a list
            // that already ends at A stays as it is. Both references are invalid once push_back()
            // reallocates.
            if (!naSamePlace(first, last)) points.push_back(first);
        }
    }
    endTool();
}

void NaAddPolyLineDlg::reject() {
    accepted = false;
    endTool();
}

void NaAddPolyLineDlg::storeRemembered() {
    // The values are matched by position, so their order has to be that of the members of
    // Remembered.
    remembered() = {renderRadius, closed, isCollapsed()};
}
