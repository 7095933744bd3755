#pragma once

#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/NaHolderPropCommand.h"

// The undo record of a point's property change: the position, radius, material, group and
// shown flag, and the selection.
class Na3DVPointCPropCommand : public NaHolderPropCommand<Na3DViewPoint> {
public:
    using NaHolderPropCommand::NaHolderPropCommand;
    void getName(std::wstring& name) const override { name = L"点の属性の変更"; }
};
