#pragma once

#include <string>
#include <vector>

#include "document/NaCommandBase.h"

// The records of one user action under one name. Children are kept in the order the parts of the
// action were carried out; undo runs them last to first so each child sees the document as it
// was right after its own part. Children's results are ignored. Owns its children.
class NaCommandComposite : public NaCommandBase {
public:
    NaCommandComposite() = default;
    explicit NaCommandComposite(std::wstring name) : m_name(std::move(name)) {}
    ~NaCommandComposite() override;

    void getName(std::wstring& name) const override { name = m_name; }

    // Appends a non-null child and takes ownership of it.
    void add(NaCommandBase* child);

    size_t childCount() const { return m_children.size(); }
    NaCommandBase* child(size_t i) const { return m_children[i]; }

    std::wstring m_name;

protected:
    bool doUndo() override;
    bool doRedo() override;

    std::vector<NaCommandBase*> m_children;
};
