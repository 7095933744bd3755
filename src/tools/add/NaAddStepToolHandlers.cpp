/*
 * Turns mouse clicks into points, segments and triangles, with the dialogs holding the picked
 * corners between clicks. Each handler hands a picked point to its dialog; the segment and
 * triangle handlers then use the dialog's step counter (nextIsEnd or nextPoint) to decide what the
 * rubber band shows. Destruction runs finish(), which stores the remembered settings and releases
 * the history before the dialog is retired.
 */
#include "tools/add/NaAddStepToolHandlers.h"

#include "document/CTalvixDoc.h"
#include "tools/add/ui/NaAddStepToolDlgs.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

// ---- point -----------------------------------------------------------------------------------

NaAddPointHandler::NaAddPointHandler(Na3DViewManager& manager)
    : NaAddToolHandler(manager), m_dialog(new NaAddPointDlg(*manager.document(), &manager)) {
    m_dialog->onEnd = [this] { m_manager.endTool(); };
}

NaAddPointHandler::~NaAddPointHandler() {
    finish();
}

void NaAddPointHandler::finish() {
    // The dialog is deleted later than this handler, so it must not keep a callback that captures
    // this.
    m_dialog->onEnd = nullptr;
    m_dialog->storeRemembered();
    m_dialog->releaseHistory();
    retireDialog(m_dialog);
}

void NaAddPointHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (pickPoint(point, view, p)) m_dialog->addPointFigure(p);
}

void NaAddPointHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

// ---- segment ---------------------------------------------------------------------------------

NaAddSegmentHandler::NaAddSegmentHandler(Na3DViewManager& manager)
    : NaAddToolHandler(manager), m_dialog(new NaAddSegmentDlg(*manager.document(), &manager)) {
    m_dialog->onEnd = [this] { m_manager.endTool(); };
}

NaAddSegmentHandler::~NaAddSegmentHandler() {
    finish();
}

void NaAddSegmentHandler::finish() {
    m_rubberBand.clear();
    m_dialog->onEnd = nullptr;
    m_dialog->storeRemembered();
    m_dialog->releaseHistory();
    retireDialog(m_dialog);
}

void NaAddSegmentHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (!pickPoint(point, view, p)) return;
    // The band belongs to the step that this click completes, so it goes before the dialog moves
    // on.
    m_rubberBand.clear();
    m_dialog->pickPoint(p);
}

void NaAddSegmentHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaAddSegmentHandler::onRButtonDown(const QPoint&, Na3DView*) {
    // Only a start that has been set can be forgotten; at any other step the right button does
    // nothing.
    if (m_dialog->nextIsEnd != 1) return;
    m_rubberBand.clear();
    m_dialog->releaseStart();
}

void NaAddSegmentHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (m_dialog->nextIsEnd != 1 || !view) return;
    // The fields are read first, so that startWorld() can follow what was typed since the last
    // event.
    m_dialog->readFields(true);
    setRubberBand(view, {toWindow(view, m_dialog->startWorld()), point});
}

// ---- triangle --------------------------------------------------------------------------------

NaAddTriangleHandler::NaAddTriangleHandler(Na3DViewManager& manager)
    : NaAddToolHandler(manager), m_dialog(new NaAddTriangleDlg(*manager.document(), &manager)) {
    m_dialog->onEnd = [this] { m_manager.endTool(); };
}

NaAddTriangleHandler::~NaAddTriangleHandler() {
    finish();
}

void NaAddTriangleHandler::finish() {
    m_rubberBand.clear();
    m_dialog->onEnd = nullptr;
    m_dialog->storeRemembered();
    m_dialog->releaseHistory();
    retireDialog(m_dialog);
}

void NaAddTriangleHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p;
    if (!pickPoint(point, view, p)) return;
    m_dialog->pickPoint(p);
    // Two corners are set now, so the band becomes a closed outline: corner 1, corner 0, mouse,
    // corner 1. After a first or third corner it is cleared, and the next move draws whatever the
    // new step needs.
    if (m_dialog->nextPoint == 2) {
        const QPoint p2 = toWindow(view, m_dialog->cornerWorld(1));
        setRubberBand(view, {p2, toWindow(view, m_dialog->cornerWorld(0)), point, p2});
    } else {
        m_rubberBand.clear();
    }
}

void NaAddTriangleHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaAddTriangleHandler::onRButtonDown(const QPoint&, Na3DView*) {
    // The band still shows the corner about to be dropped; the next mouse move redraws it for the
    // remaining corners.
    m_rubberBand.clear();
    m_dialog->stepBack();
}

void NaAddTriangleHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!view) return;
    m_dialog->readFields(true);
    // One set corner gives a line to the mouse, two give a triangle whose first point is repeated
    // to close it. At step 0 nothing is drawn.
    if (m_dialog->nextPoint == 1) {
        setRubberBand(view, {toWindow(view, m_dialog->cornerWorld(0)), point});
    } else if (m_dialog->nextPoint == 2) {
        const QPoint p1 = toWindow(view, m_dialog->cornerWorld(0));
        setRubberBand(view, {p1, point, toWindow(view, m_dialog->cornerWorld(1)), p1});
    }
}
