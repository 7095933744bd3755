/*
 * Holds one binder pointer, atomic so that threads can read it during a change.
 */
#include "fileio/native/NaNativeHooks.h"

#include <atomic>

namespace {
std::atomic<NaPluginKeyBinder*> g_binder{nullptr};
}

void NaPluginKeyBinder::install(NaPluginKeyBinder* binder) {
    g_binder = binder;
}

NaPluginKeyBinder* NaPluginKeyBinder::installed() {
    return g_binder;
}
