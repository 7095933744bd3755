// Bridging two border loops of one control mesh.
#include <algorithm>

#include "foundation/NaConstants.h"
#include "subdiv/edit/NaSDivSurfFigure.h"
#include "subdiv/kernel/NaSlotIndex.h"

namespace {
using Vertex = NaHalfEdgeStructBase_Vertex;
using HalfEdge = NaHalfEdgeStructBase_HalfEdge;
using Face = NaHalfEdgeStructBase_Face;

// Each step stands for one bridge face: kAdvanceP is a triangle that uses up one edge of the first
// loop, kAdvanceQ a triangle that uses up one edge of the second, and kQuad a four-cornered face
// that uses up one of each.
enum Step { kAdvanceP, kAdvanceQ, kQuad };

// The bridge steps from start indices (s, t), and their cost.
double simulate(std::vector<Step>* steps, const std::vector<Na3DPoint>& p,
                const std::vector<Na3DPoint>& q, size_t s, size_t t) {
    // The run ends with ap == np and aq == nq, because a loop that is used up no longer advances.
    // With 4 and 6 points the ten edges may go into 4 quads and then 2 triangles, and the last
    // rung falls on the start pair again.
    const size_t np = p.size(), nq = q.size();
    size_t ap = 0, aq = 0;
    double cost = 0.0;
    while (ap + aq < np + nq) {
        const Na3DPoint& A = p[(s + ap) % np];
        const Na3DPoint& B = q[(t + aq) % nq];
        const Na3DPoint& A1 = p[(s + ap + 1) % np];
        const Na3DPoint& B1 = q[(t + aq + 1) % nq];
        const double dA = (A1 - B).length();
        const double dQ = (A1 - B1).length();
        const double dB = (A - B1).length();
        Step step;
        // Loops of equal length are joined by quads alone, whatever the distances, so only the
        // offset between s and t then influences the cost.
        if (np == nq)
            step = kQuad;
        else if (ap >= np)
            step = kAdvanceQ;
        else if (aq >= nq)
            step = kAdvanceP;
        else if (dB < dA && dB < dQ)
            step = kAdvanceQ;
        else if (dA < dQ)
            step = kAdvanceP;
        else
            step = kQuad;
        switch (step) {
            case kQuad:
                cost += 2 * dQ;
                ++ap;
                ++aq;
                break;
            case kAdvanceP:
                cost += dB;
                ++ap;
                break;
            case kAdvanceQ:
                cost += dA;
                ++aq;
                break;
        }
        if (steps) steps->push_back(step);
    }
    return cost;
}

}  // namespace

// Works in two phases. Everything up to the end of the vertex checks only reads the mesh, so each
// return of false leaves it as it was; after that the listed faces are deleted and the bridge is
// built between the two loops left behind.
bool NaSDivSurfFigure::connectParts(const std::vector<int>& faces) {
    NaSlotIndex<Face> fi(firstFace());
    std::vector<char> listed(fi.size(), 0);
    for (int f : faces)
        if (f >= 0 && static_cast<size_t>(f) < listed.size()) listed[static_cast<size_t>(f)] = 1;
    auto isListed = [&](const Face* f) {
        return listed[static_cast<size_t>(NaSlotIndex<Face>::of(f))] != 0;
    };
    NaSlotIndex<HalfEdge> hi(firstHalfEdge());
    // Marks per half-edge: 0 not looked at, 1 looked at and no start of a loop, 2 member of a
    // loop. A walk may turn a 1 into a 2.
    std::vector<int> slot(hi.size(), 0);
    auto S = [&](const HalfEdge* h) -> int& {
        return slot[static_cast<size_t>(NaSlotIndex<HalfEdge>::of(h))];
    };

    // The border loops of the listed faces, walked in the faces that stay.
    std::vector<std::vector<HalfEdge*>> loops;
    const int limit = halfEdgeCount() + 1;
    for (HalfEdge* u : hi.elements()) {
        if (S(u) != 0) continue;
        if (isListed(u->face) || !u->twin || !isListed(u->twin->face)) {
            S(u) = 1;
            continue;
        }
        std::vector<HalfEdge*> loop;
        S(u) = 2;
        HalfEdge* cur = u;
        bool closed = false;
        for (int g = 0; g < limit; ++g) {
            // A half-edge without a twin also ends the rotation below, so a loop that meets the
            // mesh's own border runs on along it.
            HalfEdge* h = cur->nextInLoop;
            // Stay in the faces that remain: rotate past edges between two of them.
            for (int g2 = 0; g2 < limit && h->twin && !isListed(h->twin->face); ++g2)
                h = h->twin->nextInLoop;
            loop.push_back(h);
            S(h) = 2;
            cur = h;
            // The walk began behind u, so u is the last entry of its loop. The limit ends a walk
            // whose links never lead back to u.
            if (h == u) {
                closed = true;
                break;
            }
        }
        if (!closed) return false;
        loops.push_back(std::move(loop));
        if (loops.size() > 2) return false;
    }
    if (loops.size() != 2) return false;

    // Vertices: loop vertices met once, interior vertices of the listed region go.
    std::vector<Vertex*> doomed;
    std::vector<HalfEdge*> fan;
    // New outgoing half-edges are only noted here and assigned after the loop, because a later
    // vertex can still make the method return false with the mesh unchanged.
    std::vector<std::pair<Vertex*, HalfEdge*>> newOutgoing;
    for (Vertex* v = firstVertex(); v; v = v->next) {
        if (!v->halfEdge) continue;
        fan.clear();
        getHalfEdgesAroundVertex(fan, v);
        int inListed = 0, members = 0;
        for (HalfEdge* h : fan) {
            if (isListed(h->face)) ++inListed;
            if (S(h) == 2) ++members;
        }
        // One pass of a loop accounts for two members around a vertex, the one arriving and the
        // one leaving; more means the vertex is met again.
        if (members > 2) return false;
        if (inListed == static_cast<int>(fan.size())) {
            doomed.push_back(v);
        } else if (isListed(v->halfEdge->face)) {
            HalfEdge* lastOut = nullptr;
            for (HalfEdge* h : fan)
                if (h->origin == v && !isListed(h->face)) lastOut = h;
            newOutgoing.emplace_back(v, lastOut);
        }
    }
    for (auto& [v, h] : newOutgoing) v->halfEdge = h;

    // Delete the listed faces, the region's inner vertices and the faces' half-edges.
    std::vector<HalfEdge*> regionHalfEdges;
    std::vector<Face*> regionFaces;
    for (Face* f : fi.elements())
        if (isListed(f)) regionFaces.push_back(f);
    // The half-edges are gathered before any face is deleted, since they are reached through the
    // faces.
    std::vector<HalfEdge*> loopOfFace;
    for (Face* f : regionFaces) {
        loopOfFace.clear();
        getFaceHalfEdges(loopOfFace, f);
        regionHalfEdges.insert(regionHalfEdges.end(), loopOfFace.begin(), loopOfFace.end());
    }
    hi.release();
    fi.release();
    for (Face* f : regionFaces) deleteFace(f);
    for (Vertex* v : doomed) {
        unlinkVertex(v);
        delete v;
    }
    // From here until twinWith has run on it, a loop half-edge has lost its old twin, so its twin
    // must not be followed. The bridge uses every edge of both loops once and so renews them all.
    for (HalfEdge* h : regionHalfEdges) {
        unlinkHalfEdge(h);
        delete h;
    }

    // The two loops as vertex sequences: the first as it runs, the second reversed.
    std::vector<HalfEdge*> P = loops[0];
    // Both loops run with the faces that stay, so one must be reversed for the two to advance side
    // by side. In the reversed order the edge between entries j and j + 1 is the half-edge Q[j +
    // 1], which runs from entry j + 1 back to entry j.
    std::vector<HalfEdge*> Q(loops[1].rbegin(), loops[1].rend());
    std::vector<Na3DPoint> pp, qp;
    for (HalfEdge* h : P) pp.push_back(pos(h->origin));
    for (HalfEdge* h : Q) qp.push_back(pos(h->origin));
    double best = NaHugeValue;
    size_t bs = 0, bt = 0;
    for (size_t s = 0; s < P.size(); ++s)
        for (size_t t = 0; t < Q.size(); ++t) {
            const double c = simulate(nullptr, pp, qp, s, t);
            if (c < best) {
                best = c;
                bs = s;
                bt = t;
            }
        }
    std::vector<Step> steps;
    simulate(&steps, pp, qp, bs, bt);

    // Build the bridge.
    const size_t np = P.size(), nq = Q.size();
    // Both counters run on past the loop lengths and are wrapped at each use.
    size_t i = bs, j = bt;
    std::vector<HalfEdge*> startRungs, endRungs;
    auto half = [&](Vertex* origin, Face* f) {
        HalfEdge* h = newHalfEdge();
        h->origin = origin;
        h->face = f;
        appendHalfEdge(h);
        return h;
    };
    auto twinWith = [](HalfEdge* h, HalfEdge* member) {
        h->twin = member;
        member->twin = h;
        se(h)->crease = se(member)->crease;
    };
    for (Step step : steps) {
        Vertex* A = P[i % np]->origin;
        Vertex* A1 = P[(i + 1) % np]->origin;
        Vertex* B = Q[j % nq]->origin;
        Vertex* B1 = Q[(j + 1) % nq]->origin;
        SFace* f = sf(newFace());
        if (m_channelCount > 0) f->texData = emptyTexArray();
        appendFace(f);
        std::vector<HalfEdge*> loop;
        HalfEdge* startRung = nullptr;
        HalfEdge* endRung = nullptr;
        Vertex* endA = A;
        Vertex* endB = B;
        if (step == kAdvanceP) {
            HalfEdge* e0 = half(A1, f);
            twinWith(e0, P[i % np]);
            startRung = half(A, f);
            endRung = half(B, f);
            loop = {e0, startRung, endRung};
            endA = A1;
            ++i;
        } else if (step == kAdvanceQ) {
            HalfEdge* e0 = half(B, f);
            // The new half-edge runs from B to B1, against Q[j + 1], as twins must.
            twinWith(e0, Q[(j + 1) % nq]);
            endRung = half(B1, f);
            startRung = half(A, f);
            loop = {e0, endRung, startRung};
            endB = B1;
            ++j;
        } else {
            HalfEdge* e0 = half(A1, f);
            twinWith(e0, P[i % np]);
            startRung = half(A, f);
            HalfEdge* e2 = half(B, f);
            twinWith(e2, Q[(j + 1) % nq]);
            endRung = half(B1, f);
            loop = {e0, startRung, e2, endRung};
            endA = A1;
            endB = B1;
            ++i;
            ++j;
        }
        for (size_t k = 0; k < loop.size(); ++k) {
            loop[k]->nextInLoop = loop[(k + 1) % loop.size()];
            loop[(k + 1) % loop.size()]->prevInLoop = loop[k];
        }
        f->halfEdge = loop[0];
        f->cornerCount = static_cast<int>(loop.size());
        // A rung between two cusp vertices becomes a crease; the pairing below carries the flag to
        // its twin.
        if (sv(endA)->cusp && sv(endB)->cusp) se(endRung)->crease = 1;
        startRungs.push_back(startRung);
        endRungs.push_back(endRung);
    }
    // An end rung runs from the second loop to the first and the next face's start rung the other
    // way between the same vertices, so they are twins. The wrap joins the last face to the first
    // and closes the bridge.
    for (size_t k = 0; k < steps.size(); ++k) {
        HalfEdge* e = endRungs[k];
        HalfEdge* s = startRungs[(k + 1) % steps.size()];
        e->twin = s;
        s->twin = e;
        if (se(e)->crease || se(s)->crease) se(e)->crease = se(s)->crease = 1;
    }
    rebuildIndexTables();
    return true;
}
