#include "subdiv/kernel/Na3DSubdivSurface.h"

NaSubdivTexArray naCloneTexArray(const NaSubdivTexArray& a) {
    NaSubdivTexArray out(a.size());
    if (!a.hasData()) return out;
    for (size_t c = 0; c < a.size(); ++c)
        if (const auto& t = a[c])
            out[c] = std::make_unique<Na3DSubdivSurface_TexData>(t->texture, t->u, t->v);
    return out;
}

bool naTexArrayHasData(const NaSubdivTexArray& a) {
    return a.hasData();
}

Na3DSubdivSurface::Na3DSubdivSurface(int channelCount)
    : m_channelCount(channelCount < 0 ? 0 : channelCount) {}

NaHalfEdgeStructBase::Face* Na3DSubdivSurface::newFace() {
    return new (m_pool) SFace;
}

NaSubdivTexArray Na3DSubdivSurface::emptyTexArray() const {
    NaSubdivTexArray a;
    a.resize(static_cast<size_t>(m_channelCount));
    return a;
}

void Na3DSubdivSurface::copyVertexData(const Vertex* src, Vertex* dst) {
    pos(dst) = pos(src);
    sv(dst)->cusp = sv(src)->cusp;
}

void Na3DSubdivSurface::copyHalfEdgeData(const HalfEdge* src, HalfEdge* dst) {
    se(dst)->crease = se(src)->crease;
}

void Na3DSubdivSurface::copyFaceData(const Face* src, Face* dst) {
    const SFace* s = sf(src);
    SFace* d = sf(dst);
    d->cornerCount = s->cornerCount;
    d->texData.clear();
    if (m_channelCount > 0 && !s->texData.empty()) {
        d->texData = emptyTexArray();
        for (size_t c = 0; c < d->texData.size() && c < s->texData.size(); ++c)
            if (const auto& t = s->texData[c])
                d->texData[c] = std::make_unique<Na3DSubdivSurface_TexData>(t->texture, t->u, t->v);
    } else if (m_channelCount > 0) {
        d->texData = emptyTexArray();
    }
    d->subMaterial = s->subMaterial;
}

bool Na3DSubdivSurface::setFaceData(const std::vector<Na3DPoint>& points,
                                    const std::vector<std::vector<int>>& faceVertexIds,
                                    std::vector<NaSubdivTexArray> texData,
                                    const std::vector<int64_t>& subMaterials) {
    clear();
    // Check everything first: the data may come from a file.
    const size_t faceCount = faceVertexIds.size();
    const int pointCount = static_cast<int>(points.size());
    if (!texData.empty() && texData.size() != faceCount) return false;
    for (size_t i = 0; i < faceCount; ++i) {
        const std::vector<int>& ids = faceVertexIds[i];
        const size_t n = ids.size();
        if (n < 3) return false;
        for (size_t k = 0; k < n; ++k) {
            if (ids[k] < 0 || ids[k] >= pointCount) return false;
            if (ids[k] == ids[(k + 1) % n]) return false;
        }
        if (texData.empty() || texData[i].empty()) continue;
        if (texData[i].size() != static_cast<size_t>(m_channelCount)) return false;
        for (const auto& t : texData[i])
            if (t && (t->u.size() != n || t->v.size() != n)) return false;
    }

    std::vector<Vertex*> vertices;
    vertices.reserve(points.size());
    for (const Na3DPoint& p : points) {
        Vertex* v = newVertex();
        pos(v) = p;
        vertices.push_back(v);
    }
    std::vector<Face*> faces;
    faces.reserve(faceCount);
    const bool useSub = subMaterials.size() == faceCount;
    for (size_t i = 0; i < faceCount; ++i) {
        SFace* f = sf(newFace());
        f->cornerCount = static_cast<int>(faceVertexIds[i].size());
        if (m_channelCount > 0)
            f->texData =
                (texData.empty() || texData[i].empty()) ? emptyTexArray() : std::move(texData[i]);
        if (useSub) f->subMaterial = subMaterials[i];
        faces.push_back(f);
    }
    if (!init(vertices, faceVertexIds, faces)) {
        // Not reached with checked input; init then left the vertices to us.
        for (Vertex* v : vertices) delete v;
        return false;
    }
    return true;
}

void Na3DSubdivSurface::getFaceData(std::vector<std::vector<int>>& faceVertexIds,
                                    std::vector<NaSubdivTexArray>& texData,
                                    std::vector<int64_t>& subMaterials) const {
    getFaceVertIDs(faceVertexIds);
    for (const Face* f = firstFace(); f; f = f->next) {
        texData.push_back(naCloneTexArray(sf(f)->texData));
        subMaterials.push_back(sf(f)->subMaterial);
    }
}

bool Na3DSubdivSurface::assignFrom(const Na3DSubdivSurface& source) {
    std::vector<std::vector<int>> ids;
    std::vector<NaSubdivTexArray> tex;
    std::vector<int64_t> subs;
    std::vector<Na3DPoint> points;
    source.getFaceData(ids, tex, subs);
    source.getVertexPositions(points);
    if (source.m_channelCount != m_channelCount) {
        // Resize every array to this mesh's channels.
        for (NaSubdivTexArray& a : tex) {
            if (m_channelCount == 0) {
                a.clear();
                continue;
            }
            if (a.empty()) continue;
            a.resize(static_cast<size_t>(m_channelCount));
        }
    }
    return setFaceData(points, ids, std::move(tex), subs);
}

void Na3DSubdivSurface::decomposeAllFaces(
    std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out) {
    std::vector<Face*> faces;
    for (Face* f = firstFace(); f; f = f->next) faces.push_back(f);
    getDecomposedFaceData(out, faces);
}
