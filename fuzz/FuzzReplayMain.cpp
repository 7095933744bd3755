// Every fuzz target built with the normal compiler into one program that feeds a target each file
// of a folder once, in name order, as libFuzzer does when it replays a corpus: CTest runs each
// target over its seeds, so that a change that breaks a target's build or its seeds is seen.
//
//   fuzz_replay <target> <folder>      e.g. fuzz_replay fuzz_dxf fuzz/corpus/dxf
//
// The build gives each target's entry points names of their own (fuzz/CMakeLists.txt) and lists
// them in FuzzReplayTargets.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using TestOneInput = int (*)(const uint8_t* data, size_t size);
using Initialize = int (*)(int* argc, char*** argv);

#define VELMORA_FUZZ_TARGET(target) extern "C" int naFuzzTest_##target(const uint8_t*, size_t);
#define VELMORA_FUZZ_INITIALIZE(target, unit) extern "C" int naFuzzInit_##unit(int*, char***);
#include "FuzzReplayTargets.h"
#undef VELMORA_FUZZ_TARGET
#undef VELMORA_FUZZ_INITIALIZE

namespace {

struct Target {
    const char* name;
    TestOneInput test;
    Initialize init = nullptr;
};

std::vector<Target> targets() {
    std::vector<Target> all;
#define VELMORA_FUZZ_TARGET(target) all.push_back({#target, naFuzzTest_##target});
#define VELMORA_FUZZ_INITIALIZE(target, unit) \
    for (Target& t : all)                     \
        if (std::string(t.name) == #target) t.init = naFuzzInit_##unit;
#include "FuzzReplayTargets.h"
#undef VELMORA_FUZZ_TARGET
#undef VELMORA_FUZZ_INITIALIZE
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Target> all = targets();
    const auto target = argc == 3 ? std::find_if(all.begin(), all.end(),
                                                 [&](const Target& t) {
                                                     return std::string(t.name) == argv[1];
                                                 })
                                  : all.end();
    if (target == all.end()) {
        std::fprintf(stderr, "usage: %s <target> <folder of inputs>\ntargets:", argv[0]);
        for (const Target& t : all) std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> inputs;
    for (const fs::directory_entry& e : fs::directory_iterator(argv[2], ec))
        if (e.is_regular_file()) inputs.push_back(e.path());
    if (ec || inputs.empty()) {
        std::fprintf(stderr, "%s: no inputs in %s\n", argv[1], argv[2]);
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    if (target->init) target->init(&argc, &argv);
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::printf("%s %s (%zu bytes)\n", target->name, p.filename().c_str(), bytes.size());
        std::fflush(stdout);
        target->test(bytes.data(), bytes.size());
    }
    std::printf("%s: %zu inputs replayed\n", target->name, inputs.size());
    return 0;
}
