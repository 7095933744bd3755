#pragma once

#include <cstdint>

class NaBmp;
class NaBqmManager;
struct NaNativeBackgroundEffect;

// What the native format asks of the layers above it. Each has a null default: without it the
// format works on the document alone.

// The picture of the main view that a document carries as its preview (the views provide it).
class NaPreviewSource {
public:
    virtual ~NaPreviewSource() = default;
    // Draws the main view into `image`; false when it cannot.
    virtual bool renderPreview(NaBmp& image) = 0;
};

// Binds the plug-in keys that documents store to the loaded functional plug-ins (the materials
// layer implements it). An effect whose key no plug-in reports stays unbound: the document keeps
// its key and settings bytes and writes them back unchanged.
class NaPluginKeyBinder {
public:
    virtual ~NaPluginKeyBinder() = default;
    virtual bool bindMaterialEffect(NaBqmManager& effect) = 0;
    virtual bool bindBackground(NaNativeBackgroundEffect& background) = 0;

    // The process-wide binder (null until the materials layer installs one).
    static void install(NaPluginKeyBinder* binder);
    static NaPluginKeyBinder* installed();
};

// Progress of a read: called on the reading thread at most once per 50000 bytes, with the bytes
// handed out so far (never above `total`) and the expected total.
class NaReadProgress {
public:
    virtual ~NaReadProgress() = default;
    virtual void report(uint64_t shown, uint64_t total) = 0;
};
