#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "mesh/NaHalfEdgeStructBase.h"

// The faces around a vertex as fans of outgoing half-edges, for the edits that split or detach
// vertices. Unlike the base's walk, which follows only the fan of the vertex's stored half-edge,
// this reports every fan (a vertex where separate fans touch has several), the stored half-edge's
// fan first. Within a fan the order is the base's fan order: an open fan starts at the outgoing
// half-edge without a twin.
struct NaVertexFan {
    std::vector<NaHalfEdgeStructBase_HalfEdge*> out;
    bool closed = false;
};

// Every half-edge grouped by the list position of its origin (vertices numbered by `index`).
template <class IndexOf>
std::vector<std::vector<NaHalfEdgeStructBase_HalfEdge*>> naOutgoingByVertex(
    const NaHalfEdgeStructBase& mesh, IndexOf index) {
    std::vector<std::vector<NaHalfEdgeStructBase_HalfEdge*>> out(
        static_cast<std::size_t>(mesh.vertexCount()));
    for (NaHalfEdgeStructBase_HalfEdge* h = mesh.firstHalfEdge(); h; h = h->next)
        out[static_cast<std::size_t>(index(h->origin))].push_back(h);
    return out;
}

inline std::vector<NaVertexFan> naVertexFans(
    const NaHalfEdgeStructBase_Vertex* v,
    const std::vector<NaHalfEdgeStructBase_HalfEdge*>& allOut) {
    using H = NaHalfEdgeStructBase_HalfEdge;
    std::vector<NaVertexFan> fans;
    std::vector<const H*> done;
    auto seen = [&](const H* h) {
        for (const H* d : done)
            if (d == h) return true;
        return false;
    };
    std::vector<H*> starts;
    if (v->halfEdge) starts.push_back(v->halfEdge);
    for (H* h : allOut) starts.push_back(h);
    const std::size_t limit = allOut.size() + 1;
    for (H* s : starts) {
        if (seen(s)) continue;
        NaVertexFan fan;
        std::deque<H*> list{s};
        H* h = s;
        bool open = false;
        for (std::size_t guard = 0; guard < limit; ++guard) {
            H* t = h->prevInLoop->twin;
            if (!t || t->origin != v) {
                open = true;
                break;
            }
            if (t == s) break;
            list.push_back(t);
            h = t;
        }
        if (open) {
            h = s;
            for (std::size_t guard = 0; guard < limit; ++guard) {
                H* t = h->twin;
                if (!t) break;
                H* n = t->nextInLoop;
                if (n == s || n->origin != v) break;
                list.push_front(n);
                h = n;
            }
        }
        fan.closed = !open;
        fan.out.assign(list.begin(), list.end());
        for (H* e : fan.out) done.push_back(e);
        fans.push_back(std::move(fan));
    }
    return fans;
}

// The runs of consecutive outgoing half-edges whose state is true, per fan: a closed fan counts
// cyclically (a run may pass the end of its list). Each run lists its half-edges in fan order.
template <class State>
std::vector<std::vector<NaHalfEdgeStructBase_HalfEdge*>> naFanRuns(
    const std::vector<NaVertexFan>& fans, State state, bool wanted) {
    std::vector<std::vector<NaHalfEdgeStructBase_HalfEdge*>> runs;
    for (const NaVertexFan& fan : fans) {
        const std::size_t n = fan.out.size();
        if (n == 0) continue;
        std::size_t start = 0;
        if (fan.closed) {
            // Start after a change of state so that no run wraps around.
            bool found = false;
            for (std::size_t i = 0; i < n; ++i)
                if (state(fan.out[i]) != state(fan.out[(i + n - 1) % n])) {
                    start = i;
                    found = true;
                    break;
                }
            if (!found) {
                if (state(fan.out[0]) == wanted) runs.push_back(fan.out);
                continue;
            }
        }
        std::vector<NaHalfEdgeStructBase_HalfEdge*> run;
        for (std::size_t k = 0; k < n; ++k) {
            NaHalfEdgeStructBase_HalfEdge* h = fan.out[(start + k) % n];
            if (state(h) == wanted) {
                run.push_back(h);
            } else if (!run.empty()) {
                runs.push_back(run);
                run.clear();
            }
        }
        if (!run.empty()) runs.push_back(run);
    }
    return runs;
}
