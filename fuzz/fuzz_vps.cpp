// Feeds arbitrary bytes to the posture file reader: it must refuse what does not fit, trust no
// length, build no cycle among the groups, and give back only groups it can write again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/Na3DViewFigureGroup.h"
#include "groups/NaPoseFileIO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Na3DViewFigureGroup*> raw;
    const int r = NaPoseFileIO::decode(data, size, raw);
    std::vector<std::unique_ptr<Na3DViewFigureGroup>> groups;
    for (Na3DViewFigureGroup* g : raw) groups.emplace_back(g);
    if (r != 0 && !groups.empty()) __builtin_trap();
    for (const auto& g : groups) {
        // Every chain of parents ends within the file's groups.
        size_t steps = 0;
        for (Na3DViewFigureGroup* p = g->m_parent; p; p = p->m_parent)
            if (++steps > groups.size()) __builtin_trap();
    }
    if (!groups.empty() && !groups.front()->m_parent) {
        const std::vector<uint8_t> again = NaPoseFileIO::encode(groups.front().get());
        std::vector<Na3DViewFigureGroup*> back;
        if (NaPoseFileIO::decode(again.data(), again.size(), back) != 0) __builtin_trap();
        for (Na3DViewFigureGroup* g : back) delete g;
    }
    return 0;
}
