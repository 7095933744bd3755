#include "NativeTestSupport.h"

namespace nt {

namespace {

void expectSameMapping(CTalvixDoc& gd, const NaTriangleTexCoords* a, CTalvixDoc& wd,
                       const NaTriangleTexCoords* b) {
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(a->u[k], b->u[k]);
        EXPECT_EQ(a->v[k], b->v[k]);
    }
    EXPECT_EQ(indexIn(gd.m_textures, a->texture), indexIn(wd.m_textures, b->texture));
}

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

void expectSameCurve(const Na3DNurbsCurve& a, const Na3DNurbsCurve& b) {
    EXPECT_EQ(a.getDegree(), b.getDegree());
    EXPECT_EQ(a.isClosed(), b.isClosed());
    ASSERT_EQ(a.getKnotCount(), b.getKnotCount());
    for (int i = 0; i < a.getKnotCount(); ++i) EXPECT_EQ(a.getKnots()[i], f32(b.getKnots()[i]));
    ASSERT_EQ(a.getControlPointCount(), b.getControlPointCount());
    for (int i = 0; i < a.getControlPointCount(); ++i)
        for (unsigned k = 0; k < 4; ++k)
            EXPECT_EQ(a.getHControlPoints()[i][k], f32(b.getHControlPoints()[i][k]));
}

}  // namespace

void expectSameFigure(CTalvixDoc& gd, Na3DViewFigureBase* got, CTalvixDoc& wd,
                      Na3DViewFigureBase* want) {
    ASSERT_EQ(got->getType(), want->getType());
    SCOPED_TRACE(testing::Message() << "figure type " << got->getType());
    EXPECT_EQ(got->isShown(), want->isShown());
    EXPECT_EQ(indexIn(gd.m_groups, got->getGroup()), indexIn(wd.m_groups, want->getGroup()));
    if (got->getGroup()) {
        EXPECT_TRUE(got->getGroup()->hasMember(got));
    }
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
            expectSameMapping(gd, a->ownMapping(), wd, b->ownMapping());
            break;
        }
        case kFigPolyline: {
            auto* a = static_cast<Na3DViewPolyLine*>(got);
            auto* b = static_cast<Na3DViewPolyLine*>(want);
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
            ASSERT_EQ(ca, cb);
            ASSERT_EQ(ra, rb);
            for (uint32_t r = 0; r < ra; ++r)
                for (uint32_t c = 0; c < ca; ++c)
                    EXPECT_EQ(a->field().getRow(r)[c], b->field().getRow(r)[c]);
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
            EXPECT_EQ(a->getSolid()->getPointCount(), b->getSolid()->getPointCount());
            for (int t = 0; t < a->getTriangleCount(); ++t) {
                Na3DTriangle ta, tb;
                a->getSolid()->getTriangle(ta, t);
                b->getSolid()->getTriangle(tb, t);
                expectPoint(ta.getPoint0(), tb.getPoint0());
                expectPoint(ta.getPoint1(), tb.getPoint1());
                expectPoint(ta.getPoint2(), tb.getPoint2());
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
            for (int dir = 1; dir <= 2; ++dir) {
                EXPECT_EQ(sa.getDegree(dir), sb.getDegree(dir));
                ASSERT_EQ(sa.getControlPointCount(dir), sb.getControlPointCount(dir));
                ASSERT_EQ(sa.getKnotCount(dir), sb.getKnotCount(dir));
                for (int i = 0; i < sa.getKnotCount(dir); ++i)
                    EXPECT_EQ(sa.getKnots(dir)[i], f32(sb.getKnots(dir)[i]));
            }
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
        default:
            ADD_FAILURE() << "no comparison for figure type " << got->getType();
    }
}

}  // namespace nt
