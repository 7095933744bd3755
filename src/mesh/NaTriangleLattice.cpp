/*
 * Joins triangles along common edges and works out which ones are turned over against their
 * neighbours. addTriangle looks each side up in a spatial index of edges waiting for a second
 * triangle, and either fills that edge's second slot or starts a new edge. markOverloadedEdges
 * then compares the edges left with one triangle against the shared ones, and getOrientationGroups
 * walks the shared edges that were not marked. Index tags are positions in m_edges, so edges must
 * not be removed or reordered.
 */
#include "mesh/NaTriangleLattice.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <tuple>

namespace {

// The sum does not depend on which end comes first, so an edge met from either side has one key:
// (0, 0, 0) and (2, 0, 0) give (2, 0, 0) both ways. Different edges can share a key, so a hit
// still needs its ends compared.
Na3DPoint keyOf(const float* a, const float* b) {
    return Na3DPoint(double(a[0]) + double(b[0]), double(a[1]) + double(b[1]),
                     double(a[2]) + double(b[2]));
}

double lengthBetween(const float* a, const float* b) {
    const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The limits, as shares of the length of the edge or of the longest side of the triangle they
// judge, so that a mesh joins alike in any units: corners within this share of the triangle's
// longest side make it degenerate, the ends of two edges within it make them one edge, and
// within the smaller one they make an edge overloaded.
constexpr double kSameCorner = 1e-6;
constexpr double kSameOverloaded = 1e-7;

// Equal within tol in every coordinate (a difference that is not a number counts as equal, so
// that a triangle with such a corner is refused).
bool equalWithin(const float* a, const float* b, double tol) {
    for (int k = 0; k < 3; ++k)
        if (std::fabs(double(a[k]) - b[k]) > tol) return false;
    return true;
}

// The box around an edge key that holds the key of every edge whose ends lie within `tol` of
// this one's.
void boxAround(const Na3DPoint& p, double tol, double* box) {
    // Each end may be off by tol, so the sum of two may be off by 2 * tol; the last factor leaves
    // a little room for rounding.
    const double half = 2 * tol * (1 + 1e-9);
    box[0] = p.x + half;
    box[1] = p.y + half;
    box[2] = p.z + half;
    box[3] = p.x - half;
    box[4] = p.y - half;
    box[5] = p.z - half;
}

}  // namespace

NaTriangleLattice::NaTriangleLattice()
    : m_edgeIndex(std::make_unique<Na3DPOctree<unsigned int>>()) {}

NaTriangleLattice::~NaTriangleLattice() = default;

bool NaTriangleLattice::addTriangle(const float x[3], const float y[3], const float z[3], int id) {
    if (!m_edgeIndex) return false;
    const float corner[3][3] = {{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}};
    const double longest =
        std::max({lengthBetween(corner[0], corner[1]), lengthBetween(corner[1], corner[2]),
                  lengthBetween(corner[2], corner[0])});
    if (!std::isfinite(longest)) return false;
    // With a longest side of 1000, corners no more than 0.001 apart in every coordinate are
    // refused. The refusals come before anything is stored, so a false return leaves the lattice
    // as it was.
    for (int h = 0; h < 3; ++h)
        if (equalWithin(corner[h], corner[(h + 1) % 3], kSameCorner * longest)) return false;

    auto t = std::make_unique<NaTriangleLattice_Triangle>();
    t->position = static_cast<int>(m_triangles.size());
    t->id = id;
    // Stays valid while m_triangles grows, because the vector moves the owning pointers and not
    // the triangles.
    NaTriangleLattice_Triangle* tri = t.get();
    m_triangles.push_back(std::move(t));
    NaTriangleLattice_Vertex* vertex[3] = {nullptr, nullptr, nullptr};
    std::vector<unsigned int> found;
    for (int h = 0; h < 3; ++h) {
        const int n = (h + 1) % 3;
        const Na3DPoint key = keyOf(corner[h], corner[n]);
        // Measured by this edge's own length, so a short side of a long triangle is matched more
        // strictly than the corner test above.
        const double same = kSameCorner * lengthBetween(corner[h], corner[n]);
        double box[6];
        boxAround(key, same, box);
        found.clear();
        m_edgeIndex->findInBox(found, box);
        NaTriangleLattice_Edge* match = nullptr;
        for (unsigned int e : found) {
            NaTriangleLattice_Edge* edge = m_edges[e].get();
            if (equalWithin(edge->a->position, corner[h], same) &&
                equalWithin(edge->b->position, corner[n], same)) {
                tri->sameDirection[h] = true;
            } else if (!(equalWithin(edge->a->position, corner[n], same) &&
                         equalWithin(edge->b->position, corner[h], same))) {
                // The key agrees but the ends do not, as with the diagonals of a unit square: (0,
                // 0) to (1, 1) and (1, 0) to (0, 1) both sum to (1, 1).
                continue;
            }
            match = edge;
            // An edge has room for two triangles only; if it were found again, the next match
            // would overwrite second.
            m_edgeIndex->eraseTagAtPoint(key, e);
            break;
        }
        if (match) {
            match->second = tri;
            tri->edges[h] = match;
            // A side running against the stored direction has its corner h at b. The edge's
            // vertices replace any that an earlier side gave these corners, so one place can have
            // several vertex records.
            vertex[h] = tri->sameDirection[h] ? match->a : match->b;
            vertex[n] = tri->sameDirection[h] ? match->b : match->a;
        } else {
            for (int c : {h, n}) {
                // A corner that an earlier side has already given a vertex keeps it, so
                // neighbouring new sides of the triangle meet in one record.
                if (vertex[c]) continue;
                auto v = std::make_unique<NaTriangleLattice_Vertex>();
                for (int a = 0; a < 3; ++a) v->position[a] = corner[c][a];
                vertex[c] = v.get();
                m_vertices.push_back(std::move(v));
            }
            auto edge = std::make_unique<NaTriangleLattice_Edge>();
            edge->a = vertex[h];
            edge->b = vertex[n];
            edge->first = tri;
            tri->edges[h] = edge.get();
            tri->sameDirection[h] = true;
            // The tag is the position the edge gets from the push_back that follows, so the
            // insertion has to come first.
            m_edgeIndex->insert(key, static_cast<unsigned int>(m_edges.size()));
            m_edges.push_back(std::move(edge));
        }
        vertex[h]->triangles.push_back(tri);
    }
    return true;
}

void NaTriangleLattice::markOverloadedEdges() {
    Na3DPOctree<unsigned int> shared;
    for (size_t i = 0; i < m_edges.size(); ++i)
        if (m_edges[i]->second)
            shared.insert(keyOf(m_edges[i]->a->position, m_edges[i]->b->position), unsigned(i));
    std::vector<unsigned int> found;
    for (const auto& edge : m_edges) {
        // Only edges with a single triangle search. For one of length 10 the tolerance is 1e-6.
        if (edge->second) continue;
        const double tol = kSameOverloaded * lengthBetween(edge->a->position, edge->b->position);
        double box[6];
        boxAround(keyOf(edge->a->position, edge->b->position), tol, box);
        found.clear();
        shared.findInBox(found, box);
        for (unsigned int s : found) {
            NaTriangleLattice_Edge* other = m_edges[s].get();
            const bool same = equalWithin(other->a->position, edge->a->position, tol) &&
                              equalWithin(other->b->position, edge->b->position, tol);
            const bool reversed = equalWithin(other->a->position, edge->b->position, tol) &&
                                  equalWithin(other->b->position, edge->a->position, tol);
            // The mark goes on the shared edge, because that is the one the walk could cross; an
            // edge with one triangle ends the walk anyway.
            if (same || reversed) other->overloaded = true;
        }
    }
    // From here on addTriangle returns false, so no new triangle can make the marks out of date.
    m_edgeIndex.reset();
}

void NaTriangleLattice::getOrientationGroups(std::vector<std::vector<int>>& groups,
                                             std::vector<std::vector<bool>>& flips) {
    bool anyExcluded = false;
    for (const auto& t : m_triangles) {
        // One marked edge is enough to keep the whole triangle out of the walk.
        for (const NaTriangleLattice_Edge* e : t->edges)
            if (e->overloaded) t->state = 2;
        anyExcluded |= t->state == 2;
    }
    std::deque<std::tuple<NaTriangleLattice_Edge*, bool, NaTriangleLattice_Triangle*>> queue;
    for (const auto& s : m_triangles) {
        if (s->state != 0) continue;
        std::vector<int> ids = {s->id};
        std::vector<bool> flip = {false};
        s->state = 1;
        for (NaTriangleLattice_Edge* e : s->edges) queue.emplace_back(e, false, s.get());
        while (!queue.empty()) {
            // The entry is copied, as pop_front destroys it. f is the flip of the triangle the
            // edge was reached from.
            auto [e, f, from] = queue.front();
            queue.pop_front();
            // Without the test of second, next would be null at the border of the mesh.
            if (!e->second || e->overloaded) continue;
            NaTriangleLattice_Triangle* next = e->first == from ? e->second : e->first;
            // The first visit decides the flip. On a one-sided surface a later path may disagree,
            // and it is ignored.
            if (next->state != 0) continue;
            const int kFrom = from->edges[0] == e ? 0 : (from->edges[1] == e ? 1 : 2);
            // If from is flipped and both run e from a to b, next gets false: the two turns cancel
            // out.
            const int kNext = next->edges[0] == e ? 0 : (next->edges[1] == e ? 1 : 2);
            // Opposite traversals agree; equal ones mean one of the two is turned over.
            const bool nextFlip = from->sameDirection[kFrom] != next->sameDirection[kNext] ? f : !f;
            // Set on discovery, before the triangle's other edges are queued, so that its id
            // enters the group once.
            next->state = 1;
            ids.push_back(next->id);
            flip.push_back(nextFlip);
            for (NaTriangleLattice_Edge* other : next->edges)
                if (other != e) queue.emplace_back(other, nextFlip, next);
        }
        groups.push_back(std::move(ids));
        flips.push_back(std::move(flip));
    }
    if (anyExcluded) {
        std::vector<int> ids;
        for (const auto& t : m_triangles)
            if (t->state == 2) ids.push_back(t->id);
        // Copied and not moved, because the next line still needs the size of ids.
        groups.push_back(ids);
        flips.emplace_back(ids.size(), false);
    }
    for (const auto& t : m_triangles) t->state = 0;
}
