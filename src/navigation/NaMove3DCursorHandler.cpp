/*
 * Moves or turns the 3D cursor by mouse drags, passing each new centre or set of angles to the
 * dialog instead of writing to the cursor here. A press stores the starting centre or angles, and
 * each move computes the result from that start and the full distance since the press. At most one
 * of m_moving and m_rotating is set; they decide what a move does, which release ends the drag and
 * which mouse cursor shows.
 */
#include "navigation/NaMove3DCursorHandler.h"

#include "document/CTalvixDoc.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaRotationAngles.h"
#include "navigation/NaNavCursors.h"
#include "navigation/NaViewSteps.h"
#include "navigation/ui/NaMove3DCursorDlg.h"
#include "view/Na3DCursorDObject.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

NaMove3DCursorHandler::NaMove3DCursorHandler(Na3DViewManager* manager) : m_manager(manager) {
    NaViewSteps::show3DCursor(*m_manager);
    NaViewSteps::setCommandDisabled(*m_manager, 32905, true);
    m_dialog = new NaMove3DCursorDlg(manager);
    m_dialog->placeAndShow();
}

NaMove3DCursorHandler::~NaMove3DCursorHandler() {
    NaViewSteps::setCommandDisabled(*m_manager, 32905, false);
    const bool dragging = m_moving || m_rotating;
    if (dragging) m_manager->releaseMouseCapture();
    if (m_dialog) {
        // The starting state returns only on a cancel with no drag under way; a tool that ends in
        // the middle of a drag leaves the cursor where it was dragged.
        if (!dragging && !m_dialog->notCancelled) {
            m_dialog->readFields();
            m_dialog->restoreInitialState();
        }
        // The dialog outlives this destructor until deleteLater takes effect, so its callbacks are
        // cut first.
        m_dialog->onOk = nullptr;
        m_dialog->onCancel = nullptr;
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_manager->redrawViews(0);
}

void NaMove3DCursorHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DCursorDObject* cursor = m_manager->get3DCursor();
    // A second button pressed during a drag is ignored; otherwise it would replace m_press and set
    // both modes at once.
    if (!cursor || m_moving || m_rotating) return;
    m_press = point;
    // Set before updateCursor, because getCursor chooses the drag shape by this flag.
    m_moving = true;
    view->updateCursor();
    m_manager->captureMouse(view);
    m_startCenter = cursor->m_center;
}

void NaMove3DCursorHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    Na3DCursorDObject* cursor = m_manager->get3DCursor();
    if (!cursor || m_moving || m_rotating) return;
    m_press = point;
    m_rotating = true;
    view->updateCursor();
    m_manager->captureMouse(view);
    cursor->getAngles(m_startAngles[0], m_startAngles[1], m_startAngles[2]);
    // Kept in the user system, where the rotation is composed and the dialog's angles are given.
    if (const CTalvixDoc* doc = m_manager->document())
        doc->AnglesWorldToUCS(m_startAngles[0], m_startAngles[1], m_startAngles[2]);
}

void NaMove3DCursorHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dialog) return;
    // Measured from the press, not from the last move, so each result replaces the one before and
    // no rounding error builds up.
    const int dx = point.x() - m_press.x(), dy = point.y() - m_press.y();
    if (m_moving) {
        Na3DPoint d(0, 0, 0);
        view->getMoveByMouse(d, dx, dy, m_startCenter);
        m_dialog->setCenter(m_startCenter + d, false);
        return;
    }
    if (!m_rotating) return;
    double r[3] = {0, 0, 0};
    view->getRotationByMouse(r[0], r[1], r[2], dx, dy, 0, 0, 0);
    constexpr double kToRadians = 0.0174532925199433;
    Na3DTMatrix drag, start;
    // The mouse rotation arrives in degrees, the matrix takes radians; the start angles are in
    // radians already.
    setRotateXYZMatrix(drag, r[0] * kToRadians, r[1] * kToRadians, r[2] * kToRadians);
    setRotateXYZMatrix(start, m_startAngles[0], m_startAngles[1], m_startAngles[2]);
    // The drag is applied on top of the starting orientation. With start angles of 0 the product
    // is the drag alone.
    const Na3DTMatrix turned = drag * start;
    double a[3] = {0, 0, 0};
    // Columns 0 and 2 are the turned x and z axes, which fix the orientation, as y follows from
    // them. If no angles can be found, the dialog keeps the last ones.
    if (!getRotateAnglesFromAxes(a[0], a[1], a[2],
                                 Na3DPoint(turned.get(0, 0), turned.get(1, 0), turned.get(2, 0)),
                                 Na3DPoint(turned.get(0, 2), turned.get(1, 2), turned.get(2, 2))))
        return;
    // Back to degrees for the dialog: 0.5236 becomes about 30.
    for (double& v : a) v *= 57.2957795130823;
    m_dialog->setAngles(a, false);
}

void NaMove3DCursorHandler::onLButtonUp(const QPoint&, Na3DView* view) {
    if (!m_moving) return;
    // Cleared before the release, so that a capture change it may cause sees no drag, and before
    // updateCursor, so that the idle shape returns.
    m_moving = false;
    m_manager->releaseMouseCapture();
    view->updateCursor();
}

void NaMove3DCursorHandler::onRButtonUp(const QPoint&, Na3DView* view) {
    if (!m_rotating) return;
    m_rotating = false;
    m_manager->releaseMouseCapture();
    view->updateCursor();
}

void NaMove3DCursorHandler::onCaptureChanged(Na3DView*) {
    if (m_moving || m_rotating) m_manager->releaseMouseCapture();
    m_moving = m_rotating = false;
}

void NaMove3DCursorHandler::getPrompt(std::wstring& text) {
    text = L"左ドラッグ：三次元カーソルを移動します。三次元カーソルを回転させます。";
}

QCursor NaMove3DCursorHandler::getCursor() {
    return naNavigationCursor(m_moving || m_rotating ? 155 : 154);
}
