/*
 * Finds the texel under a ray, and the reverse, the drawn elements that show given texels. build()
 * turns the figures into a flat list of elements and enters their positions in that list into two
 * kinds of index: one octree over space, and one quadtree per texture over the unit tile. pick()
 * takes candidates from the octree and keeps the nearest that test() accepts;
 * collectElementsForTexels() asks the quadtree of one texture. Elements point to their figures and
 * the boxes are computed once, so the figures must outlive the picker's use, and build() must run
 * again when they change shape or mapping.
 */
#include "materials/paint/Na3DPaintPicker.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaHFieldTexMapping.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/Na3DOctreeInt.h"
#include "foundation/NaBmp.h"
#include "foundation/NaConstants.h"
#include "foundation/NaOpenGLTexture.h"
#include "foundation/NaRayIntersect.h"
#include "foundation/NaTriangleTexCoords.h"
#include "mesh/NaTPolyMesh.h"
#include "render/Na3DVRTHField.h"
#include "subdiv/display/NaSDivSurfDrawFigure.h"

namespace {

// build() enters the texture channels 0 to 6 into the indexes, so a texture used on no other
// channel gets no number.
constexpr int kChannels = 7;

// Leaves of the texture-space indexes are at least 1/32 of the tile wide: a texture repeated
// over many faces overlaps itself everywhere, and deeper leaves would only copy the same
// entries again (a lookup then answers a few more elements than it must).
constexpr int kTexelIndexDepth = 5;

// The texture coordinate of a subdivision face's corner data at face parameters (s, t): along s
// between corners 0 and 1 and between corners 3 and 2, then along t between the two.
void bilinear(const Na3DSubdivSurface_TexData& d, double s, double t, double& u, double& v) {
    const double tu = (1 - s) * d.u[0] + s * d.u[1], bu = (1 - s) * d.u[3] + s * d.u[2];
    const double tv = (1 - s) * d.v[0] + s * d.v[1], bv = (1 - s) * d.v[3] + s * d.v[2];
    u = (1 - t) * tu + t * bu;
    v = (1 - t) * tv + t * bv;
}

// A running box: max x, max y, max z, min x, min y, min z.
struct Box {
    // The box starts inside out, maxima at the lowest value and minima at the highest, so the
    // first point or box added sets all six. The order, maxima first, is the one the octree's
    // calls use.
    double v[6] = {-NaHugeValue, -NaHugeValue, -NaHugeValue, NaHugeValue, NaHugeValue, NaHugeValue};
    void add(const Na3DPoint& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
            v[a] = std::max(v[a], c[a]);
            v[a + 3] = std::min(v[a + 3], c[a]);
        }
    }
    void add(const Box& b) {
        for (int a = 0; a < 3; ++a) {
            v[a] = std::max(v[a], b.v[a]);
            v[a + 3] = std::min(v[a + 3], b.v[a + 3]);
        }
    }
};

}  // namespace

// Folds a range of texture coordinates into the tile 0..1 and returns how many boxes that takes.
// Each axis gives one or two pieces, so four boxes are enough. The minima must not exceed the
// maxima.
int naTextureSpaceBoxes(double minU, double maxU, double minV, double maxV,
                        NaTextureSpaceBox out[4]) {
    struct Piece {
        double lo, hi;
    };
    auto pieces = [](double lo, double hi, Piece p[2], bool& whole) {
        // Shifting by whole tiles brings lo into 0..1 and keeps the length: -0.25 to 0.25 becomes
        // 0.75 to 1.25.
        const double shift = std::floor(lo);
        lo -= shift;
        hi -= shift;
        whole = false;
        // With lo below 1, a range that ends beyond 2 covers the whole tile.
        if (hi > 2) {
            p[0] = {0, 1};
            whole = true;
            return 1;
        }
        // The range crosses one seam: 0.75 to 1.25 gives 0.75 to 1 and 0 to 0.25. A long range
        // such as 0.2 to 1.6 gives pieces that overlap, so a lookup can find an element twice;
        // collectElementsForTexels() removes the repeats.
        if (hi > 1) {
            p[0] = {lo, 1};
            p[1] = {0, hi - 1};
            return 2;
        }
        p[0] = {lo, hi};
        return 1;
    };
    Piece pu[2], pv[2];
    bool wholeU, wholeV;
    const int nu = pieces(minU, maxU, pu, wholeU), nv = pieces(minV, maxV, pv, wholeV);
    if (wholeU && wholeV) {
        out[0] = {1, 1, 0, 0};
        return 1;
    }
    int n = 0;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            out[n++] = {float(pu[i].hi), float(pv[j].hi), float(pu[i].lo), float(pv[j].lo)};
    return n;
}

Na3DPaintPicker::Na3DPaintPicker() = default;
Na3DPaintPicker::~Na3DPaintPicker() = default;

int Na3DPaintPicker::textureNumber(NaOpenGLTexture* texture) const {
    const auto it = m_numbers.find(texture);
    return it == m_numbers.end() ? -1 : it->second;
}

// Returns the texture's number, giving it the next one and an empty quadtree on first sight. The
// number is the position in both m_textures and m_texels, so the two must grow together.
int Na3DPaintPicker::numberFor(NaOpenGLTexture* texture) {
    const auto it = m_numbers.find(texture);
    if (it != m_numbers.end()) return it->second;
    const int n = static_cast<int>(m_textures.size());
    m_numbers.emplace(texture, n);
    m_textures.push_back(texture);
    m_texels.push_back(
        std::make_unique<Na2DQuadtree<int>>(1.0f, 1.0f, 0.0f, 0.0f, kTexelIndexDepth));
    return n;
}

// The corners in space, in the same order in which cornerCoords() gives the texture coordinates;
// test() weights both with the same numbers, so a change of order here must be made there too. A
// height strip has no corners and leaves the output untouched.
void Na3DPaintPicker::corners(const Element& e, Na3DPoint out[3]) const {
    switch (e.kind) {
        case Kind::Triangle: {
            const Na3DTriangle& t = static_cast<Na3DViewTriangle*>(e.figure)->triangle();
            out[0] = t.getPoint0();
            out[1] = t.getPoint1();
            out[2] = t.getPoint2();
            break;
        }
        case Kind::MeshTriangle: {
            Na3DTriangle t;
            static_cast<Na3DViewTPolyMesh*>(e.figure)->getSolid()->getTriangle(t, e.index);
            out[0] = t.getPoint0();
            out[1] = t.getPoint1();
            out[2] = t.getPoint2();
            break;
        }
        case Kind::NurbsTriangle: {
            Na3DPoint n[3];
            static_cast<Na3DViewNurbsSurface*>(e.figure)->getTriangle(out, n, e.index);
            break;
        }
        case Kind::SubdivTriangle: {
            Na3DPoint n[3];
            const NaSubdivTexArray* tex = nullptr;
            int64_t material = 0;
            float s0, s1, t0, t1;
            static_cast<Na3DViewSDivSurf*>(e.figure)->getTriangle(e.index, out, n, tex, material,
                                                                  s0, s1, t0, t1);
            break;
        }
        case Kind::HeightStrip:
            break;
    }
}

// The texture of an element on one channel and the coordinates at its three corners. False means
// the element shows no texture there, and the outputs must then not be used.
bool Na3DPaintPicker::cornerCoords(const Element& e, int channel, NaOpenGLTexture*& texture,
                                   double u[3], double v[3]) const {
    switch (e.kind) {
        case Kind::Triangle:
        case Kind::MeshTriangle: {
            // A single triangle has its own mapping on channel 0 only, while a mesh is asked for
            // each channel.
            const NaTriangleTexCoords* r =
                e.kind == Kind::Triangle
                    ? (channel == 0 ? static_cast<Na3DViewTriangle*>(e.figure)->ownMapping()
                                    : nullptr)
                    : static_cast<Na3DViewTPolyMesh*>(e.figure)->getTexCoords(e.index, channel);
            if (!r || !r->texture) return false;
            texture = r->texture;
            for (int k = 0; k < 3; ++k) {
                u[k] = r->u[k];
                v[k] = r->v[k];
            }
            return true;
        }
        case Kind::NurbsTriangle: {
            auto* s = static_cast<Na3DViewNurbsSurface*>(e.figure);
            const NaSurfaceTexMapping* m = s->getTexture(channel);
            if (!m || !m->texture) return false;
            float ps[3], pt[3];
            // A trimmed surface supplies the parameters of the three corners itself. Otherwise the
            // triangle is half of a parameter cell: the first half holds the corner (s0, t0), the
            // second the corner (s1, t1), and both share the diagonal from (s1, t0) to (s0, t1).
            if (s->displayCache().isTrimmed()) {
                s->getTriangleTexCoords(ps, pt, e.index);
            } else {
                float s0, s1, t0, t1;
                bool first;
                s->getTriangleParams(s0, s1, t0, t1, first, e.index);
                if (first) {
                    ps[0] = s0, pt[0] = t0, ps[1] = s1, pt[1] = t0, ps[2] = s0, pt[2] = t1;
                } else {
                    ps[0] = s1, pt[0] = t0, ps[1] = s1, pt[1] = t1, ps[2] = s0, pt[2] = t1;
                }
            }
            texture = m->texture;
            for (int k = 0; k < 3; ++k) {
                // The result is not reduced to the tile: an offset of 0.25, a scale of 2 and a
                // parameter of 0.5 give 1.25.
                u[k] = m->offsetU + double(m->scaleU) * ps[k];
                v[k] = m->offsetV + double(m->scaleV) * pt[k];
            }
            return true;
        }
        case Kind::SubdivTriangle: {
            Na3DPoint c[3], n[3];
            const NaSubdivTexArray* tex = nullptr;
            int64_t material = 0;
            float s0, s1, t0, t1;
            static_cast<Na3DViewSDivSurf*>(e.figure)->getTriangle(e.index, c, n, tex, material,
                                                                  s0, s1, t0, t1);
            // A face may carry fewer channels than asked for, or an entry without a texture or
            // without all four corners; each of these counts as no texture.
            if (!tex || size_t(channel) >= tex->size()) return false;
            const Na3DSubdivSurface_TexData* d = (*tex)[size_t(channel)].get();
            if (!d || d->texture == 0 || d->u.size() < 4 || d->v.size() < 4) return false;
            texture = Na3DViewSDivSurf::textureOf(d->texture);
            // Two triangles share a cell. The even one runs (s0, t0), (s1, t0), (s0, t1), the odd
            // one (s1, t1), (s0, t1), (s1, t0).
            const double ps[3] = {e.index % 2 ? s1 : s0, e.index % 2 ? s0 : s1,
                                  e.index % 2 ? s1 : s0};
            const double pt[3] = {e.index % 2 ? t1 : t0, e.index % 2 ? t1 : t0,
                                  e.index % 2 ? t0 : t1};
            for (int k = 0; k < 3; ++k) bilinear(*d, ps[k], pt[k], u[k], v[k]);
            return true;
        }
        case Kind::HeightStrip:
            break;
    }
    return false;
}

// Enters an element under its list position into the quadtree of the texture. This is the only
// place that numbers textures, so a negative textureNumber() after build() means that no element
// shows the texture.
void Na3DPaintPicker::indexTexels(int element, NaOpenGLTexture* texture, double minU,
                                  double maxU, double minV, double maxV) {
    Na2DQuadtree<int>& index = *m_texels[size_t(numberFor(texture))];
    NaTextureSpaceBox boxes[4];
    const int n = naTextureSpaceBoxes(minU, maxU, minV, maxV, boxes);
    for (int b = 0; b < n; ++b)
        index.insert(boxes[b].maxU, boxes[b].maxV, boxes[b].minU, boxes[b].minV, element);
}

void Na3DPaintPicker::build(const std::vector<Na3DViewFigureBase*>& figures) {
    // The indexes hold positions in m_elements, so they are all emptied together with it.
    m_elements.clear();
    m_fields.clear();
    m_numbers.clear();
    m_textures.clear();
    m_texels.clear();
    m_space.reset();

    // The elements, in the order of the figures.
    for (Na3DViewFigureBase* f : figures) {
        switch (f->getType()) {
            case kFigTriangle:
                if (static_cast<Na3DViewTriangle*>(f)->ownMapping())
                    m_elements.push_back({f, Kind::Triangle, 0, -1});
                break;
            case kFigTriangleMesh: {
                auto* mesh = static_cast<Na3DViewTPolyMesh*>(f);
                if (!mesh->getSolid()) break;
                // Single selected triangles narrow the mesh to themselves, unless the figure as a
                // whole is selected too.
                const bool whole = f->isSelected() || !f->hasPartSelection();
                for (int t = 0; t < mesh->getTriangleCount(); ++t)
                    if (whole || f->isPartSelected(t))
                        m_elements.push_back({f, Kind::MeshTriangle, t, -1});
                break;
            }
            case kFigNurbsSurface: {
                auto* s = static_cast<Na3DViewNurbsSurface*>(f);
                if (!s->hasTexture()) break;
                for (int k = 0; k < s->getTriangleCount(); ++k)
                    if (s->isTriangleValid(k))
                        m_elements.push_back({f, Kind::NurbsTriangle, k, -1});
                break;
            }
            case kFigSubdivisionSurface: {
                auto* s = static_cast<Na3DViewSDivSurf*>(f);
                for (int k = 0; k < s->getTriangleCount(); ++k)
                    m_elements.push_back({f, Kind::SubdivTriangle, k, -1});
                break;
            }
            case kFigHeightField: {
                auto* h = static_cast<Na3DViewHField*>(f);
                if (!h->m_geometry || !h->hasTexture()) break;
                uint32_t columns = 0, rows = 0;
                h->field().getGridSize(columns, rows);
                // Fewer than two columns or rows form no cell. The check also keeps the division
                // by rows - 1 further down from dividing by zero.
                if (columns < 2 || rows < 2) break;
                m_fields.push_back(std::make_unique<Na3DVRTHField>(h));
                // One ray walker serves the whole field, and each strip refers to it by number. A
                // grid of 5 rows gives 4 strips, 0 to 3.
                const int field = static_cast<int>(m_fields.size()) - 1;
                for (int r = 0; r + 1 < int(rows); ++r)
                    m_elements.push_back({f, Kind::HeightStrip, r, field});
                break;
            }
            NA_FIG_CASES_NOT_SURFACE:
                break;
        }
    }
    // Without elements m_space stays null, which makes pick() return false.
    if (m_elements.empty()) return;

    // Boxes in space and in texture space.
    std::vector<std::array<float, 6>> boxes;
    // The boxes are not numbered like the elements, since a height field has many strips but one
    // box; keys holds the element for each box.
    std::vector<int> keys;
    boxes.reserve(m_elements.size());
    keys.reserve(m_elements.size());
    Box all;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        const Element& e = m_elements[i];
        const int key = static_cast<int>(i);
        Box box;
        if (e.kind == Kind::HeightStrip) {
            auto* h = static_cast<Na3DViewHField*>(e.figure);
            uint32_t columns = 0, rows = 0;
            h->field().getGridSize(columns, rows);
            for (int c = 0; c < kChannels; ++c) {
                const NaHFieldTexMapping* m = h->getTexture(c);
                if (!m || !m->texture) continue;
                const double u0 = m->offsetU, u1 = m->offsetU + double(m->scaleU) + 0.00001;
                // With 5 rows, offset 0 and scale 1, strip 1 covers v from 0.25 to 0.5, plus the
                // small margin at the upper end.
                const double v0 = m->offsetV + double(m->scaleV) * e.index / (rows - 1.0);
                const double v1 =
                    m->offsetV + double(m->scaleV) * (e.index + 1) / (rows - 1.0) + 0.00001;
                // A negative scale turns the range round, and indexTexels() needs the smaller
                // value first.
                indexTexels(key, m->texture, std::min(u0, u1), std::max(u0, u1),
                            std::min(v0, v1), std::max(v0, v1));
            }
            // The whole field enters the space index once, under its first row.
            if (e.index != 0) continue;
            h->getBoundingBox(box.v[0], box.v[1], box.v[2], box.v[3], box.v[4], box.v[5]);
        } else {
            Na3DPoint c[3];
            corners(e, c);
            for (const Na3DPoint& p : c) box.add(p);
            // An element shown with several channels is entered once for each, possibly into
            // different textures' quadtrees.
            for (int ch = 0; ch < kChannels; ++ch) {
                NaOpenGLTexture* texture = nullptr;
                double u[3], v[3];
                if (!cornerCoords(e, ch, texture, u, v)) continue;
                indexTexels(key, texture, std::min({u[0], u[1], u[2]}), std::max({u[0], u[1], u[2]}),
                            std::min({v[0], v[1], v[2]}), std::max({v[0], v[1], v[2]}));
            }
        }
        all.add(box);
        boxes.push_back({float(box.v[0]), float(box.v[1]), float(box.v[2]), float(box.v[3]),
                         float(box.v[4]), float(box.v[5])});
        keys.push_back(key);
    }
    // The octree wants its outer bounds when it is made, so the boxes are gathered first and
    // inserted in a second pass.
    m_space = std::make_unique<Na3DOctreeInt>(float(all.v[0]), float(all.v[1]), float(all.v[2]),
                                              float(all.v[3]), float(all.v[4]), float(all.v[5]));
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& b = boxes[i];
        m_space->insert(b[0], b[1], b[2], b[3], b[4], b[5], keys[i]);
    }
}

// Replaces best only when this element is hit strictly nearer, and returns true only then; of two
// equal distances the first tested stays. An element without a texture on the channel is passed
// through, so a textured face behind it can still be picked.
bool Na3DPaintPicker::test(const Element& e, Hit& best, const Na3DPoint& start,
                           const Na3DPoint& direction, int channel) const {
    if (e.kind == Kind::HeightStrip) {
        const NaHFieldTexMapping* m = static_cast<Na3DViewHField*>(e.figure)->getTexture(channel);
        if (!m || !m->texture || e.field < 0) return false;
        double t = 0, s = 0, r = 0;
        Na3DPoint shading, geometric;
        // This walks the whole field whatever row the element stands for, so testing one strip per
        // field is enough.
        if (!m_fields[size_t(e.field)]->intersectRay(t, s, r, shading, geometric, start,
                                                     direction))
            return false;
        // The ray parameter counts in lengths of the direction, which is not normalised.
        // Multiplying makes it a distance.
        const double distance = t * direction.length();
        if (distance >= best.distance) return false;
        best.distance = distance;
        best.texture = m->texture;
        best.u = m->offsetU + double(m->scaleU) * s;
        best.v = m->offsetV + double(m->scaleV) * r;
        return true;
    }
    NaOpenGLTexture* texture = nullptr;
    double u[3], v[3];
    if (!cornerCoords(e, channel, texture, u, v)) return false;
    Na3DPoint c[3];
    corners(e, c);
    double t = 0, a = 0, b = 0;
    if (!intersectRayTriangle(t, a, b, start, direction, c[0], c[1], c[2])) return false;
    // The weights of the corners 0, 1 and 2 are a, b and w: with a = 0.2 and b = 0.3, corner 2
    // counts 0.5. A weight outside 0..1 means the point lies beyond an edge.
    const double w = 1 - a - b;
    if (a < 0 || a > 1 || b < 0 || b > 1 || w < 0 || w > 1) return false;
    const double distance = t * direction.length();
    if (distance >= best.distance) return false;
    best.distance = distance;
    best.texture = texture;
    best.u = a * u[0] + b * u[1] + w * u[2];
    best.v = a * v[0] + b * v[1] + w * v[2];
    return true;
}

bool Na3DPaintPicker::pick(Hit& hit, const Na3DPoint& start, const Na3DPoint& end,
                           int channel) const {
    if (!m_space) return false;
    std::vector<int> candidates;
    if (!m_space->findNearSegment(candidates, float(start.x), float(start.y), float(start.z),
                                  float(end.x), float(end.y), float(end.z), 2))
        return false;
    // The search works on its own Hit, so the caller's stays unchanged when nothing is found. A
    // candidate listed twice does no harm, since its second test is not nearer.
    Hit best;
    best.distance = NaHugeValue;
    bool found = false;
    const Na3DPoint direction = end - start;
    for (int i : candidates)
        if (i >= 0 && size_t(i) < m_elements.size() &&
            test(m_elements[size_t(i)], best, start, direction, channel))
            found = true;
    if (found) hit = best;
    return found;
}

// The same search as pick() without the octree: it tests the elements one after another, so its
// cost grows with their number.
bool Na3DPaintPicker::pickEveryElement(Hit& hit, const Na3DPoint& start, const Na3DPoint& end,
                                       int channel) const {
    Hit best;
    best.distance = NaHugeValue;
    bool found = false;
    const Na3DPoint direction = end - start;
    for (const Element& e : m_elements) {
        // A height field is walked once, through its first row.
        if (e.kind == Kind::HeightStrip && e.index != 0) continue;
        if (test(e, best, start, direction, channel)) found = true;
    }
    if (found) hit = best;
    return found;
}

// Maps an element to the number of the unit its figure draws: the patch of a NURBS surface, the
// face of a subdivision surface, otherwise the element's own index, which is the triangle of a
// mesh or the row of a height field.
int Na3DPaintPicker::drawElementOf(const Element& e) const {
    switch (e.kind) {
        case Kind::NurbsTriangle:
            return static_cast<Na3DViewNurbsSurface*>(e.figure)->getTrianglePatchIndex(e.index);
        case Kind::SubdivTriangle: {
            const NaSDivSurfDrawFigure* d =
                static_cast<Na3DViewSDivSurf*>(e.figure)->displayMesh();
            const int cells = d ? d->cellsPerFace() : 1;
            // Two triangles make a cell and several cells a face: with 16 cells per face, triangle
            // 37 lies in cell 18 and so in face 1. The max() guards against a division by zero.
            return e.index / 2 / std::max(1, cells);
        }
        default:
            return e.index;
    }
}

std::vector<Na3DPaintPicker::DrawElement> Na3DPaintPicker::collectElementsForTexels(
    NaOpenGLTexture* texture, int x0, int y0, int x1, int y1) const {
    std::vector<DrawElement> out;
    const int number = textureNumber(texture);
    const NaBmp* image = texture ? texture->image() : nullptr;
    if (number < 0 || !image || image->width == 0 || image->height == 0) return out;
    const double w = image->width, h = image->height;
    NaTextureSpaceBox boxes[4];
    // Dividing by a double keeps the fractions. Pixels may lie outside the image: on a width of
    // 256, columns -6 to 10 become about -0.023 to 0.039 and are split at the seam, so elements on
    // both sides are found.
    const int n = naTextureSpaceBoxes(std::min(x0, x1) / w, std::max(x0, x1) / w,
                                      std::min(y0, y1) / h, std::max(y0, y1) / h, boxes);
    std::vector<int> keys;
    for (int b = 0; b < n; ++b)
        m_texels[size_t(number)]->findInBox(keys, boxes[b].maxU, boxes[b].maxV, boxes[b].minU,
                                            boxes[b].minV, 2);
    out.reserve(keys.size());
    for (int k : keys)
        if (k >= 0 && size_t(k) < m_elements.size())
            out.emplace_back(m_elements[size_t(k)].figure, drawElementOf(m_elements[size_t(k)]));
    // Several boxes can return the same element, and several triangles can belong to one patch or
    // face. unique() drops only neighbours that are equal, so the list must be sorted first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
