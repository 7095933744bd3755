/*
 * Places a joint by clicks or typed values, with the whole life of the tool held between
 * constructor and destructor. The constructor turns the history off, opens the dialog and
 * remembers the joint's axes; takePoint changes the joint directly on every second point and shows
 * the result in the dialog. The destructor decides the outcome, either filing the creation and
 * placement or cancelling them, and turns the history on again. The joint holds world coordinates
 * while the dialog shows user coordinates, so values are converted at each crossing.
 */
#include "groups/NaSetJointParamHandler.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaCommandComposite.h"
#include "document/NaMEGroupCommand.h"
#include "figures/NaModelTolerance.h"
#include "foundation/NaDirection.h"
#include "groups/NaJointPlacement.h"
#include "groups/ui/NaSetJointParamDlg.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

// The second axis of a frame whose main axis is d: `other` made perpendicular to d (the order
// of the products as the joint kind has it), or `fallback` when `other` is parallel to d; at
// the length of d.
Na3DPoint across(const Na3DPoint& d, const Na3DPoint& other, bool rotation,
                 const Na3DPoint& fallback) {
    // Parallel: a cross product that is nothing beside the two lengths.
    Na3DPoint a;
    // b is normal to both vectors, and crossing it with d gives the part of `other` perpendicular
    // to d. With d = (2,0,0) and other = (1,1,0), b is (0,0,2) and a is (0,4,0), then brought to
    // length 2 as (0,2,0).
    const Na3DPoint b = rotation ? crossProduct(d, other) : crossProduct(other, d);
    if (naDirection(b, d.length() * other.length()) == Na3DPoint())
        a = fallback;
    else
        a = rotation ? crossProduct(b, d) : crossProduct(d, b);
    return naWithLength(a, d.length(), 0.0);
}

}  // namespace

NaSetJointParamHandler::NaSetJointParamHandler(Na3DViewManager* manager, Na3DViewFigureGroup* joint,
                                               NaMEGroupCommand* creation,
                                               const std::wstring& title, bool commitEvenOnCancel)
    : m_manager(manager),
      m_joint(joint),
      m_creation(creation),
      m_title(title),
      m_commitEvenOnCancel(commitEvenOnCancel) {
    CTalvixDoc* doc = manager->document();
    // Stays off until the end of the destructor, which turns it on again on both the OK and the
    // cancel path.
    if (doc) doc->SetHistoryEnabled(false);
    m_dialog = new NaSetJointParamDlg();
    m_dialog->finish = [this] { m_manager->endTool(); };
    // takePoint derives the second axis from these rather than from the joint's current axes, so
    // placing the joint several times does not build one result on another.
    m_savedXAxis = joint->m_xAxisVector;
    m_savedZAxis = joint->m_zAxisVector;
    Na3DPoint position = joint->m_centre;
    // A joint of kind 2 has its main axis in Z, the other kinds in X; the same distinction runs
    // through the destructor and takePoint.
    Na3DPoint direction = joint->getKind() == 2 ? m_savedZAxis : m_savedXAxis;
    if (doc) {
        doc->PointWorldToUCS(position);
        doc->VectorWorldToUCS(direction);
    }
    m_dialog->showValues(position, direction);
    if (Na3DViewFigureBase* f = joint->getJointFigure())
        manager->addToolDrawObject(f->getDrawObject());
    NaToolWindow::showAtCorner(m_dialog, manager, NaToolWindow::Focus::MovesToWindow);
    manager->redrawViews(0);
}

NaSetJointParamHandler::~NaSetJointParamHandler() {
    m_line.clear();
    CTalvixDoc* doc = m_manager->document();
    const bool ok = m_dialog->okFlag;
    if (ok || m_commitEvenOnCancel) {
        Na3DPoint position, direction;
        // When the values cannot be read the joint keeps the placement it has, and that is what
        // gets committed below.
        if (ok && m_dialog->readValues(position, direction)) {
            if (doc) {
                doc->PointUCSToWorld(position);
                doc->VectorUCSToWorld(direction);
            }
            m_joint->setCentre(position);
            if (m_joint->getKind() == 2) {
                m_joint->setXAxis(
                    across(direction, m_joint->m_xAxisVector, true, Na3DPoint(-1, 0, 0)));
                m_joint->setZAxis(direction);
            } else {
                // Computed from the joint's present Z axis before either axis is set.
                Na3DPoint other =
                    across(direction, m_joint->m_zAxisVector, false, Na3DPoint(-1, 0, 0));
                m_joint->setXAxis(direction);
                m_joint->setZAxis(other * 0.5);
            }
        }
        auto* composite = new NaCommandComposite(m_title);
        // The creation goes in ahead of the placement. The pointer is cleared because the
        // composite holds the command from now on.
        if (m_creation) composite->add(m_creation);
        m_creation = nullptr;
        NaJointPlacement::commit(*m_manager, m_joint, composite);
    } else {
        NaJointPlacement::cancel(*m_manager, m_creation);
        m_creation = nullptr;
    }
    // The callback captures this object, and the dialog outlives it until deleteLater takes
    // effect; without clearing it, the dialog could call into a destroyed tool.
    m_dialog->finish = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    m_manager->clearToolDrawObjects();
    if (doc) doc->SetHistoryEnabled(true);
    m_manager->redrawViews(0);
}

void NaSetJointParamHandler::getPrompt(std::wstring& text) {
    switch (m_joint->getKind()) {
        case 1:
            text = L"クリック：二点で移動方向の軸を指定します。";
            break;
        case 2:
            text = L"クリック：二点で回転軸を指定します。";
            break;
        case 3:
            text = L"クリック：二点で拡大方向の軸を指定します。";
            break;
        case 4:
            text = L"クリック：二点で回転の基準となる軸を指定します。";
            break;
        default:
            text.clear();
            break;
    }
}

void NaSetJointParamHandler::drawOverlay(Na3DView* view) {
    m_line.viewPainted(view);
}

// Points are taken in pairs: the first is only stored, the second places the joint, and a third
// starts a new pair that replaces the placement.
void NaSetJointParamHandler::takePoint(const Na3DPoint& q) {
    m_line.clear();
    if (!m_firstTaken) {
        m_first = q;
        m_firstTaken = true;
        return;
    }
    m_firstTaken = false;
    m_dialog->okFlag = true;
    const Na3DPoint p = m_first;
    const bool rotation = m_joint->getKind() == 2;
    // For points (0,0,0) and (4,0,0) a rotation joint gets centre (2,0,0) and d = (2,0,0), half
    // the distance; the other kinds get centre (0,0,0) and d = (4,0,0).
    const Na3DPoint position = rotation ? (p + q) * 0.5 : p;
    const Na3DPoint d = q - position;
    m_joint->setCentre(position);
    if (rotation) {
        // If the saved X axis is parallel to d, the fallback is the cross product of world Z and
        // d, for example (0,2,0) for d = (2,0,0).
        m_joint->setXAxis(across(d, m_savedXAxis, true, crossProduct(Na3DPoint(0, 0, 1), d)));
        m_joint->setZAxis(d);
    } else {
        m_joint->setXAxis(d);
        m_joint->setZAxis(across(d, m_savedZAxis, false, Na3DPoint(-1, 0, 0)));
    }
    m_joint->updateJointMatrices();
    if (Na3DViewFigureBase* f = m_joint->getJointFigure())
        m_manager->drawObjectsNow({f->getDrawObject()});
    Na3DPoint shownPosition = position, shownDirection = d;
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->PointWorldToUCS(shownPosition);
        doc->VectorWorldToUCS(shownDirection);
    }
    // On OK the destructor reads the placement back from these fields, so they must follow each
    // click or the old values would overwrite it.
    m_dialog->showValues(shownPosition, shownDirection);
}

void NaSetJointParamHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (!view) return;
    Na3DPoint p, n;
    int figure = -1, element = 0;
    // A click that yields no 3D point is ignored, and a first point already taken stays.
    if (!view->Get3DPointByMouse(p, n, figure, element, point.x(), point.y())) return;
    takePoint(p);
}

void NaSetJointParamHandler::onLButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaSetJointParamHandler::onRButtonDblClk(const QPoint&, Na3DView*) {
    m_dialog->accept();
}

void NaSetJointParamHandler::onRButtonDown(const QPoint&, Na3DView*) {
    // Drops the first point only. The joint needs no restoring, since the first click has not
    // changed it.
    if (!m_firstTaken) return;
    m_line.clear();
    m_firstTaken = false;
}

void NaSetJointParamHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    // The line is shown only between the first and the second click.
    if (!m_firstTaken || !view) return;
    m_line.showLineFrom(view, m_first, point);
}
