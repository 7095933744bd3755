// Pushing parts out, giving thickness and merging surfaces.
#include <algorithm>
#include <unordered_map>

#include "foundation/Na3DPOctree.h"
#include "foundation/NaDirection.h"
#include "foundation/NaTolerance.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/NaSlotIndex.h"

namespace {
using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

// A border half-edge of the moving region and its strip.
struct Border {
    explicit Border(HalfEdge* e) : h(e) {}
    HalfEdge* h = nullptr;
    // Set by linkLoops, null where no neighbour was found. They point into the caller's vector,
    // which must not grow afterwards.
    Border* prev = nullptr;
    Border* next = nullptr;
    Vertex* bottomStart = nullptr;         // the vertex that stays at the half-edge's origin
    std::vector<Vertex*> levels;           // intermediates, levels 1 .. rings - 1
    // Within a ring: upper edge, start side, lower edge, end side. Ring r begins at entry 4 * r.
    std::vector<HalfEdge*> ringHalfEdges;  // four per ring, ring 0 first
};

}  // namespace

// The strips of quads joining the moving top border to the staying bottom, shared by push and
// thickness. `isBorder` tells the region's border half-edges; the rings of each border
// half-edge are built from its top start and end to its bottom start and end.
namespace {

// The steps are makeLevels and linkLoops for all borders, then build for all, then joinSides.
// build reads the levels of the next border and joinSides the strip of the previous one, so a step
// must be finished for all borders before the one that reads its results.
class StripBuilder {
public:
    StripBuilder(NaSDivSurfFigure& mesh, int rings) : m_mesh(mesh), m_rings(std::max(rings, 1)) {}

    // Links every border to the next and previous border around the region.
    template <class IsBorder>
    void linkLoops(std::vector<Border>& borders, IsBorder isBorder, int limit) {
        std::unordered_map<const HalfEdge*, Border*> byHalfEdge;
        for (Border& b : borders) byHalfEdge[b.h] = &b;
        for (Border& b : borders) {
            HalfEdge* n = b.h->nextInLoop;
            // Turns around the end of b.h until a border half-edge comes up; the loop below does
            // the same around its start. A half-edge of the region that is not a border has a
            // twin, so the step across is valid.
            for (int g = 0; g < limit && !isBorder(n); ++g) n = n->twin->nextInLoop;
            HalfEdge* p = b.h->prevInLoop;
            for (int g = 0; g < limit && !isBorder(p); ++g) p = p->twin->prevInLoop;
            auto in = byHalfEdge.find(n);
            auto ip = byHalfEdge.find(p);
            b.next = in == byHalfEdge.end() ? nullptr : in->second;
            b.prev = ip == byHalfEdge.end() ? nullptr : ip->second;
        }
    }

    // Makes rings - 1 vertices, all placed at the start of the border half-edge. They are not in
    // the vertex list yet; pushPart and giveThickness append them last, when their numbers are
    // known.
    void makeLevels(Border& b) {
        for (int r = 1; r < m_rings; ++r) {
            Vertex* v = m_mesh.newVertex();
            Na3DHalfEdgeStruct::pos(v) = Na3DHalfEdgeStruct::pos(b.h->origin);
            b.levels.push_back(v);
        }
    }

    // The strip of one border half-edge; `outsideTwin` is the half-edge outside the region
    // that the last ring takes over (may be null), `topStartCusp` makes the start side creased.
    void build(Border& b, Vertex* topStart, Vertex* topEnd, Vertex* bottomStart, Vertex* bottomEnd,
               HalfEdge* topTwin, HalfEdge* outsideTwin, bool topStartCusp) {
        Border* nb = b.next ? b.next : &b;
        for (int r = 0; r < m_rings; ++r) {
            Vertex* ts = r == 0 ? topStart : b.levels[static_cast<size_t>(r - 1)];
            Vertex* te = r == 0 ? topEnd : nb->levels[static_cast<size_t>(r - 1)];
            const bool last = r == m_rings - 1;
            Vertex* bs = last ? bottomStart : b.levels[static_cast<size_t>(r)];
            Vertex* be = last ? bottomEnd : nb->levels[static_cast<size_t>(r)];
            auto* f = Na3DSubdivSurface::sf(m_mesh.newFace());
            f->cornerCount = 4;
            if (m_mesh.channelCount() > 0) f->texData = m_mesh.emptyTexArray();
            m_mesh.appendFace(f);
            HalfEdge* e[4];
            // e[0] runs back along the top, against the border half-edge, e[1] goes down the start
            // side, e[2] along the bottom and e[3] up the end side.
            Vertex* origins[4] = {te, ts, bs, be};
            for (int k = 0; k < 4; ++k) {
                e[k] = m_mesh.newHalfEdge();
                e[k]->origin = origins[k];
                e[k]->face = f;
                m_mesh.appendHalfEdge(e[k]);
            }
            for (int k = 0; k < 4; ++k) {
                e[k]->nextInLoop = e[(k + 1) % 4];
                e[(k + 1) % 4]->prevInLoop = e[k];
            }
            f->halfEdge = e[0];
            // Ring 0 hangs on topTwin, a later ring on the lower edge of the one above it: ring 2
            // takes entry 4 * 1 + 2 = 6.
            HalfEdge* upper =
                r == 0 ? topTwin : b.ringHalfEdges[static_cast<size_t>(4 * (r - 1) + 2)];
            if (upper) {
                e[0]->twin = upper;
                upper->twin = e[0];
            }
            if (last) {
                e[2]->twin = outsideTwin;
                if (outsideTwin) outsideTwin->twin = e[2];
            }
            if (r > 0) ts->halfEdge = e[1];
            if (topStartCusp) Na3DSubdivSurface::se(e[1])->crease = 1;
            for (HalfEdge* x : e) b.ringHalfEdges.push_back(x);
        }
    }

    // Twins the start side of every strip with the end side of its previous border's strip.
    void joinSides(std::vector<Border>& borders) {
        for (Border& b : borders) {
            if (!b.prev) continue;
            for (int r = 0; r < m_rings; ++r) {
                // A border starts where its previous one ends, so these two lie on the same side
                // in opposite directions; for ring 1 they are entries 5 and 7. build creases just
                // the start side, so the mark is carried over to both here.
                HalfEdge* s = b.ringHalfEdges[static_cast<size_t>(4 * r + 1)];
                HalfEdge* e = b.prev->ringHalfEdges[static_cast<size_t>(4 * r + 3)];
                s->twin = e;
                e->twin = s;
                if (Na3DSubdivSurface::se(s)->crease || Na3DSubdivSurface::se(e)->crease)
                    Na3DSubdivSurface::se(s)->crease = Na3DSubdivSurface::se(e)->crease = 1;
            }
        }
    }

    int rings() const { return m_rings; }

private:
    NaSDivSurfFigure& m_mesh;
    int m_rings;
};

}  // namespace

namespace {

// The normal of a vertex from the ends of its outgoing half-edges in fan order.
Na3DPoint fanDirection(const NaHalfEdgeStructBase& mesh, Vertex* p) {
    std::vector<HalfEdge*> fan;
    if (!p->halfEdge) return Na3DPoint();
    mesh.getHalfEdgesAroundVertex(fan, p);
    std::vector<Vertex*> ends;
    for (HalfEdge* h : fan)
        if (h->origin == p) ends.push_back(Na3DSubdivSurface::endOf(h));
    if (ends.empty()) return Na3DPoint();
    ends.push_back(ends.front());
    const Na3DPoint& c = Na3DHalfEdgeStruct::pos(p);
    // The sum is judged against the sides it is made of: a fan of a small part has the direction
    // the same fan has drawn large.
    Na3DPoint sum;
    double size = 0;
    // Four unit sides at right angles give a sum of length 4 and a size of 4. Drawn a thousand
    // times smaller both become 0.000004, and their ratio is unchanged. The first end was repeated
    // above so that the last pair closes the fan.
    for (size_t k = 1; k < ends.size(); ++k) {
        const Na3DPoint a = Na3DHalfEdgeStruct::pos(ends[k - 1]) - c;
        const Na3DPoint b = Na3DHalfEdgeStruct::pos(ends[k]) - c;
        sum += crossProduct(a, b);
        size += a.length() * b.length();
    }
    return naDirection(sum, size);
}

}  // namespace

// Cuts the listed faces loose and joins them back to the rest by strips of quads. Nothing is
// moved: the strips have no height until the caller applies the three lists, which are extended in
// step and not cleared. Without a valid face number the mesh and the lists stay as they are.
void NaSDivSurfFigure::pushPart(std::vector<int>& vertexList, std::vector<Na3DPoint>& directions,
                                std::vector<double>& factors, int rings,
                                const std::vector<int>& faces) {
    rings = std::max(rings, 1);
    NaSlotIndex<Face> fi(firstFace());
    std::vector<char> listed(fi.size(), 0);
    bool anyListed = false;
    for (int f : faces)
        if (f >= 0 && static_cast<size_t>(f) < listed.size()) {
            listed[static_cast<size_t>(f)] = 1;
            anyListed = true;
        }
    if (!anyListed) return;
    auto inRegion = [&](const HalfEdge* h) {
        return h->face && h->face->addedData &&
               listed[static_cast<size_t>(NaSlotIndex<Face>::of(h->face))] != 0;
    };
    auto isBorder = [&](const HalfEdge* h) {
        return inRegion(h) && (!h->twin || !inRegion(h->twin));
    };

    std::vector<Border> borders;
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next)
        if (isBorder(h)) borders.emplace_back(h);
    StripBuilder strips(*this, rings);
    for (Border& b : borders) strips.makeLevels(b);
    strips.linkLoops(borders, isBorder, halfEdgeCount() + 1);

    // Vertices that move, and outgoing half-edges of the others off the region.
    std::vector<Vertex*> moving;
    std::vector<HalfEdge*> fan;
    for (Vertex* v = firstVertex(); v; v = v->next) {
        if (!v->halfEdge) continue;
        fan.clear();
        getHalfEdgesAroundVertex(fan, v);
        // A vertex with listed faces all around moves itself. Any other stays, and as the region's
        // half-edges are about to pass to top copies, it must not go on referring to one. It gets
        // an outgoing half-edge off the region, or null until the strips exist.
        bool all = true, twins = true;
        for (HalfEdge* h : fan) {
            all = all && inRegion(h);
            twins = twins && h->twin;
        }
        if (all && twins) {
            moving.push_back(v);
        } else if (inRegion(v->halfEdge)) {
            HalfEdge* out = nullptr;
            for (HalfEdge* h : fan)
                if (h->origin == v && !inRegion(h)) {
                    out = h;
                    break;
                }
            v->halfEdge = out;
        }
    }

    // Top vertices: the region's side of every border vertex.
    const int limit = halfEdgeCount() + 1;
    for (Border& b : borders) {
        b.bottomStart = b.h->origin;
        Vertex* top = newVertex();
        copyVertexData(b.h->origin, top);
        top->halfEdge = b.h;
        appendVertex(top);
        moving.push_back(top);
        // Turns through the region around the old start vertex and hands the half-edges leaving it
        // to the top copy, until a border half-edge comes in. This covers one sector, so where the
        // region touches itself at a vertex, the sectors get separate top vertices.
        HalfEdge* h = b.h;
        for (int g = 0; g < limit; ++g) {
            h->origin = top;
            HalfEdge* p = h->prevInLoop;
            if (isBorder(p) || !p->twin) break;
            h = p->twin;
            if (h == b.h) break;
        }
    }
    // A pass of its own, because a strip ends at the top vertex made for the next border.
    for (Border& b : borders) {
        Border* nb = b.next ? b.next : &b;
        // Read before build, which makes the strip the twin of b.h. If it is null, the bottom of
        // the strip becomes a border of the mesh.
        HalfEdge* outside = b.h->twin;
        strips.build(b, b.h->origin, b.h->nextInLoop->origin, b.bottomStart, nb->bottomStart, b.h,
                     outside, sv(b.h->origin)->cusp != 0);
    }
    strips.joinSides(borders);
    fi.release();

    // Vertices left without an outgoing half-edge take the first one starting there.
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next)
        if (!h->origin->halfEdge) h->origin->halfEdge = h;

    // The lists: moving vertices in vertex order, then the intermediates by border and level.
    NaSlotIndex<Vertex> vi(firstVertex());
    std::sort(moving.begin(), moving.end(), [](const Vertex* a, const Vertex* b) {
        return NaSlotIndex<Vertex>::of(a) < NaSlotIndex<Vertex>::of(b);
    });
    std::unordered_map<const Vertex*, Na3DPoint> dirOf;
    for (Vertex* v : moving) {
        // The strips still have no height, so their sides going down have zero length and add
        // nothing to the sum: the direction comes from the region's own faces.
        const Na3DPoint d = fanDirection(*this, v);
        dirOf[v] = d;
        vertexList.push_back(NaSlotIndex<Vertex>::of(v));
        directions.push_back(d);
        factors.push_back(1.0);
    }
    vi.release();
    for (Border& b : borders) {
        const Na3DPoint d = dirOf[b.ringHalfEdges[1]->origin];
        for (int k = 1; k < rings; ++k) {
            // Read before the append, the count is the number this vertex is about to get. With
            // four rings the factors are 0.75, 0.5 and 0.25 from the top down.
            vertexList.push_back(vertexCount());
            directions.push_back(d);
            factors.push_back(1.0 - static_cast<double>(k) / rings);
            appendVertex(b.levels[static_cast<size_t>(k - 1)]);
        }
    }
    rebuildIndexTables();
}

// The surface itself is turned over and stays, an unturned copy is merged in as the moving side,
// and strips join their borders. As in pushPart nothing moves here: the lists name the copy's
// vertices with factor 1 and the intermediates with smaller ones.
void NaSDivSurfFigure::giveThickness(std::vector<int>& vertexList,
                                     std::vector<Na3DPoint>& directions,
                                     std::vector<double>& factors, int rings) {
    rings = std::max(rings, 1);
    NaSDivSurfFigure copy(m_channelCount);
    copy.copyFrom(*this);
    turnOver();
    // Taken before the merge, which appends the copy in list order: half-edge H + i is the copy of
    // half-edge i, and vertices from V on belong to the copy. With H = 12, half-edge 17 belongs to
    // entry 5 of `turned`.
    const int H = halfEdgeCount();
    const int V = vertexCount();
    const std::vector<HalfEdge*> turned = halfEdgeList();
    merge(copy, false);

    std::vector<HalfEdge*> hes = halfEdgeList();
    std::vector<Border> borders;
    std::vector<int> position;
    for (size_t i = static_cast<size_t>(H); i < hes.size(); ++i)
        if (!hes[i]->twin) {
            borders.emplace_back(hes[i]);
            position.push_back(static_cast<int>(i) - H);
        }
    StripBuilder strips(*this, rings);
    for (Border& b : borders) strips.makeLevels(b);
    {
        std::unordered_map<const HalfEdge*, bool> border;
        for (Border& b : borders) border[b.h] = true;
        strips.linkLoops(
            borders, [&](const HalfEdge* h) { return border.count(h) != 0; }, halfEdgeCount() + 1);
    }
    for (size_t i = 0; i < borders.size(); ++i) {
        Border& b = borders[i];
        HalfEdge* w = b.h;
        // The turned loops run the other way, so the half-edge that lies against w is the one
        // before its counterpart. Hence its end is the bottom start and its origin the bottom end.
        HalfEdge* t = turned[static_cast<size_t>(position[i])]->prevInLoop;
        strips.build(b, w->origin, endOf(w), endOf(t), t->origin, w, t, sv(w->origin)->cusp != 0);
    }
    strips.joinSides(borders);

    std::vector<Vertex*> verts;
    for (Vertex* v = firstVertex(); v; v = v->next) verts.push_back(v);
    std::unordered_map<const Vertex*, Na3DPoint> dirOf;
    for (size_t i = static_cast<size_t>(V); i < verts.size(); ++i) {
        const Na3DPoint d = fanDirection(*this, verts[i]);
        dirOf[verts[i]] = d;
        vertexList.push_back(static_cast<int>(i));
        directions.push_back(d);
        factors.push_back(1.0);
    }
    for (Border& b : borders) {
        const Na3DPoint d = dirOf[b.h->origin];
        for (int k = 1; k < rings; ++k) {
            vertexList.push_back(vertexCount());
            directions.push_back(d);
            factors.push_back(1.0 - static_cast<double>(k) / rings);
            appendVertex(b.levels[static_cast<size_t>(k - 1)]);
        }
    }
    rebuildIndexTables();
}

// Appends a copy of `other`, which keeps its own elements. With `weld`, border edges of the copy
// that coincide with borders of this mesh are twinned, and the doubled vertices of this mesh are
// deleted. All copies are made before they are linked, since a link can point to an element
// further down the list.
void NaSDivSurfFigure::merge(const Na3DSubdivSurface& other, bool weld) {
    NaSlotIndex<Vertex> vi(other.firstVertex());
    NaSlotIndex<HalfEdge> hi(other.firstHalfEdge());
    NaSlotIndex<Face> fi(other.firstFace());
    std::vector<Vertex*> vs;
    std::vector<HalfEdge*> hs;
    std::vector<Face*> fs;
    for (Vertex* v : vi.elements()) {
        Vertex* c = newVertex();
        copyVertexData(v, c);
        vs.push_back(c);
    }
    for (HalfEdge* h : hi.elements()) {
        HalfEdge* c = newHalfEdge();
        copyHalfEdgeData(h, c);
        hs.push_back(c);
    }
    for (Face* f : fi.elements()) {
        Face* c = newFace();
        copyFaceData(f, c);
        fs.push_back(c);
    }
    auto H = [&](const HalfEdge* h) {
        return h ? hs[static_cast<size_t>(NaSlotIndex<HalfEdge>::of(h))] : nullptr;
    };
    for (size_t i = 0; i < vs.size(); ++i) vs[i]->halfEdge = H(vi.elements()[i]->halfEdge);
    for (size_t i = 0; i < hs.size(); ++i) {
        const HalfEdge* s = hi.elements()[i];
        hs[i]->twin = H(s->twin);
        hs[i]->prevInLoop = H(s->prevInLoop);
        hs[i]->nextInLoop = H(s->nextInLoop);
        hs[i]->origin = vs[static_cast<size_t>(NaSlotIndex<Vertex>::of(s->origin))];
        hs[i]->face = fs[static_cast<size_t>(NaSlotIndex<Face>::of(s->face))];
    }
    for (size_t i = 0; i < fs.size(); ++i) fs[i]->halfEdge = H(fi.elements()[i]->halfEdge);
    vi.release();
    hi.release();
    fi.release();

    // Coinciding ends are judged in the frame that brings meshes of another size into 1..1024
    // units (moved to the origin and scaled by a power of two; exact): the borders of a part drawn
    // in metres or in millimetres join as those of the same part at ordinary size, and meshes of
    // that size are judged where they are.
    NaModelFrame frame;
    if (weld) {
        NaPointBounds bounds;
        for (Vertex* v = firstVertex(); v; v = v->next) bounds.add(pos(v));
        for (const Vertex* v : vs) bounds.add(pos(v));
        frame = NaModelFrame::into(bounds);
        if (frame.scale() == 1) frame = NaModelFrame();
    }
    auto at = [&frame](const Vertex* v) { return frame.toFrame(pos(v)); };
    Na3DPOctree<HalfEdge*> index;
    // Filled before the copy is appended, so it holds borders of this mesh alone. The key is the
    // sum of both ends, which is the same in either direction: (1,0,0) to (3,0,0) and the way back
    // both give (4,0,0).
    if (weld)
        for (HalfEdge* h = firstHalfEdge(); h; h = h->next)
            if (!h->twin) index.insert(at(h->origin) + at(endOf(h)), h);
    for (Vertex* v : vs) appendVertex(v);
    for (HalfEdge* h : hs) appendHalfEdge(h);
    for (Face* f : fs) appendFace(f);
    if (!weld) {
        rebuildIndexTables();
        return;
    }

    std::vector<std::pair<HalfEdge*, HalfEdge*>> pairs;
    std::unordered_map<Vertex*, Vertex*> replace;
    std::vector<Vertex*> toDelete;
    std::vector<HalfEdge*> found;
    std::unordered_map<const HalfEdge*, bool> paired;
    for (HalfEdge* g : hs) {
        if (g->twin) continue;
        const Na3DPoint key = at(g->origin) + at(endOf(g));
        const double box[6] = {key.x + NaEpsilon, key.y + NaEpsilon, key.z + NaEpsilon,
                               key.x - NaEpsilon, key.y - NaEpsilon, key.z - NaEpsilon};
        found.clear();
        if (!index.findInBox(found, box)) continue;
        for (HalfEdge* i : found) {
            // Twins are set after the search, so `paired` is what keeps a half-edge from being
            // taken twice.
            if (i->twin || paired.count(i)) continue;
            // Equal sums do not prove equal edges: (2,-1,0) to (2,1,0) gives (4,0,0) as well. The
            // ends must match crosswise, because twins run in opposite directions.
            if (!(at(i->origin) == at(endOf(g))) || !(at(endOf(i)) == at(g->origin))) continue;
            pairs.emplace_back(g, i);
            paired[i] = true;
            // A vertex of the copy replaces one of this mesh, so a replacement is never replaced
            // in turn. The first choice stands, which also puts a vertex into toDelete just once.
            auto mark = [&](Vertex* old, Vertex* by) {
                if (old == by || replace.count(old)) return;
                replace[old] = by;
                toDelete.push_back(old);
            };
            mark(i->origin, endOf(g));
            mark(endOf(i), g->origin);
            break;
        }
    }
    // Goes through all half-edges, not just the paired ones, as inner edges can start at a
    // replaced vertex too. Afterwards none starts at a vertex in toDelete, so those can go.
    for (HalfEdge* h = firstHalfEdge(); h; h = h->next) {
        auto it = replace.find(h->origin);
        if (it != replace.end()) h->origin = it->second;
    }
    for (auto& [g, i] : pairs) {
        g->twin = i;
        i->twin = g;
    }
    for (Vertex* v : toDelete) {
        unlinkVertex(v);
        delete v;
    }
    rebuildIndexTables();
}
