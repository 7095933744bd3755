/*
 * Turns a mouse ray into a 3D point on a polyline or a text. The view's figurePointMode steers
 * both pickers: 2 gives a centre without testing the ray, 1 tests the ray and then answers with
 * one of the figure's own points, and other values give the hit itself. A picker returns false for
 * a miss and for a figure of another class or without geometry.
 */
#include "figures/basic/NaBasicPickers.h"

#include <cmath>

#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/NaTextRectangle.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "foundation/NaConstants.h"
#include "foundation/NaLinePlane.h"
#include "view/Na3DView.h"

namespace {

bool pickPolyLine(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                  Na3DViewFigureBase* figure, const Na3DSegment& ray,
                  Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot) {
    auto* f = dynamic_cast<Na3DViewPolyLine*>(figure);
    if (!f || !f->m_geometry) return false;
    NaPolyLine& pl = f->polyline();
    // The average ignores segment lengths: (0, 0, 0), (1, 0, 0) and (8, 0, 0) give (3, 0, 0). A
    // polyline without points is not picked, which also avoids a division by zero.
    if (view.figurePointMode == 2) {
        Na3DPoint sum;
        for (int k = 0; k < pl.getPointCount(); ++k) sum += *pl.getPointTag(k);
        if (pl.getPointCount() > 0) point = sum * (1.0 / pl.getPointCount());
        return pl.getPointCount() > 0;
    }
    double best = NaHugeValue;
    Na3DPoint candidate;
    for (int i = 0; i < pl.getSegmentCount(); ++i) {
        Na3DSegment piece;
        pl.getSegmentGeometry(piece, i);
        // Parallel lines leave the parameters unset: such a piece is missed.
        double b = std::nan(""), a = std::nan("");
        Na3DPoint closest;
        const double g = getClosestPointsOfLines(b, a, closest, ray, piece);
        if (std::isnan(a) || std::isnan(b)) continue;
        // b runs along the ray and a along the piece, so hits behind the ray's start or beyond the
        // piece's ends are dropped; NaEpsilon lets an end point itself count.
        if (b < 0 || a < -NaEpsilon || a > 1 + NaEpsilon) continue;
        if (g < best) {
            best = g;
            candidate = piece.getPoint0() + (piece.getPoint1() - piece.getPoint0()) * a;
            normal = piece.getPoint1() - piece.getPoint0();
            element = i;
        }
    }
    // The spot size is asked for only when a piece was found, as `candidate` has no hit in it
    // before that.
    if (best >= NaHugeValue || best > spot.getSpotSize(candidate)) return false;
    // The hit is already accepted, so the vertex may lie farther from the ray than the spot size;
    // `element` still names the nearest segment.
    if (view.figurePointMode == 1) {
        double nearest = NaHugeValue;
        Na3DPoint snapped = candidate;
        for (int k = 0; k < pl.getPointCount(); ++k) {
            const double d = (*pl.getPointTag(k) - candidate).length();
            if (d < nearest) {
                nearest = d;
                snapped = *pl.getPointTag(k);
            }
        }
        candidate = snapped;
    }
    point = candidate;
    return true;
}

// The text is hit on its rectangle where a glyph covers the crossing, not between letters.
bool pickText(Na3DView& view, Na3DPoint& point, Na3DPoint&, int& element,
              Na3DViewFigureBase* figure, const Na3DSegment& ray,
              Get3DPointByMouse_oneFigure_GetSpotSize_Normal&) {
    auto* f = dynamic_cast<Na3DViewTextFigure*>(figure);
    if (!f || !f->m_geometry) return false;
    const NaTextFigure& t = f->text();
    element = 1;
    if (view.figurePointMode == 2) {
        point = (t.corner(0) + t.corner(1) + t.corner(2) + t.corner(3)) * 0.25;
        return true;
    }
    const NaTextRectangle part(f);
    double along = 0, s = 0, r = 0;
    if (!part.intersectRectangle(along, s, r, ray.getPoint0(), ray.getPoint1() - ray.getPoint0()))
        return false;
    // s and r count in whole sides u and v, so 0.5 and 0.5 is the rectangle's middle. The range
    // test comes first, so isTextAt is asked only about points on the rectangle.
    if (s < 0 || s > 1 || r < 0 || r > 1 || !part.isTextAt(s, r)) return false;
    point = view.figurePointMode == 1 ? t.position : part.origin() + part.u() * s + part.v() * r;
    return true;
}

}  // namespace

void registerBasicPickers() {
    Na3DView::registerFigurePicker(kFigPolyline, pickPolyLine);
    Na3DView::registerFigurePicker(kFigText, pickText);
}
