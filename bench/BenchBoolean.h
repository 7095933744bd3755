#pragma once
// What the Boolean benchmarks share: the move of two solids into the kernel's coordinates as
// the Boolean command makes it (their memory readings come from BenchGrowth.h).

#include "BenchGrowth.h"
#include "commands/NaBooleanCommand.h"
#include "mesh/NaTSolidBase.h"

// Both solids moved into the kernel's coordinates as the Boolean command moves them.
inline void benchBooleanNormalise(NaTSolidBase<char>& a, NaTSolidBase<char>& b) {
    double box[2][6];
    NaTSolidBase<char>* solids[2] = {&a, &b};
    for (int k = 0; k < 2; ++k)
        solids[k]->getBoundingBox(box[k][0], box[k][1], box[k][2], box[k][3], box[k][4], box[k][5]);
    NaBooleanCommand::Normalisation map;
    if (!NaBooleanCommand::normalisation(map, box[0], box[1])) return;
    for (NaTSolidBase<char>* s : solids) {
        for (int i = 0; i < s->getPointCount(); ++i) {
            Na3DPoint& p = *s->getPoint(i);
            p = (p - map.centre) * map.scale;
        }
        s->recalcBoundingBox();
    }
}
