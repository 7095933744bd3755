#pragma once

#include <cstdint>

#include "mesh/NaTSolidBase.h"

// The cutting's record on a triangle: its region (-1 while unassigned), whether it is to be
// erased (unlock erases the triangles with the flag 1) and its keep/drop vote.
class NaTSForCutting_TAddedDataForCut : public NaTSolidBase_AddedData {
public:
    int32_t region = -1;
    uint8_t erase = 0;
    int8_t vote = 0;
};
