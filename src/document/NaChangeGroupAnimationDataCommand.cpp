/*
 * Captures a joint's two curves and four range values when constructed, then trades them with the
 * joint's present ones on each undo or redo. Afterwards the view hooks, if there are any, are told
 * which joint changed.
 */
#include "document/NaChangeGroupAnimationDataCommand.h"

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/NaDocumentViewHooks.h"
#include "nurbs/Na2DNurbsCurve.h"

namespace {
Na2DNurbsCurve* copyOf(const Na2DNurbsCurve* c) {
    return c ? new Na2DNurbsCurve(*c) : nullptr;
}
}  // namespace

NaChangeGroupAnimationDataCommand::NaChangeGroupAnimationDataCommand(Na3DViewFigureGroup* group)
    : m_group(group) {
    const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
    // Yields pointers to the joint's curves, not copies, hence the duplication below.
    group->getAnimationData(c1, m_top1, m_bottom1, c2, m_top2, m_bottom2);
    m_curve1 = copyOf(c1);
    m_curve2 = copyOf(c2);
}

NaChangeGroupAnimationDataCommand::~NaChangeGroupAnimationDataCommand() {
    delete m_curve1;
    delete m_curve2;
}

bool NaChangeGroupAnimationDataCommand::doUndo() {
    const Na2DNurbsCurve *c1 = nullptr, *c2 = nullptr;
    float t1 = 0, b1 = 0, t2 = 0, b2 = 0;
    m_group->getAnimationData(c1, t1, b1, c2, t2, b2);
    // Duplicated before `setAnimationData`, which is given the saved curves; the members then take
    // these copies without deleting the old pointers.
    Na2DNurbsCurve* now1 = copyOf(c1);
    Na2DNurbsCurve* now2 = copyOf(c2);
    m_group->setAnimationData(m_curve1, m_top1, m_bottom1, m_curve2, m_top2, m_bottom2);
    m_curve1 = now1;
    m_curve2 = now2;
    m_top1 = t1, m_bottom1 = b1, m_top2 = t2, m_bottom2 = b2;
    CTalvixDoc* doc = Na3DViewFigureGroup::s_document;
    if (doc && doc->getViewHooks()) doc->getViewHooks()->onGroupCurvesChanged(m_group);
    return true;
}
