// The index form of the mesh after one Catmull-Clark step, computed from the index form of the
// mesh itself. The arithmetic and every list order follow the step on the half-edge mesh
// (catmullClarkStep), so the result equals that of a stepped copy bit for bit.
#include <algorithm>

#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/NaSlotIndex.h"

// The new mesh is laid out by arithmetic on old indices. A lone quad with V = 4, F = 1 and four
// half-edges without twins gives 4 + 4 + 1 = 9 vertices, 2 * 4 + 2 * 4 = 16 half-edges and 4
// quads. With `smooth` false the old vertices stay put and edge points are plain midpoints; the
// topology is the same either way.
void NaSDivSurfFigure::exportSteppedTopology(NaSDivSurfTopology& out, bool smooth) const {
    // The reset comes before the early return, so a mesh without vertices yields an empty
    // topology. The appends further down also rely on starting from empty lists.
    out = NaSDivSurfTopology();
    if (!firstVertex()) return;
    const int channels = m_channelCount;
    NaSlotIndex<Vertex> vi(firstVertex());
    NaSlotIndex<HalfEdge> hi(firstHalfEdge());
    NaSlotIndex<Face> fi(firstFace());
    const int V = static_cast<int>(vi.size());
    const int H = static_cast<int>(hi.size());
    const int F = static_cast<int>(fi.size());
    // A missing twin becomes -1, and the tests `t >= 0` and `t < 0` below use that to recognise a
    // border.
    auto hIndex = [](const HalfEdge* h) { return h ? NaSlotIndex<HalfEdge>::of(h) : -1; };

    // The old mesh by index: links, and every face's loop from its own half-edge.
    std::vector<int> origin(static_cast<size_t>(H)), twin(static_cast<size_t>(H)),
        endV(static_cast<size_t>(H)), faceOf(static_cast<size_t>(H), -1);
    std::vector<unsigned char> crease(static_cast<size_t>(H));
    for (int h = 0; h < H; ++h) {
        const HalfEdge* e = hi.elements()[static_cast<size_t>(h)];
        origin[static_cast<size_t>(h)] = NaSlotIndex<Vertex>::of(e->origin);
        endV[static_cast<size_t>(h)] = NaSlotIndex<Vertex>::of(endOf(e));
        twin[static_cast<size_t>(h)] = hIndex(e->twin);
        crease[static_cast<size_t>(h)] = se(e)->crease;
    }
    // Corners of face f are loop[loopStart[f]] up to, but not including, loop[loopStart[f + 1]]. A
    // quad followed by a triangle gives loopStart 0, 4, 7. The extra last entry lets the final
    // face use the same formula.
    std::vector<int> loopStart(static_cast<size_t>(F) + 1, 0), loop;
    loop.reserve(static_cast<size_t>(H));
    std::vector<HalfEdge*> walk;
    for (int f = 0; f < F; ++f) {
        loopStart[static_cast<size_t>(f)] = static_cast<int>(loop.size());
        walk.clear();
        getFaceHalfEdges(walk, fi.elements()[static_cast<size_t>(f)]);
        for (HalfEdge* h : walk) {
            loop.push_back(NaSlotIndex<HalfEdge>::of(h));
            faceOf[static_cast<size_t>(NaSlotIndex<HalfEdge>::of(h))] = f;
        }
    }
    loopStart[static_cast<size_t>(F)] = static_cast<int>(loop.size());
    const int C = static_cast<int>(loop.size());  // corners = new faces
    auto P = [&](int v) -> const Na3DPoint& { return pos(vi.elements()[static_cast<size_t>(v)]); };

    // Face points and the vertex sums of the faces.
    struct VRec {
        // The sums gather what the vertex rule needs, so no walk around a vertex is required.
        // `sharp` keeps the far ends of the first two sharp edges, while `sharpCount` goes on
        // counting past two to tell a crease from a corner.
        Na3DPoint faceSum, midSum;
        int sharp[2] = {-1, -1};
        int faces = 0, edges = 0, sharpCount = 0;
    };
    std::vector<VRec> vr(static_cast<size_t>(V));
    std::vector<Na3DPoint> facePoint(static_cast<size_t>(F));
    for (int f = 0; f < F; ++f) {
        const int b = loopStart[static_cast<size_t>(f)], e = loopStart[static_cast<size_t>(f) + 1];
        Na3DPoint sum;
        for (int c = b; c < e; ++c) sum += P(origin[static_cast<size_t>(loop[static_cast<size_t>(c)])]);
        // The face point is the mean of the corners. It has to be finished before the second loop
        // adds it to each corner's vertex, and all face points must exist before the edge pass
        // reads those on both sides of an edge.
        facePoint[static_cast<size_t>(f)] = sum * (1.0 / static_cast<double>(e - b));
        for (int c = b; c < e; ++c) {
            VRec& v = vr[static_cast<size_t>(origin[static_cast<size_t>(loop[static_cast<size_t>(c)])])];
            v.faceSum += facePoint[static_cast<size_t>(f)];
            ++v.faces;
        }
    }

    // Edge points in half-edge order; the point is held by the first half-edge of each edge
    // (both of a sharp edge).
    std::vector<char> visited(static_cast<size_t>(H), 0), hasPoint(static_cast<size_t>(H), 0);
    std::vector<Na3DPoint> edgePoint(static_cast<size_t>(H));
    for (int h = 0; h < H; ++h) {
        // An edge with two half-edges is handled at the lower-numbered one, which marks its twin
        // as visited. Without this, the edge counts and midpoint sums of both ends would count the
        // edge twice.
        if (visited[static_cast<size_t>(h)]) continue;
        visited[static_cast<size_t>(h)] = 1;
        const int o = origin[static_cast<size_t>(h)], e = endV[static_cast<size_t>(h)];
        VRec& vo = vr[static_cast<size_t>(o)];
        VRec& ve = vr[static_cast<size_t>(e)];
        ++vo.edges;
        ++ve.edges;
        const Na3DPoint mid = (P(o) + P(e)) * 0.5;
        const int t = twin[static_cast<size_t>(h)];
        hasPoint[static_cast<size_t>(h)] = 1;
        // Only an uncreased edge with a face on both sides is smoothed. With both ends at height 0
        // and both face points at height 1, the edge point lands at (0 + 0 + 1 + 1) * 0.25 = 0.5,
        // where a crease would stay at 0.
        if (smooth && t >= 0 && !crease[static_cast<size_t>(h)]) {
            edgePoint[static_cast<size_t>(h)] =
                (P(o) + P(e) + facePoint[static_cast<size_t>(faceOf[static_cast<size_t>(h)])] +
                 facePoint[static_cast<size_t>(faceOf[static_cast<size_t>(t)])]) *
                0.25;
            // The vertex rule averages edge midpoints, not the smoothed edge points, so `mid` is
            // what goes into the sums here too.
            vo.midSum += mid;
            ve.midSum += mid;
            visited[static_cast<size_t>(t)] = 1;
            hasPoint[static_cast<size_t>(t)] = 0;
        } else {
            edgePoint[static_cast<size_t>(h)] = mid;
            if (t >= 0) {
                visited[static_cast<size_t>(t)] = 1;
                hasPoint[static_cast<size_t>(t)] = 1;
                edgePoint[static_cast<size_t>(t)] = mid;
            }
            // Borders and creases both count as sharp. The linear variant also comes through this
            // branch for its midpoints but needs no sharp records, because its vertices do not
            // move.
            if (smooth) {
                if (vo.sharpCount < 2) vo.sharp[vo.sharpCount] = e;
                ++vo.sharpCount;
                vo.midSum += mid;
                if (ve.sharpCount < 2) ve.sharp[ve.sharpCount] = o;
                ++ve.sharpCount;
                ve.midSum += mid;
            }
        }
    }

    // Vertex points.
    out.positions.reserve(static_cast<size_t>(V + H + F));
    for (int v = 0; v < V; ++v) {
        const VRec& r = vr[static_cast<size_t>(v)];
        const Na3DPoint& p = P(v);
        Na3DPoint np = p;
        // Cusps and vertices where three or more sharp edges meet keep their position. With two
        // sharp edges the crease rule applies, with none or one the smooth rule.
        if (smooth && !sv(vi.elements()[static_cast<size_t>(v)])->cusp && r.sharpCount <= 2) {
            if (r.sharpCount == 2) {
                // Only the two neighbours along the crease count, so faces on either side cannot
                // pull it away. With p at 3 and neighbours at 0 and 12 the result is (0 + 12 + 12)
                // / 6 = 4.
                np = (P(r.sharp[0]) + p * 4.0 + P(r.sharp[1])) * (1.0 / 6.0);
            } else if (r.faces != 0 && r.edges != 0) {
                // This is the mean of the adjacent face points. The test above keeps a vertex
                // without faces or edges out of these divisions, so it stays where it is.
                const Na3DPoint q = r.faceSum * (1.0 / r.faces);
                const Na3DPoint twoR = r.midSum * (2.0 / r.edges);
                // The weights 1, 2 and max(n - 3, 0) add up to max(n, 3) for n faces. Five faces
                // give 1 + 2 + 2 = 5; two faces give 1 + 2 + 0 = 3, so the clamps keep the result
                // a true average and prevent a negative weight.
                np = (q + twoR + p * static_cast<double>(std::max(r.faces - 3, 0))) *
                     (1.0 / static_cast<double>(std::max(r.faces, 3)));
            }
        }
        out.positions.push_back(np);
        out.cusp.push_back(sv(vi.elements()[static_cast<size_t>(v)])->cusp);
    }

    // New half-edges: the halves a (2h) and b (2h + 1) of every old one, then c (2H + 2c) and
    // d (2H + 2c + 1) of every corner c. Quad c runs b(prev) -> a(h) -> c(h) -> d(prev).
    const int NH = 2 * H + 2 * C;
    out.origin.assign(static_cast<size_t>(NH), -1);
    out.next.assign(static_cast<size_t>(NH), -1);
    out.prev.assign(static_cast<size_t>(NH), -1);
    out.twin.assign(static_cast<size_t>(NH), -1);
    out.crease.assign(static_cast<size_t>(NH), 0);
    std::vector<int> edgeVertex(static_cast<size_t>(H), -1);
    for (int h = 0; h < H; ++h) {
        const int t = twin[static_cast<size_t>(h)];
        // The second half-edge of an edge finds the vertex its twin has already made and shares
        // it. That holds for creases as well, although both of their half-edges carry a point;
        // otherwise the mesh would split open there.
        int ev = t >= 0 ? edgeVertex[static_cast<size_t>(t)] : -1;
        if (ev < 0) {
            ev = static_cast<int>(out.positions.size());
            out.positions.push_back(hasPoint[static_cast<size_t>(h)]
                                        ? edgePoint[static_cast<size_t>(h)]
                                        : edgePoint[static_cast<size_t>(t)]);
            out.cusp.push_back(0);
            // The half-edge that makes an edge vertex (the first of its edge) gives it its b.
            out.vertexHalfEdge.push_back(2 * h + 1);
        }
        edgeVertex[static_cast<size_t>(h)] = ev;
        out.origin[static_cast<size_t>(2 * h)] = origin[static_cast<size_t>(h)];
        out.origin[static_cast<size_t>(2 * h + 1)] = ev;
        // Both halves of a crease stay creased, so the next step sees it again. The inner
        // half-edges keep the 0 they were filled with.
        out.crease[static_cast<size_t>(2 * h)] = out.crease[static_cast<size_t>(2 * h + 1)] =
            crease[static_cast<size_t>(h)];
    }
    for (int h = 0; h < H; ++h) {
        const int t = twin[static_cast<size_t>(h)];
        if (t < 0) continue;
        // Twins run in opposite directions, so the first half of one lies along the second half of
        // the other. With h = 3 and t = 8, half-edge 6 pairs with 17 and 7 with 16. Border halves
        // keep -1.
        out.twin[static_cast<size_t>(2 * h)] = 2 * t + 1;
        out.twin[static_cast<size_t>(2 * h + 1)] = 2 * t;
    }
    // Face vertices follow the old and the edge vertices, so face f gets vertex firstFaceVertex +
    // f. This must be read after the last edge vertex is appended.
    const int firstFaceVertex = static_cast<int>(out.positions.size());
    for (int f = 0; f < F; ++f) {
        out.positions.push_back(facePoint[static_cast<size_t>(f)]);
        out.cusp.push_back(0);
    }

    // Vertex half-edges: old vertices keep theirs' a, edge vertices their b, face vertices the
    // d of their face's first corner.
    std::vector<int> vhe(static_cast<size_t>(V) + out.vertexHalfEdge.size() + static_cast<size_t>(F));
    for (int v = 0; v < V; ++v) {
        const HalfEdge* h = vi.elements()[static_cast<size_t>(v)]->halfEdge;
        // Half 2h starts at the same vertex as the old h, so the vertex keeps a half-edge that
        // leaves it. A vertex without one gets -1.
        vhe[static_cast<size_t>(v)] = h ? 2 * NaSlotIndex<HalfEdge>::of(h) : -1;
    }
    // Up to here the output list holds entries for the edge vertices alone, in creation order.
    // They move up by V to match their positions before the full list replaces it.
    for (size_t i = 0; i < out.vertexHalfEdge.size(); ++i)
        vhe[static_cast<size_t>(V) + i] = out.vertexHalfEdge[i];
    for (int f = 0; f < F; ++f)
        vhe[static_cast<size_t>(firstFaceVertex + f)] =
            2 * H + 2 * loopStart[static_cast<size_t>(f)] + 1;
    out.vertexHalfEdge = std::move(vhe);

    // Quads, in corner order of every face.
    out.faceHalfEdge.reserve(static_cast<size_t>(C));
    out.faceSubMaterial.reserve(static_cast<size_t>(C));
    out.faceTex.reserve(static_cast<size_t>(C));
    std::vector<float> cu, cv, mu, mv;  // per channel: face centre; per corner and channel: mid
    for (int f = 0; f < F; ++f) {
        const SFace* old = sf(fi.elements()[static_cast<size_t>(f)]);
        const int b = loopStart[static_cast<size_t>(f)], e = loopStart[static_cast<size_t>(f) + 1];
        const int n = e - b;
        const int fv = firstFaceVertex + f;
        // Texture coordinates of the face centre and of each side's middle (a copy's face holds
        // one entry per channel, taken from this face where it has them).
        auto tex = [&](int c) -> const Na3DSubdivSurface_TexData* {
            return static_cast<size_t>(c) < old->texData.size() ? old->texData[static_cast<size_t>(c)].get()
                                                                : nullptr;
        };
        bool hasData = false;
        if (channels > 0) {
            cu.assign(static_cast<size_t>(channels), 0.0f);
            cv.assign(static_cast<size_t>(channels), 0.0f);
            // The rounded float inverse is multiplied in below. Dividing the sum by n instead
            // could differ in the last bit and break the exact match with the half-edge step.
            const float inv = static_cast<float>(1.0 / static_cast<double>(n));
            for (int c = 0; c < channels; ++c) {
                const Na3DSubdivSurface_TexData* t = tex(c);
                if (!t) continue;
                hasData = true;
                float su = 0.0f, svv = 0.0f;
                for (int k = 0; k < n; ++k) {
                    su += t->u[static_cast<size_t>(k)];
                    svv += t->v[static_cast<size_t>(k)];
                }
                cu[static_cast<size_t>(c)] = su * inv;
                cv[static_cast<size_t>(c)] = svv * inv;
            }
            if (hasData) {
                mu.assign(static_cast<size_t>(n * channels), 0.0f);
                mv.assign(static_cast<size_t>(n * channels), 0.0f);
                for (int k = 0; k < n; ++k) {
                    // Side k runs from corner k to the next, and the last side closes back to
                    // corner 0. Its middle is stored at k * channels + c, so with two channels
                    // side 3, channel 1 is entry 7.
                    const int k1 = k + 1 == n ? 0 : k + 1;
                    for (int c = 0; c < channels; ++c) {
                        const Na3DSubdivSurface_TexData* t = tex(c);
                        if (!t) continue;
                        mu[static_cast<size_t>(k * channels + c)] =
                            (t->u[static_cast<size_t>(k)] + t->u[static_cast<size_t>(k1)]) * 0.5f;
                        mv[static_cast<size_t>(k * channels + c)] =
                            (t->v[static_cast<size_t>(k)] + t->v[static_cast<size_t>(k1)]) * 0.5f;
                    }
                }
            }
        }
        for (int k = 0; k < n; ++k) {
            const int c = b + k;
            // The quad at a corner also needs the side that arrives there, which for the first
            // corner is the face's last side.
            const int pc = k == 0 ? e - 1 : c - 1;
            const int h = loop[static_cast<size_t>(c)];
            const int p = loop[static_cast<size_t>(pc)];
            // In a lone quad with H = 4 and loop 0, 1, 2, 3, corner 0 has h = 0 and p = 3. That
            // gives a = 0, bp = 7, ch = 8 and dp = 15, so the new loop is 7, 0, 8, 15.
            const int a = 2 * h, bp = 2 * p + 1, ch = 2 * H + 2 * c, dp = 2 * H + 2 * pc + 1;
            // c(h): edge vertex of h -> face vertex; d: face vertex -> edge vertex; twins.
            out.origin[static_cast<size_t>(ch)] = edgeVertex[static_cast<size_t>(h)];
            out.origin[static_cast<size_t>(ch + 1)] = fv;
            // The two inner half-edges of a corner lie on the same segment in opposite directions.
            // The first belongs to this corner's quad, the second to the quad of the next corner,
            // which reaches it through its own `dp`.
            out.twin[static_cast<size_t>(ch)] = ch + 1;
            out.twin[static_cast<size_t>(ch + 1)] = ch;
            auto link = [&](int x, int y) {
                out.next[static_cast<size_t>(x)] = y;
                out.prev[static_cast<size_t>(y)] = x;
            };
            link(bp, a);
            link(a, ch);
            link(ch, dp);
            link(dp, bp);
            // Starting at `a` fixes the new corner order: old corner, middle of this side, face
            // centre, middle of the previous side. The texture values below must follow the same
            // order.
            out.faceHalfEdge.push_back(a);
            out.faceSubMaterial.push_back(old->subMaterial);
            NaSubdivTexArray q;
            // A face without texture data still gets one null entry per channel; a mesh without
            // channels gets an empty array.
            if (channels > 0) {
                q.resize(static_cast<size_t>(channels));
                if (hasData) {
                    const int kp = k == 0 ? n - 1 : k - 1;
                    for (int ch2 = 0; ch2 < channels; ++ch2) {
                        const Na3DSubdivSurface_TexData* t = tex(ch2);
                        if (!t) continue;
                        const size_t cc = static_cast<size_t>(ch2);
                        const size_t ih = static_cast<size_t>(k * channels + ch2);
                        const size_t ip = static_cast<size_t>(kp * channels + ch2);
                        // For a square with u values 0, 1, 1, 0, the quad at corner 0 gets 0, 0.5,
                        // 0.5, 0: its own value, the middle of side 0, the centre and the middle
                        // of side 3.
                        q[cc] = std::make_unique<Na3DSubdivSurface_TexData>(
                            t->texture,
                            std::vector<float>{t->u[static_cast<size_t>(k)], mu[ih], cu[cc], mu[ip]},
                            std::vector<float>{t->v[static_cast<size_t>(k)], mv[ih], cv[cc], mv[ip]});
                    }
                }
            }
            out.faceTex.push_back(std::move(q));
        }
    }
}
