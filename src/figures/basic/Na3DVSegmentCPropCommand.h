#pragma once

#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/NaHolderPropCommand.h"

// The undo record of a segment's property change: ends, radius, material, group, shown flag and
// selection.
class Na3DVSegmentCPropCommand : public NaHolderPropCommand<Na3DViewSegment> {
public:
    using NaHolderPropCommand::NaHolderPropCommand;
    void getName(std::wstring& name) const override { name = L"線分の属性の変更"; }
};
