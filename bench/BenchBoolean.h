#pragma once
// What the Boolean benchmarks share: the peak resident memory an operation reaches, and the
// move of two solids into the kernel's coordinates as the Boolean command makes it.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "commands/NaBooleanCommand.h"
#include "mesh/NaTSolidBase.h"

// A line of /proc/self/status in MB (0 without /proc).
inline double benchStatusMB(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0) return std::atof(line.c_str() + n) / 1024.0;
    return 0;
}

// Sets the process's peak resident memory back to what it holds now, and returns that: the
// peak an operation reaches above it is then benchStatusMB("VmHWM:") less it.
inline double benchResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return benchStatusMB("VmRSS:");
}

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
