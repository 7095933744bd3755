/*
 * Keeps the total move and rotation of one tool use and changes the figures by the difference
 * between the old totals and the new ones. Whole figures are translated and rotated directly; the
 * others are changed through the markers of their control points, whose current positions are read
 * anew for each rotation. setFigures() comes first, changes run inside the begin/end bracket, and
 * commit() turns the final totals into one undo step. The move counts as made before the rotation,
 * about the moved centre, and the matrices here depend on that order.
 */
#include "tools/transform/NaObjectMoveState.h"

#include <algorithm>
#include <cmath>

#include "document/CTalvixDoc.h"
#include "document/NaCommandComposite.h"
#include "document/NaFigureMoveCommand.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaOpenGLFrame_DrawObject.h"
#include "document/NaVertexMarker.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "foundation/NaTolerance.h"

namespace {

// Sets to 0 what rounding of the centre's arithmetic left beside 0, judged against the numbers
// it was made from; a centre a small part really has is kept.
void snapCentre(Na3DPoint& c, double magnitude) {
    // Including the centre's own largest coordinate lets callers pass 0: in (250, 1e-14, 0) the
    // second value is then judged against 250.
    naZeroRounding(c, std::max(magnitude, naLargestCoordinate(c)));
}

Na3DTMatrix translation(const Na3DPoint& v) {
    Na3DTMatrix m;
    setTranslateMatrix(m, v.x, v.y, v.z);
    return m;
}

Na3DTMatrix rotation(const Na3DPoint& a) {
    Na3DTMatrix m;
    setRotateXYZMatrix(m, a.x, a.y, a.z);
    return m;
}

// Negating the three angles would not undo a rotation about more than one axis, since the order of
// the axes must be reversed too.
Na3DTMatrix inverseRotation(const Na3DPoint& a) {
    Na3DTMatrix m;
    setInverseRotateXYZMatrix(m, a.x, a.y, a.z);
    return m;
}

}  // namespace

NaObjectMoveState::~NaObjectMoveState() {
    // An open bracket is closed first, which still uses the document and its figures, so both must
    // outlive this object. The marker lists and their markers are owned here.
    endFiguresChange();
    for (auto* list : m_parts) {
        if (!list) continue;
        for (NaVertexMarker* m : *list) delete m;
        delete list;
    }
}

// Meant to be called once per object: m_parts is appended to and must stay parallel to m_indices.
// A null entry means the figure moves whole; an empty list means it has no selected control points
// and stays where it is.
void NaObjectMoveState::setFigures(const std::vector<int>& indices, int centreChoice) {
    m_indices = indices;
    for (int i : indices) {
        Na3DViewFigureBase* f = m_document->m_figures[i];
        if (f->canSelectPart()) {
            auto* list = new std::vector<NaVertexMarker*>;
            f->appendVertexDrawObjectsIfSelected(*list, false);
            m_parts.push_back(list);
        } else {
            m_parts.push_back(nullptr);
        }
    }
    computeCentres();
    m_centre = centreChoice == 1 ? m_connectionCentre : m_figureCentre;
    snapCentre(m_centre, 0);
    m_rotationBase = m_centre;
}

bool NaObjectMoveState::allWhole() const {
    // Without figures the answer is true.
    for (int i : m_indices)
        if (!m_document->m_figures[i]->isSelected()) return false;
    return true;
}

void NaObjectMoveState::computeCentres() {
    const Na3DTMatrix& toUcs = m_document->GetCurrentUCSInverseMatrix();
    std::vector<NaTransformMath::Box> boxes;
    for (size_t k = 0; k < m_indices.size(); ++k) {
        NaTransformMath::Box b;
        if (m_parts[k]) {
            for (NaVertexMarker* m : *m_parts[k]) {
                Na3DPoint p = m->getPosition();
                m_document->PointWorldToUCS(p);
                b.add(p);
            }
        } else if (NaOpenGLFrame_DrawObject* d =
                       m_document->m_figures[m_indices[k]]->getDrawObject()) {
            // The box is taken under the user system's matrix, because a world box converted
            // afterwards would not fit tightly when the axes are turned.
            d->getBoundingBoxUnderMatrix(&b.max[0], &b.max[1], &b.max[2], &b.min[0], &b.min[1],
                                         &b.min[2], toUcs);
        }
        boxes.push_back(b);
    }
    m_figureCentre = NaTransformMath::meanOfBoxCentres(boxes);
    Na3DPoint sum(0, 0, 0);
    int n = 0;
    for (size_t k = 0; k < m_indices.size(); ++k) {
        auto* mesh = dynamic_cast<Na3DViewTPolyMesh*>(m_document->m_figures[m_indices[k]]);
        Na3DPoint c;
        // Just partly selected meshes with a border centre count. Centres (0, 0, 0) and (10, 0, 0)
        // give (5, 0, 0); the mean is formed in world terms and converted once. With none, the
        // figure centre stands in.
        if (mesh && !mesh->isSelected() && mesh->getPartBorderCentre(c)) {
            sum = sum + c;
            ++n;
        }
    }
    if (n > 0) {
        m_connectionCentre = sum * (1.0 / n);
        m_document->PointWorldToUCS(m_connectionCentre);
    } else {
        m_connectionCentre = m_figureCentre;
    }
}

void NaObjectMoveState::beginFiguresChange() {
    if (m_changing) return;
    m_changing = true;
    // The surface update is deferred before the first figure opens its change and flushed after
    // the last has closed it, so it runs once for the whole set.
    m_document->DeferImplicitSurfaceUpdate();
    for (int i : m_indices) m_document->m_figures[i]->beginChange();
}

void NaObjectMoveState::endFiguresChange() {
    if (!m_changing) return;
    m_changing = false;
    for (int i : m_indices) m_document->m_figures[i]->endChange();
    m_document->FlushImplicitSurfaceUpdate();
}

void NaObjectMoveState::moveFigures(const Na3DPoint& d) {
    for (size_t k = 0; k < m_indices.size(); ++k) {
        Na3DViewFigureBase* f = m_document->m_figures[m_indices[k]];
        if (!m_parts[k]) {
            f->translate(d);
            continue;
        }
        std::vector<Na3DPoint> offsets(m_parts[k]->size(), d);
        std::vector<int> indices;
        for (NaVertexMarker* m : *m_parts[k]) indices.push_back(m->getVertexIndex());
        if (!indices.empty()) f->moveControlPoints(offsets, indices, true);
    }
    m_document->m_sceneChanged = true;
}

// Moves by the difference to the total already applied: with 10 applied, a new total of 15 moves
// the figures by 5, and 15 again by 0. The rounding is judged against the values before the step,
// since a centre moved from 100 back to 0 is itself too small to measure by.
void NaObjectMoveState::applyMove(const Na3DPoint& m) {
    const Na3DPoint d = m - m_appliedMove;
    const double magnitude = std::max({naLargestCoordinate(m_centre), naLargestCoordinate(m),
                                       naLargestCoordinate(m_appliedMove)});
    m_centre = m_centre + d;
    snapCentre(m_centre, magnitude);
    // A rotation made earlier has travelled with the figures, so it must now be taken back about
    // the moved centre.
    m_rotationBase = m_centre;
    m_appliedMove = m;
    Na3DPoint world = d;
    m_document->VectorUCSToWorld(world);
    moveFigures(world);
}

void NaObjectMoveState::beginDragMove() {
    computeCentres();
    // Later displacements count from this total, so each mouse move replaces the previous one
    // instead of adding to it.
    m_dragStartMove = m_appliedMove;
}

void NaObjectMoveState::dragMove(const Na3DPoint& displacement) {
    const Na3DPoint m = m_dragStartMove + displacement;
    applyMove(m);
    m_repeat.last[0] = m_repeat.step[0] = m.x;
    m_repeat.last[1] = m_repeat.step[1] = m.y;
    m_repeat.last[2] = m_repeat.step[2] = m.z;
}

void NaObjectMoveState::applyRotation(const Na3DPoint& a) {
    if (std::abs(a.x - m_appliedRotation.x) < NaAngleEpsilon &&
        std::abs(a.y - m_appliedRotation.y) < NaAngleEpsilon &&
        std::abs(a.z - m_appliedRotation.z) < NaAngleEpsilon)
        return;
    if (captureBaseCentre) {
        captureBaseCentre = false;
        m_rotationBase = m_centre;
    }
    const Na3DPoint c = m_centre, c0 = m_rotationBase, a0 = m_appliedRotation;
    // Read from right to left: into the user system, back by the old angles about the old centre,
    // on by the new angles about the new centre, and back to world. Going from 30 to 50 degrees
    // about one axis and the same centre thus turns a point by 20.
    const Na3DTMatrix M = m_document->GetCurrentUCSMatrix() * translation(c) * rotation(a) *
                          translation(-c) * translation(c0) * inverseRotation(a0) *
                          translation(-c0) * m_document->GetCurrentUCSInverseMatrix();
    Na3DPoint wa0 = a0, wa = a, wc0 = c0, wc = c;
    m_document->RotationUCSToWorld(wa0.x, wa0.y, wa0.z);
    m_document->RotationUCSToWorld(wa.x, wa.y, wa.z);
    m_document->PointUCSToWorld(wc0);
    m_document->PointUCSToWorld(wc);
    for (size_t k = 0; k < m_indices.size(); ++k) {
        Na3DViewFigureBase* f = m_document->m_figures[m_indices[k]];
        if (!m_parts[k]) {
            // The same two steps for a whole figure, with angles and centres converted to world
            // terms.
            f->unrotate(wa0.x, wa0.y, wa0.z, wc0);
            f->rotate(wa.x, wa.y, wa.z, wc);
            continue;
        }
        std::vector<Na3DPoint> offsets;
        std::vector<int> indices;
        for (NaVertexMarker* m : *m_parts[k]) {
            const Na3DPoint p = m->getPosition();
            Na3DPoint q;
            M.transformPoint(q, p);
            offsets.push_back(q - p);
            indices.push_back(m->getVertexIndex());
        }
        if (!indices.empty()) f->moveControlPoints(offsets, indices, true);
    }
    m_appliedRotation = a;
    // The next call takes this rotation back about the centre used here, even if setCentre() has
    // been called meanwhile.
    m_rotationBase = c;
    m_document->m_sceneChanged = true;
}

void NaObjectMoveState::setRepeatRotation(const Na3DPoint& a) {
    m_repeat.last[3] = m_repeat.step[3] = a.x;
    m_repeat.last[4] = m_repeat.step[4] = a.y;
    m_repeat.last[5] = m_repeat.step[5] = a.z;
}

void NaObjectMoveState::apply(const Na3DPoint& move, const Na3DPoint& rot) {
    if (captureBaseCentre) {
        captureBaseCentre = false;
        m_rotationBase = m_centre;
    }
    const auto& v = m_repeat.next({move.x, move.y, move.z, rot.x, rot.y, rot.z});
    // True when this call opens the bracket itself; one opened by a drag is left for its owner to
    // close.
    const bool open = !m_changing;
    beginFiguresChange();
    applyMove(Na3DPoint(v[0], v[1], v[2]));
    applyRotation(Na3DPoint(v[3], v[4], v[5]));
    if (open) endFiguresChange();
}

void NaObjectMoveState::dropRotation() {
    if (std::abs(m_appliedRotation.x) <= NaEpsilon && std::abs(m_appliedRotation.y) <= NaEpsilon &&
        std::abs(m_appliedRotation.z) <= NaEpsilon)
        return;
    const bool open = !m_changing;
    beginFiguresChange();
    applyRotation(Na3DPoint(0, 0, 0));
    if (open) endFiguresChange();
    // The repeat's rotation is cleared as well, so that Apply does not bring back the step just
    // dropped.
    setRepeatRotation(Na3DPoint(0, 0, 0));
}

void NaObjectMoveState::setCentre(const Na3DPoint& c) {
    // Changes m_centre but not m_rotationBase, so a rotation in force should be dropped first:
    // commit() assumes it was made about m_centre.
    m_centre = c;
    snapCentre(m_centre, 0);
}

bool NaObjectMoveState::commit() {
    endFiguresChange();
    const Na3DPoint m = m_appliedMove, a = m_appliedRotation, c = m_centre;
    if (m.x == 0 && m.y == 0 && m.z == 0 && a.x == 0 && a.y == 0 && a.z == 0) return false;
    auto* composite = new NaCommandComposite(L"図形の移動／回転");
    auto* moves = new NaFigureMoveCommand(m_document);
    composite->add(moves);
    auto* points = new NaMoveCPointCommand;
    // The inverse of the whole use, to find where each moved control point started.
    const Na3DTMatrix D = m_document->GetCurrentUCSMatrix() * translation(-m) * translation(c) *
                          inverseRotation(a) * translation(-c) *
                          m_document->GetCurrentUCSInverseMatrix();
    Na3DPoint wm = m, wa = a, wc = c;
    m_document->VectorUCSToWorld(wm);
    m_document->RotationUCSToWorld(wa.x, wa.y, wa.z);
    m_document->PointUCSToWorld(wc);
    for (size_t k = 0; k < m_indices.size(); ++k) {
        Na3DViewFigureBase* f = m_document->m_figures[m_indices[k]];
        if (!m_parts[k]) {
            moves->addTranslation(m_indices[k], &wm.x, &wm.y, &wm.z);
            moves->addRotation(m_indices[k], &wa.x, &wa.y, &wa.z, &wc);
            continue;
        }
        if (m_parts[k]->empty()) continue;
        std::vector<Na3DPoint> offsets;
        std::vector<int> indices;
        for (NaVertexMarker* mk : *m_parts[k]) {
            const Na3DPoint p = mk->getPosition();
            Na3DPoint q;
            D.transformPoint(q, p);
            // The offset runs from the start to the present position, (8, 0, 0) in that example.
            offsets.push_back(p - q);
            indices.push_back(mk->getVertexIndex());
        }
        points->addMove(f, offsets, indices);
    }
    if (points->m_figures.empty())
        delete points;
    else
        composite->add(points);
    m_document->AddCommand(composite);
    m_document->m_modified = true;
    return true;
}
