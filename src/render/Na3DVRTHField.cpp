/*
 * Finds where rays meet a height field, each grid cell being a pair of triangles. The constructor
 * prepares a matrix that takes world points into a grid where cells are unit squares. The ray is
 * clipped to the grid's box and walked cell by cell in ray order, so the first cell that reports a
 * hit ends the search. On top of that, textures can cut the surface away, tilt its normal or
 * replace material values. The nearest-hit query restarts beyond a cut or rejected crossing,
 * whereas the shadow query handles only the first crossing it finds.
 */
#include "render/Na3DVRTHField.h"

#include <algorithm>
#include <cmath>

#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/NaHField.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRayIntersect.h"
#include "foundation/NaTolerance.h"
#include "render/NaRTMaterial.h"
#include "render/NaRTPluginCalls.h"
#include "render/NaRTTextureEffects.h"

namespace {

// Slack on triangle weights and box limits, so that a ray along an edge shared by two triangles
// does not slip between them. Grid directions no larger than this count as zero.
constexpr float kEps = 5e-05f;
constexpr double kUpper = double(1.00005f);

// The next parameter beyond t by at least `skip` (and at least one representable step).
double beyond(double t, double skip) {
    // At t = 1e12 a skip of 1e-6 is lost in rounding, and nextafter then supplies the progress
    // without which the caller would find the same crossing again.
    return std::max(t + skip, std::nextafter(t, HUGE_VAL));
}

}  // namespace

// The state of one walk: the ray in grid space, the current cell with its corner heights and
// the ray's heights over the cell's column slab (zx) and row slab (zy).
struct Na3DVRTHField::Walk {
    double o[3];
    double dir[3];
    double tMin;
    int i, j;
    // The first digit is the column offset and the second the row offset: h10 is the height at (i
    // + 1, j).
    float h00, h10, h01, h11;
    // The index 0 is the height where the ray enters the slab and 1 where it leaves. On an axis
    // the ray does not move along they are -1e9 and 1e9, which limits nothing.
    double zx0, zx1, zy0, zy1;
    bool flatZ;
    // Results of the cell test.
    double u, v;
};

Na3DVRTHField::Na3DVRTHField(Na3DViewHField* figure) : NaRTSimpleObject(figure) {
    const NaHField& f = figure->field();
    float w = 1, d = 1;
    f.getSize(w, d);
    double ax, ay, az;
    f.getRotation(ax, ay, az);
    const Na3DPoint& p = f.getPosition();
    Na3DTMatrix S, R, T;
    setScaleMatrix(S, 1.0 / w, 1.0 / d, 1.0);
    setInverseRotateXYZMatrix(R, ax, ay, az);
    setTranslateMatrix(T, -p.x, -p.y, -p.z);
    // Applied from right to left: the position moves to the origin, the rotation is undone, and
    // then the cell size is divided out. With w = 2, a point 6 units along the unrotated x axis
    // lands on column 3. Heights keep their scale.
    const Na3DTMatrix m = S * R * T;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) toGrid[r * 4 + c] = m.get(r, c);
    double b[6];
    f.getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The field lists three maxima and then three minima; they are stored here as a maximum and
    // minimum per axis, in single precision, and getBoundingBox reads them back in that order.
    box[0] = float(b[0]);
    box[1] = float(b[3]);
    box[2] = float(b[1]);
    box[3] = float(b[4]);
    box[4] = float(b[2]);
    box[5] = float(b[5]);
    // A field a fraction of a unit across (drawn in metres) steps past a cut-away crossing by as
    // small a share of itself as a field of ordinary size.
    skip = naLengthTolerance(1e-6, naBoxExtent(b));
}

Na3DViewHField* Na3DVRTHField::field() const {
    return static_cast<Na3DViewHField*>(m_figure);
}

const NaHField& Na3DVRTHField::geometry() const {
    return *static_cast<const NaHField*>(m_figure->m_geometry);
}

void Na3DVRTHField::getBoundingBox(double& maxX, double& maxY, double& maxZ, double& minX,
                                   double& minY, double& minZ) const {
    maxX = box[0];
    minX = box[1];
    maxY = box[2];
    minY = box[3];
    maxZ = box[4];
    minZ = box[5];
}

void Na3DVRTHField::getPluginBox(double* out) const {
    getBoundingBox(out[0], out[1], out[2], out[3], out[4], out[5]);
}

// Tests the cell's two triangles, which meet along the diagonal from (i + 1, j) to (i, j + 1). The
// outputs are written only when one of them is hit at or beyond w.tMin.
bool Na3DVRTHField::intersectCell(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                                  const Walk& w) const {
    // 1, 2. The cell's height range against the ray's.
    const double lo = std::min({w.h00, w.h10, w.h01, w.h11});
    const double hi = std::max({w.h00, w.h10, w.h01, w.h11});
    if (w.flatZ && (w.o[2] < lo || w.o[2] > hi)) return false;
    // The ray is over the cell only while it is in both the column and the row slab, so the two
    // height ranges are intersected. Ranges 2..5 and 4..9 leave 4..5, and a cell with heights 0..3
    // is skipped without a triangle test.
    const double rayLo = std::max(std::min(w.zx0, w.zx1), std::min(w.zy0, w.zy1));
    const double rayHi = std::min(std::max(w.zx0, w.zx1), std::max(w.zy0, w.zy1));
    if (rayLo > hi || rayHi < lo) return false;
    const Na3DPoint o(w.o[0], w.o[1], w.o[2]), dir(w.dir[0], w.dir[1], w.dir[2]);
    const double i = w.i, j = w.j;
    // 3, 4. The two triangles.
    double best = HUGE_VAL, bestA = 0, bestB = 0, bestG = 0, gp = 0, gq = 0;
    bool upper = false;
    // The triangle's plane is a * x + b * y + z + e = 0 in grid space, so (a, b, 1) is also its
    // upward normal.
    auto test = [&](double a, double b, double e, bool isUpper) {
        double tt;
        if (!intersectRayPlane(tt, o, dir, a, b, 1.0, e)) return;
        // The strict comparison keeps the lower triangle when both are hit at the same parameter,
        // as on the diagonal.
        if (tt < w.tMin || !(tt < best)) return;
        const double x = w.o[0] + tt * w.dir[0], y = w.o[1] + tt * w.dir[1];
        // These are the weights of the corners beside the triangle's right angle, and wg is that
        // of the right-angle corner itself. A point at (i + 0.25, j + 0.5) has lower weights 0.25,
        // 0.5 and 0.25; for the upper triangle it gets 0.75, 0.5 and -0.25 and is refused.
        const double wa = isUpper ? (i + 1) - x : x - i;
        const double wb = isUpper ? (j + 1) - y : y - j;
        const double wg = 1.0 - wa - wb;
        if (wa < -kEps || wa > kUpper || wb < -kEps || wb > kUpper || wg < -kEps) return;
        best = tt;
        bestA = wa;
        bestB = wb;
        bestG = wg;
        gp = a;
        gq = b;
        upper = isUpper;
    };
    const double h00 = w.h00, h10 = w.h10, h01 = w.h01, h11 = w.h11;
    test(h00 - h10, h00 - h01, -((h00 - h10) * i + (h00 - h01) * j + h00), false);
    test(h01 - h11, h10 - h11, -((h01 - h11) * (i + 1) + (h10 - h11) * (j + 1) + h11), true);
    if (best == HUGE_VAL) return false;
    t = best;
    // 6, 7. The normals.
    const double* N3 = geometry().normalMatrix();
    auto toWorld = [&](double x, double y, double z) {
        return Na3DPoint(N3[0] * x + N3[1] * y + N3[2] * z, N3[3] * x + N3[4] * y + N3[5] * z,
                         N3[6] * x + N3[7] * y + N3[8] * z)
            .normalized();
    };
    // The winning plane's coefficients are the facet normal in field coordinates; the normal
    // matrix takes it to world space.
    geometricNormal = toWorld(gp, gq, 1.0);
    if (field()->isSmoothShading()) {
        const NaHField& g = geometry();
        float n[3][3];
        const int ii = w.i, jj = w.j;
        if (!upper) {
            g.getVertexNormal(n[0][0], n[0][1], n[0][2], uint32_t(ii), uint32_t(jj));
            g.getVertexNormal(n[1][0], n[1][1], n[1][2], uint32_t(ii + 1), uint32_t(jj));
            g.getVertexNormal(n[2][0], n[2][1], n[2][2], uint32_t(ii), uint32_t(jj + 1));
        } else {
            g.getVertexNormal(n[0][0], n[0][1], n[0][2], uint32_t(ii + 1), uint32_t(jj + 1));
            g.getVertexNormal(n[1][0], n[1][1], n[1][2], uint32_t(ii), uint32_t(jj + 1));
            g.getVertexNormal(n[2][0], n[2][1], n[2][2], uint32_t(ii + 1), uint32_t(jj));
        }
        // Lower: g for (i, j), a for (i + 1, j), b for (i, j + 1); upper: g for (i + 1, j + 1),
        // a for (i, j + 1), b for (i + 1, j).
        const double wts[3] = {bestG, bestA, bestB};
        // The weighted sum of the corner normals is generally shorter than a unit vector, and
        // toWorld brings it to length.
        double s[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) s[c] += wts[k] * n[k][c];
        shadingNormal = toWorld(s[0], s[1], s[2]);
    } else {
        shadingNormal = geometricNormal;
    }
    return true;
}

// On entry t is the smallest accepted parameter; on success it is the hit, and u and v give its
// place as fractions of the whole grid.
bool Na3DVRTHField::intersectRay(double& t, double& u, double& v, Na3DPoint& shadingNormal,
                                 Na3DPoint& geometricNormal, const Na3DPoint& origin,
                                 const Na3DPoint& direction) const {
    const NaHField& g = geometry();
    uint32_t cols = 0, rows = 0;
    g.getGridSize(cols, rows);
    // A single row or column of samples spans no cell, and the clamping below needs an upper bound
    // of at least 0.
    if (cols < 2 || rows < 2) return false;
    // 1. The ray in grid space (the same parameter in both spaces).
    Walk w;
    const double* m = toGrid;
    auto apply = [&](const Na3DPoint& p, double* out) {
        for (int r = 0; r < 3; ++r)
            out[r] = m[4 * r] * p.x + m[4 * r + 1] * p.y + m[4 * r + 2] * p.z + m[4 * r + 3];
    };
    double tip[3];
    apply(origin, w.o);
    apply(origin + direction, tip);
    // Taking the difference of two mapped points cancels the translation. The result is not
    // normalised, which is what keeps the parameter common to both spaces.
    for (int k = 0; k < 3; ++k) w.dir[k] = tip[k] - w.o[k];
    w.tMin = t;
    // 2..4. The grid box.
    float hMax = 0, hMin = 0;
    g.getHeightRange(hMax, hMin);
    // The height range is widened so that a level field still has some thickness: with all heights
    // 0 it runs from -kEps to kEps.
    const double lo[3] = {0, 0, double(hMin - kEps)};
    const double hi[3] = {double(cols - 1), double(rows - 1), double(hMax + kEps)};
    double tEnter = -HUGE_VAL, tExit = HUGE_VAL;
    bool flat[3];
    for (int a = 0; a < 3; ++a) {
        const double d = w.dir[a];
        flat[a] = !(d > kEps || d < -kEps);
        if (flat[a]) {
            // An axis without movement cannot limit the parameter, so the origin must already lie
            // between its two faces.
            if (w.o[a] < lo[a] - kEps || w.o[a] > hi[a] + kEps) return false;
            continue;
        }
        // The near face depends on the direction's sign. With 5 columns, an origin at x = -1 and a
        // direction of 2, the ray enters at 0.5 and leaves at 2.5.
        const double t0 = ((d > 0 ? lo[a] : hi[a]) - w.o[a]) / d;
        const double t1 = ((d > 0 ? hi[a] : lo[a]) - w.o[a]) / d;
        tEnter = std::max(tEnter, t0);
        tExit = std::min(tExit, t1);
    }
    if (flat[0] && flat[1] && flat[2]) return false;
    if (!(tExit >= tEnter) || tExit < -kEps) return false;  // also heights that are not numbers
    // The walk starts at the box or the origin even when the caller asks for a later t; hits
    // before that are dropped by tMin in the cell test.
    const double tStart = std::max(tEnter, 0.0);
    const double E[3] = {w.o[0] + tStart * w.dir[0], w.o[1] + tStart * w.dir[1],
                         w.o[2] + tStart * w.dir[2]};
    const double F[3] = {w.o[0] + tExit * w.dir[0], w.o[1] + tExit * w.dir[1],
                         w.o[2] + tExit * w.dir[2]};
    // A point on the far edge belongs to the last cell: with 5 samples, x = 4 gives cell 3.
    auto clampCell = [](double x, int n) { return std::clamp(int(x), 0, n - 2); };
    w.i = clampCell(E[0], int(cols));
    w.j = clampCell(E[1], int(rows));
    w.flatZ = flat[2];
    auto loadCell = [&] {
        const float* r0 = g.getRow(uint32_t(w.j));
        const float* r1 = g.getRow(uint32_t(w.j + 1));
        w.h00 = r0[w.i];
        w.h10 = r0[w.i + 1];
        w.h01 = r1[w.i];
        w.h11 = r1[w.i + 1];
    };
    auto finish = [&](double hitT) {
        t = hitT;
        u = (w.o[0] + hitT * w.dir[0]) / double(cols - 1);
        v = (w.o[1] + hitT * w.dir[1]) / double(rows - 1);
        return true;
    };
    // 6. A vertical ray tests one cell.
    if (flat[0] && flat[1]) {
        // The ray stays over one grid point, so the surface height there gives the crossing
        // directly, with no walk.
        loadCell();
        const double fx = w.o[0] - w.i, fy = w.o[1] - w.j;
        double z, p, q;
        double wts[3];
        uint32_t ci[3][2];
        const uint32_t i0 = uint32_t(w.i), j0 = uint32_t(w.j);
        // The same diagonal split as in intersectCell: the lower triangle interpolates from the
        // corner (i, j), the upper one from (i + 1, j + 1).
        if (fx + fy < 1) {
            z = w.h00 + (w.h10 - w.h00) * fx + (w.h01 - w.h00) * fy;
            p = w.h00 - w.h10;
            q = w.h00 - w.h01;
            wts[0] = 1 - fx - fy, wts[1] = fx, wts[2] = fy;
            ci[0][0] = i0, ci[0][1] = j0, ci[1][0] = i0 + 1, ci[1][1] = j0, ci[2][0] = i0,
            ci[2][1] = j0 + 1;
        } else {
            z = w.h11 + (w.h01 - w.h11) * (1 - fx) + (w.h10 - w.h11) * (1 - fy);
            p = w.h01 - w.h11;
            q = w.h10 - w.h11;
            // The weights follow the corner order in ci. For fx = 0.75 and fy = 0.5 they are 0.5,
            // 0.25 and 0.25, adding up to 1.
            wts[0] = 1 - fy, wts[1] = 1 - fx, wts[2] = fx + fy - 1;
            ci[0][0] = i0 + 1, ci[0][1] = j0, ci[1][0] = i0, ci[1][1] = j0 + 1, ci[2][0] = i0 + 1,
            ci[2][1] = j0 + 1;
        }
        // The divisor is not zero, because a ray flat on all three axes was turned away above.
        const double hitT = (z - w.o[2]) / w.dir[2];
        if (hitT < w.tMin) return false;
        const double* N3 = g.normalMatrix();
        auto toWorld = [&](double x, double y, double zz) {
            return Na3DPoint(N3[0] * x + N3[1] * y + N3[2] * zz, N3[3] * x + N3[4] * y + N3[5] * zz,
                             N3[6] * x + N3[7] * y + N3[8] * zz)
                .normalized();
        };
        geometricNormal = toWorld(p, q, 1.0);
        if (field()->isSmoothShading()) {
            double s[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                float n[3];
                g.getVertexNormal(n[0], n[1], n[2], ci[k][0], ci[k][1]);
                for (int c = 0; c < 3; ++c) s[c] += wts[k] * n[c];
            }
            shadingNormal = toWorld(s[0], s[1], s[2]);
        } else {
            shadingNormal = geometricNormal;
        }
        return finish(hitT);
    }
    // 7. The walk's set-up.
    if (!(tExit > tStart)) return false;  // only touches the box
    int step[2] = {0, 0}, last[2] = {0, 0};
    // tMax is how far the next cell boundary lies on each axis and tDelta the width of one cell,
    // both as fractions of the path from E to F. The 1e9 stands for a boundary that is never
    // reached.
    double tMax[2] = {1e9, 1e9}, tDelta[2] = {0, 0}, dz[2] = {0, 0};
    const int count[2] = {int(cols), int(rows)};
    int* cell[2] = {&w.i, &w.j};
    double* z0[2] = {&w.zx0, &w.zy0};
    double* z1[2] = {&w.zx1, &w.zy1};
    for (int a = 0; a < 2; ++a) {
        if (flat[a]) {
            *z0[a] = -1e9;
            *z1[a] = 1e9;
            continue;
        }
        const double span = std::fabs(F[a] - E[a]);
        // Entry and exit can coincide on this axis although the direction is not flat. It is
        // treated as flat to avoid dividing by a zero span.
        if (!(span > 0)) {
            *z0[a] = -1e9;
            *z1[a] = 1e9;
            flat[a] = true;
            continue;
        }
        step[a] = w.dir[a] > 0 ? 1 : -1;
        tDelta[a] = 1.0 / span;
        const double boundary = step[a] > 0 ? *cell[a] + 1 : *cell[a];
        // For E at 1.25 and F at 3.75 the span is 2.5, one cell is 0.4 of the path, and the
        // boundary at 2 lies 0.75 * 0.4 = 0.3 ahead.
        tMax[a] = std::fabs(boundary - E[a]) * tDelta[a];
        // An exit point exactly on the outer edge is pulled back to the last real cell, as for the
        // start cell.
        last[a] = step[a] > 0 ? std::min(int(F[a]), count[a] - 2) : std::max(int(F[a]), 0);
        // Change of the ray's height per grid unit along this axis; multiplied by the step it
        // gives the change per cell.
        dz[a] = w.dir[2] / w.dir[a];
        *z0[a] = E[2];
        *z1[a] = E[2] + dz[a] * (boundary - E[a]);
    }
    // 8. The walk.
    for (int guard = 0; guard < count[0] + count[1] + 4; ++guard) {
        loadCell();
        double hitT;
        if (intersectCell(hitT, shadingNormal, geometricNormal, w)) return finish(hitT);
        int a;
        // The axis whose boundary comes first is stepped, with ties going to the rows; a flat axis
        // is never stepped.
        if (!flat[0] && !flat[1])
            a = tMax[0] < tMax[1] ? 0 : 1;
        else
            a = flat[0] ? 1 : 0;
        *cell[a] += step[a];
        // Past the cell of the exit point the ray has left the box, and no further cell can be
        // hit.
        if (step[a] > 0 ? *cell[a] > last[a] : *cell[a] < last[a]) return false;
        const int b = 1 - a;
        // Both distances are kept relative to the present position. With tMax 0.3 and 0.5 and a
        // column width of 0.4, a column step leaves 0.4 and 0.2, so the row is next. The slab's
        // exit height likewise becomes the entry height of the new slab.
        if (!flat[b]) tMax[b] -= tMax[a];
        tMax[a] = tDelta[a];
        *z0[a] = *z1[a];
        *z1[a] += dz[a] * step[a];
    }
    return false;
}

// Either texture is enough to cut the point away: channel 0 by an exact match with its clipping
// colour, if that is switched on, or channel 5 by its own clipping test. Texture coordinates are
// offset + scale * u, so 0.5 + 2 * 0.25 = 1.
bool Na3DVRTHField::isCutAt(double u, double v) const {
    using namespace NaRTTextureEffects;
    const Na3DViewHField* f = field();
    if (const NaHFieldTexMapping* c0 = f->getTexture(0);
        c0 && c0->texture && c0->texture->m_useClippingColor) {
        const NaOpenGLTexture& tex = *c0->texture;
        const Texel t = sample(tex, float(c0->offsetU + c0->scaleU * float(u)),
                               float(c0->offsetV + c0->scaleV * float(v)));
        if (t.equals(tex.m_clippingColor)) return true;
    }
    if (const NaHFieldTexMapping* c5 = f->getTexture(5); c5 && c5->texture) {
        const NaOpenGLTexture& tex = *c5->texture;
        const Texel t = sample(tex, float(c5->offsetU + c5->scaleU * float(u)),
                               float(c5->offsetV + c5->scaleV * float(v)));
        if (clipsAt(tex, t)) return true;
    }
    return false;
}

// Tilts the normal against the texture's slope along the two surface tangents. A missing or
// transparent texel leaves it unchanged.
void Na3DVRTHField::bump(Na3DPoint& normal, double u, double v) const {
    const NaHFieldTexMapping* c1 = field()->getTexture(1);
    if (!c1 || !c1->texture) return;
    const NaOpenGLTexture& tex = *c1->texture;
    const float U = c1->offsetU + c1->scaleU * float(u);
    const float V = c1->offsetV + c1->scaleV * float(v);
    if (NaRTTextureEffects::isTransparent(tex, NaRTTextureEffects::sample(tex, U, V))) return;
    double gx, gy;
    NaRTTextureEffects::bumpGradient(gx, gy, tex, U, V);
    Na3DPoint tu, tv;
    // The tangents are taken at the grid fractions u and v, not at the shifted and scaled texture
    // coordinates.
    geometry().getTangents(tu, tv, u, v);
    const double k = 3.0 * tex.m_strength;
    const Na3DPoint n = (normal - tu * (k * gx) - tv * (k * gy)).normalized();
    // A sum with no usable direction, including one that is not a number, keeps the normal as it
    // was.
    if (n.squaredLength() > 0) normal = n;
}

bool Na3DVRTHField::intersectShadowRay(double* color, double& t, Na3DPoint& shadingNormal,
                                       Na3DPoint& geometricNormal, double& refractiveIndex,
                                       const Na3DPoint& origin, const Na3DPoint& segment,
                                       const Na3DPoint& lightDirection, const float* lightColor,
                                       unsigned char lightFlag, unsigned char angleSwitch,
                                       const double* angleFactor) const {
    using namespace NaRTTextureEffects;
    // The search works on a copy, so the caller's t is untouched when nothing is hit or the
    // surface is cut away.
    double hitT = t, u = 0, v = 0;
    Na3DPoint sn, gn;
    if (!intersectRay(hitT, u, v, sn, gn, origin, segment)) return false;
    // A cut surface lets the light through here; the segment is not followed further.
    if (isCutAt(u, v)) return false;
    Na3DViewMaterial* governing = getMaterial();
    const NaRTMaterial& values = NaRTPluginCalls::renderMaterial(governing);
    // Textures and the plug-in change these copies; the render-time material itself stays as it
    // is.
    float diffuse[3] = {values.diffuseColor[0], values.diffuseColor[1], values.diffuseColor[2]};
    double opacity = values.opacity, index = values.refractiveIndex;
    const Na3DViewHField* f = field();
    if (f->hasTexture()) {
        if (const NaHFieldTexMapping* c = f->getTexture(0); c && c->texture) {
            const Texel tx = sample(*c->texture, float(c->offsetU + c->scaleU * float(u)),
                                    float(c->offsetV + c->scaleV * float(v)));
            if (!isTransparent(*c->texture, tx))
                NaRTTextureEffects::color(diffuse, *c->texture, tx);
        }
        bump(sn, u, v);
        if (const NaHFieldTexMapping* c = f->getTexture(2); c && c->texture) {
            const Texel tx = sample(*c->texture, float(c->offsetU + c->scaleU * float(u)),
                                    float(c->offsetV + c->scaleV * float(v)));
            if (!isTransparent(*c->texture, tx)) opacity = std::min(1.0, level(*c->texture, tx));
        }
    }
    // The plug-in runs after the textures, so it gets the bumped normal and the textured colour
    // and opacity, while values still carries the untextured material.
    if (NaRTPluginCalls::provides(governing, kFmGetLightCrossParams)) {
        double b[6];
        getPluginBox(b);
        NaRTPluginCalls::lightCross(governing, b, origin + segment * hitT, values, origin, segment,
                                    lightColor, lightFlag, sn, diffuse, opacity, index, color);
    }
    // This must follow the plug-in, since the filter works with the final colour, opacity and
    // index.
    filterTransmittedLight(color, sn, lightDirection, diffuse, opacity, index, angleSwitch,
                           angleFactor);
    t = hitT;
    shadingNormal = sn;
    geometricNormal = gn;
    refractiveIndex = index;
    return true;
}

bool Na3DVRTHField::intersect(double& t, Na3DPoint& shadingNormal, Na3DPoint& geometricNormal,
                              NaRTMaterial& material, NaRTExtraData*& extra,
                              const Na3DPoint& origin, const Na3DPoint& direction) const {
    using namespace NaRTTextureEffects;
    extra = nullptr;
    Na3DViewMaterial* governing = getMaterial();
    const bool plugins = NaRTPluginCalls::provides(governing, kFmGetCrossMaterial);
    const Na3DViewHField* f = field();
    // Smallest parameter still to be searched; it moves past each crossing that is cut away or
    // rejected.
    double from = 0;
    for (;;) {
        double hitT = from, u = 0, v = 0;
        Na3DPoint sn, gn;
        if (!intersectRay(hitT, u, v, sn, gn, origin, direction)) return false;
        if (isCutAt(u, v)) {
            // The cell test accepts a hit exactly at its lower limit, so restarting at hitT itself
            // would return the same crossing without end.
            from = beyond(hitT, skip);
            continue;
        }
        // Every candidate starts from the render-time values, so that nothing a rejected
        // crossing's textures set survives into the next one.
        NaRTMaterial m = NaRTPluginCalls::renderMaterial(governing);
        if (f->hasTexture()) {
            // False for a missing mapping, a missing texture or a transparent texel, in which case
            // the render-time value stays in place.
            auto texel = [&](int channel, const NaOpenGLTexture*& tex, Texel& tx) {
                const NaHFieldTexMapping* c = f->getTexture(channel);
                if (!c || !c->texture) return false;
                tex = c->texture;
                tx = sample(*tex, float(c->offsetU + c->scaleU * float(u)),
                            float(c->offsetV + c->scaleV * float(v)));
                return !isTransparent(*tex, tx);
            };
            const NaOpenGLTexture* tex = nullptr;
            Texel tx{0, 0, 0};
            if (texel(0, tex, tx)) {
                NaRTTextureEffects::color(m.diffuseColor, *tex, tx);
                NaRTTextureEffects::color(m.ambientColor, *tex, tx);
            }
            // Only the shading normal is bumped; the geometric normal stays that of the triangle.
            bump(sn, u, v);
            if (texel(2, tex, tx)) m.opacity = std::min(1.0, level(*tex, tx));
            if (texel(3, tex, tx)) NaRTTextureEffects::color(m.specularColor, *tex, tx);
            if (texel(4, tex, tx)) m.reflectivity = level(*tex, tx);
            if (texel(6, tex, tx)) NaRTTextureEffects::color(m.emissionColor, *tex, tx);
        }
        // The plug-in comes last and receives the textured material and bumped normal. If it
        // refuses the crossing, the search goes on beyond it just as for a cut.
        if (plugins) {
            double b[6];
            getPluginBox(b);
            if (!NaRTPluginCalls::crossMaterial(governing, b, origin + direction * hitT, origin,
                                                direction, sn, m)) {
                from = beyond(hitT, skip);
                continue;
            }
        }
        t = hitT;
        shadingNormal = sn;
        geometricNormal = gn;
        material = m;
        return true;
    }
}
