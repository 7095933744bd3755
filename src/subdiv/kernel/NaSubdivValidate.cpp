/*
 * Walks a half-edge mesh and stops at the first rule it finds broken, putting one line of text
 * into the caller's string. The three element lists come first, and walking them fills the sets
 * that the later passes use to tell whether a pointer belongs to the mesh. Half-edge links are
 * checked next, then face loops, then the vertices' stored half-edges. The surface check runs all
 * of that before it looks at corner counts, texture arrays and crease flags, because its own loop
 * walks rely on loops that close.
 */
#include "subdiv/kernel/NaSubdivValidate.h"

#include <string>
#include <unordered_set>

#include "subdiv/kernel/Na3DSubdivSurface.h"

namespace {

// Always returns false, so a caller can report and leave in one return statement. The string is
// written only on failure; after a successful check it keeps whatever it held before.
bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

// Follows next from first, comparing each back link with the element just left, and collects the
// elements in members. An empty list passes only if last is null and count is 0, since prev then
// stays null and n stays 0.
template <typename E>
bool checkList(E* first, E* last, int count, std::unordered_set<const E*>& members,
               const char* name, std::string* why) {
    int n = 0;
    const E* prev = nullptr;
    for (E* e = first; e; e = e->next) {
        if (e->prev != prev) return fail(why, std::string(name) + " list: broken back link");
        // A repeated element means the chain has turned back on itself, and the walk would never
        // reach a null next.
        if (!members.insert(e).second) return fail(why, std::string(name) + " list: cycle");
        prev = e;
        ++n;
        // Bounds the walk when the count is far too small. With a count of 3, a fifth element
        // stops it here, while a list of exactly 4 runs to its end and fails the count comparison
        // below.
        if (n > count + 1) return fail(why, std::string(name) + " list longer than its count");
    }
    if (prev != last) return fail(why, std::string(name) + " list: wrong last element");
    if (n != count) return fail(why, std::string(name) + " count differs from the list");
    return true;
}

}  // namespace

bool naValidateHalfEdgeStruct(const NaHalfEdgeStructBase& m, std::string* why) {
    using V = NaHalfEdgeStructBase_Vertex;
    using H = NaHalfEdgeStructBase_HalfEdge;
    using F = NaHalfEdgeStructBase_Face;
    std::unordered_set<const V*> vs;
    std::unordered_set<const H*> hs;
    std::unordered_set<const F*> fs;
    // The sets must be complete before the half-edge pass, which looks up pointers in all three of
    // them.
    if (!checkList(m.firstVertex(), m.lastVertex(), m.vertexCount(), vs, "vertex", why))
        return false;
    if (!checkList(m.firstHalfEdge(), m.lastHalfEdge(), m.halfEdgeCount(), hs, "half-edge", why))
        return false;
    if (!checkList(m.firstFace(), m.lastFace(), m.faceCount(), fs, "face", why)) return false;

    // Counts list positions from 0, so the number in a message is the element's place in its list,
    // not a stored id.
    int index = 0;
    for (const H* h = m.firstHalfEdge(); h; h = h->next, ++index) {
        const std::string at = "half-edge " + std::to_string(index) + ": ";
        if (!h->origin || !vs.count(h->origin)) return fail(why, at + "origin not in the mesh");
        if (!h->face || !fs.count(h->face)) return fail(why, at + "face not in the mesh");
        // Membership is tested before the pointer is followed, so a stray pointer is reported
        // rather than read.
        if (!h->nextInLoop || !hs.count(h->nextInLoop) || h->nextInLoop->prevInLoop != h)
            return fail(why, at + "next and previous not mutual");
        if (!h->prevInLoop || !hs.count(h->prevInLoop) || h->prevInLoop->nextInLoop != h)
            return fail(why, at + "previous and next not mutual");
        // As this holds for each half-edge and its next, a whole loop shares one face.
        if (h->nextInLoop->face != h->face) return fail(why, at + "next lies in another face");
        // A null twin is accepted: the half-edge then lies on a border.
        if (h->twin) {
            if (!hs.count(h->twin) || h->twin->twin != h) return fail(why, at + "twin not mutual");
            // A half-edge that is its own twin passes the mutual test above, so it needs a test of
            // its own.
            if (h->twin == h) return fail(why, at + "its own twin");
            // For a half-edge from A to B, the twin must start at B and the twin's next must start
            // at A.
            if (h->twin->origin != h->nextInLoop->origin ||
                h->twin->nextInLoop->origin != h->origin)
                return fail(why, at + "twin does not run the opposite way");
        }
    }
    index = 0;
    for (const F* f = m.firstFace(); f; f = f->next, ++index) {
        const std::string at = "face " + std::to_string(index) + ": ";
        if (!f->halfEdge || !hs.count(f->halfEdge)) return fail(why, at + "no half-edge");
        const H* h = f->halfEdge;
        int n = 0;
        do {
            if (h->face != f) return fail(why, at + "a loop member points to another face");
            h = h->nextInLoop;
            // A loop can't have more members than the mesh has half-edges, so a higher count means
            // the walk never returns to its start.
            if (++n > m.halfEdgeCount()) return fail(why, at + "loop does not close");
        } while (h != f->halfEdge);
    }
    index = 0;
    // A vertex without a half-edge is allowed, as an isolated point.
    for (const V* v = m.firstVertex(); v; v = v->next, ++index)
        if (v->halfEdge && (!hs.count(v->halfEdge) || v->halfEdge->origin != v))
            return fail(why,
                        "vertex " + std::to_string(index) + ": its half-edge does not start there");
    return true;
}

bool naValidateSubdivSurface(const Na3DSubdivSurface& m, std::string* why) {
    // Must come first: the corner count below walks each loop with no limit and would not end on a
    // loop that fails to close.
    if (!naValidateHalfEdgeStruct(m, why)) return false;
    int index = 0;
    const size_t channels = static_cast<size_t>(m.channelCount());
    for (const NaHalfEdgeStructBase_Face* f = m.firstFace(); f; f = f->next, ++index) {
        const std::string at = "face " + std::to_string(index) + ": ";
        const auto* s = Na3DSubdivSurface::sf(f);
        int n = 0;
        const NaHalfEdgeStructBase_HalfEdge* h = f->halfEdge;
        do {
            ++n;
            h = h->nextInLoop;
        } while (h != f->halfEdge);
        if (s->cornerCount != n) return fail(why, at + "corner count differs from its loop");
        if (channels == 0 && !s->texData.empty())
            return fail(why, at + "texture array without channels");
        // With 2 channels, each face needs exactly 2 entries. An entry may be null, but one that
        // is set needs as many u and v values as the face has corners, so 4 of each on a quad.
        if (channels > 0 && s->texData.size() != channels)
            return fail(why, at + "texture array of the wrong size");
        for (const auto& t : s->texData)
            if (t &&
                (t->u.size() != static_cast<size_t>(n) || t->v.size() != static_cast<size_t>(n)))
                return fail(why, at + "texture coordinates of the wrong length");
    }
    index = 0;
    // Border half-edges have no twin to compare with and are skipped. A pair is met from both
    // sides, so the first of the two in list order gives the reported index.
    for (const NaHalfEdgeStructBase_HalfEdge* h = m.firstHalfEdge(); h; h = h->next, ++index)
        if (h->twin && Na3DSubdivSurface::se(h)->crease != Na3DSubdivSurface::se(h->twin)->crease)
            return fail(why, "half-edge " + std::to_string(index) + ": crease differs from twin");
    return true;
}
