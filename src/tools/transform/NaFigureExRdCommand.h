#pragma once

#include "document/NaCommandComposite.h"

// One use of the scale tool: the records of the figures it scaled, under the tool's name.
class NaFigureExRdCommand : public NaCommandComposite {
public:
    NaFigureExRdCommand() : NaCommandComposite(L"図形の拡大／縮小") {}
};
