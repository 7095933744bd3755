#pragma once

#include <vector>

class CTalvixDoc;

// The figures a picking tool found selected: the tool clears the selection to show its own picks
// with it, and puts the document's selection back when it ends.
class NaSavedSelection {
public:
    // Remembers the selected figures of `doc` (may be null) and deselects them.
    void take(CTalvixDoc* doc);
    // Selects just the remembered figures (those still in the document).
    void restore(CTalvixDoc* doc) const;

private:
    std::vector<int> m_figures;
};
