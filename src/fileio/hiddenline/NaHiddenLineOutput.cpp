/*
 * Turns strokes in window pixels into either DXF text or metafile bytes. The DXF path sends each
 * stroke through the caller's writer as it comes, flipping only y. The metafile path scales the
 * strokes, joins them into a planar graph and walks its faces, so strokes lose their identity and
 * order there. The two paths share no state.
 */
#include "fileio/hiddenline/NaHiddenLineOutput.h"

#include <cmath>
#include <memory>
#include <numeric>

#include "fileio/exchange/NaDxfWriter.h"
#include "foundation/Na3DSegment.h"
#include "foundation/NaIntersection.h"
#include "mesh/Na2DHalfEdgeStruct.h"
#include "mesh/NaPlanarGeometry.h"

namespace {

// Logical units of the metafile a window pixel measures (0.2 mm).
constexpr double kUnitsPerPixel = 20.0;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t nearest(double v) {
    return static_cast<int32_t>(std::floor(v + 0.5));
}

}  // namespace

void naWriteHiddenLineDxf(NaDxfWriter& dxf, const std::vector<NaHiddenLineStroke>& runs,
                          int height) {
    dxf.setRealDigits(10);
    dxf.beginSection("ENTITIES");
    for (const NaHiddenLineStroke& s : runs) {
        dxf.keyword(0, "LINE");
        dxf.keyword(8, "0");
        dxf.real(10, s.x0);
        dxf.real(20, height - s.y0);
        dxf.keyword(30, "0");
        dxf.real(11, s.x1);
        dxf.real(21, height - s.y1);
        dxf.keyword(31, "0");
    }
    dxf.endSection();
    dxf.endOfFile();
}

std::vector<std::vector<NaEmfWriter::Point>> naHiddenLinePolylines(
    const std::vector<NaHiddenLineStroke>& pieces) {
    std::vector<std::vector<NaEmfWriter::Point>> out;
    if (pieces.empty()) return out;
    std::vector<Na2DPoint> starts, ends;
    starts.reserve(pieces.size());
    ends.reserve(pieces.size());
    for (const NaHiddenLineStroke& s : pieces) {
        starts.emplace_back(kUnitsPerPixel * s.x0, kUnitsPerPixel * s.y0);
        ends.emplace_back(kUnitsPerPixel * s.x1, kUnitsPerPixel * s.y1);
    }
    Na2DHalfEdgeStruct graph;
    // When the graph cannot be built the result is empty, and the metafile is then finished
    // without polylines.
    if (!graph.buildPlanarGraph(starts, ends)) return out;
    std::vector<std::unique_ptr<Na2DPoint>> positions;
    graph.getVertexPositions(positions);
    std::vector<std::vector<int>> faces;
    graph.getFaceVertexLoops(faces);

    // The faces in a shuffled order (each position swapped with one drawn from those before it).
    std::vector<size_t> order(faces.size());
    std::iota(order.begin(), order.end(), size_t(0));
    NaPlanar::Random15 random(1);
    for (size_t i = 1; i < order.size(); ++i) {
        // One draw spans 0 to 32767, so a position beyond that appends further draws as base-32768
        // digits: at i = 40000 a second draw widens the range to 1073741823. The remainder by i +
        // 1 may pick i itself, leaving it in place.
        uint64_t r = static_cast<uint64_t>(random());
        for (size_t range = 32767; range < i; range = range * 32768 + 32767)
            r = r * 32768 + static_cast<uint64_t>(random());
        std::swap(order[i], order[static_cast<size_t>(r % (i + 1))]);
    }

    auto at = [&positions](int v) { return Na3DPoint(positions[v]->x, positions[v]->y, 0.0); };
    for (size_t f : order) {
        const std::vector<int>& loop = faces[f];
        const size_t n = loop.size();
        if (n < 2) continue;
        std::vector<int> kept{loop[0]};
        int last = loop[0];
        // The index wraps, so the last point is tested against the first. The first point is kept
        // even on a straight side, and the tip of a dead-end line stays because it lies off the
        // way back.
        for (size_t i = 1; i < n; ++i) {
            const int next = loop[(i + 1) % n];
            // A point on the straight way from the last kept point to the next one adds nothing.
            if (isPointOnSegment(at(loop[i]), Na3DSegment(at(last), at(next)))) continue;
            kept.push_back(loop[i]);
            last = loop[i];
        }
        kept.push_back(loop[0]);
        std::vector<NaEmfWriter::Point> line;
        line.reserve(kept.size());
        // Rounding comes after the thinning, so straightness is judged on the graph's own
        // coordinates.
        for (int v : kept) line.push_back({nearest(positions[v]->x), nearest(positions[v]->y)});
        out.push_back(std::move(line));
    }
    return out;
}

QByteArray naHiddenLineMetafile(const std::vector<NaHiddenLineStroke>& pieces, int width,
                                int height) {
    NaEmfWriter emf(width, height, static_cast<int>(kUnitsPerPixel) * width,
                    static_cast<int>(kUnitsPerPixel) * height);
    for (const std::vector<NaEmfWriter::Point>& line : naHiddenLinePolylines(pieces))
        emf.polyline(line);
    return emf.finish();
}
