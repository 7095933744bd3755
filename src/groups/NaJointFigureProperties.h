#pragma once

#include <string>
#include <vector>

class Na3DViewFigureBase;

// The text the attribute command shows for several joint figures: the number of joints, then
// one line per joint kind present ("1個の移動関節" ...), each line ending in CR LF.
std::wstring naJointKindsText(const std::vector<Na3DViewFigureBase*>& figures);
