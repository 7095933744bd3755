/*
 * Sets the main view's eye and viewing direction from two clicks or typed values. The dialog keeps
 * both in the user system, and nextClickSetsEye tells which of them the next left click fills.
 * Between the clicks a rubber line runs from the eye to the mouse, and the second click replaces
 * it with an arrow. The clicks only fill the dialog; the camera moves in applyEye, which the
 * destructor calls while the dialog still exists.
 */
#include "navigation/NaSetViewpointWithPosAndVHandler.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "figures/NaModelTolerance.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaRotationAngles.h"
#include "navigation/NaNavCursors.h"
#include "navigation/ui/NaSetViewpointWithPosAndVDlg.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "viewmanager/Na3DViewManager.h"

NaSetViewpointWithPosAndVHandler::NaSetViewpointWithPosAndVHandler(Na3DViewManager* manager)
    : NaDialogToolHandler(manager) {
    CTalvixDoc* doc = m_manager->document();
    Na3DPoint eye(0, 0, 0), direction(0, 0, 0), up;
    Na3DView* main = m_manager->getMainView();
    if (main && main->frame->isPerspective() && main->frame->getEye(eye, direction, up) && doc) {
        doc->PointWorldToUCS(eye);
        doc->VectorWorldToUCS(direction);
    } else {
        // Also discards world values that getEye delivered when there is no document to convert
        // them, so the dialog starts from zeros.
        eye = direction = Na3DPoint(0, 0, 0);
    }
    showDialog(new NaSetViewpointWithPosAndVDlg(manager, eye, direction));
    // Without a document the material stays null, and the arrow is built with a null pointer.
    if (doc) m_material.reset(doc->GetMaterialByColor(0xFFFFFF, false, false));
    m_arrow = std::make_unique<NaArrowDrawObject>(Na3DSegment(), 0, m_material.get());
    m_manager->addToolDrawObject(m_arrow.get());
}

NaSetViewpointWithPosAndVHandler::~NaSetViewpointWithPosAndVHandler() {
    removeLine();
    // Reads the dialog's fields and accepted flag, so it must come before closeDialog.
    applyEye();
    closeDialog();
    // Clearing the markers empties the tool lists, which takes the arrow out before it goes.
    m_manager->clearMarkers();
    m_arrow.reset();
    m_material.reset();
    m_manager->redrawViews(0);
}

void NaSetViewpointWithPosAndVHandler::removeLine() {
    if (m_line && m_lineView) m_lineView->frame->removeXorPolyline(m_line);
    m_line = 0;
    m_lineView = nullptr;
}

void NaSetViewpointWithPosAndVHandler::applyEye() {
    // Done before the checks, so the markers also go when the dialog was cancelled or the
    // direction is refused.
    m_manager->clearMarkers();
    if (!m_dialog || !m_dialog->accepted) return;
    Na3DView* main = m_manager->getMainView();
    CTalvixDoc* doc = m_manager->document();
    if (!main) return;
    m_dialog->readFields();
    Na3DPoint eye(m_dialog->eye[0], m_dialog->eye[1], m_dialog->eye[2]);
    const Na3DPoint direction(m_dialog->direction[0], m_dialog->direction[1],
                              m_dialog->direction[2]);
    // A direction this short gives nowhere to look. A tool opened outside perspective starts with
    // (0, 0, 0), so accepting it unchanged leaves the camera alone. The test precedes the switch
    // to perspective, so a refused direction does not change the projection either.
    if (direction.length() < 0.00005) return;
    if (!main->frame->isPerspective()) {
        main->setPerspective(true, main->frame->getPerspectiveAngle());
        main->redraw();
    }
    Na3DPoint worldDirection = direction;
    if (doc) {
        // The eye is converted as a point and the direction as a vector, so a shifted user origin
        // moves the eye without bending the direction.
        doc->PointUCSToWorld(eye);
        doc->VectorUCSToWorld(worldDirection);
    }
    // Drawing is stopped and the scene locked before the camera changes; unlockScene must follow
    // on the same path.
    main->abortDraw();
    main->lockScene();
    main->frame->setEyeAndDirection(eye, worldDirection);
    main->unlockScene();
    double ay = 0, az = 0;
    // The angles turn the X axis onto the reversed direction, which points from the target back to
    // the eye. Looking along (-1, 0, 0) reverses to (1, 0, 0), so both angles are 0. The
    // user-system direction is used here, not worldDirection, and radians become degrees: NaPi / 2
    // gives 90. If no angles are found, the view angles are not set.
    if (getRotateAnglesXToDirection(ay, az, naDirection(-1.0 * direction, 0.0)))
        m_manager->setViewAngles(0, ay * 180 / NaPi, az * 180 / NaPi);
    main->redraw();
}

void NaSetViewpointWithPosAndVHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    Na3DPoint p, normal;
    if (!pickPoint(point, view, p, normal)) return;
    CTalvixDoc* doc = m_manager->document();
    if (doc) doc->PointWorldToUCS(p);
    // The first click stores only the eye and returns; the old direction stays until the second
    // click.
    if (m_dialog->nextClickSetsEye) {
        m_dialog->eye[0] = static_cast<float>(p.x);
        m_dialog->eye[1] = static_cast<float>(p.y);
        m_dialog->eye[2] = static_cast<float>(p.z);
        m_dialog->writeFields();
        m_dialog->toggleInput();
        return;
    }
    removeLine();
    const Na3DPoint eye(m_dialog->eye[0], m_dialog->eye[1], m_dialog->eye[2]);
    // The difference is not normalised, so it also carries the distance: eye (1, 0, 0) and point
    // (4, 0, 4) give (3, 0, 4), of length 5.
    const Na3DPoint v = p - eye;
    m_dialog->direction[0] = static_cast<float>(v.x);
    m_dialog->direction[1] = static_cast<float>(v.y);
    m_dialog->direction[2] = static_cast<float>(v.z);
    m_dialog->writeFields();
    // The arrow needs world coordinates, so both ends are converted as points after the addition
    // in the user system.
    Na3DPoint a = eye, b = eye + v;
    if (doc) {
        doc->PointUCSToWorld(a);
        doc->PointUCSToWorld(b);
    }
    m_arrow->m_segment = Na3DSegment(a, b);
    m_manager->drawElementsNow({m_arrow.get()}, {0});
    m_dialog->toggleInput();
}

void NaSetViewpointWithPosAndVHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    // A rubber line makes sense only once the eye is set and the target is awaited.
    if (!m_dialog || m_dialog->nextClickSetsEye) return;
    Na3DPoint eye(m_dialog->eye[0], m_dialog->eye[1], m_dialog->eye[2]);
    if (CTalvixDoc* doc = m_manager->document()) doc->PointUCSToWorld(eye);
    double x = 0, y = 0;
    view->frame->worldToScreen(x, y, eye);
    // The previous line must go first, because m_line holds just one handle and removal needs the
    // view that drew it.
    removeLine();
    m_line = view->addXorLine(QPoint(static_cast<int>(x), static_cast<int>(y)), point);
    m_lineView = view;
}

void NaSetViewpointWithPosAndVHandler::onRButtonDown(const QPoint&, Na3DView*) {
    // Taking back the start only switches the input back to the eye; its stored coordinates remain
    // until the next click overwrites them.
    if (!m_dialog || m_dialog->nextClickSetsEye) return;
    removeLine();
    m_dialog->toggleInput();
}

void NaSetViewpointWithPosAndVHandler::getPrompt(std::wstring& text) {
    text =
        L"左クリック：新しい視点位置と注視点間の距離を二点で指定します。右クリック：始点を解除しま"
        L"す。";
}
