#pragma once

#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/NaHolderPropCommand.h"

// The undo record of an arc's property change: the arc, render radius, material, group, shown
// flag and selection.
class Na3DVArcCPropCommand : public NaHolderPropCommand<Na3DViewArc> {
public:
    using NaHolderPropCommand::NaHolderPropCommand;
    void getName(std::wstring& name) const override { name = L"円弧図形の属性の変更"; }
};
