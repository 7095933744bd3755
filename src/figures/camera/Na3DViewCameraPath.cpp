/*
 * Edits, cuts, copies and draws a camera path, working on the geometry object that path() returns.
 * Moves of control points end in refreshBox(), which does nothing between beginChange() and
 * endChange(), so a batch has to be closed for the box to be right again. Undo rests on commands:
 * cut() makes its command before it replaces the keys, makeTransformCommand() records the offsets
 * of a move it has already made, and the rename record swaps names. The draw object reads the same
 * geometry, one element per key.
 */
#include "figures/camera/Na3DViewCameraPath.h"
#include "figures/NaOwnDrawObject.h"

#include <GL/gl.h>

#include "document/NaChangeFigureCommand.h"
#include "document/NaMoveCPointCommand.h"
#include "figures/NaModelTolerance.h"
#include "figures/basic/NaBasicFigureCommon.h"
#include "figures/camera/Na3DVCameraPathCPropCommand.h"
#include "figures/camera/Na3DVCameraPathDObject.h"
#include "view/Na3DVVertexDrawObject.h"
#include "view/NaOpenGLFrame.h"

Na3DViewCameraPath::Na3DViewCameraPath() {
    m_geometry = new NaCameraPathFigure();
}

Na3DViewCameraPath::Na3DViewCameraPath(const NaCameraPathFigure& path) {
    m_geometry = new NaCameraPathFigure(path);
}

void Na3DViewCameraPath::refreshBox() {
    if (!m_changing) path().recalcBoundingBox();
}

void Na3DViewCameraPath::setGeometry(Na3DFigure* geometry) {
    Na3DViewFigureBase::setGeometry(geometry);
    // path() dereferences m_geometry without a test, so a null geometry is replaced by an empty
    // path.
    if (!m_geometry) m_geometry = new NaCameraPathFigure();
    // The draw object exists from now on and draws this figure.
    static_cast<Na3DVCameraPathDObject*>(getDrawObject())->setFigure(this);
}

void Na3DViewCameraPath::copyDisplayAttributes(Na3DViewFigureBase* other) {
    // Only the name carries over; a figure of another type leaves this one as it is.
    if (auto* p = dynamic_cast<Na3DViewCameraPath*>(other)) m_name = p->m_name;
}

void Na3DViewCameraPath::endChange() {
    m_changing = false;
    path().recalcBoundingBox();
}

void Na3DViewCameraPath::transform(const Na3DTMatrix& m) {
    path().transform(m);
}

NaCommandBase* Na3DViewCameraPath::cut(std::vector<int>&, int,
                                       const std::vector<Na3DSegment>& cutPath, unsigned char,
                                       unsigned char, Na3DView*, CTalvixDoc*) {
    NaCameraPathFigure& p = path();
    const int n = p.getKeyCount();
    if (n < 2) return nullptr;
    // Made while the path is still uncut, and deleted again below when no crossing adds a key.
    auto* command = new NaChangeFigureCommand(this);
    // A key segment is without length below 1e-9 as that stands for a path of this size.
    NaPointBounds box;
    for (int k = 0; k < n; ++k) {
        Na3DPoint e;
        p.getEyePoint(e, k);
        box.add(e);
    }
    const double shortest = naLengthTolerance(NaNormalizeLimit, box.extent());
    // looks and ups collect vectors from the eye, not points, because the blending below works on
    // vectors. They become absolute points just before the path is rebuilt.
    std::vector<Na3DPoint> eyes, looks, ups;
    auto appendKey = [&](int k) {
        Na3DPoint e, t, u;
        p.getEyePoint(e, k);
        p.getTargetPoint(t, k);
        p.getUpPoint(u, k);
        eyes.push_back(e);
        looks.push_back(t);
        ups.push_back(u);
    };
    for (int b = 0; b + 1 < n; ++b) {
        appendKey(b);
        Na3DPoint e0, e1, t0, t1, u0, u1;
        p.getEyePoint(e0, b);
        p.getEyePoint(e1, b + 1);
        p.getTargetPoint(t0, b);
        p.getTargetPoint(t1, b + 1);
        p.getUpPoint(u0, b);
        p.getUpPoint(u1, b + 1);
        const double span = (e1 - e0).length();
        // A key segment without length crosses nothing (the crossing test needs an interior).
        if (span < shortest) continue;
        // The crossings are appended in the order in which they are returned, so the order of the
        // new keys within a segment rests on naCutCrossings().
        for (const Na3DPoint& x : naCutCrossings(Na3DSegment(e0, e1), cutPath)) {
            // The share of the segment that lies before the crossing. With eyes at x = 0 and x =
            // 10 and a crossing at x = 4, t is 0.4 and the new look-at vector is 0.6 * t0 + 0.4 *
            // t1.
            const double t = (x - e0).length() / span;
            eyes.push_back(x);
            looks.push_back(t0 * (1 - t) + t1 * t);
            ups.push_back(u0 * (1 - t) + u1 * t);
        }
    }
    // The loop adds just the first key of each segment, so the last key is added here. Three keys
    // with one crossing end up as four entries.
    appendKey(n - 1);
    // The n old keys are all in the list by now, so a size of n means that no crossing was found.
    if (static_cast<int>(eyes.size()) == n) {
        delete command;
        return nullptr;
    }
    // The geometry's constructor takes absolute points, so each vector is put back onto its own
    // eye, the blended ones included.
    for (size_t k = 0; k < eyes.size(); ++k) {
        looks[k] += eyes[k];
        ups[k] += eyes[k];
    }
    // Assigned into the existing object, so m_geometry stays valid. Pointers to single control
    // points may not survive, as the lists can be reallocated.
    p = NaCameraPathFigure(eyes, looks, ups);
    rebindToBone();
    return command;
}

void Na3DViewCameraPath::getCharacteristicPoints(std::vector<Na3DPoint>& out) {
    NaCameraPathFigure& p = path();
    for (int c = 0; c < 3 * p.getKeyCount(); ++c) out.push_back(*p.getControlPointPtr(c));
}

Na3DFigure* Na3DViewCameraPath::cloneGeometry() {
    return m_geometry ? new NaCameraPathFigure(path()) : nullptr;
}

NaOpenGLFrame_DrawObject* Na3DViewCameraPath::getDrawObject() {
    return naOwnDrawObject<Na3DVCameraPathDObject>(this, 0, false);
}

NaOpenGLFrame_DrawObject* Na3DViewCameraPath::getDrawObjectWithMode(int mode, bool) {
    return naOwnDrawObject<Na3DVCameraPathDObject>(this, mode, true);
}

// Moves the points at once and returns the record of that move. Each point needs an offset of its
// own, since a rotation or scaling shifts points by different amounts.
NaCommandBase* Na3DViewCameraPath::makeTransformCommand(const Na3DTMatrix& m) {
    auto* command = new NaMoveCPointCommand();
    NaCameraPathFigure& p = path();
    std::vector<Na3DPoint> offsets;
    std::vector<int> indices;
    for (int c = 0; c < 3 * p.getKeyCount(); ++c) {
        Na3DPoint* q = p.getControlPointPtr(c);
        Na3DPoint moved;
        m.transformPoint(moved, *q);
        // Has to be taken before the point is overwritten: a point at (1, 0, 0) that m maps to (3,
        // 0, 0) gives the offset (2, 0, 0).
        offsets.push_back(moved - *q);
        indices.push_back(c);
        *q = moved;
    }
    command->addMove(this, offsets, indices);
    refreshBox();
    return command;
}

// The pointers lead straight into the geometry's lists. They hold until the number of keys
// changes, and writing through them does not update the box.
std::vector<Na3DPoint*> Na3DViewCameraPath::controlPoints() {
    NaCameraPathFigure& p = path();
    std::vector<Na3DPoint*> points;
    for (int c = 0; c < 3 * p.getKeyCount(); ++c) points.push_back(p.getControlPointPtr(c));
    return points;
}

void Na3DViewCameraPath::moveControlPoints(const std::vector<Na3DPoint>& offsets,
                                           const std::vector<int>& indices, bool) {
    NaCameraPathFigure& p = path();
    // The shorter of the two lists ends the loop, and an index outside the path gives a null
    // pointer and is skipped.
    for (size_t j = 0; j < offsets.size() && j < indices.size(); ++j)
        if (Na3DPoint* q = p.getControlPointPtr(indices[j])) *q += offsets[j];
    refreshBox();
}

void Na3DViewCameraPath::moveControlPointsAll(std::vector<Na3DPoint>& offsets,
                                              std::vector<int>& indices, NaPointTransfer& rule) {
    naMoveByRule(controlPoints(), offsets, indices, rule);
    refreshBox();
}

Na3DViewFigureBase* Na3DViewCameraPath::clone() {
    auto* c = new Na3DViewCameraPath(path());
    copyBaseTo(c);
    c->m_name = L"コピー " + m_name;
    return c;
}

void Na3DViewCameraPath::assign(Na3DViewFigureBase* other) {
    auto* p = dynamic_cast<Na3DViewCameraPath*>(other);
    if (!p) return;
    assignBaseKeepingDrawObject(other);
    // Ends a batch this figure may have been in; otherwise later moves would go on skipping the
    // box.
    m_changing = false;
    m_name = L"コピー " + p->m_name;
}

void Na3DViewCameraPath::turnOver() {
    // The same points remain in another order, so the box needs no update.
    path().reverse();
}

// ---- drawing ----

namespace {
void vertex(const Na3DPoint& p) {
    glVertex3d(p.x, p.y, p.z);
}
}  // namespace

int Na3DVCameraPathDObject::getElementCount() {
    // Zero without a geometry, since path() could not be dereferenced then.
    return m_figure->m_geometry ? m_figure->path().getKeyCount() : 0;
}

void Na3DVCameraPathDObject::drawElement(int*, int index, bool, bool selected, bool secondPass,
                                         NaOpenGLFrame* frame) {
    if (secondPass) return;
    const NaCameraPathFigure& p = m_figure->path();
    const int n = p.getKeyCount();
    if (index < 0 || index >= n) return;
    frame->setColor(selected ? frame->m_selectionColor : m_pathColor);
    // Lines in their flat colour; the frame's lighting and texturing come back afterwards.
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    Na3DPoint eye, look, up;
    p.getEyePoint(eye, index);
    p.getTargetPoint(look, index);
    p.getUpPoint(up, index);
    // The last key has no successor: three keys give two connecting lines but three bent ones. The
    // arrowhead's size follows the view, 2.5 for a half size of 100.
    if (index + 1 < n) {
        Na3DPoint next;
        p.getEyePoint(next, index + 1);
        glBegin(GL_LINES);
        vertex(eye);
        vertex(next);
        glEnd();
        // Two equal eyes give no direction: no arrowhead there.
        if (frame->m_drawFigureDirection)
            naDrawArrowhead(next, next - eye, frame->getViewHalfSize() * 0.025);
    }
    glBegin(GL_LINE_STRIP);
    // up and look are vectors from the eye, hence the additions.
    vertex(eye + up);
    vertex(eye);
    vertex(eye + look);
    glEnd();
    glPopAttrib();
}

// ---- property record ----

Na3DVCameraPathCPropCommand::Na3DVCameraPathCPropCommand(Na3DViewCameraPath* path)
    : m_path(path), m_savedName(path->getName()) {}

// Swaps the kept name with the present one, which lets redo be the same call. With "A" kept and
// "B" on the path, undo sets "A" and keeps "B", and redo turns that round. m_path is a plain
// pointer, so the figure has to outlive the record.
bool Na3DVCameraPathCPropCommand::doUndo() {
    std::wstring present = m_path->getName();
    m_path->setName(m_savedName);
    m_savedName = std::move(present);
    return true;
}
