#pragma once

#include "document/NaChangeGroupPropCommand.h"

// The record of a joint value change: the properties and the members' bind matrices of every node
// the change re-evaluated (a pose change moves no bone point), swapped back and forth. Always a child of a named composite (its own name is
// empty).
class NaMoveJointCommand : public NaChangeGroupPropCommand {
public:
    explicit NaMoveJointCommand(CTalvixDoc* document)
        : NaChangeGroupPropCommand(document, false, true) {
        m_watchesFusion = false;
        m_bindMatricesOnly = true;
    }
    void getName(std::wstring& name) const override { name.clear(); }
};
