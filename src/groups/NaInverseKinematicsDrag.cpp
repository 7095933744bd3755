/*
 * Carries one marker drag from its first state to a single undoable record. The constructor stores
 * the start frame and value of the joints in the tree and opens a change on their figures; each
 * solve undoes the previous record, moves the joints, and derives every node's delta from start to
 * present for its figures. `finish` closes the changes and gives the last record away. The start
 * list and the current record are the state these steps share.
 */
#include "groups/NaInverseKinematicsDrag.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaChangeBoneInfCommand.h"
#include "document/NaCommandComposite.h"
#include "document/NaJointTransfer.h"
#include "document/NaMoveCPointCommand.h"
#include "document/NaMoveJointCommand.h"
#include "figures/joint/NaJointVDrawObject.h"
#include "foundation/Na3DTMatrix.h"
#include "groups/NaInverseKinematicsSolver.h"
#include "groups/NaJointFrame.h"

namespace {

Na3DTMatrix translation(const Na3DPoint& v) {
    Na3DTMatrix m;
    setTranslateMatrix(m, v.x, v.y, v.z);
    return m;
}

Na3DViewFigureGroup* topOf(Na3DViewFigureGroup* g) {
    while (g->m_parent) g = g->m_parent;
    return g;
}

// The subtree of `top` with `top` last.
std::vector<Na3DViewFigureGroup*> subtreeOf(Na3DViewFigureGroup* top) {
    std::vector<Na3DViewFigureGroup*> list;
    top->collectDescendants(list);
    list.push_back(top);
    return list;
}

}  // namespace

// A centre marker sits where the joint above puts it, so its chain starts at the nearest ancestor
// whose kind is not 0; groups of kind 0 in between are passed over. An end marker is moved by its
// own joint.
Na3DViewFigureGroup* NaInverseKinematicsDrag::endNodeOf(const NaJointVDrawObject& marker) {
    Na3DViewFigureGroup* node = marker.node();
    if (marker.showsEnd()) return node;
    for (Na3DViewFigureGroup* p = node->m_parent; p; p = p->m_parent)
        if (p->getKind() != 0) return p;
    return nullptr;
}

std::vector<Na3DViewFigureGroup*> NaInverseKinematicsDrag::treeOf(const NaJointVDrawObject& marker) {
    if (Na3DViewFigureGroup* end = endNodeOf(marker)) return subtreeOf(topOf(end));
    return subtreeOf(marker.node());
}

NaInverseKinematicsDrag::NaInverseKinematicsDrag(CTalvixDoc* document, NaJointVDrawObject* marker,
                                                 NaMoveJointCommand* joints)
    : m_document(document), m_marker(marker), m_tree(treeOf(*marker)) {
    if (m_document) m_document->DeferImplicitSurfaceUpdate();
    for (Na3DViewFigureGroup* g : m_tree) {
        // The joints are recorded here, before the first solve can change them.
        if (joints) joints->record(g);
        m_start.push_back({g, g->m_xAxis, g->m_zAxis, g->m_centre, g->m_value1, g->m_value2});
        std::vector<Na3DViewFigureBase*> members;
        g->getFigures(members);
        for (Na3DViewFigureBase* f : members) f->beginChange();
    }
}

NaInverseKinematicsDrag::~NaInverseKinematicsDrag() {
    // A drag dropped without `finish` still has to close the figures' changes and flush the
    // deferred surface update; the record then has no taker and is deleted.
    if (!m_finished) delete finish();
}

void NaInverseKinematicsDrag::solve(const Na3DPoint& target) {
    if (m_finished) return;
    // The figures and the skins go back to their state at the drag's start.
    if (m_solveCommand) {
        // Undo must come before the delete, since the record is what holds the way back to the
        // start state.
        m_solveCommand->undo();
        delete m_solveCommand;
    }
    m_solveCommand = new NaCommandComposite();
    auto* skins = new NaChangeBoneInfCommand(m_document);
    m_solveCommand->add(skins);
    // The bind matrices are recorded before `accumulateBindMatrices` below changes them.
    for (Na3DViewFigureGroup* g : m_tree) skins->addBindMatrices(g);
    if (Na3DViewFigureGroup* end = endNodeOf(*m_marker)) {
        NaInverseKinematicsSolver::solve(end, *m_marker, target);
    } else {
        // A centre with no joint above: the whole tree under it moves rigidly.
        const Na3DPoint t = target - m_marker->node()->m_centre;
        // Here the tree is the marked node's own subtree, so adding the same shift to each centre
        // keeps the distances between them.
        for (Na3DViewFigureGroup* g : m_tree) {
            g->setCentre(g->m_centre + t);
            g->updateJointMatrices();
        }
    }

    // Each node's members move from the drag's start: the frame's motion, then the node's own
    // value change in its present frame.
    for (const Start& s : m_start) {
        Na3DViewFigureGroup* g = s.node;
        const double v1 = g->m_value1, v2 = g->m_value2;
        Na3DTMatrix j;
        // The start values are put in place only for this call, with the present ones passed as
        // arguments, so `j` covers the change from start to present; the present values are
        // restored right after.
        g->setValues(s.value1, s.value2);
        g->getJointTransform(j, v1, v2, false);
        g->setValues(v1, v2);
        using NaJointFrame::rotation;
        // Read from right to left: start centre to the origin, out of the start axes, into the
        // present axes, out to the present centre. With unchanged axes the rotations cancel, so a
        // centre going from (10,0,0) to (10,5,0) gives a pure shift by (0,5,0).
        const Na3DTMatrix frameMove = translation(g->m_centre) * rotation(g->m_xAxis, g->m_zAxis) *
                                      NaJointFrame::transposed(rotation(s.xAxis, s.zAxis)) *
                                      translation(-s.centre);
        g->setDeltaMatrix(j * frameMove, false);
    }
    NaJointTransfer transfer;
    // A second loop, so that every node has its new delta before the first figure is moved.
    for (const Start& s : m_start) {
        Na3DViewFigureGroup* g = s.node;
        transfer.pathParameter = g->m_pathParameter;
        g->accumulateBindMatrices();
        std::vector<Na3DViewFigureBase*> members;
        g->getFigures(members);
        for (Na3DViewFigureBase* f : members) {
            // One transfer object serves the whole tree, so the path parameter and the figure must
            // be set before each command is made. A figure that returns no command adds nothing to
            // the record.
            transfer.setFigure(f);
            if (NaMoveCPointCommand* c = f->makeMoveCPointCommand(transfer)) m_solveCommand->add(c);
        }
    }
    for (const Start& s : m_start) s.node->updateJointMatrices();
    if (m_document) m_document->m_sceneChanged = true;
}

NaCommandComposite* NaInverseKinematicsDrag::finish() {
    if (m_finished) return nullptr;
    m_finished = true;
    for (const Start& s : m_start) {
        std::vector<Na3DViewFigureBase*> members;
        s.node->getFigures(members);
        for (Na3DViewFigureBase* f : members) f->endChange();
    }
    // Pairs with the constructor's DeferImplicitSurfaceUpdate and comes after the figures' changes
    // are closed.
    if (m_document) m_document->FlushImplicitSurfaceUpdate();
    // Keys go into the last solve's record; without a solve there is none, and no keys are
    // written.
    if (m_solveCommand)
        for (const Start& s : m_start)
            if (s.node->hasAnimation()) s.node->recordAnimationKeys(m_solveCommand);
    // The caller owns the returned record. Clearing the member and setting `m_finished` keep the
    // destructor from touching it.
    NaCommandComposite* c = m_solveCommand;
    m_solveCommand = nullptr;
    return c;
}
