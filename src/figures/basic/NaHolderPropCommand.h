#pragma once

#include "document/NaCommandBase.h"

// The undo record of a property change of a kind whose whole editable state travels through
// `assign`: made before the change, it keeps a holder of the kind (built from the figure, as the
// kind's holder constructor takes it) and the selection; undo and redo exchange both with the
// figure's. `Figure` needs `explicit Figure(Figure*)` (or a base pointer), `assign`,
// `isSelected` and `setSelected`. The kinds name their record by deriving from it and giving the
// record's name.
template <class Figure>
class NaHolderPropCommand : public NaCommandBase {
public:
    explicit NaHolderPropCommand(Figure* figure)
        : m_savedSelection(figure->isSelected()), m_holder(figure), m_figure(figure) {}

protected:
    bool doUndo() override {
        const bool now = m_figure->isSelected();
        Figure temporary(m_figure);
        m_figure->assign(&m_holder);
        m_holder.assign(&temporary);
        m_figure->setSelected(m_savedSelection);
        m_savedSelection = now;
        return true;
    }
    bool doRedo() override { return doUndo(); }

private:
    bool m_savedSelection;
    Figure m_holder;
    Figure* m_figure;
};
