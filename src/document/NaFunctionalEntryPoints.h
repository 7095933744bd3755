#pragma once

#include <cstdint>

// The C entry points of the functional plug-in libraries (material effects "vfm_", backgrounds
// "vfb_"). Strings are null-terminated UTF-16. Settings bytes are handed over as a pointer and a
// signed 32-bit size; a plug-in that replaces them in its setup allocates the new buffer through
// the host's vfm_getBuffer / vfb_getBuffer and releases the old one through vfm_releaseBuffer /
// vfb_releaseBuffer, so that both sides use one heap.
//
// Every per-hit entry takes one pointer to a parameter record in the caller's memory; the first
// two fields of every record are the settings pointer (native width) and the settings size
// (32-bit), which the instance writes just before each call.
extern "C" {
using NaPluginGetVersionFn = void (*)(int32_t* major, int32_t* minor);
using NaPluginGetNameFn = void (*)(const char16_t** displayName, const char16_t** key);
using NaPluginLinkFn = void (*)(void* host);
// Returns a one-byte boolean: non-zero when the settings changed.
using NaPluginSetupFn = unsigned char (*)(void** settings, int32_t* settingsSize, int32_t index,
                                          int32_t left, int32_t top, int32_t width, int32_t height);
using NaPluginSettingsFn = void (*)(void* settings, int32_t settingsSize);
using NaPluginRecordFn = void (*)(void* record);
}

// The head that every parameter record starts with.
struct NaPluginRecordHead {
    const void* settings;
    int32_t settingsSize;
};

// Writes the settings pointer and size into the first two fields of a record.
void naWritePluginRecordHead(void* record, const void* settings, int32_t settingsSize);
