/*
 * Compares a figure from one document with its expected counterpart from another and reports
 * differences as Google Test failures. expectSameFigure checks the type and the common attributes,
 * then switches on the type to compare geometry and settings, handing the larger kinds to helpers
 * in the unnamed namespace. References to textures, materials, groups and parts are matched by
 * their place in the owning document's list, because the two documents hold separate objects.
 * Where the expected value passes through f32, the got value must equal it after rounding to
 * float32. ASSERT checks guard later indexing, dereferences and casts, and leave only the function
 * they stand in, so a caller carries on after a helper gives up.
 */
#include "NativeTestSupport.h"

namespace nt {

namespace {

// Both sides may be null, which counts as equal. The document before each mapping must be the one
// that owns its texture, since the texture is looked up in that document's list.
void expectSameMapping(CTalvixDoc& gd, const NaTriangleTexCoords* a, CTalvixDoc& wd,
                       const NaTriangleTexCoords* b) {
    // Passes when both are null or both are set. After it, testing a alone is enough to know that
    // b can be read too.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a->u[k], b->u[k]);
        EXPECT_EQ(a->v[k], b->v[k]);
    }
    // Pointers would differ even for a faithful copy, so the place in each list is compared: the
    // third texture in gd matches the third in wd.
    EXPECT_EQ(indexIn(gd.m_textures, a->texture), indexIn(wd.m_textures, b->texture));
}

// Works for a texture placement type M that has offsetU, offsetV, scaleU, scaleV and texture. Both
// sides must have the same M. Two nulls mean the channel is unused in both figures and pass.
template <typename M>
void expectSamePlacement(CTalvixDoc& gd, const M* a, CTalvixDoc& wd, const M* b) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    EXPECT_EQ(a->offsetU, b->offsetU);
    EXPECT_EQ(a->offsetV, b->offsetV);
    EXPECT_EQ(a->scaleU, b->scaleU);
    EXPECT_EQ(a->scaleV, b->scaleV);
    EXPECT_EQ(indexIn(gd.m_textures, a->texture), indexIn(wd.m_textures, b->texture));
}

// The a curve is the one under test and b the expected one. The order matters, because only b is
// rounded before comparing.
void expectSameCurve(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
    EXPECT_EQ(a.getDegree(), b.getDegree());
    EXPECT_EQ(a.isClosed(), b.isClosed());
    // Fatal on a mismatch, because the loop below indexes both knot arrays with a's count.
    ASSERT_EQ(a.getKnotCount(), b.getKnotCount());
    // The got knot is not rounded here, so it must already hold the float32 value. For an expected
    // 0.1, f32 gives about 0.1000000015, and a got value still holding the double 0.1 fails.
    for (int i = 0; i < a.getKnotCount(); ++i) EXPECT_EQ(a.getKnots()[i], f32(b.getKnots()[i]));
    ASSERT_EQ(a.getControlPointCount(), b.getControlPointCount());
    // Each control point has four components, and all of them must match, so 5 control points give
    // 20 comparisons.
    for (int i = 0; i < a.getControlPointCount(); ++i)
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(a.getHControlPoints()[i][k], f32(b.getHControlPoints()[i][k]));
}

void expectSameWarp(const Na3DVImplicitWarp* a, const Na3DVImplicitWarp* b) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    using Getter = void (Na3DVImplicitWarp::*)(float&, float&, float&) const;
    // Runs the same comparison over eight getters through member pointers, 24 floats in all. The
    // element type of the braced list is deduced, so a getter added here needs the same signature
    // and must not be overloaded. The values are already float, so nothing is rounded.
    for (Getter g : {&Na3DVImplicitWarp::getTranslation, &Na3DVImplicitWarp::getRotation,
                     &Na3DVImplicitWarp::getScale, &Na3DVImplicitWarp::getShear,
                     &Na3DVImplicitWarp::getTaper, &Na3DVImplicitWarp::getTwist,
                     &Na3DVImplicitWarp::getBend, &Na3DVImplicitWarp::getWring}) {
        float ax, ay, az, bx, by, bz;
        (a->*g)(ax, ay, az);
        (b->*g)(bx, by, bz);
        EXPECT_EQ(ax, bx);
        EXPECT_EQ(ay, by);
        EXPECT_EQ(az, bz);
    }
}

// The three angles come back through output parameters. Only b's are rounded, so the got factor
// must be passed first.
void expectSameAngles(const NaMetaShapedFactor& a, const NaMetaShapedFactor& b) {
    double a0, a1, a2, b0, b1, b2;
    a.getAngles(a0, a1, a2);
    b.getAngles(b0, b1, b2);
    EXPECT_EQ(a0, f32(b0));
    EXPECT_EQ(a1, f32(b1));
    EXPECT_EQ(a2, f32(b2));
}

// Weight, softness, shape and warp chain of two metaballs of one kind, to float32.
void expectSameMetaball(Na3DViewMetaFigure* ga, Na3DViewMetaFigure* gb) {
    const Na3DVImplicitFactorBase* fa = ga->factor();
    const Na3DVImplicitFactorBase* fb = gb->factor();
    // Stops before the dereferences below if either figure has no factor.
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(fa->m_weight, f32(fb->m_weight));
    EXPECT_EQ(fa->m_softness, f32(fb->m_softness));
    expectSameWarp(ga->getWarp(), gb->getWarp());
    // The class of fa picks the branch and fb is cast to the same class with no check of its own.
    // Both figures must therefore be of one kind, which the type assertion in expectSameFigure
    // establishes before calling here.
    if (auto* a = dynamic_cast<const NaMetaBallFigure*>(fa)) {
        auto* b = dynamic_cast<const NaMetaBallFigure*>(fb);
        expectPoint(a->getCentrePoint(), b->getCentrePoint());
        EXPECT_EQ(a->getRadius(), f32(b->getRadius()));
    } else if (auto* a = dynamic_cast<const NaMetaLineFigure*>(fa)) {
        auto* b = dynamic_cast<const NaMetaLineFigure*>(fb);
        // The ends are compared in stored order, so the same segment with its ends swapped does
        // not match. The order matters because each end has its own radius.
        expectPoint(a->getSegment().getPoint0(), b->getSegment().getPoint0());
        expectPoint(a->getSegment().getPoint1(), b->getSegment().getPoint1());
        EXPECT_EQ(a->m_startRadius, f32(b->m_startRadius));
        EXPECT_EQ(a->m_endRadius, f32(b->m_endRadius));
    } else {
        auto* sa = dynamic_cast<const NaMetaShapedFactor*>(fa);
        auto* sb = dynamic_cast<const NaMetaShapedFactor*>(fb);
        // What is neither a ball nor a line must belong to the shaped family, whose members share
        // a centre and angles. Those are compared once here, and the chain below adds the
        // dimensions of the particular shape.
        ASSERT_TRUE(sa && sb);
        expectPoint(sa->getCentrePoint(), sb->getCentrePoint());
        expectSameAngles(*sa, *sb);
        if (auto* a = dynamic_cast<const NaSMetaBallFigure*>(fa)) {
            auto* b = dynamic_cast<const NaSMetaBallFigure*>(fb);
            for (int k = 0; k < 3; ++k) {
                // One radius and one roundness per axis index 0 to 2. The roundness is compared
                // without rounding, unlike the radius.
                EXPECT_EQ(a->getRadius(k), f32(b->getRadius(k)));
                EXPECT_EQ(a->getRoundness(k), b->getRoundness(k));
            }
        } else if (auto* a = dynamic_cast<const NaMetaBoxFigure*>(fa)) {
            auto* b = dynamic_cast<const NaMetaBoxFigure*>(fb);
            EXPECT_EQ(a->getSizeX(), f32(b->getSizeX()));
            EXPECT_EQ(a->getSizeY(), f32(b->getSizeY()));
            EXPECT_EQ(a->getSizeZ(), f32(b->getSizeZ()));
            EXPECT_EQ(a->getRoundness(), f32(b->getRoundness()));
        } else if (auto* a = dynamic_cast<const NaMetaTorusFigure*>(fa)) {
            auto* b = dynamic_cast<const NaMetaTorusFigure*>(fb);
            EXPECT_EQ(a->getOuterRadius(), f32(b->getOuterRadius()));
            EXPECT_EQ(a->getInnerRadius(), f32(b->getInnerRadius()));
        } else if (auto* a = dynamic_cast<const NaMetaCylinderFigure*>(fa)) {
            auto* b = dynamic_cast<const NaMetaCylinderFigure*>(fb);
            EXPECT_EQ(a->getRadius(), f32(b->getRadius()));
            EXPECT_EQ(a->getHeight(), f32(b->getHeight()));
            EXPECT_EQ(a->getRoundness(), f32(b->getRoundness()));
            EXPECT_EQ(a->m_topClosed, b->m_topClosed);
            EXPECT_EQ(a->m_bottomClosed, b->m_bottomClosed);
        } else if (auto* a = dynamic_cast<const NaMetaConeFigure*>(fa)) {
            auto* b = dynamic_cast<const NaMetaConeFigure*>(fb);
            EXPECT_EQ(a->getRadius(), f32(b->getRadius()));
            EXPECT_EQ(a->getHeight(), f32(b->getHeight()));
            EXPECT_EQ(a->getRoundness(), f32(b->getRoundness()));
        } else {
            // Makes a shaped factor that no cast above accepts fail instead of passing on centre
            // and angles alone. A new factor class needs its own branch.
            ADD_FAILURE() << "no comparison for this metaball factor";
        }
    }
}

// Display settings and the whole control mesh: positions, faces, cusps, creases, texture data
// and sub-materials (compared by their place in the documents' lists).
void expectSameSubdiv(CTalvixDoc& gd, Na3DViewSDivSurf* a, CTalvixDoc& wd, Na3DViewSDivSurf* b) {
    EXPECT_EQ(a->smoothDrawing(), b->smoothDrawing());
    EXPECT_EQ(a->displayMode(), b->displayMode());
    EXPECT_EQ(a->level(), b->level());
    // Both figures must have a control mesh, as it is dereferenced without a test.
    const NaSDivSurfFigure& ma = *a->controlMesh();
    const NaSDivSurfFigure& mb = *b->controlMesh();
    std::vector<Na3DPoint> pa, pb;
    ma.getVertexPositions(pa);
    mb.getVertexPositions(pb);
    ASSERT_EQ(pa.size(), pb.size());
    // Vertices are matched by index, not by nearness. This gives the face index lists below the
    // same meaning in both meshes.
    for (size_t i = 0; i < pa.size(); ++i) expectPoint(pa[i], pb[i]);
    std::vector<bool> ca, cb;
    ma.getCuspFlags(ca);
    mb.getCuspFlags(cb);
    EXPECT_EQ(ca, cb);
    std::vector<std::vector<int>> ia, ib;
    std::vector<NaSubdivTexArray> ta, tb;
    std::vector<int64_t> sa, sb;
    ma.getFaceData(ia, ta, sa);
    mb.getFaceData(ib, tb, sb);
    // Compares face order and corner order as well as content: a face {0,1,2,3} does not match
    // {1,2,3,0}. It is fatal because the loop below walks both meshes' per-face arrays by ia's
    // size.
    ASSERT_EQ(ia, ib);
    std::vector<std::vector<unsigned char>> ra, rb;
    ma.getFaceCreaseFlags(ra);
    mb.getFaceCreaseFlags(rb);
    EXPECT_EQ(ra, rb);
    for (size_t i = 0; i < ia.size(); ++i) {
        // The per-face value is an integer handle, which materialOf turns back into a material
        // before its place in the document's list is looked up.
        EXPECT_EQ(indexIn(gd.m_materials, Na3DViewSDivSurf::materialOf(sa[i])),
                  indexIn(wd.m_materials, Na3DViewSDivSurf::materialOf(sb[i])));
        // Both faces must agree on having texture data at all. If neither has, there are no
        // channels to compare and the loop moves on to the next face.
        ASSERT_EQ(naTexArrayHasData(ta[i]), naTexArrayHasData(tb[i])) << "face " << i;
        if (!naTexArrayHasData(ta[i])) continue;
        for (size_t c = 0; c < ta[i].size(); ++c) {
            const auto* x = ta[i][c].get();
            // The two channel lists may differ in length, and a channel past the end of tb counts
            // as null. With two channels in ta and one in tb, channel 1 passes if x is null there
            // and fails otherwise.
            const auto* y = c < tb[i].size() ? tb[i][c].get() : nullptr;
            ASSERT_EQ(x == nullptr, y == nullptr) << "face " << i << " channel " << c;
            if (!x) continue;
            EXPECT_EQ(x->u, y->u);
            EXPECT_EQ(x->v, y->v);
            EXPECT_EQ(indexIn(gd.m_textures, Na3DViewSDivSurf::textureOf(x->texture)),
                      indexIn(wd.m_textures, Na3DViewSDivSurf::textureOf(y->texture)));
        }
    }
    // Checked on the got figure alone. Equal control meshes do not show that there are triangles
    // to display, so this needs at least one.
    EXPECT_GT(a->getTriangleCount(), 0) << "the display mesh is rebuilt";
}

}  // namespace

// Each figure must come with its own document, got with gd and want with wd, or the list lookups
// compare unrelated places. Neither figure pointer may be null.
void expectSameFigure(CTalvixDoc& gd, Na3DViewFigureBase* got, CTalvixDoc& wd,
                      Na3DViewFigureBase* want) {
    // Must stay first and fatal: the switch looks only at got's type, yet static_casts both
    // figures to the class it implies.
    ASSERT_EQ(got->getType(), want->getType());
    // Adds the figure type to the message of every failure until this function returns, including
    // those raised inside the helpers.
    SCOPED_TRACE(testing::Message() << "figure type " << got->getType());
    EXPECT_EQ(got->isShown(), want->isShown());
    EXPECT_EQ(indexIn(gd.m_groups, got->getGroup()), indexIn(wd.m_groups, want->getGroup()));
    // Checks the link in the other direction too: a figure that names a group must also be listed
    // as its member.
    if (got->getGroup()) {
        EXPECT_TRUE(got->getGroup()->hasMember(got));
    }
    // The expected figure decides whether materials are compared. Kinds that cannot have one are
    // skipped.
    if (want->canHaveMaterial()) {
        EXPECT_EQ(indexIn(gd.m_materials, got->getMaterial()),
                  indexIn(wd.m_materials, want->getMaterial()));
    }
    switch (got->getType()) {
        case kFigPoint: {
            auto* a = static_cast<Na3DViewPoint*>(got);
            auto* b = static_cast<Na3DViewPoint*>(want);
            expectPoint(a->position(), b->position());
            EXPECT_EQ(a->getRadius(), b->getRadius());
            break;
        }
        case kFigSegment: {
            auto* a = static_cast<Na3DViewSegment*>(got);
            auto* b = static_cast<Na3DViewSegment*>(want);
            expectPoint(a->segment().getPoint0(), b->segment().getPoint0());
            expectPoint(a->segment().getPoint1(), b->segment().getPoint1());
            EXPECT_EQ(a->getRadius(), b->getRadius());
            break;
        }
        case kFigTriangle: {
            auto* a = static_cast<Na3DViewTriangle*>(got);
            auto* b = static_cast<Na3DViewTriangle*>(want);
            expectPoint(a->triangle().getPoint0(), b->triangle().getPoint0());
            expectPoint(a->triangle().getPoint1(), b->triangle().getPoint1());
            expectPoint(a->triangle().getPoint2(), b->triangle().getPoint2());
            // The mapping may be null on both sides, as the helper accepts that.
            expectSameMapping(gd, a->ownMapping(), wd, b->ownMapping());
            break;
        }
        case kFigPolyline: {
            auto* a = static_cast<Na3DViewPolyLine*>(got);
            auto* b = static_cast<Na3DViewPolyLine*>(want);
            // Fatal, since the loop asks both polylines for segments up to a's count.
            ASSERT_EQ(a->polyline().getSegmentCount(), b->polyline().getSegmentCount());
            for (int i = 0; i < a->polyline().getSegmentCount(); ++i) {
                Na3DSegment sa, sb;
                a->polyline().getSegmentGeometry(sa, i);
                b->polyline().getSegmentGeometry(sb, i);
                expectPoint(sa.getPoint0(), sb.getPoint0());
                expectPoint(sa.getPoint1(), sb.getPoint1());
            }
            EXPECT_EQ(a->polyline().getPointCount(), b->polyline().getPointCount());
            EXPECT_EQ(a->drawsVertices(), b->drawsVertices());
            EXPECT_EQ(a->getRadius(), b->getRadius());
            break;
        }
        case kFigArc: {
            auto* a = static_cast<Na3DViewArc*>(got);
            auto* b = static_cast<Na3DViewArc*>(want);
            expectPoint(a->arc().getCenter(), b->arc().getCenter());
            expectPoint(a->arc().getNormal(), b->arc().getNormal());
            expectPoint(a->arc().getStartVector(), b->arc().getStartVector());
            EXPECT_EQ(a->arc().getAngle(), f32(b->arc().getAngle()));
            EXPECT_EQ(a->getRenderRadius(), b->getRenderRadius());
            break;
        }
        case kFigText: {
            NaTextFigure& a = static_cast<Na3DViewTextFigure*>(got)->text();
            NaTextFigure& b = static_cast<Na3DViewTextFigure*>(want)->text();
            EXPECT_EQ(a.text, b.text);
            EXPECT_TRUE(a.font == b.font);
            EXPECT_EQ(a.scale, f32(b.scale));
            EXPECT_EQ(a.horizontalAlignment, b.horizontalAlignment);
            EXPECT_EQ(a.verticalAlignment, b.verticalAlignment);
            expectPoint(a.position, b.position);
            EXPECT_EQ(a.angleX, f32(b.angleX));
            EXPECT_EQ(a.angleZ, f32(b.angleZ));
            break;
        }
        case kFigLight: {
            NaLightFigure& a = static_cast<Na3DViewLight*>(got)->light();
            NaLightFigure& b = static_cast<Na3DViewLight*>(want)->light();
            EXPECT_EQ(a.m_kind, b.m_kind);
            EXPECT_EQ(a.m_colour, b.m_colour);
            EXPECT_EQ(a.m_strength, f32(b.m_strength));
            expectPoint(a.m_position, b.m_position);
            expectPoint(a.m_direction, b.m_direction);
            EXPECT_EQ(a.m_spotAngle, f32(b.m_spotAngle));
            EXPECT_EQ(a.m_attenuate, b.m_attenuate);
            EXPECT_EQ(a.m_linearAttenuation, f32(b.m_linearAttenuation));
            EXPECT_EQ(a.m_castsShadows, b.m_castsShadows);
            EXPECT_EQ(a.m_square, b.m_square);
            break;
        }
        case kFigHeightField: {
            auto* a = static_cast<Na3DViewHField*>(got);
            auto* b = static_cast<Na3DViewHField*>(want);
            uint32_t ca, ra, cb, rb;
            a->field().getGridSize(ca, ra);
            b->field().getGridSize(cb, rb);
            // Equal grid sizes are required before the samples are read, because the loops index
            // both grids with a's rows and columns. A grid of 3 columns and 2 rows gives 6
            // comparisons.
            ASSERT_EQ(ca, cb);
            ASSERT_EQ(ra, rb);
            for (uint32_t r = 0; r < ra; ++r)
                for (uint32_t c = 0; c < ca; ++c)
                    EXPECT_EQ(a->field().getRow(r)[c], b->field().getRow(r)[c]);
            // The size is separate from the grid resolution: two fields can have the same samples
            // and still cover different areas.
            float wa, da, wb, db;
            a->field().getSize(wa, da);
            b->field().getSize(wb, db);
            EXPECT_EQ(wa, wb);
            EXPECT_EQ(da, db);
            expectPoint(a->field().getPosition(), b->field().getPosition());
            EXPECT_EQ(a->isSmoothShading(), b->isSmoothShading());
            for (int c = 0; c < Na3DViewHField::kChannels; ++c)
                expectSamePlacement(gd, a->getTexture(c), wd, b->getTexture(c));
            break;
        }
        case kFigTriangleMesh: {
            auto* a = static_cast<Na3DViewTPolyMesh*>(got);
            auto* b = static_cast<Na3DViewTPolyMesh*>(want);
            ASSERT_EQ(a->getTriangleCount(), b->getTriangleCount());
            // Triangles are compared by corner positions, which cannot show whether corners are
            // shared. Two triangles with a common edge look the same stored with 4 points or with
            // 6, and the point count tells these apart.
            EXPECT_EQ(a->getSolid()->getPointCount(), b->getSolid()->getPointCount());
            for (int t = 0; t < a->getTriangleCount(); ++t) {
                Na3DTriangle ta, tb;
                a->getSolid()->getTriangle(ta, t);
                b->getSolid()->getTriangle(tb, t);
                expectPoint(ta.getPoint0(), tb.getPoint0());
                expectPoint(ta.getPoint1(), tb.getPoint1());
                expectPoint(ta.getPoint2(), tb.getPoint2());
                // Coordinates are held per triangle and channel, and a channel without any is null
                // in both meshes.
                for (int c = 0; c < Na3DViewTPolyMesh::kChannels; ++c)
                    expectSameMapping(gd, a->getTexCoords(t, c), wd, b->getTexCoords(t, c));
                EXPECT_EQ(indexIn(gd.m_materials, a->getSubMaterial(t)),
                          indexIn(wd.m_materials, b->getSubMaterial(t)));
            }
            EXPECT_EQ(a->m_smoothDrawing, b->m_smoothDrawing);
            EXPECT_EQ(a->m_smoothingAngle, f32(b->m_smoothingAngle));
            EXPECT_EQ(a->m_drawingMethod, b->m_drawingMethod);
            EXPECT_EQ(a->hasSubMaterials(), b->hasSubMaterials());
            break;
        }
        case kFigNurbsCurve: {
            auto* a = static_cast<Na3DViewNurbsCurve*>(got);
            auto* b = static_cast<Na3DViewNurbsCurve*>(want);
            expectSameCurve(*a->curve(), *b->curve());
            EXPECT_EQ(a->m_divisions, b->m_divisions);
            EXPECT_EQ(a->m_drawCurve, b->m_drawCurve);
            EXPECT_EQ(a->m_drawControlPolygon, b->m_drawControlPolygon);
            EXPECT_EQ(a->m_renderRadius, b->m_renderRadius);
            EXPECT_EQ(a->m_hasCentre, b->m_hasCentre);
            break;
        }
        case kFigNurbsSurface: {
            auto* a = static_cast<Na3DViewNurbsSurface*>(got);
            auto* b = static_cast<Na3DViewNurbsSurface*>(want);
            const Na3DNurbsSurface& sa = *a->surface();
            const Na3DNurbsSurface& sb = *b->surface();
            // Directions are numbered from 1, not 0. The counts are asserted for both directions
            // before the control points are read below.
            for (int dir = 1; dir <= 2; ++dir) {
                EXPECT_EQ(sa.getDegree(dir), sb.getDegree(dir));
                ASSERT_EQ(sa.getControlPointCount(dir), sb.getControlPointCount(dir));
                ASSERT_EQ(sa.getKnotCount(dir), sb.getKnotCount(dir));
                for (int i = 0; i < sa.getKnotCount(dir); ++i)
                    EXPECT_EQ(sa.getKnots(dir)[i], f32(sb.getKnots(dir)[i]));
            }
            // Direction 2 bounds v and direction 1 bounds u, matching the (u, v) order of
            // getHControlPoint. A surface with 4 points in u and 3 in v compares 12 points of four
            // components.
            for (int v = 0; v < sa.getControlPointCount(2); ++v)
                for (int u = 0; u < sa.getControlPointCount(1); ++u) {
                    Na3DHPoint pa, pb;
                    sa.getHControlPoint(pa, u, v);
                    sb.getHControlPoint(pb, u, v);
                    for (unsigned k = 0; k < 4; ++k) EXPECT_EQ(pa[k], f32(pb[k]));
                }
            EXPECT_EQ(a->getTrimCount(), b->getTrimCount());
            EXPECT_EQ(a->m_divisions, b->m_divisions);
            EXPECT_EQ(a->m_controlPolygonDisplay, b->m_controlPolygonDisplay);
            for (int c = 0; c < 7; ++c)
                expectSamePlacement(gd, a->getTexture(c), wd, b->getTexture(c));
            break;
        }
        // These kinds share one view class, so a single cast serves them all and
        // expectSameMetaball tells them apart by their factor.
        case kFigMetaBall:
        case kFigEllipsoidMetaBall:
        case kFigLineMetaBall:
        case kFigBoxMetaBall:
        case kFigPyramidMetaBall:
        case kFigTorusMetaBall:
        case kFigCylinderMetaBall:
        case kFigConeMetaBall:
            expectSameMetaball(static_cast<Na3DViewMetaFigure*>(got),
                               static_cast<Na3DViewMetaFigure*>(want));
            break;
        case kFigPartReference: {
            auto* a = static_cast<Na3DViewBlockRef*>(got);
            auto* b = static_cast<Na3DViewBlockRef*>(want);
            // A reference is equal when it points to the part at the same place in its own
            // document. The part's contents are not compared here.
            EXPECT_EQ(indexIn(gd.m_parts, a->getBlock()), indexIn(wd.m_parts, b->getBlock()));
            EXPECT_EQ(a->getDisplayMode(), b->getDisplayMode());
            double pa[9], pb[9];
            a->blockRef()->getTransformParams(pa);
            b->blockRef()->getTransformParams(pb);
            // The parameter index is added to the message, as the nine values have no other label
            // in a failure.
            for (int k = 0; k < 9; ++k) EXPECT_EQ(pa[k], f32(pb[k])) << "parameter " << k;
            break;
        }
        case kFigSubdivisionSurface:
            expectSameSubdiv(gd, static_cast<Na3DViewSDivSurf*>(got), wd,
                             static_cast<Na3DViewSDivSurf*>(want));
            break;
        // A figure type without a case fails instead of passing on its common attributes, so a new
        // type needs its comparison added to this switch.
        default:
            ADD_FAILURE() << "no comparison for figure type " << got->getType();
    }
}

}  // namespace nt
