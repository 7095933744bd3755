// The subdivision-surface record: display settings and the control mesh (vertices with their cusp
// flags, polygons with their edge creases, per-corner texture coordinates of seven channels and
// an optional sub-material). The refined display mesh is rebuilt after reading.
#include <memory>

#include "document/Na3DViewMaterial.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "subdiv/edit/NaSDivSurfFigure.h"

namespace {

// Converts a subdivision-surface figure to and from its file record. Writing puts the display
// settings, then the vertices, then the polygons with their optional children, leaving out
// whatever equals the reader's default. Reading gathers the chunks in whatever order they come
// into parallel vectors, checks the corner numbers, and only then builds the control mesh and the
// figure around it. A further function collects the sub-materials and textures the polygons refer
// to, which the record names by number. The functions reach the rest of the program through the
// kind entry appended at the end.
constexpr int kSubdivChannels = 7;

uint16_t subdivChannelTag(int c) {
    // Channel 0 gives 0x6410 and channel 6 gives 0x6470. readFace does the reverse, so both must
    // change together.
    return static_cast<uint16_t>(0x6410 + 0x10 * c);
}

// Covers the missing mesh as well as the empty one. writeSubdiv dereferences the control mesh
// without a test, so it may be called only for a figure that has one.
bool hasFaces(Na3DViewFigureBase& f) {
    const NaSDivSurfFigure* mesh = static_cast<Na3DViewSDivSurf&>(f).controlMesh();
    return mesh && mesh->faceCount() > 0;
}

void writeSubdiv(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& figure = static_cast<Na3DViewSDivSurf&>(f);
    const NaSDivSurfFigure& mesh = *figure.controlMesh();
    io.putBoolChunk(0x6100, figure.smoothDrawing());
    io.putIntChunk(0x6108, static_cast<uint32_t>(figure.displayMode()));
    io.putIntChunk(0x6110, static_cast<uint32_t>(figure.level()));

    std::vector<Na3DPoint> points;
    mesh.getVertexPositions(points);
    std::vector<bool> cusps;
    mesh.getCuspFlags(cusps);
    io.beginChunk(0x6200);
    // The count comes before the entries, because the reader loops by it and not until the chunk
    // ends.
    io.putInt(static_cast<uint32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        io.beginChunk(0x6210);
        io.putPoint(points[i].x, points[i].y, points[i].z);
        // Only set flags are stored; a vertex without this child reads back as no cusp.
        if (i < cusps.size() && cusps[i]) io.putBoolChunk(0x6211, true);
        io.endChunk();
    }
    io.endChunk();

    std::vector<std::vector<int>> ids;
    std::vector<NaSubdivTexArray> tex;
    std::vector<int64_t> subMaterials;
    mesh.getFaceData(ids, tex, subMaterials);
    std::vector<std::vector<unsigned char>> creases;
    mesh.getFaceCreaseFlags(creases);
    io.beginChunk(0x6300);
    io.putInt(static_cast<uint32_t>(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        const std::vector<int>& face = ids[i];
        io.beginChunk(0x6310);
        io.putInt(static_cast<uint32_t>(face.size()));
        // Corners are zero-based positions in the vertex list written above, so the order of that
        // list matters.
        for (int v : face) io.putInt(static_cast<uint32_t>(v));
        if (i < creases.size()) {
            // A face without any creased edge gets no crease chunk, which the reader reports as
            // hasCrease false. When the chunk is written, the reader takes one byte per corner
            // from it, so the flag list has to be as long as the face.
            bool any = false;
            for (unsigned char c : creases[i]) any = any || c != 0;
            if (any) {
                io.beginChunk(0x6318);
                for (unsigned char c : creases[i]) io.putByte(c ? 1 : 0);
                io.endChunk();
            }
        }
        if (i < tex.size())
            for (int c = 0; c < kSubdivChannels && c < static_cast<int>(tex[i].size()); ++c) {
                const Na3DSubdivSurface_TexData* t = tex[i][static_cast<size_t>(c)].get();
                // A channel the face doesn't use is simply absent, and stays null on reading.
                if (!t) continue;
                io.beginChunk(subdivChannelTag(c));
                io.putInt(io.textureNumber(Na3DViewSDivSurf::textureOf(t->texture)));
                // Exactly one pair per corner is written, since the reader expects that many.
                // Short lists are filled with zeros: with four corners and three u values, the
                // last corner gets u = 0.
                for (size_t j = 0; j < face.size(); ++j)
                    io.putPair(j < t->u.size() ? t->u[j] : 0.0f, j < t->v.size() ? t->v[j] : 0.0f);
                io.endChunk();
            }
        // Zero stands for no sub-material, and the chunk is then left out.
        if (i < subMaterials.size() && subMaterials[i] != 0)
            io.putIntChunk(0x6478,
                           io.materialNumber(Na3DViewSDivSurf::materialOf(subMaterials[i])));
        io.endChunk();
    }
    io.endChunk();
}

// One face entry after its tag: n, the n vertex numbers and the optional children.
void readFace(NaBqtFileIO& io, std::vector<int>& ids, NaSubdivTexArray& tex,
              std::vector<bool>& crease, bool& hasCrease, int64_t& subMaterial) {
    // The caller has already taken the entry's tag; this function enters and leaves the chunk
    // itself.
    io.enterChunk();
    const uint32_t n = io.u32();
    // The announced corner count is checked at four bytes each before ids is sized by it.
    io.requireItems(n, 4);
    ids.resize(n);
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t v = io.u32();
        // A larger number would not fit the int it is stored in. Whether it names an existing
        // vertex is checked later in readSubdiv, when the vertices are known.
        if (v > 0x7FFFFFFF) NaBqtFileIO::throwBroken();
        ids[k] = static_cast<int>(v);
    }
    crease.assign(n, false);
    hasCrease = false;
    subMaterial = 0;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (tag == 0x6318) {
            io.enterChunk();
            io.requireItems(n, 1);
            // Only the value 1 marks a crease; other bytes count as none. hasCrease tells that the
            // chunk was there, even if no edge in it is creased.
            for (uint32_t k = 0; k < n; ++k) crease[k] = io.byte() == 1;
            io.leaveChunk();
            hasCrease = true;
        } else if (tag >= 0x6410 && tag <= 0x6470 && (tag & 0xF) == 0) {
            // The tests above let through only multiples of 0x10 from the first tag to the last,
            // so the index lies between 0 and 6. For example, 0x6430 gives channel 2.
            const int c = (tag - 0x6410) / 0x10;
            io.enterChunk();
            NaOpenGLTexture* texture = io.textureOrNone(io.u32());
            io.requireItems(n, 10);
            std::vector<float> u(n), v(n);
            for (uint32_t k = 0; k < n; ++k)
                if (!io.readPair(u[k], v[k])) NaBqtFileIO::throwBroken();
            io.leaveChunk();
            // The channel slots are made at the first channel met, so a face without texture
            // coordinates keeps an empty array. A channel given twice keeps the later one.
            if (tex.empty()) tex.resize(kSubdivChannels);
            tex[static_cast<size_t>(c)] = std::make_unique<Na3DSubdivSurface_TexData>(
                Na3DViewSDivSurf::referenceOf(texture), std::move(u), std::move(v));
        } else if (tag == 0x6478) {
            io.enterChunk();
            const uint32_t number = io.u32();
            io.leaveChunk();
            subMaterial = number ? Na3DViewSDivSurf::subMaterialOf(io.materialByNumber(number)) : 0;
        } else {
            io.skipChunk();
        }
    }
    io.leaveChunk();
}

// Returns a new figure that the caller owns, or null when the record holds no usable faces. Broken
// data throws instead.
Na3DViewFigureBase* readSubdiv(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    // A record without the display settings reads with smooth drawing off and level 1.
    bool smooth = false;
    uint32_t mode = 0, level = 1;
    std::vector<Na3DPoint> points;
    std::vector<bool> cusps;
    std::vector<std::vector<int>> faces;
    std::vector<NaSubdivTexArray> tex;
    std::vector<std::vector<bool>> creases;
    std::vector<bool> creased;
    std::vector<int64_t> subMaterials;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        switch (tag) {
            case 0x6100:
                io.enterChunk();
                smooth = io.boolean();
                io.leaveChunk();
                break;
            case 0x6108:
                io.enterChunk();
                mode = io.u32();
                io.leaveChunk();
                break;
            case 0x6110:
                io.enterChunk();
                level = io.u32();
                io.leaveChunk();
                break;
            case 0x6200: {
                io.enterChunk();
                const uint32_t n = io.u32();
                // Each entry is at least its tag, size and typed point.
                io.requireItems(n, 20);
                points.clear();
                // Sized together with the points, so that each vertex has a flag, false unless its
                // entry says otherwise. A second vertex chunk would replace the first one
                // entirely.
                cusps.assign(n, false);
                points.reserve(n);
                for (uint32_t i = 0; i < n; ++i) {
                    io.u16();  // the entry's tag is taken as it comes
                    io.enterChunk();
                    double p[3];
                    io.point(p);
                    points.emplace_back(p[0], p[1], p[2]);
                    uint16_t child;
                    while (io.nextChild(child)) {
                        if (child == 0x6211) {
                            io.enterChunk();
                            cusps[i] = io.byte() == 1;
                            io.leaveChunk();
                        } else {
                            io.skipChunk();
                        }
                    }
                    io.leaveChunk();
                }
                io.leaveChunk();
                break;
            }
            case 0x6300: {
                io.enterChunk();
                const uint32_t n = io.u32();
                // Each entry is at least its tag, size and corner count.
                io.requireItems(n, 10);
                // These five vectors run in parallel, one element per polygon, and are all reset
                // so that nothing from an earlier polygon chunk remains.
                faces.assign(n, {});
                tex.clear();
                tex.resize(n);
                creases.assign(n, {});
                creased.assign(n, false);
                subMaterials.assign(n, 0);
                for (uint32_t i = 0; i < n; ++i) {
                    // The entry's tag must be consumed here, because readFace starts at the
                    // chunk's size.
                    io.u16();
                    bool hasCrease = false;
                    std::vector<bool> crease;
                    readFace(io, faces[i], tex[i], crease, hasCrease, subMaterials[i]);
                    if (hasCrease) {
                        // Faces without a crease chunk keep an empty list and are passed over when
                        // the flags are set below.
                        creases[i] = std::move(crease);
                        creased[i] = true;
                    }
                }
                io.leaveChunk();
                break;
            }
            default:
                io.skipChunk();
                break;
        }
    }
    // The corner numbers can be checked only from here on, since the polygons may have come before
    // the vertices.
    io.leaveChunk();

    // A corner naming no vertex is a lying file, not a mesh to drop quietly.
    for (const std::vector<int>& face : faces)
        for (int v : face)
            if (static_cast<size_t>(v) >= points.size()) NaBqtFileIO::throwBroken();
    auto mesh = std::make_unique<NaSDivSurfFigure>(kSubdivChannels);
    if (faces.empty() || !mesh->setFaceData(points, faces, std::move(tex), subMaterials) ||
        mesh->faceCount() == 0)
        return nullptr;  // a control mesh without faces is no figure
    // Cusp and crease flags are addressed by vertex and face number, so they follow once the faces
    // are in and the tables rebuilt.
    mesh->rebuildIndexTables();
    // setCuspFlags takes vertex numbers with matching flags, so every vertex is listed: three
    // points give 0, 1, 2.
    std::vector<int> all(points.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    mesh->setCuspFlags(all, cusps);
    for (size_t i = 0; i < creases.size(); ++i)
        if (creased[i]) mesh->setFaceCreaseFlags(creases[i], static_cast<int>(i));

    auto figure = std::make_unique<Na3DViewSDivSurf>();
    // An unknown mode falls back to 0, while a level that is too high is cut to the highest
    // allowed. Mode 9 becomes 0, but level 12 becomes 8.
    figure->setDisplayMode(mode > 6 ? 0 : static_cast<int>(mode));
    figure->setLevel(level > 8 ? 8 : static_cast<int>(level));
    figure->setSmoothDrawing(smooth);
    // Taking the mesh builds the display mesh at the level just set.
    figure->setGeometry(mesh.release());
    figure->setMaterial(st.material());
    st.finish(figure.get());
    return figure.release();
}

// Adds what writeSubdiv stores by number for the faces: their textures and sub-materials. The sets
// absorb repeats, so faces sharing a texture add it once. The figure's own material is not added
// here.
void collectSubdiv(Na3DViewFigureBase& f, std::unordered_set<const Na3DViewMaterial*>& materials,
                   std::unordered_set<const NaOpenGLTexture*>& textures) {
    const NaSDivSurfFigure* mesh = static_cast<Na3DViewSDivSurf&>(f).controlMesh();
    // Unlike writeSubdiv, this accepts a figure without a control mesh and adds nothing.
    if (!mesh) return;
    std::vector<std::vector<int>> ids;
    std::vector<NaSubdivTexArray> tex;
    std::vector<int64_t> subMaterials;
    mesh->getFaceData(ids, tex, subMaterials);
    for (const NaSubdivTexArray& channels : tex)
        for (const auto& t : channels)
            if (t && t->texture) textures.insert(Na3DViewSDivSurf::textureOf(t->texture));
    for (int64_t m : subMaterials)
        if (m) materials.insert(Na3DViewSDivSurf::materialOf(m));
}

}  // namespace

void NaFigureRecords::appendSubdivKind(std::vector<NaFigureRecordKind>& kinds) {
    // The entry ties the figure kind to its tag and functions. The last two hooks are the ones the
    // part-reference kind uses to find and bind its part; a subdivision surface refers to no part,
    // so they are null.
    kinds.push_back({kFigSubdivisionSurface, NaTag::SubdivSurfaceFigure, true, true, hasFaces,
                     writeSubdiv, readSubdiv, collectSubdiv, nullptr, nullptr});
}
