// The NURBS curve and surface records, with the surface's trims and texture placements.
#include <algorithm>
#include <memory>

#include "document/Na3DViewMaterial.h"
#include "fileio/native/NaBqtFileIO.h"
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

int divisionsOf(uint32_t v) {
    return static_cast<int>(std::clamp<uint32_t>(v, 1, kMaxDivisions));
}

// A degree far beyond any control net is no curve: it is refused rather than evaluated.
int degreeOf(uint32_t v) {
    if (v > 1024) NaBqtFileIO::throwBroken();
    return static_cast<int>(v);
}

// The payload of 0x5440 (or 0x5480's entries): n entries each a chunk holding one quadruple.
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

struct CurveData : NaCurveRecord {
    std::vector<Na2DHPoint> points2D;
};

using NaFigureRecords::putCurve3D;
using NaFigureRecords::putKnots;
using NaFigureRecords::readCurveChild;
using NaFigureRecords::readKnots;

Na3DNurbsCurve* readTrimCurve3D(NaBqtFileIO& io) {
    io.enterChunk();
    CurveData c;
    uint16_t tag;
    while (io.nextChild(tag))
        if (!readCurveChild(io, tag, c)) io.skipChunk();
    io.leaveChunk();
    return new Na3DNurbsCurve(c.knots, c.points, c.degree, c.closed, false, 0.1);
}

Na2DNurbsCurve* readTrimCurve2D(NaBqtFileIO& io) {
    io.enterChunk();
    CurveData c;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (tag == 0x54B9) {
            io.enterChunk();
            const uint32_t n = io.u32();
            io.requireItems(n, 18);
            c.points2D.clear();
            for (uint32_t i = 0; i < n; ++i) {
                io.u16();
                io.enterChunk();
                const float wu = io.f32(), wv = io.f32(), w = io.f32();
                io.leaveChunk();
                c.points2D.emplace_back(wu, wv, w);
            }
            io.leaveChunk();
        } else if (!readCurveChild(io, tag, c)) {
            io.skipChunk();
        }
    }
    io.leaveChunk();
    return new Na2DNurbsCurve(c.knots, c.points2D, c.degree, c.closed, false, 0.1);
}

// ---- curve ----

void writeCurve(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& fig = static_cast<Na3DViewNurbsCurve&>(f);
    io.putIntChunk(0x5421, (fig.m_drawCurve ? 1u : 0u) | (fig.m_drawControlPolygon ? 2u : 0u));
    io.putIntChunk(0x5428, static_cast<uint32_t>(fig.m_divisions));
    double x, y, z;
    if (fig.getCentre(x, y, z)) {
        io.putBoolChunk(0x5429, true);
        io.beginChunk(0x542A);
        io.putPoint(x, y, z);
        io.endChunk();
    }
    putCurve3D(io, *fig.curve());
    io.putFloatChunk(0x5459, fig.m_renderRadius);
}

Na3DViewFigureBase* readCurve(NaFigureReadState& st) {
    NaBqtFileIO& io = st.io;
    io.enterChunk();
    CurveData c;
    uint32_t flags = 1, divisions = 10;
    bool hasCentre = false;
    double centre[3] = {0, 0, 0};
    float radius = 0.0f;
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag) || readCurveChild(io, tag, c)) continue;
        switch (tag) {
            case 0x5421:
                io.enterChunk();
                flags = io.u32();
                io.leaveChunk();
                break;
            case 0x5428:
                io.enterChunk();
                divisions = io.u32();
                io.leaveChunk();
                break;
            case 0x5429:
                io.enterChunk();
                hasCentre = io.boolean();
                io.leaveChunk();
                break;
            case 0x542A:
                io.enterChunk();
                io.point(centre);
                io.leaveChunk();
                break;
            case 0x5459:
                io.enterChunk();
                radius = io.f32();
                io.leaveChunk();
                break;
            default: io.skipChunk(); break;
        }
    }
    io.leaveChunk();
    // Knot intervals below 0.1 are stretched: the curve figures keep their spans that far apart.
    auto* curve = new Na3DNurbsCurve(c.knots, c.points, c.degree, c.closed, true, 0.1);
    auto figure = std::make_unique<Na3DViewNurbsCurve>();
    figure->m_renderRadius = radius;
    figure->m_divisions = divisionsOf(divisions);
    figure->m_drawCurve = flags & 1;
    figure->m_drawControlPolygon = flags & 2;
    figure->setGeometry(curve);
    figure->setMaterial(st.material());
    if (hasCentre) {
        figure->m_hasCentre = true;
        figure->setCentre(centre[0], centre[1], centre[2]);
    }
    st.finish(figure.get());
    return figure.release();
}

// ---- surface ----

void writeSurface(NaBqtFileIO& io, Na3DViewFigureBase& f) {
    auto& fig = static_cast<Na3DViewNurbsSurface&>(f);
    const Na3DNurbsSurface& s = *fig.surface();
    io.putIntChunk(0x5461, (fig.m_wireframeDisplay ? 1u : 0u) | (fig.m_surfaceDisplay ? 2u : 0u) |
                               (fig.m_controlPolygonDisplay ? 4u : 0u));
    io.putIntChunk(0x5468, static_cast<uint32_t>(fig.m_divisions));
    io.beginChunk(0x5470);
    io.putInt(static_cast<uint32_t>(s.getDegree(1)));
    io.putInt(static_cast<uint32_t>(s.getDegree(2)));
    io.endChunk();
    const int nu = s.getControlPointCount(1), nv = s.getControlPointCount(2);
    io.beginChunk(0x5480);
    io.putInt(static_cast<uint32_t>(nu));
    io.putInt(static_cast<uint32_t>(nv));
    for (int iv = 0; iv < nv; ++iv)
        for (int iu = 0; iu < nu; ++iu) {
            Na3DHPoint p;
            s.getHControlPoint(p, static_cast<unsigned>(iu), static_cast<unsigned>(iv));
            io.beginChunk(0x5481);
            io.putQuad(p[0], p[1], p[2], p[3]);
            io.endChunk();
        }
    io.endChunk();
    io.beginChunk(0x5490);
    putKnots(io, s.getKnots(1));
    putKnots(io, s.getKnots(2));
    io.endChunk();
    io.beginChunk(0x5498);
    io.putBool(s.isClosed(1));
    io.putBool(s.isClosed(2));
    io.endChunk();
    std::vector<Na3DNurbsCurve*> trims3D;
    std::vector<Na2DNurbsCurve*> trims2D;
    fig.getTrimCurves(trims3D, trims2D);
    if (!trims3D.empty() || !trims2D.empty()) {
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
                io.putIntChunk(0x5430, static_cast<uint32_t>(param->getDegree()));
                io.beginChunk(0x54B9);
                io.putInt(static_cast<uint32_t>(param->getControlPointCount()));
                for (const Na2DHPoint& p : param->getHControlPoints()) {
                    io.beginChunk(0x54BA);
                    io.putFloat(p[0]);
                    io.putFloat(p[1]);
                    io.putFloat(p[2]);
                    io.endChunk();
                }
                io.endChunk();
                io.beginChunk(0x5450);
                putKnots(io, param->getKnots());
                io.endChunk();
                io.putBoolChunk(0x5458, param->isClosed());
                io.endChunk();
            }
            io.endChunk();
        }
        io.endChunk();
    }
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
    uint32_t flags = 3, divisions = 8;
    int degreeU = 0, degreeV = 0;
    uint32_t nu = 0, nv = 0;
    std::vector<Na3DHPoint> net;
    std::vector<double> knotsU, knotsV;
    bool closedU = false, closedV = false;
    Trims trims;
    std::unique_ptr<NaSurfaceTexMapping> mappings[kSurfaceChannels];
    uint16_t tag;
    while (io.nextChild(tag)) {
        if (st.readCommon(tag)) continue;
        switch (tag) {
            case 0x5461:
                io.enterChunk();
                flags = io.u32();
                io.leaveChunk();
                break;
            case 0x5468:
                io.enterChunk();
                divisions = io.u32();
                io.leaveChunk();
                break;
            case 0x5470:
                io.enterChunk();
                degreeU = degreeOf(io.u32());
                degreeV = degreeOf(io.u32());
                io.leaveChunk();
                break;
            case 0x5480:
                io.enterChunk();
                nu = io.u32();
                nv = io.u32();
                net.clear();
                readQuadEntries(io, uint64_t(nu) * nv, net);
                io.leaveChunk();
                break;
            case 0x5490:
                io.enterChunk();
                readKnots(io, knotsU);
                readKnots(io, knotsV);
                io.leaveChunk();
                break;
            case 0x5498:
                io.enterChunk();
                closedU = io.boolean();
                closedV = io.boolean();
                io.leaveChunk();
                break;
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
    auto surface = std::make_unique<Na3DNurbsSurface>(knotsU, knotsV, static_cast<int>(nu),
                                                      static_cast<int>(nv), net, degreeU, degreeV,
                                                      closedU, closedV, false, 0.1);
    auto figure = std::make_unique<Na3DViewNurbsSurface>();
    figure->m_divisions = divisionsOf(divisions);
    figure->m_wireframeDisplay = flags & 1;
    figure->m_surfaceDisplay = flags & 2;
    figure->m_controlPolygonDisplay = flags & 4;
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
    io.putIntChunk(0x5430, static_cast<uint32_t>(c.getDegree()));
    io.beginChunk(0x5440);
    io.putInt(static_cast<uint32_t>(c.getControlPointCount()));
    for (const Na3DHPoint& p : c.getHControlPoints()) {
        io.beginChunk(0x5441);
        io.putQuad(p[0], p[1], p[2], p[3]);
        io.endChunk();
    }
    io.endChunk();
    io.beginChunk(0x5450);
    putKnots(io, c.getKnots());
    io.endChunk();
    if (withClosed) io.putBoolChunk(0x5458, c.isClosed());
}

bool readCurveChild(NaBqtFileIO& io, uint16_t tag, NaCurveRecord& c) {
    switch (tag) {
        case 0x5430:
            io.enterChunk();
            c.degree = degreeOf(io.u32());
            io.leaveChunk();
            return true;
        case 0x5440:
            io.enterChunk();
            c.points.clear();
            readQuadEntries(io, io.u32(), c.points);
            io.leaveChunk();
            return true;
        case 0x5450:
            io.enterChunk();
            readKnots(io, c.knots);
            io.leaveChunk();
            return true;
        case 0x5458:
            io.enterChunk();
            c.closed = io.boolean();
            io.leaveChunk();
            return true;
        default:
            return false;
    }
}

}  // namespace NaFigureRecords
