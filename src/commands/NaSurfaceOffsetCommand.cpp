// The offset of surfaces by their control nets: the net taken as a faceted shell whose facets
// move by the distance along their normals, each edge replaced by the line where the two moved
// facets beside it meet, and each control point moved to where its moved edge lines cross.
#include <cmath>

#include "commands/NaCommandFrame.h"
#include "commands/NaCurveCommands.h"
#include "commands/NaNurbsFrame.h"
#include "document/CTalvixDoc.h"
#include "document/NaAddCommand.h"
#include "document/NaCommandComposite.h"
#include "figures/NaModelTolerance.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "nurbs/NaBreakPoints.h"

namespace NaCurveCommands {

namespace {

// One end's line of a net edge: it starts near that end and runs towards the other end. A line
// whose ends coincide (within `same`) is missing.
struct EdgeLine {
    Na3DPoint start, end;
    bool present(double same) const { return !naSameWithin(start, end, same); }
    EdgeLine reversed() const { return {end, start}; }
};

class NetOffset {
public:
    NetOffset(const Na3DNurbsSurface& s, double d)
        : m_nu(s.getControlPointCount(1)),
          m_nv(s.getControlPointCount(2)),
          m_closedU(s.isClosed(1)),
          m_closedV(s.isClosed(2)),
          m_d(d) {
        // Stored points are weighted; the Cartesian position is always defined because a
        // surface admits no weight at or below NaEpsilon.
        for (const Na3DHPoint& h : s.getHControlNet())
            m_points.emplace_back(h[0] / h[3], h[1] / h[3], h[2] / h[3]);
        // Points are one within the points' 1e-7 as it stands for a net of this size.
        m_same = naLengthTolerance(1e-7, NaPointBounds::of(m_points).extent());
        const size_t count = m_points.size();
        m_ua.resize(count);
        m_ub.resize(count);
        m_va.resize(count);
        m_vb.resize(count);
    }

    std::vector<Na3DPoint> positions() {
        for (int iv = 0; iv < m_nv; ++iv)
            for (int iu = 0; iu < m_nu; ++iu)
                if (hasEdge(iu, m_nu, m_closedU)) edgeLines(iu, iv, true);
        for (int iu = 0; iu < m_nu; ++iu)
            for (int iv = 0; iv < m_nv; ++iv)
                if (hasEdge(iv, m_nv, m_closedV)) edgeLines(iu, iv, false);
        std::vector<Na3DPoint> out;
        out.reserve(m_points.size());
        for (int iv = 0; iv < m_nv; ++iv)
            for (int iu = 0; iu < m_nu; ++iu) out.push_back(position(iu, iv));
        return out;
    }

private:
    // The edge from index i to the next one exists inside an open direction and all round a
    // closed one (a single line has no edge at all).
    static bool hasEdge(int i, int n, bool closed) { return n > 1 && (i < n - 1 || closed); }
    static bool hasNext(int i, int n, bool closed) { return n > 1 && (i < n - 1 || closed); }
    static bool hasPrevious(int i, int n, bool closed) { return n > 1 && (i > 0 || closed); }

    size_t index(int iu, int iv) const {
        return static_cast<size_t>(NaBreakPoints::wrapIndex(iu, m_nu)) +
               static_cast<size_t>(NaBreakPoints::wrapIndex(iv, m_nv)) * static_cast<size_t>(m_nu);
    }
    const Na3DPoint& P(int iu, int iv) const { return m_points[index(iu, iv)]; }

    // The unit normal of a facet from the cross product of two of its sides, judged against the
    // product of their lengths; (0, 0, 0) for a facet without a plane.
    static Na3DPoint facetNormal(const Na3DPoint& cross, const Na3DPoint& a, const Na3DPoint& b) {
        return naDirection(cross, a.length() * b.length());
    }

    // The two lines of the edge from (iu, iv) to its u neighbour (uEdge) or v neighbour.
    void edgeLines(int iu, int iv, bool uEdge) {
        const Na3DPoint& A = P(iu, iv);
        const Na3DPoint& B = uEdge ? P(iu + 1, iv) : P(iu, iv + 1);
        // The cross direction: rows beside a u edge, columns beside a v edge.
        const int c = uEdge ? iv : iu, cn = uEdge ? m_nv : m_nu;
        const bool cClosed = uEdge ? m_closedV : m_closedU;
        const bool next = hasNext(c, cn, cClosed), previous = hasPrevious(c, cn, cClosed);
        auto cross = [&](int end, int step) {
            // The cross neighbour of end A (0) or B (1).
            const int au = uEdge ? iu + end : iu + step, av = uEdge ? iv + step : iv + end;
            return P(au, av);
        };
        // Normals oriented like u x v of the net.
        auto nextNormal = [&](const Na3DPoint& N) {
            return uEdge ? crossProduct(A - N, B - A) : crossProduct(B - A, A - N);
        };
        auto previousNormal = [&](const Na3DPoint& Q) {
            return uEdge ? crossProduct(A - B, Q - A) : crossProduct(Q - A, A - B);
        };
        EdgeLine lines[2];
        for (int end = 0; end < 2; ++end) {
            const Na3DPoint& X = end == 0 ? A : B;
            const Na3DPoint& Y = end == 0 ? B : A;
            if (next && previous) {
                const Na3DPoint N = cross(end, 1), Q = cross(end, -1);
                // A facet whose sides run in one line (or have no length) has no normal.
                const Na3DPoint un = facetNormal(nextNormal(N), A - N, B - A);
                const Na3DPoint uq = facetNormal(previousNormal(Q), A - B, Q - A);
                if (un == Na3DPoint() || uq == Na3DPoint()) continue;
                const Na3DPoint mn = un * m_d, mq = uq * m_d;
                const Na3DTriangle plane(A + mn, B + mn, N + mn);
                const Na3DPoint Qm = Q + mq, Xm = X + mq, Ym = Y + mq;
                // Where the previous facet's moved lines through Q meet the moved next facet's
                // plane; a line parallel to it keeps its moved point.
                auto onPlane = [&plane, &Qm](const Na3DPoint& moved) {
                    Na3DPoint hit;
                    return intersectLineTrianglePlane(hit, Na3DSegment(Qm, moved), plane) ? hit
                                                                                          : moved;
                };
                lines[end] = {onPlane(Xm), onPlane(Ym)};
            } else if (next || previous) {
                const Na3DPoint side = next ? cross(end, 1) : cross(end, -1);
                const Na3DPoint n =
                    facetNormal(next ? nextNormal(side) : previousNormal(side), A - side, B - A) *
                    m_d;
                lines[end] = {X + n, Y + n};
            }
        }
        if (!lines[0].present(m_same) && lines[1].present(m_same))
            lines[0] = lines[1].reversed();
        else if (!lines[1].present(m_same) && lines[0].present(m_same))
            lines[1] = lines[0].reversed();
        const size_t at = index(iu, iv);
        (uEdge ? m_ua : m_va)[at] = lines[0];
        (uEdge ? m_ub : m_vb)[at] = lines[1];
    }

    Na3DPoint position(int iu, int iv) const {
        // The lines of the edges at this point, each starting near it: the u edge that ends here,
        // the u edge that starts here, the v edge that ends here, the v edge that starts here.
        const EdgeLine* L[4] = {};
        if (hasPrevious(iu, m_nu, m_closedU)) L[0] = &m_ub[index(iu - 1, iv)];
        if (hasNext(iu, m_nu, m_closedU)) L[1] = &m_ua[index(iu, iv)];
        if (hasPrevious(iv, m_nv, m_closedV)) L[2] = &m_vb[index(iu, iv - 1)];
        if (hasNext(iv, m_nv, m_closedV)) L[3] = &m_va[index(iu, iv)];
        for (const EdgeLine*& l : L)
            if (l && !l->present(m_same)) l = nullptr;
        Na3DPoint sum(0, 0, 0);
        int count = 0;
        const int pairs[4][2] = {{0, 2}, {2, 1}, {1, 3}, {3, 0}};
        for (const auto& pair : pairs) {
            const EdgeLine* a = L[pair[0]];
            const EdgeLine* b = L[pair[1]];
            if (!a || !b) continue;
            Na3DPoint crossing;
            if (intersectLines(crossing, Na3DSegment(a->start, a->end),
                               Na3DSegment(b->start, b->end)))
                sum = sum + crossing;
            else
                sum = sum + a->start;
            ++count;
        }
        if (count == 0) {
            for (const EdgeLine* l : L)
                if (l) {
                    sum = sum + l->start;
                    ++count;
                }
            if (count == 0) return P(iu, iv);
        }
        return sum * (1.0 / count);
    }

    int m_nu, m_nv;
    bool m_closedU, m_closedV;
    double m_d;
    double m_same = 1e-7;
    std::vector<Na3DPoint> m_points;
    std::vector<EdgeLine> m_ua, m_ub, m_va, m_vb;
};

}  // namespace

std::vector<Na3DPoint> offsetControlNet(const Na3DNurbsSurface& surface, double distance) {
    if (surface.isEmpty()) return {};
    // Worked on as a net of 1 to 1024 units (the crossings of its moved lines judged as such).
    const double f = naSurfacesFrameScale({&surface});
    if (f == 1) return NetOffset(surface, distance).positions();
    return naScaled(NetOffset(naScaled(surface, f), distance * f).positions(), 1 / f);
}

void offsetSurfaces(CTalvixDoc& doc, const Ask<NaCurveOffsetOptions>& ask) {
    NaCommandFrame frame(doc, kOffsetSurfaces);
    std::vector<int> indices;
    NaCommandSelection request;
    request.types = {kFigNurbsSurface};
    if (!frame.select(request, indices) || !frame.dropBoneBound(indices, kNaBoneMoveMessage))
        return;
    NaCurveOffsetOptions options;
    if (ask && !ask(options)) return;
    frame.beginUpdate();
    auto* step = new NaCommandComposite(L"曲面の制御点オフセット");
    auto* add = new NaAddCommand(&doc);
    step->add(add);
    for (int i : indices) {
        auto* source = dynamic_cast<Na3DViewNurbsSurface*>(frame.figure(i));
        if (!source || !source->surface() || source->surface()->isEmpty()) continue;
        const Na3DNurbsSurface& s = *source->surface();
        const std::vector<Na3DPoint> moved = offsetControlNet(s, options.distance);
        // A copy of the whole figure (trims, textures, material, display), only the control
        // points moved, each keeping its weight.
        auto* surface = new Na3DNurbsSurface(s);
        const int nu = s.getControlPointCount(1);
        for (size_t k = 0; k < moved.size(); ++k) {
            const Na3DHPoint& h = s.getHControlNet()[k];
            const double w = h[3];
            surface->setHControlPoint(Na3DHPoint(moved[k].x * w, moved[k].y * w, moved[k].z * w, w),
                                      static_cast<unsigned>(static_cast<int>(k) % nu),
                                      static_cast<unsigned>(static_cast<int>(k) / nu));
        }
        surface->recalcBoundingBox();
        auto* copy = static_cast<Na3DViewNurbsSurface*>(source->clone());
        copy->setGeometry(surface);
        copy->setSelected(false);
        frame.append(add, copy, source->getGroup());
    }
    frame.record(step);
    frame.endUpdate();
}

}  // namespace NaCurveCommands
