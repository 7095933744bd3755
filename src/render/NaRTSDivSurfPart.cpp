#include "render/NaRTSDivSurfPart.h"

#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"

// Triangle e of the display mesh with the face parameters (s, t) of its corners: even
// triangles have the cell corners (s0, t0), (s1, t0), (s0, t1), odd ones (s1, t1), (s0, t1),
// (s1, t0), as the display mesh splits its cells.
struct NaRTSDivSurfPart::Triangle {
    Na3DPoint p[3], n[3];
    const NaSubdivTexArray* tex = nullptr;
    int64_t subMaterial = 0;
    double s[3], t[3];
};

NaRTSDivSurfPart::NaRTSDivSurfPart(Na3DViewSDivSurf* figure, int triangle)
    : NaRTSurfaceTriangle(figure, triangle) {}

Na3DViewSDivSurf* NaRTSDivSurfPart::surface() const {
    return static_cast<Na3DViewSDivSurf*>(m_figure);
}

void NaRTSDivSurfPart::read(Triangle& t) const {
    float s0, s1, t0, t1;
    surface()->displayMesh()->getTriangle(triangleIndex, t.p, t.n, t.tex, t.subMaterial, s0, s1, t0,
                                          t1);
    if (triangleIndex % 2 == 0) {
        t.s[0] = s0, t.t[0] = t0, t.s[1] = s1, t.t[1] = t0, t.s[2] = s0, t.t[2] = t1;
    } else {
        t.s[0] = s1, t.t[0] = t1, t.s[1] = s0, t.t[1] = t1, t.s[2] = s1, t.t[2] = t0;
    }
}

void NaRTSDivSurfPart::corners(Na3DPoint* p) const {
    Triangle t;
    read(t);
    for (int k = 0; k < 3; ++k) p[k] = t.p[k];
}

void NaRTSDivSurfPart::cornerNormals(Na3DPoint* n) const {
    Triangle t;
    read(t);
    for (int k = 0; k < 3; ++k) n[k] = t.n[k];
}

Na3DViewMaterial* NaRTSDivSurfPart::hitMaterial() const {
    Triangle t;
    read(t);
    Na3DViewMaterial* sub = Na3DViewSDivSurf::materialOf(t.subMaterial);
    return sub ? sub : getMaterial();
}

namespace {

// The face's coordinates of a channel at the face parameters (s, t): corner 0 at (0, 0),
// corner 1 at (1, 0), corner 2 at (1, 1), corner 3 at (0, 1).
void bilinear(const Na3DSubdivSurface_TexData& d, double s, double t, double& u, double& v) {
    const double w[4] = {(1 - s) * (1 - t), s * (1 - t), s * t, (1 - s) * t};
    u = v = 0;
    for (int k = 0; k < 4 && k < int(d.u.size()) && k < int(d.v.size()); ++k) {
        u += w[k] * d.u[size_t(k)];
        v += w[k] * d.v[size_t(k)];
    }
}

const Na3DSubdivSurface_TexData* channelData(const NaSubdivTexArray* tex, int c) {
    if (!tex || c < 0 || size_t(c) >= tex->size()) return nullptr;
    return (*tex)[size_t(c)].get();
}

}  // namespace

const NaOpenGLTexture* NaRTSDivSurfPart::channel(int c, double (*uv)[2]) const {
    Triangle t;
    read(t);
    const Na3DSubdivSurface_TexData* d = channelData(t.tex, c);
    if (!d || !d->texture) return nullptr;
    for (int k = 0; k < 3; ++k) bilinear(*d, t.s[k], t.t[k], uv[k][0], uv[k][1]);
    return Na3DViewSDivSurf::textureOf(d->texture);
}

void NaRTSDivSurfPart::texturePoint(int c, const double* w, double (*uv)[2], double& u,
                                    double& v) const {
    Triangle t;
    read(t);
    const Na3DSubdivSurface_TexData* d = channelData(t.tex, c);
    if (!d) {
        NaRTSurfaceTriangle::texturePoint(c, w, uv, u, v);
        return;
    }
    const double s = w[0] * t.s[0] + w[1] * t.s[1] + w[2] * t.s[2];
    const double tt = w[0] * t.t[0] + w[1] * t.t[1] + w[2] * t.t[2];
    bilinear(*d, s, tt, u, v);
}
