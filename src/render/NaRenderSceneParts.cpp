/*
 * Turns figures into heap-allocated ray-tracing parts and appends them to the caller's list. A
 * switch on the figure's type picks the conversion, which may yield many parts (arc pieces, mesh
 * triangles) or none, and a last pass deletes new parts with non-finite coordinates. Part
 * references take a longer path: the registered resolver names a definition, whose nested scene is
 * built through the same conversion, inner definitions first, and is stored in the definition for
 * its references to share. The resolver must therefore be set before converting, and nested scenes
 * stay until they are released.
 */
#include "render/NaRenderSceneParts.h"

#include <algorithm>
#include <cmath>

#include "document/Na3DViewFigureBase.h"
#include "document/Na3DViewFigureBlock.h"
#include "document/NaPartNesting.h"
#include "figures/basic/Na3DViewArc.h"
#include "figures/basic/Na3DViewHField.h"
#include "figures/basic/Na3DViewPoint.h"
#include "figures/basic/Na3DViewPolyLine.h"
#include "figures/basic/Na3DViewSegment.h"
#include "figures/basic/Na3DViewTextFigure.h"
#include "figures/basic/Na3DViewTriangle.h"
#include "figures/basic/NaBasicFigureCommon.h"
#include "figures/mesh/Na3DVTPMDrawObject.h"
#include "figures/mesh/Na3DViewTPolyMesh.h"
#include "figures/nurbs/Na3DViewNurbsCurve.h"
#include "figures/nurbs/Na3DViewNurbsSurface.h"
#include "figures/subdiv/Na3DViewSDivSurf.h"
#include "foundation/Na3DHVector.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/NaConstants.h"
#include "render/Na3DVRTBlockRef.h"
#include "render/Na3DVRTCylinder.h"
#include "render/Na3DVRTGCylinderPart.h"
#include "render/Na3DVRTHField.h"
#include "render/Na3DVRTSphere.h"
#include "foundation/NaDirection.h"
#include "foundation/NaTolerance.h"
#include "render/Na3DVRTTriangle.h"
#include "render/Na3DViewRTTextFigure.h"
#include "render/NaRTBlockElement.h"
#include "render/NaRTFigureBlock.h"
#include "render/NaRTNurbsSurfacePart.h"
#include "render/NaRTSDivSurfPart.h"
#include "render/NaRTTPolyMeshPart.h"
#include "render/Na3DVRTImplicitPart.h"

namespace {

// A radius (a display value, a float) makes a part where a double can tell it from nothing at the
// part's place `at`: a ball of 0.1 mm drawn in metres is a ball as one drawn in millimetres is.
bool largeEnough(float value, const Na3DPoint& at) {
    // The finite test is there for infinity, which would pass the comparison; a value that is not
    // a number fails the comparison anyway.
    return std::isfinite(value) && double(value) > naRoundingAllowance(naLargestCoordinate(at));
}

bool finite(const Na3DPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether a part can be placed: its box, and a triangle's corners, are finite (a corner that
// is not a number can hide in a box made of maxima and minima).
bool placeable(const NaRTObject* p) {
    double b[6];
    p->getBoundingBox(b[0], b[1], b[2], b[3], b[4], b[5]);
    for (double v : b)
        if (!std::isfinite(v)) return false;
    double corners[9], plane[4];
    // std::max(1.0, NaN) gives 1.0, for example, which is how a bad corner can leave the box
    // finite. Parts that are not triangles are judged by their box alone.
    if (p->isTriangle() && p->getTriangle(corners, plane))
        for (double v : corners)
            if (!std::isfinite(v)) return false;
    return true;
}

// Two ends a double does not tell apart at their place (a piece without a length).
bool samePoint(const Na3DPoint& a, const Na3DPoint& b) {
    // The allowance is taken from the larger of the two points' coordinates, so swapping a and b
    // leaves it unchanged.
    return naSameWithin(
        a, b, naRoundingAllowance(std::max(naLargestCoordinate(a), naLargestCoordinate(b)), 4));
}

// Held as a function-local static so that it exists from the first call, even one made while other
// files' statics are being initialised. It is returned by reference because the setter assigns
// through it.
NaBlockReferenceResolver& resolver() {
    static NaBlockReferenceResolver r;
    return r;
}

Na3DPoint rotated(const Na3DPoint& v, double angle, const Na3DPoint& axis) {
    Na3DTMatrix m;
    // Without a usable rotation the vector comes back unturned. For an arc, each point then equals
    // the start point, and the pieces are dropped as having no length.
    if (!setRotateAxisMatrix(m, angle, axis)) return v;
    // The fourth component 0 makes this a direction, so a translation in the matrix would have no
    // effect on it.
    Na3DHVector in(v.x, v.y, v.z, 0), out;
    m.transformVector(out, in);
    return Na3DPoint(out.x, out.y, out.z);
}

void appendArcPieces(std::vector<NaRTObject*>& parts, Na3DViewArc* figure) {
    const Na3DArc& arc = figure->arc();
    const float width = figure->getRenderRadius();
    if (!largeEnough(width, figure->arc().getCenter())) return;
    const double A = arc.getAngle();
    const Na3DPoint& c = arc.getCenter();
    const Na3DPoint& m = arc.getNormal();
    const Na3DPoint& s = arc.getStartVector();
    // The limit lies about 1e-9 below two pi, so a full turn with a little rounding still counts
    // as closed. A closed arc has no free ends, and its first and last pieces meet on the tangent.
    const bool full = std::fabs(A) > 6.28318530617959;
    const int n = Na3DViewArc::segmentCount(A, naArcDivAngleSetting());
    std::vector<Na3DPoint> r(size_t(n) + 1);
    r[0] = s;
    // Each point is turned from the start vector and not from the point before, so rounding does
    // not add up along the arc. A quarter turn with n = 3 gives points at 0, 30, 60 and 90
    // degrees.
    for (int i = 1; i <= n; ++i) r[size_t(i)] = rotated(s, i * A / n, m);
    // Directions judged against the arc's radius (an arc of a part drawn in metres is as fine
    // as any).
    const double radius = s.length();
    auto tangent = [&](int i) {
        // The normal crossed with the radius vector points along increasing angle, hence the sign
        // change for a negative sweep. Its length is the product of both lengths when they are
        // perpendicular, which is the scale passed here.
        const Na3DPoint t = naDirection(crossProduct(m, r[size_t(i)]), radius * m.length());
        return A < 0 ? -t : t;
    };
    auto chord = [&](int i, int j) {
        const Na3DPoint d = r[size_t(j)] - r[size_t(i)];
        return naDirection(d, d.length());
    };
    Na3DPoint previousEnd;
    for (int i = 1; i <= n; ++i) {
        // Inner joints are cut across the tangent, which both neighbouring pieces share, so their
        // end faces coincide. The free ends of an open arc use the chord of their own piece
        // instead, which makes the end face square to that piece.
        const Na3DPoint endVector = !full && i == n ? chord(n - 1, n) : tangent(i);
        Na3DPoint startVector;
        if (i > 1)
            startVector = -previousEnd;
        else
            startVector = full ? -tangent(0) : -chord(0, 1);
        // Stored before the length test below: if this piece is skipped, the next one still starts
        // from the tangent at its own first point.
        previousEnd = endVector;
        const Na3DSegment piece(c + r[size_t(i - 1)], c + r[size_t(i)]);
        if (samePoint(piece.getPoint0(), piece.getPoint1()) || !finite(piece.getPoint0()) ||
            !finite(piece.getPoint1()))
            continue;
        // Only an open arc passes true for an end flag: at the start of piece 1 and at the end of
        // piece n. With n = 1 the single piece has both.
        parts.push_back(new Na3DVRTGCylinderPart(width, !full && i == 1, !full && i == n,
                                                 startVector, endVector, 3, figure, piece));
    }
}

void appendPolylinePieces(std::vector<NaRTObject*>& parts, Na3DViewPolyLine* figure) {
    const float width = figure->getRadius();
    const int count = figure->polyline().getSegmentCount();
    for (int i = 0; i < count; ++i) {
        bool startFree = false, endFree = false;
        Na3DPoint startNormal, endNormal;
        Na3DSegment segment;
        // A false return means segment i has nothing to draw; the indices of the others are
        // unaffected. The end flags and normals come from the figure, so no joint is worked out
        // here.
        if (!figure->getRenderSegment(startFree, endFree, startNormal, endNormal, segment, i))
            continue;
        if (!largeEnough(width, segment.getPoint0())) return;
        if (samePoint(segment.getPoint0(), segment.getPoint1()) || !finite(segment.getPoint0()) ||
            !finite(segment.getPoint1()))
            continue;
        parts.push_back(new Na3DVRTGCylinderPart(width, startFree, endFree, startNormal, endNormal,
                                                 0, figure, segment));
    }
}

void appendCurvePieces(std::vector<NaRTObject*>& parts, Na3DViewNurbsCurve* figure) {
    const float width = figure->m_renderRadius;
    const int count = figure->getTubeSegmentCount();
    if (count < 1) return;
    {
        bool startOpen = false, endOpen = false;
        Na3DPoint startNormal, endNormal, a, b;
        int kind = 0;
        // Segment 0 is fetched just for its first point, at which the radius is judged once for
        // the whole curve. The count test above guarantees that this segment exists.
        figure->getTubeSegment(0, startOpen, endOpen, startNormal, endNormal, kind, a, b);
        if (!largeEnough(width, a)) return;
    }
    for (int i = 0; i < count; ++i) {
        bool startOpen = false, endOpen = false;
        Na3DPoint startNormal, endNormal, a, b;
        int kind = 0;
        figure->getTubeSegment(i, startOpen, endOpen, startNormal, endNormal, kind, a, b);
        // Skipping a piece needs no repair of its neighbours, since the figure supplies the end
        // normals of each piece separately.
        if (samePoint(a, b) || !finite(a) || !finite(b)) continue;
        parts.push_back(new Na3DVRTGCylinderPart(width, startOpen, endOpen, startNormal, endNormal,
                                                 uint8_t(kind), figure, Na3DSegment(a, b)));
    }
}

void appendSurfaceTriangles(std::vector<NaRTObject*>& parts, Na3DViewNurbsSurface* figure) {
    // The tessellation is kept only while the surface is displayed and no edit is pending:
    // otherwise (or when there is none yet) it is rebuilt first.
    if (!figure->m_surfaceDisplay || figure->m_changePending || figure->getTriangleCount() == 0)
        figure->updateTessellation();
    // Read after the possible rebuild, which can change the number of triangles. Invalid triangles
    // are passed over, but the others keep their index in the figure.
    const int count = figure->getTriangleCount();
    for (int i = 0; i < count; ++i)
        if (figure->isTriangleValid(i)) parts.push_back(new NaRTNurbsSurfacePart(figure, i));
}

void appendMeshTriangles(std::vector<NaRTObject*>& parts, Na3DViewTPolyMesh* figure) {
    if (!figure->getSolid()) return;
    // The test below asks for nine normal values per triangle, three corners of three components:
    // a mesh of 12 triangles needs 108.
    const int count = figure->getTriangleCount();
    // The corner normals a smooth mesh shades with must cover every triangle before workers
    // read them.
    if (figure->isSmoothDrawing() && figure->meshDrawObject()->getNormalCount() < 9 * count)
        figure->updateNormals();
    for (int i = 0; i < count; ++i) parts.push_back(new NaRTTPolyMeshPart(figure, i));
}

void appendSubdivisionTriangles(std::vector<NaRTObject*>& parts, Na3DViewSDivSurf* figure) {
    // The display mesh is built here, on the converting thread, never by a worker.
    figure->ensureDisplayMesh();
    // Building may leave no mesh, so this is tested after the call above and before the triangles
    // are counted.
    if (!figure->displayMesh()) return;
    const int count = figure->getTriangleCount();
    for (int i = 0; i < count; ++i) parts.push_back(new NaRTSDivSurfPart(figure, i));
}

void appendBlockReference(std::vector<NaRTObject*>& parts, Na3DViewFigureBase* figure) {
    // Calling an empty std::function throws, so an unregistered resolver is caught first.
    if (!resolver()) return;
    Na3DViewFigureBlock* definition = nullptr;
    // These defaults place the part unmoved, unturned and at its own size wherever the resolver
    // leaves a value unwritten.
    Na3DPoint position, scale(1, 1, 1);
    double angles[3] = {0, 0, 0};
    if (!resolver()(figure, definition, position, angles, scale) || !definition) return;
    // The scene belongs to the definition and not to the new part. Ten references to one
    // definition make ten parts that are all given the same scene pointer.
    NaRTFigureBlock* scene = blockSceneOf(definition);
    if (!scene) return;
    parts.push_back(new Na3DVRTBlockRef(figure, scene, position, angles, scale));
}

void convert(std::vector<NaRTObject*>& parts, Na3DViewFigureBase* figure) {
    // The casts below rely on the type tag alone, and several cases read the geometry at once, so
    // a figure without geometry leaves here.
    if (!figure || !figure->m_geometry) return;
    switch (figure->getType()) {
        case kFigPoint: {
            auto* f = static_cast<Na3DViewPoint*>(figure);
            if (largeEnough(f->getRadius(), *static_cast<const Na3DPoint*>(f->m_geometry)))
                parts.push_back(new Na3DVRTSphere(f));
            break;
        }
        case kFigSegment: {
            auto* f = static_cast<Na3DViewSegment*>(figure);
            const auto* axis = static_cast<const Na3DSegment*>(f->m_geometry);
            // Coordinates that are not finite need no test here, because buildSceneParts checks
            // the finished part.
            if (largeEnough(f->getRadius(), axis->getPoint0()) &&
                !samePoint(axis->getPoint0(), axis->getPoint1()))
                parts.push_back(new Na3DVRTCylinder(f));
            break;
        }
        case kFigTriangle:
            parts.push_back(new Na3DVRTTriangle(static_cast<Na3DViewTriangle*>(figure)));
            break;
        case kFigTriangleMesh:
            appendMeshTriangles(parts, static_cast<Na3DViewTPolyMesh*>(figure));
            break;
        case kFigSubdivisionSurface:
            appendSubdivisionTriangles(parts, static_cast<Na3DViewSDivSurf*>(figure));
            break;
        case kFigPolyline:
            appendPolylinePieces(parts, static_cast<Na3DViewPolyLine*>(figure));
            break;
        case kFigNurbsCurve:
            appendCurvePieces(parts, static_cast<Na3DViewNurbsCurve*>(figure));
            break;
        case kFigNurbsSurface:
            appendSurfaceTriangles(parts, static_cast<Na3DViewNurbsSurface*>(figure));
            break;
        case kFigHeightField: {
            auto* f = static_cast<Na3DViewHField*>(figure);
            uint32_t cols = 0, rows = 0;
            f->field().getGridSize(cols, rows);
            // A grid needs two points each way to enclose a cell; 2 by 2 points give exactly one.
            if (cols >= 2 && rows >= 2) parts.push_back(new Na3DVRTHField(f));
            break;
        }
        case kFigPartReference:
            appendBlockReference(parts, figure);
            break;
        case kFigArc:
            appendArcPieces(parts, static_cast<Na3DViewArc*>(figure));
            break;
        case kFigText:
            parts.push_back(new Na3DViewRTTextFigure(static_cast<Na3DViewTextFigure*>(figure)));
            break;
        NA_FIG_CASES_METABALL:
        case kFigLight:
        case kFigCameraPath:
        case kFigJoint:
            // Lights, metaballs, camera paths and joints make no parts.
            break;
    }
}

}  // namespace

void buildSceneParts(std::vector<NaRTObject*>& parts, Na3DViewFigureBase* figure) {
    const size_t first = parts.size();
    convert(parts, figure);
    // Drop parts that cannot be placed.
    size_t kept = first;
    // Only entries from `first` on are examined, so parts already in the list are never deleted or
    // moved. Survivors close up in their order: with 5 old parts and 3 new ones of which the
    // second is bad, the list ends with 7.
    for (size_t i = first; i < parts.size(); ++i) {
        if (placeable(parts[i]))
            parts[kept++] = parts[i];
        else
            delete parts[i];
    }
    // The slots cut off hold pointers that were either moved down or deleted above, so nothing is
    // lost or left dangling in the list.
    parts.resize(kept);
}

void appendImplicitParts(std::vector<NaRTObject*>& parts,
                         NaImplicitManager<Na3DViewImplicitColorParam>* polygonizer,
                         CTalvixDoc* document) {
    if (!polygonizer) return;
    std::vector<NaImplicitManager<Na3DViewImplicitColorParam>::Voxel*> cells;
    polygonizer->collectCells(cells);
    for (const auto* cell : cells) {
        // The part is tested before it enters the list, so no closing up is needed. The cells
        // themselves are not deleted here.
        auto* part = new Na3DVRTImplicitPart(polygonizer, cell, document);
        if (placeable(part))
            parts.push_back(part);
        else
            delete part;
    }
}

void setBlockReferenceResolver(NaBlockReferenceResolver r) {
    // Replaces any earlier resolver, and an empty one turns references off. Nested scenes already
    // stored are not rebuilt by this; they stay until releaseBlockScenes.
    resolver() = std::move(r);
}

NaRTFigureBlock* blockSceneOf(Na3DViewFigureBlock* definition) {
    // The definition must not be null. A stored scene is returned as it is, so later changes to
    // the definition's figures show only after a release.
    if (definition->m_renderScene) return static_cast<NaRTFigureBlock*>(definition->m_renderScene);
    // The scenes of the parts inside come first, inside out, so that converting a reference
    // finds its part's scene made: no call waits on another, however deep the parts nest. A
    // reference that places a part whose scene is still to come (a part inside itself) makes
    // nothing.
    naVisitPartsInsideOut(
        {definition}, {},
        [](Na3DViewFigureBlock* part, const std::vector<Na3DViewFigureBase*>& closing) {
            std::vector<NaRTBlockElement*> elements;
            for (Na3DViewFigureBase* f : part->m_figures) {
                // `closing` holds the references that would lead back into a part still being
                // built. The binary search requires it to be sorted by pointer.
                if (std::binary_search(closing.begin(), closing.end(), f)) continue;
                std::vector<NaRTObject*> made;
                buildSceneParts(made, f);
                // Each element keeps the part together with the figure it came from, since one
                // figure can make many parts.
                for (NaRTObject* p : made) elements.push_back(new NaRTBlockElement(p, f));
            }
            // Stored even when no element was made, so an empty definition is not converted again
            // for its next reference.
            part->m_renderScene = new NaRTFigureBlock(elements);
        },
        [](Na3DViewFigureBlock* part) { return part->m_renderScene == nullptr; },
        [](Na3DViewFigureBase* f) -> Na3DViewFigureBlock* {
            // Only the definition is wanted here, to find which parts lie inside which; the
            // placement values are required by the resolver's signature and then dropped.
            Na3DViewFigureBlock* placed = nullptr;
            Na3DPoint position, scale;
            double angles[3];
            if (f->getType() != kFigPartReference || !resolver() ||
                !resolver()(f, placed, position, angles, scale))
                return nullptr;
            return placed;
        });
    return static_cast<NaRTFigureBlock*>(definition->m_renderScene);
}

void releaseBlockScenes(const std::vector<Na3DViewFigureBlock*>& definitions) {
    for (Na3DViewFigureBlock* d : definitions) {
        if (!d) continue;
        // Parts made from references were given this pointer, so the scene must outlast their use.
        // Clearing the field makes the next request build afresh, and a definition listed twice is
        // deleted only once.
        delete static_cast<NaRTFigureBlock*>(d->m_renderScene);
        d->m_renderScene = nullptr;
    }
}
