// Smoothing and rounding of meshes through a temporary subdivision surface over their triangles.
#include <memory>

#include "document/NaChangeFigureCommand.h"
#include "document/NaVertexMarker.h"
#include "figures/mesh/Na3DVTPMCommandComposite.h"
#include "figures/mesh/Na3DVTPolyMeshCPropCommand.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/mesh/NaTPMChangeSubMaterialsCommand.h"
#include "figures/mesh/NaTPMChangeTextureCommand.h"
#include "subdiv/kernel/Na3DSubdivSurface.h"

namespace {

// The solid's points and one corner-index triple per triangle.
void solidData(const NaTPolyMesh& s, std::vector<Na3DPoint>& points,
               std::vector<std::vector<int>>& faces) {
    // Points are appended in index order, so vertex v of the surface stands for point v of the
    // solid. Both vectors are only appended to and must arrive empty, otherwise the triangle
    // indices would point at the wrong entries.
    for (int i = 0; i < s.getPointCount(); ++i) points.push_back(*s.getPoint(i));
    std::vector<int> i0, i1, i2;
    s.GetTriangleIndices(i0, i1, i2);
    for (size_t t = 0; t < i0.size(); ++t) faces.push_back({i0[t], i1[t], i2[t]});
}

// Texture and material pointers travel through the subdivision surface as plain integers. A null
// pointer becomes 0, which is what the later test for a sub-material relies on.
int64_t identityOf(const void* p) {
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(p));
}

// Reverses identityOf. T must be the type the pointer had when it was converted, since the integer
// carries no type.
template <class T>
T* pointerOf(int64_t v) {
    return reinterpret_cast<T*>(static_cast<intptr_t>(v));
}

}  // namespace

// Adds up in displacements how far each point moves over all passes, one entry per point, and
// leaves the solid itself unchanged. Without a solid the result is empty. A null angle switches
// the quad merging off even if mergeQuads is set.
void Na3DViewTPolyMesh::reduceUnevenness(std::vector<Na3DPoint>& displacements, unsigned passes,
                                         bool mergeQuads, const double* angle) {
    displacements.clear();
    NaTPolyMesh* s = getSolid();
    if (!s) return;
    // The moving vertices: those of the part-selected triangles, or all of a figure selected as
    // a whole.
    const bool wasSelected = m_selected;
    // The figure's own selection flag is dropped only for the marker call, so that a part
    // selection decides which vertices count; it is restored right afterwards.
    if (hasPartSelection()) m_selected = false;
    NaVertexMarkerList markers;
    appendVertexDrawObjectsIfSelected(markers, false);
    m_selected = wasSelected;
    // One flag per point, so several markers on the same vertex still move it only once per pass.
    std::vector<char> moving(static_cast<size_t>(s->getPointCount()), 0);
    for (NaVertexMarker* m : markers) {
        const int i = m->getVertexIndex();
        if (i >= 0 && static_cast<size_t>(i) < moving.size()) moving[static_cast<size_t>(i)] = 1;
        // The markers belong to this function once the list is filled, so each is deleted,
        // including one whose index is out of range.
        delete m;
    }
    displacements.assign(moving.size(), Na3DPoint());
    std::vector<Na3DPoint> points;
    std::vector<std::vector<int>> faces;
    solidData(*s, points, faces);
    Na3DSubdivSurface surface(0);
    // The displacements are already sized here, so refused face data still yields one entry per
    // point.
    if (!surface.setFaceData(points, faces, {}, {})) return;
    if (mergeQuads && angle) surface.mergeTrianglePairsToQuads(*angle, nullptr);
    std::vector<Na3DPoint> step, positions;
    for (unsigned pass = 0; pass < passes; ++pass) {
        surface.smoothOnce(step);
        positions.clear();
        surface.getVertexPositions(positions);
        for (size_t v = 0; v < moving.size() && v < step.size(); ++v) {
            if (!moving[v]) continue;
            displacements[v] += step[v];
            // Moved positions go back into the surface, so the next pass starts from them. Steps
            // of 0.4 and then 0.1 along x give a displacement of 0.5. Vertices that aren't flagged
            // keep their place but still belong to the surface being smoothed.
            positions[v] += step[v];
        }
        surface.setVertexPositions(positions);
    }
}

// Replaces the solid's triangles with the refined mesh and returns the commands that were built
// before any change. Without a solid the composite comes back empty.
Na3DVTPMCommandComposite* Na3DViewTPolyMesh::roundWithSubdivision(int kind, unsigned passes,
                                                                  bool mergeQuads,
                                                                  const double* angle) {
    auto* composite = new Na3DVTPMCommandComposite(this);
    NaTPolyMesh* s = getSolid();
    if (!s) return composite;
    composite->add(new Na3DVTPolyMeshCPropCommand(this));
    const bool anyChannel = hasAnyTexCoords();
    if (anyChannel) composite->add(new NaTPMChangeTextureCommand(this));
    if (m_subMaterials) composite->add(new NaTPMChangeSubMaterialsCommand(this));
    composite->add(new NaChangeFigureCommand(this));

    // The control mesh: the triangles with their texture data and sub-materials.
    std::vector<Na3DPoint> points;
    std::vector<std::vector<int>> faces;
    solidData(*s, points, faces);
    std::vector<NaSubdivTexArray> tex;
    if (anyChannel) {
        for (size_t t = 0; t < faces.size(); ++t) {
            NaSubdivTexArray a(kChannels);
            for (int c = 0; c < kChannels; ++c) {
                const NaTriangleTexCoords* r = getTexCoords(static_cast<int>(t), c);
                // A channel without a record for this triangle keeps a null slot, which later
                // turns into a null record again.
                if (!r) continue;
                a[static_cast<size_t>(c)] = std::make_unique<Na3DSubdivSurface_TexData>(
                    identityOf(r->texture), std::vector<float>{r->u[0], r->u[1], r->u[2]},
                    std::vector<float>{r->v[0], r->v[1], r->v[2]});
            }
            tex.push_back(std::move(a));
        }
    }
    std::vector<int64_t> subs;
    if (m_subMaterials)
        for (size_t t = 0; t < faces.size(); ++t)
            subs.push_back(identityOf(getSubMaterial(static_cast<int>(t))));
    Na3DSubdivSurface surface(anyChannel ? kChannels : 0);
    const bool loaded = surface.setFaceData(points, faces, std::move(tex), subs);

    // Refinement.
    if (loaded) {
        const bool hasBits = !m_partSelection.empty();
        // Kind 2 skips the merging because Loop subdivision is defined on triangles.
        if (kind != 2 && mergeQuads && angle)
            surface.mergeTrianglePairsToQuads(*angle, hasBits ? &m_partSelection : nullptr);
        for (unsigned pass = 0; pass < passes; ++pass) {
            if (kind == 0) {
                surface.subdivideOnce();
            } else if (kind == 1) {
                surface.subdivideDooSabin();
            } else {
                std::vector<bool> bits = m_partSelection;
                if (bits.size() != static_cast<size_t>(surface.faceCount()))
                    bits.resize(static_cast<size_t>(surface.faceCount()), false);
                surface.subdivideLoop(bits);
            }
        }
    }

    // Back to triangles: a fan per face.
    std::vector<std::vector<int>> ids;
    std::vector<NaSubdivTexArray> faceTex;
    std::vector<int64_t> faceSubs;
    std::vector<Na3DPoint> newPoints;
    if (loaded) {
        surface.getFaceData(ids, faceTex, faceSubs);
        surface.getVertexPositions(newPoints);
    }
    std::vector<int> i0, i1, i2;
    std::vector<std::vector<NaTriangleTexCoords*>> records(kChannels);
    std::vector<Na3DViewMaterial*> materials;
    bool anySub = false;
    std::vector<bool> used(kChannels, false);
    for (size_t f = 0; f < ids.size(); ++f) {
        const std::vector<int>& w = ids[f];
        // A face with n corners gives n - 2 triangles that share its first corner and keep its
        // winding. Corners 7, 8, 9, 5 become (7, 8, 9) and (7, 9, 5).
        for (size_t k = 2; k < w.size(); ++k) {
            i0.push_back(w[0]);
            i1.push_back(w[k - 1]);
            i2.push_back(w[k]);
            for (int c = 0; c < kChannels; ++c) {
                const Na3DSubdivSurface_TexData* t = static_cast<size_t>(c) < faceTex[f].size()
                                                         ? faceTex[f][static_cast<size_t>(c)].get()
                                                         : nullptr;
                NaTriangleTexCoords* r = nullptr;
                if (t) {
                    r = new NaTriangleTexCoords;
                    // These are positions within the face, not vertex numbers, and they must match
                    // the fan above: for k = 3 the record takes corners 0, 2 and 3.
                    const size_t corner[3] = {0, k - 1, k};
                    for (int j = 0; j < 3; ++j) {
                        r->u[j] = t->u[corner[j]];
                        r->v[j] = t->v[corner[j]];
                    }
                    r->texture = pointerOf<NaOpenGLTexture>(t->texture);
                    used[static_cast<size_t>(c)] = true;
                }
                // Null records are stored too, so that entry t of every channel belongs to
                // triangle t.
                records[static_cast<size_t>(c)].push_back(r);
            }
            materials.push_back(pointerOf<Na3DViewMaterial>(faceSubs[f]));
            anySub = anySub || faceSubs[f] != 0;
        }
    }
    // The old records are numbered by the old triangles, and their values have been copied into
    // the surface by now, so they can go before the solid changes.
    clearTexCoords();
    clearSubMaterials();

    // The new solid; refused triangles take their records with them.
    std::vector<bool> accepted;
    if (i0.empty() || !s->setIndexedTriangles(accepted, newPoints, i0, i1, i2)) {
        s->clear();
        // With every triangle marked as refused, the loops below delete all new records and keep
        // no materials.
        accepted.assign(i0.size(), false);
    }
    for (int c = 0; c < kChannels; ++c) {
        auto& list = records[static_cast<size_t>(c)];
        if (!used[static_cast<size_t>(c)]) {
            for (NaTriangleTexCoords* r : list) delete r;
            continue;
        }
        // Dropping refused entries closes the gaps: if triangles 0 and 2 of three are accepted,
        // their records move to positions 0 and 1. Null entries of accepted triangles stay, as
        // they hold the place of a triangle without texture.
        auto* kept = new TexList;
        for (size_t t = 0; t < list.size(); ++t) {
            if (t < accepted.size() && accepted[t])
                kept->push_back(list[t]);
            else
                delete list[t];
        }
        setTexCoords(kept, c);
    }
    if (anySub) {
        MaterialList kept;
        for (size_t t = 0; t < materials.size(); ++t)
            if (t < accepted.size() && accepted[t]) kept.push_back(materials[t]);
        setSubMaterials(kept);
    }

    // Housekeeping.
    m_partSelection.clear();
    s->recalcBoundingBox();
    if (m_smoothDrawing)
        updateNormals();
    else
        clearNormals();
    rebindToBone();
    return composite;
}
