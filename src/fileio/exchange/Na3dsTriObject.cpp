// 3DS triangle objects (chunk 0x4100): points, faces, material groups and mapping coordinates
// become mesh figures, one per material group whose material is known, or one for the whole
// object when it has no material groups.
#include <memory>

#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "fileio/exchange/Na3dsReaderDetail.h"
#include "fileio/exchange/NaExchangeAdditions.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaFinitePoint.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMesh.h"

namespace Na3ds {

namespace {

// The mesh channel each of a material's map slots fills: 0xA200 standard, 0xA204 transparency,
// 0xA210 gloss, 0xA220 reflectivity, 0xA230 bump.
constexpr int kSlotChannel[5] = {0, 2, 3, 4, 1};

struct MaterialGroup {
    std::wstring name;
    std::vector<int> faces;
};

// The solid of the triangles (a, b, c); accepted gets one flag per triangle. Triangles the
// indexed build refuses (a side used a third time, or twice the same way) are tried once more
// one at a time, joined by position, so that only what no solid can hold is lost.
std::unique_ptr<NaTPolyMesh> buildSolid(std::vector<bool>& accepted,
                                        const std::vector<Na3DPoint>& points,
                                        const std::vector<int>& a, const std::vector<int>& b,
                                        const std::vector<int>& c) {
    auto solid = std::make_unique<NaTPolyMesh>();
    if (a.empty()) return solid;
    solid->setIndexedTriangles(accepted, points, a, b, c);
    bool allTaken = accepted.size() == a.size();
    for (bool ok : accepted) allTaken = allTaken && ok;
    if (allTaken) return solid;
    solid->clear();
    accepted.assign(a.size(), false);
    for (std::size_t i = 0; i < a.size(); ++i)
        accepted[i] = solid->addTriangle(
            Na3DTriangle(points[static_cast<std::size_t>(a[i])],
                         points[static_cast<std::size_t>(b[i])],
                         points[static_cast<std::size_t>(c[i])]),
            0);
    solid->lock();
    return solid;
}

}  // namespace

void Reader::readTriObject(const Chunk& object) {
    std::vector<Na3DPoint> points;
    std::vector<int> ca, cb, cc;
    std::vector<float> us, vs;
    std::vector<MaterialGroup> groups;
    walk(object, [&](const Chunk& c) {
        switch (c.id) {
            case 0x4110: {
                const int n = m_in.u16();
                // Every count is checked against what its chunk holds before anything is kept.
                if (m_in.pos() + 12 * static_cast<std::int64_t>(n) > c.end)
                    throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
                points.reserve(points.size() + static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i) {
                    const float x = m_in.f32(), y = m_in.f32(), z = m_in.f32();
                    points.emplace_back(x, y, z);
                }
                break;
            }
            case 0x4120: {
                const int n = m_in.u16();
                if (m_in.pos() + 8 * static_cast<std::int64_t>(n) > c.end)
                    throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
                ca.clear();
                cb.clear();
                cc.clear();
                for (int i = 0; i < n; ++i) {
                    ca.push_back(m_in.u16());
                    cb.push_back(m_in.u16());
                    cc.push_back(m_in.u16());
                    m_in.u16();  // edge flags
                }
                // The material groups follow the faces inside the face chunk.
                walk(c, [&](const Chunk& g) {
                    if (g.id != 0x4130) return;
                    MaterialGroup group;
                    group.name = m_in.string();
                    const int count = m_in.u16();
                    if (m_in.pos() + 2 * static_cast<std::int64_t>(count) > g.end)
                        throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
                    group.faces.reserve(static_cast<std::size_t>(count));
                    for (int i = 0; i < count; ++i) group.faces.push_back(m_in.u16());
                    groups.push_back(std::move(group));
                });
                break;
            }
            case 0x4140: {
                const int n = m_in.u16();
                if (m_in.pos() + 8 * static_cast<std::int64_t>(n) > c.end)
                    throw NaException<int>(na3dsBrokenFileMessage(), kBroken);
                us.clear();
                vs.clear();
                for (int i = 0; i < n; ++i) {
                    us.push_back(m_in.f32());
                    vs.push_back(m_in.f32());
                }
                break;
            }
            default:
                // Point flags, local axes, object colour and mapping parameters are not kept.
                break;
        }
    });
    if (points.empty() || ca.empty()) return;
    // A face is read when its corners are points of the object, at finite places.
    std::vector<char> finite(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) finite[i] = naIsFinite(points[i]);
    auto corner = [&](int k) {
        return static_cast<std::size_t>(k) < finite.size() && finite[static_cast<std::size_t>(k)];
    };
    auto valid = [&](std::size_t f) { return corner(ca[f]) && corner(cb[f]) && corner(cc[f]); };

    if (groups.empty()) {
        // The whole object with the default material; mapping coordinates are not used.
        std::vector<int> a, b, c;
        for (std::size_t f = 0; f < ca.size(); ++f) {
            if (!valid(f)) continue;
            a.push_back(ca[f]);
            b.push_back(cb[f]);
            c.push_back(cc[f]);
        }
        makeMesh(points, a, b, c, m_defaultMaterial, nullptr, nullptr);
        return;
    }

    for (MaterialGroup& group : groups) {
        Na3DViewMaterial* material = m_additions.findMaterial(group.name);
        if (!material) continue;
        const TextureRecord* record = textureRecord(group.name);
        if (group.faces.empty()) {
            group.faces.resize(ca.size());
            for (std::size_t f = 0; f < ca.size(); ++f) group.faces[f] = static_cast<int>(f);
        }
        std::vector<std::vector<NaTriangleTexCoords*>> slotLists(5);
        std::vector<int> a, b, c;
        for (int face : group.faces) {
            const std::size_t f = static_cast<std::size_t>(face);
            // A face index beyond the face list is skipped like a corner beyond the points.
            if (f >= ca.size() || !valid(f)) continue;
            a.push_back(ca[f]);
            b.push_back(cb[f]);
            c.push_back(cc[f]);
            if (!record) continue;
            const int corner[3] = {ca[f], cb[f], cc[f]};
            bool mapped = true;
            for (int k : corner)
                mapped = mapped && static_cast<std::size_t>(k) < us.size() &&
                         static_cast<std::size_t>(k) < vs.size();
            for (std::size_t s = 0; s < 5; ++s) {
                if (!(*record)[s]) continue;
                NaTriangleTexCoords* t = nullptr;
                if (mapped) {
                    t = new NaTriangleTexCoords;
                    for (int k = 0; k < 3; ++k) {
                        t->u[k] = us[static_cast<std::size_t>(corner[k])];
                        t->v[k] = vs[static_cast<std::size_t>(corner[k])];
                    }
                    t->texture = (*record)[s];
                }
                slotLists[s].push_back(t);
            }
        }
        makeMesh(points, a, b, c, material, &slotLists, record);
    }
}

void Reader::makeMesh(const std::vector<Na3DPoint>& points, const std::vector<int>& a,
                      const std::vector<int>& b, const std::vector<int>& c,
                      Na3DViewMaterial* material,
                      std::vector<std::vector<NaTriangleTexCoords*>>* slotLists,
                      const TextureRecord* record) {
    std::vector<bool> accepted;
    std::unique_ptr<NaTPolyMesh> solid = buildSolid(accepted, points, a, b, c);
    const bool any = solid->getTriangleCount() > 0;
    // Each slot's list keeps the entries of the triangles the solid took, in order.
    std::vector<Na3DViewTPolyMesh::TexList*> channels(5, nullptr);
    if (slotLists && record) {
        for (std::size_t s = 0; s < 5; ++s) {
            if (!(*record)[s]) continue;
            auto list = std::make_unique<Na3DViewTPolyMesh::TexList>();
            std::vector<NaTriangleTexCoords*>& entries = (*slotLists)[s];
            for (std::size_t i = 0; i < entries.size(); ++i) {
                if (any && i < accepted.size() && accepted[i])
                    list->push_back(entries[i]);
                else
                    delete entries[i];
            }
            entries.clear();
            if (any) channels[s] = list.release();
        }
    }
    if (!any) return;
    auto* figure = new Na3DViewTPolyMesh;
    figure->setGeometry(solid.release());
    figure->setMaterial(material);
    for (std::size_t s = 0; s < 5; ++s)
        if (channels[s]) figure->setTexCoords(channels[s], kSlotChannel[s]);
    figure->m_smoothingAngle = 90.0;
    figure->setSmoothDrawing(true);
    appendFigure(figure);
}

}  // namespace Na3ds
