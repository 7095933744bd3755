/*
 * Shares one host pointer, which it never deletes, among all threads.
 */
#include "render/NaFunctionalMaterialHost.h"

#include <atomic>

namespace {
std::atomic<const NaFunctionalMaterialHost*> g_host{nullptr};
}  // namespace

// The release store pairs with installed()'s acquire load, so readers see the host fully built.
void NaFunctionalMaterialHost::install(const NaFunctionalMaterialHost* host) {
    g_host.store(host, std::memory_order_release);
}

const NaFunctionalMaterialHost* NaFunctionalMaterialHost::installed() {
    return g_host.load(std::memory_order_acquire);
}
