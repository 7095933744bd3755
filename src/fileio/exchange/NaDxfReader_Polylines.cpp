// The polyline entities of the DXF reader: LWPOLYLINE, and POLYLINE with its VERTEX records up
// to SEQEND (plain and 3D polylines, polyface meshes, polygon meshes and smooth surfaces).
#include <array>
#include <cmath>
#include <cstdlib>

#include "document/Na3DViewFigureBase.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "fileio/exchange/NaDxfGeometry.h"
#include "fileio/exchange/NaDxfReaderState.h"
#include "foundation/Na3DHPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsSurface.h"

namespace {

constexpr double kPolylineDegree = 0.0174532925199433;

// The cubic knot vector of `k` control points of a smooth surface: four 0s, then three each of
// 1, 2, ... and four of the last value (k = 4: 0 0 0 0 1 1 1 1; k = 7: 0 0 0 0 1 1 1 2 2 2 2).
std::vector<double> smoothSurfaceKnots(int k) {
    std::vector<double> knots(4, 0.0);
    int q = 1;
    if (k >= 5)
        for (; q <= (k - 5) / 3 + 1; ++q) knots.insert(knots.end(), 3, double(q));
    knots.insert(knots.end(), 4, double(q));
    return knots;
}

// The low byte of the elevation's integer part (the segment value of the straight segments of
// an LWPOLYLINE read with arc figures).
char elevationValue(double elevation) {
    if (!(std::fabs(elevation) < 2147483647.0)) return 0;
    return static_cast<char>(static_cast<int>(elevation) & 0xFF);
}

}  // namespace

void NaDxfReader::buildPolyline(std::vector<NaDxfMade>& out, const NaDxfStyle& style,
                                const std::vector<Na3DPoint>& v, const std::vector<double>& bulges,
                                const NaOcsMatrix& m, bool extruded, bool arcs,
                                char straightValue) {
    Na3DViewMaterial* material = style.material(*this);
    auto* polyline = new NaPolyLine();
    if (arcs) {
        // Curved segments become arc figures, straight ones the polyline (after the arcs).
        const NaOcsMatrix arcMatrix = extruded ? m : NaOcsMatrix();
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            double cx, cy, r, a1, a2;
            if (bulges[i] != 0 &&
                bulgeToArc(cx, cy, r, a1, a2, v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, bulges[i])) {
                if (Na3DViewArc* arc =
                        makeDxfArcGeometry(arcMatrix, a1, Na3DPoint(cx, cy, v[i].z), a2, r)) {
                    arc->setMaterial(material);
                    addMade(out, arc, style);
                }
                continue;
            }
            Na3DPoint a = v[i], b = v[i + 1];
            transformByOcs(a, m, extruded);
            transformByOcs(b, m, extruded);
            polyline->addSegment(Na3DSegment(a, b), straightValue);
        }
        if (polyline->getSegmentCount() == 0) {
            delete polyline;
            return;
        }
    } else {
        // Every curved segment divided into straight pieces of at most the chosen angle.
        const double maxAngle = m_arc.maxAngle * kPolylineDegree;
        std::vector<Na3DPoint> points;
        std::vector<double> xs, ys;
        for (size_t i = 0; i + 1 < v.size(); ++i) {
            xs.clear();
            ys.clear();
            if (bulges[i] == 0) {
                xs = {v[i].x, v[i + 1].x};
                ys = {v[i].y, v[i + 1].y};
            } else {
                bulgeToPoints(xs, ys, v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, bulges[i],
                              maxAngle);
            }
            // Consecutive points of one segment's list are joined; the lists of neighbouring
            // segments share their end points, so the chain stays connected.
            for (size_t k = 0; k + 1 < xs.size(); ++k) {
                Na3DPoint a(xs[k], ys[k], v[i].z), b(xs[k + 1], ys[k + 1], v[i].z);
                transformByOcs(a, m, extruded);
                transformByOcs(b, m, extruded);
                polyline->addSegment(Na3DSegment(a, b), 0);
            }
        }
    }
    auto* figure = new Na3DViewPolyLine();
    figure->setMaterial(material);
    figure->setGeometry(polyline);
    addMade(out, figure, style);
}

bool NaDxfReader::buildPolyfaceMesh(std::vector<NaDxfMade>& out, const NaDxfStyle& style,
                                    const std::vector<Na3DPoint>& vertices,
                                    const std::vector<std::array<int, 4>>& faces) {
    std::vector<double> xyz;
    const auto add = [&xyz](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c) {
        xyz.insert(xyz.end(), {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
    };
    for (const std::array<int, 4>& face : faces) {
        // The face's corners up to the first 0, a corner repeating the one before it dropped.
        int at[4] = {};
        int n = 0;
        bool valid = true;
        for (int k : face) {
            if (k == 0) break;
            const long long index = std::llabs(static_cast<long long>(k));
            if (index > static_cast<long long>(vertices.size())) {
                valid = false;
                break;
            }
            const int i = static_cast<int>(index - 1);
            if (n == 0 || at[n - 1] != i) at[n++] = i;
        }
        if (n > 1 && at[n - 1] == at[0]) --n;
        if (!valid || n < 3) continue;
        const auto p = [&](int k) -> const Na3DPoint& {
            return vertices[static_cast<size_t>(at[k])];
        };
        add(p(0), p(1), p(2));
        if (n == 4) add(p(0), p(2), p(3));
    }
    if (xyz.empty()) return false;
    auto* solid = new NaTPolyMesh();
    solid->setMergedTriangles(xyz.data(), xyz.size() / 9);
    return addMeshMade(out, solid, style);
}

bool NaDxfReader::readDxfLwPolyline(std::vector<NaDxfMade>& out) {
    NaDxfStyle style;
    NaDxfPlacement place;
    std::vector<double> xs, ys;
    std::vector<std::pair<long, double>> bulgeRecords;
    double elevation = 0;
    bool closed = false, extruded = false;
    Na3DPoint n(0, 0, 1);
    NaOcsMatrix m;
    for (int code; (code = nextCode()) != 0;) {
        const std::string& v = readValue();
        if (style.take(*this, code, v)) continue;
        switch (code) {
            case 10: xs.push_back(place.read(v)); break;
            case 20: ys.push_back(place.read(v)); break;
            case 38: elevation = place.read(v); break;
            case 42: {
                const double b = place.real(v);
                ensureArcChoice();
                // A bulge before the first vertex names no vertex.
                if (!xs.empty()) bulgeRecords.emplace_back(static_cast<long>(xs.size()) - 1, b);
                break;
            }
            case 70: closed = (naDxfParseInt(v) & 1) != 0; break;
            case 210: n.x = place.read(v); extruded = true; break;
            case 220: n.y = place.read(v); break;
            case 230: n.z = place.read(v); m = makeOcsMatrix(n); break;
            default: break;
        }
    }
    giveBackCode();
    if (place.failed()) return unreadable("LWPOLYLINE", place);
    if (xs.size() != ys.size() || xs.size() < 2) return false;
    if (closed) {
        xs.push_back(xs.front());
        ys.push_back(ys.front());
    }
    std::vector<Na3DPoint> vertices;
    vertices.reserve(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) vertices.emplace_back(xs[i], ys[i], elevation);
    std::vector<double> bulges(vertices.size(), 0.0);
    for (const auto& [index, b] : bulgeRecords)
        if (index >= 0 && static_cast<size_t>(index) < bulges.size())
            bulges[static_cast<size_t>(index)] = b;
    if (!bulgeRecords.empty()) ensureArcChoice();
    const bool arcs = !bulgeRecords.empty() && m_arc.mode != 0;
    buildPolyline(out, style, vertices, bulges, m, extruded, arcs,
                  arcs ? elevationValue(elevation) : 0);
    return false;
}

bool NaDxfReader::readDxfPolyline(std::vector<NaDxfMade>& out) {
    NaDxfStyle style;
    NaDxfPlacement place;
    int flags = 0, countM = 0, countN = 0, smoothType = 0;
    bool extruded = false;
    // The elevation of a 2D polyline: the z of the header's dummy point, in its plane's system.
    double elevation = 0;
    Na3DPoint n(0, 0, 1);
    NaOcsMatrix m;
    std::vector<Na3DPoint> vertices;
    std::vector<std::pair<size_t, double>> bulgeRecords;
    // The face records of a polyface mesh: corner numbers 71..74 (from 1; negative for an
    // invisible edge; 0 for no corner).
    std::vector<std::array<int, 4>> faces;

    auto build = [&] {
        if (place.failed()) {
            unreadable("POLYLINE", place);
            return;
        }
        const bool closedM = (flags & 1) != 0, closedN = (flags & 32) != 0;
        const int64_t cells = static_cast<int64_t>(countM) * countN;
        if (flags & 16) {
            // A polygon mesh of M rows of N vertices, world coordinates.
            if (countM <= 0 || countN <= 0 || cells != static_cast<int64_t>(vertices.size()))
                return;
            auto* solid = new NaTPolyMesh();
            const int rows = closedM ? countM : countM - 1;
            const int cols = closedN ? countN : countN - 1;
            auto at = [&](int i, int j) -> const Na3DPoint& {
                return vertices[static_cast<size_t>((i % countM) * countN + (j % countN))];
            };
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < cols; ++j) {
                    solid->addTriangle(Na3DTriangle(at(i, j), at(i, j + 1), at(i + 1, j)), 0);
                    solid->addTriangle(Na3DTriangle(at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)),
                                       0);
                }
            solid->lock();
            addMeshMade(out, solid, style);
            return;
        }
        if (smoothType & 8) {
            // A cubic surface over the vertices: N along u in each of the M rows.
            if (countM <= 0 || countN <= 0 || cells != static_cast<int64_t>(vertices.size()))
                return;
            std::vector<Na3DHPoint> net;
            net.reserve(vertices.size());
            for (Na3DPoint p : vertices) {
                transformByOcs(p, m, extruded);
                net.emplace_back(p.x, p.y, p.z, 1.0);
            }
            auto* surface = new Na3DNurbsSurface(smoothSurfaceKnots(countN),
                                                 smoothSurfaceKnots(countM), countN, countM, net,
                                                 3, 3, false, false, true, 0.1);
            if (surface->isEmpty()) {
                delete surface;
                return;
            }
            addMade(out, new Na3DViewNurbsSurface(surface, style.material(*this)), style);
            return;
        }
        // A polyface mesh is the triangles of its faces; one without a face of three corners
        // is drawn as a polyline through its vertices.
        if ((flags & 64) && buildPolyfaceMesh(out, style, vertices, faces)) return;
        // A polyline through the vertices.
        if (vertices.empty()) return;
        std::vector<Na3DPoint> v = vertices;
        // The vertices of a 2D polyline lie at its elevation. Most writers give it in the header
        // only and leave the vertices' own z at 0; where the header says nothing, a vertex's z
        // is taken as it stands.
        if (!(flags & (8 | 16 | 64)) && elevation != 0)
            for (Na3DPoint& p : v) p.z = elevation;
        if (closedM) v.push_back(v.front());
        std::vector<double> bulges(v.size(), 0.0);
        for (const auto& [index, b] : bulgeRecords)
            if (index < bulges.size()) bulges[index] = b;
        if (!bulgeRecords.empty()) ensureArcChoice();
        buildPolyline(out, style, v, bulges, m, extruded, m_arc.mode != 0, 0);
    };

    bool inVertex = false;
    Na3DPoint point;
    int vertexFlags = 0;
    std::array<int, 4> corners{};
    for (;;) {
        const int code = nextCode();
        if (code == 0) {
            if (inVertex) {
                // A face record of a polyface mesh (flag 128 without 64) is no vertex. The "0"
                // line that ended the vertex is then taken in the header state.
                if ((flags & 64) && (vertexFlags & 192) == 128)
                    faces.push_back(corners);
                else
                    vertices.push_back(point);
                inVertex = false;
            }
            const int64_t codeBytes = m_codeBytes;
            const std::string type = readValue();
            if (type == "VERTEX") {
                inVertex = true;
                point = Na3DPoint();
                vertexFlags = 0;
                corners = {};
                continue;
            }
            if (type == "SEQEND") {
                build();
                place = NaDxfPlacement();
                vertices.clear();
                bulgeRecords.clear();
                faces.clear();
                continue;
            }
            // Any other entity ends the polyline (one that never reached SEQEND makes nothing).
            m_lines.giveBack(type, m_lines.lastBytes());
            m_lines.giveBack("0", codeBytes);
            return false;
        }
        const std::string& v = readValue();
        if (inVertex) {
            switch (code) {
                case 10: point.x = place.read(v); break;
                case 20: point.y = place.read(v); break;
                case 30: point.z = place.read(v); break;
                case 42: bulgeRecords.emplace_back(vertices.size(), place.real(v)); break;
                case 70: vertexFlags = naDxfParseInt(v); break;
                case 71:
                case 72:
                case 73:
                case 74:
                    // In a polyface mesh these are a face's corners, else the mesh's counts.
                    if (flags & 64)
                        corners[static_cast<size_t>(code - 71)] = naDxfParseInt(v);
                    else if (code == 71)
                        countM = naDxfParseInt(v);
                    else if (code == 72)
                        countN = naDxfParseInt(v);
                    break;
                default: break;
            }
            continue;
        }
        if (style.take(*this, code, v)) continue;
        switch (code) {
            case 70: flags = naDxfParseInt(v); break;
            case 71: countM = naDxfParseInt(v); break;
            case 72: countN = naDxfParseInt(v); break;
            case 75: smoothType = naDxfParseInt(v); break;
            case 30: elevation = place.read(v); break;
            case 210: n.x = place.read(v); extruded = true; break;
            case 220: n.y = place.read(v); break;
            case 230: n.z = place.read(v); m = makeOcsMatrix(n); break;
            default: break;
        }
    }
}
