/*
 * Saves two joint values per node and swaps them with the present ones at each undo, which is why
 * redo can run the same code.
 */
#include "document/NaSetPoseCommand.h"

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureGroup.h"

void NaSetPoseCommand::record(Na3DViewFigureGroup* node) {
    m_nodes.push_back(node);
    m_values1.push_back(node->m_value1);
    m_values2.push_back(node->m_value2);
}

bool NaSetPoseCommand::doUndo() {
    for (Na3DViewFigureBase* f : m_figures) f->beginChange();
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Na3DViewFigureGroup* n = m_nodes[i];
        // Read before the saved values are applied, since the next swap must bring these back.
        const double c1 = n->m_value1, c2 = n->m_value2;
        n->applyJointValues(m_values1[i], m_values2[i]);
        m_values1[i] = c1;
        m_values2[i] = c2;
    }
    for (Na3DViewFigureBase* f : m_figures) f->endChange();
    return true;
}
