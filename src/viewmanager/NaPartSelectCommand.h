#pragma once

#include <string>
#include <vector>

#include "document/NaCommandBase.h"

class CTalvixDoc;

// The undo record of part-selection changes. It is filled right after it is made, by calls that
// change the parts at once and record what they changed; afterwards only undo and redo change it.
// Each entry keeps the smaller of the two groups it needs, so clearing a large, mostly selected
// mesh records only its few unselected parts plus a "whole figure" bit.
//
// Figures are looked up by index in the document's current list when the record is applied.
class NaPartSelectCommand : public NaCommandBase {
public:
    explicit NaPartSelectCommand(CTalvixDoc* document) : m_document(document) {}

    void getName(std::wstring& name) const override { name = m_name; }

    // Sets every part of figure `index` to `state`. True when some part changed; a figure
    // without parts (or an index outside the list) changes nothing.
    bool setAllParts(int index, bool state);
    // Sets the listed parts of figure `index` to `state`. True when at least one changed.
    bool setParts(int index, bool state, const std::vector<int>& elements);

    bool empty() const { return m_entries.empty(); }

    std::wstring m_name;

protected:
    bool doUndo() override;
    bool doRedo() override;

private:
    struct Entry {
        bool listValue = false;
        bool wholeFigure = false;
        bool wholeValue = false;
        int figure = -1;
        std::vector<int> elements;
    };

    class Na3DViewFigureBase* figureAt(int index) const;
    void applyWhole(Entry& e);
    void applyList(Entry& e);

    CTalvixDoc* m_document;
    std::vector<Entry> m_entries;
};
