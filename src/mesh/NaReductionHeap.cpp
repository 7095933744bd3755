#include "mesh/NaReductionHeap.h"

#include <memory>

namespace {

// Dropped at program exit when it still exists.
std::unique_ptr<NaPrivateHeap>& holder() {
    static std::unique_ptr<NaPrivateHeap> heap;
    return heap;
}

}  // namespace

NaPrivateHeap& getReductionHeap() {
    if (!holder()) holder() = std::make_unique<NaPrivateHeap>(4096);
    return *holder();
}

void destroyReductionHeap() {
    holder().reset();
}

bool hasReductionHeap() {
    return holder() != nullptr;
}
