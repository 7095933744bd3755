/*
 * Defines a user coordinate system from three points (origin, x axis, y axis) and adds it to the
 * document if the tool ends accepted. The constructor shows three arrows along the current
 * system's axes, and updateArrows() moves them once all three points are picked. finish(), run by
 * the destructor, removes the arrows, then builds perpendicular unit axes from the dialog's
 * points, makes the new system current and sets the view box around it. The dialog holds the
 * points; the handler owns the arrows and their materials.
 */
#include "tools/add/NaAddUserCoordSystemHandler.h"

#include <algorithm>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewEyePosition.h"
#include "document/Na3DViewMaterial.h"
#include "document/Na3DViewUserCoordSystemData.h"
#include "foundation/Na3DTMatrix.h"
#include "tools/add/NaAddPlacement.h"
#include "tools/add/ui/NaAddUserCoordSystemDlg.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Gives the arrow length: half the difference of the first two box entries, so 30 and -10 give 20.
// Without a main view it is 10.
double halfViewEdge(Na3DViewManager& manager) {
    Na3DView* main = manager.getMainView();
    if (!main) return 10;
    double box[6];
    main->frame->getViewBox(box);
    return (box[0] - box[1]) / 2;
}

}  // namespace

NaAddUserCoordSystemHandler::NaAddUserCoordSystemHandler(Na3DViewManager& manager)
    : NaAddToolHandler(manager),
      m_dialog(new NaAddUserCoordSystemDlg(*manager.document(), &manager, halfViewEdge(manager))) {
    m_dialog->onEnd = [this] { m_manager.endTool(); };
    const double s = halfViewEdge(manager);
    CTalvixDoc& doc = *manager.document();
    const uint32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    Na3DPoint o, axes[3];
    doc.GetCurrentUCSFrame(o, axes[0], axes[1], axes[2]);
    std::vector<NaOpenGLFrame_DrawObject*> shown;
    for (int k = 0; k < 3; ++k) {
        m_materials[k] = doc.GetMaterialByColor(colours[k], false, false);
        m_arrows[k] = new NaArrowDrawObject(Na3DSegment(o, o + axes[k] * s), 0, m_materials[k]);
        m_manager.addToolDrawObject(m_arrows[k]);
        shown.push_back(m_arrows[k]);
    }
    m_manager.drawElementsNow(shown, {0});
}

NaAddUserCoordSystemHandler::~NaAddUserCoordSystemHandler() {
    finish();
}

void NaAddUserCoordSystemHandler::updateArrows() {
    const Na3DPoint o = m_dialog->originWorld();
    const Na3DPoint a = m_dialog->xAxisPointWorld() - o, b = m_dialog->yAxisPointWorld() - o;
    const Na3DPoint n = crossProduct(a, b);
    // These stay zero when the axes span no plane, and the arrows then shrink to the origin. An
    // axis of zero length ends up here too, because 0 > 0 is false.
    Na3DPoint vx, vy, vz;
    // The arrows stand only where the two axes span a plane (the sine of their angle above
    // 1e-9).
    if (n.length() > 1e-9 * a.length() * b.length()) {
        // The x arrow keeps its picked length, y is turned square to x but keeps the length of b,
        // and z gets the mean of both. For a = (2, 0, 0) and b = (3, 4, 0), zDir is (0, 0, 1), vy
        // is (0, 5, 0) and vz is (0, 0, 3.5).
        vx = a;
        const Na3DPoint zDir = n * (1.0 / n.length());
        vy = naUnitLength(crossProduct(zDir, a)) * b.length();
        vz = zDir * ((vy.length() + vx.length()) / 2);
    }
    m_arrows[0]->m_segment = Na3DSegment(o, o + vx);
    m_arrows[1]->m_segment = Na3DSegment(o, o + vy);
    m_arrows[2]->m_segment = Na3DSegment(o, o + vz);
    m_manager.redrawViews(0);
}

void NaAddUserCoordSystemHandler::finish() {
    m_manager.clearMarkers();
    m_rubberBand.clear();
    for (int k = 0; k < 3; ++k) {
        // The arrow was built with this material, so it is deleted first.
        delete m_arrows[k];
        delete m_materials[k];
        m_arrows[k] = nullptr;
        m_materials[k] = nullptr;
    }
    m_dialog->onEnd = nullptr;
    CTalvixDoc& doc = *m_manager.document();
    if (m_dialog->accepted) {
        const Na3DPoint o = m_dialog->originWorld();
        const Na3DPoint a = m_dialog->xAxisPointWorld() - o, b = m_dialog->yAxisPointWorld() - o;
        const double l = std::max(a.length(), b.length());
        const Na3DPoint u = naUnitLength(a);
        // w is the normal of the picked plane, and v = w × u completes a right-handed frame, so
        // the y point fixes only the plane and the side. With a = (2, 0, 0) and b = (3, 4, 0), u,
        // v and w are the world axes.
        const Na3DPoint w = naUnitLength(crossProduct(a, b));
        const Na3DPoint v = crossProduct(w, u);
        // Arguments run row by row: the axes form the first three columns and the origin the
        // fourth, so user (0, 0, 0) maps to o.
        const Na3DTMatrix matrix(u.x, v.x, w.x, o.x, u.y, v.y, w.y, o.y, u.z, v.z, w.z, o.z, 0, 0,
                                 0, 1);
        // The main view's camera, as the other systems of the document reach it.
        Na3DViewUserCoordSystemData* world = doc.GetUserCoordSystem(0);
        auto* ucs = new Na3DViewUserCoordSystemData(m_dialog->name, matrix,
                                                    world ? world->viewManager : nullptr);
        if (doc.AddUserCoordSystem(ucs)) {
            // This index is right only if the new system was appended at the end of the list.
            const int index = static_cast<int>(doc.m_userCoordSystems.size()) - 1;
            doc.SetCurrentUserCoordSystem(index, false);
            const Na3DPoint lu = u * l, lv = v * l, lw = w * l;
            double mx[3], mn[3];
            const double c[3][3] = {{lu.x, lu.y, lu.z}, {lv.x, lv.y, lv.z}, {lw.x, lw.y, lw.z}};
            const double origin[3] = {o.x, o.y, o.z};
            // The box bounds the three axis ends, each l long. With l = 5, world-aligned axes and
            // the origin at zero, it runs from 0 to 5 in each direction.
            for (int k = 0; k < 3; ++k) {
                mx[k] = origin[k] + std::max({c[0][k], c[1][k], c[2][k]});
                mn[k] = origin[k] + std::min({c[0][k], c[1][k], c[2][k]});
            }
            m_manager.setViewBox(mx, mn);
            if (Na3DView* main = m_manager.getMainView()) {
                Na3DViewEyePosition eye;
                // The camera is read after setViewBox(), so the stored eye position is the one
                // that call left behind.
                eye.setFromCamera(*main->frame->getCamera());
                eye.coordSystemIndex = index;
                ucs->setEyePosition(eye);
                main->drawingPlane = Na3DTriangle(o, o + lu, o + lv);
            }
            doc.m_ucsListChanged = true;
        }
    }
    // Redrawn even after a cancel, since the arrows have been removed.
    m_manager.redrawViews(0);
    m_dialog->storeRemembered();
    retireDialog(m_dialog);
}

void NaAddUserCoordSystemHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (!pickPoint(point, view, p)) return;
    m_dialog->pickPoint(p);
    if (m_dialog->nextPoint == 2) {
        const QPoint x = toWindow(view, m_dialog->xAxisPointWorld());
        setRubberBand(view, {x, toWindow(view, m_dialog->originWorld()), point, x});
    } else {
        m_rubberBand.clear();
    }
    // A counter back at 0 after a pick means the third point is in, so the axes can be shown.
    if (m_dialog->nextPoint == 0) updateArrows();
}

void NaAddUserCoordSystemHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaAddUserCoordSystemHandler::onRButtonDown(const QPoint&, Na3DView*) {
    // Typed values are read before stepBack() changes the step.
    m_dialog->readFields(true);
    m_rubberBand.clear();
    m_dialog->stepBack();
}

void NaAddUserCoordSystemHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!view) return;
    const QPoint o = toWindow(view, m_dialog->originWorld());
    // At step 1 the band is a line from the origin, at step 2 a closed triangle through origin,
    // mouse and x point. At step 0 nothing is drawn.
    if (m_dialog->nextPoint == 1)
        setRubberBand(view, {o, point});
    else if (m_dialog->nextPoint == 2)
        setRubberBand(view, {o, point, toWindow(view, m_dialog->xAxisPointWorld()), o});
}
