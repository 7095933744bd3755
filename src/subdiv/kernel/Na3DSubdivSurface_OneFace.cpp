// The per-face decomposition of a subdivision surface.
#include "subdiv/kernel/Na3DSubdivSurface_OneFace.h"

#include <cassert>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "foundation/NaBoxValues.h"
#include "foundation/Na3DTMatrix.h"

namespace {

using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

// Cuts the surface into one piece per face, each of which can be refined without the rest of the
// mesh. A quad amid a regular ring of quads becomes a 4 x 4 net of control points; any other face
// becomes a small mesh holding the face and its neighbours. Splitting a net gives four nets by
// fixed rules. Splitting a local mesh subdivides it around its central face and sends the new
// quads through the same decomposition, so pieces of both kinds can come out.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Maxima come first, then minima. The empty box is inside out, so the first point widened into it
// sets both sides.
void resetBox(double* box) {
    box[0] = box[1] = box[2] = -kInf;
    box[3] = box[4] = box[5] = kInf;
}

void widen(double* box, const Na3DPoint& p) {
    const double c[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
        // Two separate tests, because a first point has to pass both: after a reset, (1,2,3)
        // becomes the maximum and the minimum.
        if (c[a] > box[a]) box[a] = c[a];
        if (c[a] < box[a + 3]) box[a + 3] = c[a];
    }
}

// The sum over the corners of the cross product of the edge arriving and the edge leaving,
// scaled by the reciprocal of its squared length.
Na3DPoint scaledNormal(const std::vector<Na3DPoint>& corners) {
    const size_t n = corners.size();
    Na3DPoint sum;
    for (size_t k = 0; k < n; ++k) {
        const Na3DPoint& prev = corners[(k + n - 1) % n];
        const Na3DPoint& cur = corners[k];
        const Na3DPoint& next = corners[(k + 1) % n];
        sum += crossProduct(cur - prev, next - cur);
    }
    // Dividing by the squared length leaves a vector whose length is one over that of the sum. A
    // unit square sums to (0,0,4) and gives (0,0,0.25). Corners that enclose nothing give zero
    // instead of a division by zero.
    const double sq = sum.squaredLength();
    return sq > 0 ? sum * (1.0 / sq) : Na3DPoint();
}

// Grid indices of the outer control points A, B, C per corner of a regular quad.
constexpr int kOuter[4][3] = {{1, 0, 4}, {7, 3, 2}, {14, 15, 11}, {8, 12, 13}};
// In loop order around the quad, hence 10 before 9, while the net itself is stored row by row.
constexpr int kInner[4] = {5, 6, 10, 9};

}  // namespace

void Na3DSubdivSurface_OneFace::getBoundingBox(double& maxX, double& maxY, double& maxZ,
                                               double& minX, double& minY, double& minZ) const {
    naUnpackBox(m_box, maxX, maxY, maxZ, minX, minY, minZ);
}

// ---- patch piece --------------------------------------------------------------------------------

Na3DSubdivSurface_OneFaceSimple::Na3DSubdivSurface_OneFaceSimple(int channelCount)
    : m_channelCount(channelCount) {
    // One slot per channel; a slot stays null while the channel has no data.
    if (channelCount > 0) m_tex.resize(static_cast<size_t>(channelCount));
}

bool Na3DSubdivSurface_OneFaceSimple::transform(const Na3DTMatrix& m) {
    for (Na3DPoint& p : m_points) p.transform(m);
    return true;
}

std::unique_ptr<Na3DSubdivSurface_OneFace> Na3DSubdivSurface_OneFaceSimple::clone() const {
    auto c = std::make_unique<Na3DSubdivSurface_OneFaceSimple>(m_channelCount);
    for (int i = 0; i < 16; ++i) c->m_points[i] = m_points[i];
    c->m_tex = naCloneTexArray(m_tex);
    // The box is worked out again from the copied points instead of being copied.
    c->updateBoundingBox();
    return c;
}

void Na3DSubdivSurface_OneFaceSimple::updateBoundingBox() {
    resetBox(m_box);
    // Covers the inner quad and the midpoints of the eight edges that lead out of it, not the
    // outer points themselves. On an even grid from 0 to 3 the box runs from 0.5 to 2.5.
    for (int i : {5, 6, 9, 10}) widen(m_box, m_points[i]);
    static const int kPairs[8][2] = {{1, 5}, {2, 6},   {4, 5},  {6, 7},
                                     {8, 9}, {10, 11}, {9, 13}, {10, 14}};
    for (const auto& p : kPairs) widen(m_box, (m_points[p[0]] + m_points[p[1]]) * 0.5);
}

// Refines the net once into a 5 x 5 grid N: face points at even rows and columns, edge points
// where one index is odd, vertex points where both are. Four overlapping 4 x 4 windows of N become
// the children, each covering a quarter of the inner quad.
void Na3DSubdivSurface_OneFaceSimple::split(
    std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out) {
    auto P = [&](int r, int c) -> const Na3DPoint& { return m_points[4 * r + c]; };
    Na3DPoint fp[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fp[r][c] = (P(r, c) + P(r, c + 1) + P(r + 1, c) + P(r + 1, c + 1)) * 0.25;
    Na3DPoint N[5][5];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) N[2 * r][2 * c] = fp[r][c];
    // Edges along rows 1 and 2 (between columns c and c + 1), and along columns 1 and 2.
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c < 3; ++c)
            N[2 * r - 1][2 * c] =
                ((P(r, c) + P(r, c + 1)) * 0.5 * 2.0 + fp[r - 1][c] + fp[r][c]) * 0.25;
    // Same rule as for the rows, with the two faces now to the left and right: twice the midpoint
    // plus both face points, over 4.
    for (int c = 1; c <= 2; ++c)
        for (int r = 0; r < 3; ++r)
            N[2 * r][2 * c - 1] =
                ((P(r, c) + P(r + 1, c)) * 0.5 * 2.0 + fp[r][c - 1] + fp[r][c]) * 0.25;
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) {
            // The rule for a vertex with four faces: face point mean, twice the edge midpoint mean
            // and the old point, over 4. If v is 16 high and the rest 0, q is 4 and rr is 8, so
            // the new height is (4 + 16 + 16) / 4 = 9.
            const Na3DPoint& v = P(r, c);
            const Na3DPoint q = (fp[r - 1][c - 1] + fp[r - 1][c] + fp[r][c - 1] + fp[r][c]) * 0.25;
            const Na3DPoint rr = ((v + P(r - 1, c)) * 0.5 + (v + P(r + 1, c)) * 0.5 +
                                  (v + P(r, c - 1)) * 0.5 + (v + P(r, c + 1)) * 0.5) *
                                 0.25;
            N[2 * r - 1][2 * c - 1] = (q + rr * 2.0 + v) * 0.25;
        }
    // Texture pairs spread over a 3 x 3 grid.
    static const int kWindows[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    // Row and column at which a child's net starts in N. The offset also picks the child's 2 x 2
    // block of the texture grid, so geometry and texture stay together.
    for (const auto& w : kWindows) {
        auto child = std::make_unique<Na3DSubdivSurface_OneFaceSimple>(m_channelCount);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) child->m_points[4 * r + c] = N[w[0] + r][w[1] + c];
        for (size_t ch = 0; ch < m_tex.size(); ++ch) {
            const auto& t = m_tex[ch];
            if (!t) continue;
            double gu[3][3], gv[3][3];
            // The four texture pairs are stored row by row, as the net is, and not around the
            // quad.
            const double cu[2][2] = {{t->u[0], t->u[1]}, {t->u[2], t->u[3]}};
            const double cv[2][2] = {{t->v[0], t->v[1]}, {t->v[2], t->v[3]}};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    // Steps of one half put the old corners, side middles and centre on the 3 x 3
                    // grid. Corner values 0, 1, 0, 1 give 0.5, 1, 0.5, 1 for the upper right
                    // child.
                    const double s = c * 0.5, tt = r * 0.5;
                    gu[r][c] = (1 - tt) * ((1 - s) * cu[0][0] + s * cu[0][1]) +
                               tt * ((1 - s) * cu[1][0] + s * cu[1][1]);
                    gv[r][c] = (1 - tt) * ((1 - s) * cv[0][0] + s * cv[0][1]) +
                               tt * ((1 - s) * cv[1][0] + s * cv[1][1]);
                }
            std::vector<float> u, v;
            for (int r = 0; r < 2; ++r)
                for (int c = 0; c < 2; ++c) {
                    u.push_back(static_cast<float>(gu[w[0] + r][w[1] + c]));
                    v.push_back(static_cast<float>(gv[w[0] + r][w[1] + c]));
                }
            child->m_tex[ch] =
                std::make_unique<Na3DSubdivSurface_TexData>(t->texture, std::move(u), std::move(v));
        }
        child->updateBoundingBox();
        out.push_back(std::move(child));
    }
}

void Na3DSubdivSurface_OneFaceSimple::getCentre(Na3DPoint& point, Na3DPoint& vector) const {
    point = (m_points[5] + m_points[6] + m_points[9] + m_points[10]) * 0.25;
    // Passed around the quad; in storage order the outline would cross itself and the cross
    // products would cancel.
    vector = scaledNormal({m_points[5], m_points[6], m_points[10], m_points[9]});
}

bool Na3DSubdivSurface_OneFaceSimple::getCentreTexCoords(float& u, float& v, int64_t& texture,
                                                         int channel) const {
    (void)texture;
    // On false, u and v are left untouched.
    if (channel < 0 || static_cast<size_t>(channel) >= m_tex.size()) return false;
    const auto& t = m_tex[static_cast<size_t>(channel)];
    if (!t) return false;
    u = (t->u[0] + t->u[1] + t->u[2] + t->u[3]) * 0.25f;
    v = (t->v[0] + t->v[1] + t->v[2] + t->v[3]) * 0.25f;
    return true;
}

// Appends the 16 points row by row without clearing the list.
void Na3DSubdivSurface_OneFaceSimple::getControlPoints(std::vector<Na3DPoint>& out) const {
    for (const Na3DPoint& p : m_points) out.push_back(p);
}

// ---- local-mesh piece
// -----------------------------------------------------------------------------

Na3DSubdivSurface_OneFaceComplex::Na3DSubdivSurface_OneFaceComplex(int channelCount)
    : m_mesh(channelCount) {}

bool Na3DSubdivSurface_OneFaceComplex::transform(const Na3DTMatrix& m) {
    return m_mesh.transform(m);
}

std::unique_ptr<Na3DSubdivSurface_OneFace> Na3DSubdivSurface_OneFaceComplex::clone() const {
    auto c = std::make_unique<Na3DSubdivSurface_OneFaceComplex>(m_mesh.channelCount());
    c->m_mesh.assignFrom(m_mesh);
    // The central face is the first in the list, because the decomposition appends it before its
    // neighbours.
    c->m_central = c->m_mesh.firstFace();
    if (c->m_central) c->updateBoundingBox();
    return c;
}

void Na3DSubdivSurface_OneFaceComplex::updateBoundingBox() {
    resetBox(m_box);
    // Without a central face the box stays empty, with its maxima below its minima.
    if (!m_central) return;
    std::vector<HalfEdge*> loop;
    m_mesh.getFaceHalfEdges(loop, m_central);
    std::vector<HalfEdge*> fan;
    for (HalfEdge* h : loop) {
        const Na3DPoint& v = Na3DHalfEdgeStruct::pos(h->origin);
        widen(m_box, v);
        fan.clear();
        m_mesh.getHalfEdgesAroundVertex(fan, h->origin);
        for (HalfEdge* e : fan) {
            // Of the half-edges around the corner, only those that leave it outside the central
            // face count; the next line drops those lying along the face's own sides. What remains
            // leads outwards and is taken to its midpoint, as in a patch.
            if (e->origin != h->origin || e->face == m_central) continue;
            if (e->twin && e->twin->face == m_central) continue;
            widen(m_box, (v + Na3DHalfEdgeStruct::pos(Na3DSubdivSurface::endOf(e))) * 0.5);
        }
    }
}

void Na3DSubdivSurface_OneFaceComplex::split(
    std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out) {
    assert(!m_split && "a local-mesh piece splits once");
    // Repeats the check for builds without assertions: a second call adds nothing to the list.
    if (m_split || !m_central) return;
    m_split = true;
    // Read before the subdivision, after which the old central face is no longer used.
    const int n = Na3DSubdivSurface::sf(m_central)->cornerCount;
    m_mesh.subdivideAroundFace(m_central);
    m_central = nullptr;
    std::vector<Face*> quads;
    Face* f = m_mesh.firstFace();
    // A face with n corners yields n quads. They are taken from the head of the face list, so
    // subdivideAroundFace has to leave them there.
    for (int k = 0; k < n && f; ++k, f = f->next) quads.push_back(f);
    // The new quads are judged afresh, so a local mesh can release patches as soon as a quad has a
    // regular surrounding.
    m_mesh.getDecomposedFaceData(out, quads);
}

void Na3DSubdivSurface_OneFaceComplex::getFaceCorners(std::vector<Na3DPoint>& out) const {
    if (!m_central) return;
    std::vector<Vertex*> corners;
    m_mesh.getFaceVertices(corners, m_central);
    for (Vertex* v : corners) out.push_back(Na3DHalfEdgeStruct::pos(v));
}

void Na3DSubdivSurface_OneFaceComplex::getCentre(Na3DPoint& point, Na3DPoint& vector) const {
    std::vector<Na3DPoint> corners;
    getFaceCorners(corners);
    point = Na3DPoint();
    vector = Na3DPoint();
    // Both results are zero when there is no central face, as after a split.
    if (corners.empty()) return;
    for (const Na3DPoint& p : corners) point += p;
    point *= 1.0 / static_cast<double>(corners.size());
    vector = scaledNormal(corners);
}

bool Na3DSubdivSurface_OneFaceComplex::getCentreTexCoords(float& u, float& v, int64_t& texture,
                                                          int channel) const {
    if (!m_central) return false;
    const auto* f = Na3DSubdivSurface::sf(m_central);
    if (channel < 0 || static_cast<size_t>(channel) >= f->texData.size()) return false;
    const auto& t = f->texData[static_cast<size_t>(channel)];
    // An empty list would make the mean a division by zero.
    if (!t || t->u.empty()) return false;
    float su = 0, sv = 0;
    for (size_t k = 0; k < t->u.size(); ++k) {
        su += t->u[k];
        sv += t->v[k];
    }
    u = su / static_cast<float>(t->u.size());
    v = sv / static_cast<float>(t->v.size());
    texture = t->texture;
    return true;
}

// ---- decomposition
// -------------------------------------------------------------------------------

void Na3DSubdivSurface::getDecomposedFaceData(
    std::vector<std::unique_ptr<Na3DSubdivSurface_OneFace>>& out, const std::vector<Face*>& list) {
    // Caps the turns around a corner, so inconsistent links cannot keep them going for ever.
    const int guardLimit = halfEdgeCount() + 1;
    for (Face* F : list) {
        auto piece = std::make_unique<Na3DSubdivSurface_OneFaceComplex>(m_channelCount);
        Na3DSubdivSurface& mesh = piece->m_mesh;
        std::vector<Face*> collected{F};
        std::unordered_map<const Face*, Face*> copies;
        std::unordered_set<const Face*> marked{F};
        // The local mesh is begun before it is known whether a patch will do. These faces are not
        // in its list yet, so until then copies is the only hold on them.
        Face* central = mesh.newFace();
        mesh.copyFaceData(F, central);
        copies[F] = central;
        // A neighbour takes over just its corner count and gets empty texture slots; the full data
        // is copied for the central face alone.
        auto collect = [&](Face* g) {
            marked.insert(g);
            collected.push_back(g);
            SFace* c = sf(mesh.newFace());
            c->cornerCount = sf(g)->cornerCount;
            if (m_channelCount > 0) c->texData = mesh.emptyTexArray();
            copies[g] = c;
        };

        // The neighbourhood of the corners, and whether the face is a regular quad.
        bool regular = true;
        std::vector<HalfEdge*> loop;
        getFaceHalfEdges(loop, F);
        if (loop.size() != 4) regular = false;
        for (HalfEdge* H : loop) {
            if (se(H)->crease || sv(H->origin)->cusp) regular = false;
            // Counts the faces around the corner other than F. Three of them mean four faces meet
            // there, which is the regular case.
            int passed = 0;
            bool open = false;
            // Starts in the face across the side arriving at the corner, with the half-edge that
            // leaves the same corner.
            HalfEdge* I = H->prevInLoop->twin;
            for (int guard = 0; guard < guardLimit; ++guard) {
                if (!I) {
                    open = true;
                    break;
                }
                // Tested on the edges leading out of the corner too, because the patch rules know
                // neither creases nor cusps.
                if (se(I)->crease || sv(I->origin)->cusp) regular = false;
                if (I->face == F) {
                    if (passed != 3) regular = false;
                    break;
                }
                ++passed;
                // Neighbouring corners share faces, so a face may come up more than once.
                if (!marked.count(I->face)) collect(I->face);
                I = I->prevInLoop->twin;
            }
            if (open) {
                regular = false;
                // The border cut the first turn short. This one goes the other way round from the
                // opposite side of H, until it meets the border or a face already taken.
                HalfEdge* J = H->twin;
                for (int guard = 0; guard < guardLimit && J && !marked.count(J->face); ++guard) {
                    collect(J->face);
                    J = J->nextInLoop->twin;
                }
            }
        }

        // Four corners with three other faces each make 12, less the four side neighbours counted
        // twice, plus F itself: 9. A smaller number means that one face touches F in several
        // places, and a net cannot show that.
        if (regular && collected.size() == 9) {
            bool quads = true;
            for (Face* g : collected) quads = quads && sf(g)->cornerCount == 4;
            if (quads) {
                auto patch = std::make_unique<Na3DSubdivSurface_OneFaceSimple>(m_channelCount);
                for (int k = 0; k < 4; ++k) {
                    HalfEdge* Hk = loop[static_cast<size_t>(k)];
                    patch->m_points[kInner[k]] = pos(Hk->origin);
                    // From corner k, step over the side and out along the next edge into the
                    // diagonal face. For k = 0, Hk runs from 5 to 6, its twin back to 5, the next
                    // edge to 1, and q from 1 to 5; walking back from q then gives points 1, 0 and
                    // 4. The twins exist because a border would have cleared regular.
                    HalfEdge* q = Hk->twin->nextInLoop->twin;
                    patch->m_points[kOuter[k][0]] = pos(q->origin);
                    patch->m_points[kOuter[k][1]] = pos(q->prevInLoop->origin);
                    patch->m_points[kOuter[k][2]] = pos(q->prevInLoop->prevInLoop->origin);
                }
                const SFace* s = sf(F);
                for (size_t c = 0; c < s->texData.size() && c < patch->m_tex.size(); ++c) {
                    const auto& t = s->texData[c];
                    if (!t) continue;
                    // Turns the loop order of the face into the row order of the net, so the last
                    // two corners change places.
                    patch->m_tex[c] = std::make_unique<Na3DSubdivSurface_TexData>(
                        t->texture, std::vector<float>{t->u[0], t->u[1], t->u[3], t->u[2]},
                        std::vector<float>{t->v[0], t->v[1], t->v[3], t->v[2]});
                }
                patch->updateBoundingBox();
                // The local mesh's faces were never linked: free them with the piece.
                for (auto& [src, copy] : copies) delete copy;
                piece->m_mesh.clear();
                piece.reset();
                out.push_back(std::move(patch));
                continue;
            }
        }

        // Local-mesh piece: copy the collected faces with their loops.
        std::unordered_map<const Vertex*, Vertex*> vcopy;
        std::unordered_map<const HalfEdge*, HalfEdge*> hcopy;
        std::vector<Vertex*> newVerts;
        std::vector<HalfEdge*> newHalfEdges;
        // Starts with F, and faces are appended in the same order later, which keeps the central
        // face first.
        for (Face* g : collected) {
            Face* cg = copies[g];
            loop.clear();
            getFaceHalfEdges(loop, g);
            std::vector<HalfEdge*> cl;
            for (HalfEdge* h : loop) {
                HalfEdge* c = mesh.newHalfEdge();
                mesh.copyHalfEdgeData(h, c);
                // Vertices are copied once and shared, otherwise the copied faces would fall apart
                // at their corners.
                auto it = vcopy.find(h->origin);
                if (it == vcopy.end()) {
                    Vertex* v = mesh.newVertex();
                    mesh.copyVertexData(h->origin, v);
                    it = vcopy.emplace(h->origin, v).first;
                    newVerts.push_back(v);
                }
                c->origin = it->second;
                // The first half-edge copied from a vertex becomes the one it refers to.
                if (!c->origin->halfEdge) c->origin->halfEdge = c;
                c->face = cg;
                hcopy[h] = c;
                cl.push_back(c);
                newHalfEdges.push_back(c);
            }
            for (size_t k = 0; k < cl.size(); ++k) {
                cl[k]->nextInLoop = cl[(k + 1) % cl.size()];
                cl[(k + 1) % cl.size()]->prevInLoop = cl[k];
            }
            // The copy starts at the same half-edge as the source loop, so texture entry k still
            // belongs to corner k.
            cg->halfEdge = cl[0];
        }
        // Twins wait until all half-edges have copies. A twin outside the collected faces has
        // none, so the rim of the local mesh becomes its border.
        for (auto& [src, c] : hcopy) {
            if (!src->twin) continue;
            auto it = hcopy.find(src->twin);
            if (it != hcopy.end()) c->twin = it->second;
        }
        for (Vertex* v : newVerts) mesh.appendVertex(v);
        for (HalfEdge* h : newHalfEdges) mesh.appendHalfEdge(h);
        for (Face* g : collected) mesh.appendFace(copies[g]);
        // Set before the box is computed, which would otherwise stay empty.
        piece->m_central = central;
        piece->updateBoundingBox();
        out.push_back(std::move(piece));
    }
}
