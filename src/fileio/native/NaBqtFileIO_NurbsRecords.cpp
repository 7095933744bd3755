// The NURBS curve and surface records, with the surface's trims and texture placements. Each
// record lists its chunks once (a function template over a visitor, see NaChunkValues.h); the
// writer and the reader both walk that list.
#include <algorithm>
#include <memory>
#include <utility>

#include "document/Na3DViewMaterial.h"
#include "fileio/native/NaBqtFileIO.h"
#include "fileio/native/NaChunkValues.h"
#include "fileio/native/NaFigureRecords.h"
#include "fileio/native/NaTexMappingRecords.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/nurbs/NaSurfaceTexMapping.h"
#include "foundation/Na2DHPoint.h"
#include "foundation/Na3DHPoint.h"
#include "nurbs/Na2DNurbsCurve.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

// The texture channels of a surface (0x54A1..0x54A7).
constexpr int kSurfaceChannels = 7;

// The divisions per knot span the property dialogs allow; a file's value is brought into them
// (the draw data grows with it).
constexpr uint32_t kMaxDivisions = 100;

// A degree far beyond any control net is no curve: it is refused rather than evaluated.
constexpr uint32_t kMaxDegree = 1024;

int divisionsOf(uint32_t v) {
    return static_cast<int>(std::clamp<uint32_t>(v, 1, kMaxDivisions));
}

// ---- the values of the NURBS chunks ----

// Knots: a count, then a float each.
template <class Knots>
struct NaNurbsKnots {
    Knots& knots;
};
template <class Knots>
NaNurbsKnots(Knots&) -> NaNurbsKnots<Knots>;

// Weighted control points: a count, then one chunk `entryTag` holding a quadruple each. Read
// back, the entry tags are not examined.
template <class Points>
struct NaNurbsQuadList {
    Points& points;
    uint16_t entryTag;
};
template <class Points>
NaNurbsQuadList(Points&, uint16_t) -> NaNurbsQuadList<Points>;

// A surface's control net: its two counts, then its points as a list without a count of its own.
template <class Count, class Points>
struct NaNurbsQuadNet {
    Count& countU;
    Count& countV;
    Points& points;
    uint16_t entryTag;
};
template <class Count, class Points>
NaNurbsQuadNet(Count&, Count&, Points&, uint16_t) -> NaNurbsQuadNet<Count, Points>;

// A trim's weighted parameter points: a count, then one chunk holding three floats each.
template <class Points>
struct NaNurbsParamPoints {
    Points& points;
};
template <class Points>
NaNurbsParamPoints(Points&) -> NaNurbsParamPoints<Points>;

constexpr uint16_t kParamPointEntry = 0x54BA;

void putQuadEntries(NaBqtFileIO& io, const std::vector<Na3DHPoint>& points, uint16_t entryTag) {
    for (const Na3DHPoint& p : points) {
        io.beginChunk(entryTag);
        io.putQuad(p[0], p[1], p[2], p[3]);
        io.endChunk();
    }
}

// n entries each a chunk holding one quadruple.
void readQuadEntries(NaBqtFileIO& io, uint64_t n, std::vector<Na3DHPoint>& points) {
    io.requireItems(n, 24);
    points.reserve(points.size() + n);
    for (uint64_t i = 0; i < n; ++i) {
        io.u16();  // the entry tag is not examined
        io.enterChunk();
        float q[4];
        if (!io.readQuad(q[0], q[1], q[2], q[3])) NaBqtFileIO::throwBroken();
        io.leaveChunk();
        points.emplace_back(q[0], q[1], q[2], q[3]);
    }
}

template <class Knots>
void naPutValue(NaBqtFileIO& io, NaNurbsKnots<Knots> v) {
    NaFigureRecords::putKnots(io, v.knots);
}
template <class Knots>
void naGetValue(NaBqtFileIO& io, NaNurbsKnots<Knots> v) {
    NaFigureRecords::readKnots(io, v.knots);
}

template <class Points>
void naPutValue(NaBqtFileIO& io, NaNurbsQuadList<Points> v) {
    io.putInt(static_cast<uint32_t>(v.points.size()));
    putQuadEntries(io, v.points, v.entryTag);
}
template <class Points>
void naGetValue(NaBqtFileIO& io, NaNurbsQuadList<Points> v) {
    v.points.clear();
    readQuadEntries(io, io.u32(), v.points);
}

template <class Count, class Points>
void naPutValue(NaBqtFileIO& io, NaNurbsQuadNet<Count, Points> v) {
    io.putInt(v.countU);
    io.putInt(v.countV);
    putQuadEntries(io, v.points, v.entryTag);
}
template <class Count, class Points>
void naGetValue(NaBqtFileIO& io, NaNurbsQuadNet<Count, Points> v) {
    v.countU = io.u32();
    v.countV = io.u32();
    v.points.clear();
    readQuadEntries(io, uint64_t(v.countU) * v.countV, v.points);
}

template <class Points>
void naPutValue(NaBqtFileIO& io, NaNurbsParamPoints<Points> v) {
    io.putInt(static_cast<uint32_t>(v.points.size()));
    for (const Na2DHPoint& p : v.points) {
        io.beginChunk(kParamPointEntry);
        io.putFloat(p[0]);
        io.putFloat(p[1]);
        io.putFloat(p[2]);
        io.endChunk();
    }
}
template <class Points>
void naGetValue(NaBqtFileIO& io, NaNurbsParamPoints<Points> v) {
    const uint32_t n = io.u32();
    io.requireItems(n, 18);
    v.points.clear();
    for (uint32_t i = 0; i < n; ++i) {
        io.u16();  // the entry tag is not examined
        io.enterChunk();
        const float wu = io.f32(), wv = io.f32(), w = io.f32();
        io.leaveChunk();
        v.points.emplace_back(wu, wv, w);
    }
}

// ---- the chunk lists ----

// A curve as the writer sees it: the curve's own data, not copied.
template <class Points>
struct NaNurbsCurveView {
    int degree;
    bool closed;
    const Points& points;
    const std::vector<double>& knots;
};

NaNurbsCurveView<std::vector<Na3DHPoint>> viewOf(const Na3DNurbsCurve& c) {
    return {c.getDegree(), c.isClosed(), c.getHControlPoints(), c.getKnots()};
}

NaNurbsCurveView<std::vector<Na2DHPoint>> viewOf(const Na2DNurbsCurve& c) {
    return {c.getDegree(), c.isClosed(), c.getHControlPoints(), c.getKnots()};
}

// A model-space curve: 0x5430 degree, 0x5440 the points, 0x5450 the knots, 0x5458 closed (not
// written by the records that keep their curves open).
constexpr auto nurbsCurveChunks = [](auto& c, auto&& chunk, bool withClosed = true) {
    chunk(0x5430, NaRefusedAbove{c.degree, kMaxDegree});
    chunk(0x5440, NaNurbsQuadList{c.points, uint16_t(0x5441)});
    chunk(0x5450, NaNurbsKnots{c.knots});
    naChunkIf(chunk, withClosed, 0x5458, c.closed);
};

// A trim in the surface's parameter space: its points stand in 0x54B9 instead of 0x5440.
constexpr auto nurbsParamCurveChunks = [](auto& c, auto&& chunk) {
    chunk(0x5430, NaRefusedAbove{c.degree, kMaxDegree});
    chunk(0x54B9, NaNurbsParamPoints{c.points});
    chunk(0x5450, NaNurbsKnots{c.knots});
    chunk(0x5458, c.closed);
};

// A trim in parameter space as read. Model-space points found in it are read as a curve's are
// (a broken list still breaks the file) and left unused.
struct NaParamCurveRecord {
    int degree = 0;
    bool closed = false;
    std::vector<Na2DHPoint> points;
    std::vector<double> knots;
    NaCurveRecord unused;
};

using NaFigureRecords::putCurve3D;
using NaFigureRecords::readCurveChild;

Na3DNurbsCurve* readTrimCurve3D(NaBqtFileIO& io) {
    io.enterChunk();
    NaCurveRecord c;
    uint16_t tag;
    while (io.nextChild(tag))
        if (!readCurveChild(io, tag, c)) io.skipChunk();
    io.leaveChunk();
    return new Na3DNurbsCurve(c.knots, c.points, c.degree, c.closed, false, 0.1);
}

Na2DNurbsCurve* readTrimCurve2D(NaBqtFileIO& io) {
    io.enterChunk();
    NaParamCurveRecord c;
    uint16_t tag;
    while (io.nextChild(tag))
        if (!naReadListed(io, tag, c, nurbsParamCurveChunks) && !readCurveChild(io, tag, c.unused))
            io.skipChunk();
    io.leaveChunk();
    return new Na2DNurbsCurve(c.knots, c.points, c.degree, c.closed, false, 0.1);
}

// ---- curve ----

// The curve figure's record; `Curve` is the curve's view when written, its record when read.
template <class Curve>
struct NaCurveFigureRecord {
    uint32_t flags = 1;  // 1 draws the curve, 2 the control polygon
    uint32_t divisions = 10;
    bool hasCentre = false;
    Na3DPoint centre;
    Curve curve;
    float radius = 0.0f;
};

constexpr auto curveFigureChunks = [](auto& r, auto&& chunk) {
    chunk(0x5421, r.flags);
    chunk(0x5428, r.divisions);
    naChunkIf(chunk, r.hasCentre, 0x5429, r.hasCentre);
    naChunkIf(chunk, r.hasCentre, 0x542A, r.centre);
    nurbsCurveChunks(r.curve, chunk);
    chunk(0x5459, r.radius);
};

void writeCurve(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& fig = static_cast<Na3DViewNurbsCurve&>(f);
    NaCurveFigureRecord<NaNurbsCurveView<std::vector<Na3DHPoint>>> r{
        (fig.m_drawCurve ? 1u : 0u) | (fig.m_drawControlPolygon ? 2u : 0u),
        static_cast<uint32_t>(fig.m_divisions),
        false,
        {},
        viewOf(*fig.curve()),
        fig.m_renderRadius};
    double x, y, z;
    if (fig.getCentre(x, y, z)) {
        r.hasCentre = true;
        r.centre = Na3DPoint(x, y, z);
    }
    curveFigureChunks(std::as_const(r), NaChunkWriter{io});
}

Na3DViewFigureBase* readCurve(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    NaCurveFigureRecord<NaCurveRecord> r;
    uint16_t tag;
    while (io.nextChild(tag))
        if (!st.readCommon(tag) && !naReadListed(io, tag, r, curveFigureChunks)) io.skipChunk();
    io.leaveChunk();
    const NaCurveRecord& c = r.curve;
    // Knot intervals below 0.1 are stretched: the curve figures keep their spans that far apart.
    auto* curve = new Na3DNurbsCurve(c.knots, c.points, c.degree, c.closed, true, 0.1);
    auto figure = std::make_unique<Na3DViewNurbsCurve>();
    figure->m_renderRadius = r.radius;
    figure->m_divisions = divisionsOf(r.divisions);
    figure->m_drawCurve = r.flags & 1;
    figure->m_drawControlPolygon = r.flags & 2;
    figure->setGeometry(curve);
    figure->setMaterial(st.material());
    if (r.hasCentre) {
        figure->m_hasCentre = true;
        figure->setCentre(r.centre.x, r.centre.y, r.centre.z);
    }
    st.finish(figure.get());
    return figure.release();
}

// ---- surface ----

// The surface figure's record, up to its trims and texture placements (which follow it).
struct NaSurfaceFigureRecord {
    uint32_t flags = 3;  // 1 wireframe, 2 surface, 4 control polygon
    uint32_t divisions = 8;
    int degreeU = 0, degreeV = 0;
    uint32_t countU = 0, countV = 0;
    std::vector<Na3DHPoint> net;  // u fastest
    std::vector<double> knotsU, knotsV;
    bool closedU = false, closedV = false;
};

constexpr auto surfaceFigureChunks = [](auto& r, auto&& chunk) {
    chunk(0x5461, r.flags);
    chunk(0x5468, r.divisions);
    chunk(0x5470, NaRefusedAbove{r.degreeU, kMaxDegree}, NaRefusedAbove{r.degreeV, kMaxDegree});
    chunk(0x5480, NaNurbsQuadNet{r.countU, r.countV, r.net, uint16_t(0x5481)});
    chunk(0x5490, NaNurbsKnots{r.knotsU}, NaNurbsKnots{r.knotsV});
    chunk(0x5498, r.closedU, r.closedV);
};

void writeTrims(NaBqtFileIO& io, Na3DViewNurbsSurface& fig) {
    std::vector<Na3DNurbsCurve*> trims3D;
    std::vector<Na2DNurbsCurve*> trims2D;
    fig.getTrimCurves(trims3D, trims2D);
    if (trims3D.empty() && trims2D.empty()) return;
    io.beginChunk(0x54B0);
    const size_t n = std::max(trims3D.size(), trims2D.size());
    for (size_t i = 0; i < n; ++i) {
        Na3DNurbsCurve* model = i < trims3D.size() ? trims3D[i] : nullptr;
        Na2DNurbsCurve* param = i < trims2D.size() ? trims2D[i] : nullptr;
        io.beginChunk(0x54B1);
        io.putInt(param ? (model ? 2u : 1u) : 0u);
        if (model) {
            io.beginChunk(0x54B2);
            putCurve3D(io, *model);
            io.endChunk();
        }
        if (param) {
            io.beginChunk(0x54B8);
            const auto view = viewOf(*param);
            nurbsParamCurveChunks(view, NaChunkWriter{io});
            io.endChunk();
        }
        io.endChunk();
    }
    io.endChunk();
}

void writeSurface(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& fig = static_cast<Na3DViewNurbsSurface&>(f);
    const Na3DNurbsSurface& s = *fig.surface();
    NaSurfaceFigureRecord r;
    r.flags = (fig.m_wireframeDisplay ? 1u : 0u) | (fig.m_surfaceDisplay ? 2u : 0u) |
              (fig.m_controlPolygonDisplay ? 4u : 0u);
    r.divisions = static_cast<uint32_t>(fig.m_divisions);
    r.degreeU = s.getDegree(1);
    r.degreeV = s.getDegree(2);
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    r.countU = static_cast<uint32_t>(nu);
    r.countV = static_cast<uint32_t>(nv);
    r.net.reserve(static_cast<size_t>(std::max(nu, 0)) * static_cast<size_t>(std::max(nv, 0)));
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) {
            Na3DHPoint p;
            s.getHControlPoint(p, static_cast<unsigned>(iu), static_cast<unsigned>(iv));
            r.net.push_back(p);
        }
    r.knotsU = s.getKnots(1);
    r.knotsV = s.getKnots(2);
    r.closedU = s.isClosed(1);
    r.closedV = s.isClosed(2);
    surfaceFigureChunks(std::as_const(r), NaChunkWriter{io});
    writeTrims(io, fig);
    naWriteTexMappings<kSurfaceChannels>(io, 0x54A0, fig);
}

struct Trims {
    std::vector<std::pair<Na3DNurbsCurve*, Na2DNurbsCurve*>> list;
    ~Trims() {
        for (auto& t : list) {
            delete t.first;
            delete t.second;
        }
    }
};

Na3DViewFigureBase* readSurface(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    NaSurfaceFigureRecord r;
    Trims trims;
    std::unique_ptr<NaSurfaceTexMapping> mappings[kSurfaceChannels];
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag) || naReadListed(io, tag, r, surfaceFigureChunks)) continue;
        switch (tag) {
            case 0x54A0:
                naReadTexMappings(io, 0x54A0, mappings);
                break;
            case 0x54B0: {
                io.enterChunk();
                uint16_t t;
                while (io.nextChild(t)) {
                    if (t != 0x54B1) {
                        io.skipChunk();
                        continue;
                    }
                    io.enterChunk();
                    io.u32();  // the kind follows from the curves present
                    std::unique_ptr<Na3DNurbsCurve> model;
                    std::unique_ptr<Na2DNurbsCurve> param;
                    uint16_t c;
                    while (io.nextChild(c)) {
                        if (c == 0x54B2)
                            model.reset(readTrimCurve3D(io));
                        else if (c == 0x54B8)
                            param.reset(readTrimCurve2D(io));
                        else
                            io.skipChunk();  // any other child is skipped by its size
                    }
                    io.leaveChunk();
                    trims.list.emplace_back(model.release(), param.release());
                }
                io.leaveChunk();
                break;
            }
            default: io.skipChunk(); break;
        }
    }
    io.leaveChunk();
    auto surface = std::make_unique<Na3DNurbsSurface>(
        r.knotsU, r.knotsV, static_cast<int>(r.countU), static_cast<int>(r.countV), r.net,
        r.degreeU, r.degreeV, r.closedU, r.closedV, false, 0.1);
    auto figure = std::make_unique<Na3DViewNurbsSurface>();
    figure->m_divisions = divisionsOf(r.divisions);
    figure->m_wireframeDisplay = r.flags & 1;
    figure->m_surfaceDisplay = r.flags & 2;
    figure->m_controlPolygonDisplay = r.flags & 4;
    // The trims are the file's as they are: the geometry goes in directly, not through the
    // setter that re-derives model-space trims for a changed surface.
    figure->m_geometry = surface.release();
    for (auto& t : trims.list) {
        figure->addTrimCurve(t.first, t.second);
        t.first = nullptr;
        t.second = nullptr;
    }
    figure->setMaterial(st.material());
    for (int c = 0; c < kSurfaceChannels; ++c)
        if (mappings[c]) figure->setTexture(mappings[c].release(), c);
    figure->updateCornerFlags();
    figure->updateDisplayData();
    st.finish(figure.get());
    return figure.release();
}

void collectSurface(Na3DViewFigureBase& f, std::unordered_set<const Na3DViewMaterial*>&,
                    std::unordered_set<const NaOpenGLTexture*>& textures) {
    naCollectTexMappings<kSurfaceChannels>(static_cast<Na3DViewNurbsSurface&>(f), textures);
}

}  // namespace

void NaFigureRecords::appendNurbsKinds(std::vector<NaFigureRecordKind>& kinds) {
    kinds.push_back({kFigNurbsCurve, NaTag::NurbsCurveFigure, true, true, nullptr, writeCurve,
                     readCurve, nullptr, nullptr, nullptr});
    kinds.push_back({kFigNurbsSurface, NaTag::NurbsSurfaceFigure, true, true, nullptr,
                     writeSurface, readSurface, collectSurface, nullptr, nullptr});
}

// ---- curve chunks shared by the records -------------------------------------------------------

namespace NaFigureRecords {

void putKnots(NaBqtFileIO& io, const std::vector<double>& knots) {
    io.putInt(static_cast<uint32_t>(knots.size()));
    for (double k : knots) io.putFloat(k);
}

void readKnots(NaBqtFileIO& io, std::vector<double>& knots) {
    const uint32_t m = io.u32();
    io.requireItems(m, 4);
    knots.clear();
    knots.reserve(m);
    for (uint32_t i = 0; i < m; ++i) knots.push_back(io.f32());
}

void putCurve3D(NaBqtFileIO& io, const Na3DNurbsCurve& c, bool withClosed) {
    const auto view = viewOf(c);
    nurbsCurveChunks(view, NaChunkWriter{io}, withClosed);
}

bool readCurveChild(NaBqtFileIO& io, uint16_t tag, NaCurveRecord& c) {
    return naReadListed(io, tag, c, nurbsCurveChunks);
}

}  // namespace NaFigureRecords
