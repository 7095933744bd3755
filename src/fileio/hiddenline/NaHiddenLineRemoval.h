#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaTolerance.h"

class Na3DViewFigureBase;
class Na3DViewNurbsCurve;
class Na3DViewNurbsSurface;
class NaHiddenLineOccluderGrid;
class NaHiddenLineOctreeOrder;
class NaViewCamera;
template <typename T>
class NaTSolidBase;

// A line of a hidden-line drawing in the window pixels of its view: x to the right, y downwards.
struct NaHiddenLineStroke {
    double x0, y0, x1, y1;
};

// How much searching a run has done, for tests and benchmarks: the pairs of triangles of
// different figures whose boxes meet (intersection lines), the pairs of edges whose window
// segments were tested for a crossing (cuts), and the triangles tested against eye rays
// (visibility).
struct NaHiddenLineWork {
    long long trianglePairs = 0;
    long long edgePairs = 0;
    long long occluderTests = 0;
};

// What the visibility phase hands to the writers, in edge order and along each edge.
struct NaHiddenLineDrawing {
    // Each maximal chain of visible pieces of one edge as one line (the DXF output).
    std::vector<NaHiddenLineStroke> runs;
    // Every visible piece (the metafile output).
    std::vector<NaHiddenLineStroke> pieces;
};

// One run of hidden-line removal: the scene as one view shows it turned into the lines nothing
// hides. Pure geometry (no window, no OpenGL): the view enters as its camera and client size.
//
// Phases (run() does all four; tests may call them one by one, in this order):
//   1. edges and occluders from the figures (extractEdges): the lines a figure draws that can be
//      seen (segments, triangle and polyline sides, the open sides, silhouettes and creases of
//      meshes, curve spans, the knot lines, boundaries and silhouettes of surfaces), each
//      clipped to the view volume; and the triangles that can hide them;
//   2. intersection lines where figures pass through each other (addIntersectionLines);
//   3. every edge cut where its projection crosses another's (splitAtCrossings);
//   4. one ray from the near side of the view volume to the middle of every piece decides
//      whether an occluder hides it (findVisibleLines).
//
// Tables: edges as parallel arrays (the clipped 3D segment, its projected ends and the cut
// parameters along it); occluders as triangles with the index of the figure they came from
// (never clipped). Only figures shown are read; the document is not changed, though a NURBS
// surface's tessellation is rebuilt when its cache is stale, as the renderer and the exporters
// do.
//
// Cost: the work grows with the triangles, the edges and what is drawn, not with their squares,
// also at fans (every cylinder, cone and disc has them) and long thin triangles (most CAD
// exports). Pairs for intersections come from a tree of the triangles' boxes that skips the pairs
// inside one figure. Crossing candidates come from a grid of the edges' window segments that
// holds each segment in the cells along it, and around every common end from the edges whose
// directions are close. The occluders an eye ray may meet come from a grid of the triangles'
// pictures in the window. Where one triangle meets several of later figures, their lines are
// added in the order an octree box query over every triangle would find the partners, worked
// out along the way to them only.
//
// Size and place: the judgements of geometry the phases make (a side of no length, a segment's
// crossing of a clipping plane, the line where two triangles meet, their shared corners, an
// edge's crossing with an eye ray, an eye ray's meeting with an occluder) hold their fixed
// lengths for models of one to a thousand units near the origin. The tables keep the figures'
// own coordinates, but each judgement is made on its operands in the judging frame of the shown
// figures (found by extractEdges, NaModelFrame): scaled by the power of two that brings them into
// that range, and, where they lie farther from the origin than sixteen times their size, moved
// to their middle along an axis on which they lie away from it. Both are exact, and the frame of
// a model of that size near the origin is the identity, which judges as given. A part drawn in
// metres, a site drawn in millimetres and a small part far from the origin are thus drawn as the
// same models of ordinary size at the origin; what the rounding of the coordinates of a part far
// out can still move is allowed for where an end meets a line, a cut lands at an edge's end and
// a face holds the point an eye ray looks for.
class NaHiddenLineRemoval {
public:
    // After each item of a phase, at most once a wall-clock second: the fraction of the whole run
    // (0 .. 1), the 0-based index of the item just finished and the item count. At the phase
    // boundaries (0.2, 0.4, 0.6) with index -1 and count 0.
    using Progress = std::function<void(double fraction, int done, int count)>;

    NaHiddenLineRemoval();
    ~NaHiddenLineRemoval();
    NaHiddenLineRemoval(const NaHiddenLineRemoval&) = delete;
    NaHiddenLineRemoval& operator=(const NaHiddenLineRemoval&) = delete;

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // ---- the view frame ----
    // The frame of a view of width by height pixels seen through the camera (whose viewport
    // should be that size): its world-to-window matrix and its four corner rays. False, and
    // nothing set, when a size is below 1 (the eye rays would divide by it).
    bool setupFromCamera(const NaViewCamera& camera, int width, int height);
    // Corner rays in the order top-left, top-right, bottom-left, bottom-right (each from the near
    // to the far side of the view volume) and the client rectangle; builds the five clipping
    // planes (top, right, bottom, left, near), normals pointing out of the volume.
    void setupHiddenLineFrame(const Na3DSegment rays[4], int left, int top, int width, int height);
    // The world-to-window matrix, 16 values row by row (window y downwards after the division
    // by the fourth row).
    void setWorldToWindowMatrix(const double m[16]);

    void projectToWindow(double& x, double& y, const Na3DPoint& p) const;
    // The eye ray through a window point: the corner rays interpolated with x / W and y / H.
    Na3DSegment getHiddenLineEyeRay(double x, double y) const;
    // Clips to the near and side planes (the far plane does not clip); false when the segment
    // lies wholly outside one of them.
    bool clipToHiddenLineFrustum(Na3DSegment& segment) const;
    // Appends the segment, clipped, with its projected ends; false when nothing of it is left.
    bool addHiddenLineEdge(const Na3DSegment& segment);
    void addOccluder(const Na3DTriangle& triangle, int owner);

    // ---- phase 1 ----
    // Every shown figure of the list; its position is its owner number. Sets the judging scale
    // from the shown figures' boxes first (see Size above).
    void extractEdges(const std::vector<Na3DViewFigureBase*>& figures);
    // One figure; kinds that draw no line here (points, lights, metaballs, ...) add nothing.
    void addFigure(Na3DViewFigureBase* figure, int owner);
    // The sides of a solid that show: open sides always; with everySide every side; otherwise
    // silhouettes (facing apart by more than `tolerance` seen along the view direction at the
    // side's middle) and, when creaseLimit is given (a cosine), sides whose face normals' dot
    // product is below it.
    void addSolidSides(const NaTSolidBase<char>& solid, bool everySide, double tolerance,
                       const double* creaseLimit);

    // ---- phases 2 to 4 ----
    void addIntersectionLines();
    void splitAtCrossings();
    void findVisibleLines(NaHiddenLineDrawing& out);

    // All four phases over the figures, with the progress reports.
    void run(const std::vector<Na3DViewFigureBase*>& figures, NaHiddenLineDrawing& out);

    // ---- the tables (for tests and benchmarks) ----
    int edgeCount() const { return static_cast<int>(m_segments.size()); }
    const Na3DSegment& edgeSegment(int i) const { return m_segments[i]; }
    NaHiddenLineStroke edgeWindow(int i) const { return {m_x0[i], m_y0[i], m_x1[i], m_y1[i]}; }
    const std::vector<double>& splitParameters(int i) const { return m_splits[i]; }
    int occluderCount() const { return static_cast<int>(m_occluders.size()); }
    const Na3DTriangle& occluder(int i) const { return m_occluders[i]; }
    int occluderOwner(int i) const { return m_owners[i]; }
    const NaHiddenLineWork& work() const { return m_work; }
    // The frame the judgements take their operands in (the identity until extractEdges sets
    // it), and its power of two.
    const NaModelFrame& judgingFrame() const { return m_frame; }
    double judgingScale() const { return m_frame.scale(); }

private:
    // Operands as the judgements take them (see Size and place above), and results back.
    // (Inlined: the phases judge every triangle and edge. A frame that only scales multiplies.)
    __attribute__((always_inline)) Na3DPoint judged(const Na3DPoint& p) const {
        return m_frameMoves ? m_frame.toFrame(p) : p * m_frame.scale();
    }
    __attribute__((always_inline)) Na3DSegment judged(const Na3DSegment& s) const {
        return Na3DSegment(judged(s.getPoint0()), judged(s.getPoint1()));
    }
    __attribute__((always_inline)) Na3DTriangle judged(const Na3DTriangle& t) const {
        return Na3DTriangle(judged(t.getPoint0()), judged(t.getPoint1()), judged(t.getPoint2()));
    }
    Na3DPoint unjudged(const Na3DPoint& p) const {
        return m_frameMoves ? m_frame.fromFrame(p) : p * (1 / m_frame.scale());
    }
    // addSolidSides for a solid whose coordinates are the figures' in `frame`.
    void addFramedSolidSides(const NaTSolidBase<char>& solid, const NaModelFrame& frame,
                             bool everySide, double tolerance, const double* creaseLimit);
    // The clipping planes as judged (after the frame or the scale changes).
    void judgePlanes();
    // The judging frame of the figures that draw lines here.
    static NaModelFrame judgingFrameOf(const std::vector<Na3DViewFigureBase*>& figures);
    void addMesh(Na3DViewFigureBase* figure, int owner);
    void addCurve(Na3DViewNurbsCurve* figure);
    void addSurface(Na3DViewNurbsSurface* figure, int owner);
    void addGridSurface(Na3DViewNurbsSurface* figure, int owner);
    void addTrimmedSurface(Na3DViewNurbsSurface* figure, int owner);
    // The unit direction from the near side of the view volume to the point.
    Na3DPoint viewDirectionAt(const Na3DPoint& p) const;
    // The lines of occluder i with later figures (partner and line), in the order in which a
    // box query of an octree of every occluder's box (single precision, rounded outwards) finds
    // the partners.
    void orderLikeTheOctree(int i, std::vector<std::pair<int, Na3DSegment>>& lines,
                            const std::vector<float>& boxes);
    // Cuts edge m at the window point of parameter s of its projection; true when it was cut.
    bool cutEdge(int m, double s);
    // A pair of edges that may cross, `first` < `second`: tested from the first's side when its
    // window rectangle meets the second's, and from the second's side when the first was not
    // cut then and the rectangles meet seen from there (as each edge asked a quadtree of the
    // rectangles in turn, a pair that cut the asking edge not being asked again).
    void cutPair(int first, int second, const std::vector<float>& rectangles);
    // The grid of the occluders' pictures in the window, for the eye rays.
    void buildOccluderGrid();
    bool isHidden(const Na3DPoint& point);
    // Whether an occluder among the candidates [begin, end) of the window point (x, y) meets the
    // eye ray from `origin` to `target` (the point, in the occluders' coordinates) short of it.
    // `scale`: the judging frame's, for occluders judged in a frame that moves to the model, whose
    // faces that hold the point to the rounding of the figures' coordinates do not hide it; 0 for
    // the figures' own coordinates.
    bool hiddenAlong(const Na3DPoint& origin, const Na3DPoint& target, const Na3DPoint& point,
                     const std::vector<Na3DTriangle>& occluders, double scale, const int* begin,
                     const int* end, double x, double y, double slack) const;

    // Progress: a phase notes the clock; items report when a whole second has passed since.
    void beginPhase();
    void reportItem(double base, double span, int i, int n);
    void reportBoundary(double fraction);

    // The view frame.
    Na3DSegment m_rays[4];
    int m_rect[4] = {0, 0, 1, 1};
    Na3DTriangle m_planes[5];
    Na3DTriangle m_judgedPlanes[5];
    Na3DPoint m_normals[5];
    double m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Edges.
    std::vector<Na3DSegment> m_segments;
    std::vector<double> m_x0, m_y0, m_x1, m_y1;
    std::vector<std::vector<double>> m_splits;
    // Per edge, the share of its length its coordinates' rounding can move a point along it
    // (made by splitAtCrossings).
    std::vector<double> m_roundingShares;

    // Occluders, as judged while the frame is not the identity (made with the grid), and their
    // index.
    std::vector<Na3DTriangle> m_occluders;
    std::vector<Na3DTriangle> m_judgedOccluders;
    std::vector<int> m_owners;
    std::unique_ptr<NaHiddenLineOctreeOrder> m_octreeOrder;
    std::unique_ptr<NaHiddenLineOccluderGrid> m_occluderGrid;

    Progress m_progress;
    std::time_t m_noted = 0;
    NaHiddenLineWork m_work;
    NaModelFrame m_frame;
    bool m_frameMoves = false;    // m_frame.moves()
    bool m_frameIdentity = true;  // m_frame.isIdentity()
};
