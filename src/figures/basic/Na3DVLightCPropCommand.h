#pragma once

#include "figures/basic/Na3DViewLight.h"
#include "figures/basic/NaHolderPropCommand.h"

// The undo record of a light's property change: every light value, the target and the
// selection (a light's `assign` takes only its light values and target).
class Na3DVLightCPropCommand : public NaHolderPropCommand<Na3DViewLight> {
public:
    using NaHolderPropCommand::NaHolderPropCommand;
    void getName(std::wstring& name) const override { name = L"光源の属性の変更"; }
};
