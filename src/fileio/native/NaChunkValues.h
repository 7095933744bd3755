#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "fileio/native/NaBqtFileIO.h"
#include "foundation/Na3DPoint.h"
#include "foundation/NaBmp.h"

// The values of a record's small chunks, so that a record lists its chunks once and the writer
// and the reader both walk that list. A list is a function template of the record (const when
// writing) and a visitor called as chunk(tag, values...) per chunk, in the order they are
// written. A value is a bool, a u32, a float or double (four bytes), three colour bytes, a string,
// a point, or one of the adapters below for what is stored differently or checked when read.

// A packed 0x00BBGGRR colour, written as a typed colour.
template <class T>
struct NaPackedColour {
    T& value;
};
template <class T>
NaPackedColour(T&) -> NaPackedColour<T>;

// A whole number written as a float; read back, no undefined conversion (not above 0: 0).
template <class T>
struct NaWholeAsFloat {
    T& value;
};
template <class T>
NaWholeAsFloat(T&) -> NaWholeAsFloat<T>;

// A value read no lower than `low` and no higher than `high`.
template <class T, class V>
struct NaClampedValue {
    T& value;
    V low;
    V high;
};
template <class T, class V>
NaClampedValue(T&, V, V) -> NaClampedValue<T, V>;

// A size read as written where it is above 0 (however small: it was taken beside the size of
// what it is for), and as `fallback` where it is 0 or below.
template <class T>
struct NaPositiveOr {
    T& value;
    std::remove_const_t<T> fallback;
};
template <class T>
NaPositiveOr(T&, std::remove_const_t<T>) -> NaPositiveOr<T>;

// A whole number, written as a u32, that breaks the file when read above `limit` (a degree or
// count far beyond anything the figure could hold is refused rather than used).
template <class T, class V>
struct NaRefusedAbove {
    T& value;
    V limit;
};
template <class T, class V>
NaRefusedAbove(T&, V) -> NaRefusedAbove<T, V>;

// A float written as 0 and passed over when read.
struct NaUnusedFloat {};

// A field that the object's own setter takes when read (the setter may refuse the value).
template <class Object, class T, class Setter>
struct NaSetThrough {
    Object& object;
    T& value;
    Setter set;
};
template <class Object, class T, class Setter>
NaSetThrough(Object&, T&, Setter) -> NaSetThrough<Object, T, Setter>;

// A direction, written as a typed direction (a point is written as a typed point).
template <class T>
struct NaDirectionValue {
    T& value;
};
template <class T>
NaDirectionValue(T&) -> NaDirectionValue<T>;

// An image with its width and height before its rows; none is written as an empty image.
template <class Image>
struct NaSizedImage {
    Image* image;
};
template <class Image>
NaSizedImage(Image*) -> NaSizedImage<Image>;

inline void naPutValue(NaBqtFileIO& io, bool v) {
    io.putBool(v);
}
inline void naPutValue(NaBqtFileIO& io, uint32_t v) {
    io.putInt(v);
}
inline void naPutValue(NaBqtFileIO& io, float v) {
    io.putFloat(v);
}
inline void naPutValue(NaBqtFileIO& io, double v) {
    io.putFloat(v);
}
inline void naPutValue(NaBqtFileIO& io, const uint8_t (&rgb)[3]) {
    io.putColor(rgb[0], rgb[1], rgb[2]);
}
inline void naPutValue(NaBqtFileIO& io, const std::wstring& v) {
    io.putString(v);
}
template <class T>
void naPutValue(NaBqtFileIO& io, NaPackedColour<T> v) {
    io.putPackedColor(v.value);
}
template <class T>
void naPutValue(NaBqtFileIO& io, NaWholeAsFloat<T> v) {
    io.putFloat(v.value);
}
template <class T, class V>
void naPutValue(NaBqtFileIO& io, NaClampedValue<T, V> v) {
    naPutValue(io, v.value);
}
template <class T>
void naPutValue(NaBqtFileIO& io, NaPositiveOr<T> v) {
    naPutValue(io, v.value);
}
inline void naPutValue(NaBqtFileIO& io, const Na3DPoint& p) {
    io.putPoint(p.x, p.y, p.z);
}
template <class T, class V>
void naPutValue(NaBqtFileIO& io, NaRefusedAbove<T, V> v) {
    io.putInt(static_cast<uint32_t>(v.value));
}
template <class T>
void naPutValue(NaBqtFileIO& io, NaDirectionValue<T> v) {
    io.putDirection(v.value.x, v.value.y, v.value.z);
}
inline void naPutValue(NaBqtFileIO& io, NaUnusedFloat) {
    io.putFloat(0.0);
}
template <class Object, class T, class Setter>
void naPutValue(NaBqtFileIO& io, NaSetThrough<Object, T, Setter> v) {
    naPutValue(io, v.value);
}
template <class Image>
void naPutValue(NaBqtFileIO& io, NaSizedImage<Image> v) {
    const NaBmp empty;
    const NaBmp& image = v.image ? *v.image : empty;
    io.putInt(image.width);
    io.putInt(image.height);
    io.putImage(image);
}

inline void naGetValue(NaBqtFileIO& io, bool& v) {
    v = io.boolean();
}
inline void naGetValue(NaBqtFileIO& io, uint32_t& v) {
    v = io.u32();
}
inline void naGetValue(NaBqtFileIO& io, float& v) {
    v = io.f32();
}
inline void naGetValue(NaBqtFileIO& io, double& v) {
    v = io.f32();
}
inline void naGetValue(NaBqtFileIO& io, uint8_t (&rgb)[3]) {
    io.color(rgb);
}
inline void naGetValue(NaBqtFileIO& io, std::wstring& v) {
    v = io.string();
}
template <class T>
void naGetValue(NaBqtFileIO& io, NaPackedColour<T> v) {
    v.value = io.packedColor();
}
template <class T>
void naGetValue(NaBqtFileIO& io, NaWholeAsFloat<T> v) {
    const float f = io.f32();
    v.value = !(f > 0.0f) ? 0 : f >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(f);
}
template <class T, class V>
void naGetValue(NaBqtFileIO& io, NaClampedValue<T, V> v) {
    std::remove_const_t<T> read;
    naGetValue(io, read);
    v.value = std::clamp<std::remove_const_t<T>>(read, v.low, v.high);
}
template <class T>
void naGetValue(NaBqtFileIO& io, NaPositiveOr<T> v) {
    std::remove_const_t<T> read;
    naGetValue(io, read);
    v.value = read > 0 ? read : v.fallback;
}
inline void naGetValue(NaBqtFileIO& io, Na3DPoint& p) {
    double v[3];
    io.point(v);
    p = Na3DPoint(v[0], v[1], v[2]);
}
template <class T, class V>
void naGetValue(NaBqtFileIO& io, NaRefusedAbove<T, V> v) {
    const uint32_t read = io.u32();
    if (read > v.limit) NaBqtFileIO::throwBroken();
    v.value = static_cast<std::remove_const_t<T>>(read);
}
template <class T>
void naGetValue(NaBqtFileIO& io, NaDirectionValue<T> v) {
    double d[3];
    io.direction(d);
    v.value = Na3DPoint(d[0], d[1], d[2]);
}
inline void naGetValue(NaBqtFileIO& io, NaUnusedFloat) {
    io.f32();
}
template <class Object, class T, class Setter>
void naGetValue(NaBqtFileIO& io, NaSetThrough<Object, T, Setter> v) {
    std::remove_const_t<T> read;
    naGetValue(io, read);
    (v.object.*v.set)(read);
}
template <class Image>
void naGetValue(NaBqtFileIO& io, NaSizedImage<Image> v) {
    io.readSizedImage(*v.image);
}

// The writer's visitor: one chunk of the values.
struct NaChunkWriter {
    static constexpr bool writes = true;
    NaBqtFileIO& io;
    template <class... Values>
    void operator()(uint16_t tag, const Values&... values) const {
        io.beginChunk(tag);
        (naPutValue(io, values), ...);
        io.endChunk();
    }
};

// The reader's visitor, for the chunk whose tag was just read: where the list has the tag,
// enters the chunk, reads its values and leaves it (what follows them is skipped). A chunk the
// list does not have is left for the caller (found stays false).
struct NaChunkReader {
    static constexpr bool writes = false;
    NaBqtFileIO& io;
    uint16_t tag;
    bool found = false;
    template <class... Values>
    void operator()(uint16_t listed, Values&&... values) {
        if (found || listed != tag) return;
        io.enterChunk();
        (naGetValue(io, values), ...);
        io.leaveChunk();
        found = true;
    }
};

// A chunk the writer writes only when `written` holds; the reader takes it whenever the file has
// it, so a list names it once for both.
template <class Chunk, class... Values>
void naChunkIf(Chunk&& chunk, bool written, uint16_t tag, Values&&... values) {
    if (written || !std::remove_reference_t<Chunk>::writes)
        chunk(tag, std::forward<Values>(values)...);
}

// Reads the chunk whose tag was just read when `list` has it; false leaves it to the caller.
template <class Record, class List>
bool naReadListed(NaBqtFileIO& io, uint16_t tag, Record& record, List list) {
    NaChunkReader read{io, tag};
    list(record, read);
    return read.found;
}

// A plug-in effect of a material or the background: its key chunk, then its settings chunk
// holding the settings bytes in a chunk of their own.
inline void naPutEffect(NaBqtFileIO& io, uint16_t tag, uint16_t keyTag, uint16_t settingsTag,
                        const std::wstring& key, const void* bytes, size_t size) {
    io.beginChunk(tag);
    io.putStringChunk(keyTag, key);
    io.beginChunk(settingsTag);
    io.beginChunk(NaTag::SettingsBytes);
    if (bytes && size > 0) io.putBytes(bytes, size);
    io.endChunk();
    io.endChunk();
    io.endChunk();
}

// Enters an effect's settings chunk and reads the head of the bytes chunk inside it: the number
// of bytes that follow, refused when the file is shorter. The caller reads them and leaves.
inline uint32_t naEnterEffectSettings(NaBqtFileIO& io) {
    io.enterChunk();
    if (io.u16() != NaTag::SettingsBytes) NaBqtFileIO::throwBroken();
    const uint32_t n = io.u32();
    if (n > io.left()) NaBqtFileIO::throwBroken();
    return n;
}
