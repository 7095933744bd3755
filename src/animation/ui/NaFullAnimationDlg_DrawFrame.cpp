/*
 * Draws the selected joints' animation curves as a graph of value over time and turns mouse
 * gestures on it into break selections, cuts and control-point drags. Painting, hit tests and
 * edits share one mapping between values and pixels, so a click meets what was drawn. The edit
 * mode and the break flags belong to the host dialog and are read from it at each use. A
 * control-point drag holds its state between events: the press opens an edit, each move replaces
 * the previous pose, and the release files the edit as one undo step or takes it back.
 */
#include "animation/ui/NaFullAnimationDlg_DrawFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "animation/NaAnimationCurveEdits.h"
#include "animation/ui/NaFullAnimationDlg.h"
#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeGroupAnimationDataCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaUpdateJointDialogsCommand.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "view/Na3DView.h"
#include "viewmanager/Na3DViewManager.h"

namespace {

// Red is in the lowest byte, then green, then blue: 0x00FF8000 gives red 0, green 128 and blue
// 255. Bits above the third byte are ignored.
QColor fromPacked(uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace

NaFullAnimationDlg_DrawFrame::NaFullAnimationDlg_DrawFrame(NaFullAnimationDlg* host,
                                                           QWidget* parent)
    : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("1851"));
    // Tells Qt that the widget paints all its pixels itself, so no background is erased first.
    // This is why paintEvent fills the whole area with white before it can return early.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 60);
}

NaFullAnimationDlg_DrawFrame::~NaFullAnimationDlg_DrawFrame() {
    // A pose still held here comes from a drag that was not finished, so its change to the joint
    // is undone before the command is deleted.
    if (m_pose) m_pose->undo();
    delete m_pose;
    delete m_edit;
}

// Built from the present window size at each call, so a resize needs no further handling. Each
// curve needs its own mapping, because the two curves of a joint can have different bounds.
NaGraphMapping NaFullAnimationDlg_DrawFrame::mapping(float upper, float lower) const {
    return NaGraphMapping::forWindow(width(), height(), upper, lower);
}

// Fills in a flat curve wherever the joint has none. The results are copies, so changing them does
// not touch the joint; pressControlPoint has to store them before a drag can alter them.
void NaFullAnimationDlg_DrawFrame::shownCurves(Na3DViewFigureGroup* joint, Na2DNurbsCurve& first,
                                               Na2DNurbsCurve& second, float range[4]) {
    const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
    joint->getAnimationData(c1, range[0], range[1], c2, range[2], range[3]);
    Na2DNurbsCurve d1, d2;
    joint->makeConstantAnimationCurves(d1, d2);
    first = c1 ? *c1 : d1;
    second = c2 ? *c2 : d2;
}

void NaFullAnimationDlg_DrawFrame::drawCurve(QPainter& p, const Na2DNurbsCurve& curve, int samples,
                                             QColor pen, QColor breakColour, QColor creaseColour,
                                             QColor selectedColour, const std::vector<bool>& flags,
                                             const NaGraphMapping& m) {
    // A graph too narrow for a sample, or a curve without degree, shows nothing.
    std::vector<Na2DPoint> points;
    if (samples < 1 || !curve.sampleUniform(points, samples)) return;
    QPolygonF line;
    for (const Na2DPoint& q : points) {
        float x, y;
        m.valueToPixel(float(q.x), float(q.y), x, y);
        line << QPointF(x, y);
    }
    p.setPen(QPen(pen, 1));
    p.drawPolyline(line);
    const int deg = curve.getDegree();
    const int n = curve.getKnotCount();
    // One flag belongs to each knot from deg to n - deg - 1: degree 3 with 10 knots needs 4 flags,
    // for knots 3 to 6. If the count differs, the flags are not read and the breaks take the plain
    // break colour.
    const bool flagsFit = static_cast<int>(flags.size()) == n - 2 * deg;
    for (int k = deg; k < n - deg;) {
        Na2DPoint q;
        const double value = curve.getKnots()[size_t(k)];
        const bool crease = NaAnimationCurveEdits::isCrease(curve, k);
        if (curve.getPoint(q, value)) {
            float x, y;
            m.valueToPixel(float(q.x), float(q.y), x, y);
            QColor c = breakColour;
            if (flagsFit) {
                if (flags[size_t(k - deg)])
                    c = selectedColour;
                else if (crease || k == deg)
                    c = creaseColour;
            }
            p.fillRect(QRect(int(x) - 1, int(y) - 1, 4, 4), c);
        }
        // A crease is a repeated knot, so its deg copies are stepped over and it gets one mark:
        // with degree 3, a crease at knot 5 continues at knot 8. The lower limit of 1 keeps the
        // loop moving.
        k += crease ? std::max(deg, 1) : 1;
    }
}

void NaFullAnimationDlg_DrawFrame::drawControlPolygon(QPainter& p, const Na2DNurbsCurve& curve,
                                                      QColor colour, const NaGraphMapping& m) {
    QPolygonF line;
    for (int i = 0; i < curve.getControlPointCount(); ++i) {
        Na2DPoint q;
        if (!curve.getControlPoint(q, unsigned(i))) continue;
        float x, y;
        m.valueToPixel(float(q.x), float(q.y), x, y);
        // Points are cut to whole pixels here, so the polygon's corners and the 6-pixel squares
        // drawn below use the same positions.
        line << QPointF(int(x), int(y));
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawPolyline(line);
    for (const QPointF& q : line) p.fillRect(QRect(int(q.x()) - 3, int(q.y()) - 3, 6, 6), colour);
}

void NaFullAnimationDlg_DrawFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    Na3DViewManager* manager = m_host->viewManager();
    CTalvixDoc* doc = manager ? manager->document() : nullptr;
    // While the groups change the tree is stale: nothing is drawn until it is rebuilt.
    if (!doc || doc->m_groupsChanged) return;
    // These reds are used only when there is no main view to supply its own colours.
    QColor selected(255, 0, 0), points(255, 0, 0);
    if (Na3DView* main = manager->getMainView()) {
        selected = fromPacked(main->frame->m_partSelectionColor);
        points = fromPacked(main->frame->m_controlPointColor);
    }
    // One sample for every two pixels of width. A width of 1 gives 0 samples, which drawCurve
    // answers by drawing nothing.
    const int samples = width() / 2;
    const auto& joints = m_host->selectedJoints();
    for (size_t i = 0; i < joints.size(); ++i) {
        Na3DViewFigureGroup* joint = joints[i];
        const int kind = joint->getKind();
        if (kind < 1 || kind > 5) continue;
        Na2DNurbsCurve c1, c2;
        float r[4];
        shownCurves(joint, c1, c2, r);
        const auto& f0 = m_host->breakSelection(0);
        const auto& f1 = m_host->breakSelection(1);
        const std::vector<bool> none;
        const NaGraphMapping m1 = mapping(r[0], r[1]);
        if (kind == 4) {
            const NaGraphMapping m2 = mapping(r[2], r[3]);
            drawCurve(p, c1, samples, QColor(0, 100, 0), QColor(0, 100, 0), QColor(0, 255, 0),
                      selected, i < f0.size() ? f0[i] : none, m1);
            if (m_host->editMode() == 1) drawControlPolygon(p, c1, points, m1);
            drawCurve(p, c2, samples, QColor(0, 0, 255), QColor(0, 0, 255), QColor(0, 255, 0),
                      selected, i < f1.size() ? f1[i] : none, m2);
            if (m_host->editMode() == 1) drawControlPolygon(p, c2, points, m2);
        } else {
            drawCurve(p, c1, samples, Qt::black, Qt::black, QColor(0, 255, 0), selected,
                      i < f0.size() ? f0[i] : none, m1);
            if (m_host->editMode() == 1) drawControlPolygon(p, c1, points, m1);
        }
    }
    // The time line and the rubber band invert what is under them.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    // The 1.01 keeps the line inside the widget at time 1: with a width of 401, time 1 gives
    // 399.99 and so column 399, while the last column is 400.
    const int x = static_cast<int>(doc->m_animationTime * (width() - 1.01));
    p.drawLine(x, 0, x, height());
    // An x of -100000 means that no rubber band is shown. mouseReleaseEvent puts it back after
    // each gesture.
    if (m_drawnEnd.x() != -100000) {
        if (m_host->editMode() == 2)
            p.drawLine(m_start, m_drawnEnd);
        else
            p.drawRect(QRect(m_start, m_drawnEnd).normalized());
    }
}

void NaFullAnimationDlg_DrawFrame::mousePressEvent(QMouseEvent* e) {
    if (dragging() || !m_host->viewManager()) return;
    const QPoint at = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        // In mode 1 the drag starts only if a control point is hit, so pressControlPoint sets the
        // drag flag and grabs the mouse itself.
        if (m_host->editMode() == 1) {
            pressControlPoint(at);
            return;
        }
        m_start = at;
        m_leftDrag = true;
        grabMouse();
    } else if (e->button() == Qt::RightButton && m_host->editMode() == 0) {
        m_start = at;
        m_rightDrag = true;
        grabMouse();
    }
}

void NaFullAnimationDlg_DrawFrame::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging()) return;
    const QPoint at = e->position().toPoint();
    // Mode 1 returns before m_drawnEnd is set, so dragging a control point shows no rubber band.
    if (m_host->editMode() == 1) {
        if (m_leftDrag && m_edit) dragControlPoint(at, e->modifiers() & Qt::ControlModifier);
        return;
    }
    m_drawnEnd = at;
    update();
}

void NaFullAnimationDlg_DrawFrame::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (m_leftDrag && e->button() == Qt::LeftButton) {
        // The flag is cleared and the mouse released before the gesture is carried out, so the
        // drag is already over when the host is called back.
        m_leftDrag = false;
        releaseMouse();
        switch (m_host->editMode()) {
            case 0: selectInRect(m_start, at, true); break;
            case 1: releaseControlPoint(); break;
            default: cutWithLine(m_start, at); break;
        }
    } else if (m_rightDrag && e->button() == Qt::RightButton) {
        m_rightDrag = false;
        releaseMouse();
        if (m_host->editMode() == 0) selectInRect(m_start, at, false);
    }
    m_drawnEnd = QPoint(-100000, 0);
    update();
}

// Sets or clears the flags of the breaks inside the rectangle and leaves all others as they are,
// so several rectangles add up to one selection. The flags are written straight into the host's
// lists.
void NaFullAnimationDlg_DrawFrame::selectInRect(const QPoint& a, const QPoint& b, bool select) {
    const QRect r = QRect(a, b).normalized();
    bool any = false;
    const auto& joints = m_host->selectedJoints();
    for (size_t i = 0; i < joints.size(); ++i) {
        const Na2DNurbsCurve *c[2] = {nullptr, nullptr};
        float range[4];
        joints[i]->getAnimationData(c[0], range[0], range[1], c[1], range[2], range[3]);
        for (int channel = 0; channel < 2; ++channel) {
            // Only curves the joint really has can be selected.
            if (!c[channel]) continue;
            // Bounds lie in pairs: channel 0 uses range[0] and range[1], channel 1 uses range[2]
            // and range[3].
            const NaGraphMapping m = mapping(range[2 * channel], range[2 * channel + 1]);
            // QRect counts both corner pixels, hence the minus 1: dragging from x 10 to x 30 gives
            // a width of 21, and 10 + 21 - 1 is 30 again.
            const std::vector<int> hits =
                naBreaksInRect(*c[channel], m, float(r.left()), float(r.top()),
                               float(r.left() + r.width() - 1), float(r.top() + r.height() - 1));
            auto& records = m_host->breakSelection(channel);
            if (hits.empty() || i >= records.size()) continue;
            for (int j : hits)
                if (j < static_cast<int>(records[i].size())) records[i][size_t(j)] = select;
            any = true;
        }
    }
    // Without a hit no flag was written, so neither the graph nor the buttons need refreshing.
    if (!any) return;
    update();
    m_host->updateEditButtons();
}

// Cuts the curves of the selected joints with the drawn line and files all changed joints as one
// undo step. The work is done on copies, and a joint that the line does not cut keeps its own
// curves.
void NaFullAnimationDlg_DrawFrame::cutWithLine(const QPoint& a, const QPoint& b) {
    Na3DViewManager* manager = m_host->viewManager();
    auto composite = std::make_unique<NaCommandComposite>(L"区切りの追加（アニメーション曲線）");
    for (Na3DViewFigureGroup* joint : m_host->selectedJoints()) {
        const Na2DNurbsCurve *c[2] = {nullptr, nullptr};
        float range[4];
        joint->getAnimationData(c[0], range[0], range[1], c[1], range[2], range[3]);
        // Made before the joint changes, so that it can restore the old curves. The unique_ptr
        // frees it if the line misses this joint.
        auto record = std::make_unique<NaChangeGroupAnimationDataCommand>(joint);
        std::unique_ptr<Na2DNurbsCurve> rebuilt[2];
        bool changed = false;
        for (int channel = 0; channel < 2; ++channel) {
            if (!c[channel]) continue;
            rebuilt[channel] = std::make_unique<Na2DNurbsCurve>(*c[channel]);
            const NaGraphMapping m = mapping(range[2 * channel], range[2 * channel + 1]);
            float t0, v0, t1, v1;
            // The same pixel line is converted anew for each channel, since it stands for
            // different values under different bounds.
            m.pixelToValue(float(a.x()), float(a.y()), t0, v0);
            m.pixelToValue(float(b.x()), float(b.y()), t1, v1);
            if (naCutCurve(*rebuilt[channel], t0, v0, t1, v1)) changed = true;
        }
        if (!changed) continue;
        composite->add(record.release());
        // Both copies are handed over even if just one was cut, because the call sets both curves.
        joint->setAnimationData(rebuilt[0].release(), range[0], range[1], rebuilt[1].release(),
                                range[2], range[3]);
    }
    // If no curve was cut, the empty composite is freed here and no undo step appears.
    if (composite->childCount() == 0) return;
    manager->document()->AddCommand(composite.release());
    // A cut changes the number of knots, so the host's flags must be brought up to date before the
    // next paint.
    m_host->refreshSelection();
    update();
}

// Looks for the first control point under the mouse, going by joint, then channel, then point
// index. A hit opens m_edit and starts the drag; a miss frees the prepared composite and leaves
// the joints unchanged.
void NaFullAnimationDlg_DrawFrame::pressControlPoint(const QPoint& at) {
    const auto& joints = m_host->selectedJoints();
    auto edit = std::make_unique<NaCommandComposite>(L"制御点の変更（アニメーション曲線）");
    m_grabbedJoint = -1;
    delete m_pose;
    m_pose = nullptr;
    for (size_t i = 0; i < joints.size() && m_grabbedJoint < 0; ++i) {
        Na3DViewFigureGroup* joint = joints[i];
        const int kind = joint->getKind();
        if (kind < 1 || kind > 5) continue;
        Na2DNurbsCurve shown[2];
        float r[4];
        shownCurves(joint, shown[0], shown[1], r);
        for (int channel = 0; channel < (kind == 4 ? 2 : 1) && m_grabbedJoint < 0; ++channel) {
            const NaGraphMapping m = mapping(r[2 * channel], r[2 * channel + 1]);
            for (int k = 0; k < shown[channel].getControlPointCount(); ++k) {
                Na2DPoint q;
                if (!shown[channel].getControlPoint(q, unsigned(k))) continue;
                float x, y;
                m.valueToPixel(float(q.x), float(q.y), x, y);
                // A hit needs less than 6 pixels of distance on both axes: for a point at (100,
                // 50), a press at (105, 45) grabs it and one at (106, 50) does not.
                if (std::fabs(x - at.x()) >= 6 || std::fabs(y - at.y()) >= 6) continue;
                // Added before a flat curve may be stored below, so undoing the edit also removes
                // that curve.
                edit->add(new NaChangeGroupAnimationDataCommand(joint));
                const bool own1 = joint->m_animationCurve1 != nullptr;
                const bool own2 = joint->m_animationCurve2 != nullptr;
                // A flat curve shown in place of a missing one is stored before it changes.
                if ((channel == 0 && !own1) || (channel == 1 && (!own1 || !own2))) {
                    // Grabbing the second curve stores both. Grabbing the first stores a second
                    // one only if the joint already had it.
                    Na2DNurbsCurve* second =
                        channel == 1 || own2 ? new Na2DNurbsCurve(shown[1]) : nullptr;
                    joint->setAnimationData(new Na2DNurbsCurve(shown[0]), r[0], r[1], second,
                                            r[2], r[3]);
                }
                m_grabbedJoint = static_cast<int>(i);
                m_grabbedSecond = channel == 1;
                m_grab = naClassifyGrab(shown[channel], k);
                break;
            }
        }
    }
    if (m_grabbedJoint < 0) return;
    m_edit = edit.release();
    m_leftDrag = true;
    grabMouse();
    m_host->onGroupCurvesChanged(joints[size_t(m_grabbedJoint)]);
}

// Moves the grabbed point to the mouse and poses the joint to match. The curve is changed in
// place, without a command for each move, because m_edit has recorded the state from before the
// press.
void NaFullAnimationDlg_DrawFrame::dragControlPoint(const QPoint& at, bool ctrl) {
    const auto& joints = m_host->selectedJoints();
    if (m_grabbedJoint < 0 || m_grabbedJoint >= static_cast<int>(joints.size())) return;
    Na3DViewFigureGroup* joint = joints[size_t(m_grabbedJoint)];
    CTalvixDoc* doc = m_host->viewManager()->document();
    // The pose from the previous move is undone first, so m_pose holds just one step from the
    // joint's position before the drag, however many moves there were.
    if (m_pose) {
        m_pose->undo();
        delete m_pose;
    }
    m_pose = new NaCommandComposite;
    Na2DNurbsCurve* curve = m_grabbedSecond ? joint->m_animationCurve2 : joint->m_animationCurve1;
    if (!curve) return;
    const float upper = m_grabbedSecond ? joint->m_rangeTop2 : joint->m_rangeTop1;
    const float lower = m_grabbedSecond ? joint->m_rangeBottom2 : joint->m_rangeBottom1;
    const NaGraphMapping m = mapping(upper, lower);
    float u, v;
    m.pixelToValue(float(at.x()), float(at.y()), u, v);
    // The whole set of points is read, passed through naDragControlPoint and written back, since
    // the drag may shift more points than the grabbed one.
    std::vector<Na2DPoint> points(size_t(curve->getControlPointCount()));
    for (size_t k = 0; k < points.size(); ++k) curve->getControlPoint(points[k], unsigned(k));
    naDragControlPoint(points, m_grab, u, v, ctrl, m);
    for (size_t k = 0; k < points.size(); ++k) curve->setControlPoint(points[k], unsigned(k));
    // The joint follows the edit at the document's time.
    joint->applyAnimationAt(m_pose, doc->m_animationTime);
    if (auto* hooks = doc->getViewHooks()) hooks->redrawViews(0);
    // Paints at once rather than waiting for the event loop as update() would, so the curve keeps
    // up with the mouse.
    repaint();
}

// Ends the drag. A held pose shows that the mouse moved, and then the edit goes to the document;
// otherwise it is undone and deleted.
void NaFullAnimationDlg_DrawFrame::releaseControlPoint() {
    if (!m_edit) return;
    const auto& joints = m_host->selectedJoints();
    Na3DViewFigureGroup* joint = m_grabbedJoint >= 0 && m_grabbedJoint < int(joints.size())
                                     ? joints[size_t(m_grabbedJoint)]
                                     : nullptr;
    CTalvixDoc* doc = m_host->viewManager()->document();
    if (m_pose && joint) {
        // Ownership moves inwards to outwards: the pose goes into m_edit, m_edit into the step and
        // the step to the document. Each member is set to null after it is handed on, or the next
        // press or the destructor would delete it again.
        m_edit->add(m_pose);
        m_pose = nullptr;
        // The step tells the joint's listeners after its undo and redo, once the pose it holds
        // is back: the window's value fields and the joint dialogs show the joint as the views
        // draw it.
        auto* step = new NaUpdateJointDialogsCommand({joint}, doc->getViewHooks());
        step->m_name = m_edit->m_name;
        step->add(m_edit);
        doc->AddCommand(step);
        m_edit = nullptr;
        m_host->viewManager()->redrawViews(0);
        joint->fitAnimationRanges();
        m_host->viewManager()->onJointsChanged({joint});
    } else {
        // A press without a move leaves no trace: curves stored at the press go again.
        m_edit->undo();
        delete m_edit;
        m_edit = nullptr;
        if (joint) m_host->onGroupCurvesChanged(joint);
    }
    m_grabbedJoint = -1;
    m_host->refreshSelection();
}
