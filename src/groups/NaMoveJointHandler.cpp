/*
 * Turns mouse drags, slider moves and the reset button into new values for one joint. All of them
 * go through replacePending, which keeps a single provisional command in m_pending, and commit
 * hands that command to the document as one step. A drag also brackets the affected figures
 * between beginChange and endChange, so onLButtonDown and endDrag must stay paired. The history is
 * locked from the constructor to the destructor, and the destructor finishes whatever is still
 * open.
 */
#include "groups/NaMoveJointHandler.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaUpdateJointDialogsCommand.h"
#include "figures/NaModelTolerance.h"
#include "foundation/Na3DTMatrix.h"
#include "groups/ui/NaMoveJointDlg.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "view/Na3DView.h"
#include "view/NaOpenGLFrame.h"
#include "viewmanager/Na3DViewManager.h"
#include "viewmanager/NaToolWindow.h"

namespace {

constexpr double kRadToDeg = 57.2957795130823;
constexpr double kDegToRad = 0.0174532925199433;

// Twenty chords of the path from the start to the end of its range.
double pathLength(const Na3DNurbsCurve* path) {
    double u0 = 0, u1 = 0;
    // A missing path, a path without a range and a point that cannot be computed all give length
    // 0, which onMouseMove treats as a path it cannot move along.
    if (!path || !path->getParamRange(u0, u1)) return 0;
    double length = 0;
    Na3DPoint last;
    for (int i = 0; i <= 20; ++i) {
        Na3DPoint p;
        if (!path->getPoint(p, u0 + (u1 - u0) * i / 20)) return 0;
        if (i > 0) length += (p - last).length();
        last = p;
    }
    return length;
}

}  // namespace

NaMoveJointHandler::NaMoveJointHandler(Na3DViewManager* manager, Na3DViewFigureGroup* joint)
    : m_manager(manager), m_joint(joint) {
    m_dialog = new NaMoveJointDlg();
    // These callbacks capture this, so the destructor has to clear them before the handler is
    // gone.
    m_dialog->close = [this] { m_manager->endTool(); };
    m_dialog->sliderMoved = [this] { onSliderChanged(); };
    m_dialog->sliderReleased = [this] { commit(); };
    m_dialog->reset = [this] { reset(); };
    static const wchar_t* const kTypes[] = {L"",     L"移動",     L"回転",
                                            L"拡大", L"自由回転", L"移動経路"};
    const int kind = joint->getKind();
    if (kind >= 1 && kind <= 5) {
        // The last argument matches the number of slider positions onSliderChanged reads: one for
        // kind 2, two for kind 4, none for the others.
        m_dialog->setJoint(QString::fromStdWString(joint->m_name),
                           QString::fromStdWString(kTypes[kind]),
                           kind == 2   ? 1
                           : kind == 4 ? 2
                                       : 0);
        NaToolWindow::showAtCorner(m_dialog, m_manager, NaToolWindow::Focus::MovesToWindow);
    }
    if (CTalvixDoc* doc = m_manager->document()) doc->SetHistoryLock(true);
    updateDialogValues();
}

NaMoveJointHandler::~NaMoveJointHandler() {
    // A gesture the end of the tool cut short is filed, not left applied outside the history.
    if (m_dragging) endDrag();
    // endDrag has already committed a drag, so this files a slider change whose release did not
    // arrive. With nothing pending it does nothing.
    commit();
    // deleteLater keeps the dialog alive until the event loop runs again, so it must no longer be
    // able to call into this handler.
    m_dialog->close = nullptr;
    m_dialog->sliderMoved = m_dialog->sliderReleased = m_dialog->reset = nullptr;
    m_dialog->hide();
    m_dialog->deleteLater();
    if (CTalvixDoc* doc = m_manager->document()) doc->SetHistoryLock(false);
}

void NaMoveJointHandler::getPrompt(std::wstring& text) {
    const int kind = m_joint->getKind();
    if (kind == 4)
        text = L"ドラッグ：指定の回転方向に従って関節を動かします。";
    else if (kind >= 1 && kind <= 5)
        text = L"ドラッグ：関節を動かします。";
    else
        text.clear();
}

QCursor NaMoveJointHandler::getCursor() {
    return QCursor(m_dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
}

std::vector<Na3DViewFigureBase*> NaMoveJointHandler::collectAffectedFigures() const {
    // The search starts at the root of the bone chain rather than at the joint, so figures on
    // other branches below that root are included as well.
    Na3DViewFigureGroup* top = m_joint->boneChainRoot();
    std::vector<Na3DViewFigureGroup*> groups;
    top->collectDescendants(groups);
    groups.push_back(top);
    std::vector<Na3DViewFigureBase*> figures, members;
    for (Na3DViewFigureGroup* g : groups) {
        g->getFigures(members);
        figures.insert(figures.end(), members.begin(), members.end());
    }
    return figures;
}

void NaMoveJointHandler::updateDialogValues() {
    const double v1 = m_joint->m_value1, v2 = m_joint->m_value2;
    QString text;
    switch (m_joint->getKind()) {
        case 1:
        case 5:
            text = QString::asprintf("%.3lf", v1);
            break;
        case 2:
            text = QString::asprintf("%.1lf度", v1 * kRadToDeg);
            break;
        case 3:
            text = QString::asprintf("%.3lf倍", v1);
            break;
        case 4:
            text = QString::asprintf("傾き%.1lf度　方向%.1lf度", v1 * kRadToDeg, v2 * kRadToDeg);
            break;
        default:
            break;
    }
    m_dialog->setValueText(text);
    // Rounded: a limit of a quarter turn shows at 270, not at 269.99999.
    m_dialog->setSliderPositions(static_cast<int>(std::lround(v1 * kRadToDeg)) + 180,
                                 static_cast<int>(std::lround(v2 * kRadToDeg)) + 180);
}

void NaMoveJointHandler::replacePending(double value1, double value2) {
    CTalvixDoc* doc = m_manager->document();
    m_manager->beginUpdate();
    // The old change is undone before its command is deleted and before the new one is applied.
    // Without that the changes of successive mouse moves would pile up, and the filed step would
    // no longer lead back to the state before the gesture.
    if (m_pending) {
        m_pending->undoChildren();
        delete m_pending;
    }
    m_pending = new NaUpdateJointDialogsCommand({m_joint}, m_manager);
    m_pending->m_name = L"関節の移動";
    m_joint->setJointValues(m_pending, value1, value2, true, doc ? doc->m_animationTime : 0.0);
    if (doc) doc->m_sceneChanged = true;
    m_manager->endUpdate();
    m_manager->redrawViews(0);
    // Read back from the joint after the change, so the dialog shows the values the joint holds
    // and not those that were asked for.
    updateDialogValues();
}

void NaMoveJointHandler::commit() {
    if (!m_pending) return;
    NaUpdateJointDialogsCommand* c = m_pending;
    // Cleared before AddCommand, so that a call back into the tool from there, such as
    // discardPending, cannot delete the command being filed.
    m_pending = nullptr;
    if (CTalvixDoc* doc = m_manager->document()) {
        doc->AddCommand(c);
        doc->m_modified = true;
    } else {
        delete c;
    }
    m_manager->onJointsChanged({m_joint});
}

void NaMoveJointHandler::discardPending() {
    delete m_pending;
    m_pending = nullptr;
    updateDialogValues();
}

void NaMoveJointHandler::onLButtonDown(const QPoint& point, Na3DView* view) {
    // Left and right buttons share these handlers, so a second button pressed during a drag is
    // ignored, while releasing either one ends the drag.
    if (m_dragging || !view) return;
    // Every move is computed from these values and the point of the press, not from the previous
    // move, so rounding does not build up and returning the mouse to the start gives the old
    // values again.
    m_startValue1 = m_joint->m_value1;
    m_startValue2 = m_joint->m_value2;
    CTalvixDoc* doc = m_manager->document();
    m_manager->beginUpdate();
    // Paired with FlushImplicitSurfaceUpdate in endDrag, as beginChange is with endChange there.
    if (doc) doc->DeferImplicitSurfaceUpdate();
    for (Na3DViewFigureBase* f : collectAffectedFigures()) f->beginChange();
    m_manager->endUpdate();
    // Set before updateCursor, because getCursor chooses the closed hand by this flag.
    m_dragging = true;
    m_start = point;
    m_dragView = view;
    view->updateCursor();
    m_manager->captureMouse(view);
}

void NaMoveJointHandler::onMouseMove(const QPoint& point, Na3DView* view) {
    if (!m_dragging || !view) return;
    const int kind = m_joint->getKind();
    if (kind < 1 || kind > 5) return;
    // Widget coordinates grow downwards, so dy is reversed to make an upward drag positive.
    const int dx = point.x() - m_start.x(), dy = m_start.y() - point.y();
    const double w = std::max(1, view->width()), h = std::max(1, view->height());
    // The drag as a share of the view, both directions added. In a view of 800 by 600, 200 pixels
    // right and 60 up give 0.25 + 0.1 = 0.35. The lower bound of 1 above avoids a division by
    // zero.
    const float f = static_cast<float>(dy / h + dx / w);
    const float v1 = static_cast<float>(m_startValue1), v2 = static_cast<float>(m_startValue2);
    switch (kind) {
        case 1:
            replacePending(v1 + f, v2);
            break;
        case 2:
            // A drag across the full width is one whole turn, so f = 0.25 adds a quarter turn.
            replacePending(v1 + 6.28318530717959f * f, v2);
            break;
        case 3:
            // From a factor of 1, f = 0.35 gives 1.7.
            replacePending(v1 + 2 * f, v2);
            break;
        case 4: {
            const Na3DPoint& x = m_joint->m_xAxis;
            const Na3DPoint& z = m_joint->m_zAxis;
            const Na3DPoint y = crossProduct(z, x);
            Na3DTMatrix rz, rx;
            setRotateXYZMatrix(rz, 0, 0, m_startValue1);
            setRotateXYZMatrix(rx, m_startValue2, 0, 0);
            // The tilt turns about z first and the direction about x after it. The first column of
            // the product is where the joint's x axis points within its frame: (cos tilt, sin tilt
            // cos direction, sin tilt sin direction). The code below reads both angles back from
            // that form.
            const Na3DTMatrix r0 = rx * rz;
            const Na3DPoint d0(r0.get(0, 0), r0.get(1, 0), r0.get(2, 0));
            double ax = 0, ay = 0, az = 0;
            // Takes the pixel offsets unreversed, unlike dy above, and its results are converted
            // from degrees below.
            view->getRotationByMouse(ax, ay, az, point.x() - m_start.x(), point.y() - m_start.y(),
                                     0, 0, 0);
            Na3DTMatrix rm;
            setRotateXYZMatrix(rm, ax * kDegToRad, ay * kDegToRad, az * kDegToRad);
            // d = R^T Rm R d0 with R the joint frame.
            const Na3DPoint world = x * d0.x + y * d0.y + z * d0.z;
            Na3DPoint turned;
            rm.transformPoint(turned, world);
            const Na3DPoint d(dotProduct(turned, x), dotProduct(turned, y), dotProduct(turned, z));
            // This is the sine of the tilt. Near 0 the axis points straight along or against x,
            // where the direction has no meaning, so it is set to 0 and the tilt to 0 or half a
            // turn.
            const double t = std::sqrt(d.y * d.y + d.z * d.z);
            double tilt, direction;
            if (t < 0.00001) {
                tilt = d.x > 0 ? 0.0 : static_cast<double>(3.1415927f);
                direction = 0;
            } else {
                // The clamp keeps rounding from pushing the argument just past 1, where acos gives
                // NaN. acos only covers 0 to half a turn, so the sign comes from d.z.
                direction = std::acos(std::clamp(d.y / t, -1.0, 1.0));
                if (d.z < 0) direction = -direction;
                tilt = std::acos(std::clamp(d.x, -1.0, 1.0));
                const double c2 = m_joint->m_value2;
                // The direction stays continuous through the axis.
                if (std::fabs(c2 - direction) > 1.570796326794895) {
                    direction += c2 > direction ? 3.14159265358979 : -3.14159265358979;
                    tilt = -tilt;
                }
            }
            replacePending(static_cast<float>(tilt), static_cast<float>(direction));
            break;
        }
        case 5: {
            double volume[6];
            view->frame->getViewVolume(volume);
            // The smallest side of the view volume relates the drag to model units, so zooming in
            // makes the same drag move the joint less.
            double s = std::min({std::fabs(volume[0] - volume[1]), std::fabs(volume[2] - volume[3]),
                                 std::fabs(volume[4] - volume[5])});
            if (view->frame->isPerspective()) s *= 20;
            const Na3DNurbsCurve* path = m_joint->getPath();
            const double length = pathLength(path);
            // A path of no length (below NaEpsilon as it stands for a path of its extent) gives
            // no place along it to go to.
            double box[6] = {0, 0, 0, 0, 0, 0};
            if (path) path->getBoundingBox(box[0], box[1], box[2], box[3], box[4], box[5]);
            const double extent = naBoxExtent(box);
            // Written as a negated comparison so that a NaN length returns here too. The pending
            // change stays as it was.
            if (!(length >= naLengthTolerance(NaEpsilon, extent))) return;
            // The value is a share of the path from 0 to 1. With s = 10, length = 40 and f = 0.2
            // it grows by 0.05.
            const float a = std::clamp(static_cast<float>(v1 + (s / length) * f), 0.0f, 1.0f);
            replacePending(a, v2);
            break;
        }
        default:
            break;
    }
}

void NaMoveJointHandler::endDrag() {
    CTalvixDoc* doc = m_manager->document();
    // Filed while the figures are still between beginChange and endChange.
    commit();
    m_manager->beginUpdate();
    if (doc) doc->FlushImplicitSurfaceUpdate();
    for (Na3DViewFigureBase* f : collectAffectedFigures()) f->endChange();
    m_manager->endUpdate();
    m_manager->redrawViews(0);
    // Cleared before updateCursor, so that getCursor gives the open hand again.
    m_dragging = false;
    m_manager->releaseMouseCapture();
    if (m_dragView) m_dragView->updateCursor();
    m_dragView = nullptr;
}

void NaMoveJointHandler::onLButtonUp(const QPoint&, Na3DView*) {
    if (m_dragging) endDrag();
}

void NaMoveJointHandler::onSliderChanged() {
    // Just kinds 2 and 4 are driven by sliders. Position 270 becomes 90 degrees, about 1.571
    // radians, and is then held within the limits if they are in use. std::clamp requires that the
    // minimum does not exceed the maximum.
    const int kind = m_joint->getKind();
    double a = m_joint->m_value1, b = m_joint->m_value2;
    if (kind == 2 || kind == 4) {
        a = (m_dialog->firstPosition() - 180) * kDegToRad;
        if (m_joint->m_useLimits) a = std::clamp(a, m_joint->m_min1, m_joint->m_max1);
    }
    if (kind == 4) {
        b = (m_dialog->secondPosition() - 180) * kDegToRad;
        if (m_joint->m_useLimits) b = std::clamp(b, m_joint->m_min2, m_joint->m_max2);
    }
    if (kind == 2 || kind == 4) replacePending(a, b);
}

void NaMoveJointHandler::reset() {
    const int kind = m_joint->getKind();
    if (kind < 1 || kind > 5) return;
    // The neutral value is a factor of 1 for scaling and 0 for the other kinds. A change still
    // pending is taken back first, so the reset is one step from the state before it.
    replacePending(kind == 3 ? 1.0 : 0.0, 0.0);
    commit();
    m_manager->redrawViews(0);
    updateDialogValues();
}
