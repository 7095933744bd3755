/*
 * Turns clicks and drags in the views into the values of the dialog's active page. On the move,
 * rotate and mirror pages, clicks are collected in m_first and m_second with m_pointCount as the
 * state, and the last click writes the page's fields. On the scale page a drag changes the factors
 * and the frame continuously. Picked points are in the world system, while the fields and m_box
 * are in the user system, so each result is converted before it is stored. A page change drops a
 * half-finished pick.
 */
#include "tools/copy/NaFigureReproduceHandler.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewMaterial.h"
#include "foundation/NaConstants.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaRotationAngles.h"
#include "foundation/NaTolerance.h"
#include "navigation/NaNavCursors.h"
#include "tools/copy/NaCopyDialogSupport.h"
#include "tools/copy/NaCopyOperations.h"
#include "tools/copy/NaFigureReproduceDlg.h"
#include "tools/copy/NaFigureReproduceSheet.h"
#include "view/Na3DView.h"
#include "view/NaArrowDrawObject.h"
#include "view/NaFrameDrawObject.h"
#include "view/NaOpenGLFrame.h"
#include "view/NaXorOverlay.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

constexpr double kToDegrees = 57.2957795130823;

// The cast cuts off the fraction, so 10.9 becomes 10.
NaWindowPoint onScreen(Na3DView* view, const Na3DPoint& world) {
    double x = 0, y = 0;
    view->frame->worldToScreen(x, y, world);
    return NaWindowPoint{static_cast<int>(x), static_cast<int>(y)};
}

}  // namespace

// The order matters: the arrows and the frame take the raw material pointer, and the frame also
// takes the box. The box must be ready before the dialog is made, because getFigureCentre()
// answers from it.
NaFigureReproduceHandler::NaFigureReproduceHandler(Na3DViewManager* manager,
                                                   const std::vector<Na3DViewFigureBase*>& figures)
    : m_manager(manager), m_figures(figures) {
    CTalvixDoc* doc = manager->document();
    m_material.reset(doc ? doc->GetMaterialByColor(0x00FFFFFF, false, false)
                         : new Na3DViewMaterial(L"white"));
    for (int k = 0; k < 4; ++k)
        m_arrows[k] = std::make_unique<NaArrowDrawObject>(Na3DSegment(), k + 1, m_material.get());
    m_arrows[3]->m_doubleHeaded = true;
    m_arrows[3]->m_midCross = true;

    // The figures' box in the user system.
    if (doc)
        NaCopyOperations::drawObjectBox(m_figures, doc->GetCurrentUCSInverseMatrix(), m_box);
    else
        NaCopyOperations::drawObjectBox({}, Na3DTMatrix(), m_box);
    m_frame = std::make_unique<NaFrameDrawObject>(m_box, 0, m_material.get(), manager);

    m_dialog = new NaFigureReproduceDlg(this, manager);
    // The dialog could not reach this code while it was being built, as m_dialog was still null
    // then. This call puts up the markers of the first page.
    onPageChanged();
}

// The markers are cleared before the arrows and the frame are freed, since the manager was given
// raw pointers to them. The material goes last because they still point to it.
NaFigureReproduceHandler::~NaFigureReproduceHandler() {
    m_manager->clearMarkers();
    m_band.clear();
    if (m_dragging) m_manager->releaseMouseCapture();
    naEndCopyDialog(m_dialog.data());
    m_frame.reset();
    for (auto& a : m_arrows) a.reset();
    m_material.reset();
    m_manager->redrawViews(0);
}

// Without a dialog the result is -1, which falls into the default branch of each switch on the
// page.
int NaFigureReproduceHandler::page() const {
    return m_dialog ? m_dialog->activePage : -1;
}

void NaFigureReproduceHandler::getFigureCentre(Na3DPoint& centre) const {
    centre = NaCopyOperations::boxCentre(m_box);
}

void NaFigureReproduceHandler::onPageChanged() {
    if (!m_dialog) return;
    m_manager->clearMarkers();
    m_band.clear();
    switch (page()) {
        case 0:
            m_manager->addToolDrawObject(m_arrows[0].get());
            break;
        case 1:
            m_manager->addToolDrawObject(m_arrows[1].get());
            m_manager->addToolDrawObject(m_arrows[2].get());
            break;
        case 2:
            m_manager->addToolDrawObject(m_frame.get());
            break;
        case 3:
            m_manager->addToolDrawObject(m_arrows[3].get());
            break;
        default:
            break;
    }
    m_manager->redrawViews(0);
    // Points picked on the previous page mean nothing on the new one, so picking starts over.
    m_pointCount = 0;
    // The first call to get this far is the constructor's own, and it leaves the prompt alone;
    // later page changes update it.
    if (m_firstTime)
        m_firstTime = false;
    else
        m_manager->updatePrompt();
}

void NaFigureReproduceHandler::drawOverlay(Na3DView* view) {
    m_band.viewPainted(view);
}

// Advances the picking by one point. Move and mirror need two points and rotation needs three; the
// last one fills the page and sets the count back to 0, so the next click starts a new pick.
void NaFigureReproduceHandler::addReferencePoint(const Na3DPoint& p) {
    CTalvixDoc* doc = m_manager->document();
    if (!m_dialog || !doc) return;
    NaFigureReproduceSheet* sheet = m_dialog->sheet();
    switch (page()) {
        case 0: {
            if (m_pointCount == 0) {
                m_first = p;
                m_pointCount = 1;
                return;
            }
            m_band.clear();
            m_arrows[0]->m_segment = Na3DSegment(m_first, p);
            m_manager->drawElementsNow({m_arrows[0].get()}, {0});
            // A difference of points is converted as a vector, so the origin of the user system
            // does not enter. From (1, 0, 0) to (4, 2, 0) the move is (3, 2, 0) in the world.
            Na3DPoint move = p - m_first;
            doc->VectorWorldToUCS(move);
            NaFigureReproduceMovePage* movePage = sheet->movePage;
            movePage->move[0] = move.x;
            movePage->move[1] = move.y;
            movePage->move[2] = move.z;
            movePage->showFields();
            m_pointCount = 0;
            return;
        }
        case 1: {
            NaFigureReproduceRotatePage* rotate = sheet->rotatePage;
            if (m_pointCount == 0) {
                m_first = p;
                // The first point is the rotation centre and is shown at once. m_first keeps the
                // world position, which the arms are measured from later.
                Na3DPoint centre = p;
                doc->PointWorldToUCS(centre);
                rotate->centre[0] = centre.x;
                rotate->centre[1] = centre.y;
                rotate->centre[2] = centre.z;
                rotate->showFields();
                m_pointCount = 1;
                return;
            }
            if (m_pointCount == 1) {
                // An arm from the centre to itself has no direction, so the click is ignored and
                // the second point is still awaited.
                if (naSamePointButForRounding(p, m_first)) return;
                m_band.clear();
                m_second = p;
                m_pointCount = 2;
                return;
            }
            m_band.clear();
            m_arrows[1]->m_segment = Na3DSegment(m_first, m_second);
            m_arrows[2]->m_segment = Na3DSegment(m_first, p);
            m_manager->drawElementsNow({m_arrows[1].get(), m_arrows[2].get()}, {0, 0});
            // The arms' directions alone decide, whatever the size of the figures: they are
            // parallel by the angle between them.
            const Na3DPoint u = naScaledDirection(m_second - m_first);
            const Na3DPoint w = naScaledDirection(p - m_first);
            Na3DPoint axis = crossProduct(u, w);
            double a[3] = {0, 0, 0};
            // The cross product's length is the product of both lengths and the sine of the angle,
            // so the test compares that sine with 1e-12. Written with the negation, it also takes
            // a result that is not a number into the parallel branch.
            if (!(axis.length() > 1e-12 * u.length() * w.length())) {
                // Parallel arms give no usable axis. Arms pointing the same way leave all angles
                // at 0, and opposite arms set the third angle to 180.
                if (dotProduct(u, w) <= 0) a[2] = 180;
            } else {
                double theta = 0;
                getAngleBetween(theta, u, w);
                // The angle is measured on the world vectors, but the axis is needed in the user
                // system, where the page's angles apply. If both systems agree, arms along X and
                // then Y give the axis Z and the angles 0, 0, 90.
                doc->VectorWorldToUCS(axis);
                double r[3] = {0, 0, 0};
                getRotateAnglesAboutAxis(r[0], r[1], r[2], theta, naScaledDirection(axis));
                for (int k = 0; k < 3; ++k) a[k] = r[k] * kToDegrees;
            }
            // Rounding remainders below 1e-6 degrees become a plain 0 in the fields.
            for (int k = 0; k < 3; ++k) rotate->angles[k] = std::fabs(a[k]) < 1e-6 ? 0 : a[k];
            rotate->showFields();
            m_pointCount = 0;
            return;
        }
        case 3: {
            if (m_pointCount == 0) {
                m_first = p;
                m_pointCount = 1;
                return;
            }
            // Two equal points give no mirror direction, so the second one is still awaited.
            if (naSamePointButForRounding(p, m_first)) return;
            m_band.clear();
            m_arrows[3]->m_segment = Na3DSegment(m_first, p);
            m_manager->drawElementsNow({m_arrows[3].get()}, {0});
            // The mirror centre lies halfway between the points and its direction runs from the
            // first to the second: (0, 0, 0) and (4, 0, 0) give (2, 0, 0) and (1, 0, 0) in the
            // world. The centre is converted as a point, the direction as a vector.
            Na3DPoint centre = (m_first + p) * 0.5;
            doc->PointWorldToUCS(centre);
            Na3DPoint direction = naUnitOf(p - m_first);
            doc->VectorWorldToUCS(direction);
            NaFigureReproduceReversePage* mirror = sheet->reversePage;
            mirror->centre[0] = centre.x;
            mirror->centre[1] = centre.y;
            mirror->centre[2] = centre.z;
            mirror->direction[0] = direction.x;
            mirror->direction[1] = direction.y;
            mirror->direction[2] = direction.z;
            mirror->showFields();
            m_pointCount = 0;
            return;
        }
        default:
            return;
    }
}

// On the rotation page this goes back one point, from 2 to 1 or from 1 to 0; elsewhere only the
// start point can be pending. Values already written to the page stay there.
void NaFigureReproduceHandler::removeReferencePoint() {
    if (m_pointCount <= 0) return;
    m_band.clear();
    if (page() == 1)
        --m_pointCount;
    else
        m_pointCount = 0;
}

void NaFigureReproduceHandler::startDrag(const QPoint& point, Na3DView* view) {
    if (m_dragging || !m_dialog) return;
    m_press = point;
    m_dragging = true;
    const float* f = m_dialog->sheet()->expandPage->factors;
    // On this page m_first holds the three factors at the press and not a point. onMouseMove()
    // works out each factor from them, so the steps of a drag do not add up.
    m_first = Na3DPoint(f[0], f[1], f[2]);
    m_manager->captureMouse(view);
}

void NaFigureReproduceHandler::endDrag() {
    if (!m_dragging) return;
    m_manager->releaseMouseCapture();
    m_dragging = false;
}

void NaFigureReproduceHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    if (page() == 2) {
        startDrag(point, view);
        return;
    }
    m_press = point;
    Na3DPoint p, normal;
    int figure = -1, element = -1;
    // A click that hits nothing adds no point. The normal, figure and element are required by the
    // call but not used.
    if (view->Get3DPointByMouse(p, normal, figure, element, point.x(), point.y()))
        addReferencePoint(p);
}

void NaFigureReproduceHandler::onLButtonUp(const QPoint&, Na3DView*) {
    if (page() == 2) endDrag();
}

void NaFigureReproduceHandler::onRButtonDown(const QPoint& point, Na3DView* view) {
    if (page() == 2) {
        startDrag(point, view);
        return;
    }
    removeReferencePoint();
}

// Either button can drag, and the first release ends it, as a second press during a drag is
// ignored.
void NaFigureReproduceHandler::onRButtonUp(const QPoint& point, Na3DView* view) {
    onLButtonUp(point, view);
}

// Losing the capture ends a drag as a button release does, so m_dragging does not stay set.
void NaFigureReproduceHandler::onCaptureChanged(Na3DView* view) {
    onLButtonUp(QPoint(), view);
}

void NaFigureReproduceHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    const int p = page();
    const NaWindowPoint mouse{point.x(), point.y()};
    if ((p == 0 || p == 3 || p == 1) && m_pointCount == 1) {
        m_band.showPolyline(view, {onScreen(view, m_first), mouse});
        return;
    }
    if (p == 1 && m_pointCount == 2) {
        // The line runs through m_first, so both arms are seen meeting at the rotation centre.
        m_band.showPolyline(view, {onScreen(view, m_second), onScreen(view, m_first), mouse});
        return;
    }
    if (p != 2 || !m_dragging || !m_dialog) return;
    CTalvixDoc* doc = m_manager->document();
    if (!doc) return;

    // The drag's displacement at the box's centre, in the user system.
    Na3DPoint centre((m_box[0] + m_box[3]) / 2, (m_box[1] + m_box[4]) / 2,
                     (m_box[2] + m_box[5]) / 2);
    Na3DPoint worldCentre = centre;
    doc->PointUCSToWorld(worldCentre);
    Na3DPoint d(0, 0, 0);
    view->getMoveByMouse(d, point.x() - m_press.x(), point.y() - m_press.y(), worldCentre);
    doc->VectorWorldToUCS(d);
    NaFigureReproduceExpandPage* scale = m_dialog->sheet()->expandPage;
    double D[3] = {d.x, d.y, d.z};
    // One common scale follows the component with the largest magnitude and keeps its sign: (1,
    // -3, 2) becomes -3 on all axes.
    if (scale->sameScale) {
        double m = D[0];
        for (int k = 1; k < 3; ++k)
            if (std::fabs(D[k]) > std::fabs(m)) m = D[k];
        D[0] = D[1] = D[2] = m;
    }
    const double start[3] = {m_first.x, m_first.y, m_first.z};
    double frameBox[6];
    for (int k = 0; k < 3; ++k) {
        // A box without extent along k but rounding cannot be scaled along it.
        const double size = m_box[k] - m_box[3 + k];
        const double flat =
            naRoundingAllowance(std::max(std::fabs(m_box[k]), std::fabs(m_box[3 + k])));
        // Moving the mouse by D moves the upper face by D, hence the division by half the size.
        // For a box from 0 to 10, a start factor of 1 and D = 2.5 the factor is 1.5, and the frame
        // runs from -2.5 to 12.5. A flat axis keeps its starting factor, which also avoids
        // dividing by zero.
        const double factor = size > flat ? 2 * D[k] / size + start[k] : start[k];
        scale->factors[k] = static_cast<float>(factor);
        const double c = (m_box[k] + m_box[3 + k]) / 2;
        // Uses the stored float and not the double, so the frame shows the same factor as the
        // page.
        frameBox[k] = c + scale->factors[k] * size / 2;
        frameBox[3 + k] = c - scale->factors[k] * size / 2;
    }
    scale->showFields();
    m_frame->setBox(frameBox);
    m_manager->redrawViews(0);
}

// Without a dialog the text is left as the caller passed it.
void NaFigureReproduceHandler::getPrompt(std::wstring& text) {
    switch (page()) {
        case 0:
            text = L"左クリック：二点で図形の移動量を指定します。右クリック：始点を解除します。";
            break;
        case 1:
            text = L"左クリック：三点で図形の回転量を指定します。右クリック：前の点を解除します。";
            break;
        case 2:
            text = L"左ドラッグ：図形の拡大量を指定します。";
            break;
        case 3:
            text =
                L"左クリック：二点で図形の反転先と反転中心を指定します。右クリック：始点を解除し"
                L"ます。";
            break;
        default:
            break;
    }
}

QCursor NaFigureReproduceHandler::getCursor() {
    switch (page()) {
        case 2:
            return naNavigationCursor(165);
        case 0:
        case 1:
        case 3:
            return naNavigationCursor(461);
        default:
            return QCursor(Qt::ArrowCursor);
    }
}
