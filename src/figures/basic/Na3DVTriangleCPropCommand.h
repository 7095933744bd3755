#pragma once

#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaHolderPropCommand.h"

// The undo record of a triangle's property change: corners, mapping, material, group, shown
// flag and selection.
class Na3DVTriangleCPropCommand : public NaHolderPropCommand<Na3DViewTriangle> {
public:
    using NaHolderPropCommand::NaHolderPropCommand;
    void getName(std::wstring& name) const override { name = L"三角形の属性の変更"; }
};
