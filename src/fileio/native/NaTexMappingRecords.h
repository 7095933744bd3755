#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "fileio/native/NaBqtFileIO.h"

class NaOpenGLTexture;

// The texture mappings of a figure's channels (height fields, NURBS surfaces): one container
// chunk holding, per mapped channel c, a chunk tagged container + 1 + c with the texture's number,
// the offsets and the scales. Mapping is any struct with texture, offsetU, offsetV, scaleU and
// scaleV; Figure gives hasTexture() and getTexture(channel).

template <int Channels, class Figure>
void naWriteTexMappings(NaBqtFileIO& io, uint16_t container, const Figure& figure) {
    if (!figure.hasTexture()) return;
    io.beginChunk(container);
    for (int c = 0; c < Channels; ++c) {
        const auto* m = figure.getTexture(c);
        if (!m) continue;
        io.beginChunk(static_cast<uint16_t>(container + 1 + c));
        io.putInt(io.textureNumber(m->texture));
        io.putFloat(m->offsetU);
        io.putFloat(m->offsetV);
        io.putFloat(m->scaleU);
        io.putFloat(m->scaleV);
        io.endChunk();
    }
    io.endChunk();
}

// Reads the container chunk whose tag was just read; a later chunk of a channel replaces an
// earlier one, chunks of no channel are skipped.
template <int Channels, class Mapping>
void naReadTexMappings(NaBqtFileIO& io, uint16_t container,
                       std::unique_ptr<Mapping> (&mappings)[Channels]) {
    io.enterChunk();
    uint16_t t;
    while (io.nextChild(t)) {
        if (t <= container || t > container + Channels) {
            io.skipChunk();
            continue;
        }
        io.enterChunk();
        auto m = std::make_unique<Mapping>();
        m->texture = io.textureOrNone(io.u32());
        m->offsetU = io.f32();
        m->offsetV = io.f32();
        m->scaleU = io.f32();
        m->scaleV = io.f32();
        io.leaveChunk();
        mappings[t - container - 1] = std::move(m);
    }
    io.leaveChunk();
}

// Adds the textures of the figure's mapped channels.
template <int Channels, class Figure>
void naCollectTexMappings(const Figure& figure,
                          std::unordered_set<const NaOpenGLTexture*>& textures) {
    for (int c = 0; c < Channels; ++c)
        if (const auto* m = figure.getTexture(c); m && m->texture) textures.insert(m->texture);
}
