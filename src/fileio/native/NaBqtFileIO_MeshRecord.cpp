// The triangle-mesh record: points, corner triplets, and per triangle the texture coordinates of
// up to seven channels and an optional sub-material.
#include <cstring>
#include <memory>

#include "document/Na3DViewMaterial.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaFigureRecords.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "mesh/NaTPolyMesh.h"
#include "platform/NaLargePages.h"

namespace {

using TexList = Na3DViewTPolyMesh::TexList;
constexpr int kChannels = Na3DViewTPolyMesh::kChannels;

// Channel tags lie eight apart: channel 0 gives 0x5370 and channel 6 gives 0x53A0. The next step,
// 0x53A8, is already the sub-material tag, and readMesh has the same range written out in its
// test, so the numbering can't grow without changing both.
uint16_t channelTag(int c) {
    return static_cast<uint16_t>(0x5370 + 8 * c);
}

// readMesh returns null for a record without triangles, so such a mesh could not come back from a
// file.
bool meshHasTriangles(Na3DViewFigureBase& f) {
    return static_cast<Na3DViewTPolyMesh&>(f).getTriangleCount() > 0;
}

// Points go out before triangles, because a triangle names its corners by the position of the
// point in the getPoint order used here. Both loops over the points must keep that order.
void writeMesh(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& mesh = static_cast<Na3DViewTPolyMesh&>(f);
    const NaTPolyMesh& solid = *mesh.getSolid();
    io.beginChunk(0x5340);
    io.putBool(mesh.m_smoothDrawing);
    io.putFloat(mesh.m_smoothingAngle);
    io.endChunk();
    io.putIntChunk(0x5348, static_cast<uint32_t>(mesh.m_drawingMethod));

    const int points = solid.getPointCount();
    io.beginChunk(0x5350);
    io.putInt(static_cast<uint32_t>(points));
    // Each point entry is 20 bytes: tag, size 14, typed point.
    uint8_t entry[20] = {0x51, 0x53, 14, 0, 0, 0, 0x20, 0x00};
    for (int i = 0; i < points; ++i) {
        const Na3DPoint& p = *solid.getPoint(i);
        // Coordinates are narrowed to float here, so a mesh read back has float precision even
        // though Na3DPoint is filled from doubles.
        const float v[3] = {static_cast<float>(p.x), static_cast<float>(p.y),
                            static_cast<float>(p.z)};
        // Only bytes 8 to 19 change from point to point; the eight header bytes before them are
        // reused for each entry.
        std::memcpy(entry + 8, v, 12);
        io.putBytes(entry, sizeof entry);
    }
    io.endChunk();

    // The corners' point numbers, in the order the points were written: each point tag is given
    // its number in one array for the time of the record.
    struct Number : NaTSolidBase_AddedData {
        uint32_t value = 0;
    };
    // The tags point into this vector, so it must not grow or move once they are set. It is
    // declared before the Clear object and so is destroyed after it, when no tag points here any
    // more.
    std::vector<Number> numbers(static_cast<size_t>(points));
    // The numbers go from the tags on every way out, a failed write included.
    struct Clear {
        const NaTPolyMesh& solid;
        // The pointers are set to null, not put back to an earlier value, so addedData must be
        // free for this use while a mesh is written.
        ~Clear() {
            for (int i = 0; i < solid.getPointCount(); ++i) solid.getPoint(i)->addedData = nullptr;
        }
    } clear{solid};
    for (int i = 0; i < points; ++i) {
        numbers[static_cast<size_t>(i)].value = static_cast<uint32_t>(i);
        solid.getPoint(i)->addedData = &numbers[static_cast<size_t>(i)];
    }
    // The cast holds only while each point tag carries a Number, that is, between the loop above
    // and the end of this function.
    auto numberOf = [](const NaTPolyMesh::PointTag* p) {
        return static_cast<const Number*>(p->addedData)->value;
    };
    // Settled once for the whole mesh, so that a mesh without coordinates and sub-materials skips
    // the lookups for each triangle.
    const bool plainOnly = !mesh.hasAnyTexCoords() && !mesh.hasSubMaterials();
    const int triangles = solid.getTriangleCount();
    io.beginChunk(0x5360);
    io.putInt(static_cast<uint32_t>(triangles));
    for (int t = 0; t < triangles; ++t) {
        const auto* tag = solid.getTriangleTag(t);
        const uint32_t corners[3] = {numberOf(tag->getCorner(0)), numberOf(tag->getCorner(1)),
                                     numberOf(tag->getCorner(2))};
        bool extra = false;
        if (!plainOnly) {
            // One sub-material or one channel with coordinates is enough to need the long entry,
            // so the search stops at the first hit.
            extra = mesh.getSubMaterial(t) != nullptr;
            for (int c = 0; c < kChannels && !extra; ++c)
                extra = mesh.getTexCoords(t, c) != nullptr;
        }
        if (!extra) {
            // The plain triangle entry: tag, size 12, three corner numbers.
            uint8_t plain[18] = {0x61, 0x53, 12, 0, 0, 0};
            std::memcpy(plain + 6, corners, 12);
            io.putBytes(plain, sizeof plain);
            continue;
        }
        // The same tag as the plain entry, now with child chunks after the 12 corner bytes. The
        // reader tells the two forms apart by the size alone.
        io.beginChunk(0x5361);
        io.putBytes(corners, 12);
        for (int c = 0; c < kChannels; ++c) {
            const NaTriangleTexCoords* r = mesh.getTexCoords(t, c);
            if (!r) continue;
            io.beginChunk(channelTag(c));
            io.putInt(io.textureNumber(r->texture));
            for (int k = 0; k < 3; ++k) io.putPair(r->u[k], r->v[k]);
            io.endChunk();
        }
        if (Na3DViewMaterial* m = mesh.getSubMaterial(t)) io.putIntChunk(0x53A8, io.materialNumber(m));
        io.endChunk();
    }
    io.endChunk();
}

// Owns the coordinate entries as well as the lists while reading. A TexList holds bare pointers,
// so freeing the list alone would leak its entries when a broken file throws halfway.
struct MeshLists {
    std::unique_ptr<TexList> channels[kChannels];
    ~MeshLists() {
        for (auto& list : channels)
            if (list)
                for (NaTriangleTexCoords* r : *list) delete r;
    }
};

// Gathers the chunks into plain arrays first and builds the mesh only after the record is closed,
// so the chunks may come in any order. The caller owns the returned figure.
Na3DViewFigureBase* readMesh(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    // These values stand when the record lacks the matching chunk.
    bool smooth = false;
    double angle = 90.0;
    uint32_t method = 0;
    std::vector<Na3DPoint> points;
    std::vector<int> i0, i1, i2;
    MeshLists lists;
    std::vector<Na3DViewMaterial*> subMaterials;
    bool subMaterialSeen = false;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        switch (tag) {
            case 0x5340:
                io.enterChunk();
                smooth = io.boolean();
                angle = io.f32();
                io.leaveChunk();
                break;
            case 0x5348:
                io.enterChunk();
                method = io.u32();
                io.leaveChunk();
                // Standard, wireframe, outline, surface and edges.
                if (method > 3) NaBqtFileIO::throwBroken();
                break;
            case 0x5350: {
                io.enterChunk();
                const uint32_t n = io.u32();
                // The count is checked at 20 bytes an entry before any memory is reserved for it.
                io.requireItems(n, 20);
                points.clear();
                points.reserve(n);
                // Reserving does not touch the memory, so the advice comes before the first write
                // to it.
                naAdviseLargePages(points.data(), n * sizeof(Na3DPoint));
                for (uint32_t i = 0; i < n; ++i) {
                    // The entry's tag and size are taken as they come: one typed point follows.
                    io.u16();
                    io.u32();
                    double p[3];
                    io.point(p);
                    points.emplace_back(p[0], p[1], p[2]);
                }
                io.leaveChunk();
                break;
            }
            case 0x5360: {
                io.enterChunk();
                const uint32_t n = io.u32();
                // 18 bytes is the smallest triangle entry: 2 for the tag, 4 for the size and 12
                // for the corners. Longer entries only need more.
                io.requireItems(n, 18);
                for (std::vector<int>* list : {&i0, &i1, &i2}) {
                    list->clear();
                    list->reserve(n);
                    naAdviseLargePages(list->data(), n * sizeof(int));
                    // This fills the list with zeros and so touches its pages, which is why it
                    // follows the advice.
                    list->resize(n);
                }
                // Made at the first sub-material: most meshes have none.
                subMaterials.clear();
                // A repeated triangle chunk replaces the earlier one and may have another count.
                // With the flag already set, the list must exist at the new length even if no
                // sub-material follows.
                if (subMaterialSeen) subMaterials.assign(n, nullptr);
                for (auto& list : lists.channels)
                    if (list) {
                        for (NaTriangleTexCoords* r : *list) delete r;
                        list.reset();
                    }
                for (uint32_t t = 0; t < n; ++t) {
                    io.u16();
                    const uint32_t size = io.u32();
                    if (size < 12) NaBqtFileIO::throwBroken();
                    // The tag and size are already read, so the size is handed over instead of
                    // being read again.
                    io.enterChunk(size);
                    uint32_t c3[3];
                    if (!io.readBytes(c3, 12)) NaBqtFileIO::throwBroken();
                    // Corner numbers beyond the points are refused by the rebuild, which drops
                    // their triangle; the number itself must at least be an int.
                    if (c3[0] > 0x7FFFFFFF || c3[1] > 0x7FFFFFFF || c3[2] > 0x7FFFFFFF)
                        NaBqtFileIO::throwBroken();
                    i0[t] = static_cast<int>(c3[0]);
                    i1[t] = static_cast<int>(c3[1]);
                    i2[t] = static_cast<int>(c3[2]);
                    if (size > 12) {
                        uint16_t child;
                        while (io.nextChild(child)) {
                            // Tag 0x5380, for example, lies 0x10 past the first, a multiple of 8,
                            // and gives channel 2. A tag between two steps, such as 0x5374, is
                            // skipped as unknown.
                            if (child >= 0x5370 && child <= 0x53A0 && (child - 0x5370) % 8 == 0) {
                                const int c = (child - 0x5370) / 8;
                                io.enterChunk();
                                // Held by a unique_ptr until it is stored, so that a throw while
                                // reading the pairs frees it.
                                auto r = std::make_unique<NaTriangleTexCoords>();
                                r->texture = io.textureOrNone(io.u32());
                                for (int k = 0; k < 3; ++k)
                                    if (!io.readPair(r->u[k], r->v[k])) NaBqtFileIO::throwBroken();
                                io.leaveChunk();
                                if (!lists.channels[c])
                                    lists.channels[c] = std::make_unique<TexList>(n, nullptr);
                                // A second chunk for the same channel and triangle replaces the
                                // first; deleting the usual null entry does nothing.
                                delete (*lists.channels[c])[t];
                                (*lists.channels[c])[t] = r.release();
                            } else if (child == 0x53A8) {
                                io.enterChunk();
                                const uint32_t number = io.u32();
                                io.leaveChunk();
                                if (subMaterials.empty()) subMaterials.assign(n, nullptr);
                                // Number 0 means no sub-material and is not looked up.
                                subMaterials[t] = number ? io.materialByNumber(number) : nullptr;
                                subMaterialSeen = true;
                            } else {
                                io.skipChunk();
                            }
                        }
                    }
                    io.leaveChunk();
                }
                io.leaveChunk();
                break;
            }
            default: io.skipChunk(); break;
        }
    }
    io.leaveChunk();

    auto solid = std::make_unique<NaTPolyMesh>();
    std::vector<bool> accepted;
    if (i0.empty() || !solid->setIndexedTriangles(accepted, points, i0, i1, i2) ||
        solid->getTriangleCount() == 0)
        return nullptr;  // a mesh without triangles is no figure
    // Triangles the rebuild refused take their coordinates and sub-materials with them, so that
    // entry k belongs to triangle k of the rebuilt mesh again.
    if (static_cast<int>(accepted.size()) != solid->getTriangleCount()) {
        // Kept entries move down in place; k never passes i, so no unread entry is overwritten.
        // With accepted = {1, 0, 1}, entry 0 stays, entry 1 is dropped, entry 2 moves to place 1
        // and the list ends with length 2.
        auto compact = [&accepted](auto& list, auto drop) {
            size_t k = 0;
            for (size_t i = 0; i < list.size(); ++i) {
                if (accepted[i])
                    list[k++] = list[i];
                else
                    drop(list[i]);
            }
            list.resize(k);
        };
        for (auto& list : lists.channels)
            if (list) compact(*list, [](NaTriangleTexCoords* r) { delete r; });
        // The lists only refer to materials, so dropping an entry frees nothing.
        if (subMaterialSeen) compact(subMaterials, [](Na3DViewMaterial*) {});
    }
    auto figure = std::make_unique<Na3DViewTPolyMesh>();
    figure->m_drawingMethod = static_cast<int>(method);
    // The geometry goes in before the coordinate and sub-material lists, which are indexed by its
    // triangles.
    figure->setGeometry(solid.release());
    figure->setMaterial(st.material());
    figure->m_smoothingAngle = angle;
    figure->setSmoothDrawing(smooth);
    // Releasing a list hands its entries over too, and MeshLists then finds a null pointer and
    // leaves them alone.
    for (int c = 0; c < kChannels; ++c)
        if (lists.channels[c]) figure->setTexCoords(lists.channels[c].release(), c);
    if (subMaterialSeen) figure->setSubMaterials(subMaterials);
    st.finish(figure.get());
    return figure.release();
}

// Adds the textures and sub-materials the triangles refer to; the sets absorb repeats. The
// figure's own material is not added here.
void collectMesh(Na3DViewFigureBase& f, std::unordered_set<const Na3DViewMaterial*>& materials,
                 std::unordered_set<const NaOpenGLTexture*>& textures) {
    auto& mesh = static_cast<Na3DViewTPolyMesh&>(f);
    const int n = mesh.getTriangleCount();
    for (int c = 0; c < kChannels; ++c) {
        const TexList* list = mesh.getTexList(c);
        if (!list) continue;
        for (const NaTriangleTexCoords* r : *list)
            if (r && r->texture) textures.insert(r->texture);
    }
    if (mesh.hasSubMaterials())
        for (int t = 0; t < n; ++t)
            if (Na3DViewMaterial* m = mesh.getSubMaterial(t)) materials.insert(m);
}

}  // namespace

// The functions listed here cast the base reference without a check, so this entry may serve only
// figures that are Na3DViewTPolyMesh objects.
void NaFigureRecords::appendMeshKind(std::vector<NaFigureRecordKind>& kinds) {
    kinds.push_back({kFigTriangleMesh, NaTag::PolyMeshFigure, true, true, meshHasTriangles,
                     writeMesh, readMesh, collectMesh, nullptr, nullptr});
}
