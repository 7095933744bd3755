#include "fileio/exchange/NaDxfExport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>

#include "document/CTalvixDoc.h"
#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/Na3DViewFigureGroup.h"
#include "document/Na3DViewMaterial.h"
#include "document/NaPartFigureWalk.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/NaTextFigure.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/metaball/NaMetaballSurface.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/parts/Na3DViewBlockRef.h"
#include "fileio/exchange/NaDxfGeometry.h"
#include "fileio/exchange/NaDxfLayerNames.h"
#include "fileio/exchange/NaDxfWriter.h"
#include "fileio/exchange/NaExportLeftOut.h"
#include "fileio/exchange/NaFigureFaces.h"
#include "foundation/Na3DArc.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTriangle.h"
#include "foundation/NaDirection.h"
#include "foundation/NaLinePlane.h"
#include "foundation/NaTolerance.h"
#include "foundation/NaWriteFailureMessage.h"
#include "implicit/NaImplicitManager.h"
#include "mesh/NaPolyLine.h"
#include "mesh/NaTPolyMesh.h"
#include "nurbs/Na3DNurbsCurve.h"
#include "platform/NaSafeFileWriter.h"

namespace {

constexpr double kTwoPi = 6.28318530717959;
constexpr double kToDegrees = 57.2957795130823;

// Points of a chain are the same when every coordinate differs by less than 1e-7 in the units of
// a chain of 1 to 1024 units, or the same share of a chain of another size (by the power
// of two that brings its box into that range): a polyline of a part drawn in metres closes as it
// does drawn in millimetres.
double samePointTolerance(const NaPointBounds& chain) {
    return naLengthTolerance(1e-7, chain.extent());
}

// A world point in the OCS: its dot products with the three columns.
Na3DPoint toOcs(const NaOcsMatrix& m, const Na3DPoint& p) {
    return Na3DPoint(dotProduct(m.column(0), p), dotProduct(m.column(1), p),
                     dotProduct(m.column(2), p));
}

// The groups of the document's figures, in the order the file meets them.
std::vector<const Na3DViewFigureGroup*> groupsMet(const CTalvixDoc& doc) {
    std::vector<const Na3DViewFigureGroup*> groups;
    groups.reserve(doc.m_figures.size());
    for (Na3DViewFigureBase* f : doc.m_figures)
        if (f->getGroup()) groups.push_back(f->getGroup());
    return groups;
}

class DocumentWriter {
public:
    DocumentWriter(NaDxfWriter& dxf, CTalvixDoc& doc)
        : m_dxf(dxf), m_doc(doc), m_layers(groupsMet(doc)) {
        for (Na3DViewMaterial* m : doc.m_materials)
            m_colours.emplace(m, rgbToDxfColor(m->m_diffuseColor));
    }

    // The groups whose names were written changed, as (group name, layer name).
    std::vector<std::pair<std::wstring, std::wstring>> renamedLayers() const {
        return m_layers.changed();
    }

    NaDxfLeftOut write() {
        m_dxf.header();
        writeOffLayers();
        m_dxf.beginSection("ENTITIES");
        for (Na3DViewFigureBase* f : m_doc.m_figures) writeFigure(f, layerOf(f));
        // The metaballs are written as the faces of their surface; without a surface to write
        // they are left out.
        if (writeMetaballSurface() == 0)
            for (const auto& [type, count] : m_metaballs) m_leftOut[type] += count;
        m_dxf.endSection();
        m_dxf.endOfFile();
        return m_leftOut;
    }

private:
    // The layers of the groups whose figures are all hidden, in a layer table as off: a negative
    // colour number, as readers of the release take it, so that the figures open hidden again.
    // The other layers need no entry: a layer the entities name without one is on. A group with
    // shown and hidden figures stays on, and so do the figures of no group (layer "0", which
    // holds the metaball surface as well).
    void writeOffLayers() {
        std::vector<const Na3DViewFigureGroup*> order;
        std::unordered_map<const Na3DViewFigureGroup*, bool> shown;
        for (Na3DViewFigureBase* f : m_doc.m_figures) {
            const Na3DViewFigureGroup* g = f->getGroup();
            if (!g) continue;
            const auto [at, first] = shown.emplace(g, false);
            if (first) order.push_back(g);
            at->second = at->second || f->m_shown;
        }
        std::vector<std::wstring> off;
        for (const Na3DViewFigureGroup* g : order)
            if (!shown[g]) off.push_back(m_layers.layerOf(g));
        if (off.empty()) return;
        m_dxf.beginSection("TABLES");
        // The line type the layers name, as every drawing of the release defines it.
        m_dxf.keyword(0, "TABLE");
        m_dxf.keyword(2, "LTYPE");
        m_dxf.integer(70, 1);
        m_dxf.keyword(0, "LTYPE");
        m_dxf.keyword(2, "CONTINUOUS");
        m_dxf.integer(70, 0);
        m_dxf.keyword(3, "Solid line");
        m_dxf.integer(72, 65);
        m_dxf.integer(73, 0);
        m_dxf.real(40, 0);
        m_dxf.keyword(0, "ENDTAB");
        m_dxf.keyword(0, "TABLE");
        m_dxf.keyword(2, "LAYER");
        m_dxf.integer(70, static_cast<int>(std::min<size_t>(off.size(), 2147483647)));
        for (const std::wstring& name : off) {
            m_dxf.keyword(0, "LAYER");
            m_dxf.name(2, name);
            m_dxf.integer(70, 0);
            m_dxf.integer(62, -7);
            m_dxf.keyword(6, "CONTINUOUS");
        }
        m_dxf.keyword(0, "ENDTAB");
        m_dxf.endSection();
    }

    // A material outside the document's list (none at all, for one) is colour 0.
    int colour(Na3DViewMaterial* m) { return m_colours.emplace(m, 0).first->second; }

    const std::wstring& layerOf(Na3DViewFigureBase* f) { return m_layers.layerOf(f->getGroup()); }

    void head(const char* type, const std::wstring& layer) {
        m_dxf.keyword(0, type);
        m_dxf.name(8, layer);
    }

    void face(const std::wstring& layer, const Na3DPoint& a, const Na3DPoint& b,
              const Na3DPoint& c, const int* colourNumber) {
        head("3DFACE", layer);
        if (colourNumber) m_dxf.integer(62, *colourNumber);
        m_dxf.point(10, a);
        m_dxf.point(11, b);
        m_dxf.point(12, c);
        m_dxf.point(13, c);
    }

    // `inPart`: a figure of a part, brought to its place in the world by the caller.
    void writeFigure(Na3DViewFigureBase* f, const std::wstring& layer, bool inPart = false) {
        switch (f->getType()) {
            case kFigPoint: {
                head("POINT", layer);
                m_dxf.integer(62, colour(f->getMaterial()));
                m_dxf.point(10, *static_cast<Na3DPoint*>(f->m_geometry));
                break;
            }
            case kFigSegment: {
                const auto* s = static_cast<Na3DSegment*>(f->m_geometry);
                head("LINE", layer);
                m_dxf.integer(62, colour(f->getMaterial()));
                m_dxf.point(10, s->getPoint0());
                m_dxf.point(11, s->getPoint1());
                break;
            }
            case kFigTriangle: {
                const auto* t = static_cast<Na3DTriangle*>(f->m_geometry);
                const int c = colour(f->getMaterial());
                face(layer, t->getPoint0(), t->getPoint1(), t->getPoint2(), &c);
                break;
            }
            case kFigTriangleMesh:
                writeMesh(static_cast<Na3DViewTPolyMesh*>(f), layer);
                break;
            case kFigPolyline:
                writePolyline(*static_cast<NaPolyLine*>(f->m_geometry), layer,
                              colour(f->getMaterial()));
                break;
            case kFigNurbsCurve:
                writeCurve(static_cast<Na3DViewNurbsCurve*>(f), layer);
                break;
            case kFigNurbsSurface:
            case kFigSubdivisionSurface:
                writeSurfaceFaces(f, layer);
                break;
            case kFigText:
                writeText(static_cast<Na3DViewTextFigure*>(f), layer);
                break;
            case kFigArc:
                writeArc(static_cast<Na3DViewArc*>(f)->arc(), nullptr, layer,
                         colour(f->getMaterial()));
                break;
            case kFigPartReference: {
                auto* reference = static_cast<Na3DViewBlockRef*>(f);
                if (reference->getBlock())
                    writePart(*reference->getBlock(), reference->blockRef()->getMatrix(), layer);
                break;
            }
            case kFigMetaBall:
            case kFigEllipsoidMetaBall:
            case kFigLineMetaBall:
            case kFigBoxMetaBall:
            case kFigTorusMetaBall:
            case kFigCylinderMetaBall:
            case kFigPyramidMetaBall:
            case kFigConeMetaBall:
                // The document's surface holds its own metaballs, never those of a part.
                ++(inPart ? m_leftOut : m_metaballs)[static_cast<int>(f->getType())];
                break;
            case kFigLight:
            case kFigHeightField:
            case kFigCameraPath:
            case kFigJoint:
                // Lights, height fields, camera paths and joints have no record of their own.
                ++m_leftOut[static_cast<int>(f->getType())];
                break;
        }
    }

    // The figures a part reference places, each as the world sees it through its placement
    // (nested references included): there is no BLOCKS section to refer to.
    void writePart(Na3DViewFigureBlock& part, const Na3DTMatrix& placement,
                   const std::wstring& layer) {
        const auto write = [&](Na3DViewFigureBase& f, const Na3DTMatrix& m) {
            if (f.getType() == kFigArc) {
                // An arc placed by a scale that differs between axes is an ellipse: the arc
                // figure's own transform would keep it circular.
                writeArc(static_cast<Na3DViewArc&>(f).arc(), &m, layer, colour(f.getMaterial()));
            } else {
                const std::unique_ptr<Na3DViewFigureBase> placed(f.clone());
                placed->transform(m);
                writeFigure(placed.get(), layer, true);
            }
            return true;
        };
        naForEachPartFigure(part, placement, false, write);
    }

    // An arc as ARC, a full circle as CIRCLE, in the plane of the object coordinate system of
    // its normal; the normal is turned over for a clockwise sweep, since the format's arcs run
    // counter-clockwise. Through a placement that does not keep it circular, the image is
    // written as a polyline of the points the views draw.
    void writeArc(const Na3DArc& arc, const Na3DTMatrix* placement, const std::wstring& layer,
                  int c) {
        Na3DPoint centre = arc.getCenter(), s = arc.getStartVector();
        // The start vector turned a quarter of a turn forward, the same length.
        Na3DPoint t = crossProduct(arc.getNormal().normalized(), s);
        if (placement) {
            Na3DPoint a, b, o;
            placement->transformPoint(o, centre);
            placement->transformPoint(a, centre + s);
            placement->transformPoint(b, centre + t);
            centre = o, s = a - o, t = b - o;
        }
        const double radius = s.length();
        const double sweep = arc.getAngle();
        Na3DPoint n = placement ? crossProduct(s, t) : arc.getNormal();
        if (!(radius > 0) || !std::isfinite(radius) || !std::isfinite(sweep) ||
            !(n.length() > 0) || !std::isfinite(n.length())) {
            ++m_leftOut[static_cast<int>(kFigArc)];
            return;
        }
        n.normalize();
        const double tolerance = 1e-9 * radius;
        if (placement && (std::fabs(t.length() - radius) > tolerance ||
                          std::fabs(dotProduct(s, t)) > tolerance * radius)) {
            const int pieces = Na3DViewArc::segmentCount(sweep, 5);
            std::vector<Na3DPoint> points;
            for (int k = 0; k <= pieces; ++k) {
                const double phi = sweep * k / pieces;
                points.push_back(centre + s * std::cos(phi) + t * std::sin(phi));
            }
            const bool closed = arc.isFullCircle() || std::fabs(sweep) >= kTwoPi;
            if (closed) points.pop_back();
            writeVertexPolyline(points, layer, c, closed ? 9 : 8);
            return;
        }
        const bool full = arc.isFullCircle() || std::fabs(sweep) >= kTwoPi;
        if (sweep < 0) n = -n;
        const NaOcsMatrix ocs = makeOcsMatrix(n);
        head(full ? "CIRCLE" : "ARC", layer);
        m_dxf.integer(62, c);
        m_dxf.point(10, toOcs(ocs, centre));
        m_dxf.real(40, radius);
        if (!full) {
            const Na3DPoint local = toOcs(ocs, s);
            double start = std::atan2(local.y, local.x) * kToDegrees;
            if (start < 0) start += 360;
            m_dxf.real(50, start);
            m_dxf.real(51, start + std::fabs(sweep) * kToDegrees);
        }
        if (!ocs.isIdentity()) m_dxf.point(210, n);
    }

    void writeMesh(Na3DViewTPolyMesh* f, const std::wstring& layer) {
        const NaTPolyMesh* s = f->getSolid();
        if (!s) return;
        Na3DViewTPolyMesh::MaterialList subs;
        const bool hasSubs = f->getSubMaterials(subs);
        const int whole = colour(f->getMaterial());
        Na3DTriangle t;
        for (int i = 0; i < s->getTriangleCount(); ++i) {
            s->getTriangle(t, i);
            const int c = hasSubs && static_cast<size_t>(i) < subs.size() ? colour(subs[i]) : whole;
            face(layer, t.getPoint0(), t.getPoint1(), t.getPoint2(), &c);
        }
    }

    void writePolyline(const NaPolyLine& polyline, const std::wstring& layer, int c) {
        // A polyline without a segment (one whose points all coincide, as other programs'
        // drawings have them) holds no point to write: it is told, not dropped unseen.
        if (polyline.getSegmentCount() == 0) {
            ++m_leftOut[kNaLeftOutLengthlessPolylines];
            return;
        }
        std::vector<std::vector<NaPolyLine::SegmentIterator>> chains;
        polyline.getConnectedChains(chains);
        for (const auto& chain : chains) {
            if (chain.empty()) continue;
            std::vector<Na3DSegment> segments;
            NaPointBounds box;
            for (const auto& it : chain) {
                segments.push_back(it.getSegment().first);
                box.add(segments.back().getPoint0());
                box.add(segments.back().getPoint1());
            }
            // Walked backwards when the first segment starts where the second ends.
            if (segments.size() > 1 &&
                naSameWithin(segments[0].getPoint0(), segments[1].getPoint1(),
                             samePointTolerance(box)))
                std::reverse(segments.begin(), segments.end());
            std::vector<Na3DPoint> points = {segments.front().getPoint0()};
            for (const Na3DSegment& s : segments) points.push_back(s.getPoint1());
            writeChain(points, layer, c);
        }
    }

    // A chain that lies in one plane is written as a 2D polyline in the plane's object coordinate
    // system, the form every reader of the release the header names takes; any other as a 3D
    // polyline of world points.
    void writeChain(std::vector<Na3DPoint> points, const std::wstring& layer, int c) {
        const bool closed = naSameWithin(points.front(), points.back(),
                                         samePointTolerance(NaPointBounds::of(points)));
        if (closed) points.pop_back();
        NaOcsMatrix ocs;
        double elevation = 0;
        if (!naDxfChainPlane(points, ocs, elevation)) {
            writeVertexPolyline(points, layer, c, closed ? 9 : 8);
            return;
        }
        head("POLYLINE", layer);
        m_dxf.integer(62, c);
        m_dxf.integer(66, 1);
        m_dxf.keyword(10, "0");
        m_dxf.keyword(20, "0");
        m_dxf.real(30, elevation);
        m_dxf.integer(70, closed ? 1 : 0);
        if (!ocs.isIdentity()) m_dxf.point(210, ocs.column(2));
        // Each vertex carries the elevation too: readers take the z of either.
        for (const Na3DPoint& p : points) {
            const Na3DPoint q = toOcs(ocs, p);
            head("VERTEX", layer);
            m_dxf.point(10, Na3DPoint(q.x, q.y, elevation));
        }
        head("SEQEND", layer);
    }

    void writeVertexPolyline(const std::vector<Na3DPoint>& points, const std::wstring& layer,
                             int c, int flags) {
        head("POLYLINE", layer);
        m_dxf.integer(62, c);
        m_dxf.integer(66, 1);
        m_dxf.keyword(10, "0");
        m_dxf.keyword(20, "0");
        m_dxf.keyword(30, "0");
        m_dxf.integer(70, flags);
        for (const Na3DPoint& p : points) {
            head("VERTEX", layer);
            m_dxf.point(10, p);
            m_dxf.integer(70, 32);
        }
        head("SEQEND", layer);
    }

    void writeCurve(Na3DViewNurbsCurve* f, const std::wstring& layer) {
        const Na3DNurbsCurve* curve = f->curve();
        if (!curve || curve->isEmpty()) return;
        const std::vector<double>& u = curve->getKnots();
        const int d = curve->getDegree();
        const int divisions = std::max(1, f->m_divisions);
        const long spans = static_cast<long>(u.size()) - 2L * d - 1;
        std::vector<Na3DPoint> samples;
        for (long s = 0; s < spans; ++s) {
            const double a = u[static_cast<size_t>(d + s)], b = u[static_cast<size_t>(d + s + 1)];
            const double step = (b - a) / divisions;
            const int last = s == spans - 1 ? divisions : divisions - 1;
            for (int i = 0; i <= last; ++i) {
                Na3DPoint p;
                if (curve->getPoint(p, i == divisions ? b : a + i * step)) samples.push_back(p);
            }
        }
        writeVertexPolyline(samples, layer, colour(f->getMaterial()), 8);
    }

    // The faces of a NURBS or subdivision surface, each coloured by its material.
    // Faces a NURBS surface collapses are left out, and counted.
    void writeSurfaceFaces(Na3DViewFigureBase* f, const std::wstring& layer) {
        int collapsed = 0;
        naForEachSurfaceFace(
            *f,
            [&](const Na3DPoint& a, const Na3DPoint& b, const Na3DPoint& c,
                Na3DViewMaterial* material) {
                const int number = colour(material);
                face(layer, a, b, c, &number);
            },
            &collapsed);
        if (collapsed > 0) m_leftOut[kNaLeftOutCollapsedFaces] += collapsed;
    }

    void writeText(Na3DViewTextFigure* f, const std::wstring& layer) {
        const NaTextFigure& text = f->text();
        std::vector<std::wstring> lines;
        std::vector<Na3DPoint> c;
        text.getLineRectangles(lines, c);
        if (lines.empty()) return;
        // The plane and the rotation of the first line hold for all lines.
        const Na3DPoint u = c[1] - c[0], v = c[2] - c[0];
        // Judged against the line's own sides: a text of a part drawn in metres keeps its plane.
        const Na3DPoint n = naDirection(crossProduct(u, v), u.length() * v.length());
        const NaOcsMatrix ocs = makeOcsMatrix(n);
        const Na3DPoint x = ocs.column(0);
        double angle = 0;
        getAngleBetween(angle, x, u);
        if (dotProduct(crossProduct(x, u), n) < 0) angle = kTwoPi - angle;
        angle *= kToDegrees;
        if (std::fabs(angle) < 5e-05) angle = 0;
        const bool extruded = n.z < 1 - 5e-05;
        const int h = std::clamp<int>(text.horizontalAlignment, 0, 2);
        const int vert = std::clamp<int>(text.verticalAlignment, 0, 2);
        const int colourNumber = colour(f->getMaterial());
        for (size_t i = 0; i < lines.size(); ++i) {
            const Na3DPoint* q = &c[4 * i];
            const Na3DPoint refs[9] = {q[0],
                                       (q[0] + q[1]) * 0.5,
                                       q[1],
                                       (q[0] + q[2]) * 0.5,
                                       (q[0] + q[1] + q[2] + q[3]) * 0.25,
                                       (q[1] + q[3]) * 0.5,
                                       q[2],
                                       (q[2] + q[3]) * 0.5,
                                       q[3]};
            // The format takes a TEXT's points in its object coordinate system.
            const Na3DPoint ref = extruded ? toOcs(ocs, refs[h + 3 * vert]) : refs[h + 3 * vert];
            head("TEXT", layer);
            m_dxf.integer(62, colourNumber);
            m_dxf.point(10, ref);
            m_dxf.real(40, (q[2] - q[0]).length());
            m_dxf.text(1, lines[i]);
            m_dxf.real(50, angle);
            // Vertical justification in the format counts 0 baseline, 1 bottom, 2 middle, 3 top;
            // a justified text needs its alignment point.
            m_dxf.integer(72, h);
            m_dxf.integer(73, vert == 0 ? 0 : vert + 1);
            if (h != 0 || vert != 0) m_dxf.point(11, ref);
            if (extruded) m_dxf.point(210, n);
        }
    }

    // The number of faces written.
    int writeMetaballSurface() {
        auto* manager = NaMetaballSurface::of(m_doc);
        if (!manager) return 0;
        int count = 0, faces = 0;
        NaImplicitManager_Polygon** polygons = manager->getAllPolygons(count);
        if (!polygons) return 0;
        const std::wstring layer = L"0";
        for (int p = 0; p < count; ++p) {
            const NaImplicitManager_Polygon* poly = polygons[p];
            auto at = [poly, manager](int k) { return manager->positionOf(*poly->vertices[k]); };
            for (int k = 2; k < poly->count; ++k, ++faces)
                face(layer, at(k - 1), at(0), at(k), nullptr);
        }
        delete[] polygons;
        return faces;
    }

    NaDxfWriter& m_dxf;
    CTalvixDoc& m_doc;
    NaDxfLayerNames m_layers;
    std::map<Na3DViewMaterial*, int> m_colours;
    NaDxfLeftOut m_leftOut;
    NaDxfLeftOut m_metaballs;
};

}  // namespace

NaDxfLeftOut naWriteDxfDocument(NaDxfWriter& dxf, CTalvixDoc& document,
                                std::vector<std::pair<std::wstring, std::wstring>>* renamed) {
    DocumentWriter writer(dxf, document);
    NaDxfLeftOut leftOut = writer.write();
    if (renamed) *renamed = writer.renamedLayers();
    return leftOut;
}

std::wstring naDxfLeftOutMessage(const NaDxfLeftOut& leftOut) {
    return naExportLeftOutMessage(L"DXF", leftOut);
}

bool naExportDxfFile(const QString& path, CTalvixDoc& document, std::wstring& message) {
    NaSafeFileWriter file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        message = naWriteFailureMessage(file);
        return false;
    }
    bool ok = false;
    NaDxfLeftOut leftOut;
    std::vector<std::pair<std::wstring, std::wstring>> renamed;
    try {
        NaDxfWriter dxf(&file);
        leftOut = naWriteDxfDocument(dxf, document, &renamed);
        ok = dxf.flush() && file.commit();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        file.cancelWriting();
        message = naWriteFailureMessage(file);
        return false;
    }
    message = naDxfLeftOutMessage(leftOut);
    const std::wstring layers = naDxfLayerNamesMessage(renamed);
    if (!layers.empty()) message += (message.empty() ? L"" : L"\n") + layers;
    return true;
}
